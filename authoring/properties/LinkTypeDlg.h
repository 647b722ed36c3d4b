// CLinkTypeDlg: the kind of link of a closed question or a loop and the
// question its responses come from; OK refuses a source that carries no
// responses, the question itself and a circle of links.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Dialog.h"

class CQuestion;
class CQuestionnaire;

namespace duvodi {

// The stored link type of a choice (0-4) and the include-exclusive box.
std::int16_t LinkTypeFromChoice(int choice, bool includeExclusive);
// The choice of a stored link type; sets the box only for types 2-4 and 6-8.
int ChoiceFromLinkType(std::int16_t type, bool& includeExclusive);
// Why `source` cannot be the source of `edited`'s link ("" when it can).
std::string LinkRefusal(const CQuestionnaire& questionnaire, const CQuestion& edited, const CQuestion* source);

class CLinkTypeDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 190, IDC_NONE = 1115, IDC_ALL = 1116, IDC_SELECTED = 1117, IDC_NOT_SELECTED = 1118, IDC_IN_ALL = 1119,
    IDC_LEVEL = 1163, IDC_EXCLUSIVE = 1164, IDC_RESPONSES = 1102, IDC_TREE = 1001
  };
  CLinkTypeDlg(const CQuestionnaire& questionnaire, const CQuestion& edited, wxWindow* parent = nullptr);
  int m_choice = 0;
  int m_levelLink = 0;
  int m_includeExclusive = 0;
  std::int32_t m_source = -1;
  // Selects the tree item of a question index (tests and the opening).
  void SelectQuestion(int index);

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const CQuestion* SelectedQuestion() const;
  void ShowResponses();
  void UpdateEnabling();
  const CQuestionnaire& m_questionnaire;
  const CQuestion& m_edited;
};

}  // namespace duvodi
