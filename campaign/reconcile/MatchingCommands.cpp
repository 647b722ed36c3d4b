/*
 * Ends, removes and replaces matchings between campaign items and volume sources, merges responses
 * and takes out duplicates, all as undoable commands. A matching is held by one volume but can be
 * seen by volumes inheriting from it, so breaking it either shortens its End or detaches it from
 * its holder. Detached objects are owned by the command until they go back, which keeps the raw
 * pointers in its records valid. CDetachedMatchings carries this for whole groups: one list
 * remembers the matchings concerned, another owns those currently out. Execute decides what
 * changes; Undo and Redo then replay it by object identity, in mirrored order.
 */
#include "campaign/reconcile/MatchingCommands.h"

#include <algorithm>
#include <set>
#include <type_traits>

#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/SourceImport.h"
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

// Gives the End for a matching that must stop short of this volume. If ancestor 10 reports 11 as
// the last inheritor before volume 12, the cut is 11; if it reports -1, the cut is 10 itself. With
// no ancestor found, the volume's InheritsFromVolumeID is returned as it stands.
std::int32_t CutPointOf(const CVolume& volume) {
  const CCampaign* campaign = volume.GetCampaign();
  const CVolume* ancestor = campaign ? campaign->FindVolume(volume.InheritsFromVolumeID) : nullptr;
  if (!ancestor) return volume.InheritsFromVolumeID;
  const std::int32_t last = ancestor->GetLastInheritorBefore(volume.VolumeID);
  return last == -1 ? ancestor->VolumeID : last;
}

namespace {

// These overloads let the templates below serve both kinds of matching. In ListOf and Reindex the
// pointer only selects the overload and is not read, so a typed null will do; HeldFor reads the
// item's ID.
std::vector<std::unique_ptr<CQuestionMatching>>& ListOf(CVolume& v, CQuestionMatching*) { return v.QuestionMatchings; }
std::vector<std::unique_ptr<CModalityMatching>>& ListOf(CVolume& v, CModalityMatching*) { return v.ModalityMatchings; }
void Reindex(CVolume& v, CQuestionMatching*) { v.ReindexQuestionMatchings(); }
void Reindex(CVolume& v, CModalityMatching*) { v.ReindexModalityMatchings(); }
CQuestionMatching* HeldFor(const CVolume& v, const CQuestionMatching& m) { return v.FindQuestionMatching(m.QuestionID); }
CModalityMatching* HeldFor(const CVolume& v, const CModalityMatching& m) { return v.FindModalityMatching(m.ModalityID); }

// Takes a matching out of its holder by identity: a holder may hold an
// ended and a new matching of one item.
template <class M>
std::unique_ptr<M> DetachFromHolder(CCampaign& campaign, M* matching) {
  CVolume* holder = campaign.FindVolume(matching->VolumeID);
  if (!holder) return nullptr;
  auto& list = ListOf(*holder, matching);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() != matching) continue;
    // The object is moved out before the erase, which then destroys only an empty pointer.
    std::unique_ptr<M> object = std::move(*it);
    list.erase(it);
    // The list has changed, so lookups by item need a fresh index.
    Reindex(*holder, matching);
    return object;
  }
  return nullptr;
}

template <class M>
void AttachToHolder(CCampaign& campaign, std::unique_ptr<M> matching) {
  if (!matching) return;
  CVolume* holder = campaign.FindVolume(matching->VolumeID);
  if (!holder) return;  // the holder is gone: the matching stays with the command
  // Kept because the unique_ptr is empty after the move, and Reindex still needs a typed pointer.
  M* raw = matching.get();
  ListOf(*holder, raw).push_back(std::move(matching));
  Reindex(*holder, raw);
}

// Every volume of every wave, in campaign order.
std::vector<CVolume*> VolumesInOrder(const CCampaign& campaign) {
  std::vector<CVolume*> volumes;
  for (const auto& wave : campaign.Waves)
    for (const auto& volume : wave->Volumes) volumes.push_back(volume.get());
  return volumes;
}

