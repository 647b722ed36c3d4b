// The two dialogs that attach a questionnaire file to interviews kept in a
// database: "WebInterviews" (template 346: the file, the web-interview
// database and its table) and "Enquêtes nuvraField" (template 238: a
// survey of the field-work database, its file, id and interview storage).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/store/FieldSurveys.h"
#include "platform/ui/Dialog.h"

namespace nuvratools {

class COpenWebInterviewSurveyDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 346,
    IDC_QES = 1002,
    IDC_BROWSE = 1020,
    IDC_CONNECTION = 1092,
    IDC_TABLE = 1093
  };
  explicit COpenWebInterviewSurveyDlg(wxWindow* parent = nullptr);
  std::string m_qesPath, m_connection, m_table;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
};

class CSelectFieldTaskDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 238,
    IDC_SURVEYDB = 1001,
    IDC_QES = 1002,
    IDC_FIELDDB = 1003,
    IDC_BROWSE = 1020,
    IDC_STORAGE = 1077,
    IDC_SURVEYID = 1188,
    IDC_SURVEYS = 1290
  };
  explicit CSelectFieldTaskDlg(wxWindow* parent = nullptr);
  std::string m_surveyConnection, m_qesPath;
  int m_surveyId = 0;
  int m_storage = 0;
  std::string m_fieldConnection;
  const std::vector<CFieldSurvey>& GetSurveys() const { return m_surveys; }
  // The field database's surveys; its error in a message box when it
  // cannot be read (the list then stays as it was).
  bool LoadFieldSurveys();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void FillSurveyList();
  void OnSurveyChosen();
  void OnFieldConnectionLeft();
  std::string m_loadedFrom;
  std::vector<CFieldSurvey> m_surveys;
};

}  // namespace nuvratools
