// CRightNumericPage and CRightOpenPage: the pages of a numeric and of an
// open question under the question page. Each field is stored as it is
// typed; the typing of one field merges into one step.
#pragma once

#include "authoring/shell/frame/QuestionSubPage.h"

class wxCheckBox;
class wxSpinButton;
class wxTextCtrl;

namespace duvodi {

class CRightNumericPage : public CQuestionSubPage {
 public:
  enum : int { IDC_MIN = 1103, IDC_MAX = 1104, IDC_DECIMALS = 1105, IDC_SPIN = 1156, IDC_NR_CODE = 1106 };
  enum : std::int32_t { kDetailMin = 10, kDetailMax = 11, kDetailLength = 12, kDetailNrCode = 13 };
  static constexpr int kNrCodeMax = 20;
  CRightNumericPage(wxWindow* parent, CRightQuestionPage& owner);
  void LoadQuestion() override;

 private:
  void OnBound(bool max);
  void OnDecimals();
  void OnNrCode();
  wxTextCtrl* m_min = nullptr;
  wxTextCtrl* m_max = nullptr;
  wxTextCtrl* m_decimals = nullptr;
  wxSpinButton* m_spin = nullptr;
  wxTextCtrl* m_nrCode = nullptr;
};

class CRightOpenPage : public CQuestionSubPage {
 public:
  enum : int { IDC_UPPER = 1157, IDC_TABLE = 1158, IDC_SAVE = 1159, IDC_SIZE = 1105, IDC_SPIN = 1156,
               IDC_FAST_FINDER = 1096 };
  enum : std::int32_t { kDetailLength = 12 };
  CRightOpenPage(wxWindow* parent, CRightQuestionPage& owner);
  void LoadQuestion() override;

 private:
  void OnFlag(int id);
  void OnSize();
  void OnFastFinder();
  void UpdateFastFinderButton();
  wxCheckBox* m_upper = nullptr;
  wxCheckBox* m_table = nullptr;
  wxCheckBox* m_save = nullptr;
  wxTextCtrl* m_size = nullptr;
  wxSpinButton* m_spin = nullptr;
  wxButton* m_fastFinder = nullptr;
};

}  // namespace duvodi
