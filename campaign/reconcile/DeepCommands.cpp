/*
 * Carries out four undoable commands that change which source item a campaign question or response
 * is matched to over a run of volumes. Execute works out the change and records it in two forms:
 * matchings taken out or added, and the end volume of shortened matchings before and after. Undo
 * and Redo replay those records without matching again, so they rely on Execute having run first
 * and on the campaign being as the previous step left it. The breaks walk the volumes in campaign
 * order, while the rematches go down the inheritance tree level by level. Each successful step
 * also fills a callback record naming the items concerned.
 */
#include "campaign/reconcile/DeepCommands.h"

#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace tide {

using nuvra_wave::CCampaign;
using nuvra_wave::CModality;
using nuvra_wave::CModalityMatching;
using nuvra_wave::CQuestion;
using nuvra_wave::CQuestionMatching;
using nuvra_wave::CVolume;

namespace {

// The first volume and every volume after it, all waves, in campaign order.
std::vector<CVolume*> VolumesFrom(const CCampaign& campaign, std::int32_t first) {
  // Holds borrowed pointers; the waves keep ownership of their volumes.
  std::vector<CVolume*> volumes;
  // Position is asked of the campaign rather than read from the size of the IDs, and the equality
  // test lets the first volume in.
  for (const auto& wave : campaign.Waves)
    for (const auto& volume : wave->Volumes)
      if (volume->VolumeID == first || campaign.IsVolumeBefore(first, volume->VolumeID))
        volumes.push_back(volume.get());
  return volumes;
}

// Serves question and response matchings alike. The keys are raw pointers, so every matching in
// the map must still exist when the ends are written back.
template <class Map>
void ApplyEnds(const Map& ends) {
  for (const auto& [m, end] : ends) m->EndVolumeID = end;
}

// The latest volume of the parent's family before the inheritor.
std::int32_t FamilyCut(const CVolume& parent, const CVolume& inheritor) {
  // A result of -1 means no inheritor comes earlier, so the parent itself is the cut. For parent
  // 10, a result of 11 cuts at 11, and -1 cuts at 10.
  const std::int32_t last = parent.GetLastInheritorBefore(inheritor.VolumeID);
  return last == -1 ? parent.VolumeID : last;
}

// Source IDs are held as text and compared without regard to case. Two empty IDs count as the
// same, which the rematches use when nothing was found.
bool SameSource(const std::string& a, const std::string& b) { return nuvra_wave::EqualsNoCase(a, b); }

}  // namespace

// ---- Deep break of a response ----

CCmdDeepBreakModMatching::CCmdDeepBreakModMatching(CCampaign* campaign, CQuestion* question, CModality* response,
                                                   CModalite* sourceResponse, std::int32_t firstVolumeId)
    : CCmdVirtual(campaign),
      m_question(question),
      m_response(response),
      m_sourceResponse(sourceResponse),
      m_firstVolumeId(firstVolumeId) {}
CCmdDeepBreakModMatching::~CCmdDeepBreakModMatching() = default;

// Without a response it returns false and leaves info as it was. Otherwise it returns true even if
// no volume held a matching.
bool CCmdDeepBreakModMatching::Execute(CallBackInfoPtr& info) {
  if (!m_response) return false;
  // Each volume completely before the next: a cut matching is no longer seen further on.
  for (CVolume* r : VolumesFrom(*m_campaign, m_firstVolumeId)) {
    CModalityMatching* m = r->FindModalityMatchingAt(m_response->ModalityID, r->VolumeID);
    if (!m) continue;
    // A matching that began in an earlier volume stays valid there, so it is shortened rather than
    // removed.
    if (m_campaign->IsVolumeBefore(m->StartVolumeID, r->VolumeID)) {
      // emplace keeps the first value stored, so a matching met again still has its original end
      // for Undo.
      m_endBefore.emplace(m, m->EndVolumeID);
      m->EndVolumeID = CutPointOf(*r);
      // Assignment overwrites, so Redo gets the last end set. A matching ending at 20 and cut
      // twice, to 12 and then 11, is recorded as 20 before and 11 after.
      m_endAfter[m] = m->EndVolumeID;
    } else {
      // The matching has no earlier volume to remain valid in, so it is taken out whole and kept
      // for Undo.
      m_detached.Detach(*m_campaign, m);
    }
  }
  CreateCallBackInfo(info);
  return true;
}

