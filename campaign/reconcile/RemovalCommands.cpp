/*
 * Commands that unreconcile a volume, reopen the inheritance of a wave, and remove a volume or an
 * empty wave, with undo and redo. Execute does the work once and records what it did: objects
 * taken out, matchings added, and old and new values of the fields it changed. Undo and Redo
 * replay those records rather than deciding again. Records name objects by raw pointer, so an
 * object taken out is kept alive by the command and the same object goes back. Removing a volume
 * builds on unreconciling it: it adds its own removals to the base's records, so the base's Undo
 * and Redo cover them too. Campaign-wide order is restored last from a snapshot, after the objects
 * are back in or out of the lists.
 */
#include "campaign/reconcile/RemovalCommands.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <set>
#include <cstdio>

#include "campaign/model/Campaign.h"
#include "campaign/model/Detach.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/Reconcile.h"
#include "platform/strings/StringTable.h"

namespace tide {

using nuvra_wave::CCampaign;
using nuvra_wave::CModality;
using nuvra_wave::CModalityMatching;
using nuvra_wave::CModalityMerging;
using nuvra_wave::CQuestion;
using nuvra_wave::CQuestionMatching;
using nuvra_wave::CVolume;
using nuvra_wave::CWave;

// Hands back ownership of the objects named in `items`, in that order. `items` itself stays
// filled, which lets a later Redo name the same objects again. Callers test each result for null
// before using it.
template <class T>
std::vector<std::unique_ptr<T>> SHeldObjects<T>::ReleaseItems() {
  return nuvra_wave::DetachMany(owned, items);
}

// The member template is defined in this source file, so each type whose ReleaseItems is called
// from elsewhere needs an instantiation here to link.
template struct SHeldObjects<CModalityMerging>;
template struct SHeldObjects<CQuestionMatching>;
template struct SHeldObjects<CModalityMatching>;
template struct SHeldObjects<CQuestion>;
template struct SHeldObjects<CModality>;

namespace {

// How many campaign items an unreconcile walks between two reports of its progress.
constexpr std::size_t kItemsPerStep = 256;

// Detached by identity: a volume may hold an older matching of the same item.
template <class T>
std::unique_ptr<T> DetachMatching(std::vector<std::unique_ptr<T>>& list, T* item) {
  // Compares addresses, not question or response IDs. Erasing ends the walk at once, because the
  // iterator is no longer valid; an item that is not in the list gives null and leaves the list as
  // it was.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() != item) continue;
    std::unique_ptr<T> object = std::move(*it);
    list.erase(it);
    return object;
  }
  return nullptr;
}

// For a single matching. The volume's index is rebuilt right after the list changes, so lookups by
// question ID that follow read the shortened list; for many matchings the pass in DetachMatchings
// below avoids one rebuild per item.
std::unique_ptr<CQuestionMatching> DetachQuestionMatching(CVolume& volume, CQuestionMatching* m) {
  auto object = DetachMatching(volume.QuestionMatchings, m);
  volume.ReindexQuestionMatchings();
  return object;
}

std::unique_ptr<CModalityMatching> DetachModalityMatching(CVolume& volume, CModalityMatching* m) {
  auto object = DetachMatching(volume.ModalityMatchings, m);
  volume.ReindexModalityMatchings();
  return object;
}

// The matchings of one volume out in one pass, held by `held`; the ones
// found, in the order given.
template <class T>
std::vector<T*> DetachMatchings(CVolume& volume, const std::vector<T*>& items, SHeldObjects<T>& held) {
  // Ownership goes to `held`, but its `items` are left alone. Execute adds the returned pointers
  // to them itself; Redo passes `items` in and ignores the result, since they are named there
  // already.
  std::vector<T*> found;
  if (items.empty()) return found;
  std::vector<std::unique_ptr<T>> detached;
  if constexpr (std::is_same_v<T, CQuestionMatching>)
    detached = volume.DetachQuestionMatchings(items);
  else
    detached = volume.DetachModalityMatchings(items);
  for (auto& object : detached) {
    // Items that were not in the volume come back as null and are left out of the result, so it
    // can be shorter than `items`.
    if (!object) continue;
    found.push_back(object.get());
    held.Own(std::move(object));
  }
  return found;
}

// The list back in `sequence`'s order, anything it does not name after.
// Ranks in one sorted array and read once an item: a hash map of every
// item cost a node each on every Undo.
template <class T>
void RestoreSequence(std::vector<std::unique_ptr<T>>& list, const std::vector<T*>& sequence) {
  // Example: list a, b, d with sequence d, a, c. The ranks are d 0, a 1, c 2; b is unknown and
  // gets 3, the sequence's size. The keys (1,0), (3,1), (0,2) sort to d, a, b, and c is passed
  // over because the list does not hold it.
  std::vector<std::pair<const T*, std::size_t>> rank;
  rank.reserve(sequence.size());
  for (std::size_t i = 0; i < sequence.size(); ++i) rank.emplace_back(sequence[i], i);
  // The first place of an item named twice, as emplace kept it.
  std::stable_sort(rank.begin(), rank.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::size_t, std::size_t>> keys;  // (rank, position)
  keys.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const T* m = list[i].get();
    auto it = std::lower_bound(rank.begin(), rank.end(), m,
                               [](const auto& entry, const T* key) { return entry.first < key; });
    // The position is the second half of the key, so items the sequence does not name share a rank
    // and still keep their present order among themselves.
    keys.emplace_back(it != rank.end() && it->first == m ? it->second : sequence.size(), i);
  }
  // A list already in order is left untouched, which spares the moves below.
  if (std::is_sorted(keys.begin(), keys.end())) return;
  std::sort(keys.begin(), keys.end());
  std::vector<std::unique_ptr<T>> sorted;
  sorted.reserve(list.size());
  for (const auto& key : keys) sorted.push_back(std::move(list[key.second]));
  list = std::move(sorted);
}

// `list` in the order of `sequence`, those it does not name after them by
// address, as a map by address gave them; one sorted array, no node an item.
template <class T>
void PutInSequence(std::vector<std::unique_ptr<T>>& list, const std::vector<T*>& sequence) {
  // Example: list a, b with sequence b, c, a becomes b, a: c is named but not in the list, so it
  // is skipped. Unlike RestoreSequence, leftovers follow by address and not by their present
  // position.
  std::vector<std::pair<const void*, std::size_t>> byAddress;  // (address, position in list)
  byAddress.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) byAddress.emplace_back(list[i].get(), i);
  std::sort(byAddress.begin(), byAddress.end());
  std::vector<std::unique_ptr<T>> out;
  out.reserve(list.size());
  for (T* item : sequence) {
    auto it = std::lower_bound(byAddress.begin(), byAddress.end(), static_cast<const void*>(item),
                               [](const auto& entry, const void* key) { return entry.first < key; });
    // The last test covers an item named twice: its slot was emptied by the first move, and a
    // second move would put a null into the result.
    if (it == byAddress.end() || it->first != item || !list[it->second]) continue;
    out.push_back(std::move(list[it->second]));
  }
  for (const auto& [address, at] : byAddress)
    if (list[at]) out.push_back(std::move(list[at]));
  list = std::move(out);
}

