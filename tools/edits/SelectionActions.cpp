/*
 * Applies one action to a chosen set of interviews: deleting them, or marking them complete or
 * incomplete, possibly with a computed value put into one question. RunSelectionJob checks and
 * compiles the expression, chooses the interviews, optionally reduces them to a random sample,
 * asks for confirmation and only then lets ChangeSelectedInterviews alter the store. That function
 * works inside one transaction and calls ApplyQuestionValue for each interview when a value is to
 * be set. A column-wise store follows different rules, as its changes are flushed at the end and
 * are counted even when the run fails.
 */
#include "tools/edits/SelectionActions.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <utility>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/RunValue.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/random/RandomSequence.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/RandomAnswers.h"
#include "tools/shell/Progress.h"

namespace nuvratools {

// Draws without replacement from its own copy of the ids. A size at or above the number of ids
// returns them all in random order, and a size of zero or less returns none. The same ids in the
// same order with the same generator state give the same sample.
std::vector<std::int32_t> DrawSample(std::vector<std::int32_t> ids, int size, CRandomSequence& rng) {
  std::vector<std::int32_t> drawn;
  if (size <= 0) return drawn;
  CRandomAnswers draws(rng);
  drawn.reserve(std::min<std::size_t>(ids.size(), static_cast<std::size_t>(size)));
  // The drawn id leaves by a swap with the last one: the rest stay a set
  // to draw from again.
  while (static_cast<int>(drawn.size()) < size && !ids.empty()) {
    // Both bounds are inclusive, hence the minus one. With ids 10, 20, 30, 40 and a draw of 1, 20
    // is taken and 10, 40, 30 remain.
    const auto at = static_cast<std::size_t>(draws.UniformInteger(0, static_cast<std::int64_t>(ids.size()) - 1));
    drawn.push_back(ids[at]);
    ids[at] = ids.back();
    ids.pop_back();
  }
  return drawn;
}

// Returns 0 when the value is ready, otherwise the id of the message to show. Questions inside
// loops are refused because ApplyQuestionValue looks up the slot without any loop iteration.
int PrepareQuestionValue(const CQuestionnaire& q, int question, const std::string& expression,
                         SQuestionValue& value) {
  if (question < 0 || question >= q.GetNbreQuestion()) return 61572;
  CListe loops;
  if (q.GetQuestion(question).GetTypeElement() != nuv::kElementQuestion || q.IsQuestionInLoop(question, loops))
    return 64096;
  if (expression.empty()) return 64097;
  int code = 0, start = 0, length = 0;
  value.question = question;
  value.expression = expression;
  // On a failed compilation the question and expression are already filled in, so callers must go
  // by the return code and not by the contents of value.
  if (!CFiltre::GetCompiledStackFromExpression(expression, value.script, q, 0, true, true, code, start, length))
    return 64098;
  return 0;
}

namespace {

std::string CodeText(double code) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(code));
  return text;
}

}  // namespace

// Runs the compiled expression against the interview and turns the result into the form the
// question's type needs. The answer's setters are called only at the end, so a script that fails
// or yields no valid result returns false before they are reached.
bool ApplyQuestionValue(CMasqueSaisie& interview, int question, const CPrecompiledScript& script) {
  const CQuestionnaire* q = interview.GetQuestionnaire();
  if (!q || question < 0 || question >= q->GetNbreQuestion()) return false;
  const int slot = interview.FindAndPrepareResponse(question, CListe{}, CListe{});
  if (slot < 0) return false;
  // The language and the host must be given the same position, the one just before the slot being
  // set.
  CMasqueLanguage language(q, slot - 1);
  CMasqueScriptHost host(interview, slot - 1);
  language.SetHost(&host);
  CTokenRunValue result;
  int code = 0, start = 0, length = 0;
  if (!language.Run(script, result, code, start, length) || !result.IsValid()) return false;
  const CQuestion& target = q->GetQuestion(question);
  CReponse& answer = *interview.GetAdrReponse(slot);
  std::vector<std::int32_t> codes;
  std::string text;
  if (target.EstAModalite()) {
    std::vector<double> values = result.GetValue();
    interview.TransformReponseOrderIntoCode(slot, values);
    for (const double v : values) {
      // Unset values are passed over and the rest rounded, so 2.9999999 becomes code 3. A single
      // question keeps the first set value: unset, 4, 7 gives 4.
      if (v == nuv::kNotSet) continue;
      codes.push_back(static_cast<std::int32_t>(std::lround(v)));
      if (!target.EstMultiple()) break;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) text += (i ? ";" : "") + CodeText(codes[i]);
  } else if (target.EstNumeriqueLibre()) {
    if (result.IsPlainNumber() && result.GetNumber() != nuv::kNotSet)
      text = CStaticTools::ToStringForPrint(result.GetNumber(), true);
  } else if (target.EstDate()) {
    // A date is kept as its number, not as calendar text, for example 45000.5.
    if (result.IsPlainDate() && result.GetNumber() != nuv::kNotSet)
      text = CStaticTools::FormatDoubleAsEnglish("%.15g", result.GetNumber());
  } else if (target.EstOuverte()) {
    text = result.GetValueAsString(0);
  } else {
    return false;
  }
  // No value leaves the question unanswered rather than answered empty.
  const bool empty = codes.empty() && text.empty();
  // Codes, text and state are replaced together, so nothing of the former answer survives in the
  // part the new one does not use.
  answer.SetReponseAModalite(codes);
  answer.SetReponse(target.EstAModalite() ? std::string() : text);
  answer.SetState(empty ? CReponse::kNotReached : CReponse::kStored);
  return true;
}

