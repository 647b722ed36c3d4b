// CFastFinderDlg: the database and query an open answer is completed from,
// and whether the answer must be one of the list.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class CQuestion;

namespace duvodi {

class CFastFinderDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 196, IDC_BASE = 1103, IDC_QUERY = 1104, IDC_MUST_EXIST = 1159 };
  CFastFinderDlg(const CQuestion* question, wxWindow* parent = nullptr);
  std::string m_base;
  std::string m_query;
  bool m_mustExist = false;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
};

}  // namespace duvodi
