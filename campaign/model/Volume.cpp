/*
 * Keeps a volume's question and response matchings and tells which of them hold at a given volume.
 * The lists own the matchings, an index maps each id to a list position, and response matchings
 * are also grouped by question as pointers in one flat array. List, index and groups must change
 * together, so adding and removing go through the methods here. Lookups at a volume walk from this
 * volume up its ancestors, nearest first, and test each matching's start and end against the
 * campaign's volume order.
 */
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

// An unknown status gives an empty text, not null.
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

// The copy keeps the same Wave pointer but takes over neither the ancestor, the inheritors nor the
// source questionnaire.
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
  // Cloned through the add methods instead of copying the index and groups, because the groups
  // hold plain pointers that must lead to the clones.
  for (const auto& m : other.QuestionMatchings)
    AddQuestionMatching(std::make_unique<CQuestionMatching>(*m));
  for (const auto& m : other.ModalityMatchings)
    AddModalityMatching(std::make_unique<CModalityMatching>(*m));
}

CVolume::~CVolume() {
  Wave = nullptr;
  QuestionMatchings.clear();
  // Emptied before the list below frees the matchings the groups point to.
  ModalityMatchingsByQuestion.Clear();
  ModalityMatchings.clear();
  SourceQuestionnaire.reset();
  ReconcileData.Clear();
}

// Null for a volume without a wave; the lookups that depend on volume order then find nothing.
CCampaign* CVolume::GetCampaign() const { return Wave ? Wave->Campaign : nullptr; }

int CVolume::AddQuestionMatching(std::unique_ptr<CQuestionMatching> matching) {
  int position = static_cast<int>(QuestionMatchings.size());
  QuestionMatchingIndex.emplace(matching->QuestionID, position);
  QuestionMatchings.push_back(std::move(matching));
  return position;
}

// Needs a non-null matching. The index and the groups are filled before the move, while `matching`
// can still be read, and the position is the list's size before the append.
int CVolume::AddModalityMatching(std::unique_ptr<CModalityMatching> matching) {
  int position = static_cast<int>(ModalityMatchings.size());
  ModalityMatchingIndex.emplace(matching->ModalityID, position);
  ModalityMatchingsByQuestion.Append(matching->QuestionID, matching.get());
  ModalityMatchings.push_back(std::move(matching));
  return position;
}

