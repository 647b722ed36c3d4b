#include "authoring/screens/run/ScreenStore.h"

#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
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

void SetState(CMasqueSaisie& engine, int position, std::int16_t state) {
  if (CReponse* r = engine.GetAdrReponse(position)) r->SetState(state);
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
  const int first = positions[0];
  const int last = positions[positions.GetSize() - 1];
  engine.ReculerUpTo(first);
  for (int i = 0; i < positions.GetSize(); ++i)
    if (engine.GetReponse(positions[i]).GetState() == CReponse::kAnswered)
      SetState(engine, positions[i], CReponse::kStored);

  CListe visited;
  bool checking = check;
  bool wentBack = false;
  for (int i = 0; i < positions.GetSize(); ++i) {
    const int p = positions[i];
    // Once a routing went back, the engine stays where it put it.
    if (!wentBack) engine.AvancerUpTo(p, &visited);
    const CQuestion* question = QuestionOf(engine, p);
    CMasqueSaisie::ErrorPtr error;
    bool accepted = true;
    if (question && question->EstAModalite()) {
      std::vector<std::int32_t> codes;
      if (!source.CollectAnswerCodes(p, codes, report)) return false;
      accepted = engine.EstReponseModaliteOk(p, codes, checking, error);
    } else if (question && question->EstNumeriqueLibre()) {
      std::string text;
      if (!source.GetNumericText(p, text, report)) return false;
      accepted = engine.EstReponseNumeriqueOk(p, text, checking, error);
    } else if (question && question->EstOuverte()) {
      std::string text;
      if (!source.GetOpenText(p, text, report)) return false;
      if (!text.empty() && !source.IsInLookupList(p, text)) {
        if (report) AfxMessageBox(NotInListText(text), MB_OK | MB_ICONEXCLAMATION);
        if (checking) return false;
      }
      accepted = engine.EstReponseOuverteOk(p, text, checking, error);
    } else if (question && question->EstDate()) {
      accepted = engine.EstReponseDateOk(p, source.ReadDateTimeText(p), checking, error);
    }
    if (accepted) {
      StoreScreenPosition(engine, source, p, false);
    } else {
      Show(error, report);
      if (checking) return false;
    }
    const CReponse& response = engine.GetReponse(p);
    if (response.EstTypeReponseModifiable() && !response.EstTypeReponseSautee()) {
      if (!checking) {
        SetState(engine, p, CReponse::kStored);
        continue;
      }
      SetState(engine, p, CReponse::kAnswered);
    }
    if (!checking) continue;
    // The engine hands back where a routing jumps instead of moving there.
    const int jump = engine.IntegrerFiltre(p, true, 2, false);
    if (!visited.EstElement(p)) visited.Add(p);
    if (jump >= 0 && jump < first) engine.Reculer(jump);
    if (engine.m_currentPosition < first) {
      // A routing sent the interview before this screen: the rest is kept
      // unchecked and the engine stays where the routing put it.
      wentBack = true;
      checking = false;
      continue;
    }
    CMasqueSaisie::ErrorPtr validity;
    if (!engine.IsValidityFilterOK(p, validity)) {
      if (!report) return false;
      if (!validity || validity->IsBlocking()) {
        Show(validity, true);
        return false;
      }
      return AfxMessageBox(validity->m_message, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    engine.m_currentPosition = p + 1;
  }
  if (checking) {
    bool found = false;
    for (int p = first + 1; p < last && !found; ++p) {
      if (engine.GetReponse(p).EstTypeReponseARemplir()) engine.DoODBCImport(p);
      const std::int16_t state = engine.GetReponse(p).GetState();
      if (state == CReponse::kNotReached || state == CReponse::kStored) {
        engine.m_currentPosition = p;
        found = true;
      }
    }
    if (!found) {
      if (last + 1 < engine.GetNbreReponse() && engine.GetReponse(last + 1).EstTypeReponseARemplir())
        engine.DoODBCImport(last + 1);
      engine.m_currentPosition = last;
      engine.Avancer(&visited);
    }
  } else if (!wentBack) {
    engine.m_currentPosition = first;
  }
  return true;
}

}  // namespace duvodi
