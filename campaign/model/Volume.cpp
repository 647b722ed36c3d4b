#include "campaign/model/Volume.h"

#include <algorithm>
#include <optional>

#include "campaign/model/Campaign.h"
#include "campaign/model/Detach.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Wave.h"
#include "nuvcmn/Questionnaire.h"

namespace nuvra_wave {

void SVolumeReconcileData::Clear() {
  FirstMap.clear();
  SecondMap.clear();
  ThirdMap.clear();
  FourthMap.clear();
  FirstIDs.clear();
  SecondIDs.clear();
  Texts.clear();
  inheritedQuestionMatchings.clear();
  brokenInheritedQuestions.clear();
  newQuestionMatchings.clear();
  newQuestionMatchingsBySource.clear();
  unmatchedCampaignQuestions.clear();
  unmatchedSourceQuestions.clear();
  sourceQuestionIndex.clear();
  mergedSources.clear();
  remadeFrom.clear();
}

const char* VolumeStatusText(std::int32_t status) {
  switch (status) {
    case CVolume::kStatusUnreconciled:
      return "Unreconciled";
    case CVolume::kStatusIncomplete:
      return "Incomplete reconciliation";
    case CVolume::kStatusReconciled:
      return "Reconciled";
    default:
      return "";
  }
}

CVolume::CVolume() = default;

CVolume::CVolume(const CVolume& other)
    : CObjet(other),
      VolumeID(other.VolumeID),
      Name(other.Name),
      WaveID(other.WaveID),
      InheritsFromVolumeID(other.InheritsFromVolumeID),
      SourceType(other.SourceType),
      IsMatchingStrict(other.IsMatchingStrict),
      QuestionMatchingMethods(other.QuestionMatchingMethods),
      ResponseMatchingMethods(other.ResponseMatchingMethods),
      IsMainVolume(other.IsMainVolume),
      InterviewMergeMethod(other.InterviewMergeMethod),
      MainVolumeLinkQuestionID(other.MainVolumeLinkQuestionID),
      ThisVolumeLinkQuestionID(other.ThisVolumeLinkQuestionID),
      Status(other.Status),
      MetaData(other.MetaData),
      CaseData(other.CaseData),
      CaseSensitiveMatching(other.CaseSensitiveMatching),
      MatchUsingAncestorValues(other.MatchUsingAncestorValues),
      AddNoNewQuestions(other.AddNoNewQuestions),
      ReconciliationSourceQuestionIDs(other.ReconciliationSourceQuestionIDs),
      ReconcileData(other.ReconcileData),
      Wave(other.Wave) {
  for (const auto& m : other.QuestionMatchings)
    AddQuestionMatching(std::make_unique<CQuestionMatching>(*m));
  for (const auto& m : other.ModalityMatchings)
    AddModalityMatching(std::make_unique<CModalityMatching>(*m));
}

CVolume::~CVolume() {
  Wave = nullptr;
  QuestionMatchings.clear();
  ModalityMatchingsByQuestion.clear();
  ModalityMatchings.clear();
  SourceQuestionnaire.reset();
  ReconcileData.Clear();
}

CCampaign* CVolume::GetCampaign() const { return Wave ? Wave->Campaign : nullptr; }

int CVolume::AddQuestionMatching(std::unique_ptr<CQuestionMatching> matching) {
  int position = static_cast<int>(QuestionMatchings.size());
  QuestionMatchingIndex.emplace(matching->QuestionID, position);
  QuestionMatchings.push_back(std::move(matching));
  return position;
}

int CVolume::AddModalityMatching(std::unique_ptr<CModalityMatching> matching) {
  int position = static_cast<int>(ModalityMatchings.size());
  ModalityMatchingIndex.emplace(matching->ModalityID, position);
  ModalityMatchingsByQuestion[matching->QuestionID].push_back(matching.get());
  ModalityMatchings.push_back(std::move(matching));
  return position;
}

namespace {

// Room for `needed` items, growing as push_back would: a reserve of exactly
// what each call adds made many small adds copy the whole list each time.
template <class V>
void MakeRoom(V& list, std::size_t needed) {
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

}  // namespace

void CVolume::AddModalityMatchings(std::span<CModalityMatching* const> matchings) {
  AddModalityMatchingsBy(
      matchings,
      [&](std::size_t j) {
        if (j + 8 < matchings.size()) __builtin_prefetch(matchings[j + 8]);
        return matchings[j]->QuestionID;
      },
      [&](std::size_t i) { return matchings[i]->ModalityID; });
}

void CVolume::AddModalityMatchings(std::span<CModalityMatching* const> matchings,
                                   std::span<const SMatchingKeys> keys) {
  AddModalityMatchingsBy(
      matchings, [&](std::size_t j) { return keys[j].questionID; },
      [&](std::size_t i) {
        constexpr std::size_t kAhead = 16;
        if (i + kAhead < keys.size()) ModalityMatchingIndex.Prefetch(keys[i + kAhead].modalityID);
        return keys[i].modalityID;
      });
}

template <class QuestionOf, class ModalityOf>
void CVolume::AddModalityMatchingsBy(std::span<CModalityMatching* const> matchings, QuestionOf questionOf,
                                     ModalityOf modalityOf) {
  MakeRoom(ModalityMatchings, ModalityMatchings.size() + matchings.size());
  ModalityMatchingIndex.reserve(ModalityMatchingIndex.size() + matchings.size());
  auto& groups = ModalityMatchingsByQuestion;
  // The group after the last one met: runs mostly come in ascending
  // questions, and each is then placed beside the last without a search
  // down the tree, which at study size read a node from memory a level.
  auto after = groups.begin();
  for (std::size_t i = 0; i < matchings.size();) {
    const std::int32_t questionID = questionOf(i);
    std::size_t j = i;
    while (j < matchings.size() && questionOf(j) == questionID) ++j;
    auto found = groups.end();
    bool absent = false;
    if (after != groups.end() && after->first == questionID) {
      found = after;
    } else if ((after == groups.end() || questionID < after->first) &&
               (after == groups.begin() || std::prev(after)->first < questionID)) {
      absent = true;
    } else {
      found = groups.lower_bound(questionID);
      absent = found == groups.end() || found->first != questionID;
      after = found;
    }
    if (absent && !m_spareGroups.empty()) {
      // The spare nodes and their arrays lie anywhere in memory: each is
      // asked for a few groups ahead of its use, its array once it is in.
      const std::size_t spare = m_spareGroups.size();
      if (spare > 8) __builtin_prefetch(&m_spareGroups[spare - 9].mapped());
      if (spare > 4) __builtin_prefetch(m_spareGroups[spare - 5].mapped().data());
      auto node = std::move(m_spareGroups.back());
      m_spareGroups.pop_back();
      node.key() = questionID;
      node.mapped().clear();
      found = groups.insert(after, std::move(node));
    } else if (absent) {
      found = groups.emplace_hint(after, questionID, std::vector<CModalityMatching*>());
    }
    after = std::next(found);
    auto& group = found->second;
    MakeRoom(group, group.size() + (j - i));
    for (; i < j; ++i) {
      CModalityMatching* m = matchings[i];
      ModalityMatchingIndex.emplace(modalityOf(i), static_cast<int>(ModalityMatchings.size()));
      group.push_back(m);
      ModalityMatchings.emplace_back(m);
    }
  }
}

CQuestionMatching* CVolume::FindQuestionMatching(std::int32_t questionID) const {
  auto it = QuestionMatchingIndex.find(questionID);
  return it == QuestionMatchingIndex.end() ? nullptr : QuestionMatchings[it->second].get();
}

CModalityMatching* CVolume::FindModalityMatching(std::int32_t modalityID) const {
  auto it = ModalityMatchingIndex.find(modalityID);
  return it == ModalityMatchingIndex.end() ? nullptr : ModalityMatchings[it->second].get();
}

CModalityMatching* CVolume::FindModalityMatchingBySource(std::int32_t modalityID,
                                                         const std::string& sourceID) const {
  CModalityMatching* m = FindModalityMatching(modalityID);
  return m && EqualsNoCase(m->ModalitySourceID, sourceID) ? m : nullptr;
}

bool CVolume::IsValidAt(std::int32_t startVolumeID, std::int32_t endVolumeID,
                        std::int32_t v) const {
  const CCampaign* campaign = GetCampaign();
  if (!campaign) return false;
  bool beforeEnd = v == endVolumeID || campaign->IsVolumeBefore(v, endVolumeID);
  bool afterStart = v == startVolumeID || campaign->IsVolumeBefore(startVolumeID, v);
  return beforeEnd && afterStart;
}

namespace {

// Runs `visit` on the volume and, when asked, on its ancestors, nearest
// first, while each step is attached to a campaign; `visit` gets the order of
// that step's campaign (taken once per walk) and returns true to stop.
template <class Visit>
void WalkChain(const CVolume* start, bool followAncestors, Visit visit) {
  const CCampaign* orderedCampaign = nullptr;
  std::optional<CVolumeOrder> order;
  for (const CVolume* current = start; current;) {
    const CCampaign* campaign = current->GetCampaign();
    if (!campaign) return;
    if (campaign != orderedCampaign) {
      order.emplace(*campaign);
      orderedCampaign = campaign;
    }
    if (visit(*current, *order)) return;
    if (!followAncestors || current->IsRoot() || !current->Ancestor) return;
    current = current->Ancestor;
  }
}

template <class M>
bool Valid(const CVolumeOrder& order, const M& m, std::int32_t v) {
  return order.IsValidAt(m.StartVolumeID, m.EndVolumeID, v);
}

}  // namespace

CQuestionMatching* CVolume::FindQuestionMatchingAt(std::int32_t questionID, std::int32_t v) const {
  CQuestionMatching* found = nullptr;
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    CQuestionMatching* m = volume.FindQuestionMatching(questionID);
    if (m && Valid(order, *m, v)) found = m;
    return found != nullptr;
  });
  return found;
}

