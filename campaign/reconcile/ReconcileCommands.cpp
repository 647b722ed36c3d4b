/*
 * Each command does its work in Execute, remembers the state it replaced, and then lets Undo and
 * Redo swap between the two states without working the change out again. Model objects are shared
 * through raw pointers whose ownership moves: the campaign owns what a command added while the
 * command is done, and the command owns it while undone, so the destructors look at that state
 * before they delete. Execute has to come first, then Undo and Redo in turn, because each relies
 * on the pointers and saved values the previous one left. Every successful step ends by building a
 * callback record for the views.
 */
#include "campaign/reconcile/ReconcileCommands.h"

#include <algorithm>
#include <set>
#include <type_traits>
#include <unordered_map>

#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "platform/strings/StringTable.h"

namespace tide {

using nuvra_wave::CCampaign;
using nuvra_wave::CModality;
using nuvra_wave::CVolume;
using nuvra_wave::CWave;

namespace {
constexpr unsigned IDS_WAVE_SHORTCUT = 63129;
constexpr unsigned IDS_WAVE_RESPONSE = 63128;
}  // namespace

// ---- Reconcile wave ----

CCmdReconcileWave::CCmdReconcileWave(const SReconcileContext& context, CWave* wave,
                                     bool useCaptionLibraries, bool interactive,
                                     const SUnattendedOptions* unattended, std::atomic<int>* progressCounter,
                                     bool keepSourceIds, bool unmatchedOnly)
    : CCmdVirtual(context.campaign),
      m_context(context),
      m_wave(wave),
      m_useCaptionLibraries(useCaptionLibraries),
      m_interactive(interactive),
      m_unattended(unattended),
      m_progressCounter(progressCounter),
      m_keepSourceIds(keepSourceIds),
      m_unmatchedOnly(unmatchedOnly) {}

// The cast on the null wave is needed: a bare nullptr would fit both the CWave pointer and the
// std::function parameter, and the delegated call would be ambiguous. Execute fills in the wave
// from the getter later.
CCmdReconcileWave::CCmdReconcileWave(const SReconcileContext& context, WaveGetter getter,
                                     bool useCaptionLibraries, bool interactive,
                                     const SUnattendedOptions* unattended, std::atomic<int>* progressCounter,
                                     bool keepSourceIds, bool unmatchedOnly)
    : CCmdReconcileWave(context, static_cast<CWave*>(nullptr), useCaptionLibraries, interactive,
                        unattended, progressCounter, keepSourceIds, unmatchedOnly) {
  m_getter = std::move(getter);
}

// The records hold raw pointers, and what they own depends on the command's state. While undone,
// the added objects are out of the campaign and belong here; while done, the removed matchings do.
// Deleting the wrong half would free objects the campaign still uses. After a failed run m_done is
// empty and nothing is freed.
CCmdReconcileWave::~CCmdReconcileWave() {
  for (auto& [volumeID, record] : m_done) {
    if (m_undone) DeleteAddedObjects(*record);
    else DeleteRemovedMatchings(*record);
  }
}

// Rolls back a failed run from its partial records, last volume first, in the same direction as
// Undo.
void CCmdReconcileWave::TakeBack(ReconcileRecords& done) {
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    // UndoVolumeRecord needs somewhere to write its redo data, but a failed run is never redone,
    // so this record is dropped on each pass.
    auto redo = std::make_unique<VolumeReconciliationRecord>();
    UndoVolumeRecord(*m_campaign, it->first, *it->second, *redo);
  }
  RestoreSequences();
  // Freed only after all volumes are undone and the lists are back in order, so neither step meets
  // a deleted object.
  for (auto& [volumeID, record] : done) DeleteAddedObjects(*record);
  done.clear();
}

namespace {

// The set doubles as the visited mark: a volume already in it ends the recursion, so one reached
// by two paths is collected once and a loop in the links cannot run forever.
void CollectWithInheritors(CVolume& volume, std::set<CVolume*>& out) {
  if (!out.insert(&volume).second) return;
  for (CVolume* inheritor : volume.Inheritors) CollectWithInheritors(*inheritor, out);
}

// The list back in `sequence`'s order, anything it does not name after.
template <class T>
void PutInSequence(std::vector<std::unique_ptr<T>>& list, const std::vector<T*>& sequence) {
  // Ranks are looked up by address only, so a pointer in the sequence that is no longer in the
  // list is simply never matched. For sequence A, B, C and list C, X, A the ranks are 2, 3 and 0,
  // which gives A, C, X.
  std::unordered_map<const T*, std::size_t> rank;
  rank.reserve(sequence.size());
  for (std::size_t i = 0; i < sequence.size(); ++i) rank.emplace(sequence[i], i);
  const auto rankOf = [&](const std::unique_ptr<T>& m) {
    const auto it = rank.find(m.get());
    // An unnamed entry gets a rank one past the last named one, so it sorts behind them all.
    return it == rank.end() ? sequence.size() : it->second;
  };
  // A list already in order is left alone, which saves moving its elements.
  if (std::is_sorted(list.begin(), list.end(), [&](const auto& a, const auto& b) { return rankOf(a) < rankOf(b); }))
    return;
  // The sort must be stable: all unnamed entries share one rank and would otherwise lose their
  // order among themselves.
  std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return rankOf(a) < rankOf(b); });
}

}  // namespace