bool CCmdDeepBreakModMatching::Undo(CallBackInfoPtr& info) {
  // The detached matchings go back first, then the shortened ones get their former ends.
  m_detached.Reattach(*m_campaign);
  ApplyEnds(m_endBefore);
  CreateCallBackInfo(info);
  return true;
}

// Repeats the recorded result instead of searching the volumes again.
bool CCmdDeepBreakModMatching::Redo(CallBackInfoPtr& info) {
  m_detached.DetachAgain(*m_campaign);
  ApplyEnds(m_endAfter);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdDeepBreakModMatching::GetDescription() const {
  return platform::strings::LoadString(IDS_BREAK_RESPONSE_MATCHING_DESCRIPTION);
}

// The record carries just the constructor's arguments, so Execute, Undo and Redo report the same
// content.
void CCmdDeepBreakModMatching::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoDeepBreakModMatching>();
  record->question = m_question;
  record->response = m_response;
  record->sourceResponse = m_sourceResponse;
  record->firstVolumeId = m_firstVolumeId;
  info = std::move(record);
}

// ---- Deep break of a question ----

CCmdDeepBreakQuesMatching::CCmdDeepBreakQuesMatching(CCampaign* campaign, CQuestion* question,
                                                     ::CQuestion* sourceQuestion, std::int32_t firstVolumeId)
    : CCmdVirtual(campaign), m_question(question), m_sourceQuestion(sourceQuestion), m_firstVolumeId(firstVolumeId) {}
CCmdDeepBreakQuesMatching::~CCmdDeepBreakQuesMatching() = default;

// Breaks the question's matching and, with it, those of its responses. A volume where the question
// has no matching is passed over, and its response matchings stay as they are.
bool CCmdDeepBreakQuesMatching::Execute(CallBackInfoPtr& info) {
  if (!m_question) return false;
  for (CVolume* r : VolumesFrom(*m_campaign, m_firstVolumeId)) {
    CQuestionMatching* qm = r->FindQuestionMatchingAt(m_question->QuestionID, r->VolumeID);
    if (!qm) continue;
    if (m_campaign->IsVolumeBefore(qm->StartVolumeID, r->VolumeID)) {
      // Worked out once, so the question and its responses stop at the same volume.
      const std::int32_t cut = CutPointOf(*r);
      m_questionEndBefore.emplace(qm, qm->EndVolumeID);
      qm->EndVolumeID = cut;
      m_questionEndAfter[qm] = cut;
      for (CModality* response : m_question->Modalities) {
        CModalityMatching* m = r->FindModalityMatchingAt(response->ModalityID, r->VolumeID);
        if (!m) continue;
        // A response may have been matched later than its question. If its matching starts before
        // this volume it is shortened, otherwise it is detached.
        if (m_campaign->IsVolumeBefore(m->StartVolumeID, r->VolumeID)) {
          m_responseEndBefore.emplace(m, m->EndVolumeID);
          m->EndVolumeID = cut;
          m_responseEndAfter[m] = cut;
        } else {
          m_detachedResponses.Detach(*m_campaign, m);
        }
      }
    } else {
      // The question's matching starts here and goes away whole. In this branch response matchings
      // are detached and none is shortened.
      m_detachedQuestions.Detach(*m_campaign, qm);
      for (CModality* response : m_question->Modalities) {
        CModalityMatching* own = r->FindModalityMatching(response->ModalityID);
        // A matching found through this volume may have a range that does not cover it; such a one
        // is left alone.
        if (own && r->IsValidAt(own->StartVolumeID, own->EndVolumeID, r->VolumeID))
          m_detachedResponses.Detach(*m_campaign, own);
      }
    }
  }
  CreateCallBackInfo(info);
  return true;
}