CModalityMatching* CVolume::FindModalityMatchingAt(std::int32_t modalityID, std::int32_t v) const {
  CModalityMatching* found = nullptr;
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    CModalityMatching* m = volume.FindModalityMatching(modalityID);
    if (m && Valid(order, *m, v)) found = m;
    return found != nullptr;
  });
  return found;
}

std::int32_t CVolume::FindQuestionIDBySourceIDAt(std::int32_t v, const std::string& sourceID,
                                                 bool followAncestors) const {
  std::int32_t found = -1;
  WalkChain(this, followAncestors, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.QuestionMatchings) {
      if (m->SourceID == sourceID && Valid(order, *m, v)) {
        found = m->QuestionID;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool CVolume::GetQuestionSourceIDAt(std::int32_t v, std::int32_t questionID, std::string& sourceID,
                                    const std::set<std::string>* excluded) const {
  bool found = false;
  sourceID.clear();
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    CQuestionMatching* m = volume.FindQuestionMatching(questionID);
    if (m && Valid(order, *m, v) && (!excluded || !excluded->count(m->SourceID))) {
      sourceID = m->SourceID;
      found = true;
    }
    return found;
  });
  return found;
}

void CVolume::GetMatchedQuestionIDsAt(std::int32_t v, std::set<std::int32_t>& questionIDs) const {
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.QuestionMatchings)
      if (Valid(order, *m, v)) questionIDs.insert(m->QuestionID);
    return false;
  });
}