// Has to run before ReconcileWave touches any list. It covers inheritors outside the wave too,
// because Execute repairs matchings in those volumes as well.
void CCmdReconcileWave::TakeSequences() {
  m_sequences.clear();
  std::set<CVolume*> volumes;
  for (const auto& volume : m_wave->Volumes) CollectWithInheritors(*volume, volumes);
  for (CVolume* volume : volumes) {
    SSequence& sequence = m_sequences[volume->VolumeID];
    for (const auto& m : volume->QuestionMatchings) sequence.questions.push_back(m.get());
    for (const auto& m : volume->ModalityMatchings) sequence.responses.push_back(m.get());
  }
}

// Expects the removed matchings to be back in their lists already, so it is called after the
// volume records are undone. The vectors are sorted directly, not through the volume's add and
// remove methods, so each list is reindexed straight afterwards. A volume that can no longer be
// found is skipped.
void CCmdReconcileWave::RestoreSequences() {
  for (const auto& [volumeID, sequence] : m_sequences) {
    CVolume* volume = m_campaign->FindVolume(volumeID);
    if (!volume) continue;
    PutInSequence(volume->QuestionMatchings, sequence.questions);
    volume->ReindexQuestionMatchings();
    PutInSequence(volume->ModalityMatchings, sequence.responses);
    volume->ReindexModalityMatchings();
  }
}

// Runs the reconciliation, then repairs the volumes inheriting from each reconciled one and folds
// those changes into the same record, so that one Undo covers both. Records collect in a local
// variable and reach m_done only on success.
bool CCmdReconcileWave::Execute(CallBackInfoPtr& info) {
  if (m_getter) m_wave = m_getter(*this);
  if (!m_wave) {
    SetErrorText("Unable to retrieve the wave.");
    return false;
  }
  m_reportText.clear();
  TakeSequences();
  ReconcileRecords done;
  if (!ReconcileWave(m_context, m_wave->WaveID, done, m_reportText, m_useCaptionLibraries,
                     m_interactive, m_unattended, m_progressCounter, m_keepSourceIds,
                     m_unmatchedOnly)) {
    SetErrorText(m_reportText);
    // The campaign goes back to how it was before the run, so nothing half
    // done stays without a record.
    TakeBack(done);
    return false;
  }
  for (auto& [volumeID, record] : done) {
    CVolume* v = m_campaign->FindVolume(volumeID);
    if (!v) continue;
    // The questions that gained a matching in this run. The check below is limited to them only
    // when m_unmatchedOnly is set; otherwise it gets no filter.
    std::set<std::int32_t> filter;
    for (const nuvra_wave::CQuestionMatching* m : record->addedQuestionMatchings)
      filter.insert(m->QuestionID);
    // Walks a copy of the inheritor list, so a change to the original during the repairs cannot
    // invalidate the loop.
    for (CVolume* inheritor : std::vector<CVolume*>(v->Inheritors)) {
      SMatchingRepair first, second;
      RepairInheritorMatchingsBySource(*v, *inheritor, first);
      CheckInheritorMatchings(*m_campaign, m_context.settings.ngram, *v, *inheritor, second, true, true,
                              m_unmatchedOnly ? &filter : nullptr);
      record->removedQuestionMatchings.insert(record->removedQuestionMatchings.end(),
                                              first.removedQuestions.begin(), first.removedQuestions.end());
      record->removedModalityMatchings.insert(record->removedModalityMatchings.end(),
                                              first.removedResponses.begin(), first.removedResponses.end());
      // Old ends use emplace, which keeps the first value stored, while new ends are assigned,
      // which keeps the last. If an end goes from 5 to 3 in the first repair and from 3 to 4 in
      // the second, the record holds old 5 and new 4, and the passing 3 is forgotten. Swapping the
      // order of the two passes here would save the wrong ends.
      for (auto& [m, end] : first.questionBefore) record->oldQuestionMatchingEnds.emplace(m, end);
      for (auto& [m, end] : second.questionBefore) record->oldQuestionMatchingEnds.emplace(m, end);
      for (auto& [m, end] : first.questionAfter) record->newQuestionMatchingEnds[m] = end;
      for (auto& [m, end] : second.questionAfter) record->newQuestionMatchingEnds[m] = end;
      for (auto& [m, end] : first.responseBefore) record->oldModalityMatchingEnds.emplace(m, end);
      for (auto& [m, end] : second.responseBefore) record->oldModalityMatchingEnds.emplace(m, end);
      for (auto& [m, end] : first.responseAfter) record->newModalityMatchingEnds[m] = end;
      for (auto& [m, end] : second.responseAfter) record->newModalityMatchingEnds[m] = end;
    }
  }
  m_done = std::move(done);
  // Done after the inheritor repairs, when the records have their final content.
  for (auto& [volumeID, record] : m_done) {
    SplitAddedCaptions(*record);
    TakeAddedKeys(*record);
  }
  m_redo.clear();
  // Undo dereferences the redo record of each volume, so an empty one must exist for every key in
  // m_done.
  for (const auto& entry : m_done) m_redo[entry.first] = std::make_unique<VolumeReconciliationRecord>();
  m_undone = false;
  CreateCallBackInfo(info);
  return true;
}

