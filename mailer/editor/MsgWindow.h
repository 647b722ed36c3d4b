// frmMsg: a short notice with OK and "Don't display this message again";
// OK with the box ticked turns the notice off for this run and later ones.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace postrel {

class CMsgWindow : public platform::ui::CDialog {
 public:
  enum { IDD = 3222, IDC_LBLMSG = 1001, IDC_CHKISNOTALWAYS = 1002 };

  CMsgWindow(wxWindow* parent, const std::string& caption, const std::string& text);

  // The Settings value OK writes "0" to, and the flag it clears (1
  // isMsgForFormat, 0 isMsgForPic, anything else none).
  std::string m_strRegistryKeyUpdating;
  int m_VariableBoolean = -1;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

// The two notices of the mail window, each shown while its flag is set.
void ShowPictureNotice(wxWindow* parent);
void ShowPlainTextNotice(wxWindow* parent);

}  // namespace postrel