// Whether a volume inheriting from `holder`, directly or not, holds a
// matching of its own of the item valid there: a matching made in the
// holder then ends at it, so that volume does not see two.
template <class Find>
bool InheritorHoldsOwn(const CVolume& holder, Find find) {
  // Goes depth first through the whole tree of inheritors and stops at the first hit. The holder
  // itself is not examined, only the volumes below it.
  for (const CVolume* inheritor : holder.Inheritors) {
    // What `find` returns counts only if this inheritor is its holder and it is valid at this
    // inheritor; an own matching that has already ended there does not count.
    if (const auto* own = find(*inheritor))
      if (own->VolumeID == inheritor->VolumeID &&
          inheritor->IsValidAt(own->StartVolumeID, own->EndVolumeID, inheritor->VolumeID))
        return true;
    if (InheritorHoldsOwn(*inheritor, find)) return true;
  }
  return false;
}

}  // namespace

template <class M>
void CDetachedMatchings<M>::Detach(CCampaign& campaign, M* matching) {
  // A matching that is not found in its holder is not recorded, so later calls deal only with
  // matchings that really were taken out.
  auto object = DetachFromHolder(campaign, matching);
  if (!object) return;
  m_items.push_back(matching);
  m_owned.push_back(std::move(object));
}

template <class M>
void CDetachedMatchings<M>::Reattach(CCampaign& campaign) {
  // Each holder indexed once, after all of its matchings are back.
  std::set<CVolume*> holders;
  // m_items is left as it is: it names the matchings for the next DetachAgain, while m_owned holds
  // only those that are out at present.
  for (auto& object : m_owned) {
    CVolume* holder = campaign.FindVolume(object->VolumeID);
    if (!holder) continue;  // the holder is gone: the matching stays with the command
    M* raw = object.get();
    ListOf(*holder, raw).push_back(std::move(object));
    holders.insert(holder);
  }
  // The null pointer is there for its type alone; it selects the Reindex overload for this kind of
  // matching.
  for (CVolume* holder : holders) Reindex(*holder, static_cast<M*>(nullptr));
  // Drops the entries emptied by the moves above. An entry whose holder was not found is still
  // set, so it stays owned here.
  std::erase_if(m_owned, [](const auto& object) { return !object; });
}

template <class M>
void CDetachedMatchings<M>::DetachAgain(CCampaign& campaign) {
  // The whole remembered list is handed to the campaign at once, and each object that comes back
  // is owned here again. Null results are passed over.
  std::vector<std::unique_ptr<M>> detached;
  if constexpr (std::is_same_v<M, CQuestionMatching>)
    detached = campaign.DetachQuestionMatchings(m_items);
  else
    detached = campaign.DetachModalityMatchings(m_items);
  for (auto& object : detached)
    if (object) m_owned.push_back(std::move(object));
}

// The member definitions live in this source file, so both instantiations are made here for the
// other files that use the template to link against.
template class CDetachedMatchings<CQuestionMatching>;
template class CDetachedMatchings<CModalityMatching>;

// ---- Break a response matching ----

CCmdBreakModMatching::CCmdBreakModMatching(CCampaign* campaign, CVolume* volume, CModality* response,
                                           std::string sourceIdText)
    : CCmdVirtual(campaign), m_volume(volume), m_response(response), m_sourceIdText(std::move(sourceIdText)) {}
CCmdBreakModMatching::CCmdBreakModMatching(CCampaign* campaign, CVolume* volume, CModality* response,
                                           CModalite* sourceResponse)
    : CCmdVirtual(campaign), m_volume(volume), m_response(response), m_sourceResponse(sourceResponse) {}
CCmdBreakModMatching::~CCmdBreakModMatching() = default;

