// The dialogs' rules without windows: the selection tree's placement by
// indents and the significance levels as percentages.
#include <gtest/gtest.h>

#include "analysis/dialogs/DialogRules.h"

namespace zizuzoz {
namespace {

TEST(DialogRules, TreeParentsByIndent) {
  const struct {
    std::vector<int> indents;
    std::vector<int> parents;
  } cases[] = {
      {{1, 2, 2, 1, 2}, {-1, 0, 0, -1, 3}},
      {{1, 3}, {-1, -1}},               // an indent that jumps goes to the root
      {{0, 2, -1, 2}, {-1, 0, -1, 2}},  // below 1 counts as the top
      {{1, 2, 3, 2, 3}, {-1, 0, 1, 0, 3}},
      {{1, 2, 3, 1, 3}, {-1, 0, 1, -1, -1}},  // a new top closes the deeper branches
  };
  for (const auto& c : cases) EXPECT_EQ(TreeParents(c.indents), c.parents);
}

TEST(DialogRules, SignificanceAsTwoSidedPercent) {
  const std::pair<double, double> levels[] = {{1.645, 10}, {1.96, 5}, {2.576, 1}};
  for (const auto& [z, percent] : levels) {
    EXPECT_NEAR(ZToPercent(z), percent, 0.01) << z;
    EXPECT_NEAR(PercentToZ(percent), z, 0.001) << percent;
  }
}

}  // namespace
}  // namespace zizuzoz
