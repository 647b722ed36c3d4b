// CQuestionnaireView: the read-only question tree of screen mode. It lists
// the edited questionnaire's questions by level, selects the question whose
// screen is shown and opens a question's screen (double click, 32943).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "authoring/views/UtilArbre.h"

class CQuestionnaire;

namespace duvodi {

class CQuestionnaireView : public CKeyedTree {
 public:
  static constexpr unsigned ID_OPEN_SCREEN = 32943;

  // `questionnaire` gives the edited questionnaire (the working copy in screen mode).
  CQuestionnaireView(wxWindow* parent, std::function<CQuestionnaire*()> questionnaire);
  ~CQuestionnaireView() override;

  void FillTree(int select, const std::set<std::int32_t>& collapsed);
  int GetSelectedQuestion() const;
  void SaveTreeState(int& question, std::set<std::int32_t>& collapsed) const;
  void SelectQuestion(int question);
  ItemLook LookOf(std::int32_t key) const override;
  // The application opens the question's screen.
  std::function<void(int)> m_openScreenOfQuestion;
  void OpenScreen();

 private:
  std::function<CQuestionnaire*()> m_questionnaire;
  std::unique_ptr<CUtilArbre> m_icons;
};

}  // namespace duvodi
