/*
 * Produces random interviews by driving the data entry engine and writing what it yields into a
 * survey store. For each interview GenerateInterviews creates an engine and seeds the draws,
 * AnswerInterview walks the engine from slot to slot, AnswerSlot draws and stores one answer, and
 * the store then writes the result inside a batch transaction. All draws come from one shared
 * sequence, so seeding has to precede the walk, and an added or removed draw shifts the answers
 * after it. The clock at the end supplies the day number used for dates and for the start and end
 * times.
 */
#include "tools/edits/RandomGeneration.h"

#include <chrono>
#include <ctime>
#include <exception>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/jet/Database.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {

namespace {

// An answered or stored slot counts as well as an unreached one: after a failed check the next
// attempt has to draw again instead of checking the same answer a second time. Slots in other
// states go straight to the validity check.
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
  // The flags run parallel to the codes, and a code beyond their end is kept. Codes 1, 2, -3 with
  // flags 0, 1 give the candidates 1 and -3.
  const std::vector<std::uint8_t> excluded = engine.IntegrerLiaison(position, codes);
  std::vector<SCandidate> out;
  for (std::size_t k = 0; k < codes.size(); ++k)
    if (k >= excluded.size() || !excluded[k]) out.push_back({codes[k], exclusive[k]});
  return out;
}

}  // namespace

// The run's seed fills the upper 32 bits and the interview's number the lower ones, so two
// different pairs never start from the same value: seed 1 and interview 2 start from
// 0x0000000100000002. The casts through unsigned stop a negative seed from spreading its sign
// bits. The last line folds 64 bits into 32.
std::uint32_t CRandomGeneration::InterviewSeed(std::int32_t runSeed, int interview) {
  // The run's seed and the interview's number mixed (SplitMix64's finaliser):
  // consecutive interviews draw from unrelated points of the sequence, and
  // a run still repeats from its seed.
  std::uint64_t z = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(runSeed)) << 32) ^
                    static_cast<std::uint32_t>(interview);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<std::uint32_t>(z ^ (z >> 32));
}

void CRandomGeneration::SeedInterview(std::uint32_t seed) {
  m_sequence.Seed(seed);
  // The discarded draws belong to the repeatable stream: another number of them would change the
  // interviews a given seed produces.
  for (int i = 0; i < 3; ++i) m_sequence.Next();
}

// The engine's error text stays in here; the caller learns only that the answer was refused and
// may draw another one.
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
      // The count is drawn for multiple questions only, so a single question takes nothing from
      // the sequence for it.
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
      // Loops pass true where questions pass their own m_allowDK, so that setting has no effect on
      // them.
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

// Returns true when the engine can advance no further, when the position passes the last slot or
// when the step bound is reached. With tries at zero or below, the walk still advances but draws
// nothing beyond the prefilled slots.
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
  // Ten slots allow 140 steps, since the bound is four times the slots plus 100.
  for (long step = 0; engine.m_currentPosition < engine.GetNbreReponse() && step < bound; ++step) {
    CListe visited;
    if (!engine.Avancer(&visited)) return true;
    if (tries <= 0) continue;
    bool done = false;
    for (int attempt = 0; attempt < tries && !done; ++attempt) {
      const int position = engine.m_currentPosition;
      const bool stored =
          !IsSlotToAnswer(engine.GetReponse(position).m_state) || AnswerSlot(engine, position);
      // A refused answer uses up an attempt just as a failed check does.
      if (!stored) continue;
      CMasqueSaisie::ErrorPtr error;
      // Only a blocking error calls for another draw; a check that fails without an error, or with
      // a mere warning, lets the walk go on.
      done = engine.IsValidityFilterOK(position, 2, error) || !error || !error->IsBlocking();
    }
    // With keepGoing the last attempt is left as it stands and the walk moves to the next
    // position.
    if (!done && !keepGoing) return false;
  }
  return true;
}

