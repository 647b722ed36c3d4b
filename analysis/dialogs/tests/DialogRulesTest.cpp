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
    EXPECT_DOUBLE_EQ(ZToPercent(z), percent) << z;
    EXPECT_NEAR(PercentToZ(percent), z, 0.001) << percent;
  }
  EXPECT_NEAR(PercentToZ(0), 6.25, 1e-4);
  EXPECT_EQ(PercentToZ(100), 0.0);
  EXPECT_FALSE(ThresholdsDecrease(5, 10, 1));
  EXPECT_TRUE(ThresholdsDecrease(10, 10, 10));
  EXPECT_TRUE(ThresholdsDecrease(10, 5, 1));
  EXPECT_FALSE(ThresholdsDecrease(10, 1, 5));
}

TEST(DialogRules, AxisAndGroupCharts) {
  // A diagonalised 3 x 3 matrix: the eigenvalues 6, 3, 1 on its diagonal.
  const std::vector<double> matrix = {6, 0, 0, 0, 3, 0, 0, 0, 1};
  const std::vector<std::pair<double, double>> shares = {{1, 60}, {2, 30}, {3, 10}};
  EXPECT_EQ(AxisSharePoints(matrix, 3, 3), shares);
  EXPECT_EQ(AxisSharePoints({6, 3, 1}, 3, 3), shares);
  const auto two = AxisSharePoints(matrix, 3, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NEAR(two[0].second, 200.0 / 3, 1e-12);
  EXPECT_NEAR(two[1].second, 100.0 / 3, 1e-12);
  // Ten elements: 5 groups, 10 in the dendrogram; the last point is the final level.
  EXPECT_EQ(DefaultGroupCounts(10), (std::pair{5, 10}));
  EXPECT_EQ(DefaultGroupCounts(4), (std::pair{3, 4}));
  EXPECT_EQ(DefaultGroupCounts(100), (std::pair{5, 30}));
  std::vector<double> levels(9);
  for (int i = 0; i < 9; ++i) levels[static_cast<std::size_t>(i)] = 10.0 * (i + 1);
  const auto points = GroupLevelPoints(levels, 10, 100, 10);
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points.front(), (std::pair<double, double>{2, levels[7]}));
  EXPECT_EQ(points.back(), (std::pair<double, double>{10, 100}));
  EXPECT_EQ(AdjustedDendrogramGroups(8, 6), 9);
  EXPECT_EQ(AdjustedDendrogramGroups(5, 30), 30);
}

}  // namespace
}  // namespace zizuzoz

namespace zizuzoz {
namespace {

TEST(DialogRules, TransferListsSplitAndMove) {
  // The caller's arrays walked with one cursor each: an element out of order is lost.
  const struct {
    int count;
    std::vector<std::int32_t> active, illustrative;
    std::vector<int> left, middle, right;
  } splits[] = {
      {5, {0, 1, 2, 3, 4}, {}, {}, {0, 1, 2, 3, 4}, {}},
      {5, {1, 3}, {4}, {0, 2}, {1, 3}, {4}},
      {4, {}, {}, {0, 1, 2, 3}, {}, {}},
      {4, {2, 1}, {}, {0, 1, 3}, {2}, {}},
      {0, {0}, {1}, {}, {}, {}},
  };
  for (const auto& c : splits) {
    const STransferLists lists = SplitElements(c.count, c.active, c.illustrative);
    EXPECT_EQ(lists.left, c.left) << c.count;
    EXPECT_EQ(lists.middle, c.middle) << c.count;
    EXPECT_EQ(lists.right, c.right) << c.count;
  }
  std::vector<int> from{1, 4, 6, 9}, to{0, 5};
  MoveElements(from, {3, 0, 3, 7}, to);  // any order, repeats and strays ignored
  EXPECT_EQ(from, (std::vector<int>{4, 6}));
  EXPECT_EQ(to, (std::vector<int>{0, 1, 5, 9}));
  MoveAllElements(from, to);
  EXPECT_TRUE(from.empty());
  EXPECT_EQ(to, (std::vector<int>{0, 1, 4, 5, 6, 9}));
  MoveAllElements(from, to);  // an empty list moves nothing
  EXPECT_EQ(to.size(), 6u);
  // A sub-population's members: weight above 0 only, indexes past the weights stay.
  std::vector<int> members;
  MoveMembers(to, {0, 1, 0, 0, 0.5, 0, 2}, members);
  EXPECT_EQ(members, (std::vector<int>{1, 4, 6}));
  EXPECT_EQ(to, (std::vector<int>{0, 5, 9}));
  MoveMembers(to, {0, 0, 0}, members);  // nobody of the list in it: nothing moves
  EXPECT_EQ(to.size(), 3u);
}

}  // namespace
}  // namespace zizuzoz