// Goes through the volumes in the opposite order to Redo and fills m_redo on the way. The lists
// are put in sequence last, once all matchings are back in them.
bool CCmdReconcileWave::Undo(CallBackInfoPtr& info) {
  for (auto it = m_done.rbegin(); it != m_done.rend(); ++it)
    UndoVolumeRecord(*m_campaign, it->first, *it->second, *m_redo[it->first]);
  RestoreSequences();
  m_undone = true;
  CreateCallBackInfo(info);
  return true;
}

// Replays what the last Undo wrote into m_redo; the reconciliation itself is not run again, so the
// result and the report stay the same.
bool CCmdReconcileWave::Redo(CallBackInfoPtr& info) {
  for (auto& [volumeID, record] : m_redo) RedoVolumeRecord(*m_campaign, volumeID, *record);
  m_undone = false;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdReconcileWave::GetDescription() const {
  return platform::strings::LoadString(IDS_RECONCILE_WAVE_DESCRIPTION);
}

// Hands out pointers into this command, so the callback record must not outlive it. A wave id of
// -1 means no wave was set.
void CCmdReconcileWave::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoReconcileWave>();
  record->records = &m_done;
  record->waveId = m_wave ? m_wave->WaveID : -1;
  record->reportText = &m_reportText;
  info = std::move(record);
}

// ---- New wave ----

CCmdNewWave::CCmdNewWave(CCampaign* campaign, std::int32_t waveOrder, std::string name,
                         std::string description, nuvra_wave::SOleDate start,
                         nuvra_wave::SOleDate midpoint, nuvra_wave::SOleDate end)
    : CCmdVirtual(campaign),
      m_insertMode(waveOrder >= 0),
      m_waveOrder(waveOrder),
      m_name(std::move(name)),
      m_description(std::move(description)),
      m_start(start),
      m_midpoint(midpoint),
      m_end(end) {}

// While the command is done the volumes own the copied matchings, so they are deleted only when
// undone. The removed wave is held by m_owned and goes by itself.
CCmdNewWave::~CCmdNewWave() {
  if (!m_undone) return;
  for (auto* m : m_addedQuestionMatchings) delete m;
  for (auto* m : m_addedModalityMatchings) delete m;
}

// Writes the saved orders back, then sorts, since the wave list has to follow them. The maximum is
// recounted from zero because it may have to go down as well as up. All waves in the map must
// still exist; the new one is only in the map that Redo uses, and by then it is back in the
// campaign.
void CCmdNewWave::SetOrders(const std::map<CWave*, std::int32_t>& orders) {
  for (const auto& [wave, order] : orders) wave->WaveOrder = order;
  m_campaign->SortWavesByOrder();
  m_campaign->MaxWaveOrder = 0;
  for (const auto& w : m_campaign->Waves) m_campaign->MaxWaveOrder = std::max(m_campaign->MaxWaveOrder, w->WaveOrder);
}