// The owned objects of `held.items`, at the end of `list`; the list's
// indexes are the caller's to rebuild.
template <class T>
void AppendReleased(std::vector<std::unique_ptr<T>>& list, SHeldObjects<T>& held) {
  // The objects land in the order of `held.items`, not where they once stood; the caller puts the
  // list in sequence afterwards.
  auto released = held.ReleaseItems();
  list.reserve(list.size() + released.size());
  for (auto& object : released)
    if (object) list.push_back(std::move(object));
}

// The matchings a command added to other volumes, out of each owner in one
// pass per owner.
template <class T>
void DetachFromOwners(CCampaign& campaign, const std::vector<T*>& items, SHeldObjects<T>& held) {
  // The owners are found through the campaign, so this must run while its volumes' indexes still
  // match their lists. `items` stays as it is, and Redo later releases the same matchings from
  // `held`.
  std::vector<std::unique_ptr<T>> detached;
  if constexpr (std::is_same_v<T, CQuestionMatching>)
    detached = campaign.DetachQuestionMatchings(items);
  else
    detached = campaign.DetachModalityMatchings(items);
  for (auto& object : detached)
    if (object) held.Own(std::move(object));
}

}  // namespace

// ---- Orders ----

void SCampaignOrders::Take(const CCampaign& campaign) {
  // Copies the order of questions, responses and mergings, each question's own response list and
  // the campaign's three maximum counters. The arrays run in parallel: index i in each question
  // array is the same question. Pointers are stored, not objects, so whatever leaves the campaign
  // later must stay alive for as long as Restore may run.
  const std::size_t nq = campaign.Questions.size(), nm = campaign.Modalities.size();
  questions.resize(nq);
  questionOrders.resize(nq);
  responsesOf.resize(nq);
  maxResponseOrders.resize(nq);
  for (std::size_t i = 0; i < nq; ++i) {
    // A hint to load the object eight places ahead while this one is read; it changes no result,
    // and the bound keeps the index inside the list.
    if (i + 8 < nq) PrefetchLine(campaign.Questions[i + 8].get());
    CQuestion* q = campaign.Questions[i].get();
    questions[i] = q;
    questionOrders[i] = q->Order;
    responsesOf[i] = q->Modalities;
    maxResponseOrders[i] = q->MaxModalityOrder;
  }
  modalities.resize(nm);
  modalityOrders.resize(nm);
  for (std::size_t i = 0; i < nm; ++i) {
    if (i + 8 < nm) PrefetchLine(campaign.Modalities[i + 8].get());
    modalities[i] = campaign.Modalities[i].get();
    modalityOrders[i] = modalities[i]->ModalityOrder;
  }
  // Cleared because it is filled by appending; the arrays above are resized and overwritten in
  // full, so a second Take on the same snapshot leaves nothing old behind.
  mergings.clear();
  mergings.reserve(campaign.ModalityMergings.size());
  for (const auto& m : campaign.ModalityMergings) mergings.push_back(m.get());
  maxQuestionID = campaign.MaxQuestionID;
  maxModalityID = campaign.MaxModalityID;
  maxOrder = campaign.MaxOrder;
}

void SCampaignOrders::Restore(CCampaign& campaign) const {
  // Anything the snapshot does not know goes at the end.
  PutInSequence(campaign.Questions, questions);
  // Objects must be back in the campaign, or out of it, before this runs: the lists are only
  // rearranged here, and a snapshot entry missing from a list is skipped, not added.
  PutInSequence(campaign.Modalities, modalities);
  for (std::size_t i = 0; i < questions.size(); ++i) {
    if (i + 8 < questions.size()) PrefetchLine(questions[i + 8]);
    CQuestion* q = questions[i];
    q->Order = questionOrders[i];
    // Replaces the question's whole response list, so a snapshot must not name responses that are
    // meant to stay out. This is why the removal of a volume takes its new snapshot again after
    // its extra removals.
    q->Modalities = responsesOf[i];
    q->MaxModalityOrder = maxResponseOrders[i];
  }
  for (std::size_t i = 0; i < modalities.size(); ++i) {
    if (i + 8 < modalities.size()) PrefetchLine(modalities[i + 8]);
    modalities[i]->ModalityOrder = modalityOrders[i];
  }
  // Mergings given back go where they stood; others keep their sequence after them.
  std::vector<std::pair<const void*, std::size_t>> mergingRank;
  mergingRank.reserve(mergings.size());
  for (std::size_t i = 0; i < mergings.size(); ++i) mergingRank.emplace_back(mergings[i], i);
  std::sort(mergingRank.begin(), mergingRank.end());
  const auto rankOf = [&](const void* merging) {
    auto it = std::lower_bound(mergingRank.begin(), mergingRank.end(), merging,
                               [](const auto& entry, const void* key) { return entry.first < key; });
    // A merging the snapshot lacks ranks past the end. With three mergings known it gets 3, and
    // the stable sort below keeps several such mergings in their present order.
    return it == mergingRank.end() || it->first != merging ? mergings.size() : it->second;
  };
  std::stable_sort(campaign.ModalityMergings.begin(), campaign.ModalityMergings.end(),
                   [&](const auto& a, const auto& b) { return rankOf(a.get()) < rankOf(b.get()); });
  campaign.MaxQuestionID = maxQuestionID;
  campaign.MaxModalityID = maxModalityID;
  campaign.MaxOrder = maxOrder;
  // Both lists were rearranged above, so the lookups by ID are rebuilt last, from the final order.
  campaign.RebuildQuestionIndex();
  campaign.RebuildModalityIndex();
}

// ---- Unreconcile ----

CCmdUnreconcileVolume::CCmdUnreconcileVolume(CCampaign* campaign, std::int32_t volumeID,
                                             bool keepChapters)
    : CCmdVirtual(campaign), m_volumeId(volumeID), m_keepChapters(keepChapters) {
  // Looked up once here and kept as a pointer for Execute, Undo and Redo. With no campaign or no
  // such volume it stays null, which Execute reports as an error.
  m_volume = campaign ? campaign->FindVolume(volumeID) : nullptr;
}