bool ChangeSelectedInterviews(const CToolsData& data, int mode, const std::vector<std::int32_t>& ids,
                              const SQuestionValue* value, SSelectionRun& run, IProgress* progress) {
  run = {};
  CQuestionnaire* q = data.GetQuestionnaire();
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = data.CreateStructure(&why);
  if (!q || !store) {
    run.error = q ? why : "the data source has no questionnaire";
    return false;
  }
  if (!store->Open(false)) {
    run.error = store->GetLastError();
    return false;
  }
  auto* columns = dynamic_cast<CDBStructureInverted*>(store.get());
  const bool surveyFile = data.GetSourceType() == CToolsData::questionnaireFile;
  // Dropped before anything changes: a kill after the commit must not
  // leave a copy that reads the old answers.
  if (surveyFile && !ids.empty()) data.ResetInvertedDB();
  // A deletion ignores any value passed along with it.
  const bool withValue = mode != kDeleteSelection && value && value->question >= 0;
  std::unordered_map<std::int32_t, std::pair<std::int32_t, std::int32_t>> details;  // id -> seed, agent
  if (withValue) {
    std::vector<std::int32_t> all, seeds, agents;
    std::vector<std::uint8_t> done;
    // WriteMasque wants the seed and agent of each interview, so they are collected beforehand for
    // all of them.
    if (!store->GetInterviewIds(all, seeds, agents, done)) {
      run.error = store->GetLastError();
      return false;
    }
    for (std::size_t i = 0; i < all.size(); ++i) details.emplace(all[i], std::make_pair(seeds[i], agents[i]));
  }
  // With a value, only the tables holding that question need rewriting; a column-wise store is
  // passed no such list.
  const CResponseTableList tables = withValue ? q->GetResponseTableList({value->question}) : CResponseTableList{};
  int changed = 0;
  bool ok = true;
  {
    // Rolled back on leaving unless committed, while the store is still open.
    dataops::COuterTransaction transaction(*store);
    if (progress) progress->SetRange(1, static_cast<int>(ids.size()));
    for (std::size_t i = 0; i < ids.size() && ok; ++i) {
      const std::int32_t id = ids[i];
      if (mode == kDeleteSelection) {
        ok = store->DeleteInterview(id, *q);
      } else if (withValue) {
        CMasqueSaisie m(q);
        const auto found = details.find(id);
        // An id the store does not list counts as a failure and ends the run.
        ok = found != details.end() && store->ReadMasque(m, id, false);
        if (ok) {
          ApplyQuestionValue(m, value->question, value->script);
          std::int32_t written = id;
          ok = store->WriteMasque(*q, m, written, found->second.first, found->second.second, mode == kMarkComplete,
                                  true, columns ? nullptr : &tables);
        }
      } else {
        ok = store->SetInterviewCompleted(id, mode == kMarkComplete);
      }
      if (!ok) {
        run.error = "Interview " + std::to_string(id) + ": " + store->GetLastError();
        break;
      }
      ++changed;
      if (progress) {
        progress->SetPos(static_cast<int>(i) + 1);
        if (progress->IsCancelRequested()) {
          run.cancelled = true;
          // Clearing ok skips the commit, so the transaction is rolled back. The error stays
          // empty, and run.cancelled is what tells this from a failure.
          ok = false;
        }
      }
    }
    if (ok && !transaction.Commit(run.error)) ok = false;
  }
  // A column-wise store keeps what it changed only once its buffered
  // interviews are written.
  if (columns && changed > 0 && !columns->FlushPendingInterviews() && ok) {
    run.error = columns->GetLastError();
    ok = false;
  }
  // The store is released before the inverted copy is dropped again; a copy made during the run
  // could still hold old answers.
  store.reset();
  if (surveyFile && changed > 0) data.ResetInvertedDB();
  // If three interviews were changed before a cancel, a column-wise store reports 3 and a rolled
  // back one 0.
  run.changed = ok ? changed : (columns ? changed : 0);
  return ok;
}

