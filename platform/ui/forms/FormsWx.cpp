/*
 * Connects InputBox to wxWidgets by installing a handler that runs a modal text entry dialog and
 * converts its texts between UTF-8 and wxString.
 */
#include "platform/ui/forms/FormsWx.h"

#include "platform/ui/forms/InputBox.h"

#include <wx/app.h>
#include <wx/textdlg.h>
#include <wx/window.h>

namespace platform::ui::forms {

void UseWxInputBox() {
  SetInputBoxHandler([](const InputBoxRequest& r) -> std::optional<std::string> {
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxTextEntryDialog dlg(parent, wxString::FromUTF8(r.prompt), wxString::FromUTF8(r.title),
                          wxString::FromUTF8(r.proposed));
    if (!r.cancelLabel.empty())
      if (wxWindow* cancel = dlg.FindWindow(wxID_CANCEL)) cancel->SetLabel(wxString::FromUTF8(r.cancelLabel));
    // OK on an empty field still returns an empty string; any other ending returns nullopt.
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return std::string(dlg.GetValue().utf8_str());
  });
}

}  // namespace platform::ui::forms
