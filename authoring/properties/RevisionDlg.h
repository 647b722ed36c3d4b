// CRevisionDlg: before a save, the author and the description of the newest
// revision of the questionnaire (the one of the editing period that ends).
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class CQuestionnaire;

namespace duvodi {

class CRevisionDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 215, IDC_NUMBER = 1194, IDC_NEW_REVISION = 1195, IDC_AUTHOR = 1103, IDC_DESCRIPTION = 1104 };

  CRevisionDlg(CQuestionnaire& questionnaire, wxWindow* parent = nullptr);

  std::string m_number;
  std::string m_description;
  std::string m_author;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CQuestionnaire& m_questionnaire;
  int m_revision = 0;  // the number of the revision described
};

}  // namespace duvodi