// Separates the wave that will follow the new one from the volumes before it. Each matching that
// runs across the boundary is split in two, and the inheritance links over the boundary are cut.
// Without a following wave there is nothing to split and the new wave simply goes last.
void CCmdNewWave::PrepareInsertion() {
  m_followingWave = nullptr;
  // Takes the first wave in list order that is at or past the requested place. With orders 1, 2, 3
  // and a requested 2, that is the wave now at 2.
  for (const auto& w : m_campaign->Waves)
    if (w->WaveOrder >= m_waveOrder) {
      m_followingWave = w.get();
      break;
    }
  if (!m_followingWave) return;
  for (const auto& owned : m_followingWave->Volumes) {
    CVolume& v = *owned;
    // A root volume inherits from nothing, so no matching or link crosses into it.
    if (v.IsRoot()) continue;
    std::set<nuvra_wave::CModalityMatching*> responses;
    v.CollectModalityMatchingsAt(v.VolumeID, responses);
    for (auto* m : responses) {
      // The Wave question is left out, and so are matchings that do not start before this volume,
      // as they have no earlier part to separate.
      if (m->QuestionID == nuvra_wave::kWaveQuestionID || !m_campaign->IsVolumeBefore(m->StartVolumeID, v.VolumeID))
        continue;
      // The copy is made before the original is shortened, so it keeps the old end. For a volume
      // 12 inheriting from 11, a matching from 10 to 14 becomes 10 to 11, and the copy covers 12
      // to 14.
      auto copy = std::make_unique<nuvra_wave::CModalityMatching>(*m);
      copy->VolumeID = copy->StartVolumeID = v.VolumeID;
      m_addedModalityMatchings.push_back(copy.get());
      v.AddModalityMatching(std::move(copy));
      // Should a matching be cut more than once, emplace keeps its very first end for Undo, and
      // the assignment below keeps its last end for Redo.
      m_oldModalityEnds.emplace(m, m->EndVolumeID);
      m->EndVolumeID = v.InheritsFromVolumeID;
      m_newModalityEnds[m] = m->EndVolumeID;
    }
    std::set<nuvra_wave::CQuestionMatching*> questions;
    v.CollectQuestionMatchingsAt(v.VolumeID, questions);
    for (auto* m : questions) {
      if (m->QuestionID == nuvra_wave::kWaveQuestionID || !m_campaign->IsVolumeBefore(m->StartVolumeID, v.VolumeID))
        continue;
      // Question matchings are split in the same way as the modality matchings above.
      auto copy = std::make_unique<nuvra_wave::CQuestionMatching>(*m);
      copy->VolumeID = copy->StartVolumeID = v.VolumeID;
      m_addedQuestionMatchings.push_back(copy.get());
      v.AddQuestionMatching(std::move(copy));
      m_oldQuestionEnds.emplace(m, m->EndVolumeID);
      m->EndVolumeID = v.InheritsFromVolumeID;
      m_newQuestionEnds[m] = m->EndVolumeID;
    }
    // Only noted here and cut after the loop, so every volume is examined with the inheritance
    // links still whole.
    if (v.Ancestor) m_cutLinks.push_back({&v, v.Ancestor});
  }
  CutLinks();
}

// Turns each noted volume into a root by making it inherit from itself. It works from m_cutLinks
// rather than from the volume's own pointer, so Redo can call it again after Undo has restored the
// links.
void CCmdNewWave::CutLinks() {
  for (const SLink& link : m_cutLinks) {
    link.ancestor->RemoveInheritingVolume(link.volume->VolumeID);
    link.volume->Ancestor = nullptr;
    link.volume->InheritsFromVolumeID = link.volume->VolumeID;
  }
}

// Saves the old orders and the highest id before anything changes, since Undo puts back exactly
// these.
bool CCmdNewWave::Execute(CallBackInfoPtr& info) {
  m_oldWaveOrders.clear();
  for (const auto& w : m_campaign->Waves) m_oldWaveOrders[w.get()] = w->WaveOrder;
  m_oldMaxWaveID = m_campaign->MaxWaveID;
  m_waveId = m_campaign->MaxWaveID + 1;
  if (!m_insertMode) m_waveOrder = m_campaign->MaxWaveOrder + 1;
  // Must come before the wave is added: the new wave has the requested order itself and could be
  // taken for its own following wave.
  if (m_insertMode) PrepareInsertion();
  auto wave = std::make_unique<CWave>();
  wave->WaveID = m_waveId;
  wave->WaveOrder = m_waveOrder;
  wave->Name = m_name;
  wave->Description = m_description;
  wave->WaveStart = m_start;
  wave->WaveMidpoint = m_midpoint;
  wave->WaveEnd = m_end;
  m_newWave = wave.get();
  if (m_insertMode) m_campaign->InsertWave(std::move(wave));
  else m_campaign->AddWave(std::move(wave));
  m_newWaveOrders.clear();
  // Read back from the campaign instead of computed, so that any renumbering done while inserting
  // is part of what Redo restores.
  for (const auto& w : m_campaign->Waves) m_newWaveOrders[w.get()] = w->WaveOrder;
  m_undone = false;
  CreateCallBackInfo(info);
  return true;
}

