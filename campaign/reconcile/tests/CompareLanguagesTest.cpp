// The compare languages chosen from the two sides' caption shares.
#include <gtest/gtest.h>

#include "campaign/reconcile/CompareLanguages.h"

using tide::LanguageShares;

namespace {

LanguageShares Shares(std::initializer_list<std::pair<std::int32_t, int>> counts, int total) {
  std::map<std::int32_t, int> m;
  for (const auto& [language, count] : counts) m[language] = count;
  return tide::MakeLanguageShares(m, total);
}

}  // namespace

TEST(CompareLanguages, TableOfChoices) {
  struct Case {
    const char* name;
    LanguageShares campaign, source;
    std::int32_t d, s, campaignLanguage, sourceLanguage;
  } cases[] = {
      {"default pair at once", Shares({{1033, 20}, {1036, 18}}, 20), Shares({{1036, 17}}, 20),
       1036, 1036, 1036, 1036},
      {"primary language", Shares({{1033, 20}, {1036, 19}}, 20), Shares({{2057, 20}}, 20), 1036,
       2057, 1033, 2057},
      {"nothing above 0.8", Shares({{1033, 10}}, 20), Shares({{1033, 20}}, 20), 1033, 1033, 1033,
       1033},
      {"no shares", Shares({{1033, 3}}, 20), Shares({{2057, 20}}, 20), -1, 2057, -1, 2057},
      {"exactly 0.8 passes the walk", Shares({{1031, 4}}, 5), Shares({{1031, 5}}, 5), 1033, 1036,
       1031, 1031},
      {"exactly 0.8 fails the default pair", Shares({{1036, 4}, {1033, 5}}, 5),
       Shares({{1036, 4}, {1033, 5}}, 5), 1036, 1036, 1033, 1033},
      {"equal shares: higher id first", Shares({{1033, 5}, {2057, 5}}, 5),
       Shares({{1033, 5}, {2057, 5}}, 5), -1, 3082, 2057, 2057},
  };
  for (const Case& c : cases) {
    tide::SCompareLanguages chosen =
        tide::ChooseCompareLanguagesFromShares(c.campaign, c.source, c.d, c.s, 1033);
    EXPECT_EQ(chosen.campaign, c.campaignLanguage) << c.name;
    EXPECT_EQ(chosen.source, c.sourceLanguage) << c.name;
    EXPECT_EQ(chosen.campaignFallback, 1033) << c.name;
    EXPECT_EQ(chosen.sourceFallback, c.s) << c.name;
  }
  EXPECT_EQ(tide::GetLanguageShare(Shares({{1033, 1}}, 4), 1033), 0.25f);
  EXPECT_EQ(tide::GetLanguageShare(Shares({{1033, 1}}, 4), 1036), 0.0f);
  tide::CompareLanguages().campaign = 1036;
  EXPECT_EQ(tide::CompareLanguages().campaign, 1036);
}