namespace {

// Room for `needed` items, growing as push_back would: a reserve of exactly
// what each call adds made many small adds copy the whole list each time.
template <class V>
void MakeRoom(V& list, std::size_t needed) {
  // With a capacity of 100, a need of 101 reserves 200 and a need of 500 reserves 500.
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

}  // namespace

// The group looks straight into the shared array, so it holds only until the next change to the
// groups. An unknown question gives an empty one.
CModalityMatchingGroups::Group CModalityMatchingGroups::Find(std::int32_t questionID) const {
  const std::size_t at = Locate(questionID);
  if (at == kNone) return {};
  const SGroup& group = m_groups[at];
  return Group(m_items.data() + group.begin, group.size);
}

std::vector<std::int32_t> CModalityMatchingGroups::Questions() const {
  std::vector<std::int32_t> questions;
  questions.reserve(m_groups.size());
  for (const SGroup& group : m_groups) questions.push_back(group.questionID);
  // The table is in order of first arrival, not of id.
  std::sort(questions.begin(), questions.end());
  return questions;
}

std::size_t CModalityMatchingGroups::Locate(std::int32_t questionID) const {
  const auto it = m_where.find(questionID);
  return it == m_where.end() ? kNone : static_cast<std::size_t>(it->second);
}

// The run must lie outside this object's own array, which Widen may reallocate before the copy.
void CModalityMatchingGroups::AppendRun(std::int32_t questionID, Group run) {
  // Leaving here keeps a group of size 0 from being created.
  if (run.empty()) return;
  const std::size_t at = GroupForAppend(questionID);
  Widen(at, run.size());
  SGroup& group = m_groups[at];
  std::copy(run.begin(), run.end(), m_items.begin() + group.begin + group.size);
  group.size += static_cast<std::uint32_t>(run.size());
  m_hint = at;
  // Widen may have left a hole where the group used to be.
  CompactIfSparse();
}

std::size_t CModalityMatchingGroups::GroupForAppend(std::int32_t questionID) {
  // Runs come mostly one question after another.
  if (m_hint < m_groups.size() && m_groups[m_hint].questionID == questionID) return m_hint;
  // Helps when runs arrive in the same order as the groups already in the table.
  if (m_hint + 1 < m_groups.size() && m_groups[m_hint + 1].questionID == questionID) return m_hint + 1;
  const auto [it, made] = m_where.emplace(questionID, static_cast<int>(m_groups.size()));
  if (!made) return static_cast<std::size_t>(it->second);
  // A new group starts at the end of the array with no capacity, so its first Widen can grow it in
  // place.
  m_groups.push_back({questionID, static_cast<std::uint32_t>(m_items.size()), 0, 0});
  return m_groups.size() - 1;
}

// Makes room for `count` more items without changing the group's size. m_used is the sum of the
// capacities of all groups; what the array holds beyond it is free space.
void CModalityMatchingGroups::Widen(std::size_t at, std::size_t count) {
  SGroup& group = m_groups[at];
  const std::size_t needed = group.size + count;
  if (needed <= group.capacity) return;
  // A last group at 10 with capacity 4 ends at 14, the array's size; three more items resize the
  // array to 17 and add 3 to m_used.
  if (group.begin + group.capacity == m_items.size()) {
    // The last run grows in place, as the array does.
    m_items.resize(group.begin + needed);
    m_used += needed - group.capacity;
    group.capacity = static_cast<std::uint32_t>(needed);
    return;
  }
  // Moved to the end with room for as many again; its old place is free.
  const std::size_t capacity = std::max<std::size_t>(needed, 2 * std::size_t{group.capacity});
  // A group of 4 with capacity 4 that needs 7 gets max(7, 8) = 8 places at the end. Its 4 old
  // places become free, and m_used rises by 4.
  const std::size_t begin = m_items.size();
  m_items.resize(begin + capacity);
  // The source position is worked out again after the resize, which may have moved the array. The
  // two ranges cannot overlap, since the new one starts at the old end.
  std::copy_n(m_items.begin() + group.begin, group.size, m_items.begin() + static_cast<std::ptrdiff_t>(begin));
  // Must come before the group's capacity is overwritten below.
  m_used += capacity - group.capacity;
  group.begin = static_cast<std::uint32_t>(begin);
  group.capacity = static_cast<std::uint32_t>(capacity);
}

void CModalityMatchingGroups::Reserve(std::size_t count) { MakeRoom(m_items, m_items.size() + count); }

// Searches by pointer within the group of `questionID`, so that must be the question the matching
// was added under.
bool CModalityMatchingGroups::Remove(std::int32_t questionID, const CModalityMatching* matching) {
  const std::size_t at = Locate(questionID);
  if (at == kNone) return false;
  SGroup& group = m_groups[at];
  const auto first = m_items.begin() + group.begin, last = first + group.size;
  const auto it = std::find(first, last, matching);
  if (it == last) return false;
  // Closes the gap and keeps the order. The capacity stays, so the freed place can serve the next
  // append.
  std::copy(it + 1, last, it);
  if (--group.size == 0) DropEmptied(at);
  return true;
}

// Takes a batch of detached matchings out of the groups, one run of equal question ids at a time.
// False means the groups did not hold what was expected; some may already be changed by then, so
// the caller has to rebuild them.
bool CModalityMatchingGroups::RemoveLeft(const std::vector<std::unique_ptr<CModalityMatching>>& left,
                                         std::span<const SMatchingKeys> keys) {
  // Keys are used only when there is one per entry, keys[i] standing for left[i]; otherwise the
  // ids are read from the matchings.
  const bool keyed = keys.size() == left.size();
  const auto questionOf = [&](std::size_t i) {
    if (keyed) return keys[i].questionID;
    // The matchings that left lie anywhere in memory.
    if (i + 8 < left.size()) PrefetchLine(left[i + 8].get());
    return left[i]->QuestionID;
  };
  std::vector<const CModalityMatching*> run;
  std::size_t previous = kNone, emptied = kNone, emptiedCount = 0;
  for (std::size_t i = 0; i < left.size();) {
    // A null entry holds no matching, so it is passed over and also ends a run.
    if (!left[i]) {
      ++i;
      continue;
    }
    const std::int32_t questionID = questionOf(i);
    std::size_t j = i + 1;
    while (j < left.size() && left[j] && questionOf(j) == questionID) ++j;
    std::size_t at = previous + 1;  // the group after the last one, most often
    // The guess is checked against the id, so a wrong one costs only a lookup.
    if (at >= m_groups.size() || m_groups[at].questionID != questionID) at = Locate(questionID);
    if (at == kNone) return false;
    SGroup& group = m_groups[at];
    const auto first = m_items.begin() + group.begin;
    const std::size_t count = j - i;
    // When the run equals the group, pointer by pointer and in the same order, the group is
    // emptied without sorting. A group A, B, C left by A, B, C goes this way; one left by C, A, B
    // takes the slower path below.
    bool whole = group.size == count;
    for (std::size_t k = 0; whole && k < count; ++k) whole = first[k] == left[i + k].get();
    if (whole) {
      group.size = 0;
    } else {
      run.clear();
      for (std::size_t k = i; k < j; ++k) run.push_back(left[k].get());
      // Sorted so that each item of the group can be tested by binary search.
      std::sort(run.begin(), run.end());
      const auto kept = std::remove_if(first, first + group.size, [&](const CModalityMatching* m) {
        return std::binary_search(run.begin(), run.end(), m);
      });
      // Each matching of the run must have been found. If a run of 2 takes only 1 item out of a
      // group of 5, list and groups disagree.
      if (static_cast<std::size_t>(first + group.size - kept) != count) return false;
      group.size -= static_cast<std::uint32_t>(count);
    }
    // Emptied groups stay in the table until the loop ends, so that positions such as `previous`
    // remain right.
    if (group.size == 0) {
      emptied = std::min(emptied, at);
      ++emptiedCount;
    }
    previous = at;
    i = j;
  }
  // When all groups are empty, clearing everything saves erasing them one by one.
  if (emptiedCount == m_groups.size())
    Clear();
  else if (emptied != kNone)
    DropEmptied(emptied);
  return true;
}

// Removes the groups of size 0 and keeps the others in order. `from` must be no later than the
// first empty one, as only the end of the table and the part from there on are looked at.
void CModalityMatchingGroups::DropEmptied(std::size_t from) {
  // Those at the end of the table, the questions that came last, most often
  // have their runs at the end of the array in the same order: both
  // shorten.
  while (!m_groups.empty() && m_groups.back().size == 0) {
    const SGroup& group = m_groups.back();
    // The array can shorten only if this run ends it; otherwise the places become free space,
    // which lowering m_used accounts for.
    if (group.begin + group.capacity == m_items.size()) m_items.resize(group.begin);
    m_used -= group.capacity;
    m_where.erase(group.questionID);
    m_groups.pop_back();
  }
  std::size_t kept = from;
  for (std::size_t at = from; at < m_groups.size(); ++at) {
    const SGroup& group = m_groups[at];
    if (group.size == 0) {
      m_used -= group.capacity;
      m_where.erase(group.questionID);
      continue;
    }
    // A group that moves down must take its entry in m_where along. With A, B, C and B emptied, C
    // goes from 1 past A, that is from position 2 to 1, and m_where is set to 1 for it.
    if (kept != at) {
      m_groups[kept] = group;
      m_where[group.questionID] = static_cast<int>(kept);
    }
    ++kept;
  }
  if (kept < m_groups.size()) m_groups.resize(kept);
  // The old hint may name a group that has moved or gone.
  m_hint = 0;
  CompactIfSparse();
}

void CModalityMatchingGroups::CompactIfSparse() {
  // With no groups left, whatever remains in the array is free space.
  if (m_groups.empty()) {
    m_items.clear();
    m_used = 0;
    return;
  }
  constexpr std::size_t kSlack = 64;
  // Compacts only once the free places outnumber the used ones by more than kSlack. With 100 used,
  // 164 free are left alone and 165 trigger the copy, so small arrays are not copied for a few
  // holes.
  if (m_items.size() - m_used <= m_used + kSlack) return;
  std::vector<CModalityMatching*> items;
  std::size_t held = 0;
  for (const SGroup& group : m_groups) held += group.size;
  items.reserve(held);
  for (SGroup& group : m_groups) {
    // The old start is taken before group.begin is overwritten with the new one.
    const auto first = m_items.begin() + group.begin;
    group.begin = static_cast<std::uint32_t>(items.size());
    // Spare room is given up, so a later append to a group that is not last will move it again.
    group.capacity = group.size;
    items.insert(items.end(), first, first + group.size);
  }
  m_items.swap(items);
  m_used = m_items.size();
}

// Rebuilds the groups from the list in two passes, counting first and placing second. For question
// ids 7, 9, 7 the groups get sizes 2 and 1 and starts 0 and 2, and the array holds the first,
// third and second matching. The list must have no null entries.
void CModalityMatchingGroups::Rebuild(const std::vector<std::unique_ptr<CModalityMatching>>& list) {
  Clear();
  // Each matching's group found first, the runs then laid out tightly.
  std::vector<std::uint32_t> groupOf(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i + 8 < list.size()) PrefetchLine(list[i + 8].get());
    const std::size_t at = GroupForAppend(list[i]->QuestionID);
    ++m_groups[at].size;
    m_hint = at;
    // Remembered so that the second pass need not read the matchings again.
    groupOf[i] = static_cast<std::uint32_t>(at);
  }
  std::uint32_t begin = 0;
  for (SGroup& group : m_groups) {
    group.begin = begin;
    group.capacity = group.size;
    begin += group.size;
    // The size serves as the count until here, then restarts at 0 as the fill position for the
    // second pass.
    group.size = 0;
  }
  m_items.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    SGroup& group = m_groups[groupOf[i]];
    m_items[group.begin + group.size++] = list[i].get();
  }
  m_used = m_items.size();
  m_hint = 0;
}

