// frmCompare: the comparison of two databases' structures, a separate
// top-level window beside the main window, one at a time.
#pragma once

#include <wx/frame.h>

#include "platform/ui/forms/CommonDialog.h"

class wxTextCtrl;
class wxButton;

namespace zuzevi {

class CFenetreComparaison : public wxFrame {
 public:
  // Shows the window, made on first use.
  static CFenetreComparaison& Montrer();
  // The window when it is loaded, else nullptr.
  static CFenetreComparaison* Ouverte();

  wxTextCtrl& TxtDB1() const { return *m_txtDB1; }
  wxTextCtrl& TxtDB2() const { return *m_txtDB2; }
  wxTextCtrl& TxtResult() const { return *m_txtResult; }
  wxButton& CmdDB1() const { return *m_cmdDB1; }
  wxButton& CmdDB2() const { return *m_cmdDB2; }
  wxButton& CmdCompare() const { return *m_cmdCompare; }
  wxButton& CmdClose() const { return *m_cmdClose; }

 private:
  CFenetreComparaison();
  ~CFenetreComparaison() override;
  void Parcourir(wxTextCtrl& chemin);
  void OnCompare();

  platform::ui::forms::CCommonDialog m_dlgFile;
  wxTextCtrl* m_txtDB1 = nullptr;
  wxTextCtrl* m_txtDB2 = nullptr;
  wxTextCtrl* m_txtResult = nullptr;
  wxButton* m_cmdDB1 = nullptr;
  wxButton* m_cmdDB2 = nullptr;
  wxButton* m_cmdCompare = nullptr;
  wxButton* m_cmdClose = nullptr;
};

}  // namespace zuzevi