// Breaks the matching valid at the volume, which an ancestor may hold. Returns false, with nothing
// changed, if there is none.
bool CCmdBreakModMatching::Execute(CallBackInfoPtr& info) {
  if (!m_volume || !m_response) return false;
  m_matching = m_volume->FindModalityMatchingAt(m_response->ModalityID, m_volume->VolumeID);
  if (!m_matching) return false;
  // A matching that starts earlier also serves earlier volumes, so it is only shortened. With
  // start 10, volume 12 and cut point 11, it stays valid up to 11. One that does not start earlier
  // is taken out whole.
  if (m_campaign->IsVolumeBefore(m_matching->StartVolumeID, m_volume->VolumeID)) {
    m_endBefore = m_matching->EndVolumeID;
    m_endAfter = CutPointOf(*m_volume);
    m_matching->EndVolumeID = m_endAfter;
  } else {
    m_detached = DetachFromHolder(*m_campaign, m_matching);
  }
  CreateCallBackInfo(info);
  return true;
}

bool CCmdBreakModMatching::Undo(CallBackInfoPtr& info) {
  if (!m_matching) return false;
  // The command does not alter the start volume, so it still tells which way Execute went: equal
  // to this volume means the matching was taken out, otherwise its End was cut.
  if (m_matching->StartVolumeID == m_volume->VolumeID) AttachToHolder(*m_campaign, std::move(m_detached));
  else m_matching->EndVolumeID = m_endBefore;
  CreateCallBackInfo(info);
  return true;
}

// Uses the End computed by Execute instead of asking for the cut point again.
bool CCmdBreakModMatching::Redo(CallBackInfoPtr& info) {
  if (!m_matching) return false;
  if (m_matching->StartVolumeID == m_volume->VolumeID) m_detached = DetachFromHolder(*m_campaign, m_matching);
  else m_matching->EndVolumeID = m_endAfter;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdBreakModMatching::GetDescription() const {
  return platform::strings::LoadString(IDS_BREAK_RESPONSE_MATCHING_DESCRIPTION);
}

void CCmdBreakModMatching::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoBreakModMatching>();
  record->volume = m_volume;
  record->response = m_response;
  record->sourceResponse = m_sourceResponse;
  info = std::move(record);
}

// ---- Break a question matching ----

CCmdBreakQuesMatching::CCmdBreakQuesMatching(CCampaign* campaign, CVolume* volume, CQuestion* question,
                                             std::string sourceIdText)
    : CCmdVirtual(campaign), m_volume(volume), m_question(question), m_sourceIdText(std::move(sourceIdText)) {}
CCmdBreakQuesMatching::CCmdBreakQuesMatching(CCampaign* campaign, CVolume* volume, CQuestion* question,
                                             ::CQuestion* sourceQuestion)
    : CCmdVirtual(campaign), m_volume(volume), m_question(question), m_sourceQuestion(sourceQuestion) {}
CCmdBreakQuesMatching::~CCmdBreakQuesMatching() = default;

// Breaks the question's matching together with those of its responses, so that no response stays
// matched here under a question that is not.
bool CCmdBreakQuesMatching::Execute(CallBackInfoPtr& info) {
  if (!m_volume || !m_question) return false;
  CVolume& v = *m_volume;
  m_matching = v.FindQuestionMatchingAt(m_question->QuestionID, v.VolumeID);
  if (!m_matching) return false;
  m_cutPoint = CutPointOf(v);
  if (m_campaign->IsVolumeBefore(m_matching->StartVolumeID, v.VolumeID)) {
    m_endBefore = m_matching->EndVolumeID;
    m_matching->EndVolumeID = m_cutPoint;
    // Each response matching is judged by its own start, since it may begin at this volume even
    // where the question's matching comes from an earlier one. The earlier ones are cut, the
    // others detached.
    for (CModality* r : m_question->Modalities) {
      CModalityMatching* m = v.FindModalityMatchingAt(r->ModalityID, v.VolumeID);
      if (!m) continue;
      if (m_campaign->IsVolumeBefore(m->StartVolumeID, v.VolumeID)) {
        // The old End is saved per matching because they can differ, whereas the new End is the
        // same cut point for all.
        m_cutResponses.emplace(m, m->EndVolumeID);
        m->EndVolumeID = m_cutPoint;
      } else {
        m_detachedResponses.Detach(*m_campaign, m);
      }
    }
  } else {
    m_detached = DetachFromHolder(*m_campaign, m_matching);
    // The question's matching begins here, so its response matchings are collected from the
    // inheriting volumes as well. They are gathered into a list first, so detaching does not
    // disturb the search.
    std::vector<CModalityMatching*> below;
    v.GetQuestionModalityMatchingsInInheritors(v.VolumeID, m_question->QuestionID, below, true);
    for (CModalityMatching* m : below) m_detachedResponses.Detach(*m_campaign, m);
  }
  CreateCallBackInfo(info);
  return true;
}

