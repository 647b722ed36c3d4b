// CRotationDlg: whether and how the order of a question's responses, a
// loop's items or a chapter's questions changes when the questionnaire runs,
// with an optional seed. The caller stores the result when it differs.
#pragma once

#include <cstdint>

#include "platform/ui/Dialog.h"

namespace duvodi {

class CRotationDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 189, IDC_NEVER = 1111, IDC_RANDOM = 1112, IDC_CIRCULAR = 1113, IDC_REVERSE = 1115, IDC_ALPHABETIC = 1116,
    IDC_GROUP = 1114, IDC_USE_SEED = 1169, IDC_SEED = 1103
  };
  enum Subject : int { kQuestions = 0, kResponses = 1, kItems = 2 };

  CRotationDlg(Subject subject, std::int16_t type, std::int32_t seed, wxWindow* parent = nullptr);
  std::int16_t GetType() const { return static_cast<std::int16_t>(m_type); }
  std::int32_t GetSeed() const { return m_seed; }
  // Whether the seed box and the seed edit are enabled for a type.
  static bool SeedBoxEnabled(int type) { return type >= 1 && type <= 3; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void UpdateEnabling();
  Subject m_subject;
  int m_type = 0;  // the radio's index: 0..4 for types 0..4
  int m_useSeed = 0;
  int m_seedValue = 0;
  std::int32_t m_seed = -1;
};

}  // namespace duvodi
