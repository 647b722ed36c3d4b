// A stored or generated interview walked again from the start: each slot
// the fresh walk reaches gets the other's answer, checked as data entry
// checks it.
#pragma once

#include <string>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace edits_test {

// Empty when the fresh walk took every answer; else what went wrong.
inline std::string Replay(const CMasqueSaisie& generated, CMasqueSaisie& fresh) {
  if (!fresh.Creer(generated.GetSeed(), 0, false)) return "cannot create";
  const CQuestionnaire& q = *fresh.GetQuestionnaire();
  for (int steps = 0; steps < 10000 && fresh.Avancer(); ++steps) {
    const int s = fresh.m_currentPosition;
    const CReponse& answer = generated.GetReponse(s);
    const CQuestion& question = q.GetQuestion(answer.GetQuestionIndex());
    CMasqueSaisie::ErrorPtr error;
    bool ok = true;
    if (question.EstAModalite())
      ok = fresh.StockerReponseModalite(s, true, answer.m_codes, error);
    else if (question.EstDate())
      ok = fresh.StockerReponseDate(s, answer.m_text, true, error);
    else if (question.EstOuverte())
      ok = fresh.StockerReponseOuverte(s, answer.m_text, true, error);
    else if (question.EstNumerique() || question.EstBoucle())
      ok = fresh.StockerReponseNumerique(s, answer.m_text, true, error);
    if (!ok) return question.GetShortcut() + " refused: " + (error ? error->m_message : "");
    if (!fresh.IsValidityFilterOK(s, 2, error) && error && error->IsBlocking())
      return question.GetShortcut() + " invalid: " + error->m_message;
  }
  return "";
}

}  // namespace edits_test
