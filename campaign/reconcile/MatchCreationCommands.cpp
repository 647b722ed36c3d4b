/*
 * Runs the two commands that match a campaign response or question to a source item, and keeps
 * enough state to reverse and replay each one. Execute does the real work once: it makes the
 * matching, fills missing captions, repairs the inheriting volumes and records what changed. Undo
 * and Redo recompute nothing; they move the same objects in and out of the campaign and write back
 * recorded ends, orders and maxima. The raw pointers in the records therefore stay usable, because
 * while a change is undone the command owns the objects it took out.
 */
#include "campaign/reconcile/MatchCreationCommands.h"

#include <algorithm>

#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/reconcile/CompareLanguages.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace tide {

using nuvra_wave::CCampaign;
using nuvra_wave::CModality;
using nuvra_wave::CModalityCaption;
using nuvra_wave::CVolume;

namespace {

// Works for question and response matchings alike. The ends are written through the matching
// pointers, so a matching may have stayed in its volume or just been put back.
template <class Map>
void ApplyEndsOf(const Map& ends) {
  for (const auto& [m, end] : ends) m->EndVolumeID = end;
}

// The first End recorded stays; the last End seen wins.
template <class Map>
void MergeEnds(const Map& before, const Map& after, Map& intoBefore, Map& intoAfter) {
  // With emplace a key already present is left alone, while operator[] below overwrites. If one
  // pass moves an End from 9 to 5 and the next from 5 to 4, the merged record reads 9 before and 4
  // after.
  for (const auto& [m, end] : before) intoBefore.emplace(m, end);
  for (const auto& [m, end] : after) intoAfter[m] = end;
}

// Moves the listed captions from the response into `owned`. They are looked up by language, and
// one the response no longer has is skipped.
void TakeCaptionsOut(CModality& response, const std::vector<CModalityCaption*>& captions,
                     std::vector<std::unique_ptr<CModalityCaption>>& owned) {
  for (CModalityCaption* caption : captions)
    if (auto object = response.RemoveCaption(caption->LanguageID)) owned.push_back(std::move(object));
}

}  // namespace

// ---- Repair of the inheriting volumes ----

void SInheritorRepairRecord::Run(CCampaign& campaign, const SNGramSettings& settings, CVolume& volume,
                                 const nuvra_wave::CQuestion& question, bool checkQuestionFit,
                                 bool checkResponseFit) {
  // The loop walks a copy of the inheritor list, so a repair that touches the list cannot
  // invalidate the iteration.
  for (CVolume* inheritor : std::vector<CVolume*>(volume.Inheritors)) {
    SMatchingRepair bySource, byFit;
    RepairInheritorQuestionMatchingsBySource(volume, *inheritor, question, bySource);
    CheckInheritorQuestionMatchings(campaign, settings, volume, *inheritor, question, byFit, checkQuestionFit,
                                    checkResponseFit);
    for (auto* m : bySource.removedQuestions) questions.Adopt(m);
    for (auto* m : bySource.removedResponses) responses.Adopt(m);
    // The source pass is merged ahead of the fit pass because it ran first: its `before` value is
    // the End that stood before either pass.
    MergeEnds(bySource.questionBefore, bySource.questionAfter, questionBefore, questionAfter);
    MergeEnds(byFit.questionBefore, byFit.questionAfter, questionBefore, questionAfter);
    MergeEnds(bySource.responseBefore, bySource.responseAfter, responseBefore, responseAfter);
    MergeEnds(byFit.responseBefore, byFit.responseAfter, responseBefore, responseAfter);
  }
  // The after maps hold the End each matching has once the pass is over.
  for (auto& [m, end] : questionAfter) end = m->EndVolumeID;
  for (auto& [m, end] : responseAfter) end = m->EndVolumeID;
}

// Puts the removed matchings back, then gives every recorded matching the End it had before the
// first pass.
void SInheritorRepairRecord::Undo(CCampaign& campaign) {
  questions.Reattach(campaign);
  responses.Reattach(campaign);
  ApplyEndsOf(questionBefore);
  ApplyEndsOf(responseBefore);
}

void SInheritorRepairRecord::Redo(CCampaign& campaign) {
  questions.DetachAgain(campaign);
  responses.DetachAgain(campaign);
  ApplyEndsOf(questionAfter);
  ApplyEndsOf(responseAfter);
}

// ---- Response matching ----

CCmdCreateModMatching::CCmdCreateModMatching(const SReconcileContext& context, CVolume* volume, CModality* response,
                                             const CModalite* sourceResponse)
    : CCmdVirtual(context.campaign),
      m_context(context),
      m_volume(volume),
      m_response(response),
      m_sourceResponse(sourceResponse) {}

CCmdCreateModMatching::~CCmdCreateModMatching() = default;

