// The checks the application runs around opening and saving a campaign:
// validation after an interactive open, the shared-shortcut question before
// a save, and the open and numeric question pairs of a wave.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nuvra_wave {
class CCampaign;
class CQuestion;
class CWave;
}  // namespace nuvra_wave

namespace tide {

struct SWaveAppHooks;

inline constexpr unsigned IDS_SOURCE_FILE_PROBLEMS = 65228;
inline constexpr unsigned IDS_CHECKING_VALIDITY = 65290;
inline constexpr unsigned IDS_COMPARING_CAMPAIGN_AND_SOURCE = 65291;
inline constexpr unsigned IDS_CAMPAIGN_VALIDATION = 65292;
inline constexpr unsigned IDS_DUPLICATE_QUESTIONS = 65293;
inline constexpr unsigned IDS_SAVE_WITH_DUPLICATES = 65294;
inline constexpr unsigned IDS_OPEN_NUMERIC_PAIRS = 65295;

// Validates on one thread per processor behind the application's progress
// window; what it finds goes to the report window: the unusable volumes
// when there are any, otherwise the full report.
void ValidateOpenedCampaign(SWaveAppHooks& hooks, nuvra_wave::CCampaign& campaign);
// True when no two questions share a shortcut, or when the user, shown
// their report, wants to save anyway.
bool ConfirmSaveWithDuplicates(SWaveAppHooks& hooks, const nuvra_wave::CCampaign& campaign);
// Fills the hooks above.
void InstallCampaignChecks(SWaveAppHooks& hooks);

// (numeric campaign question, open one that appeared in a volume of the
// wave with the same shortcut while the numeric one was not matched there).
using OpenNumericPairs = std::vector<std::pair<nuvra_wave::CQuestion*, nuvra_wave::CQuestion*>>;
void FindOpenNumericPairs(const nuvra_wave::CCampaign& campaign, const nuvra_wave::CWave& wave,
                          OpenNumericPairs& pairs);
std::string BuildOpenNumericPairsReport(const nuvra_wave::CCampaign& campaign, const nuvra_wave::CWave& wave,
                                        const OpenNumericPairs& pairs);
// Builds the page and shows it in a report window; nothing without pairs.
void ShowOpenNumericPairsReport(SWaveAppHooks& hooks, const nuvra_wave::CCampaign& campaign,
                                const nuvra_wave::CWave& wave, const OpenNumericPairs& pairs);

}  // namespace tide
