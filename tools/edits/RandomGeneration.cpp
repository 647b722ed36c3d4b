#include "tools/edits/RandomGeneration.h"

#include <ctime>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {

namespace {

bool IsSlotToAnswer(std::int16_t state) {
  return state == CReponse::kNotReached || state == CReponse::kAnswered ||
         state == CReponse::kStored;
}

// The codes the links leave at this position, with their exclusive flags;
// the other-specify response (-3) last, never exclusive.
std::vector<SCandidate> Candidates(CMasqueSaisie& engine, int position, CQuestion& question) {
  std::vector<CModalite*> responses;
  question.GetAdrModalities(responses, true);
  std::vector<std::int32_t> codes;
  std::vector<bool> exclusive;
  for (const CModalite* r : responses) {
    codes.push_back(r->GetCode());
    exclusive.push_back(r->IsExclusive());
  }
  if (question.EstSemiOuverte()) {
    codes.push_back(nuv::kCodeOtherSpecify);
    exclusive.push_back(false);
  }
  const std::vector<std::uint8_t> excluded = engine.IntegrerLiaison(position, codes);
  std::vector<SCandidate> out;
  for (std::size_t k = 0; k < codes.size(); ++k)
    if (k >= excluded.size() || !excluded[k]) out.push_back({codes[k], exclusive[k]});
  return out;
}

}  // namespace

void CRandomGeneration::SeedInterview(std::uint32_t seed) {
  m_sequence.Seed(seed);
  for (int i = 0; i < 3; ++i) m_sequence.Next();
}

bool CRandomGeneration::AnswerSlot(CMasqueSaisie& engine, int position) {
  const int index = engine.GetReponse(position).GetQuestionIndex();
  if (index < 0) return true;
  CQuestion* question = engine.GetQuestionnaire()->GetAdrQuestion(index);
  if (!question) return true;
  CMasqueSaisie::ErrorPtr error;
  bool stored = true;
  const bool dontKnow = question->m_allowDK;
  switch (AnswerKindOf(question->GetTypeElement(), question->GetTypeQuestion())) {
    case EAnswerKind::Closed: {
      int n = 1;
      if (question->m_multiple)
        n = m_draws.MultipleCount(question->m_minResponses, question->m_maxResponses);
      stored = engine.StockerReponseModalite(
          position, true, m_draws.Closed(Candidates(engine, position, *question), n, dontKnow),
          error);
      break;
    }
    case EAnswerKind::Date:
      stored =
          engine.StockerReponseDate(position,
                                    m_draws.Date(dontKnow, question->m_dateKind,
                                                 question->m_minimum, question->m_maximum, m_now()),
                                    true, error);
      break;
    case EAnswerKind::Open:
      stored = engine.StockerReponseOuverte(
          position,
          m_draws.Open(dontKnow, question->GetLongCaption(engine.GetLanguage()),
                       question->m_length),
          true, error);
      break;
    case EAnswerKind::Numeric:
      stored = engine.StockerReponseNumerique(
          position,
          m_draws.Numeric(dontKnow, question->m_minimum, question->m_maximum,
                          question->m_length == 0, question->m_length),
          true, error);
      break;
    case EAnswerKind::LoopOne:
      stored = engine.StockerReponseModalite(
          position, true, m_draws.Closed(Candidates(engine, position, *question), 1, true), error);
      break;
    case EAnswerKind::LoopSeveral: {
      const int n = m_draws.LoopSeveralCount(question->m_maxResponses);
      stored = engine.StockerReponseModalite(
          position, true, m_draws.Closed(Candidates(engine, position, *question), n, true), error);
      break;
    }
    case EAnswerKind::LoopNumeric:
      stored = engine.StockerReponseNumerique(
          position, m_draws.Numeric(true, 0, question->m_maxResponses, true), true, error);
      break;
    case EAnswerKind::None:
      break;
  }
  return stored;
}

