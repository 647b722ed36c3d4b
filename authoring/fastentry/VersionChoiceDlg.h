// CVersionChoiceDlg: the version an interview is keyed or tested in, for a
// questionnaire with versions. NuvraEntry asks it for a new interview, Duvodi
// for the web test's interviews; each names what the choice is for.
#pragma once

#include <cstdint>

#include "platform/ui/Dialog.h"

class CQuestionnaire;

namespace duvodi {

class CVersionChoiceDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 146, IDC_VERSIONS = 1001 };
  // `promptId`: the string-table text above the list.
  CVersionChoiceDlg(const CQuestionnaire& questionnaire, int promptId, wxWindow* parent = nullptr);
  // Before DoModal, the version selected at first (the first when no
  // version has that id); after OK, the chosen version's id.
  std::int32_t m_version = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const CQuestionnaire& m_questionnaire;
};

// String-table texts of the dialog.
inline constexpr int kIdsVersionChoiceCaption = 64460;
inline constexpr int kIdsVersionChoiceCancel = 64461;
// The prompts of Duvodi's web test and of NuvraEntry's new interview.
inline constexpr int kIdsTestVersionPrompt = 64462;
inline constexpr int kIdsNewInterviewVersionPrompt = 64463;

}  // namespace duvodi
