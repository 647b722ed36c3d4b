// The text forms of a volume's source descriptions and of its matching-method
// lists, as the campaign archive and the campaign file store them.
#pragma once

#include <string>

#include "campaign/model/CampaignTypes.h"

namespace nuvra_wave {

class CCampaign;
class VolumeSourceInfo;

// True when the text is a property list holding a source-description key
// (else it is the older form: a bare path).
bool IsSourceInfoPropertyText(const std::string& text);
// Fills `info` from the property form; relative paths are resolved against
// the folder of `campaignFilePath`.
void ParseSourceInfoText(const std::string& text, const std::string& campaignFilePath,
                         VolumeSourceInfo& info);
// Fills `info` from a bare path.
void ParseLegacySourceInfoText(const std::string& text, const std::string& campaignFilePath,
                               VolumeSourceInfo& info);
// The property form. With a campaign (the interview-data description) the
// legacy SQL flag is written for campaigns from version 5.3.2.0 on.
std::string FormatSourceInfoText(const VolumeSourceInfo& info, const std::string& campaignFilePath,
                                 const CCampaign* campaign);

// Matching-method lists: "1;3;5"; an empty list is an empty text.
std::string FormatIdListText(const IdArray& list);
// Empties and fills `list`; true when it holds at least one number.
bool ParseIdListText(const std::string& text, IdArray& list);

}  // namespace nuvra_wave