// Takes the wave out and keeps it alive in m_owned, because the order maps and callback records
// refer to it by address.
bool CCmdNewWave::Undo(CallBackInfoPtr& info) {
  if (!m_newWave) return false;
  std::unique_ptr<CWave> wave = m_campaign->RemoveWave(m_waveId);
  if (!wave) return false;
  m_owned = std::move(wave);
  // The command owns its copies again.
  for (auto& m : m_campaign->DetachModalityMatchings(m_addedModalityMatchings)) static_cast<void>(m.release());
  // Releasing drops the smart pointers without deleting. The raw pointers remain in the m_added
  // lists, from which Redo hands them back and the destructor frees them.
  for (auto& m : m_campaign->DetachQuestionMatchings(m_addedQuestionMatchings)) static_cast<void>(m.release());
  for (const auto& [m, end] : m_oldQuestionEnds) m->EndVolumeID = end;
  for (const auto& [m, end] : m_oldModalityEnds) m->EndVolumeID = end;
  // CutLinks cleared the volume's own ancestor pointer and id, so both are rebuilt from the saved
  // link, along with the ancestor's list of inheritors.
  for (const SLink& link : m_cutLinks) {
    link.volume->InheritsFromVolumeID = link.ancestor->VolumeID;
    link.volume->Ancestor = link.ancestor;
    link.ancestor->AddInheritingVolume(link.volume);
  }
  SetOrders(m_oldWaveOrders);
  // With the highest id back at its old value, the next new wave gets the id this one had.
  m_campaign->MaxWaveID = m_oldMaxWaveID;
  m_undone = true;
  CreateCallBackInfo(info);
  return true;
}

// Needs a wave held by a previous Undo. The same objects go back in, so pointers saved by Execute
// stay valid and nothing is split a second time.
bool CCmdNewWave::Redo(CallBackInfoPtr& info) {
  if (!m_newWave || !m_owned) return false;
  if (m_insertMode) {
    for (auto* m : m_addedQuestionMatchings)
      if (CVolume* v = m_campaign->FindVolume(m->VolumeID))
        v->AddQuestionMatching(std::unique_ptr<nuvra_wave::CQuestionMatching>(m));
    for (auto* m : m_addedModalityMatchings)
      if (CVolume* v = m_campaign->FindVolume(m->VolumeID))
        v->AddModalityMatching(std::unique_ptr<nuvra_wave::CModalityMatching>(m));
    for (const auto& [m, end] : m_newQuestionEnds) m->EndVolumeID = end;
    for (const auto& [m, end] : m_newModalityEnds) m->EndVolumeID = end;
    CutLinks();
    m_campaign->InsertWave(std::move(m_owned));
  } else {
    m_campaign->AddWave(std::move(m_owned));
  }
  // The saved map also contains the new wave, so its order is set again here with the others.
  SetOrders(m_newWaveOrders);
  m_undone = false;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdNewWave::GetDescription() const {
  return platform::strings::LoadString(IDS_NEW_WAVE_DESCRIPTION);
}

// The wave pointer stays usable after Undo, as the command holds the wave then. The following wave
// is null when the new one was appended.
void CCmdNewWave::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoNewWave>();
  record->wave = m_newWave;
  record->followingWave = m_followingWave;
  info = std::move(record);
}

// ---- New volume ----

CCmdNewVolume::CCmdNewVolume(CCampaign* campaign, CWave* wave, SNewVolumeValues values)
    : CCmdVirtual(campaign), m_wave(wave), m_values(std::move(values)) {}

CCmdNewVolume::CCmdNewVolume(CCampaign* campaign, WaveGetter getter, SNewVolumeValues values)
    : CCmdVirtual(campaign), m_getter(std::move(getter)), m_values(std::move(values)) {}

CCmdNewVolume::~CCmdNewVolume() = default;

// Connects both directions, the volume to its ancestor and the ancestor's list to the volume. It
// finds the ancestor by InheritsFromVolumeID, so that id must be set first. If no such volume
// exists, the id stays but no link is made.
void CCmdNewVolume::Link() {
  CVolume& v = *m_newVolume;
  if (v.IsRoot()) return;
  if (CVolume* ancestor = m_campaign->FindVolume(v.InheritsFromVolumeID)) {
    v.Ancestor = ancestor;
    ancestor->AddInheritingVolume(&v);
  }
}