CCmdUnreconcileVolume::~CCmdUnreconcileVolume() = default;

// Takes ownership only; the caller has already put the question in `items`. The two methods for
// lists below work the same way.
void CCmdUnreconcileVolume::TakeOutQuestion(CQuestion* question) {
  m_removedQuestions.Own(m_campaign->RemoveQuestion(question->QuestionID));
}

void CCmdUnreconcileVolume::TakeOutModalities(const std::vector<CModality*>& modalities) {
  for (auto& object : m_campaign->DetachModalities(modalities))
    if (object) m_removedModalities.Own(std::move(object));
}

void CCmdUnreconcileVolume::TakeOutQuestions(const std::vector<CQuestion*>& questions) {
  for (auto& object : m_campaign->DetachQuestions(questions))
    if (object) m_removedQuestions.Own(std::move(object));
}

// Cuts every matching that reaches into the volume, then takes out the responses and questions
// that appear in it and are not matched later. Responses go before questions. The walks decide and
// record, and the lists themselves shrink afterwards, so nothing is erased under a running loop.
bool CCmdUnreconcileVolume::Execute(CallBackInfoPtr& info) {
  if (!m_campaign || !m_volume) {
    SetErrorText("Unable to find the volume.");
    return false;
  }
  CCampaign& c = *m_campaign;
  CVolume& v = *m_volume;
  // Taken before the first change, since this snapshot is what Undo restores. The other old values
  // below are likewise read before they are overwritten.
  m_oldOrders.Take(c);
  CWave* wave = c.FindWaveOfVolume(v.VolumeID);
  if (!wave) {
    SetErrorText("Unable to find the wave of the volume.");
    return false;
  }
  m_waveId = wave->WaveID;
  m_oldStatus = v.Status;
  // Undo gives the matchings back where they stood, so that the saved file
  // lists them as before.
  m_oldQuestionSequence.clear();
  for (const auto& m : v.QuestionMatchings) m_oldQuestionSequence.push_back(m.get());
  m_oldModalitySequence.clear();
  for (const auto& m : v.ModalityMatchings) m_oldModalitySequence.push_back(m.get());

  std::vector<std::unique_ptr<CModalityMerging>> mergings;
  c.TakeMergingsOfVolume(v.VolumeID, mergings);
  for (auto& merging : mergings) {
    // Each held object is entered twice: the pointer in `items`, which fixes the order and
    // outlives a release, and the ownership, which moves out on Undo and back on Redo.
    m_removedMergings.items.push_back(merging.get());
    m_removedMergings.Own(std::move(merging));
  }

  const bool inherits = !v.IsRoot();
  CVolume* firstInheritor = v.Inheritors.empty() ? nullptr : v.Inheritors.front();
  const bool hasInheritors = !v.Inheritors.empty();

  // Responses, from the last to the first.
  std::vector<CModalityMatching*> takenFromVolume;
  std::vector<CModality*> toRemove;
  std::vector<CModality*> responses;
  for (const auto& r : c.Modalities) responses.push_back(r.get());
  const std::size_t total = responses.size() + c.Questions.size();
  std::size_t walked = 0;
  // With 600 items the reports are 0, 256, 512 and 600. The call stands ahead of each `continue`
  // in both walks, so skipped items count too and the last report reaches the total.
  const auto stepped = [&] {
    if (m_steps && (++walked % kItemsPerStep == 0 || walked == total)) m_steps(walked, total);
  };
  if (m_steps) m_steps(0, total);
  for (auto it = responses.rbegin(); it != responses.rend(); ++it) {
    CModality* r = *it;
    stepped();
    if (r->QuestionID == nuvra_wave::kWaveQuestionID) continue;
    if (CModalityMatching* m = v.FindModalityMatchingAt(r->ModalityID, v.VolumeID)) {
      // The matching runs on past this volume, so the later part needs a matching of its own.
      // Example: volumes 1, 2, 3 inherit in a row and volume 1 owns a matching from 1 to 3.
      // Unreconciling 2 gives volume 3 a copy from 3 to 3, and the original is cut to end at 1.
      if (c.IsVolumeBefore(v.VolumeID, m->EndVolumeID) && hasInheritors) {
        if (!firstInheritor) continue;
        // Copied before the end is changed below, so the copy keeps the original end.
        auto copy = std::make_unique<CModalityMatching>(*m);
        copy->VolumeID = firstInheritor->VolumeID;
        copy->StartVolumeID = firstInheritor->VolumeID;
        m_addedModalityMatchings.items.push_back(copy.get());
        firstInheritor->AddModalityMatching(std::move(copy));
      }
      // A matching begun in an earlier volume is shortened to the volume this one inherits from.
      // One that begins here has no earlier part to keep and is taken out, provided this volume
      // owns it.
      if (c.IsVolumeBefore(m->StartVolumeID, v.VolumeID) && inherits) {
        m_oldModalityEnds[m] = m->EndVolumeID;
        m->EndVolumeID = v.InheritsFromVolumeID;
        m_newModalityEnds[m] = m->EndVolumeID;
      } else if (m->VolumeID == v.VolumeID) {
        takenFromVolume.push_back(m);
      }
    }
    if (r->AppearanceVolumeID == v.VolumeID) {
      // A response that first appeared here stays in the campaign if a later volume still matches
      // it; its appearance then moves to the start of that matching. A start of -1 means there is
      // none, and the response goes.
      std::int32_t start = -1;
      if (FindLaterResponseMatchingStart(c, r->ModalityID, v.VolumeID, start) && start != -1) {
        m_oldModalityAppearance[r] = r->AppearanceVolumeID;
        r->AppearanceVolumeID = start;
        m_newModalityAppearance[r] = start;
      } else {
        toRemove.push_back(r);
      }
    }
  }
  const std::vector<CModalityMatching*> removedFront =
      DetachMatchings(v, takenFromVolume, m_removedModalityMatchings);
  m_removedModalityMatchings.items.insert(m_removedModalityMatchings.items.begin(),
                                          removedFront.begin(), removedFront.end());
  m_removedModalities.items.insert(m_removedModalities.items.end(), toRemove.begin(), toRemove.end());
  TakeOutModalities(toRemove);
  // Reads the IDs of responses already out of the campaign, which works because TakeOutModalities
  // has passed them to `m_removedModalities` and not destroyed them.
  TakeOutMergingsOf(toRemove);

  // Questions, from the last to the first.
  std::vector<CQuestion*> byOrder;
  for (const auto& q : c.Questions) byOrder.push_back(q.get());
  // Sorted by Order because the search for followers below is a binary search on it. No Order
  // changes until both walks are over, so the sort stays valid.
  std::stable_sort(byOrder.begin(), byOrder.end(),
                   [](const CQuestion* a, const CQuestion* b) { return a->Order < b->Order; });
  std::vector<CQuestion*> questions = byOrder;
  std::vector<CQuestion*> listed;
  for (const auto& q : c.Questions) listed.push_back(q.get());
  // Taken out of the volume and the campaign once the walk is over, each
  // list in one pass.
  std::vector<CQuestionMatching*> ownMatchings;
  std::vector<CQuestion*> questionsOut;
  // The questions in order that stay, as a chain of the next one left: the
  // walk over a removed question's followers skips the removed in one step.
  std::unordered_map<const CQuestion*, std::size_t> positionOf;
  for (std::size_t i = 0; i < questions.size(); ++i) positionOf.emplace(questions[i], i);
  // One slot more than there are questions: the position past the end points to itself, so a
  // search that runs off the list stops there and ends the loop.
  std::vector<std::size_t> nextLeft(questions.size() + 1);
  for (std::size_t i = 0; i < nextLeft.size(); ++i) nextLeft[i] = i;
  // Follows the chain to the next position still in place and shortens it on the way. Example:
  // with positions 3 and 4 removed, 3 points to 4 and 4 to 5, so left(3) gives 5, and from then on
  // 3 points straight to 5.
  const auto left = [&nextLeft](std::size_t i) {
    while (nextLeft[i] != i) i = nextLeft[i] = nextLeft[nextLeft[i]];
    return i;
  };
  // Backwards, so that where the list follows the order, nested questions are handled before the
  // one above them.
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
    CQuestion* q = *it;
    stepped();
    const bool waveQuestion = q->QuestionID == nuvra_wave::kWaveQuestionID;
    if (CQuestionMatching* m = v.FindQuestionMatchingAt(q->QuestionID, v.VolumeID)) {
      if (c.IsVolumeBefore(v.VolumeID, m->EndVolumeID) && hasInheritors) {
        if (!firstInheritor) continue;
        auto copy = std::make_unique<CQuestionMatching>(*m);
        copy->VolumeID = firstInheritor->VolumeID;
        copy->StartVolumeID = firstInheritor->VolumeID;
        m_addedQuestionMatchings.items.push_back(copy.get());
        firstInheritor->AddQuestionMatching(std::move(copy));
      }
      // The wave question's matching may be copied to the inheritor above, but it is neither
      // shortened nor taken out here; removing the volume deals with it.
      if (!waveQuestion) {
        if (c.IsVolumeBefore(m->StartVolumeID, v.VolumeID) && inherits) {
          m_oldQuestionEnds[m] = m->EndVolumeID;
          m->EndVolumeID = v.InheritsFromVolumeID;
          m_newQuestionEnds[m] = m->EndVolumeID;
        } else if (CQuestionMatching* own = v.FindQuestionMatching(q->QuestionID)) {
          ownMatchings.push_back(own);
        }
      }
    }
    if (q->AppearanceVolumeID != v.VolumeID || waveQuestion) continue;
    std::int32_t start = -1;
    // The same choice as for responses: move the appearance to a later matching if there is one,
    // else remove the question, unless it is a chapter to be kept.
    if (FindLaterQuestionMatchingStart(c, q->QuestionID, v.VolumeID, start) && start != -1) {
      m_oldQuestionAppearance[q] = q->AppearanceVolumeID;
      q->AppearanceVolumeID = start;
      m_newQuestionAppearance[q] = start;
    } else if (!m_keepChapters || q->ElementType != 0) {
      const std::int32_t order = q->Order, indent = q->Indent;
      m_removedQuestions.items.push_back(q);
      questionsOut.push_back(q);
      // Marked as gone before its followers are visited, so the later walks of other removed
      // questions step over it too.
      if (const auto at = positionOf.find(q); at != positionOf.end()) nextLeft[at->second] = at->second + 1;
      const auto after = std::upper_bound(questions.begin(), questions.end(), order,
                                          [](std::int32_t o, const CQuestion* x) { return o < x->Order; });
      for (std::size_t i = left(static_cast<std::size_t>(after - questions.begin())); i < questions.size();
           i = left(i + 1)) {
        CQuestion* follower = questions[i];
        if (!c.HasQuestion(follower->QuestionID) || c.FindQuestion(follower->QuestionID) != follower)
          continue;
        // Followers nested under the removed question move up one level, until the first that
        // stands at its level or above. Example: a removed question at indent 0 followed by
        // indents 1, 2, 1, 0 leaves 0, 1, 0, 0; the last one ends the run.
        if (follower->Indent <= indent) break;
        --follower->Indent;
        // Summed per question, since several levels above it may go. A question at indent 2 that
        // loses both of its parents ends at 0 with a change of -2, which Undo subtracts and Redo
        // adds.
        --m_indentChanges[follower];
      }
    } else {
      m_keptChapters.push_back(q);
    }
  }
  // A matching found twice (an older one of the same question) goes once.
  {
    // Keeps the first occurrence of each pointer and the order of the rest, so every matching is
    // asked for and recorded once.
    std::set<CQuestionMatching*> seen;
    std::erase_if(ownMatchings, [&](CQuestionMatching* m) { return !seen.insert(m).second; });
  }
  const std::vector<CQuestionMatching*> questionMatchingsOut =
      DetachMatchings(v, ownMatchings, m_removedQuestionMatchings);
  m_removedQuestionMatchings.items.insert(m_removedQuestionMatchings.items.end(),
                                          questionMatchingsOut.begin(), questionMatchingsOut.end());
  TakeOutQuestions(questionsOut);

  // The link question, as the first volume's source names it.
  m_oldLinkQuestionId = v.MainVolumeLinkQuestionID;
  if (v.MainVolumeLinkQuestionID != 0 && !wave->Volumes.empty() &&
      wave->Volumes.front().get() != &v) {
    CVolume& first = *wave->Volumes.front();
    // Example: the first volume matches the link question to source ID 12, so the link becomes
    // -12. With no matching there, or a source ID that is not a number, the link stays as it is.
    if (CQuestionMatching* m = first.FindQuestionMatchingAt(v.MainVolumeLinkQuestionID, first.VolumeID)) {
      long source = 0;
      if (ParseLong(m->SourceID, source)) v.MainVolumeLinkQuestionID = static_cast<std::int32_t>(-source);
    }
  }
  m_newLinkQuestionId = v.MainVolumeLinkQuestionID;

  v.Status = CVolume::kStatusUnreconciled;
  // Numbered again as a reconcile numbers them: the wave question first
  // with 0, the others from 1 in their order, so no two share a number and
  // the list follows the numbers.
  CQuestion* waveQuestion = c.FindQuestion(nuvra_wave::kWaveQuestionID);
  // Below 0 for the moment, so that the sort puts it ahead of the others and numbers it 0.
  if (waveQuestion) waveQuestion->Order = -1;
  c.SortQuestionsByOrder();
  // With no wave question the sort gives 0 to an ordinary question; adding one to each keeps 0
  // free and starts the others at 1.
  if (!waveQuestion)
    for (const auto& q : c.Questions) ++q->Order;
  for (const auto& q : c.Questions) {
    // Sorted before the numbers are written, so that the new numbers 1 to n follow the present
    // order and close the gaps left by removed responses.
    q->SortModalitiesByOrder();
    for (int i = 0; i < static_cast<int>(q->Modalities.size()); ++i)
      q->Modalities[i]->ModalityOrder = i + 1;
  }
  // Taken after the renumbering: Redo restores this snapshot instead of numbering again.
  m_newOrders.Take(c);
  m_executed = true;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdUnreconcileVolume::Undo(CallBackInfoPtr& info) {
  // Refuses to run twice in a row. The held objects have gone back to the campaign by then, and
  // the indent changes would be applied a second time.
  if (!m_executed) return false;
  CCampaign& c = *m_campaign;
  CVolume& v = *m_volume;
  v.MainVolumeLinkQuestionID = m_oldLinkQuestionId;
  for (auto& object : m_removedQuestions.ReleaseItems())
    if (object) c.Questions.push_back(std::move(object));
  for (const auto& [q, appearance] : m_oldQuestionAppearance) q->AppearanceVolumeID = appearance;
  for (const auto& [q, change] : m_indentChanges) q->Indent -= change;
  for (const auto& [m, end] : m_oldQuestionEnds) m->EndVolumeID = end;
  // The copies given to the inheritor are taken back and held for Redo. The inheritor's lists lose
  // them before the shortened originals regain their old ends, so both do not cover the same
  // volumes.
  DetachFromOwners(c, m_addedQuestionMatchings.items, m_addedQuestionMatchings);
  for (auto& object : m_removedModalities.ReleaseItems())
    if (object) c.Modalities.push_back(std::move(object));
  for (const auto& [r, appearance] : m_oldModalityAppearance) r->AppearanceVolumeID = appearance;
  DetachFromOwners(c, m_addedModalityMatchings.items, m_addedModalityMatchings);
  for (const auto& [m, end] : m_oldModalityEnds) m->EndVolumeID = end;
  // The matchings taken out go back at the end of the volume's lists, once
  // the detaches above have read its indexes: the sequences below put them
  // where they stood and index each list once, not one matching at a time.
  AppendReleased(v.QuestionMatchings, m_removedQuestionMatchings);
  AppendReleased(v.ModalityMatchings, m_removedModalityMatchings);
  RestoreSequence(v.QuestionMatchings, m_oldQuestionSequence);
  v.ReindexQuestionMatchings();
  RestoreSequence(v.ModalityMatchings, m_oldModalitySequence);
  v.ReindexModalityMatchings();
  // Appended at the end here; the snapshot restored next moves them to their old places, along
  // with the questions and responses pushed back above.
  for (auto& object : m_removedMergings.ReleaseItems())
    if (object) c.ModalityMergings.push_back(std::move(object));
  m_oldOrders.Restore(c);
  // The status it had, not "reconciled": an unreconciled volume stays so.
  v.Status = m_oldStatus;
  m_executed = false;
  CreateCallBackInfo(info);
  return true;
}