// Mirrors both branches of Execute at once: whichever of the two response records was not used is
// empty, and replaying it does nothing.
bool CCmdBreakQuesMatching::Undo(CallBackInfoPtr& info) {
  if (!m_matching) return false;
  if (m_matching->StartVolumeID == m_volume->VolumeID) AttachToHolder(*m_campaign, std::move(m_detached));
  else m_matching->EndVolumeID = m_endBefore;
  m_detachedResponses.Reattach(*m_campaign);
  for (const auto& [m, end] : m_cutResponses) m->EndVolumeID = end;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdBreakQuesMatching::Redo(CallBackInfoPtr& info) {
  if (!m_matching) return false;
  if (m_matching->StartVolumeID == m_volume->VolumeID) m_detached = DetachFromHolder(*m_campaign, m_matching);
  else m_matching->EndVolumeID = m_cutPoint;
  // Only the keys matter here; the stored ends are for Undo, and every cut matching gets the one
  // cut point again.
  for (const auto& [m, end] : m_cutResponses) m->EndVolumeID = m_cutPoint;
  m_detachedResponses.DetachAgain(*m_campaign);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdBreakQuesMatching::GetDescription() const {
  return platform::strings::LoadString(IDS_BREAK_QUESTION_MATCHING_DESCRIPTION);
}

void CCmdBreakQuesMatching::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoBreakQuesMatching>();
  record->volume = m_volume;
  record->question = m_question;
  record->sourceQuestion = m_sourceQuestion;
  info = std::move(record);
}

// ---- Remove one matching ----

template <class M, class Record, unsigned Description>
bool CCmdRemoveMatching<M, Record, Description>::Take(CallBackInfoPtr& info) {
  // Goes on only if the holder's lookup gives this very object. When the holder returns another
  // matching for the same item, or none, the command refuses and changes nothing.
  if (!m_matching) return false;
  CVolume* holder = m_campaign->FindVolume(m_matching->VolumeID);
  if (!holder || HeldFor(*holder, *m_matching) != m_matching) return false;
  m_detached = DetachFromHolder(*m_campaign, m_matching);
  CreateCallBackInfo(info);
  return true;
}

template <class M, class Record, unsigned Description>
bool CCmdRemoveMatching<M, Record, Description>::Undo(CallBackInfoPtr& info) {
  // Both conditions are checked before the move, so when the holder is not found the matching
  // stays in m_detached and Undo can be tried again. Reading m_matching is valid here because
  // m_detached owns that object.
  if (!m_detached || !m_campaign->FindVolume(m_matching->VolumeID)) return false;
  AttachToHolder(*m_campaign, std::move(m_detached));
  CreateCallBackInfo(info);
  return true;
}

template <class M, class Record, unsigned Description>
std::string CCmdRemoveMatching<M, Record, Description>::GetDescription() const {
  return platform::strings::LoadString(Description);
}

template <class M, class Record, unsigned Description>
void CCmdRemoveMatching<M, Record, Description>::CreateCallBackInfo(CallBackInfoPtr& info) {
  // The Record parameter decides the type sent to listeners, and each such type needs a `matching`
  // member that accepts this pointer.
  auto record = std::make_unique<Record>();
  record->matching = m_matching;
  info = std::move(record);
}

template class CCmdRemoveMatching<CModalityMatching, CCallBackInfoRemoveModalityMatching,
                                  IDS_REMOVE_RESPONSE_MATCHING_DESCRIPTION>;
template class CCmdRemoveMatching<CQuestionMatching, CCallBackInfoRemoveQuestionMatching,
                                  IDS_REMOVE_QUESTION_MATCHING_DESCRIPTION>;

// ---- Merge ----

CCmdMergeModalities::~CCmdMergeModalities() = default;

// Adds a merging of child into master to the campaign's list and remembers it by pointer, since
// that pointer is how Undo finds it.
bool CCmdMergeModalities::Execute(CallBackInfoPtr& info) {
  if (!m_volume || !m_master || !m_child) return false;
  auto made = NewModalityMerging(*m_master, *m_child, *m_volume);
  m_made = made.get();
  m_campaign->ModalityMergings.push_back(std::move(made));
  CreateCallBackInfo(info);
  return true;
}

bool CCmdMergeModalities::Undo(CallBackInfoPtr& info) {
  // By identity: an equal merging made earlier stays where it is.
  auto& list = m_campaign->ModalityMergings;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.get() == m_made; });
  if (it == list.end()) return false;
  // Ownership passes to the command before the erase, so m_made keeps pointing to a live object
  // and serves again after a Redo.
  m_removed = std::move(*it);
  list.erase(it);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdMergeModalities::Redo(CallBackInfoPtr& info) {
  // An empty m_removed means the merging is not undone at the moment, so there is nothing to put
  // back. When there is, it goes to the end of the list.
  if (!m_removed) return false;
  m_campaign->ModalityMergings.push_back(std::move(m_removed));
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdMergeModalities::GetDescription() const {
  return platform::strings::LoadString(IDS_MERGE_RESPONSES_DESCRIPTION);
}

void CCmdMergeModalities::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoMergeModalities>();
  record->volume = m_volume;
  record->master = m_master;
  record->child = m_child;
  info = std::move(record);
}

