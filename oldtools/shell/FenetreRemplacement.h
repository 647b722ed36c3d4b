// frmReplace: the window of the replacement in a fixed-width file, a
// separate top-level window beside the main window, one at a time.
#pragma once

#include <wx/frame.h>

class wxTextCtrl;
class wxButton;

namespace zuzevi {

class CFenetreRemplacement : public wxFrame {
 public:
  // Shows the window, made on first use; the next showing after a close
  // starts again from the initial contents.
  static CFenetreRemplacement& Montrer();
  // The window when it is loaded, else nullptr.
  static CFenetreRemplacement* Ouverte();

  wxTextCtrl& TxtFile() const { return *m_txtFile; }
  wxTextCtrl& TxtStart() const { return *m_txtStart; }
  wxTextCtrl& TxtEnd() const { return *m_txtEnd; }
  wxTextCtrl& TxtReplace() const { return *m_txtReplace; }
  wxTextCtrl& TxtBy() const { return *m_txtBy; }
  wxButton& CmdDo() const { return *m_cmdDo; }

 private:
  CFenetreRemplacement();
  ~CFenetreRemplacement() override;
  void OnDo();

  wxTextCtrl* m_txtFile = nullptr;
  wxTextCtrl* m_txtStart = nullptr;
  wxTextCtrl* m_txtEnd = nullptr;
  wxTextCtrl* m_txtReplace = nullptr;
  wxTextCtrl* m_txtBy = nullptr;
  wxButton* m_cmdDo = nullptr;
};

}  // namespace zuzevi