bool CCmdNewVolume::Execute(CallBackInfoPtr& info) {
  if (m_getter) m_wave = m_getter(*this);
  if (!m_wave) {
    SetErrorText("Unable to retrieve the wave.");
    return false;
  }
  m_volumeId = m_campaign->GetMaxVolumeID() + 1;
  auto volume = std::make_unique<CVolume>();
  CVolume& v = *volume;
  v.VolumeID = m_volumeId;
  v.Name = m_values.name;
  v.WaveID = m_wave->WaveID;
  // An ancestor id of -1 makes a root, which is expressed as a volume inheriting from itself: new
  // volume 8 without an ancestor gets 8 here, and with ancestor 5 it gets 5.
  v.InheritsFromVolumeID = m_values.ancestorId == -1 ? m_volumeId : m_values.ancestorId;
  v.SourceType = m_values.sourceType;
  v.IsMatchingStrict = m_values.strict;
  v.QuestionMatchingMethods = m_values.questionMethods;
  v.ResponseMatchingMethods = m_values.responseMethods;
  // The first volume of a wave becomes its main one. This has to be read before AddVolume, when
  // the list does not yet contain the new volume.
  v.IsMainVolume = m_wave->Volumes.empty() ? 1 : 0;
  v.MetaData = m_values.questionSource;
  v.CaseData = m_values.interviewSource;
  v.InterviewMergeMethod = m_values.interviewMergeMethod;
  v.MainVolumeLinkQuestionID = m_values.mainVolumeLinkQuestionId;
  v.ThisVolumeLinkQuestionID = m_values.thisVolumeLinkQuestionId;
  v.CaseSensitiveMatching = m_values.caseSensitive;
  v.MatchUsingAncestorValues = m_values.ancestorValues;
  v.AddNoNewQuestions = m_values.noNewQuestions;
  // Without a selection the list keeps its default, even if the values carry selected ids.
  if (m_values.selective) v.ReconciliationSourceQuestionIDs = m_values.selectedSourceIds;
  v.Status = CVolume::kStatusUnreconciled;
  m_newVolume = volume.get();
  Link();
  m_wave->AddVolume(std::move(volume));
  m_undone = false;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdNewVolume::Undo(CallBackInfoPtr& info) {
  if (!m_newVolume) return false;
  // Only the pointers are cleared; InheritsFromVolumeID stays on the volume so that Link can find
  // the ancestor again on Redo.
  if (m_newVolume->Ancestor) {
    m_newVolume->Ancestor->RemoveInheritingVolume(m_newVolume->VolumeID);
    m_newVolume->Ancestor = nullptr;
  }
  m_owned = m_wave->RemoveVolume(m_newVolume->VolumeID);
  if (!m_owned) {
    m_undone = false;
    return false;
  }
  m_undone = true;
  CreateCallBackInfo(info);
  return true;
}

// Puts the very same volume object back, so the pointer from GetNewVolume remains good across Undo
// and Redo.
bool CCmdNewVolume::Redo(CallBackInfoPtr& info) {
  if (!m_owned) return false;
  m_wave->AddVolume(std::move(m_owned));
  Link();
  m_undone = false;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdNewVolume::GetDescription() const {
  return platform::strings::LoadString(IDS_NEW_VOLUME_DESCRIPTION);
}

void CCmdNewVolume::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoNewVolume>();
  record->volumeId = m_volumeId;
  record->volume = m_newVolume;
  info = std::move(record);
}

// ---- Placeholders ----

CCmdPlaceHolder::CCmdPlaceHolder(unsigned descriptionId, const nuvra_wave::SGuid& group)
    : CCmdVirtual(nullptr), m_descriptionId(descriptionId) {
  groupGuid = group;
}

// The callback record is the only result. CreateCallBackInfo is virtual, so a derived placeholder
// changes what the views receive without overriding Execute, Undo or Redo.
bool CCmdPlaceHolder::Execute(CallBackInfoPtr& info) {
  CreateCallBackInfo(info);
  return true;
}
bool CCmdPlaceHolder::Undo(CallBackInfoPtr& info) {
  CreateCallBackInfo(info);
  return true;
}
bool CCmdPlaceHolder::Redo(CallBackInfoPtr& info) {
  CreateCallBackInfo(info);
  return true;
}
std::string CCmdPlaceHolder::GetDescription() const {
  return platform::strings::LoadString(m_descriptionId);
}
void CCmdPlaceHolder::CreateCallBackInfo(CallBackInfoPtr& info) {
  info = std::make_unique<CCallBackInfoFixAllPlaceHolderCmd>();
}
void CCmdNewVolumePlaceHolder::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoNewVolumePlaceHolder>();
  record->volumeId = volumeId;
  info = std::move(record);
}

// ---- The Wave question ----

void CCmdBaseAnalyseMatching::SaveWaveResponseOrders(ModalityOrders& orders) const {
  // Before the first wave has data there may be no Wave question; the map then stays empty and
  // restoring it does nothing.
  nuvra_wave::CQuestion* q = m_campaign->FindQuestion(nuvra_wave::kWaveQuestionID);
  if (!q) return;
  for (CModality* r : q->Modalities) orders.emplace(r, r->ModalityOrder);
}

