/*
 * Checks that a position is scaled onto a bar of 0 to 32767, an empty range giving -1, and that
 * surveys are refused until a hook is set.
 */
#include <gtest/gtest.h>

#include "tools/shell/AppServices.h"
#include "tools/shell/Progress.h"

using namespace nuvratools;

TEST(Progress, GaugePositionScalesToTheBar) {
  struct {
    // Results are truncated: 1 in 0..3 is 10922.33 and gives 10922.
    int lower, upper, position, bar;
  } cases[] = {{0, 0, 5, -1}, {1, 1, 1, -1}, {0, 10, 0, 0}, {0, 10, 10, 32767}, {0, 10, 5, 16383},
               {1, 3, 2, 16383}, {0, 3, 1, 10922}};
  for (const auto& c : cases) EXPECT_EQ(GaugePosition(c.lower, c.upper, c.position), c.bar) << c.upper << " " << c.position;
}

TEST(Progress, AppServicesOpenNothingUntilTheApplicationSetsTheHook) {
  CToolsAppServices s;
  EXPECT_EQ(s.GetCurrentLanguage(), 1036u);
  EXPECT_FALSE(s.OpenSurvey("/x.qes"));
  std::string opened;
  s.SetOpenSurvey([&](const std::string& p) { opened = p; return true; });
  EXPECT_TRUE(s.OpenSurvey("/x.qes"));
  EXPECT_EQ(opened, "/x.qes");
}
