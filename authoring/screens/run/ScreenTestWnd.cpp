/*
 * Runs a screen with no interview behind it, on a private copy whose elements take their question
 * id as position, so that the controls of one question still find one another. TestScreen builds,
 * runs and closes the window; LoadAnswers has nothing to load, so it sets the positions and starts
 * the hierarchical filter.
 */
#include "authoring/screens/run/ScreenTestWnd.h"

#include <set>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

namespace {

// Without an engine a question's elements share its id as their position.
std::unique_ptr<CEcran> PositionedCopy(const CEcran& screen) {
  auto copy = std::make_unique<CEcran>(screen);
  for (int i = 0; i < copy->GetNbreElement(); ++i) {
    CElement& e = *copy->GetAdrElement(i);
    e.m_interviewPosition = e.GetCodeQuestion() == 0 ? -1 : e.GetCodeQuestion();
  }
  return copy;
}

}  // namespace

CScreenTestWnd::CScreenTestWnd(const CEcran& screen, CQuestionnaire* questionnaire)
    : CScreenWnd(*PositionedCopy(screen).release(), questionnaire) {
  // The base class is built before m_copy exists, so the copy travels as a bare pointer and gets
  // its owner here.
  m_copy.reset(m_screen);
}

// m_copy is destroyed before the base destructor runs, so the Close there would come too late;
// after this one it finds no dialog and returns.
CScreenTestWnd::~CScreenTestWnd() {
  // The window goes before the screen its controls show.
  Close();
}

int CScreenTestWnd::TestScreen(const CEcran& screen, CQuestionnaire* questionnaire, wxWindow* parent) {
  CScreenTestWnd window(screen, questionnaire);
  const int result = window.RunModal(parent);
  window.Close();
  return result;
}

void CScreenTestWnd::LoadAnswers() {
  std::set<int> questions;
  for (auto& [index, control] : m_controls) {
    const CElement& e = ElementOf(control);
    control.m_position = e.GetCodeQuestion() == 0 ? -1 : e.GetCodeQuestion();
    if (control.m_position != -1) questions.insert(control.m_position);
  }
  for (int question : questions) {
    const SScreenControl* filter = FindControl(kElemHierarchicalCombo, question);
    if (!filter) filter = FindControl(kElemHierarchicalList, question);
    if (!filter) continue;
    ApplyHierarchicalFilter(filter->m_window);
    return;
  }
}

void CScreenTestWnd::PrepareResponseBlock(CElement& block) {
  if (m_pQuestionnaire) block.PrepareBlock(*m_pQuestionnaire, nullptr, 1);
}

}  // namespace duvodi