// Repeats the recorded changes without searching again for later matchings or followers. It needs
// the campaign in the state Undo left, with the same objects at the same addresses.
bool CCmdUnreconcileVolume::Redo(CallBackInfoPtr& info) {
  if (m_executed) return false;
  CCampaign& c = *m_campaign;
  CVolume& v = *m_volume;
  v.MainVolumeLinkQuestionID = m_newLinkQuestionId;
  // Looked up by merge volume, master and child ID, since the campaign owns the mergings again
  // after Undo. Ownership returns to the command while `items` is left alone, so walking it is
  // sound.
  for (CModalityMerging* merging : m_removedMergings.items)
    m_removedMergings.Own(c.RemoveModalityMerging(merging->MergeVolumeID, merging->MasterModalityID,
                                                  merging->ChildModalityID));
  for (const auto& [r, appearance] : m_newModalityAppearance) r->AppearanceVolumeID = appearance;
  TakeOutModalities(m_removedModalities.items);
  DetachMatchings(v, m_removedModalityMatchings.items, m_removedModalityMatchings);
  for (auto& object : m_addedModalityMatchings.ReleaseItems())
    if (CVolume* owner = object ? c.FindVolume(object->VolumeID) : nullptr)
      owner->AddModalityMatching(std::move(object));
    else if (object)
      m_addedModalityMatchings.Own(std::move(object));  // its volume is gone: still the command's
  for (const auto& [m, end] : m_newModalityEnds) m->EndVolumeID = end;
  DetachMatchings(v, m_removedQuestionMatchings.items, m_removedQuestionMatchings);
  for (auto& object : m_addedQuestionMatchings.ReleaseItems())
    if (CVolume* owner = object ? c.FindVolume(object->VolumeID) : nullptr)
      owner->AddQuestionMatching(std::move(object));
    else if (object)
      m_addedQuestionMatchings.Own(std::move(object));  // its volume is gone: still the command's
  for (const auto& [m, end] : m_newQuestionEnds) m->EndVolumeID = end;
  for (const auto& [q, appearance] : m_newQuestionAppearance) q->AppearanceVolumeID = appearance;
  TakeOutQuestions(m_removedQuestions.items);
  for (const auto& [q, change] : m_indentChanges) q->Indent += change;
  // Comes after the removals and the appearance and indent changes. The snapshot holds neither the
  // removed questions nor the removed responses, so the response lists it writes back are those
  // Execute ended with.
  m_newOrders.Restore(c);
  v.Status = CVolume::kStatusUnreconciled;
  m_executed = true;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdUnreconcileVolume::GetDescription() const {
  return platform::strings::LoadString(IDS_UNRECONCILE_VOLUME_DESCRIPTION);
}

// The wave ID is the one Execute stored, so Undo and Redo report the same wave without looking it
// up again.
void CCmdUnreconcileVolume::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoUnreconcileVolume>();
  record->volumeId = m_volumeId;
  record->waveId = m_waveId;
  info = std::move(record);
}

