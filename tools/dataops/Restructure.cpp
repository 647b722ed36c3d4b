/*
 * Saves the changed questionnaire, passes each interview through the caller's `fill`, then applies
 * renames and removals to a copy of the questionnaire before committing. Questionnaire writes go
 * through the survey file's store; interviews use that same store, or the swap's store when the
 * source is inverted. The caller's open questionnaire is replaced only after the commits succeed,
 * so an early return leaves it untouched.
 */
#include "tools/dataops/Restructure.h"

#include <algorithm>
#include <memory>
#include <set>

#include "nuvcmn/Question.h"
#include "nuvcmn/store/DBStructure.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

namespace nuvratools::dataops {

bool RunRestructure(IProgress* progress, const CToolsData& source, SRestructure& run, std::string& error) {
  const bool inverted = source.GetSourceType() == CToolsData::inverted;
  if (source.GetSourceType() != CToolsData::questionnaireFile && !inverted) {
    error = "Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.";
    return false;
  }
  CQuestionnaire& work = *run.work;
  work.PreparerSaisie();
  CDBStructure store(source.GetSurveyPath());
  if (!store.Open(false)) {
    error = store.GetLastError();
    return false;
  }
  CInvertedSwap swap;
  if (inverted && !swap.Begin(source, error)) return false;
  CDBStructureVirtual& interviews = inverted ? static_cast<CDBStructureVirtual&>(swap.Store()) : store;
  // Declared after `store`, so it is destroyed first: on an early return its rollback still finds
  // the database open.
  COuterTransaction transaction(store);
  if (!store.DoSaveQuestionnaire(work) || (!inverted && !store.VerifyResponseStructure(work))) {
    error = store.GetLastError();
    return false;
  }
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!interviews.GetInterviewIds(ids, seeds, agents, completed)) {
    error = interviews.GetLastError().empty() ? "Pas d'interview dans le fichier source" : interviews.GetLastError();
    return false;
  }
  const CResponseTableList tables =
      CMergeSurvey::EditedTables(work, std::set<int>(run.created.begin(), run.created.end()));
  if (progress) {
    progress->SetText(run.caption);
    progress->SetRange(1, static_cast<int>(ids.size()));
  }
  for (std::size_t p = 0; p < ids.size(); ++p) {
    CMasqueSaisie m(&work);
    if (!interviews.ReadMasque(m, ids[p], false)) {
      error = "Impossible de lire l'interview " + std::to_string(ids[p]) + ": " + interviews.GetLastError();
      return false;
    }
    run.fill(m);
    // WriteMasque takes the id by reference, so it gets a copy and `ids[p]` stays intact for the
    // error text.
    std::int32_t id = ids[p];
    if (!interviews.WriteMasque(work, m, id, seeds[p], agents[p], completed[p] != 0, true,
                                inverted ? nullptr : &tables)) {
      error = "Impossible d'écrire l'interview " + std::to_string(ids[p]) + ": " + interviews.GetLastError();
      return false;
    }
    if (progress) {
      progress->SetPos(static_cast<int>(p) + 1);
      if (progress->IsCancelRequested()) {
        error = "Opération annulée.";
        return false;
      }
    }
    if (p % 20 == 0) CMergeSurvey::PumpMessages();
  }
  CQuestionnaire result(work);
  if (!run.removed.empty() || !run.renamed.empty()) {
    // The removed sources' fields go with them, in the same transaction.
    std::vector<std::unique_ptr<CQuestion>> gone;
    std::vector<int> removed = run.removed;
    // Highest position first, because a removal shifts the questions after it. With 3 and 7,
    // removing 7 leaves 3 in place; removing 3 first would turn 7 into 6.
    std::sort(removed.rbegin(), removed.rend());
    // Renames come before the removals, while positions in `result` still match those in `work`.
    for (const auto& [at, name] : run.renamed) result.GetAdrQuestion(at)->SetShortcut(name);
    result.CreateMapQuestionResponseToDelete();
    // `gone` keeps the removed questions alive, since their descriptions are needed to drop their
    // fields after the save.
    for (const int at : removed) gone.push_back(result.RemoveQuestion(at));
    result.PreparerSaisie();
    if (!store.DoSaveQuestionnaire(result)) {
      error = store.GetLastError();
      return false;
    }
    if (!inverted)
      for (const auto& question : gone)
        if (question && !store.RemoveQuestionFields(*question)) {
          error = store.GetLastError();
          return false;
        }
  }
  // The survey file's column-wise copy goes before the commit, so that a
  // kill after it leaves no stale copy.
  if (!inverted) source.ResetInvertedDB();
  if ((inverted && !swap.Commit(error)) || !transaction.Commit(error)) return false;
  *source.GetQuestionnaire() = result;
  return true;
}

}  // namespace nuvratools::dataops