void CModalityMatchingGroups::Clear() {
  m_groups.clear();
  m_where.clear();
  m_items.clear();
  m_used = m_hint = 0;
}

// Takes ownership of the matchings, so nobody else may own or delete them afterwards. Question ids
// are read a few matchings ahead to bring them into the cache.
void CVolume::AddModalityMatchings(std::span<CModalityMatching* const> matchings) {
  AddModalityMatchingsBy(
      matchings,
      [&](std::size_t j) {
        if (j + 8 < matchings.size()) PrefetchLine(matchings[j + 8]);
        return matchings[j]->QuestionID;
      },
      [&](std::size_t i) { return matchings[i]->ModalityID; });
}

// Works like the form without keys but reads no matching: keys[i] must describe matchings[i], with
// as many keys as matchings.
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
  // Reserved for the whole batch, so the loop below does not reallocate the list while it appends.
  MakeRoom(ModalityMatchings, ModalityMatchings.size() + matchings.size());
  ModalityMatchingIndex.reserve(ModalityMatchingIndex.size() + matchings.size());
  ModalityMatchingsByQuestion.Reserve(matchings.size());
  for (std::size_t i = 0; i < matchings.size();) {
    const std::int32_t questionID = questionOf(i);
    // Finds the end of the run of equal question ids: ids 4, 4, 9 give a run of two and a run of
    // one. Unsorted input still works, with shorter runs.
    std::size_t j = i;
    while (j < matchings.size() && questionOf(j) == questionID) ++j;
    ModalityMatchingsByQuestion.AppendRun(questionID, matchings.subspan(i, j - i));
    for (; i < j; ++i) {
      // The size before the append is the position the matching is about to get.
      ModalityMatchingIndex.emplace(modalityOf(i), static_cast<int>(ModalityMatchings.size()));
      ModalityMatchings.emplace_back(matchings[i]);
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

// Null also when the response has a matching but its source text differs; case is ignored.
CModalityMatching* CVolume::FindModalityMatchingBySource(std::int32_t modalityID,
                                                         const std::string& sourceID) const {
  CModalityMatching* m = FindModalityMatching(modalityID);
  return m && EqualsNoCase(m->ModalitySourceID, sourceID) ? m : nullptr;
}

// Both ends belong to the range, and volumes compare by campaign order, not by the size of their
// ids. If the order is 10, 30, 20, a matching from 10 to 30 holds at 10 and 30 but not at 20.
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
    // Ancestors mostly share one campaign, so the order is built again only when the campaign
    // differs.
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
    // A matching that does not hold at `v` does not stop the walk, so an ancestor's matching can
    // still be found behind it.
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

// Returns the first match in list order, nearest volume first, or -1. The source text is compared
// exactly here, case included.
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
    // An excluded source does not end the search: the walk goes on to an ancestor that may match
    // the question to another source. On failure `sourceID` is left empty.
    if (m && Valid(order, *m, v) && (!excluded || !excluded->count(m->SourceID))) {
      sourceID = m->SourceID;
      found = true;
    }
    return found;
  });
  return found;
}