// ---- Reopen the inheritance of a wave ----

namespace {

// The volumes after `volume` that inherit from it, directly or not.
void CollectDescendants(const CVolume& volume, std::vector<const CVolume*>& out) {
  // Depth first, each inheritor before its own inheritors. The volume passed in is not added, and
  // one without inheritors adds nothing.
  for (const CVolume* inheritor : volume.Inheritors) {
    out.push_back(inheritor);
    CollectDescendants(*inheritor, out);
  }
}

}  // namespace

CCmdReopenWaveInheritance::CCmdReopenWaveInheritance(CCampaign* campaign, std::int32_t waveID)
    : CCmdVirtual(campaign), m_waveId(waveID) {}

// Opens the ends of earlier volumes' matchings that stop just short of this wave, so that they
// reach into it again. An earlier volume counts only if it has descendants in this wave and its
// descendants from the wave's first volume on all belong to it; otherwise other waves would be
// reached too.
bool CCmdReopenWaveInheritance::Execute(CallBackInfoPtr& info) {
  m_oldQuestionEnds.clear();
  m_oldModalityEnds.clear();
  CCampaign* c = m_campaign;
  CWave* wave = c ? c->FindWave(m_waveId) : nullptr;
  if (!wave) {
    SetErrorText("Unable to find the wave.");
    return false;
  }
  // A wave without volumes has nothing to reopen. That counts as success, and with both maps empty
  // Undo and Redo change nothing.
  if (wave->Volumes.empty()) {
    CreateCallBackInfo(info);
    return true;
  }
  const std::int32_t first = wave->Volumes.front()->VolumeID;
  for (const auto& w : c->Waves) {
    for (const auto& owner : w->Volumes) {
      if (!c->IsVolumeBefore(owner->VolumeID, first)) continue;
      std::vector<const CVolume*> later;
      CollectDescendants(*owner, later);
      const bool onlyThisWave = std::all_of(later.begin(), later.end(), [&](const CVolume* d) {
        return c->IsVolumeBefore(d->VolumeID, first) || d->WaveID == m_waveId;
      });
      const bool reachesThisWave = std::any_of(
          later.begin(), later.end(), [&](const CVolume* d) { return d->WaveID == m_waveId; });
      if (!reachesThisWave || !onlyThisWave) continue;
      // Where unreconciling or breaking for the wave's first volume cuts.
      std::int32_t cut = owner->GetLastInheritorBefore(first);
      // -1 means that no inheritor of the owner comes before the wave, so its own matchings would
      // have been cut at the owner itself.
      if (cut == -1) cut = owner->VolumeID;
      // Only an end exactly at the cut is opened. If the cut is volume 2, a matching that ends at
      // 2 becomes open, while one that ended earlier, at 1, keeps its end.
      for (const auto& m : owner->QuestionMatchings)
        if (m->QuestionID != nuvra_wave::kWaveQuestionID && m->EndVolumeID == cut) {
          m_oldQuestionEnds[m.get()] = m->EndVolumeID;
          m->EndVolumeID = nuvra_wave::kOpenEnd;
        }
      for (const auto& m : owner->ModalityMatchings)
        if (m->QuestionID != nuvra_wave::kWaveQuestionID && m->EndVolumeID == cut) {
          m_oldModalityEnds[m.get()] = m->EndVolumeID;
          m->EndVolumeID = nuvra_wave::kOpenEnd;
        }
    }
  }
  CreateCallBackInfo(info);
  return true;
}

