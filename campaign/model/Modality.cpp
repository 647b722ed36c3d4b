/*
 * Keeps a modality's captions in an owning list, with an index from language id to list position.
 * Adding, removing and clearing change both together, since lookups use the index's position
 * unchecked.
 */
#include "campaign/model/Modality.h"

namespace nuvra_wave {

CModality::CModality(const CModality& other)
    : CObjet(other),
      ModalityID(other.ModalityID),
      QuestionID(other.QuestionID),
      IsDeleted(other.IsDeleted),
      ModalityOrder(other.ModalityOrder),
      Value(other.Value),
      EntryCode(other.EntryCode),
      IsExclusive(other.IsExclusive),
      RotationBehaviour(other.RotationBehaviour),
      Versions(other.Versions),
      UserData(other.UserData),
      AppearanceVolumeID(other.AppearanceVolumeID),
      DeletionWaveID(other.DeletionWaveID),
      BaseType(other.BaseType),
      CaptionIndex(other.CaptionIndex) {
  // The copy gets its own caption objects, in the same order, so the positions in the copied index
  // still hold.
  Captions.reserve(other.Captions.size());
  for (const auto& caption : other.Captions)
    Captions.push_back(std::make_unique<CModalityCaption>(*caption));
}

CModality::~CModality() = default;

int CModality::AddCaption(std::unique_ptr<CModalityCaption> caption) {
  // A refused caption is freed with the parameter, not handed back.
  if (!caption || CaptionIndex.count(caption->LanguageID)) return -1;
  int position = static_cast<int>(Captions.size());
  // Must come before the move below, which leaves caption null.
  CaptionIndex.emplace(caption->LanguageID, position);
  Captions.push_back(std::move(caption));
  return position;
}

CModalityCaption* CModality::FindCaption(std::int32_t languageID) const {
  auto it = CaptionIndex.find(languageID);
  return it == CaptionIndex.end() ? nullptr : Captions[it->second].get();
}

std::string CModality::GetShortCaption(std::int32_t languageID) const {
  const CModalityCaption* caption = FindCaption(languageID);
  // A missing caption and an empty one look the same to the caller.
  return caption ? caption->ShortCaption : std::string();
}

std::unique_ptr<CModalityCaption> CModality::RemoveCaption(std::int32_t languageID) {
  for (auto it = Captions.begin(); it != Captions.end(); ++it) {
    if ((*it)->LanguageID != languageID) continue;
    std::unique_ptr<CModalityCaption> caption = std::move(*it);
    Captions.erase(it);
    // Later captions have moved down one: with languages 9, 12, 7, removing 12 takes 7 from
    // position 2 to 1.
    ReindexCaptions();
    return caption;
  }
  return nullptr;
}

void CModality::ClearCaptions() {
  Captions.clear();
  CaptionIndex.clear();
}

void CModality::ReindexCaptions() {
  CaptionIndex.clear();
  for (int i = 0; i < static_cast<int>(Captions.size()); ++i)
    CaptionIndex.emplace(Captions[i]->LanguageID, i);
}

}  // namespace nuvra_wave
