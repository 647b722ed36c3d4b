// CDBConnectionDlg (dialog 122): a volume's interviews in a survey database
// on a server. The field-work connection lists the surveys of its SURVEYS
// table with the way each stores its interviews; the surveys connection is
// where the chosen survey's interview tables are, which Test reaches. Both
// texts go to the ODBC driver manager as the user typed them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/Dialog.h"

class wxComboBox;

namespace tide {

class CDBConnectionDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 122,
    IDC_FIELD_CONNECTION = 1031,
    IDC_SURVEY_ID = 1035,
    IDC_TEST = 1084,
    IDC_BEVEL = 1111,
    IDC_SURVEYS = 1264,
    IDC_SURVEYS_CONNECTION = 1265,
    IDC_STORAGE = 1266,
  };
  // How a survey keeps its interviews.
  enum StorageKind : int {
    kStorageFile = 0,
    kStorageLegacySql = 1,
    kStorageSingleTable = 2,
    kStorageUnknown = 3
  };

  struct SSurvey {
    std::int32_t id = 0;
    std::string title;
    std::string description;
    bool usesSqlServer = false;
    int storage = kStorageFile;
  };

  explicit CDBConnectionDlg(wxWindow* parent);

  // Set before DoModal, read after OK.
  std::string m_fieldConnection;
  std::string m_surveysConnection;
  std::string m_surveyIdText;
  std::int32_t m_surveyId = 0;

  // The storage kind of the survey whose number the survey ID text holds;
  // kStorageUnknown when the list has no such survey.
  int GetSelectedStorageKind() const;
  const std::map<std::int32_t, SSurvey>& Surveys() const { return m_surveys; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  bool LoadSurveys(bool withMessages);
  void UpdateStorageLabel();
  void UpdateOk();
  void OnDropDown();
  void CallAfterDropDown();
  void OnSelect();
  void OnTest();
  wxComboBox* Combo() const;

  bool m_edited = false;
  std::map<std::int32_t, SSurvey> m_surveys;
};

}  // namespace tide
