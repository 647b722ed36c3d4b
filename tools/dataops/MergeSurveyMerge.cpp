// A second survey's data merged into the target as new questions: its
// questionnaire appended, then each source interview's answers copied into
// the target interview of the same respondent, paired by position or by an
// id question. The questionnaire and the data go in one transaction.
#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/NumberText.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {
namespace {

constexpr const char* kNotForThisStore =
    "Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.";

// A stored id answer as the interview gives its text (numbers in their
// shortest form); empty when unanswered (it pairs with nothing).
std::string StoredKeyText(const platform::jet::Value& v) {
  if (CMergeSurvey::IsEmptyKey(v)) return {};
  switch (v.Type()) {
    case platform::jet::VarType::R4:
    case platform::jet::VarType::R8:
    case platform::jet::VarType::Decimal: return nuv::qes::ShortestNumber(v.RawReal());
    default: return v.ToText(true);
  }
}

}  // namespace

// What both merges share: the extended questionnaire saved into the target
// file inside the caller's transaction, the other-specify texts paired,
// then `pairs` (target id -> source id) copied interview by interview.
bool CMergeSurvey::MergeAppended(
    const CToolsData& target, CDBStructure& store, CDBStructureVirtual& interviews,
    const CToolsData& source, CDBStructureVirtual& sourceStore,
    const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs,
    const std::unordered_map<std::int32_t, SMergeDetails>& targetDetails,
    const std::unordered_map<std::int32_t, bool>& sourceCompleted, bool byPosition,
    CQuestionnaire& extended) {
  const CQuestionnaire& from = *source.GetQuestionnaire();
  extended = *target.GetQuestionnaire();
  CShortcutSet used;
  for (int i = 0; i < extended.GetNbreQuestion(); ++i)
    used.insert(extended.GetQuestion(i).GetShortcut());
  const int first = extended.GetNbreQuestion();
  std::vector<std::string> names;
  AppendQuestions(extended, from, used, &names);
  extended.PreparerSaisie();
  // The source's scripts are read under the names its questions have in the
  // target, so that a renamed copy is never mistaken for a target question.
  CQuestionnaire renamed(from);
  for (int i = 0; i < renamed.GetNbreQuestion(); ++i)
    renamed.GetAdrQuestion(i)->SetShortcut(names[static_cast<std::size_t>(i)]);
  renamed.PreparerSaisie();
  AppendFilters(extended, from, first, renamed);
  // By id, a source without screens brings no resource either.
  if (byPosition || from.GetNbreEcran() > 0) {
    const int firstResource = extended.GetResourceCount();
    AppendResources(extended, from);
    AppendScreens(extended, from, first, firstResource);
  }
  if (!store.DoSaveQuestionnaire(extended) || !store.DoSaveFilters(extended) ||
      (extended.GetNbreEcran() > 0 && !store.SauverEcrans(extended)))
    return Fail(store.GetLastError());
  if (!interviews.VerifyResponseStructure(extended)) return Fail(interviews.GetLastError());
  const bool file = &interviews == &store;
  SemiOpenMap semiOpens;
  if (!MapSemiOpenResponsesByOffset(from, extended, first, store, semiOpens)) return false;
  std::vector<int> appended;
  for (int i = first; i < extended.GetNbreQuestion(); ++i) appended.push_back(i);
  const CResponseTableList tables = extended.GetResponseTableList(appended);
  if (m_progress) {
    m_progress->SetText("Importation des données");
    m_progress->SetRange(1, static_cast<int>(pairs.size()));
  }
  CQuestionnaire& sourceQ = *source.GetQuestionnaire();
  CodePositions positions;
  // One engine a side for the run: each read starts it afresh, and its
  // layout is made once.
  CMasqueSaisie to(&extended), taken(&sourceQ);
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const auto [targetId, sourceId] = pairs[p];
    if (!interviews.ReadMasque(to, targetId, false))
      return Fail(ToolsText(64313, {std::to_string(targetId), interviews.GetLastError()}));
    if (!sourceStore.ReadMasque(taken, sourceId, false))
      return Fail(ToolsText(64314, {std::to_string(sourceId), sourceStore.GetLastError()}));
    to.SetHeaderFlag(0);
    CopyAnswersByPosition(to, taken, to.GetNbreReponse() - taken.GetNbreReponse(), semiOpens, &positions);
    const SMergeDetails& d = targetDetails.at(targetId);
    const bool completed = d.completed && sourceCompleted.at(sourceId);
    // An inverted folder takes the flag from the interview itself.
    to.SetCompleted(completed);
    std::int32_t id = targetId;
    if (!interviews.WriteMasque(extended, to, id, d.seed, d.agent, completed, true,
                                file ? &tables : nullptr))
      return Fail(ToolsText(64311, {std::to_string(targetId), interviews.GetLastError()}));
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(p) + 1);
      if (m_progress->IsCancelRequested()) return Fail("Importation annulée.");
    }
    if (PumpMessages() == 0) return Fail(kStoppedByClosing);
  }
  return true;
}