void CVolume::GetQuestionSourceIDs(std::int32_t v,
                                   std::multimap<std::int32_t, std::string>& out) const {
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.QuestionMatchings)
      if (Valid(order, *m, v)) out.emplace(m->QuestionID, m->SourceID);
    return false;
  });
}

void CVolume::GetQuestionIDsBySourceID(std::int32_t v,
                                       std::multimap<std::string, std::int32_t>& out) const {
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.QuestionMatchings)
      if (Valid(order, *m, v)) out.emplace(m->SourceID, m->QuestionID);
    return false;
  });
}

void CVolume::GetModalitySourceIDs(std::int32_t v, std::int32_t questionID,
                                   std::map<std::int32_t, std::string>& out,
                                   bool followAncestors) const {
  WalkChain(this, followAncestors, [&](const CVolume& volume, const CVolumeOrder& order) {
    auto group = volume.ModalityMatchingsByQuestion.find(questionID);
    if (group == volume.ModalityMatchingsByQuestion.end()) return false;
    for (const CModalityMatching* m : group->second)
      if (Valid(order, *m, v)) out.emplace(m->ModalityID, m->ModalitySourceID);
    return false;
  });
}

void CVolume::GetModalityIDsBySourceID(std::int32_t v, std::int32_t questionID,
                                       std::map<std::string, std::int32_t>& out,
                                       bool followAncestors) const {
  std::map<std::int32_t, std::string> sources;
  GetModalitySourceIDs(v, questionID, sources, followAncestors);
  // Ascending ModalityID, so the lower identifier keeps a shared source text.
  for (const auto& [modalityID, sourceID] : sources) out.emplace(sourceID, modalityID);
}