// Numbers the Wave question's responses by the position of their wave in the campaign's list,
// starting at 1. A response belongs to a wave when it first appears in that wave's main volume. A
// wave without a main volume is skipped but still uses up its number: if the second of three waves
// has none, the others get 1 and 3.
void CCmdBaseAnalyseMatching::CorrectWaveResponseOrder() {
  nuvra_wave::CQuestion* q = m_campaign->FindQuestion(nuvra_wave::kWaveQuestionID);
  if (!q) return;
  for (std::size_t i = 0; i < m_campaign->Waves.size(); ++i) {
    const CWave& wave = *m_campaign->Waves[i];
    int main = wave.GetMainVolumeIndex();
    if (main < 0) continue;
    const std::int32_t volumeID = wave.Volumes[main]->VolumeID;
    for (CModality* r : q->Modalities)
      if (r->AppearanceVolumeID == volumeID) {
        r->ModalityOrder = static_cast<std::int32_t>(i) + 1;
        break;
      }
  }
}

// Writes through the saved pointers, so every modality in the map must be alive.
void CCmdBaseAnalyseMatching::RestoreSavedModalityOrders(const ModalityOrders& orders) {
  for (const auto& [r, order] : orders) r->ModalityOrder = order;
}

CCmdAddVolAnalyseMatching::CCmdAddVolAnalyseMatching(CCampaign* campaign, CVolume* volume,
                                                     std::int32_t language)
    : CCmdBaseAnalyseMatching(campaign), m_volume(volume), m_language(language) {}

CCmdAddVolAnalyseMatching::CCmdAddVolAnalyseMatching(CCampaign* campaign, VolumeGetter getter,
                                                     std::int32_t language)
    : CCmdBaseAnalyseMatching(campaign), m_getter(std::move(getter)), m_language(language) {}

// The four objects belong to the command only after an Undo took them out. The question may be
// null because it already existed, and deleting null does nothing.
CCmdAddVolAnalyseMatching::~CCmdAddVolAnalyseMatching() {
  if (!m_owned) return;
  delete m_responseMatching;
  delete m_response;
  delete m_questionMatching;
  delete m_waveQuestion;
}

