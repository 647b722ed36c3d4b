// CRandomGenerationDlg (137 "Génération aléatoire"): how many random
// interviews to generate on the open survey, the attempts per question, the
// questionnaire version, what to keep, the seed, and the quotas of a survey
// of the field database. OK runs the generation behind the progress window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/store/FieldSurveys.h"
#include "platform/ui/Dialog.h"

class CQuota;

namespace nuvratools {

class CToolsData;

class CRandomGenerationDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 137,
    IDC_COUNT = 1012,
    IDC_COUNT_SPIN = 1013,
    IDC_TRIES = 1016,
    IDC_TRIES_SPIN = 1017,
    IDC_SEED = 1018,
    IDC_CONNECTION = 1003,
    IDC_VERSION = 1080,
    IDC_SAVE_FAILURES = 1076,
    IDC_SAVE_SCREENOUTS = 1077,
    IDC_SURVEYS = 1290,
    IDC_USE_QUOTAS = 1296,
  };
  CRandomGenerationDlg(CToolsData& source, wxWindow* parent = nullptr);
  ~CRandomGenerationDlg() override;

  int m_count = 100;
  int m_tries = 10;
  int m_saveAfterFailures = 1;
  int m_saveScreenOuts = 1;
  int m_seed = 0;
  int m_useQuotas = 0;
  std::string m_connection;

  // The surveys of the field database, read with the connection text;
  // unless quiet, a failure is shown.
  bool LoadFieldSurveys(bool quiet);
  const std::vector<CFieldSurvey>& FieldSurveys() const { return m_surveys; }
  // How many interviews the last run wrote, and whether it was stopped.
  int Written() const { return m_written; }
  bool Cancelled() const { return m_cancelled; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void FillSurveyCombo(std::int32_t surveyId);
  void OnConnectionLeft();

  CToolsData& m_source;
  std::vector<CFieldSurvey> m_surveys;
  std::string m_readWith;  // the connection text the survey list was read with
  bool m_busy = false;
  int m_written = 0;
  bool m_cancelled = false;
};

}  // namespace nuvratools
