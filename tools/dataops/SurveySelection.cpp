/*
 * Picks interview ids in two stages: the filter is compiled and, where possible, turned into a
 * query, then the survey's interviews are walked once and tested by completion, start time and
 * filter. Choose drives Select, and may call it a second time without SQL when the query route
 * fails. The text of `sql` carries the decision between the stages: when it is empty, the walk
 * runs the compiled script, or no filter at all.
 */
#include "tools/dataops/SurveySelection.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "nuvcmn/script/RunValue.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/Token.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {

// `completes` and `useTo` keep their defaults, so completed interviews are always admitted and
// there is no upper time limit.
CSurveySelection CSurveySelection::ForExports(bool completedOnly, bool useStartedAfter,
                                              const CInterviewTime& startedAfter, const std::string& filter) {
  CSurveySelection s;
  s.incompletes = !completedOnly;
  s.useFrom = useStartedAfter;
  s.from = startedAfter;
  s.filter = filter;
  s.m_retryWithoutSql = false;
  return s;
}

bool CSurveySelection::Choose(const CToolsData& source, std::vector<std::int32_t>& ids,
                              std::vector<std::uint8_t>* completed) {
  // The caller's vectors may already hold entries; these sizes separate them from what this choice
  // adds.
  const std::size_t before = ids.size();
  const std::size_t flagsBefore = completed ? completed->size() : 0;
  std::int32_t total = 0;
  Walk w = Select(source, true, ids, completed, total);
  if (w == Walk::sqlFailed && m_retryWithoutSql) {
    // A query the store refuses: the filter is run interview by interview instead.
    ids.resize(before);
    if (completed) completed->resize(flagsBefore);
    w = Select(source, false, ids, completed, total);
  }
  // With 5 ids held before, 30 added and 100 in the survey, this gives 100 - (35 - 5) = 70. Select
  // sets `total` only at its end, so the count has meaning after a true return.
  m_countLeft = total - static_cast<std::int32_t>(ids.size() - before);
  return w == Walk::done;
}

CSurveySelection::Walk CSurveySelection::Select(const CToolsData& source, bool trySql, std::vector<std::int32_t>& ids,
                                                std::vector<std::uint8_t>* completed, std::int32_t& total) {
  CQuestionnaire* questionnaire = source.GetQuestionnaire();
  if (!questionnaire) return Fail(ToolsText(64331), Walk::failed);
  m_usedSql = false;
  std::string sql;
  CQuestionnaire sub;
  CPrecompiledScript script;
  if (!filter.empty()) {
    CPrecompiledScript compiled;
    int code = 0, start = 0, length = 0;
    // A filter that does not compile fails the selection: selecting every
    // interview would let a deletion act on all of them.
    if (!CFiltre::GetCompiledStackFromExpression(filter, compiled, *questionnaire, 0, true, true, code, start, length))
      return Fail("Filtre: " + ScriptErrorText(code) + " (" + std::to_string(start) + ")", Walk::failed);
    // With `trySql` false the translation is not even attempted. A failed translation may leave
    // text behind, so `sql` is cleared: later steps read a non-empty `sql` as the query route.
    if (!(trySql && CMergeSurvey::TranslateFilterToSql(compiled, source, *questionnaire, sql))) {
      sql.clear();
      std::vector<int> used;
      for (int i = 0; i < compiled.GetTokenCount(); ++i) {
        const CToken& t = compiled.GetToken(i);
        // Each question is kept once, in order of first use: a filter naming positions 4, 9 and 4
        // gives {4, 9}.
        if (t.IsQuestion() && std::find(used.begin(), used.end(), t.m_question) == used.end()) used.push_back(t.m_question);
      }
      std::vector<int> map;
      questionnaire->CreateWorkingSubQuestionnaire(used, sub, map);
      // Compiled a second time because the tokens of `compiled` hold positions in the full
      // questionnaire, while the interviews below are read with `sub`.
      if (!CFiltre::GetCompiledStackFromExpression(filter, script, sub, 0, true, true, code, start, length))
        return Fail("Filtre: " + ScriptErrorText(code) + " (" + std::to_string(start) + ")", Walk::failed);
    }
  }
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  if (!store) return Fail(why, Walk::failed);
  if (m_progress) m_progress->SetText("Sélection des données");
  if (!store->Open(true)) return Fail(store->GetLastError(), Walk::failed);
  // The whole interview table is scanned once: through the cache, not mapped.
  ReadEachInterviewOnce(*store);
  std::vector<std::int32_t> all, seeds, agents;
  std::vector<std::uint8_t> done;
  std::vector<CInterviewTime> starts, ends;
  // The times only when a date chooses: 32 bytes an interview otherwise held for nothing.
  const bool dated = useFrom || useTo;
  if (!(dated ? store->GetInterviewDetails(all, seeds, agents, done, starts, ends)
              : store->GetInterviewIds(all, seeds, agents, done)))
    return Fail(store->GetLastError(), Walk::failed);
  std::unordered_set<std::int32_t> passing;
  if (!sql.empty()) {
    auto* qes = dynamic_cast<CDBStructure*>(store.get());
    std::vector<std::int32_t> values;
    // Only a CDBStructure can run the query. Another store reports sqlFailed rather than failed,
    // which lets Choose fall back to the script.
    if (!qes) return Fail(ToolsText(64332), Walk::sqlFailed);
    if (!qes->RunQueryAndReturnFirstField(sql, values)) return Fail(qes->GetLastError(), Walk::sqlFailed);
    // The query's result serves only as a lookup, so its order and any repeated ids do not affect
    // the ids returned.
    passing.insert(values.begin(), values.end());
    m_usedSql = true;
  }
  if (m_progress) m_progress->SetRange(1, static_cast<int>(all.size()));
  // `script` has tokens only when the filter was compiled for `sub`; without a filter both routes
  // are off and the walk tests completion and times alone.
  const bool runScript = sql.empty() && script.GetTokenCount() > 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (m_progress) m_progress->SetPos(static_cast<int>(i));
    CMergeSurvey::PumpMessages();
    const bool isDone = i < done.size() && done[i] != 0;
    const CInterviewTime start = i < starts.size() ? starts[i] : CInterviewTime{};
    // A missing flag counts as incomplete. These cheap tests come before the filter, so an
    // interview they reject is never read from the store.
    if (isDone ? !completes : !incompletes) continue;
    if (useFrom && CMergeSurvey::IsEarlier(start, from)) continue;
    if (useTo && CMergeSurvey::IsLater(start, to)) continue;
    if (!sql.empty()) {
      if (!passing.count(all[i])) continue;
    } else if (runScript) {
      CMasqueSaisie interview(&sub);
      if (!store->ReadMasque(interview, all[i], false)) return Fail(store->GetLastError(), Walk::failed);
      CMasqueLanguage language(&sub, -1);
      CMasqueScriptHost host(interview, -1);
      language.SetHost(&host);
      CTokenRunValue result;
      int code = 0, errStart = 0, errLength = 0;
      // After a successful run, a result of 0 or one that is not a plain number drops the
      // interview; 1 or -3 keeps it.
      if (language.Run(script, result, code, errStart, errLength) &&
          (!result.IsPlainNumber() || result.GetNumber() == 0))
        continue;
    }
    ids.push_back(all[i]);
    // Pushed in step with the id, so that the entries added to both vectors stay paired.
    if (completed) completed->push_back(isDone ? 1 : 0);
  }
  total = static_cast<std::int32_t>(all.size());
  return Walk::done;
}

}  // namespace nuvratools
