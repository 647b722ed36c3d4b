// The suite's sample survey: coffee habits, in French and English, built
// only through the questionnaire model. The demo opens it and tests that
// want a realistic questionnaire load it (see SampleFixture.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CQuestionnaire;
class CQuota;

namespace nuvsample {

inline constexpr std::uint32_t kFrench = 1036;
inline constexpr std::uint32_t kEnglish = 1033;

// Versions: the full questionnaire and the short one for phone fieldwork.
inline constexpr std::int32_t kVersionFull = 1;
inline constexpr std::int32_t kVersionShort = 2;

// Question ids tests name (the rest are reached by shortcut).
struct Ids {
  static constexpr std::int32_t kSex = 2, kAge = 3;
};

std::unique_ptr<CQuestionnaire> MakeCoffeeSurvey();

// The survey as three waves of a tracking campaign, each the survey changed
// between fieldworks, every question keeping its id: wave 1 has no CAPSULES
// (added from wave 2); wave 2 drops MOULIN, renames SUCRE to SUCRAGE and
// recodes PROMO (its entry codes reversed); wave 3 keeps those changes, also
// drops DECA and renames LAIT to CREME. Waves outside 1 to 3 give null.
inline constexpr int kCampaignWaves = 3;
std::unique_ptr<CQuestionnaire> MakeCoffeeWave(int wave);

// The fieldwork quota: sex, then three age bands (18-34, 35-54, 55-99)
// inside each, `perCell` completes at most per band. Returns the bands'
// cell ids, men's first.
std::vector<int> AddAgeSexQuota(CQuota& quota, const CQuestionnaire& survey, int perCell = 100);

}  // namespace nuvsample