bool CCmdAddVolAnalyseMatching::Execute(CallBackInfoPtr& info) {
  if (m_getter) m_volume = m_getter(*this);
  if (!m_volume) {
    SetErrorText("Unable to retrieve the volume.");
    return false;
  }
  // Taken before a response is created, so the new one is not in m_before and Undo changes only
  // responses that existed earlier.
  SaveWaveResponseOrders(m_before);
  CWave* wave = m_campaign->FindWaveOfVolume(m_volume->VolumeID);
  if (!wave) return false;
  m_oldMaxModalityID = m_campaign->MaxModalityID;
  // Only the first volume of a wave brings a response for that wave. With further volumes the
  // pointers stay null, and just the order correction below applies.
  if (wave->Volumes.size() == 1) {
    const std::string shortcut = platform::strings::LoadString(IDS_WAVE_SHORTCUT);
    if (!m_campaign->FindQuestion(nuvra_wave::kWaveQuestionID))
      m_waveQuestion = m_campaign->CreateWaveQuestion(m_volume->VolumeID, shortcut, m_language);
    m_questionMatching = m_campaign->CreateWaveQuestionMatching(*m_volume);
    std::string caption = platform::strings::LoadString(IDS_WAVE_RESPONSE);
    // Replaces the first marker with the wave's name by plain text substitution; a caption without
    // the marker is used as it is.
    if (auto at = caption.find("%s"); at != std::string::npos) caption.replace(at, 2, wave->Name);
    m_response = m_campaign->CreateWaveModality(*m_volume, caption, m_language);
    m_responseMatching = m_campaign->CreateWaveModalityMatching(*m_volume);
    nuvra_wave::CQuestion* q = m_campaign->FindQuestion(nuvra_wave::kWaveQuestionID);
    // When this wave is now the first in the campaign, the Wave question has to appear from its
    // volume on. The old value is kept for Undo.
    if (q && !m_campaign->Waves.empty() && m_campaign->Waves.front().get() == wave &&
        q->AppearanceVolumeID != m_volume->VolumeID) {
      m_oldAppearance = q->AppearanceVolumeID;
      q->AppearanceVolumeID = m_volume->VolumeID;
    }
  }
  CorrectWaveResponseOrder();
  SaveWaveResponseOrders(m_after);
  m_owned = false;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdAddVolAnalyseMatching::Undo(CallBackInfoPtr& info) {
  // Null when the wave already had a volume, in which case no objects were added and only
  // appearance and orders are put back.
  if (m_questionMatching) {
    if (!m_response || !m_responseMatching) return false;
    for (auto& d : m_volume->RemoveModalityMatchings({m_responseMatching})) d.release();
    m_campaign->RemoveModality(m_response->ModalityID).release();
    nuvra_wave::CQuestion* q = m_campaign->FindQuestion(m_response->QuestionID);
    if (!q) return false;
    // The question must still be in the campaign at this point, since it is looked up there; that
    // is why it is removed last.
    q->DetachModality(m_response->ModalityID);
    std::unique_ptr<nuvra_wave::CQuestionMatching> qm =
        m_volume->RemoveQuestionMatching(m_questionMatching->QuestionID);
    // If the volume gives back a different matching from the one created here, it is returned to
    // the volume and the Undo reports failure.
    if (qm.get() != m_questionMatching) {
      if (qm) m_volume->AddQuestionMatching(std::move(qm));
      return false;
    }
    qm.release();
    if (m_waveQuestion) m_campaign->RemoveQuestion(nuvra_wave::kWaveQuestionID).release();
    // Restored so that the next modality created can take the id this one used.
    m_campaign->MaxModalityID = m_oldMaxModalityID;
    m_owned = true;
  }
  if (m_oldAppearance != -1)
    if (nuvra_wave::CQuestion* q = m_campaign->FindQuestion(nuvra_wave::kWaveQuestionID))
      q->AppearanceVolumeID = m_oldAppearance;
  RestoreSavedModalityOrders(m_before);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdAddVolAnalyseMatching::Redo(CallBackInfoPtr& info) {
  if (m_waveQuestion) {
    // Back at the front; the other questions keep the orders they have.
    std::map<nuvra_wave::CQuestion*, std::int32_t> orders;
    for (const auto& q : m_campaign->Questions) orders[q.get()] = q->Order;
    const std::int32_t maxOrder = m_campaign->MaxOrder;
    m_campaign->AddQuestion(std::unique_ptr<nuvra_wave::CQuestion>(m_waveQuestion));
    // The re-added question is not in the saved map, so these writes affect only the others,
    // undoing any shift caused by adding it.
    for (const auto& [q, order] : orders) q->Order = order;
    m_campaign->MaxOrder = maxOrder;
  }
  if (m_questionMatching) {
    // A question created here is used directly; otherwise the existing one is looked up through
    // the matching.
    nuvra_wave::CQuestion* q = m_waveQuestion ? m_waveQuestion
                                              : m_campaign->FindQuestion(m_questionMatching->QuestionID);
    if (!q || !m_response || !m_responseMatching) return false;
    m_volume->AddQuestionMatching(std::unique_ptr<nuvra_wave::CQuestionMatching>(m_questionMatching));
    // The campaign takes ownership of the response, while the question beside it gets only a plain
    // pointer.
    m_campaign->AddModality(std::unique_ptr<CModality>(m_response));
    q->AddModality(m_response);
    m_volume->AddModalityMatching(std::unique_ptr<nuvra_wave::CModalityMatching>(m_responseMatching));
  }
  if (m_oldAppearance != -1)
    if (nuvra_wave::CQuestion* q = m_campaign->FindQuestion(nuvra_wave::kWaveQuestionID))
      q->AppearanceVolumeID = m_volume->VolumeID;
  RestoreSavedModalityOrders(m_after);
  m_owned = false;
  CreateCallBackInfo(info);
  return true;
}

void CCmdAddVolAnalyseMatching::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoAddVolAnalyseMatchingCmd>();
  record->volume = m_volume;
  info = std::move(record);
}

// Computes the order once and keeps both snapshots, so Undo and Redo only write values back and do
// not depend on how the waves stand by then.
bool CCmdCorrectWaveModalityOrder::Execute(CallBackInfoPtr& info) {
  SaveWaveResponseOrders(m_before);
  CorrectWaveResponseOrder();
  SaveWaveResponseOrders(m_after);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdCorrectWaveModalityOrder::Undo(CallBackInfoPtr& info) {
  RestoreSavedModalityOrders(m_before);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdCorrectWaveModalityOrder::Redo(CallBackInfoPtr& info) {
  RestoreSavedModalityOrders(m_after);
  CreateCallBackInfo(info);
  return true;
}

void CCmdCorrectWaveModalityOrder::CreateCallBackInfo(CallBackInfoPtr& info) {
  info = std::make_unique<CCallBackInfoCorrectWaveModalityOrderCmd>();
}

}  // namespace tide