// Fails before changing anything if a pointer is null or the response's question is not found.
// After that the order counts: the matching must be in the volume before the inheritors are
// repaired against it.
bool CCmdCreateModMatching::Execute(CallBackInfoPtr& info) {
  if (!m_volume || !m_response || !m_sourceResponse) return false;
  nuvra_wave::CQuestion* question = m_campaign->FindQuestion(m_response->QuestionID);
  if (!question) return false;
  // The captions added here are listed in m_captions, so that Undo takes out these and leaves the
  // ones the response already had.
  CopyMissingResponseCaptions(*question, *m_response, *m_sourceResponse, &m_captions);
  auto made = NewModalityMatching(m_response->ModalityID, std::to_string(m_sourceResponse->GetCode()), *m_volume,
                                  *question);
  // The raw pointer is taken before ownership moves to the volume; m_made needs it to find the
  // matching again on Undo.
  m_matching = made.get();
  m_made.Add(m_matching);
  m_volume->AddModalityMatching(std::move(made));
  m_repair.Run(*m_campaign, m_context.settings.ngram, *m_volume, *question, false, false);
  CreateCallBackInfo(info);
  return true;
}

// Removes the matching first, then the captions added with it, and last restores the ends and
// matchings of the inheriting volumes.
bool CCmdCreateModMatching::Undo(CallBackInfoPtr& info) {
  m_made.DetachAgain(*m_campaign);
  TakeCaptionsOut(*m_response, m_captions, m_ownedCaptions);
  m_repair.Undo(*m_campaign);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdCreateModMatching::Redo(CallBackInfoPtr& info) {
  m_made.Reattach(*m_campaign);
  // The moves leave null pointers behind, so the list is cleared to be ready for the next Undo.
  for (auto& caption : m_ownedCaptions) m_response->AddCaption(std::move(caption));
  m_ownedCaptions.clear();
  m_repair.Redo(*m_campaign);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdCreateModMatching::GetDescription() const {
  return platform::strings::LoadString(IDS_CREATE_RESPONSE_MATCHING_DESCRIPTION);
}

void CCmdCreateModMatching::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoCreateModMatching>();
  record->volume = m_volume;
  record->response = m_response;
  record->sourceResponse = m_sourceResponse;
  info = std::move(record);
}

// ---- Question matching ----

CCmdCreateQuesMatching::CCmdCreateQuesMatching(const SReconcileContext& context, CVolume* volume,
                                               nuvra_wave::CQuestion* question, const ::CQuestion* sourceQuestion)
    : CCmdVirtual(context.campaign),
      m_context(context),
      m_volume(volume),
      m_question(question),
      m_sourceQuestion(sourceQuestion) {}

CCmdCreateQuesMatching::~CCmdCreateQuesMatching() = default;

// Pairs the question's responses with those of the source question, then makes a campaign response
// for each source response left over. Everything it adds is recorded for Undo.
void CCmdCreateQuesMatching::MatchTheResponses() {
  CCampaign& c = *m_campaign;
  nuvra_wave::CQuestion& q = *m_question;
  // Results of an earlier reconciliation must go first, since the loops below act on whatever
  // ReconcileData holds.
  q.ReconcileData.Clear();
  // The source is read from the volume it inherits from when the volume asks for that and the
  // ancestor exists; otherwise from the volume itself. The matchings still go into m_volume.
  CVolume* sourceVolume = m_volume;
  if (m_volume->MatchUsingAncestorValues)
    if (CVolume* ancestor = c.FindVolume(m_volume->InheritsFromVolumeID)) sourceVolume = ancestor;
  ReadVolumeSourceIfEmpty(*sourceVolume, 1, static_cast<std::uint16_t>(m_context.programLanguage));
  if (sourceVolume->SourceQuestionnaire)
    ChooseCompareLanguages(c, *sourceVolume->SourceQuestionnaire, m_volume->WaveID);
  MatchResponses(m_context, *m_volume, q, *m_sourceQuestion, m_volume->WaveID, false);
  // A copy, because the second loop adds responses to the question whose data is being walked.
  const nuvra_wave::SQuestionReconcileData data = q.ReconcileData;
  // Turns an ID text into a source response: "12" looks up 12, while text with no leading number
  // or one out of range makes stoi throw and gives null.
  auto sourceResponse = [&](const std::string& idText) -> const CModalite* {
    std::int32_t id = 0;
    try {
      id = std::stoi(idText);
    } catch (...) {
      return nullptr;
    }
    const CModalite* found = nullptr;
    return m_sourceQuestion->FindModaliteById(id, found) ? found : nullptr;
  };
  for (const auto& [modalityID, idText] : data.TextsByID) {
    CModality* response = c.FindModality(modalityID);
    const CModalite* source = sourceResponse(idText);
    if (!response) continue;
    auto made = NewModalityMatching(modalityID, idText, *m_volume, q);
    m_responseMatchings.Add(made.get());
    m_volume->AddModalityMatching(std::move(made));
    // The matching is kept even when the source response cannot be found; only the caption copy
    // needs it.
    if (!source) continue;
    std::vector<CModalityCaption*> added;
    CopyMissingResponseCaptions(q, *response, *source, &added);
    for (CModalityCaption* caption : added) m_captions.emplace(response, caption);
  }
  for (const std::string& idText : data.Texts) {
    const CModalite* source = sourceResponse(idText);
    if (!source) continue;
    auto made = NewModalityFromSource(c, *m_volume, q, *source, -1, false);
    CModality* response = made.get();
    // The campaign takes ownership, then the question gets the plain pointer.
    c.AddModality(std::move(made));
    q.AddModality(response);
    m_responses.push_back(response);
    // No list of added captions is needed: on Undo the new response leaves whole, with its
    // captions.
    CopyResponseCaptions(q, *response, *source, nullptr);
    auto matching = NewModalityMatching(response->ModalityID, idText, *m_volume, q);
    m_responseMatchings.Add(matching.get());
    m_volume->AddModalityMatching(std::move(matching));
    FillModalityDefaultCaptions(*response, c.DefaultLanguageID, nullptr, nullptr);
  }
}

bool CCmdCreateQuesMatching::Execute(CallBackInfoPtr& info) {
  if (!m_volume || !m_question || !m_sourceQuestion) return false;
  // Maxima, orders and sequence are saved before the first change, and again after the repair, so
  // Undo and Redo can each write back a complete state.
  m_oldMaxModalityID = m_campaign->MaxModalityID;
  m_oldMaxModalityOrder = m_question->MaxModalityOrder;
  // A new response may move those after it; undo and redo put every order back.
  for (CModality* r : m_question->Modalities) m_ordersBefore[r] = r->ModalityOrder;
  m_sequenceBefore = m_question->Modalities;
  auto made = NewQuestionMatching(m_question->QuestionID, std::to_string(m_sourceQuestion->GetCodeQuestion()),
                                  *m_volume);
  m_matching = made.get();
  m_made.Add(m_matching);
  m_volume->AddQuestionMatching(std::move(made));
  if (QuestionHasResponses(*m_question)) MatchTheResponses();
  m_repair.Run(*m_campaign, m_context.settings.ngram, *m_volume, *m_question, true, true);
  m_newMaxModalityID = m_campaign->MaxModalityID;
  m_newMaxModalityOrder = m_question->MaxModalityOrder;
  for (CModality* r : m_question->Modalities) m_ordersAfter[r] = r->ModalityOrder;
  m_sequenceAfter = m_question->Modalities;
  CreateCallBackInfo(info);
  return true;
}

// Matchings leave before the responses made for them, and the saved counters and orders are
// written last, over anything the removals changed.
bool CCmdCreateQuesMatching::Undo(CallBackInfoPtr& info) {
  CCampaign& c = *m_campaign;
  m_made.DetachAgain(c);
  for (const auto& [response, caption] : m_captions)
    if (auto object = response->RemoveCaption(caption->LanguageID))
      m_ownedCaptions.emplace_back(response, std::move(object));
  m_responseMatchings.DetachAgain(c);
  for (auto& object : c.DetachModalities(m_responses))
    if (object) m_ownedResponses.push_back(std::move(object));
  m_repair.Undo(c);
  // Restoring the maximum frees the IDs used here: if it was 40 and the command raised it to 42,
  // it is 40 again.
  c.MaxModalityID = m_oldMaxModalityID;
  m_question->MaxModalityOrder = m_oldMaxModalityOrder;
  for (const auto& [r, order] : m_ordersBefore) r->ModalityOrder = order;
  m_question->Modalities = m_sequenceBefore;
  CreateCallBackInfo(info);
  return true;
}

// The created responses must be back in the campaign and question before their matchings are
// reattached.
bool CCmdCreateQuesMatching::Redo(CallBackInfoPtr& info) {
  CCampaign& c = *m_campaign;
  m_made.Reattach(c);
  for (auto& [response, caption] : m_ownedCaptions) response->AddCaption(std::move(caption));
  m_ownedCaptions.clear();
  for (auto& object : m_ownedResponses) {
    CModality* response = object.get();
    c.AddModality(std::move(object));
    m_question->AddModality(response);
  }
  m_ownedResponses.clear();
  m_responseMatchings.Reattach(c);
  m_repair.Redo(c);
  c.MaxModalityID = m_newMaxModalityID;
  m_question->MaxModalityOrder = m_newMaxModalityOrder;
  for (const auto& [r, order] : m_ordersAfter) r->ModalityOrder = order;
  // Replaces the whole list, so the positions the responses got from AddModality above do not
  // matter.
  m_question->Modalities = m_sequenceAfter;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdCreateQuesMatching::GetDescription() const {
  return platform::strings::LoadString(IDS_CREATE_QUESTION_MATCHING_DESCRIPTION);
}

void CCmdCreateQuesMatching::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoCreateQuesMatching>();
  record->volume = m_volume;
  record->question = m_question;
  record->sourceQuestion = m_sourceQuestion;
  info = std::move(record);
}

}  // namespace tide