void CVolume::GetQuestionModalityMatchingsAt(std::int32_t v, std::int32_t questionID,
                                             std::vector<CModalityMatching*>& out,
                                             bool followAncestors) const {
  WalkChain(this, followAncestors, [&](const CVolume& volume, const CVolumeOrder& order) {
    // The question's own group, in list order: no walk over every response.
    auto group = volume.ModalityMatchingsByQuestion.find(questionID);
    if (group == volume.ModalityMatchingsByQuestion.end()) return false;
    for (CModalityMatching* m : group->second)
      if (Valid(order, *m, v)) out.push_back(m);
    return false;
  });
}

void CVolume::GetQuestionModalityMatchingsInInheritors(std::int32_t v, std::int32_t questionID,
                                                       std::vector<CModalityMatching*>& out,
                                                       bool followInheritors) const {
  if (!GetCampaign()) return;
  for (const auto& m : ModalityMatchings)
    if (m->QuestionID == questionID && IsValidAt(m->StartVolumeID, m->EndVolumeID, v))
      out.push_back(m.get());
  if (!followInheritors) return;
  for (const CVolume* inheritor : Inheritors)
    inheritor->GetQuestionModalityMatchingsInInheritors(inheritor->VolumeID, questionID, out,
                                                        followInheritors);
}

void CVolume::CollectQuestionMatchingsAt(std::int32_t v, std::set<CQuestionMatching*>& out) const {
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.QuestionMatchings)
      if (Valid(order, *m, v)) out.insert(m.get());
    return false;
  });
}

void CVolume::CollectModalityMatchingsAt(std::int32_t v, std::set<CModalityMatching*>& out) const {
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.ModalityMatchings)
      if (Valid(order, *m, v)) out.insert(m.get());
    return false;
  });
}

std::int32_t CVolume::GetLastInheritorBefore(std::int32_t v) const {
  const CCampaign* campaign = GetCampaign();
  if (!campaign) return VolumeID;
  auto before = [&](std::int32_t a, std::int32_t b) { return campaign->IsVolumeBefore(a, b); };
  std::int32_t r = before(VolumeID, v) ? VolumeID : -1;
  for (const CVolume* inheritor : Inheritors) {
    if ((r == -1 || before(r, inheritor->VolumeID)) && before(inheritor->VolumeID, v))
      r = inheritor->VolumeID;
    std::int32_t s = inheritor->GetLastInheritorBefore(v);
    if (r == -1 || (s != -1 && before(r, s))) r = s;
  }
  return r;
}

void CVolume::EndQuestionMatchingsAt(std::int32_t v, const std::set<std::int32_t>& questionIDs,
                                     QuestionEnds& oldEnds, QuestionEnds& newEnds,
                                     ModalityEnds& oldResponseEnds, ModalityEnds& newResponseEnds) {
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.QuestionMatchings) {
      if (!questionIDs.count(m->QuestionID) || !Valid(order, *m, v)) continue;
      oldEnds.emplace(m.get(), m->EndVolumeID);
      m->EndVolumeID = v;
      newEnds.emplace(m.get(), v);
    }
    for (const auto& m : volume.ModalityMatchings) {
      if (!questionIDs.count(m->QuestionID) || !Valid(order, *m, v)) continue;
      oldResponseEnds.emplace(m.get(), m->EndVolumeID);
      m->EndVolumeID = v;
      newResponseEnds.emplace(m.get(), v);
    }
    return false;
  });
}

void CVolume::EndModalityMatchingsAt(std::int32_t v, std::int32_t questionID,
                                     const std::set<std::int32_t>& modalityIDs,
                                     ModalityEnds& oldEnds, ModalityEnds& newEnds) {
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.ModalityMatchings) {
      if (m->QuestionID != questionID || !modalityIDs.count(m->ModalityID) || !Valid(order, *m, v))
        continue;
      oldEnds.emplace(m.get(), m->EndVolumeID);
      m->EndVolumeID = v;
      newEnds.emplace(m.get(), v);
    }
    return false;
  });
}

