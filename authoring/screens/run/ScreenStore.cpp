#include "authoring/screens/run/ScreenStore.h"

#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/LeaveRule.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

constexpr unsigned kIdsNotInList = 63538;

const CQuestion* QuestionOf(const CMasqueSaisie& engine, int position) {
  if (position < 0 || position >= engine.GetNbreReponse() || !engine.GetQuestionnaire()) return nullptr;
  const int index = engine.GetReponse(position).GetQuestionIndex();
  const CQuestionnaire& q = *engine.GetQuestionnaire();
  return index >= 0 && index < q.GetNbreQuestion() ? &q.GetQuestion(index) : nullptr;
}

void Show(const CMasqueSaisie::ErrorPtr& error, bool report) {
  if (report && error && !error->m_message.empty()) AfxMessageBox(error->m_message, MB_OK | MB_ICONEXCLAMATION);
}

std::string NotInListText(const std::string& text) {
  std::string format = platform::strings::LoadString(kIdsNotInList);
  if (format.empty()) format = "Pas trouv\xC3\xA9 dans la liste :'%s'";
  const auto at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, text);
  return format;
}

}  // namespace

bool StoreScreenPosition(CMasqueSaisie& engine, IScreenAnswerSource& source, int position, bool report) {
  if (position == -1) return true;
  const CQuestion* question = QuestionOf(engine, position);
  CMasqueSaisie::ErrorPtr error;
  bool stored = true;
  if (question && question->EstAModalite()) {
    std::vector<std::int32_t> codes;
    if (!source.CollectAnswerCodes(position, codes, report)) return false;
    if (codes.empty() && question->m_allowDK && !question->EstBoucle()) codes = {nuv::kCodeNoAnswer};
    stored = engine.StockerReponseModalite(position, true, codes, error);
  } else if (question && question->EstNumeriqueLibre()) {
    std::string text;
    if (!source.GetNumericText(position, text, report)) return false;
    stored = engine.StockerReponseNumerique(position, text, true, error);
  } else if (question && question->EstOuverte()) {
    std::string text;
    if (!source.GetOpenText(position, text, report)) return false;
    stored = engine.StockerReponseOuverte(position, text, true, error);
  } else if (question && question->EstDate()) {
    stored = engine.StockerReponseDate(position, source.ReadDateTimeText(position), true, error);
  }
  if (!stored) {
    Show(error, report);
    return false;
  }
  engine.IntegrerFiltre(position, false, 1, false);
  source.AfterStore(position);
  return true;
}

bool StoreScreen(CMasqueSaisie& engine, IScreenAnswerSource& source, const CListeTriee& positions,
                 bool check, bool report) {
  if (positions.empty()) return true;
  // What the controls hold, as the engine's page answers.
  std::vector<CMasqueSaisie::SScreenAnswer> answers;
  for (int i = 0; i < positions.GetSize(); ++i) {
    const int p = positions[i];
    const CQuestion* question = QuestionOf(engine, p);
    if (!question) continue;
    CMasqueSaisie::SScreenAnswer a;
    a.position = p;
    if (question->EstAModalite()) {
      if (!source.CollectAnswerCodes(p, a.codes, report)) return false;
      // Nothing chosen where the question allows "no answer" is that answer,
      // as its no-answer control gives it: a screen never stores "asked, no code".
      if (check && a.codes.empty() && question->m_allowDK && !question->EstBoucle()) a.codes = {nuv::kCodeNoAnswer};
    } else if (question->EstNumeriqueLibre()) {
      if (!source.GetNumericText(p, a.text, report)) return false;
    } else if (question->EstOuverte()) {
      if (!source.GetOpenText(p, a.text, report)) return false;
      if (!a.text.empty() && !source.IsInLookupList(p, a.text)) {
        if (report) AfxMessageBox(NotInListText(a.text), MB_OK | MB_ICONEXCLAMATION);
        if (check) return false;
      }
    } else if (question->EstDate()) {
      a.text = source.ReadDateTimeText(p);
    } else {
      continue;
    }
    // Backward and Stop leave the screen: an empty box is no answer then.
    if (!check && KeepsNotAskedOnLeaving(engine, p, a.codes.empty() && CStaticTools::Trim(a.text).empty())) continue;
    answers.push_back(std::move(a));
  }
  if (answers.empty()) return true;
  int first = answers.front().position;
  for (const auto& a : answers)
    if (engine.GetWalkRank(a.position) < engine.GetWalkRank(first)) first = a.position;
  // The engine stores the page as a fresh walk reaches it, keeping the
  // answers of the later pages, and walks on past it as its routings say.
  std::vector<CMasqueSaisie::ErrorPtr> errors;
  // The run windows leave a question empty when the respondent does: their
  // checks are the questions' own, not the web run's mandatory switch.
  const bool mandatory = engine.m_enforceMandatory;
  engine.m_enforceMandatory = false;
  const bool stored = engine.StockerEcran(answers, check, errors);
  engine.m_enforceMandatory = mandatory;
  if (!check) {
    // Backward, stop and debug: the answers are kept, the screen stays.
    if (engine.GetWalkRank(engine.m_currentPosition) > engine.GetWalkRank(first)) engine.Reculer(first);
    return true;
  }
  if (!stored) {
    for (const auto& error : errors)
      if (error && error->IsBlocking()) {
        Show(error, report);
        break;
      }
    return false;
  }
  // A check message that does not block: "Yes" goes on, as the walk already did.
  for (const auto& error : errors) {
    if (!error) continue;
    if (report && AfxMessageBox(error->m_message, MB_YESNO | MB_ICONQUESTION) == IDYES) return true;
    engine.Reculer(first);
    return false;
  }
  return true;
}

}  // namespace duvodi
