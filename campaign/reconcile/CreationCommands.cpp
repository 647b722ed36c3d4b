/*
 * Three undoable commands insert a chapter, a question or a response into the campaign. Execute
 * records orders, sequence and maxima, builds and inserts the element, then records the same state
 * again. Undo takes the element out and puts the first record back; Redo inserts the same object
 * and puts the second record back. Ownership moves between the campaign and the command's m_owned,
 * while a raw pointer keeps naming the element in both states. Redo therefore works only after a
 * successful Undo, which is what filled m_owned.
 */
#include "campaign/reconcile/CreationCommands.h"

#include <algorithm>
#include <map>
#include <type_traits>

#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace tide {

using nuvra_wave::CCampaign;

namespace {

SQuestionListMaxima TakeMaxima(const CCampaign& campaign) {
  return {campaign.MaxQuestionID, campaign.MaxOrder};
}

void GiveMaxima(CCampaign& campaign, const SQuestionListMaxima& maxima) {
  campaign.MaxQuestionID = maxima.maxQuestionID;
  campaign.MaxOrder = maxima.maxOrder;
}

// The list's sequence, kept with the orders: equal orders alone cannot
// rebuild it.
std::vector<const void*> SequenceOf(const CCampaign& campaign) {
  std::vector<const void*> sequence;
  for (const auto& q : campaign.Questions) sequence.push_back(q.get());
  return sequence;
}

// Sorts by position in the saved sequence, not by order values: with A, B, C saved, a list C, A, B
// has ranks 2, 0, 1 and becomes A, B, C. An item missing from the sequence gets rank 0 from the
// map's operator[] and lands among the first, so the list should hold the same items as when it
// was saved.
template <class List>
void PutInSequence(List& list, const std::vector<const void*>& sequence) {
  std::map<const void*, std::size_t> rank;
  for (std::size_t i = 0; i < sequence.size(); ++i) rank[sequence[i]] = i;
  // Chosen at compile time, because a raw pointer has no get() and the list may hold raw or owning
  // pointers.
  auto pointer = [](const auto& item) -> const void* {
    if constexpr (std::is_pointer_v<std::decay_t<decltype(item)>>) return item;
    else return item.get();
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](const auto& a, const auto& b) { return rank[pointer(a)] < rank[pointer(b)]; });
}

// Writes saved orders and the saved sequence back, so undo and redo give
// exactly what they saved, gaps and equal orders included.
void PutQuestionOrdersBack(CCampaign& campaign, const SavedQuestionOrders& orders,
                           const std::vector<const void*>& sequence) {
  // The index is rebuilt last, once the sort has moved the questions to their final places.
  RestoreSavedQuestionOrders(orders);
  PutInSequence(campaign.Questions, sequence);
  campaign.RebuildQuestionIndex();
}

// Takes the question out when it is still the one under its identifier;
// another object there stays in the campaign.
std::unique_ptr<nuvra_wave::CQuestion> TakeOwnQuestion(CCampaign& campaign, std::int32_t id,
                                                       const nuvra_wave::CQuestion* own) {
  // A null `own` is refused first; compared with a lookup that found nothing, it would otherwise
  // count as a match.
  if (!own || campaign.FindQuestion(id) != own) return nullptr;
  return campaign.RemoveQuestion(id);
}

}  // namespace

// ---- Chapter ----

CCmdCreateChapter::CCmdCreateChapter(nuvra_wave::CCampaign* campaign, const nuvra_wave::CVolume* volume,
                                     std::string text, std::int32_t order)
    : CCmdVirtual(campaign), m_volume(volume), m_text(std::move(text)), m_order(order) {}

// The destructors are defined here, where the model classes are complete: the header only declares
// them, and deleting through m_owned needs the full type.
CCmdCreateChapter::~CCmdCreateChapter() = default;

