// What one run of the reconciliation changed in one volume, kept by the
// reconcile command to undo and redo the run without matching again.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "campaign/model/Modality.h"
#include "campaign/model/Volume.h"
#include "campaign/reconcile/SourceImport.h"

namespace nuvra_wave {
class CLanguage;
class CModality;
class CModalityCaption;
class CModalityMatching;
class CQuestion;
class CQuestionCaption;
class CQuestionMatching;
}  // namespace nuvra_wave

namespace tide {

// The base working data is swapped with the volume's by undo and redo. The
// record lists objects without owning them: the campaign owns them while the
// run stands, the command while it stands undone. A redo record uses the
// same fields for the other side of the change.
struct VolumeReconciliationRecord : nuvra_wave::SVolumeReconcileData, SSourceImportRecord {
  std::int32_t linkQuestionId = -1;
  std::int32_t status = -1;
  std::map<nuvra_wave::CModality*, std::int32_t> oldModalityAppearance, newModalityAppearance;
  std::map<nuvra_wave::CQuestion*, std::int32_t> oldQuestionAppearance, newQuestionAppearance;
  // (QuestionID, Order) in the campaign's sequence: a flat list, as a map
  // of every question cost a node each on every Undo and Redo.
  std::vector<std::pair<std::int32_t, std::int32_t>> questionOrders;
  nuvra_wave::QuestionEnds oldQuestionMatchingEnds;
  nuvra_wave::ModalityEnds oldModalityMatchingEnds;
  // A redo record's ends to set again, filled by each Undo in the order of
  // the maps above: flat lists, as a map cost a node a matching every Undo.
  std::vector<std::pair<nuvra_wave::CQuestionMatching*, std::int32_t>> redoQuestionMatchingEnds;
  std::vector<std::pair<nuvra_wave::CModalityMatching*, std::int32_t>> redoModalityMatchingEnds;
  std::vector<nuvra_wave::CQuestionCaption*> addedQuestionCaptions;
  std::vector<nuvra_wave::CModalityCaption*> addedModalityCaptions;
  // Of the captions above, those added to questions and responses the run
  // did not add: Undo takes these alone out of their owners, the others
  // leave and come back with theirs. Sorted out once (SplitAddedCaptions):
  // finding them on every Undo and Redo read each caption from memory.
  std::vector<nuvra_wave::CQuestionCaption*> captionsOfEarlierQuestions;
  std::vector<nuvra_wave::CModalityCaption*> captionsOfEarlierResponses;
  bool captionsSplit = false;
  std::vector<nuvra_wave::CQuestion*> addedQuestions;
  std::vector<nuvra_wave::CModality*> addedModalities;
  // Their keys, one for each, copied out by Undo for the Redo that follows:
  // putting them back then reads this list and not each response.
  std::vector<nuvra_wave::SModalityKeys> addedModalityKeys;
  std::vector<nuvra_wave::CQuestionMatching*> addedQuestionMatchings;
  std::vector<nuvra_wave::CModalityMatching*> addedModalityMatchings;
  // Their keys, one for each, copied out by Undo for the Redo that follows.
  std::vector<nuvra_wave::SMatchingKeys> addedModalityMatchingKeys;
  std::vector<nuvra_wave::CQuestionMatching*> removedQuestionMatchings;
  std::vector<nuvra_wave::CModalityMatching*> removedModalityMatchings;
  nuvra_wave::QuestionEnds newQuestionMatchingEnds;
  nuvra_wave::ModalityEnds newModalityMatchingEnds;
  std::int32_t oldDefaultLanguageId = -1;
  std::int32_t oldCurrentLanguageId = -1;
  // Taken when the volume is taken up, so undo also gives back what the
  // import of its languages changed.
  std::map<nuvra_wave::CLanguage*, std::int32_t> oldIsDefault;
  bool languagesRecorded = false;
  // The campaign's question sequence, which equal orders alone do not fix.
  std::vector<std::int32_t> questionSequence;
  std::int32_t oldMaxQuestionID = -1, oldMaxModalityID = -1, oldMaxOrder = -1;
  std::int32_t oldMaxQuestionClassID = -1;
};

// Frees what the record lists as added (versions, classes, languages,
// captions, questions, responses, added matchings) and empties those lists.
// Only for objects detached from the campaign: a listed caption that still
// sits in a listed question or response is freed once.
void DeleteAddedObjects(VolumeReconciliationRecord& record);
// Fills the record's captions of earlier questions and responses from its
// added captions, once.
void SplitAddedCaptions(VolumeReconciliationRecord& record);
// Frees the two lists of removed matchings and empties them.
void DeleteRemovedMatchings(VolumeReconciliationRecord& record);

}  // namespace tide
