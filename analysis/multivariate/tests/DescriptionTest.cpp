/*
 * Checks the group descriptions on tables small enough to work by hand, including columns without
 * spread and groups without members.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/multivariate/DescriptionGroupe.h"
#include "analysis/study/Vecteur.h"

namespace zizuzoz {
namespace {

TEST(GroupDescription, ClosedItems) {
  // Four rows considered (row 4 is not); the group is rows 0 and 1.
  // Columns: given by all, by none, by rows 0, 1 and 2.
  const std::vector<std::uint8_t> t = {1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1};
  const std::vector<std::int32_t> rows = {0, 1, 2, 3};
  const std::vector<std::uint8_t> group = {1, 1, 0, 0, 1};
  auto d = DescribeClosedGroup(t.data(), 3, rows, group);
  // Four values per column: test value, count in the group, group percentage, overall percentage.
  ASSERT_EQ(d.size(), 12u);
  EXPECT_EQ(d[0], 0);  // p = 1
  EXPECT_EQ(d[1], 2);
  EXPECT_EQ(d[2], 100);
  EXPECT_EQ(d[3], 100);
  EXPECT_EQ(d[4], 0);  // p = 0
  EXPECT_EQ(d[7], 0);
  const double p = 0.75, pG = 1;
  // Gives 0.25 / sqrt(0.1875 / 2), about 0.816. Counting row 4 would make the overall share 80,
  // not 75.
  EXPECT_DOUBLE_EQ(d[8], (pG - p) / std::sqrt(p * (1 - p) / 2));
  EXPECT_EQ(d[9], 2);
  EXPECT_EQ(d[11], 75);
  // The only flagged row is not considered, so the group has size 0 and its percentages must not
  // divide by it.
  auto empty = DescribeClosedGroup(t.data(), 3, rows, {0, 0, 0, 0, 1});
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(empty[c * 4], 0);
    EXPECT_EQ(empty[c * 4 + 2], 0);
  }
}

TEST(GroupDescription, NumericQuestions) {
  // Column 0 varies, column 1 is constant.
  const std::vector<double> m = {1, 4, 2, 4, 3, 4, 6, 4};
  const std::vector<std::int32_t> rows = {0, 1, 2, 3};
  auto d = DescribeNumericGroup(m.data(), 2, rows, {0, 0, 1, 1});
  // Group values 3 and 6 give mean 4.5 and deviation 1.5; deviations divide by the count.
  const double mean = 3, s = std::sqrt((1 + 4 + 9 + 36) / 4.0 - 9), mG = 4.5, sG = 1.5;
  EXPECT_DOUBLE_EQ(d[0], std::sqrt(2.0) * (mG - mean) / s);
  EXPECT_DOUBLE_EQ(d[1], mG);
  EXPECT_DOUBLE_EQ(d[2], sG);
  EXPECT_DOUBLE_EQ(d[3], mean);
  EXPECT_DOUBLE_EQ(d[4], s);
  EXPECT_EQ(d[5], 0);  // no spread
  EXPECT_EQ(d[8], 4);
  // With no flags nobody belongs, yet the overall mean is still given.
  auto none = DescribeNumericGroup(m.data(), 2, rows, {});
  EXPECT_EQ(none[0], kDontKnowValue);
  EXPECT_EQ(none[1], kDontKnowValue);
  EXPECT_EQ(none[2], kDontKnowValue);
  EXPECT_DOUBLE_EQ(none[3], mean);
}

}  // namespace
}  // namespace zizuzoz
