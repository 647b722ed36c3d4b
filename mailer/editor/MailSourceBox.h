// The mail window's source box: a multi-line text box that folds very long
// lines for the toolkit (SourceFolding.h) and gives back the document's own
// text through every reader the window uses, the clipboard included.
#pragma once

#include <wx/textctrl.h>

namespace postrel {

class CMailSourceBox : public wxTextCtrl {
 public:
  CMailSourceBox(wxWindow* parent, wxWindowID id, long style);
  wxString GetValue() const override;
  wxString GetRange(long from, long to) const override;
  wxString GetStringSelection() const override;
  wxString GetLineText(long line) const override;
  // Whether what the box shows was folded.
  bool IsFolded() const { return m_folded; }

 protected:
  void DoSetValue(const wxString& value, int flags) override;

 private:
  wxString Unfolded(const wxString& shown) const;
  void OnCopy(wxClipboardTextEvent& event, bool cut);
  bool m_folded = false;
};

}  // namespace postrel
