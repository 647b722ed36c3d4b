#include "mailer/editor/MailSourceBox.h"

#include <wx/clipbrd.h>

#include <string>

#include "mailer/editor/SourceFolding.h"

namespace postrel {

CMailSourceBox::CMailSourceBox(wxWindow* parent, wxWindowID id, long style)
    : wxTextCtrl(parent, id, "", wxDefaultPosition, wxDefaultSize, style) {
  Bind(wxEVT_TEXT_COPY, [this](wxClipboardTextEvent& e) { OnCopy(e, false); });
  Bind(wxEVT_TEXT_CUT, [this](wxClipboardTextEvent& e) { OnCopy(e, true); });
}

wxString CMailSourceBox::Unfolded(const wxString& shown) const {
  if (!m_folded) return shown;
  std::wstring text = shown.ToStdWstring();
  UnfoldText(text);
  return wxString(text);
}

void CMailSourceBox::DoSetValue(const wxString& value, int flags) {
  std::wstring text = value.ToStdWstring();
  m_folded = FoldLongLines(text);
  wxTextCtrl::DoSetValue(m_folded ? wxString(text) : value, flags);
}

wxString CMailSourceBox::GetValue() const { return Unfolded(wxTextCtrl::GetValue()); }

wxString CMailSourceBox::GetRange(long from, long to) const { return Unfolded(wxTextCtrl::GetRange(from, to)); }

wxString CMailSourceBox::GetStringSelection() const { return Unfolded(wxTextCtrl::GetStringSelection()); }

wxString CMailSourceBox::GetLineText(long line) const { return Unfolded(wxTextCtrl::GetLineText(line)); }

// The toolkit would copy the fold marks; the clipboard gets the spaces.
void CMailSourceBox::OnCopy(wxClipboardTextEvent& event, bool cut) {
  long from = 0, to = 0;
  GetSelection(&from, &to);
  if (!m_folded || from == to) {
    event.Skip();
    return;
  }
  if (wxTheClipboard->Open()) {
    wxTheClipboard->SetData(new wxTextDataObject(GetRange(from, to)));
    wxTheClipboard->Close();
  }
  if (cut && IsEditable()) Remove(from, to);
}

}  // namespace postrel
