// CGenerateScreensFromexistingDlg: picks the screen group whose screens are
// copied into a target group. It lists every other group that has screens,
// by its template name; OK without a choice asks for one.
#pragma once

#include "platform/ui/Dialog.h"

class CQuestionnaire;
class CScreenGroup;

namespace duvodi {

class CGenerateScreensFromexistingDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 296, IDC_LIST = 1260 };
  CGenerateScreensFromexistingDlg(CQuestionnaire& questionnaire, CScreenGroup& target, wxWindow* parent = nullptr);
  // The chosen group once the dialog ended with OK, else null.
  CScreenGroup* GetSource() const { return m_source; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CQuestionnaire& m_questionnaire;
  CScreenGroup* m_source = nullptr;
  CScreenGroup& m_target;
};

}  // namespace duvodi
