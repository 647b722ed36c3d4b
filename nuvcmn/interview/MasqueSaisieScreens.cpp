// The screen walk: the screen that shows the next question to ask.
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"

int CMasqueSaisie::GetScreenForPosition(int position) const {
  if (!m_questionnaire || position < 0 || position >= GetNbreReponse()) return -1;
  int qi = m_reponses[static_cast<std::size_t>(position)].GetQuestionIndex();
  if (qi < 0) return -1;
  const std::int32_t id = m_questionnaire->GetQuestion(qi).GetCodeQuestion();
  // A screen of the current group first; a question the group does not
  // show still gets the first screen of another group that does.
  int other = -1;
  for (int s = 0; s < m_questionnaire->GetNbreEcran(); ++s) {
    const CEcran& e = m_questionnaire->GetEcran(s);
    if (e.IsDeleted() || !e.EstPourCodeQuestion(id)) continue;
    if (e.GetGroup() == m_screenGroup) return s;
    if (other < 0) other = s;
  }
  return other;
}

bool CMasqueSaisie::AvancerEcran(std::unique_ptr<CEcran>& screen, CListe* visited) {
  screen.reset();
  if (!Avancer(visited)) return false;
  int s = GetScreenForPosition(m_currentPosition);
  if (s >= 0) screen = std::make_unique<CEcran>(m_questionnaire->GetEcran(s));
  return true;
}
