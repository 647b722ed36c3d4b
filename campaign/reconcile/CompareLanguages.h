// The languages in which a volume's captions are compared: one of the
// campaign and one of the source, each with a fallback. Process-wide; only
// the user-interface thread writes them.
#pragma once

#include <cstdint>
#include <map>

class CQuestionnaire;
namespace nuvra_wave {
class CCampaign;
}

namespace tide {

struct SCompareLanguages {
  std::int32_t campaign = -1, source = -1;
  std::int32_t campaignFallback = -1, sourceFallback = -1;
};

SCompareLanguages& CompareLanguages();

// Share (0 to 1) -> LanguageID; equal shares keep their insertion order.
using LanguageShares = std::multimap<float, std::int32_t>;

// Shares of `counts` over `total` items, in ascending LanguageID.
LanguageShares MakeLanguageShares(const std::map<std::int32_t, int>& counts, int total);
// The share of the lowest entry holding the language; 0 when none does.
float GetLanguageShare(const LanguageShares& shares, std::int32_t languageID);

// The choice from the two sides' shares, the campaign's default language
// (-1 when none) and the source's language; fallbacks are the campaign's
// default LanguageID and the source's language.
SCompareLanguages ChooseCompareLanguagesFromShares(const LanguageShares& campaignShares,
                                                   const LanguageShares& sourceShares,
                                                   std::int32_t campaignIsDefault,
                                                   std::int32_t sourceLanguage,
                                                   std::int32_t campaignDefaultLanguageID);

// Sets the process-wide compare languages for reconciling a volume of the
// wave against its source.
void ChooseCompareLanguages(const nuvra_wave::CCampaign& campaign, const CQuestionnaire& source,
                            std::int32_t waveID);

// Per language, how many campaign questions alive at the wave (other than
// the wave question) have a caption in it; returns how many were counted.
int CountCampaignCaptionLanguages(const nuvra_wave::CCampaign& campaign, std::int32_t waveID,
                                  std::map<std::int32_t, int>& counts);
// Per language, how often it occurs among the source questions' localised
// texts; returns the number of source questions.
int CountSourceCaptionLanguages(const CQuestionnaire& source, std::map<std::int32_t, int>& counts);

}  // namespace tide