bool CCmdReopenWaveInheritance::Undo(CallBackInfoPtr& info) {
  for (const auto& [m, end] : m_oldQuestionEnds) m->EndVolumeID = end;
  for (const auto& [m, end] : m_oldModalityEnds) m->EndVolumeID = end;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdReopenWaveInheritance::Redo(CallBackInfoPtr& info) {
  // The old maps serve here as the list of matchings to open. No map of new ends is needed,
  // because the new end is the same for each of them.
  for (const auto& [m, end] : m_oldQuestionEnds) m->EndVolumeID = nuvra_wave::kOpenEnd;
  for (const auto& [m, end] : m_oldModalityEnds) m->EndVolumeID = nuvra_wave::kOpenEnd;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdReopenWaveInheritance::GetDescription() const {
  return platform::strings::LoadString(IDS_UNRECONCILE_VOLUME_DESCRIPTION);
}

// Uses the same record type as unreconciling a volume, with just the wave filled in, as no single
// volume is concerned.
void CCmdReopenWaveInheritance::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoUnreconcileVolume>();
  record->waveId = m_waveId;
  info = std::move(record);
}

// ---- Remove volume ----

CCmdRemoveVolume::CCmdRemoveVolume(CCampaign* campaign, std::int32_t volumeID, bool keepChapters)
    : CCmdUnreconcileVolume(campaign, volumeID, keepChapters) {}

CCmdRemoveVolume::~CCmdRemoveVolume() = default;

// Run with the successor after Execute and Redo, and with the removed volume on Undo, so kept
// chapters do not name a volume that is out of the campaign.
void CCmdRemoveVolume::SetKeptChaptersAppearance(std::int32_t volumeID) {
  if (!m_keepChapters) return;
  for (CQuestion* q : m_keptChapters) q->AppearanceVolumeID = volumeID;
}

// Takes the volume out of the inheritance and out of its wave, recording the position and the
// inheritors for Undo. The volume's own Ancestor and InheritsFromVolumeID are left as they are:
// Undo reads them to join it to its ancestor again.
void CCmdRemoveVolume::Detach() {
  CCampaign& c = *m_campaign;
  CVolume& v = *m_volume;
  CWave* wave = c.FindWaveOfVolume(v.VolumeID);
  if (!wave) return;
  m_waveId = wave->WaveID;
  m_position = 0;
  while (m_position < static_cast<int>(wave->Volumes.size()) &&
         wave->Volumes[m_position].get() != &v)
    ++m_position;
  if (!v.IsRoot() && v.Ancestor) v.Ancestor->RemoveInheritingVolume(v.VolumeID);
  m_inheritors = v.Inheritors;
  for (CVolume* inheritor : m_inheritors) {
    // Each former inheritor now names itself as its source and has no ancestor. The list was
    // copied first, since the volume's own is cleared below.
    inheritor->InheritsFromVolumeID = inheritor->VolumeID;
    inheritor->Ancestor = nullptr;
  }
  v.Inheritors.clear();
  m_ownedVolume = wave->RemoveVolume(v.VolumeID);
}

// Picks a successor for kept chapters, unreconciles through the base class, then removes what the
// base leaves alone, the wave question's part, and detaches the volume last. The extra removals go
// into the base's held lists and maps, so there is one record to undo.
bool CCmdRemoveVolume::Execute(CallBackInfoPtr& info) {
  if (!m_campaign || !m_volume) {
    SetErrorText("Unable to find the volume.");
    return false;
  }
  CCampaign& c = *m_campaign;
  CVolume& v = *m_volume;
  CWave* wave = c.FindWaveOfVolume(v.VolumeID);
  if (!wave) {
    SetErrorText("Unable to find the wave of the volume.");
    return false;
  }
  // The successor: a later reconciled volume of the wave, else the first
  // volume of the next wave.
  m_successorVolumeId = -1;
  bool after = false;
  for (const auto& other : wave->Volumes) {
    if (other.get() == &v) {
      after = true;
      continue;
    }
    if (after && other->Status == CVolume::kStatusReconciled) {
      m_successorVolumeId = other->VolumeID;
      break;
    }
  }
  if (m_successorVolumeId == -1) {
    for (const auto& next : c.Waves) {
      // Just the wave numbered one higher is considered. From a wave of order 3 it is the one of
      // order 4; if that one is empty, order 5 is not tried and there is no successor.
      if (next->WaveOrder == wave->WaveOrder + 1 && !next->Volumes.empty()) {
        m_successorVolumeId = next->Volumes.front()->VolumeID;
        break;
      }
    }
  }
  m_hasSuccessor = m_successorVolumeId != -1;
  // Settled before the base runs, which reads this flag: with no volume left to take them over,
  // the chapters are removed like other questions.
  if (m_keepChapters && !m_hasSuccessor) m_keepChapters = false;

  CallBackInfoPtr unreconciled;
  if (!CCmdUnreconcileVolume::Execute(unreconciled)) return false;
  SetKeptChaptersAppearance(m_successorVolumeId);

  // The Wave question's matchings go with the volume.
  const std::int32_t waveQuestionID = nuvra_wave::kWaveQuestionID;
  if (v.ModalityMatchings.size() == 1) {
    std::vector<CModalityMatching*> own;
    v.GetQuestionModalityMatchingsAt(v.VolumeID, waveQuestionID, own, false);
    // The lookup can give a matching that another volume owns and this one inherits; that one must
    // stay with its owner.
    if (!own.empty() && own.front()->VolumeID == v.VolumeID) {
      CModalityMatching* m = own.front();
      if (auto object = DetachModalityMatching(v, m)) {
        m_removedModalityMatchings.items.push_back(m);
        m_removedModalityMatchings.Own(std::move(object));
      }
    }
  }
  // The Wave responses that appear in the volume: a response still matched
  // later appears there, the others go. The matching just taken out may have
  // named another wave's response after a duplicate drop.
  if (CQuestion* waveQuestion = c.FindQuestion(waveQuestionID)) {
    const std::vector<CModality*> responses = waveQuestion->Modalities;
    std::vector<CModality*> removed;
    for (CModality* r : responses) {
      if (r->AppearanceVolumeID != v.VolumeID) continue;
      std::int32_t start = -1;
      if (FindLaterResponseMatchingStart(c, r->ModalityID, v.VolumeID, start) && start != -1) {
        m_oldModalityAppearance[r] = r->AppearanceVolumeID;
        r->AppearanceVolumeID = start;
        m_newModalityAppearance[r] = start;
      } else {
        // Appended after the responses the base has recorded, so one Undo gives both groups back.
        m_removedModalities.items.push_back(r);
        removed.push_back(r);
      }
    }
    TakeOutModalities(removed);
    TakeOutMergingsOf(removed);
  }
  bool detachedWaveMatching = false;
  if (v.QuestionMatchings.size() == 1) {
    if (CQuestionMatching* m = v.FindQuestionMatching(waveQuestionID)) {
      auto object = DetachQuestionMatching(v, m);
      m_removedQuestionMatchings.items.push_back(m);
      m_removedQuestionMatchings.Own(std::move(object));
      detachedWaveMatching = true;
    }
  }
  if (CQuestion* waveQuestion = c.FindQuestion(waveQuestionID)) {
    const bool appearsHere = waveQuestion->AppearanceVolumeID == v.VolumeID;
    // Tested after the responses above are out, because the wave question goes only when it has
    // none left, and only if it appeared here or its matching was just taken out.
    if (waveQuestion->Modalities.empty() && (detachedWaveMatching || appearsHere)) {
      m_removedQuestions.items.push_back(waveQuestion);
      TakeOutQuestion(waveQuestion);
    } else if (appearsHere) {
      // It moves to the first volume left that matches it, else the first
      // volume left, whichever wave the removed one was in: earlier waves
      // may have emptied.
      CVolume* matched = nullptr;
      CVolume* any = nullptr;
      for (const auto& w : c.Waves)
        for (const auto& other : w->Volumes) {
          if (other.get() == &v) continue;
          if (!any) any = other.get();
          if (!matched && other->FindQuestionMatching(waveQuestionID)) matched = other.get();
        }
      if (CVolume* to = matched ? matched : any) {
        // The base never records an appearance for the wave question, so this entry holds its true
        // old value, and the base's Undo and Redo write it along with the others.
        m_oldQuestionAppearance[waveQuestion] = waveQuestion->AppearanceVolumeID;
        waveQuestion->AppearanceVolumeID = to->VolumeID;
        m_newQuestionAppearance[waveQuestion] = waveQuestion->AppearanceVolumeID;
      }
    }
  }
  // Replaces the snapshot the base took. That one still lists the wave responses removed since
  // then, and a Redo restoring it would put them back into the question's list. The old snapshot
  // dates from before the first change and still holds.
  m_newOrders.Take(c);
  Detach();
  CreateCallBackInfo(info);
  return true;
}

void CCmdUnreconcileVolume::TakeOutMergingsOf(const std::vector<CModality*>& removed) {
  if (removed.empty()) return;
  // A merging goes if either side is gone. With response 7 removed, one that has 7 as its master
  // and one that has 7 as its child both leave.
  std::set<std::int32_t> gone;
  for (CModality* r : removed) gone.insert(r->ModalityID);
  CCampaign& c = *m_campaign;
  std::vector<CModalityMerging*> orphans;
  for (const auto& merging : c.ModalityMergings)
    if (merging && (gone.count(merging->MasterModalityID) || gone.count(merging->ChildModalityID)))
      orphans.push_back(merging.get());
  // Collected first and removed in a second loop, since each removal changes the list the first
  // loop walks.
  for (CModalityMerging* merging : orphans) {
    m_removedMergings.items.push_back(merging);
    m_removedMergings.Own(
        c.RemoveModalityMerging(merging->MergeVolumeID, merging->MasterModalityID, merging->ChildModalityID));
  }
}

// The reverse of Execute: the volume returns to its wave and its inheritance first, then the base
// gives its contents back. The base looks up owners of matchings through the campaign, and the
// inheritors should be joined again by then.
bool CCmdRemoveVolume::Undo(CallBackInfoPtr& info) {
  CWave* wave = m_campaign->FindWave(m_waveId);
  if (!wave || !m_ownedVolume) return false;
  CVolume& v = *m_volume;
  // The position is capped at the wave's present size, so the insertion stays inside the list.
  wave->Volumes.insert(wave->Volumes.begin() + std::min<int>(m_position, static_cast<int>(wave->Volumes.size())),
                       std::move(m_ownedVolume));
  v.Wave = wave;
  if (!v.IsRoot() && v.Ancestor) v.Ancestor->AddInheritingVolume(&v);
  for (auto it = m_inheritors.rbegin(); it != m_inheritors.rend(); ++it) {
    (*it)->Ancestor = &v;
    (*it)->InheritsFromVolumeID = v.VolumeID;
  }
  v.Inheritors = m_inheritors;
  SetKeptChaptersAppearance(v.VolumeID);
  CallBackInfoPtr unreconciled;
  if (!CCmdUnreconcileVolume::Undo(unreconciled)) return false;
  CreateCallBackInfo(info);
  return true;
}

// Base first and Detach last, in the order of Execute. Detach records position, inheritors and
// ownership anew, which the next Undo relies on.
bool CCmdRemoveVolume::Redo(CallBackInfoPtr& info) {
  CallBackInfoPtr unreconciled;
  if (!CCmdUnreconcileVolume::Redo(unreconciled)) return false;
  SetKeptChaptersAppearance(m_successorVolumeId);
  Detach();
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdRemoveVolume::GetDescription() const {
  return platform::strings::LoadString(IDS_REMOVE_VOLUME_DESCRIPTION);
}

void CCmdRemoveVolume::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoRemoveVolume>();
  record->volumeId = m_volumeId;
  record->waveId = m_waveId;
  info = std::move(record);
}

// ---- Remove wave ----

CCmdRemoveWave::CCmdRemoveWave(CCampaign* campaign, std::int32_t waveID)
    : CCmdVirtual(campaign), m_waveId(waveID) {}

CCmdRemoveWave::~CCmdRemoveWave() = default;

// The maps are keyed by wave pointer, so the waves must be the same objects as when they were
// recorded. Sorting follows because the list's order has to agree with the numbers.
void CCmdRemoveWave::SetOrders(const std::map<CWave*, std::int32_t>& orders) {
  for (const auto& [wave, order] : orders) wave->WaveOrder = order;
  m_campaign->SortWavesByOrder();
}

// Clears the deletion marks that name this wave. Both fields are reset together, and Undo sets
// both again from the same two lists.
void CCmdRemoveWave::ClearDeletions() {
  for (CModality* r : m_restoredModalities) {
    r->DeletionWaveID = nuvra_wave::kOpenEnd;
    r->IsDeleted = 0;
  }
  for (CQuestion* q : m_restoredQuestions) {
    q->DeletionWaveID = nuvra_wave::kOpenEnd;
    q->IsDeleted = 0;
  }
}

bool CCmdRemoveWave::Execute(CallBackInfoPtr& info) {
  CCampaign& c = *m_campaign;
  m_wave = c.FindWave(m_waveId);
  if (!m_wave) {
    SetErrorText("Unable to find the wave.");
    return false;
  }
  // A wave that still holds volumes is refused before anything is changed; each volume has to be
  // removed by its own command first. The message is cut to fit the buffer if the wave's name is
  // very long.
  if (!m_wave->Volumes.empty()) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "The wave '%s' contains %d volume(s) and cannot be deleted without deleting the "
                  "volumes first.",
                  m_wave->Name.c_str(), static_cast<int>(m_wave->Volumes.size()));
    SetErrorText(text);
    return false;
  }
  for (auto it = c.Modalities.rbegin(); it != c.Modalities.rend(); ++it) {
    CModality* r = it->get();
    // Takes responses marked as deleted in this very wave. Once the wave is gone that mark would
    // name a wave the campaign no longer has. The wave question and its responses are left alone.
    if (r->QuestionID != nuvra_wave::kWaveQuestionID && r->IsDeleted && r->DeletionWaveID == m_waveId)
      m_restoredModalities.push_back(r);
  }
  for (auto it = c.Questions.rbegin(); it != c.Questions.rend(); ++it) {
    CQuestion* q = it->get();
    if (q->QuestionID != nuvra_wave::kWaveQuestionID && q->IsDeleted && q->DeletionWaveID == m_waveId)
      m_restoredQuestions.push_back(q);
  }
  ClearDeletions();
  m_oldMaxWaveOrder = c.MaxWaveOrder;
  // Read before the removal, so the map includes the wave itself; the new orders are read after it
  // and list the remaining waves alone.
  for (const auto& wave : c.Waves) m_oldWaveOrders[wave.get()] = wave->WaveOrder;
  m_removedWave = c.RemoveWave(m_waveId);
  for (const auto& wave : c.Waves) m_newWaveOrders[wave.get()] = wave->WaveOrder;
  m_executed = true;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdRemoveWave::Undo(CallBackInfoPtr& info) {
  if (!m_executed || !m_removedWave) return false;
  CCampaign& c = *m_campaign;
  m_removedWave->Campaign = &c;
  // Appended at the end; SetOrders then writes the old numbers and sorts the wave into its place,
  // so it has to be in the list first.
  c.Waves.push_back(std::move(m_removedWave));
  SetOrders(m_oldWaveOrders);
  c.MaxWaveOrder = m_oldMaxWaveOrder;
  for (CModality* r : m_restoredModalities) {
    r->DeletionWaveID = m_waveId;
    r->IsDeleted = 1;
  }
  for (CQuestion* q : m_restoredQuestions) {
    q->DeletionWaveID = m_waveId;
    q->IsDeleted = 1;
  }
  m_executed = false;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdRemoveWave::Redo(CallBackInfoPtr& info) {
  if (m_executed) return false;
  CCampaign& c = *m_campaign;
  ClearDeletions();
  m_removedWave = c.RemoveWave(m_waveId);
  // The new orders are applied only once the wave is out of the list.
  if (!m_removedWave) return false;
  SetOrders(m_newWaveOrders);
  m_executed = true;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdRemoveWave::GetDescription() const {
  return platform::strings::LoadString(IDS_REMOVE_WAVE_DESCRIPTION);
}

void CCmdRemoveWave::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoRemoveWave>();
  record->waveId = m_waveId;
  info = std::move(record);
}

}  // namespace tide