// Adds to the set without emptying it; false from the visit keeps the walk going through all
// ancestors.
void CVolume::GetMatchedQuestionIDsAt(std::int32_t v, std::set<std::int32_t>& questionIDs) const {
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.QuestionMatchings)
      if (Valid(order, *m, v)) questionIDs.insert(m->QuestionID);
    return false;
  });
}

// Nothing is overridden: a question matched both here and in an ancestor gets two entries, the
// nearer one first.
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
    for (const CModalityMatching* m : volume.ModalityMatchingsByQuestion.Find(questionID))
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

// Appends to `out`, so a response matched here and in an ancestor can appear twice, the nearer
// matching first.
void CVolume::GetQuestionModalityMatchingsAt(std::int32_t v, std::int32_t questionID,
                                             std::vector<CModalityMatching*>& out,
                                             bool followAncestors) const {
  WalkChain(this, followAncestors, [&](const CVolume& volume, const CVolumeOrder& order) {
    // The question's own group, in list order: no walk over every response.
    for (CModalityMatching* m : volume.ModalityMatchingsByQuestion.Find(questionID))
      if (Valid(order, *m, v)) out.push_back(m);
    return false;
  });
}

// Goes down to the inheritors, where the other lookups go up to the ancestors.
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

// Returns the latest volume before `v`, in campaign order, among this one and all that inherit
// from it directly or further down; -1 if there is none. With the order 1, 2, 3, 4, volume 1 and
// its inheritors 2 and 3 give 3 for `v` = 4. Without a campaign it returns its own id.
std::int32_t CVolume::GetLastInheritorBefore(std::int32_t v) const {
  const CCampaign* campaign = GetCampaign();
  if (!campaign) return VolumeID;
  auto before = [&](std::int32_t a, std::int32_t b) { return campaign->IsVolumeBefore(a, b); };
  std::int32_t r = before(VolumeID, v) ? VolumeID : -1;
  for (const CVolume* inheritor : Inheritors) {
    if ((r == -1 || before(r, inheritor->VolumeID)) && before(inheritor->VolumeID, v))
      r = inheritor->VolumeID;
    // Asked even when the inheritor itself does not come before `v`.
    std::int32_t s = inheritor->GetLastInheritorBefore(v);
    if (r == -1 || (s != -1 && before(r, s))) r = s;
  }
  return r;
}