// Questions and responses are recorded apart because their matchings are of different types; both
// sets must be restored to bring back the state before Execute.
bool CCmdDeepBreakQuesMatching::Undo(CallBackInfoPtr& info) {
  m_detachedQuestions.Reattach(*m_campaign);
  m_detachedResponses.Reattach(*m_campaign);
  ApplyEnds(m_questionEndBefore);
  ApplyEnds(m_responseEndBefore);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdDeepBreakQuesMatching::Redo(CallBackInfoPtr& info) {
  m_detachedQuestions.DetachAgain(*m_campaign);
  m_detachedResponses.DetachAgain(*m_campaign);
  ApplyEnds(m_questionEndAfter);
  ApplyEnds(m_responseEndAfter);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdDeepBreakQuesMatching::GetDescription() const {
  return platform::strings::LoadString(IDS_BREAK_QUESTION_MATCHING_DESCRIPTION);
}

void CCmdDeepBreakQuesMatching::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoDeepBreakQuesMatching>();
  record->question = m_question;
  record->sourceQuestion = m_sourceQuestion;
  record->firstVolumeId = m_firstVolumeId;
  info = std::move(record);
}

// ---- Deep rematch of a response ----

CCmdDeepRematchModality::CCmdDeepRematchModality(const SReconcileContext& context, CVolume* volume,
                                                 CQuestion* question, ::CQuestion* /*sourceQuestion*/,
                                                 CModality* response)
    : CCmdVirtual(context.campaign), m_context(context), m_volume(volume), m_question(question), m_response(response) {}
CCmdDeepRematchModality::~CCmdDeepRematchModality() = default;

// Handles every direct inheritor first and then descends, so the next level already sees the
// matchings changed or added here.
void CCmdDeepRematchModality::Rematch(CVolume& parent) {
  CCampaign& c = *m_campaign;
  // A copy, so both loops run over the same list whatever happens to the parent's own.
  const std::vector<CVolume*> inheritors = parent.Inheritors;
  for (CVolume* i : inheritors) {
    // The result is not tested here; a volume still without a questionnaire is caught by the check
    // further down.
    ReadVolumeSourceIfEmpty(*i, 1, static_cast<std::uint16_t>(m_context.programLanguage));
    CQuestionMatching* qm = i->FindQuestionMatchingAt(m_question->QuestionID, i->VolumeID);
    if (!qm) {
      // The question is not matched here: what the parent holds stops before it.
      const std::int32_t cut = FamilyCut(parent, *i);
      // Goes through all responses of the question, not just the one being rematched, since none
      // can stay matched where the question is not.
      for (CModality* h : m_question->Modalities) {
        CModalityMatching* m = parent.FindModalityMatching(h->ModalityID);
        // A matching that already ends before the inheritor, or at it, needs no shortening.
        if (m && c.IsVolumeBefore(i->VolumeID, m->EndVolumeID)) {
          m_endBefore.emplace(m, m->EndVolumeID);
          m->EndVolumeID = cut;
          m_endAfter[m] = cut;
        }
      }
      // Skips the rest of the work for this volume only; the second loop still descends into it.
      continue;
    }
    long sourceID = 0;
    const ::CQuestion* source = nullptr;
    // The questionnaire is tested before it is used, and the matched ID is text that must parse as
    // a number. On failure the volume's matchings stay untouched.
    if (!i->SourceQuestionnaire || !ParseLong(qm->SourceID, sourceID) ||
        !i->SourceQuestionnaire->FindQuestionById(static_cast<std::int32_t>(sourceID), source) || !source)
      continue;  // the source no longer holds the matched question
    std::string t;
    // Clearing the text makes an empty ID mean "no match" in all the steps below.
    if (!RematchResponse(m_context, *i, *m_question, *m_response, t, *source)) t.clear();
    CModalityMatching* seen = i->FindModalityMatchingAt(m_response->ModalityID, i->VolumeID);
    if (seen && seen->VolumeID == i->VolumeID) {
      // The volume's own matching is replaced, never ended before its start.
      if (SameSource(t, seen->ModalitySourceID)) continue;
      // With an empty new ID the old matching is just removed, as no new one follows.
      m_replaced.Detach(c, seen);
    } else {
      // The matching in force is inherited, so it is sought through the parent. If it points to
      // "7" and the new ID is "9", it is ended before this inheritor and a matching to "9" is
      // added. If both are "7", nothing changes.
      CModalityMatching* m = parent.FindModalityMatchingAt(m_response->ModalityID, i->VolumeID);
      if (m && SameSource(t, m->ModalitySourceID)) continue;
      if (m) {
        m_endBefore.emplace(m, m->EndVolumeID);
        m->EndVolumeID = FamilyCut(parent, *i);
        m_endAfter[m] = m->EndVolumeID;
      }
    }
    if (t.empty()) continue;
    auto made = NewModalityMatching(m_response->ModalityID, t, *i, *m_question);
    // Recorded before the move, which leaves made empty. The volume then owns the matching.
    m_created.Add(made.get());
    i->AddModalityMatching(std::move(made));
  }
  // The descent ends at volumes without inheritors, so inheritance must not form a loop.
  for (CVolume* i : inheritors) Rematch(*i);
}

bool CCmdDeepRematchModality::Execute(CallBackInfoPtr& info) {
  if (!m_volume || !m_question || !m_response) return false;
  Rematch(*m_volume);
  CreateCallBackInfo(info);
  return true;
}

// New matchings come out before the replaced ones return, so a volume does not hold both at once.
bool CCmdDeepRematchModality::Undo(CallBackInfoPtr& info) {
  ApplyEnds(m_endBefore);
  m_created.DetachAgain(*m_campaign);
  m_replaced.Reattach(*m_campaign);
  CreateCallBackInfo(info);
  return true;
}

// Old matchings leave before the new ones return. The ends come last because a matching created at
// one level may have been shortened at the next.
bool CCmdDeepRematchModality::Redo(CallBackInfoPtr& info) {
  m_replaced.DetachAgain(*m_campaign);
  m_created.Reattach(*m_campaign);
  ApplyEnds(m_endAfter);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdDeepRematchModality::GetDescription() const {
  return platform::strings::LoadString(IDS_REMATCH_RESPONSE_DESCRIPTION);
}

void CCmdDeepRematchModality::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoDeepRematchModality>();
  record->volume = m_volume;
  record->question = m_question;
  record->response = m_response;
  info = std::move(record);
}

// ---- Deep rematch of a question ----

CCmdDeepRematchQuestion::CCmdDeepRematchQuestion(const SReconcileContext& context, CVolume* volume,
                                                 CQuestion* question)
    : CCmdVirtual(context.campaign), m_context(context), m_volume(volume), m_question(question) {}
CCmdDeepRematchQuestion::~CCmdDeepRematchQuestion() = default;

// Follows the same order as the response rematch but changes question matchings only.
void CCmdDeepRematchQuestion::Rematch(CVolume& parent) {
  CCampaign& c = *m_campaign;
  const std::vector<CVolume*> inheritors = parent.Inheritors;
  for (CVolume* i : inheritors) {
    // A source that cannot be read says nothing about a match. Going on would treat it as "not
    // found" and end a good matching.
    if (!ReadVolumeSourceIfEmpty(*i, 1, static_cast<std::uint16_t>(m_context.programLanguage))) continue;
    CQuestionMatching* qm = i->FindQuestionMatchingAt(m_question->QuestionID, i->VolumeID);
    std::string t;
    if (!RematchQuestion(m_context, *i, *m_question, t)) t.clear();
    // An equal ID keeps the present matching, whether the volume's own or inherited.
    if (qm && SameSource(t, qm->SourceID)) continue;
    if (qm && qm->VolumeID == i->VolumeID) {
      // The volume's own matching is replaced, never ended before its start.
      m_replaced.Detach(c, qm);
    } else if (qm) {
      // An inherited matching still serves the earlier volumes, so it is shortened and its first
      // end kept for Undo.
      m_endBefore.emplace(qm, qm->EndVolumeID);
      qm->EndVolumeID = FamilyCut(parent, *i);
      m_endAfter[qm] = qm->EndVolumeID;
    }
    if (t.empty()) continue;
    auto made = NewQuestionMatching(m_question->QuestionID, t, *i);
    // The pointer must be taken before ownership passes to the volume.
    m_created.Add(made.get());
    i->AddQuestionMatching(std::move(made));
  }
  for (CVolume* i : inheritors) Rematch(*i);
}

bool CCmdDeepRematchQuestion::Execute(CallBackInfoPtr& info) {
  if (!m_volume || !m_question) return false;
  Rematch(*m_volume);
  CreateCallBackInfo(info);
  return true;
}

// Undoes in the opposite order to Redo: ends first, then new matchings out, then old ones in.
bool CCmdDeepRematchQuestion::Undo(CallBackInfoPtr& info) {
  ApplyEnds(m_endBefore);
  m_created.DetachAgain(*m_campaign);
  m_replaced.Reattach(*m_campaign);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdDeepRematchQuestion::Redo(CallBackInfoPtr& info) {
  m_replaced.DetachAgain(*m_campaign);
  m_created.Reattach(*m_campaign);
  ApplyEnds(m_endAfter);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdDeepRematchQuestion::GetDescription() const {
  return platform::strings::LoadString(IDS_REMATCH_QUESTION_DESCRIPTION);
}

void CCmdDeepRematchQuestion::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoDeepRematchQuestion>();
  record->volume = m_volume;
  record->question = m_question;
  info = std::move(record);
}

}  // namespace tide