// A refusal carries a message id, a failure carries a text, and stopped means that the user
// declined or cancelled. Nothing is changed in the store before the confirmation.
ESelectionEnd RunSelectionJob(const CToolsData& data, const SSelectionJob& job, ISelectionHost* host,
                              SSelectionMessage& refusal, SSelectionRun& run, std::int32_t& left,
                              IProgress* progress) {
  refusal = {};
  run = {};
  left = 0;
  const CQuestionnaire* q = data.GetQuestionnaire();
  if (!q) {
    refusal.text = "the data source has no questionnaire";
    return ESelectionEnd::failed;
  }
  SQuestionValue value;
  const bool withValue = job.setValue && job.mode != kDeleteSelection;
  if (withValue) {
    if (const int id = PrepareQuestionValue(*q, job.question, job.expression, value)) {
      refusal.id = static_cast<unsigned>(id);
      return ESelectionEnd::refused;
    }
  }
  CMergeSurvey engine;
  engine.SetProgress(progress);
  std::vector<std::int32_t> ids;
  CSurveySelection selection;
  selection.SetProgress(progress);
  selection.completes = job.completes;
  selection.incompletes = job.incompletes;
  selection.useFrom = job.useFrom;
  // Rounding down removes the time of day: 45000.75 becomes 45000.
  selection.from = CInterviewTime::Valid(std::floor(job.from));
  selection.useTo = job.useTo;
  selection.to = CInterviewTime::Valid(std::floor(job.to));
  selection.filter = job.filter;
  const bool chosen = selection.Choose(data, ids);
  // Read before the result is tested, so the caller gets the count after a failure as well.
  left = selection.CountLeft();
  if (!chosen) {
    refusal.text = selection.GetLastError().empty() ? "La sélection des interviews a échoué" : selection.GetLastError();
    return ESelectionEnd::failed;
  }
  if (job.random) {
    std::uint32_t seed = job.seed;
    // Zero asks for a seed from the clock; any other seed makes the sample repeatable.
    if (seed == 0)
      seed = static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    CRandomSequence rng(seed);
    rng.Next();
    // Interviews not drawn join those left out: with 5 left, 100 chosen and a sample of 30, left
    // becomes 105 and then 75. The first size must be taken before ids is moved from.
    left += static_cast<std::int32_t>(ids.size());
    ids = DrawSample(std::move(ids), job.sampleSize, rng);
    left -= static_cast<std::int32_t>(ids.size());
  }
  const std::string count = std::to_string(ids.size());
  if (host) {
    // Without a host nobody is asked or told, and an empty selection simply changes nothing.
    if (ids.empty()) {
      refusal.id = 63952;
      return ESelectionEnd::refused;
    }
    const unsigned ask = job.mode == kDeleteSelection ? 63953 : job.mode == kMarkIncomplete ? 64081 : 64084;
    if (!host->Confirm({ask, {count}, {}})) return ESelectionEnd::stopped;
  }
  if (!ChangeSelectedInterviews(data, job.mode, ids, withValue ? &value : nullptr, run, progress)) {
    // A cancelled run gets an empty text, as there is no error to show.
    refusal.text = run.cancelled ? std::string() : run.error;
    return run.cancelled ? ESelectionEnd::stopped : ESelectionEnd::failed;
  }
  if (host) {
    const unsigned done = job.mode == kDeleteSelection ? 61496 : job.mode == kMarkIncomplete ? 64082 : 64085;
    host->Tell({done, {count, std::to_string(left)}, {}});
  }
  return ESelectionEnd::done;
}

}  // namespace nuvratools
