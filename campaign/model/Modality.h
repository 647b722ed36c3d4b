// A campaign response and its captions per language.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "campaign/model/IdIndex.h"
#include "nuvcmn/Objet.h"

namespace nuvra_wave {

// A response's id, question and order, copied out of it once so that later
// walks over many responses read these and not the responses themselves.
struct SModalityKeys {
  std::int32_t modalityID = 0, questionID = 0, order = 0;
};

class CModalityCaption : public CObjet {
  NUV_DECLARE_SERIAL(CModalityCaption)

 public:
  std::int32_t ModalityID = 0;
  std::int32_t QuestionID = 0;
  std::int32_t LanguageID = 0;
  std::string ShortCaption;

  void Serialize(CArchiveVersion& ar) override;
};

class CModality : public CObjet {
  NUV_DECLARE_SERIAL(CModality)

 public:
  CModality() = default;
  CModality(const CModality& other);
  CModality& operator=(const CModality&) = delete;
  ~CModality() override;

  // Takes the caption unless the response already has one in its language;
  // then -1 and the caption is dropped.
  int AddCaption(std::unique_ptr<CModalityCaption> caption);
  CModalityCaption* FindCaption(std::int32_t languageID) const;
  std::string GetShortCaption(std::int32_t languageID) const;
  std::unique_ptr<CModalityCaption> RemoveCaption(std::int32_t languageID);
  void ClearCaptions();
  int GetCaptionCount() const { return static_cast<int>(Captions.size()); }

  void Serialize(CArchiveVersion& ar) override;

  std::int32_t ModalityID = -1;
  std::int32_t QuestionID = -1;
  std::int32_t IsDeleted = 0;
  std::int32_t ModalityOrder = -1;
  double Value = 0.0;
  std::string EntryCode;
  std::int32_t IsExclusive = 0;
  std::int32_t RotationBehaviour = 0;
  std::string Versions;
  std::string UserData;
  std::int32_t AppearanceVolumeID = 0;
  std::int32_t DeletionWaveID = 0;
  std::int16_t BaseType = 0;
  std::vector<std::unique_ptr<CModalityCaption>> Captions;
  // LanguageID -> position. A flat table: emptied and filled again as
  // captions leave and come back, it keeps its memory.
  CIdIndex CaptionIndex;

 private:
  void ReindexCaptions();
};

}  // namespace nuvra_wave
