// Column widths of both grids for the display options, the rest given to
// the last shown text column, and a grid narrower than its fixed columns.
#include <gtest/gtest.h>

#include <algorithm>

#include "campaign/views/ColumnLayout.h"

namespace {

TEST(ColumnLayout, QuestionWidthsFollowTheOptions) {
  struct {
    int width;
    tide::SQuestionColumnOptions options;
    std::array<int, 14> expected;
  } cases[] = {
      {1000, {}, {80, 20, 20, 63, 357, 0, 0, 20, 20, 63, 357, 0, 0, 0}},
      // Codes hidden, volume shown: each text column (15 + 65) x U / 200 / n.
      {1000,
       {false, true, true, false, true},
       {80, 20, 20, 0, 168, 168, 0, 20, 20, 0, 168, 168, 0, 168}},
      // No text column: the rest is not handed out.
      {1000, {true, false, false, false, false}, {80, 20, 20, 63, 0, 0, 0, 20, 20, 63, 0, 0, 0, 0}},
      // One pixel left over goes to the last shown text column.
      {1001, {}, {80, 20, 20, 63, 357, 0, 0, 20, 20, 63, 358, 0, 0, 0}},
      {1000,
       {true, false, false, true, false},
       {80, 20, 20, 63, 0, 0, 357, 20, 20, 63, 0, 0, 357, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tide::QuestionColumnWidths(c.width, 2, c.options), c.expected) << c.width;
}

TEST(ColumnLayout, ResponseWidthsFollowTheOptions) {
  struct {
    int width;
    tide::SResponseColumnOptions options;
    std::array<int, 10> expected;
  } cases[] = {
      {1000, {}, {80, 20, 66, 66, 308, 20, 66, 66, 308, 0}},
      {1000, {false, true, true}, {80, 20, 0, 66, 286, 20, 0, 66, 286, 176}},
      {1001, {true, false, false}, {80, 20, 66, 0, 374, 20, 66, 0, 375, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tide::ResponseColumnWidths(c.width, 2, 80, c.options), c.expected) << c.width;
}

TEST(ColumnLayout, AGridNarrowerThanItsFixedColumnsGetsNoNegativeWidth) {
  for (int width : {0, 1, 50, 100, 159, 160}) {
    for (bool codes : {false, true})
      for (bool volume : {false, true}) {
        const auto q = tide::QuestionColumnWidths(width, 2, {codes, true, true, true, volume});
        EXPECT_TRUE(std::all_of(q.begin(), q.end(), [](int w) { return w >= 0; })) << width;
        const auto r = tide::ResponseColumnWidths(width, 2, 80, {codes, true, volume});
        EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](int w) { return w >= 0; })) << width;
      }
  }
  EXPECT_EQ(tide::QuestionColumnWidths(100, 2, {})[3], 0);
}

}  // namespace
