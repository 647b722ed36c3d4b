/*
 * Compares two sources field by field for exact equality, so one path under two path formats still
 * counts as different.
 */
#include "campaign/model/VolumeSourceInfo.h"

namespace nuvra_wave {

bool VolumeSourceInfo::IsDifferent(const VolumeSourceInfo& other) const {
  return SourceStorageType != other.SourceStorageType ||
         SourceFilePathFormat != other.SourceFilePathFormat || SourceString != other.SourceString ||
         SurveyID != other.SurveyID || IsUseLegacySQLFormat != other.IsUseLegacySQLFormat;
}

}  // namespace nuvra_wave