bool CCmdCreateChapter::Execute(CallBackInfoPtr& info) {
  // Recorded before the chapter is built, because building it is given the campaign and may
  // already change what is being saved.
  SaveQuestionOrders(m_before, *m_campaign);
  m_sequenceBefore = SequenceOf(*m_campaign);
  m_maxima = TakeMaxima(*m_campaign);
  std::unique_ptr<nuvra_wave::CQuestion> chapter = NewCampaignQuestion(*m_campaign, m_volume, m_text, m_order);
  chapter->ElementType = 0;
  // Pointer and identifier are read before the move below, which leaves `chapter` null.
  m_chapter = chapter.get();
  m_questionID = chapter->QuestionID;
  m_campaign->AddQuestion(std::move(chapter));
  // This second record includes the chapter itself, so Redo restores its order and place along
  // with those of its neighbours.
  SaveQuestionOrders(m_after, *m_campaign);
  m_sequenceAfter = SequenceOf(*m_campaign);
  m_maximaAfter = TakeMaxima(*m_campaign);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdCreateChapter::Undo(CallBackInfoPtr& info) {
  // Removal comes before the restore because m_sequenceBefore does not know the chapter. If
  // another object stands under the identifier, Undo fails with the campaign unchanged.
  m_owned = TakeOwnQuestion(*m_campaign, m_questionID, m_chapter);
  if (!m_owned) return false;
  PutQuestionOrdersBack(*m_campaign, m_before, m_sequenceBefore);
  // If the insertion raised the highest identifier from 40 to 41, this gives back 40, and Redo
  // sets 41 again.
  GiveMaxima(*m_campaign, m_maxima);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdCreateChapter::Redo(CallBackInfoPtr& info) {
  if (!m_owned) return false;
  // The chapter must be in the list before the saved state is written, since m_sequenceAfter
  // contains it. The move empties m_owned, so a second Redo in a row is refused.
  m_campaign->AddQuestion(std::move(m_owned));
  PutQuestionOrdersBack(*m_campaign, m_after, m_sequenceAfter);
  GiveMaxima(*m_campaign, m_maximaAfter);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdCreateChapter::GetDescription() const {
  return platform::strings::LoadString(IDS_NEW_CHAPTER_DESCRIPTION);
}

void CCmdCreateChapter::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoCreateChapter>();
  // After Undo this names a chapter that is no longer in the campaign but is kept alive by
  // m_owned, so it is valid only as long as the command holds it.
  record->chapter = m_chapter;
  info = std::move(record);
}

// ---- Question from a source question ----

CCmdNewQuestion::CCmdNewQuestion(CCampaign* campaign, nuvra_wave::CVolume* volume, const ::CQuestion* sourceQuestion)
    : CCmdVirtual(campaign), m_volume(volume), m_sourceQuestion(sourceQuestion) {}

CCmdNewQuestion::~CCmdNewQuestion() = default;

bool CCmdNewQuestion::Execute(CallBackInfoPtr& info) {
  int position = -1;
  // The source question is looked up by its code in the volume's own source, as its position there
  // decides where the new question goes. Failing here leaves the campaign untouched, since nothing
  // has been recorded or built yet.
  if (!m_volume || !m_sourceQuestion || !m_volume->SourceQuestionnaire ||
      !m_volume->SourceQuestionnaire->FindQuestionById(m_sourceQuestion->GetCodeQuestion(), position) ||
      position < 0) {
    SetErrorText("Unable to find the source question in the source volume.");
    return false;
  }
  SaveQuestionOrders(m_before, *m_campaign);
  m_sequenceBefore = SequenceOf(*m_campaign);
  m_maxima = TakeMaxima(*m_campaign);
  std::int32_t order = -1, indent = -1;
  FindPlaceForNewQuestion(*m_campaign, *m_volume, *m_volume->SourceQuestionnaire, position, order, indent);
  std::unique_ptr<nuvra_wave::CQuestion> question =
      NewQuestionFromSource(*m_campaign, *m_volume, *m_sourceQuestion, order, false, indent);
  // The source's captions go in before the default ones are filled, and both before the campaign
  // takes the question over.
  CopyQuestionCaptions(*question, *m_sourceQuestion, nullptr);
  FillQuestionDefaultCaptions(*question, m_campaign->DefaultLanguageID, nullptr, nullptr, nullptr);
  m_question = question.get();
  m_questionID = question->QuestionID;
  m_campaign->AddQuestion(std::move(question));
  SaveQuestionOrders(m_after, *m_campaign);
  m_sequenceAfter = SequenceOf(*m_campaign);
  m_maximaAfter = TakeMaxima(*m_campaign);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdNewQuestion::Undo(CallBackInfoPtr& info) {
  // The captions leave with the question.
  m_owned = TakeOwnQuestion(*m_campaign, m_questionID, m_question);
  // With nothing taken out, the saved orders must not be written back: they describe a list
  // without this question.
  if (!m_owned) return false;
  PutQuestionOrdersBack(*m_campaign, m_before, m_sequenceBefore);
  GiveMaxima(*m_campaign, m_maxima);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdNewQuestion::Redo(CallBackInfoPtr& info) {
  if (!m_owned) return false;
  m_campaign->AddQuestion(std::move(m_owned));
  PutQuestionOrdersBack(*m_campaign, m_after, m_sequenceAfter);
  GiveMaxima(*m_campaign, m_maximaAfter);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdNewQuestion::GetDescription() const {
  return platform::strings::LoadString(IDS_NEW_QUESTION_DESCRIPTION);
}

void CCmdNewQuestion::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoNewQuestion>();
  record->question = m_question;
  info = std::move(record);
}

// ---- Response from a source response ----

CCmdNewModality::CCmdNewModality(CCampaign* campaign, nuvra_wave::CVolume* volume, nuvra_wave::CQuestion* question,
                                 const ::CModalite* sourceResponse, std::int32_t order)
    : CCmdVirtual(campaign),
      m_volume(volume),
      m_question(question),
      m_sourceResponse(sourceResponse),
      m_order(order) {}

CCmdNewModality::~CCmdNewModality() = default;

// The question's list holds plain pointers and owns nothing, so the saved sequence can simply
// replace it, with no sorting by rank.
void CCmdNewModality::Reorder(const SavedModalityOrders& orders, const std::vector<nuvra_wave::CModality*>& sequence) {
  RestoreSavedModalityOrders(orders);
  m_question->Modalities = sequence;
}

bool CCmdNewModality::Execute(CallBackInfoPtr& info) {
  if (!m_volume || !m_question || !m_sourceResponse) return false;
  for (nuvra_wave::CModality* r : m_question->Modalities) m_before.emplace(r, r->ModalityOrder);
  m_sequenceBefore = m_question->Modalities;
  // Two counters in two places: the highest identifier belongs to the campaign, the highest order
  // to the question. Undo and Redo must set both.
  m_oldMaxModalityID = m_campaign->MaxModalityID;
  m_oldMaxModalityOrder = m_question->MaxModalityOrder;
  std::unique_ptr<nuvra_wave::CModality> response =
      NewModalityFromSource(*m_campaign, *m_volume, *m_question, *m_sourceResponse, m_order, false);
  CopyResponseCaptions(*m_question, *response, *m_sourceResponse, nullptr);
  FillModalityDefaultCaptions(*response, m_campaign->DefaultLanguageID, nullptr, nullptr);
  m_response = response.get();
  m_modalityID = response->ModalityID;
  // The campaign becomes the owner and the question gets only the raw pointer, which is why
  // m_response is used after the move.
  m_campaign->AddModality(std::move(response));
  m_question->AddModality(m_response);
  for (nuvra_wave::CModality* r : m_question->Modalities) m_after.emplace(r, r->ModalityOrder);
  m_sequenceAfter = m_question->Modalities;
  m_newMaxModalityID = m_campaign->MaxModalityID;
  m_newMaxModalityOrder = m_question->MaxModalityOrder;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdNewModality::Undo(CallBackInfoPtr& info) {
  if (m_campaign->FindModality(m_modalityID) != m_response) return false;
  // Keeping the removed response in m_owned means the question's pointer to it still names a
  // living object until the next line drops it.
  m_owned = m_campaign->RemoveModality(m_modalityID);
  m_question->RemoveModality(m_modalityID);
  Reorder(m_before, m_sequenceBefore);
  m_campaign->MaxModalityID = m_oldMaxModalityID;
  m_question->MaxModalityOrder = m_oldMaxModalityOrder;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdNewModality::Redo(CallBackInfoPtr& info) {
  if (!m_owned) return false;
  m_campaign->AddModality(std::move(m_owned));
  m_question->AddModality(m_response);
  // Replaces whatever order and place the two additions gave the response with the ones recorded
  // by Execute.
  Reorder(m_after, m_sequenceAfter);
  m_campaign->MaxModalityID = m_newMaxModalityID;
  m_question->MaxModalityOrder = m_newMaxModalityOrder;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdNewModality::GetDescription() const {
  return platform::strings::LoadString(IDS_NEW_RESPONSE_DESCRIPTION);
}

void CCmdNewModality::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoNewModality>();
  record->response = m_response;
  info = std::move(record);
}

}  // namespace tide
