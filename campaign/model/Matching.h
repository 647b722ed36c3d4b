// The records that tie campaign questions and responses to a volume's
// source, and the record that counts one response as another.
#pragma once

#include <cstdint>
#include <string>

#include "nuvcmn/Objet.h"

namespace nuvra_wave {

// A response matching's volume, question and response, copied out of it
// once so that later walks over many matchings read these and not them.
struct SMatchingKeys {
  std::int32_t volumeID = 0, questionID = 0, modalityID = 0;
};

class CQuestionMatching : public CObjet {
  NUV_DECLARE_SERIAL(CQuestionMatching)

 public:
  std::int32_t QuestionID = 0;
  std::int32_t VolumeID = 0;
  std::string SourceID;  // "-1" for the Wave question
  std::int32_t StartVolumeID = 0;
  std::int32_t EndVolumeID = 0;  // kOpenEnd while the tie holds

  void Serialize(CArchiveVersion& ar) override;
};

class CModalityMatching : public CObjet {
  NUV_DECLARE_SERIAL(CModalityMatching)

 public:
  std::int32_t ModalityID = 0;
  std::int32_t QuestionID = 0;
  std::int32_t VolumeID = 0;
  std::string ModalitySourceID;
  std::int32_t StartVolumeID = 0;
  std::int32_t EndVolumeID = 0;

  void Serialize(CArchiveVersion& ar) override;
};

class CModalityMerging : public CObjet {
  NUV_DECLARE_SERIAL(CModalityMerging)

 public:
  std::int32_t MasterModalityID = 0;
  std::int32_t ChildModalityID = 0;
  std::int32_t MergeVolumeID = 0;  // the merging applies from this volume on

  void Serialize(CArchiveVersion& ar) override;
};

}  // namespace nuvra_wave
