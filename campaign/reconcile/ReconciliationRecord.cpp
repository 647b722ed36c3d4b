/*
 * Frees or sorts the objects that a reconciliation record lists by raw pointer. Before the added
 * objects are freed, listed captions are taken out of their questions and responses, because a
 * caption can be reached both from its owner and from the record's own list. The caption split
 * runs once per record and is guarded by a flag.
 */
#include "campaign/reconcile/ReconciliationRecord.h"

#include <algorithm>
#include <memory>
#include <set>

#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Detach.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"

namespace tide {

namespace {

// Clearing after the deletes leaves no dangling pointers in the record, so a second call on the
// same list frees nothing.
template <class T>
void DeleteAll(std::vector<T*>& objects) {
  for (T* object : objects) delete object;
  objects.clear();
}

// Takes the listed captions out of their owner's list without freeing them,
// so that freeing the owner and then the list frees each caption once.
template <class Owner, class Caption>
void ReleaseListedCaptions(Owner& owner, const std::set<Caption*>& listed) {
  auto& captions = owner.Captions;
  // A released slot stays behind as a null pointer until the erase below removes it.
  for (auto& caption : captions)
    if (listed.count(caption.get())) static_cast<void>(caption.release());
  captions.erase(std::remove(captions.begin(), captions.end(), nullptr), captions.end());
  // Removing slots shifts the later captions, so positions are indexed afresh: if the middle one
  // of three goes, the third moves from index 2 to 1.
  owner.CaptionIndex.clear();
  for (std::size_t i = 0; i < captions.size(); ++i)
    owner.CaptionIndex[captions[i]->LanguageID] = static_cast<int>(i);
}

}  // namespace

void DeleteAddedObjects(VolumeReconciliationRecord& record) {
  // The sets hold pointers, so membership goes by object and not by language or ID.
  const std::set<nuvra_wave::CQuestionCaption*> questionCaptions(
      record.addedQuestionCaptions.begin(), record.addedQuestionCaptions.end());
  const std::set<nuvra_wave::CModalityCaption*> modalityCaptions(
      record.addedModalityCaptions.begin(), record.addedModalityCaptions.end());
  // This must come before any delete, since it reads captions that are freed further down.
  // Captions not listed stay with their owner.
  for (nuvra_wave::CQuestion* question : record.addedQuestions)
    ReleaseListedCaptions(*question, questionCaptions);
  for (nuvra_wave::CModality* modality : record.addedModalities)
    ReleaseListedCaptions(*modality, modalityCaptions);
  DeleteAll(record.addedVersions);
  DeleteAll(record.addedQuestionClasses);
  DeleteAll(record.addedLanguages);
  DeleteAll(record.addedQuestionCaptions);
  DeleteAll(record.addedModalityCaptions);
  // A detached question may still point at detached responses; they are
  // freed from their own list, never through the question.
  for (nuvra_wave::CQuestion* question : record.addedQuestions) question->Modalities.clear();
  DeleteAll(record.addedQuestions);
  DeleteAll(record.addedModalities);
  DeleteAll(record.addedQuestionMatchings);
  DeleteAll(record.addedModalityMatchings);
}

void SplitAddedCaptions(VolumeReconciliationRecord& record) {
  if (record.captionsSplit) return;
  // A caption whose question ID is not among the added questions belongs to a question that was
  // there before the run.
  const nuvra_wave::CIdSet questions(record.addedQuestions,
                                     [](const nuvra_wave::CQuestion* q) { return q->QuestionID; });
  record.captionsOfEarlierQuestions.clear();
  for (auto* c : record.addedQuestionCaptions)
    if (!questions.Holds(c->QuestionID)) record.captionsOfEarlierQuestions.push_back(c);
  const nuvra_wave::CIdSet responses(record.addedModalities,
                                     [](const nuvra_wave::CModality* m) { return m->ModalityID; });
  record.captionsOfEarlierResponses.clear();
  for (auto* c : record.addedModalityCaptions)
    if (!responses.Holds(c->ModalityID)) record.captionsOfEarlierResponses.push_back(c);
  record.captionsSplit = true;
}

void DeleteRemovedMatchings(VolumeReconciliationRecord& record) {
  DeleteAll(record.removedQuestionMatchings);
  DeleteAll(record.removedModalityMatchings);
}

}  // namespace tide