// Makes the valid matchings of these questions, and those of their responses, end at `v`, in this
// volume and in its ancestors. The old and new ends are recorded per matching, so that the change
// can be taken back or repeated while the matchings exist.
void CVolume::EndQuestionMatchingsAt(std::int32_t v, const std::set<std::int32_t>& questionIDs,
                                     QuestionEnds& oldEnds, QuestionEnds& newEnds,
                                     ModalityEnds& oldResponseEnds, ModalityEnds& newResponseEnds) {
  WalkChain(this, true, [&](const CVolume& volume, const CVolumeOrder& order) {
    for (const auto& m : volume.QuestionMatchings) {
      if (!questionIDs.count(m->QuestionID) || !Valid(order, *m, v)) continue;
      // The old end must be recorded before the next line overwrites it: a matching that ran to 5
      // and is ended at 3 leaves 5 in the old ends and 3 in the new.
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

// Does the same for chosen responses of one question and leaves the question's own matching alone.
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

// Takes the entry at the indexed position out of the list and moves the
// later positions of the index down by one.
template <class M>
std::unique_ptr<M> DetachIndexed(std::vector<std::unique_ptr<M>>& list,
                                 CIdIndex& index, std::int32_t id) {
  auto it = index.find(id);
  if (it == index.end()) return nullptr;
  // Copied out because the iterator is no longer valid once its entry is erased.
  int position = it->second;
  std::unique_ptr<M> matching = std::move(list[position]);
  list.erase(list.begin() + position);
  index.erase(it);
  // With positions 0, 1, 2 and the middle one removed, 2 becomes 1. This visits the whole index
  // for each removal, so larger batches are better taken out by the methods that detach many at
  // once.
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
  // The matching is off the list but still alive here, so its question id can be read to find its
  // group.
  if (matching) ModalityMatchingsByQuestion.Remove(matching->QuestionID, matching.get());
  return matching;
}

std::vector<std::unique_ptr<CModalityMatching>> CVolume::RemoveModalityMatchings(
    const std::vector<CModalityMatching*>& matchings) {
  // A set drops repeated requests and puts the positions in order.
  std::set<int> positions;
  for (const CModalityMatching* m : matchings) {
    auto it = ModalityMatchingIndex.find(m->ModalityID);
    if (it != ModalityMatchingIndex.end()) positions.insert(it->second);
  }
  std::vector<std::unique_ptr<CModalityMatching>> detached;
  // Goes from the highest position down, so that an erase does not shift those still to come: for
  // 2 and 5, removing 5 first leaves 2 correct. The result is therefore in descending list order.
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    detached.push_back(std::move(ModalityMatchings[*it]));
    ModalityMatchings.erase(ModalityMatchings.begin() + *it);
  }
  Reindex(ModalityMatchingIndex, ModalityMatchings, [](const CModalityMatching& m) { return m.ModalityID; });
  ModalityMatchingsByQuestion.Rebuild(ModalityMatchings);
  return detached;
}

std::vector<std::unique_ptr<CQuestionMatching>> CVolume::DetachQuestionMatchings(
    const std::vector<CQuestionMatching*>& matchings) {
  std::size_t from = 0;
  const auto key = [](const CQuestionMatching& m) { return m.QuestionID; };
  // `from` is handed over by address here and used by the reindexing below, so the two calls must
  // stay in this order.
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
  // RemoveLeft may fail with the groups half changed. The list has already lost the detached
  // matchings, so a rebuild from it puts the groups right.
  if (!ModalityMatchingsByQuestion.RemoveLeft(detached)) ModalityMatchingsByQuestion.Rebuild(ModalityMatchings);
  return detached;
}

std::vector<std::unique_ptr<CModalityMatching>> CVolume::DetachModalityMatchings(
    const std::vector<CModalityMatching*>& matchings, std::span<const SMatchingKeys> keys) {
  // Keys that do not pair up with the matchings cannot be used, so the ids are then read from the
  // matchings themselves.
  if (keys.size() != matchings.size()) return DetachModalityMatchings(matchings);
  std::size_t from = 0;
  const auto key = [](const CModalityMatching& m) { return m.ModalityID; };
  auto detached = DetachManyIndexed(ModalityMatchings, matchings, ModalityMatchingIndex, key, &from);
  ReindexAfterDetachBy(
      ModalityMatchingIndex, ModalityMatchings, key, detached, from, [&](std::size_t i) { return keys[i].modalityID; },
      true);
  // The keys pair with the detached entries by position, and RemoveLeft ignores them if the counts
  // differ.
  if (!ModalityMatchingsByQuestion.RemoveLeft(detached, keys))
    ModalityMatchingsByQuestion.Rebuild(ModalityMatchings);
  return detached;
}

// Only takes the pointer out of the list; the inheritor is neither deleted nor changed.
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

// Needed after the list or the ids in it were changed directly. The groups are rebuilt too, since
// they hold pointers filed under the question id.
void CVolume::ReindexModalityMatchings() {
  Reindex(ModalityMatchingIndex, ModalityMatchings, [](const CModalityMatching& m) { return m.ModalityID; }, true);
  ModalityMatchingsByQuestion.Rebuild(ModalityMatchings);
}

}  // namespace nuvra_wave
