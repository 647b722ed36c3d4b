// CRightDatePage: the page of a date question under the question page:
// date, time or both, and an optional minimum and maximum.
#pragma once

#include <array>

#include "authoring/shell/frame/QuestionSubPage.h"

class wxCheckBox;
class wxDatePickerCtrl;
class wxDateTime;
class wxRadioButton;
class wxTimePickerCtrl;

namespace duvodi {

class CRightDatePage : public CQuestionSubPage {
 public:
  enum : int {
    IDC_BOTH = 1176, IDC_DATE = 1177, IDC_TIME = 1178, IDC_HAS_MIN = 1183, IDC_MIN_DATE = 1179, IDC_MIN_TIME = 1180,
    IDC_HAS_MAX = 1184, IDC_MAX_DATE = 1181, IDC_MAX_TIME = 1182
  };
  enum : std::int32_t { kDetailMin = 10, kDetailMax = 11 };
  CRightDatePage(wxWindow* parent, CRightQuestionPage& owner);
  void LoadQuestion() override;
  // OLE dates (days since 30 December 1899) and back.
  static double ToOle(const wxDateTime& moment);
  static wxDateTime FromOle(double value);
  // Which pickers are enabled: {min date, min time, max date, max time}.
  static std::array<bool, 4> Enabling(int mode, bool hasMin, bool hasMax);

 private:
  int Mode() const;
  void UpdateEnabling();
  void OnMode();
  void OnBound(bool max);
  wxRadioButton* m_modes[3] = {};
  wxCheckBox* m_hasMin = nullptr;
  wxCheckBox* m_hasMax = nullptr;
  wxDatePickerCtrl* m_minDate = nullptr;
  wxTimePickerCtrl* m_minTime = nullptr;
  wxDatePickerCtrl* m_maxDate = nullptr;
  wxTimePickerCtrl* m_maxTime = nullptr;
};

}  // namespace duvodi