namespace {

// The open transaction of a survey file that generated interviews go
// into: committed after kBatchInterviews interviews or kBatchSeconds,
// whichever comes first, so that a stopped or killed run loses little.
class CInterviewBatch {
 public:
  // Without a CDBStructure there is no file to hold a transaction on: Ready and Commit then
  // succeed without doing anything.
  explicit CInterviewBatch(CDBStructure* store) : m_file(store ? &store->GetDatabase() : nullptr) {}
  // An early exit still commits what was written, but its error is lost here, so the job commits
  // explicitly first. The batch is declared after the store and is therefore destroyed while the
  // store still exists.
  ~CInterviewBatch() {
    std::string ignored;
    Commit(ignored);
  }
  // Before a write: a batch is open (a full one committed first).
  bool Ready(std::string& error) {
    if (!m_file) return true;
    // The limits are looked at only before a write: after 1000 interviews the batch stays open
    // until the next one arrives.
    if (m_open &&
        (m_count >= kBatchInterviews || std::chrono::steady_clock::now() - m_since > kBatchTime) &&
        !Commit(error))
      return false;
    if (m_open) return true;
    try {
      m_file->BeginTrans();
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
    m_open = true;
    m_count = 0;
    m_since = std::chrono::steady_clock::now();
    return true;
  }
  void Written() { ++m_count; }
  bool Commit(std::string& error) {
    if (!m_open) return true;
    // Cleared before the attempt, so that a failed commit is not tried again by the destructor.
    m_open = false;
    try {
      m_file->CommitTrans();
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      // A failing rollback is swallowed because the error already holds the commit's own text,
      // which is the one to report.
      try {
        m_file->Rollback();
      } catch (...) {
      }
      return false;
    }
  }

 private:
  static constexpr int kBatchInterviews = 1000;
  static constexpr std::chrono::milliseconds kBatchTime{500};
  platform::jet::Database* m_file;
  bool m_open = false;
  int m_count = 0;
  std::chrono::steady_clock::time_point m_since;
};

}  // namespace

SGenerationResult CRandomGeneration::GenerateInterviews(
    const CToolsData& source, const SGenerationJob& job,
    const std::function<bool(int, bool)>& progress) {
  SGenerationResult result;
  CQuestionnaire* questionnaire = source.GetQuestionnaire();
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&result.error);
  if (!questionnaire || !store) {
    // The text from CreateStructure takes precedence over the general one.
    if (result.error.empty()) result.error = "no questionnaire";
    return result;
  }
  if (!store->Open(false) ||
      (source.GetSourceType() == 0 && !store->VerifyResponseStructure(*questionnaire))) {
    result.error = store->GetLastError();
    return result;
  }
  // A survey file takes the interviews a batch at a time: one commit (one
  // sync) per batch rather than per interview. A commit holds whole
  // interviews only, and the last batch is committed before the job ends.
  CInterviewBatch batch(dynamic_cast<CDBStructure*>(store.get()));
  for (int i = 0; i < job.count; ++i) {
    CMasqueSaisie engine(questionnaire);
    // Numbers start one above the run's seed: seed 500 gives 501, 502 and so on. The draws use
    // InterviewSeed instead.
    const std::int32_t number = job.seed + i + 1;
    if (!engine.Creer(number, 0, false)) break;
    engine.SetQuota(job.quota);
    // Seeding each interview anew keeps its draws independent of how many the previous one
    // consumed.
    SeedInterview(InterviewSeed(job.seed, i));
    if (job.version != -1) engine.SetVersion(job.version);
    engine.SetStartTime(m_now());
    if (AnswerInterview(engine, job.tries, job.saveAfterFailures)) {
      engine.SetEndTime(m_now());
      const bool screenedOut = engine.IsScreenedOut();
      const bool incomplete = engine.IsIncomplete();
      // Incomplete and complete interviews are always written; one that reached its end as a
      // screen-out is written only on request.
      const bool write = incomplete || !screenedOut || job.saveScreenOuts;
      // A screen-out is no complete: written (when asked) as incomplete, never counted.
      const bool complete = !incomplete && !screenedOut;
      // The quota object is shared by the whole run, so the count grows from one complete to the
      // next. An interview without a category is not counted.
      if (complete && job.quota) {
        CQuotaCategory category;
        if (job.quota->GetCategoryForInterview(engine, category, false))
          job.quota->AddCompleteInterview(category);
      }
      if (write) {
        // An inverted folder takes the flag from the interview itself.
        if (!complete) engine.SetCompleted(false);
        std::int32_t id = -1;
        // Ready must come before the write, which would otherwise fall outside the batch's
        // transaction.
        if (!batch.Ready(result.error) ||
            !store->WriteMasque(*questionnaire, engine, id, engine.GetSeed(), engine.GetAgentId(),
                                complete, true)) {
          if (result.error.empty()) result.error = store->GetLastError();
          break;
        }
        ++result.written;
        batch.Written();
      }
    }
    // Abandoned interviews are reported too, with an unchanged count. Messages are let through at
    // indexes 0, 20, 40.
    if (progress && !progress(result.written, i % 20 == 0)) {
      result.cancelled = true;
      break;
    }
  }
  std::string committed;
  // Committed here so that a failure reaches the result; an earlier error is kept.
  if (!batch.Commit(committed) && result.error.empty()) result.error = committed;
  return result;
}

namespace {

// A static inside the function is constructed on first use, so it does not depend on the
// initialisation order of other files.
std::function<double()>& GenerationClock() {
  static std::function<double()> clock;
  return clock;
}

}  // namespace

// The time of day becomes the fraction: 18:00 is 64800 seconds and adds 0.75.
double GenerationNow() {
  if (GenerationClock()) return GenerationClock()();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<double>(
             nuvdate::DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)) +
         (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

void SetGenerationClock(std::function<double()> clock) { GenerationClock() = std::move(clock); }

}  // namespace nuvratools