namespace {

bool ReadDetails(CDBStructureVirtual& store, std::vector<std::int32_t>& ids,
                 std::unordered_map<std::int32_t, CMergeSurvey::SMergeDetails>& details) {
  std::vector<std::int32_t> seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store.GetInterviewIds(ids, seeds, agents, completed)) return false;
  for (std::size_t i = 0; i < ids.size(); ++i)
    details[ids[i]] = {seeds[i], agents[i], completed[i] != 0};
  return true;
}

}  // namespace

bool CMergeSurvey::MergeQuestionnaire(const CToolsData& target, const CToolsData& source) {
  m_messages.clear();
  if (target.GetSourceType() != CToolsData::questionnaireFile) return Fail(kNotForThisStore);
  std::string why;
  auto sourceStore = source.CreateStructure(&why);
  if (!sourceStore || !sourceStore->Open(true))
    return Fail(sourceStore ? sourceStore->GetLastError() : why);
  CDBStructure store(target.GetSurveyPath());
  if (!store.Open(false)) return Fail(store.GetLastError());
  if (m_progress) m_progress->SetText("Lectures des identifiants du fichier cible");
  std::vector<std::int32_t> sourceIds, targetIds;
  std::unordered_map<std::int32_t, SMergeDetails> sourceDetails, targetDetails;
  if (!ReadDetails(*sourceStore, sourceIds, sourceDetails))
    return Fail("Pas d'interview dans le fichier source");
  if (!ReadDetails(store, targetIds, targetDetails))
    return Fail("Impossible de lire données du fichier cible");
  // Checked before anything is saved: unequal counts pair nobody.
  if (sourceIds.size() != targetIds.size())
    return Fail("Pas le même nombre d'interviews dans le fichier source et dans le fichier cible");
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (std::size_t i = 0; i < targetIds.size(); ++i) pairs.emplace_back(targetIds[i], sourceIds[i]);
  std::unordered_map<std::int32_t, bool> sourceCompleted;
  for (const auto& [id, d] : sourceDetails) sourceCompleted[id] = d.completed;
  dataops::COuterTransaction transaction(store);
  CQuestionnaire extended;
  if (!MergeAppended(target, store, store, source, *sourceStore, pairs, targetDetails,
                     sourceCompleted, true, extended))
    return false;
  std::string error;
  if (!transaction.Commit(error)) return Fail(error);
  *target.GetQuestionnaire() = extended;
  return true;
}