bool CRandomGeneration::AnswerInterview(CMasqueSaisie& engine, int tries, bool keepGoing) {
  const CQuestionnaire* questionnaire = engine.GetQuestionnaire();
  // Slots normally filled from outside get an answer first, unchecked.
  for (int s = 0; s < engine.GetNbreReponse(); ++s) {
    const CReponse& slot = engine.GetReponse(s);
    const int index = slot.GetQuestionIndex();
    if (index < 0 || !slot.m_prefill) continue;
    const CQuestion& q = questionnaire->GetQuestion(index);
    if (q.EstQuestion() && (q.m_importType == 1 || q.m_importType == 3 || q.m_importType == 5))
      AnswerSlot(engine, s);
  }
  // The engine ends every walk; the bound only guards against a loop in it.
  const long bound = 4L * engine.GetNbreReponse() + 100;
  for (long step = 0; engine.m_currentPosition < engine.GetNbreReponse() && step < bound; ++step) {
    CListe visited;
    if (!engine.Avancer(&visited)) return true;
    if (tries <= 0) continue;
    bool done = false;
    for (int attempt = 0; attempt < tries && !done; ++attempt) {
      const int position = engine.m_currentPosition;
      const bool stored =
          !IsSlotToAnswer(engine.GetReponse(position).m_state) || AnswerSlot(engine, position);
      if (!stored) continue;
      CMasqueSaisie::ErrorPtr error;
      done = engine.IsValidityFilterOK(position, 2, error) || !error || !error->IsBlocking();
    }
    if (!done && !keepGoing) return false;
  }
  return true;
}

SGenerationResult CRandomGeneration::GenerateInterviews(
    const CToolsData& source, const SGenerationJob& job,
    const std::function<bool(int, bool)>& progress) {
  SGenerationResult result;
  CQuestionnaire* questionnaire = source.GetQuestionnaire();
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&result.error);
  if (!questionnaire || !store) {
    if (result.error.empty()) result.error = "no questionnaire";
    return result;
  }
  if (!store->Open(false) ||
      (source.GetSourceType() == 0 && !store->VerifyResponseStructure(*questionnaire))) {
    result.error = store->GetLastError();
    return result;
  }
  for (int i = 0; i < job.count; ++i) {
    CMasqueSaisie engine(questionnaire);
    const std::int32_t number = job.seed + i + 1;
    if (!engine.Creer(number, 0, false)) break;
    engine.SetQuota(job.quota);
    SeedInterview(static_cast<std::uint32_t>(job.seed + i));
    if (job.version != -1) engine.SetVersion(job.version);
    engine.SetStartTime(m_now());
    if (AnswerInterview(engine, job.tries, job.saveAfterFailures)) {
      engine.SetEndTime(m_now());
      const bool screenedOut = engine.IsScreenedOut();
      const bool incomplete = engine.IsIncomplete();
      const bool write = incomplete || !screenedOut || job.saveScreenOuts;
      if (!incomplete && write && job.quota) {
        CQuotaCategory category;
        if (job.quota->GetCategoryForInterview(engine, category, false))
          job.quota->AddCompleteInterview(category);
      }
      if (write) {
        std::int32_t id = -1;
        if (!store->WriteMasque(*questionnaire, engine, id, engine.GetSeed(), engine.GetAgentId(),
                                !incomplete, true)) {
          result.error = store->GetLastError();
          break;
        }
        ++result.written;
      }
    }
    if (progress && !progress(result.written, i % 20 == 0)) {
      result.cancelled = true;
      break;
    }
  }
  return result;
}

namespace {

std::function<double()>& GenerationClock() {
  static std::function<double()> clock;
  return clock;
}

}  // namespace

double GenerationNow() {
  if (GenerationClock()) return GenerationClock()();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<double>(nuvdate::DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)) +
         (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

void SetGenerationClock(std::function<double()> clock) { GenerationClock() = std::move(clock); }

}  // namespace nuvratools
