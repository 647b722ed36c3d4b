/*
 * Keeps a campaign question's captions and its ordered responses, with the lookups on both.
 * Captions are owned and found by language through an index of positions, so a change to the
 * caption list must be matched in the index. Responses are only pointed to: adding one places it
 * by its order and moves the later ones up, and taking one out never deletes it. Sorting is the
 * step that renumbers the orders from 0; until then gaps may stay.
 */
#include "campaign/model/Question.h"

#include <algorithm>

#include "campaign/model/Modality.h"
#include "campaign/model/TextCompare.h"

namespace nuvra_wave {

void SQuestionReconcileData::Clear() {
  FirstIDs.clear();
  TextsByID.clear();
  SecondIDs.clear();
  Texts.clear();
  IDsByText.clear();
}

// Modalities and MaxModalityOrder are not in the list, so the copy starts with no responses and a
// maximum of 0. IsDevelopLevels is reduced to 0 or 1 on the way.
CQuestion::CQuestion(const CQuestion& other)
    : CObjet(other),
      QuestionID(other.QuestionID),
      IsDeleted(other.IsDeleted),
      Order(other.Order),
      Shortcut(other.Shortcut),
      Indent(other.Indent),
      ElementType(other.ElementType),
      QuestionType(other.QuestionType),
      IsDontKnow(other.IsDontKnow),
      IsSemiOpen(other.IsSemiOpen),
      IsScale(other.IsScale),
      IsMultiple(other.IsMultiple),
      IsRanked(other.IsRanked),
      MaxResponseCount(other.MaxResponseCount),
      Decimals(other.Decimals),
      MinValue(other.MinValue),
      MaxValue(other.MaxValue),
      IsLevelLink(other.IsLevelLink),
      LinkQuestionID(other.LinkQuestionID),
      IsProbabilityQuestion(other.IsProbabilityQuestion),
      DateType(other.DateType),
      QuestionClassID(other.QuestionClassID),
      Versions(other.Versions),
      UserData(other.UserData),
      IsDevelopLevels(other.IsDevelopLevels ? 1 : 0),
      AppearanceVolumeID(other.AppearanceVolumeID),
      DeletionWaveID(other.DeletionWaveID),
      IsVisibleInAnalyse(other.IsVisibleInAnalyse),
      CaptionIndex(other.CaptionIndex),
      ReconcileData(other.ReconcileData) {
  // Each clone goes in at the position of its original, which keeps the CaptionIndex copied above
  // valid.
  Captions.reserve(other.Captions.size());
  for (const auto& caption : other.Captions)
    Captions.push_back(std::make_unique<CQuestionCaption>(*caption));
}

CQuestion::~CQuestion() = default;

// Expects a non-null response and a list in ascending order. With orders 0, 1, 2, adding one of
// order 1 returns position 1 and the old 1 and 2 become 2 and 3.
int CQuestion::AddModality(CModality* modality) {
  MaxModalityOrder = std::max(MaxModalityOrder, modality->ModalityOrder);
  // On equal orders the new response goes in front of the one already there.
  auto it = std::find_if(Modalities.begin(), Modalities.end(), [&](const CModality* m) {
    return m->ModalityOrder >= modality->ModalityOrder;
  });
  if (it == Modalities.end()) {
    Modalities.push_back(modality);
    return static_cast<int>(Modalities.size()) - 1;
  }
  // As for questions: the order asked for stays, those from its place on
  // move up by one.
  int position = static_cast<int>(it - Modalities.begin());
  // Done before the insert, which may invalidate the iterator and would put the new response among
  // those moved up. A gap is not used up: adding 3 to orders 0 and 5 gives 0, 3, 6.
  for (auto shifted = it; shifted != Modalities.end(); ++shifted) ++(*shifted)->ModalityOrder;
  Modalities.insert(it, modality);
  return position;
}

// Takes out the first match only and leaves the other orders as they are, so a gap can remain.
CModality* CQuestion::RemoveModality(std::int32_t modalityID) {
  auto it = std::find_if(Modalities.begin(), Modalities.end(),
                         [&](const CModality* m) { return m->ModalityID == modalityID; });
  if (it == Modalities.end()) return nullptr;
  CModality* modality = *it;
  Modalities.erase(it);
  return modality;
}

// Drops each entry with this id, and gives nothing back.
void CQuestion::DetachModality(std::int32_t modalityID) {
  std::erase_if(Modalities, [&](const CModality* m) { return m->ModalityID == modalityID; });
}

CModality* CQuestion::FindModalityByOrder(std::int32_t order) const {
  for (CModality* m : Modalities)
    if (m->ModalityOrder == order) return m;
  return nullptr;
}

CModality* CQuestion::FindModalityByCaption(const std::string& text,
                                            std::int32_t languageID) const {
  for (CModality* m : Modalities)
    if (EqualsNoCase(m->GetShortCaption(languageID), text)) return m;
  return nullptr;
}

// std::sort is not stable, so responses of equal order may end up either way round. Orders 2, 5, 9
// become 0, 1, 2.
void CQuestion::SortModalitiesByOrder() {
  std::sort(Modalities.begin(), Modalities.end(), [](const CModality* a, const CModality* b) {
    return a->ModalityOrder < b->ModalityOrder;
  });
  for (int i = 0; i < static_cast<int>(Modalities.size()); ++i) Modalities[i]->ModalityOrder = i;
}

int CQuestion::AddCaption(std::unique_ptr<CQuestionCaption> caption) {
  if (!caption || CaptionIndex.count(caption->LanguageID)) return -1;
  int position = static_cast<int>(Captions.size());
  // The language is read here because the move below leaves the pointer empty.
  CaptionIndex.emplace(caption->LanguageID, position);
  Captions.push_back(std::move(caption));
  return position;
}

// The pointer outlives growth of the list, since only the owning pointers move, but not the
// removal of its caption.
CQuestionCaption* CQuestion::FindCaption(std::int32_t languageID) const {
  auto it = CaptionIndex.find(languageID);
  return it == CaptionIndex.end() ? nullptr : Captions[it->second].get();
}

// A missing caption and an empty text give the same result.
std::string CQuestion::GetLongCaption(std::int32_t languageID) const {
  const CQuestionCaption* caption = FindCaption(languageID);
  return caption ? caption->LongCaption : std::string();
}

std::string CQuestion::GetShortCaption(std::int32_t languageID) const {
  const CQuestionCaption* caption = FindCaption(languageID);
  return caption ? caption->ShortCaption : std::string();
}

// Changes the long text only; a caption created for a new language starts with an empty short one.
void CQuestion::SetLongCaption(std::int32_t languageID, const std::string& text) {
  if (CQuestionCaption* caption = FindCaption(languageID)) {
    caption->LongCaption = text;
    return;
  }
  auto caption = std::make_unique<CQuestionCaption>();
  caption->QuestionID = QuestionID;
  caption->LanguageID = languageID;
  caption->LongCaption = text;
  AddCaption(std::move(caption));
}

void CQuestion::SetShortCaption(std::int32_t languageID, const std::string& text) {
  if (CQuestionCaption* caption = FindCaption(languageID)) {
    caption->ShortCaption = text;
    return;
  }
  auto caption = std::make_unique<CQuestionCaption>();
  caption->QuestionID = QuestionID;
  caption->LanguageID = languageID;
  caption->ShortCaption = text;
  AddCaption(std::move(caption));
}

std::unique_ptr<CQuestionCaption> CQuestion::RemoveCaption(std::int32_t languageID) {
  for (auto it = Captions.begin(); it != Captions.end(); ++it) {
    if ((*it)->LanguageID != languageID) continue;
    std::unique_ptr<CQuestionCaption> caption = std::move(*it);
    Captions.erase(it);
    // Captions after the removed one have moved down by one, so their indexed positions would now
    // point at the wrong caption.
    ReindexCaptions();
    return caption;
  }
  return nullptr;
}

void CQuestion::ReindexCaptions() {
  CaptionIndex.clear();
  for (int i = 0; i < static_cast<int>(Captions.size()); ++i)
    CaptionIndex.emplace(Captions[i]->LanguageID, i);
}

}  // namespace nuvra_wave