// ---- Duplicate response ----

CCmdRemoveDuplicateModality::CCmdRemoveDuplicateModality(CCampaign* campaign, CWave* wave, CVolume* volume,
                                                         CQuestion* /*question*/, CModality* kept,
                                                         CModality* duplicate)
    : CCmdVirtual(campaign), m_wave(wave), m_volume(volume), m_kept(kept), m_duplicate(duplicate) {}
CCmdRemoveDuplicateModality::~CCmdRemoveDuplicateModality() = default;

// Saves the old deletion state before overwriting it. Redo may call this again because Undo has
// put the old values back by then. The deletion wave comes from the volume if there is one, else
// from the wave given, else it is kOpenEnd.
void CCmdRemoveDuplicateModality::MarkDeleted() {
  m_oldDeletionWaveId = m_duplicate->DeletionWaveID;
  m_oldIsDeleted = m_duplicate->IsDeleted;
  m_duplicate->IsDeleted = 1;
  m_duplicate->DeletionWaveID = m_volume ? m_volume->WaveID : (m_wave ? m_wave->WaveID : nuvra_wave::kOpenEnd);
}

// Moves the duplicate's matchings to the kept response volume by volume, then marks the duplicate
// deleted. The response object itself stays in the campaign.
bool CCmdRemoveDuplicateModality::Execute(CallBackInfoPtr& info) {
  if (!m_kept || !m_duplicate) return false;
  CCampaign& c = *m_campaign;
  if (m_volume)
    if (CModalityMatching* seen = m_volume->FindModalityMatchingAt(m_duplicate->ModalityID, m_volume->VolumeID))
      m_sourceIdText = seen->ModalitySourceID;
  // If the kept response's question is not found, the duplicate's matchings are still removed but
  // no replacements are made.
  const CQuestion* keptQuestion = c.FindQuestion(m_kept->QuestionID);
  for (CVolume* r : VolumesInOrder(c)) {
    if (!r->FindModalityMatchingAt(m_duplicate->ModalityID, r->VolumeID)) continue;
    CModalityMatching* own = r->FindModalityMatching(m_duplicate->ModalityID);
    if (!own) continue;  // seen through an ancestor: handled at its holder
    // Asked anew for each volume, so a matching made earlier in this loop counts: a volume that
    // sees it through its ancestor gets no second one.
    const bool keptSeen = r->FindModalityMatchingAt(m_kept->ModalityID, r->VolumeID) != nullptr;
    const std::string source = own->ModalitySourceID;
    const std::int32_t end = own->EndVolumeID;
    m_removed.Detach(c, own);
    if (!keptSeen && keptQuestion) {
      auto made = NewModalityMatching(m_kept->ModalityID, source, *r, *keptQuestion);
      // The replacement reaches as far as the matching it stands for. If that one ended at 14 but
      // an inheritor of volume 10 has its own matching of the kept response, the End is pulled
      // back to 10.
      made->EndVolumeID = end;
      const std::int32_t keptID = m_kept->ModalityID;
      if (InheritorHoldsOwn(*r, [&](const CVolume& v) { return v.FindModalityMatching(keptID); }))
        made->EndVolumeID = r->VolumeID;
      m_made.Add(made.get());
      r->AddModalityMatching(std::move(made));
    }
  }
  MarkDeleted();
  CreateCallBackInfo(info);
  return true;
}