bool CMergeSurvey::MergeQuestionnaireUsingId(const CToolsData& target, int targetKey,
                                             const CToolsData& source, int sourceKey) {
  m_messages.clear();
  m_merged = 0;
  const bool inverted = target.GetSourceType() == CToolsData::inverted;
  if (target.GetSourceType() != CToolsData::questionnaireFile && !inverted)
    return Fail(kNotForThisStore);
  CQuestionnaire& tq = *target.GetQuestionnaire();
  CQuestionnaire& sq = *source.GetQuestionnaire();
  const auto usable = [](const CQuestionnaire& q, int index) {
    return index >= 0 && index < q.GetNbreQuestion() &&
           (q.GetQuestion(index).EstNumeriqueLibre() || q.GetQuestion(index).EstOuverte());
  };
  if (!usable(tq, targetKey))
    return Fail(
        "Veuillez sélectionner un identifiant de question valide (numérique ou ouvert) pour la "
        "cible !");
  if (!usable(sq, sourceKey))
    return Fail(
        "Veuillez sélectionner un identifiant de question valide (numérique ou ouvert) pour la "
        "source !");
  std::string why;
  auto sourceStore = source.CreateStructure(&why);
  if (!sourceStore || !sourceStore->Open(true))
    return Fail(sourceStore ? sourceStore->GetLastError() : why);
  // The questionnaire goes into the survey file; the interviews of an
  // inverted folder into a copy of it, swapped in before the file commits.
  CDBStructure store(target.GetSurveyPath());
  if (!store.Open(false)) return Fail(store.GetLastError());
  dataops::CInvertedSwap swap;
  std::string error;
  if (inverted && !swap.Begin(target, error)) return Fail(error);
  // Two folders share the memory for their buffered interviews.
  if (auto* folder = dynamic_cast<CDBStructureInverted*>(sourceStore.get()); folder && inverted) {
    swap.Store().m_memoryShare = 0.1;
    folder->m_memoryShare = 0.7;
  }
  CDBStructureVirtual& interviews =
      inverted ? static_cast<CDBStructureVirtual&>(swap.Store()) : store;
  std::vector<std::int32_t> sourceIds, targetIds;
  std::unordered_map<std::int32_t, SMergeDetails> sourceDetails, targetDetails;
  if (!ReadDetails(*sourceStore, sourceIds, sourceDetails))
    return Fail(sourceStore->GetLastError());
  if (!ReadDetails(interviews, targetIds, targetDetails)) return Fail(interviews.GetLastError());
  // The keys, one column read per side (no interview is read for them): the
  // first interview of each value wins, a repeated value is said; an
  // unanswered key pairs with nothing.
  const auto readKeys = [&](int kind, CDBStructureVirtual& from, const CQuestion& key, const char* repeated,
                            std::unordered_map<std::string, std::int32_t>& keys) {
    std::vector<std::int32_t> ids;
    std::vector<platform::jet::Value> values;
    if (!ReadQuestionValues(kind, from, key, ids, values)) return false;
    keys.reserve(ids.size());
    // The bar follows the values as they are paired.
    if (m_progress) {
      m_progress->SetText("Données correspondantes");
      m_progress->SetRange(1, std::max<int>(1, static_cast<int>(ids.size())));
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i % 1000 == 0) {
        if (m_progress) {
          m_progress->SetPos(static_cast<int>(i) + 1);
          if (m_progress->IsCancelRequested()) return Fail("Importation annulée.");
        }
        if (PumpMessages() == 0) return Fail(kStoppedByClosing);
      }
      const std::string text = StoredKeyText(values[i]);
      if (text.empty()) continue;
      if (!keys.emplace(text, ids[i]).second) {
        char line[400];
        std::snprintf(line, sizeof line, repeated, text.substr(0, 300).c_str());
        m_messages.emplace_back(line);
        if (m_notice) m_notice(line);
      }
    }
    return true;
  };
  if (m_progress) m_progress->SetText("Lectures des identifiants du fichier cible");
  std::unordered_map<std::string, std::int32_t> targetKeys, sourceKeys;
  if (!readKeys(inverted ? CToolsData::inverted : CToolsData::questionnaireFile, interviews,
                tq.GetQuestion(targetKey), "Id '%s' présente 2 fois dans le fichier cible", targetKeys))
    return false;
  if (m_progress) m_progress->SetText("Lectures des indentifiants du fichier source");
  if (!readKeys(source.GetSourceType(), *sourceStore, sq.GetQuestion(sourceKey),
                "Identifiant '%s' est présent deux fois dans le fichier source", sourceKeys))
    return false;
  std::map<std::int32_t, std::int32_t> paired;  // by target id
  for (const auto& [text, sourceId] : sourceKeys) {
    const auto found = targetKeys.find(text);
    if (found != targetKeys.end()) paired[found->second] = sourceId;
  }
  const std::vector<std::pair<std::int32_t, std::int32_t>> pairs(paired.begin(), paired.end());
  std::unordered_map<std::int32_t, bool> sourceCompleted;
  for (const auto& [id, d] : sourceDetails) sourceCompleted[id] = d.completed;
  dataops::COuterTransaction transaction(store);
  CQuestionnaire extended;
  if (!MergeAppended(target, store, interviews, source, *sourceStore, pairs, targetDetails,
                     sourceCompleted, false, extended))
    return false;
  if ((inverted && !swap.Commit(error)) || !transaction.Commit(error)) return Fail(error);
  m_merged = static_cast<int>(pairs.size());
  tq = extended;
  return true;
}

}  // namespace nuvratools
