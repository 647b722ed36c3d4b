/*
 * Builds the About box from a fixed template whose icon and two links are custom controls, made by
 * CreateCustomControl. The link addresses come from the string table, and a click passes the
 * address to OpenInBrowser, with a message box when that fails. Custom controls with other ids are
 * left to the base dialog.
 */
#include "campaign/dialogs/AboutDlg.h"

#include <wx/artprov.h>
#include <wx/hyperlink.h>
#include <wx/statbmp.h>
#include <wx/toplevel.h>

#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideStrings.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace {

// Positions leave a margin of 7 on the right and at the bottom: the OK button ends at 178 + 50 =
// 228 of 235 and at 53 + 14 = 67 of 74.
platform::ui::CDialogTemplate AboutTemplate() {
  using platform::ui::CtrlKind;
  using D = CAboutDlg;
  return {D::IDD,
          "About Tide",
          235,
          74,
          false,
          false,
          {{D::IDC_ICON, CtrlKind::Custom, "", 7, 7, 21, 20},
           {D::IDC_VERSION, CtrlKind::Static, "NuvraTide Version 1.0", 40, 10, 188, 9},
           {D::IDC_WIKI, CtrlKind::Custom, "NuvraTide Wiki", 40, 26, 120, 10},
           {D::IDC_HELP, CtrlKind::Custom, "NuvraTide Help", 40, 40, 120, 10},
           {IDOK, CtrlKind::Button, "OK", 178, 53, 50, 14, platform::ui::kCtrlDefault}}};
}

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : CDialog(AboutTemplate(), parent) {}

std::string CAboutDlg::GetWikiAddress() const {
  return platform::strings::LoadString(IDS_WIKI_ADDRESS);
}
std::string CAboutDlg::GetHelpAddress() const {
  return platform::strings::LoadString(IDS_HELP_ADDRESS);
}

wxWindow* CAboutDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                         wxWindow* parent) {
  if (control.id == IDC_ICON) {
    wxTopLevelWindow* frame =
        dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(GetParentWindow()));
    // Without a frame, or with one that has no valid icon, the stock information picture is used.
    wxBitmap bitmap = frame && frame->GetIcon().IsOk()
                          ? wxBitmap(frame->GetIcon())
                          : wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX);
    return new wxStaticBitmap(parent, WxIdOf(control.id), bitmap);
  }
  if (control.id == IDC_WIKI || control.id == IDC_HELP) {
    const std::string address = control.id == IDC_WIKI ? GetWikiAddress() : GetHelpAddress();
    auto* link = new wxHyperlinkCtrl(parent, WxIdOf(control.id), wxString::FromUTF8(control.text),
                                     wxString::FromUTF8(address));
    // Opened as every other page of the program is, so a failure is told.
    link->Bind(wxEVT_HYPERLINK, [address](wxHyperlinkEvent&) {
      // The event is not skipped, which keeps the control from also opening the address itself.
      // The address is captured by value because the link outlives this call.
      std::string error;
      if (!OpenInBrowser(error, address)) AfxMessageBox(error, MB_ICONWARNING);
    });
    return link;
  }
  return CDialog::CreateCustomControl(control, parent);
}

}  // namespace tide
