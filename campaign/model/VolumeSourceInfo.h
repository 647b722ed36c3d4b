// Where a volume reads its questionnaire or its interviews from.
#pragma once

#include <cstdint>
#include <string>

#include "nuvcmn/Objet.h"

namespace nuvra_wave {

class VolumeSourceInfo : public CObjet {
  NUV_DECLARE_SERIAL(VolumeSourceInfo)

 public:
  // SourceStorageType: a file named by SourceString.
  static constexpr std::int32_t kStorageFile = 0;
  // SourceFilePathFormat values.
  static constexpr std::int32_t kPathAbsolute = 0;
  static constexpr std::int32_t kPathRelative = 1;
  static constexpr std::int32_t kPathUNC = 2;
  static constexpr std::int32_t kPathNotSet = 3;

  VolumeSourceInfo() = default;
  VolumeSourceInfo(const VolumeSourceInfo& other) = default;
  VolumeSourceInfo& operator=(const VolumeSourceInfo& other) = default;

  // True when any field differs (SourceString compared case-sensitively).
  bool IsDifferent(const VolumeSourceInfo& other) const;

  void Serialize(CArchiveVersion& ar) override;

  std::int32_t SourceStorageType = kStorageFile;
  std::int32_t SourceFilePathFormat = kPathNotSet;
  std::string SourceString;  // a file path is always held absolute
  std::int32_t SurveyID = 0;
  std::int32_t IsUseLegacySQLFormat = 1;
};

}  // namespace nuvra_wave
