// CDeleteSelectionDlg (243): interviews chosen by completion, start days,
// a filter and an optional random sample, then deleted (mode 0) or marked
// incomplete (1) or complete (2), with a computed value written into one
// question when marking. Unattended runs (the verbs) take the same OK
// logic, SSelectionJob, without a window (RunSelectionJob).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "tools/edits/SelectionActions.h"
#include "tools/edits/SelectionCriteria.h"

class CQuestionnaire;
class wxBitmapComboBox;

namespace duvodi {
class CUtilArbre;
}

namespace nuvratools {

class CToolsData;

class CDeleteSelectionDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 243,
    IDC_RANDOM = 1090,
    IDC_SAMPLE = 1091,
    IDC_VALUE_CHECK = 1076,
    IDC_QUESTION = 1087,
    IDC_VALUE = 1063,
  };
  CDeleteSelectionDlg(CToolsData& data, int mode, wxWindow* parent = nullptr);
  ~CDeleteSelectionDlg() override;

  // The question by its shortcut and the value text; an unknown shortcut
  // leaves no question chosen and changes nothing else.
  void SetQuestionValue(const std::string& shortcut, const std::string& value);
  // The job the controls describe.
  SSelectionJob Job() const;

  CSelectionCriteria m_criteria;
  int m_valueCheck = 0;
  std::string m_value;
  int m_question = -1;
  int m_random = 0;
  int m_sampleSize = 0;
  std::uint32_t m_seed = 0;  // of the sample; 0 from the clock
  // What the last OK did.
  const SSelectionRun& LastRun() const { return m_run; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void EnableControls();

  CToolsData& m_data;
  CQuestionnaire* m_questionnaire;
  int m_mode;
  std::unique_ptr<duvodi::CUtilArbre> m_icons;
  wxBitmapComboBox* m_combo = nullptr;
  SSelectionRun m_run;
};

}  // namespace nuvratools