namespace {

// Refilled in place: each question's group keeps its node and its array, so
// that taking items out allocates nothing.
void GroupByQuestion(const std::vector<std::unique_ptr<CModalityMatching>>& list,
                     std::map<std::int32_t, std::vector<CModalityMatching*>>& groups) {
  for (auto& entry : groups) entry.second.clear();
  for (const auto& m : list) groups[m->QuestionID].push_back(m.get());
  std::erase_if(groups, [](const auto& entry) { return entry.second.empty(); });
}

// Takes detached matchings out of their questions' groups, the others
// keeping their order; false when one is not in its question's group, for
// the caller to group the whole list again. They are taken a run of one
// question's at a time, in the order they left: most often that is the
// groups' order, and a run is its whole group.
using Groups = std::map<std::int32_t, std::vector<CModalityMatching*>>;

template <class QuestionOf>
bool UngroupDetached(const std::vector<std::unique_ptr<CModalityMatching>>& detached, QuestionOf questionOf,
                     Groups& groups, std::vector<Groups::node_type>& spare) {
  auto hint = groups.end();
  // A few groups past the hint, each group's array asked for as it is met:
  // at study size the nodes and their arrays are no longer in the caches,
  // and the walk waited for each array in turn.
  constexpr std::size_t kAhead = 8;
  auto ahead = groups.end();
  std::size_t lead = 0;
  std::vector<const CModalityMatching*> run;
  for (std::size_t i = 0; i < detached.size();) {
    if (!detached[i]) {
      ++i;
      continue;
    }
    const std::int32_t questionID = questionOf(i);
    std::size_t j = i;
    while (j < detached.size() && detached[j] && questionOf(j) == questionID) ++j;
    if (hint == groups.end() || hint->first != questionID) {
      hint = groups.find(questionID);
      ahead = hint;
      lead = 0;
    }
    if (hint == groups.end()) return false;
    // Never the hint itself, which may leave the map below.
    while (lead < kAhead && ahead != groups.end()) {
      ++ahead;
      ++lead;
      if (ahead != groups.end()) __builtin_prefetch(ahead->second.data());
    }
    auto& group = hint->second;
    const std::size_t count = j - i;
    bool whole = group.size() == count;
    for (std::size_t k = 0; whole && k < count; ++k) whole = group[k] == detached[i + k].get();
    if (whole) {
      group.clear();
    } else {
      run.clear();
      for (std::size_t k = i; k < j; ++k) run.push_back(detached[k].get());
      std::sort(run.begin(), run.end());
      const std::size_t erased = std::erase_if(group, [&](const CModalityMatching* m) {
        return std::binary_search(run.begin(), run.end(), m);
      });
      if (erased != count) return false;
    }
    if (group.empty()) {
      const auto emptied = hint++;
      spare.push_back(groups.extract(emptied));
    } else {
      ++hint;
    }
    if (lead > 0) --lead;
    i = j;
  }
  return true;
}

// Takes the entry at the indexed position out of the list and moves the
// later positions of the index down by one.
template <class M>
std::unique_ptr<M> DetachIndexed(std::vector<std::unique_ptr<M>>& list,
                                 CIdIndex& index, std::int32_t id) {
  auto it = index.find(id);
  if (it == index.end()) return nullptr;
  int position = it->second;
  std::unique_ptr<M> matching = std::move(list[position]);
  list.erase(list.begin() + position);
  index.erase(it);
  for (auto& entry : index)
    if (entry.second > position) --entry.second;
  return matching;
}

}  // namespace

std::unique_ptr<CQuestionMatching> CVolume::RemoveQuestionMatching(std::int32_t questionID) {
  return DetachIndexed(QuestionMatchings, QuestionMatchingIndex, questionID);
}

std::unique_ptr<CModalityMatching> CVolume::RemoveModalityMatching(std::int32_t modalityID) {
  auto matching = DetachIndexed(ModalityMatchings, ModalityMatchingIndex, modalityID);
  if (matching) {
    auto group = ModalityMatchingsByQuestion.find(matching->QuestionID);
    if (group != ModalityMatchingsByQuestion.end()) {
      std::erase(group->second, matching.get());
      if (group->second.empty()) ModalityMatchingsByQuestion.erase(group);
    }
  }
  return matching;
}

