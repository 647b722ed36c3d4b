// CIncompleteAnalysisDlg (246 "Analyse incomplets"): where the selected
// interviews stop, written by the data engine as a csv or text file that
// then opens in the program the desktop associates with it.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"
#include "tools/datamap/InterviewSelection.h"

namespace nuvratools {

class CToolsData;

class CIncompleteAnalysisDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 246,
    IDC_OUTPUT = 1052,
    IDC_OUTPUT_BROWSE = 1053,
    IDC_LOG = 1089,
    IDC_LOG_PATH = 1054,
    IDC_LOG_BROWSE = 1058,
    IDC_DETAIL = 1075,
    IDC_SUMMARY = 1076,
    IDC_CHECK_COMPLETES = 1077,
  };
  CIncompleteAnalysisDlg(CToolsData& data, wxWindow* parent = nullptr);

  std::string m_output;
  int m_log = 0;
  std::string m_logPath;
  int m_detail = 0;
  int m_summary = 0;
  int m_checkCompletes = 0;
  CInterviewSelectionGroup m_selection;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  bool AskPath(std::string& path);
  void EnableLog();

  CToolsData& m_data;
};

}  // namespace nuvratools
