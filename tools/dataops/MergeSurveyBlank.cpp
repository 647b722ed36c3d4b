// Answers to chosen questions emptied in chosen interviews, all or nothing.
#include <unordered_map>
#include <unordered_set>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {

// Returns the number of interviews rewritten, or -1 when the store can't be opened, -2 when
// reading fails and -3 when writing or committing fails, with the reason in m_lastError. Each exit
// inside the loop leaves before the commit.
int CMergeSurvey::BlankAnswers(const CToolsData& source, const std::vector<std::int32_t>& ids,
                               const std::vector<int>& positions) {
  if (ids.empty()) return 0;
  std::string error;
  // An inverted folder is changed on a copy swapped in at the end; a survey
  // file in one transaction.
  dataops::CInvertedSwap swap;
  std::unique_ptr<CDBStructureVirtual> file;
  CDBStructureVirtual* store = nullptr;
  const bool inverted = source.GetSourceType() == CToolsData::inverted;
  if (inverted) {
    if (!swap.Begin(source, error)) {
      m_lastError = error;
      return -1;
    }
    store = &swap.Store();
  } else {
    file = dataops::OpenForImport(source, error);
    if (!file) {
      m_lastError = error;
      return -1;
    }
    store = file.get();
  }
  CQuestionnaire& q = *source.GetQuestionnaire();
  // Positions out of range and duplicates are dropped: 3, 3, -1 leaves only 3. The set answers the
  // lookups in the loop, the vector selects the response tables.
  std::unordered_set<int> chosen;
  std::vector<int> valid;
  for (const int p : positions)
    if (p >= 0 && p < q.GetNbreQuestion() && chosen.insert(p).second) valid.push_back(p);
  // Only the response tables of the chosen questions are rewritten.
  const CResponseTableList tables = q.GetResponseTableList(valid);
  struct SDetails {
    std::int32_t seed, agent;
    bool completed;
  };
  std::vector<std::int32_t> all, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store->GetInterviewIds(all, seeds, agents, completed)) {
    m_lastError = store->GetLastError();
    return -2;
  }
  // Seed, agent and completion are kept by interview id because WriteMasque takes them as
  // arguments, and a blanked interview must be written with the values it had.
  std::unordered_map<std::int32_t, SDetails> details;
  details.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    details.emplace(all[i], SDetails{seeds[i], agents[i], completed[i] != 0});

  // Declared after swap and file, so it is destroyed before the store it refers to.
  dataops::COuterTransaction transaction(*store);
  if (m_progress) {
    m_progress->SetText("Effacer les données");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  int written = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::int32_t id = ids[i];
    const auto found = details.find(id);
    CMasqueSaisie m(&q);
    // An id the store does not list is caught before any read and ends the whole run, as does a
    // failed read.
    if (found == details.end() || !store->ReadMasque(m, id, false)) {
      m_lastError =
          ToolsText(64310, {std::to_string(id), found == details.end() ? ToolsText(64316) : store->GetLastError()});
      return -2;
    }
    bool changed = false;
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      CReponse& r = *m.GetAdrReponse(k);
      if (r.IsIteration() || !chosen.count(r.GetQuestionIndex()) || !r.EstTypeReponseModifiable())
        continue;
      // An answer that is already empty does not count as a change, so an interview with nothing
      // to blank is neither rewritten nor counted.
      if (r.GetReponse().empty() && r.GetCodes().empty()) continue;
      // An answered slot without a value would read back as "don't know"
      // from an inverted folder: the blanked slot is left unanswered.
      r.SetReponse("");
      r.SetReponseAModalite(std::vector<std::int32_t>{});
      r.SetState(CReponse::kNotReached);
      changed = true;
    }
    if (changed) {
      std::int32_t written_id = id;
      // The table list is passed only for a survey file; an inverted store gets a null pointer.
      if (!store->WriteMasque(q, m, written_id, found->second.seed, found->second.agent,
                              found->second.completed, true, inverted ? nullptr : &tables)) {
        m_lastError =
            ToolsText(64311, {std::to_string(id), store->GetLastError()});
        return -3;
      }
      ++written;
    }
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(i) + 1);
      if (m_progress->IsCancelRequested()) {
        // Cancelling also returns 0, as an empty id list does, but with a message set.
        m_lastError = "Effacement annulé.";
        return 0;
      }
    }
    if (i % 20 == 0) PumpMessages();
  }
  // The transaction must be committed first: the swap is tried only after that succeeds, and only
  // for an inverted folder.
  if (!transaction.Commit(error) || (inverted && !swap.Commit(error))) {
    m_lastError = error;
    return -3;
  }
  // The survey file's inverted copy no longer holds its answers.
  if (written > 0 && source.GetSourceType() == CToolsData::questionnaireFile)
    source.ResetInvertedDB();
  return written;
}

}  // namespace nuvratools