// The replacements go out before the original matchings come back, so the two sets are not in the
// volumes together. Redo keeps to the same rule the other way round.
bool CCmdRemoveDuplicateModality::Undo(CallBackInfoPtr& info) {
  m_made.DetachAgain(*m_campaign);
  m_duplicate->IsDeleted = m_oldIsDeleted;
  m_duplicate->DeletionWaveID = m_oldDeletionWaveId;
  m_removed.Reattach(*m_campaign);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdRemoveDuplicateModality::Redo(CallBackInfoPtr& info) {
  m_removed.DetachAgain(*m_campaign);
  m_made.Reattach(*m_campaign);
  MarkDeleted();
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdRemoveDuplicateModality::GetDescription() const {
  return platform::strings::LoadString(IDS_REMOVE_DUPLICATE_DESCRIPTION);
}

void CCmdRemoveDuplicateModality::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoRemoveDuplicateModality>();
  record->wave = m_wave;
  record->volume = m_volume;
  record->sourceIdText = m_sourceIdText;
  record->kept = m_kept;
  record->duplicate = m_duplicate;
  info = std::move(record);
}

// ---- Duplicate question ----

CCmdRemoveDuplicateQuestion::CCmdRemoveDuplicateQuestion(CCampaign* campaign, CQuestion* kept, CQuestion* duplicate)
    : CCmdVirtual(campaign), m_kept(kept), m_duplicate(duplicate) {}
CCmdRemoveDuplicateQuestion::~CCmdRemoveDuplicateQuestion() = default;

// Takes the duplicate question, its responses and the mergings naming them out of the campaign and
// into this command. Both Execute and Redo use it.
void CCmdRemoveDuplicateQuestion::TakeOut() {
  CCampaign& c = *m_campaign;
  // A copy of the list, so that removing the responses cannot change what is being walked.
  std::vector<CModality*> responses(m_duplicate->Modalities.begin(), m_duplicate->Modalities.end());
  // A merging cannot outlive its responses.
  std::set<std::int32_t> gone;
  for (CModality* r : responses) gone.insert(r->ModalityID);
  m_ownedMergings.clear();
  // Only positions are collected in this pass, in ascending order; the objects are moved in the
  // next one.
  for (std::size_t i = 0; i < c.ModalityMergings.size(); ++i) {
    const auto& m = c.ModalityMergings[i];
    if (m && (gone.count(m->MasterModalityID) || gone.count(m->ChildModalityID)))
      m_ownedMergings.emplace_back(i, nullptr);
  }
  // Erasing from the back keeps the smaller positions true. With mergings at 1 and 3, 3 goes first
  // and 1 still fits; erasing 1 first would have shifted the other to 2.
  for (auto it = m_ownedMergings.rbegin(); it != m_ownedMergings.rend(); ++it) {
    it->second = std::move(c.ModalityMergings[it->first]);
    c.ModalityMergings.erase(c.ModalityMergings.begin() + static_cast<std::ptrdiff_t>(it->first));
  }
  m_ownedResponses = c.RemoveModalities(responses);
  m_ownedQuestion = c.RemoveQuestion(m_duplicate->QuestionID);
}

bool CCmdRemoveDuplicateQuestion::Execute(CallBackInfoPtr& info) {
  // The two must differ, or the command would remove the very question it is meant to keep.
  if (!m_kept || !m_duplicate || m_kept == m_duplicate) return false;
  CCampaign& c = *m_campaign;
  // Both campaign lists are recorded by pointer before anything leaves them; Undo sorts by these
  // sequences.
  for (const auto& q : c.Questions) m_sequence.push_back(q.get());
  for (const auto& r : c.Modalities) m_responseSequence.push_back(r.get());
  m_oldMaxModalityID = c.MaxModalityID;
  m_oldMaxQuestionID = c.MaxQuestionID;
  m_oldMaxOrder = c.MaxOrder;

  // Responses pair one to one by their default-language caption, ignoring case.
  const std::int32_t language = c.DefaultLanguageID;
  std::map<CModality*, CModality*> partnerOf;  // duplicate's -> kept's
  std::set<CModality*> paired;
  // Each response is used once and the first equal caption wins. With "Yes" and "No" kept against
  // "YES" and "Maybe", "YES" pairs with "Yes" and "Maybe" stays unpaired. A second "yes" in the
  // duplicate would be unpaired too.
  for (CModality* k : m_kept->Modalities) {
    const std::string caption = k->GetShortCaption(language);
    for (CModality* d : m_duplicate->Modalities) {
      if (paired.count(d) || !nuvra_wave::EqualsNoCase(d->GetShortCaption(language), caption)) continue;
      paired.insert(d);
      partnerOf[d] = k;
      break;
    }
  }
  for (CVolume* r : VolumesInOrder(c)) {
    if (r->FindQuestionMatchingAt(m_duplicate->QuestionID, r->VolumeID)) {
      // The volume may see the matching through an ancestor. It is replaced only in the volume
      // that holds it, and the others follow by inheritance.
      if (CQuestionMatching* own = r->FindQuestionMatching(m_duplicate->QuestionID)) {
        // No second matching of the kept question where the volume sees one.
        const bool keptSeen = r->FindQuestionMatchingAt(m_kept->QuestionID, r->VolumeID) != nullptr;
        const std::string source = own->SourceID;
        const std::int32_t end = own->EndVolumeID;
        m_removedQuestionMatchings.Detach(c, own);
        if (!keptSeen) {
          auto made = NewQuestionMatching(m_kept->QuestionID, source, *r);
          made->EndVolumeID = end;
          const std::int32_t keptID = m_kept->QuestionID;
          // As for a duplicate response, the End is pulled back to this volume if one below
          // already has its own valid matching of the kept question.
          if (InheritorHoldsOwn(*r, [&](const CVolume& v) { return v.FindQuestionMatching(keptID); }))
            made->EndVolumeID = r->VolumeID;
          m_madeQuestionMatchings.Add(made.get());
          r->AddQuestionMatching(std::move(made));
        }
      }
    }
    // Runs whether or not the question is matched in this volume, because response matchings are
    // held and ended separately.
    for (CModality* d : m_duplicate->Modalities) {
      if (!r->FindModalityMatchingAt(d->ModalityID, r->VolumeID)) continue;
      CModalityMatching* own = r->FindModalityMatching(d->ModalityID);
      if (!own) continue;
      const std::string source = own->ModalitySourceID;
      const std::int32_t end = own->EndVolumeID;
      // Unpaired responses leave with the question, their matchings too.
      m_removedResponseMatchings.Detach(c, own);
      auto partner = partnerOf.find(d);
      if (partner == partnerOf.end()) continue;
      CModality* k = partner->second;
      // The kept partner is already matched here, so the duplicate's matching is dropped without a
      // replacement.
      if (r->FindModalityMatchingAt(k->ModalityID, r->VolumeID)) continue;
      auto made = NewModalityMatching(k->ModalityID, source, *r, *m_kept);
      made->EndVolumeID = end;
      const std::int32_t keptID = k->ModalityID;
      if (InheritorHoldsOwn(*r, [&](const CVolume& v) { return v.FindModalityMatching(keptID); }))
        made->EndVolumeID = r->VolumeID;
      m_madeResponseMatchings.Add(made.get());
      r->AddModalityMatching(std::move(made));
    }
  }
  // Has to come last: the loop above still reads the duplicate's responses and their captions'
  // pairing.
  TakeOut();
  CreateCallBackInfo(info);
  return true;
}

bool CCmdRemoveDuplicateQuestion::Undo(CallBackInfoPtr& info) {
  // Owning the question is the sign that the command is in effect; without it there is nothing to
  // restore.
  if (!m_ownedQuestion) return false;
  CCampaign& c = *m_campaign;
  m_madeQuestionMatchings.DetachAgain(c);
  m_madeResponseMatchings.DetachAgain(c);
  // Back exactly where they stood in both lists.
  c.Questions.push_back(std::move(m_ownedQuestion));
  // Questions and responses are first appended at the end, then sorted into their recorded places
  // below.
  for (auto& r : m_ownedResponses) c.Modalities.push_back(std::move(r));
  m_ownedResponses.clear();
  auto reorder = [](auto& list, const auto& sequence) {
    std::map<const void*, int> rank;
    // Ranks are keyed by address, which works because the same objects return and were not copied.
    for (int i = 0; i < static_cast<int>(sequence.size()); ++i) rank[sequence[i]] = i;
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
      return rank[a.get()] < rank[b.get()];
    });
  };
  reorder(c.Questions, m_sequence);
  reorder(c.Modalities, m_responseSequence);
  // The positions are ascending, so by the time one is used the earlier mergings are back and it
  // fits again: 1 first, then 3. If the list has become shorter, the position is limited to its
  // end.
  for (auto& [at, merging] : m_ownedMergings)
    c.ModalityMergings.insert(
        c.ModalityMergings.begin() + static_cast<std::ptrdiff_t>(std::min(at, c.ModalityMergings.size())),
        std::move(merging));
  m_ownedMergings.clear();
  // The maxima are only ever raised. If 40 was recorded and the campaign now stands at 42, it
  // stays 42, so IDs given out since are not issued twice.
  c.MaxModalityID = std::max(c.MaxModalityID, m_oldMaxModalityID);
  c.MaxQuestionID = std::max(c.MaxQuestionID, m_oldMaxQuestionID);
  c.MaxOrder = std::max(c.MaxOrder, m_oldMaxOrder);
  // The lists were filled and sorted directly, so the campaign's lookups by ID must be rebuilt to
  // find the returned items.
  c.RebuildQuestionIndex();
  c.RebuildModalityIndex();
  m_removedQuestionMatchings.Reattach(c);
  m_removedResponseMatchings.Reattach(c);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdRemoveDuplicateQuestion::Redo(CallBackInfoPtr& info) {
  // The question is already out, so running again would take it out twice.
  if (m_ownedQuestion) return false;
  CCampaign& c = *m_campaign;
  m_removedQuestionMatchings.DetachAgain(c);
  m_removedResponseMatchings.DetachAgain(c);
  // The mergings are searched for afresh, so their positions match the list as it is now and not
  // as it was at Execute.
  TakeOut();
  m_madeQuestionMatchings.Reattach(c);
  m_madeResponseMatchings.Reattach(c);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdRemoveDuplicateQuestion::GetDescription() const {
  return platform::strings::LoadString(IDS_REMOVE_DUPLICATE_DESCRIPTION);
}

void CCmdRemoveDuplicateQuestion::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoRemoveDuplicateQuestion>();
  record->kept = m_kept;
  record->duplicate = m_duplicate;
  info = std::move(record);
}

}  // namespace tide
