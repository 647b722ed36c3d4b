// COperationDlg, dialog 273 "Operation": one operation of an evolved table
// (caption, sub-population, weighting, level, type, position, calculation,
// test line) edited on a private copy, which holds the result after OK.
#pragma once

#include <memory>
#include <vector>

#include "analysis/dialogs/Panes.h"
#include "analysis/tables/CalculEvolue.h"

namespace zizuzoz {

class COperationDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 273,
    IDC_CAPTION = 1005,
    IDC_SUBPOPULATION = 1034,
    IDC_CHOOSE_SUBPOPULATION = 1055,
    IDC_WEIGHTING = 1035,
    IDC_CHOOSE_WEIGHTING = 1056,
    IDC_LEVEL = 1149,
    IDC_CHOOSE_LEVEL = 1006,
    IDC_TYPE = 1013,
    IDC_POSITION = 1011,
    IDC_OPERATION = 1012,
    IDC_TEST_LINE = 1007
  };
  enum { kLevelDialog = 258 };
  COperationDlg(CEtude& study, const CCalculEvolue& operation, SDialogServices services,
                wxWindow* parent);
  ~COperationDlg() override;
  const CCalculEvolue& GetOperation() const { return m_operation; }
  // The codes the operation list offers for the type shown.
  const std::vector<std::int32_t>& OfferedCodes() const { return m_codes; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void TypeChanged();
  void ShowNames();
  CEtude& m_study;
  CCalculEvolue m_operation;
  SDialogServices m_services;
  std::vector<std::int32_t> m_codes;
  int m_type = 0, m_position = 0, m_choice = -1;
  std::string m_caption, m_testLine;
};

}  // namespace zizuzoz