std::vector<std::unique_ptr<CModalityMatching>> CVolume::RemoveModalityMatchings(
    const std::vector<CModalityMatching*>& matchings) {
  std::set<int> positions;
  for (const CModalityMatching* m : matchings) {
    auto it = ModalityMatchingIndex.find(m->ModalityID);
    if (it != ModalityMatchingIndex.end()) positions.insert(it->second);
  }
  std::vector<std::unique_ptr<CModalityMatching>> detached;
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    detached.push_back(std::move(ModalityMatchings[*it]));
    ModalityMatchings.erase(ModalityMatchings.begin() + *it);
  }
  Reindex(ModalityMatchingIndex, ModalityMatchings, [](const CModalityMatching& m) { return m.ModalityID; });
  GroupByQuestion(ModalityMatchings, ModalityMatchingsByQuestion);
  return detached;
}

std::vector<std::unique_ptr<CQuestionMatching>> CVolume::DetachQuestionMatchings(
    const std::vector<CQuestionMatching*>& matchings) {
  std::size_t from = 0;
  const auto key = [](const CQuestionMatching& m) { return m.QuestionID; };
  auto detached = DetachManyIndexed(QuestionMatchings, matchings, QuestionMatchingIndex, key, &from);
  ReindexAfterDetach(QuestionMatchingIndex, QuestionMatchings, key, detached, from, true);
  return detached;
}

std::vector<std::unique_ptr<CModalityMatching>> CVolume::DetachModalityMatchings(
    const std::vector<CModalityMatching*>& matchings) {
  std::size_t from = 0;
  const auto key = [](const CModalityMatching& m) { return m.ModalityID; };
  auto detached = DetachManyIndexed(ModalityMatchings, matchings, ModalityMatchingIndex, key, &from);
  ReindexAfterDetach(ModalityMatchingIndex, ModalityMatchings, key, detached, from, true);
  if (!UngroupDetached(
          detached, [&](std::size_t i) { return detached[i]->QuestionID; }, ModalityMatchingsByQuestion,
          m_spareGroups))
    GroupByQuestion(ModalityMatchings, ModalityMatchingsByQuestion);
  return detached;
}

std::vector<std::unique_ptr<CModalityMatching>> CVolume::DetachModalityMatchings(
    const std::vector<CModalityMatching*>& matchings, std::span<const SMatchingKeys> keys) {
  if (keys.size() != matchings.size()) return DetachModalityMatchings(matchings);
  std::size_t from = 0;
  const auto key = [](const CModalityMatching& m) { return m.ModalityID; };
  auto detached = DetachManyIndexed(ModalityMatchings, matchings, ModalityMatchingIndex, key, &from);
  ReindexAfterDetachBy(
      ModalityMatchingIndex, ModalityMatchings, key, detached, from, [&](std::size_t i) { return keys[i].modalityID; },
      true);
  if (!UngroupDetached(
          detached, [&](std::size_t i) { return keys[i].questionID; }, ModalityMatchingsByQuestion, m_spareGroups))
    GroupByQuestion(ModalityMatchings, ModalityMatchingsByQuestion);
  return detached;
}

CVolume* CVolume::RemoveInheritor(std::int32_t volumeID) {
  auto it = std::find_if(Inheritors.begin(), Inheritors.end(),
                         [&](const CVolume* v) { return v->VolumeID == volumeID; });
  if (it == Inheritors.end()) return nullptr;
  CVolume* inheritor = *it;
  Inheritors.erase(it);
  return inheritor;
}

void CVolume::ReindexQuestionMatchings() {
  Reindex(QuestionMatchingIndex, QuestionMatchings, [](const CQuestionMatching& m) { return m.QuestionID; }, true);
}

void CVolume::ReindexModalityMatchings() {
  Reindex(ModalityMatchingIndex, ModalityMatchings, [](const CModalityMatching& m) { return m.ModalityID; }, true);
  GroupByQuestion(ModalityMatchings, ModalityMatchingsByQuestion);
}

}  // namespace nuvra_wave
