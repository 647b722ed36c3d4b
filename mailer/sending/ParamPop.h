// frmParamPop: the SMTP log-in (or, in POP3 mode, a user name, a password and
// a checking interval that nothing stores). Its texts are fixed French ones.
#pragma once

#include "platform/ui/Dialog.h"

namespace postrel {

class CParamPop : public platform::ui::CDialog {
 public:
  enum { IDD = 3801, kName = 1001, kPassWord, kMin, kLblName, kLblPassWord, kLblCheckPop, kLblMin };
  explicit CParamPop(wxWindow* parent = nullptr);

  bool m_isPop3 = false;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

}  // namespace postrel
