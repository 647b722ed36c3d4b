// Multiple questions reduced to the answer slots their interviews use.
#include <algorithm>
#include <map>
#include <set>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "tools/dataops/MergeSurveyTransform.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

namespace nuvratools {

bool CMergeSurveyTransform::ReduceMultiples(const CToolsData& source, int& removed) {
  removed = 0;
  m_lastError.clear();
  if (source.GetSourceType() != CToolsData::questionnaireFile)
    return Fail("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.");
  CQuestionnaire work(*source.GetQuestionnaire());
  work.PreparerSaisie();
  // The slots used, from every interview.
  std::map<int, int> used;  // question index -> largest number of codes
  for (int i = 0; i < work.GetNbreQuestion(); ++i) {
    const CQuestion& q = work.GetQuestion(i);
    if (q.EstQuestion() && q.GetTypeQuestion() == nuv::kTypeClosed && q.m_multiple && q.m_responseTable > 0 &&
        q.m_maxResponses > 1)
      used[i] = 1;
  }
  if (m_progress) {
    m_progress->SetText("Réduction de la taille des multiples");
    m_progress->SetRange(1, work.GetNbreQuestion());
  }
  {
    CDBStructure reader(source.GetSurveyPath());
    if (!reader.Open(true)) return Fail(reader.GetLastError());
    std::vector<std::int32_t> ids;
    if (!reader.GetInterviewIds(ids)) return Fail(reader.GetLastError());
    for (const std::int32_t id : ids) {
      CMasqueSaisie m(&work);
      if (!reader.ReadMasque(m, id, false))
        return Fail("Impossible de lire l'interview " + std::to_string(id) + ": " + reader.GetLastError());
      for (int s = 0; s < m.GetNbreReponse(); ++s) {
        const CReponse& r = m.GetReponse(s);
        const auto found = used.find(r.GetQuestionIndex());
        if (found == used.end() || r.IsIteration() || !r.EstTypeReponseLisible()) continue;
        found->second = std::max(found->second, static_cast<int>(r.GetCodes().size()));
      }
    }
  }
  CDBStructure store(source.GetSurveyPath());
  if (!store.Open(false)) return Fail(store.GetLastError());
  dataops::COuterTransaction transaction(store);
  try {
    for (const auto& [index, slots] : used) {
      CQuestion& q = *work.GetAdrQuestion(index);
      if (slots < q.m_maxResponses) {
        // The planner names the fields the question keeps; the rest go.
        const auto before = nuv::qes::AnswerFields(q);
        q.m_maxResponses = static_cast<std::int16_t>(slots);
        std::set<std::string> kept;
        for (const auto& f : nuv::qes::AnswerFields(q)) kept.insert(f.name);
        const std::string table = nuv::qes::ResponseTableName(q.m_responseTable);
        const platform::jet::TableDef def = store.GetDatabase().GetTableDef(table);
        for (const auto& f : before)
          if (!kept.count(f.name) &&
              std::any_of(def.fields.begin(), def.fields.end(), [&](const auto& d) { return d.name == f.name; })) {
            store.GetDatabase().DeleteField(table, f.name);
            ++removed;
          }
      }
      PumpMessages();
      if (m_progress) m_progress->SetPos(index + 1);
    }
  } catch (const std::exception& e) {
    removed = 0;
    return Fail(e.what());
  }
  if (!store.DoSaveQuestionnaire(work)) {
    removed = 0;
    return Fail(store.GetLastError());
  }
  std::string error;
  if (!transaction.Commit(error)) {
    removed = 0;
    return Fail(error);
  }
  *source.GetQuestionnaire() = work;
  return true;
}

}  // namespace nuvratools
