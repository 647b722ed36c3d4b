// The regroup list's block moves and row layout, as tables over depths.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis/dialogs/RegroupRules.h"

using namespace zizuzoz;

namespace {

struct SMoveCase {
  const char* name;
  std::vector<std::int16_t> depths;  // of items 0, 1, ... shown in that order
  int row;
  bool up;
  bool moved;
  std::vector<int> order;  // after the move
  int first;
  int count;
};

TEST(RegroupRules, BlockMovesKeepTotalsWithTheirMembers) {
  const std::vector<SMoveCase> cases = {
      {"first child up stops at its total", {0, 1, 1}, 1, true, false, {0, 1, 2}, -1, 0},
      {"last child down stops at the list's end", {0, 1, 1}, 2, false, false, {0, 1, 2}, -1, 0},
      {"total of three down past the next total", {0, 1, 1, 1, 0, 1}, 0, false, true, {4, 5, 0, 1, 2, 3}, 2, 4},
      {"total of three up past the previous total", {0, 1, 0, 1, 1, 1}, 2, true, true, {2, 3, 4, 5, 0, 1}, 0, 4},
      {"member down inside its total", {0, 1, 1, 1}, 1, false, true, {0, 2, 1, 3}, 2, 1},
      {"member down stops at the next total", {0, 1, 0, 1}, 1, false, false, {0, 1, 2, 3}, -1, 0},
      {"sub-total up past a member, members follow", {0, 1, 1, 2, 2}, 2, true, true, {0, 2, 3, 4, 1}, 1, 3},
      {"top-level member up past a total's block", {0, 1, 2, 0}, 3, true, true, {3, 0, 1, 2}, 0, 1},
      {"no row", {0, 1}, -1, true, false, {0, 1}, -1, 0},
  };
  for (const SMoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> order;
    for (std::size_t i = 0; i < c.depths.size(); ++i) order.push_back(static_cast<int>(i));
    const SRegroupMove move = MoveRegroupBlock({order, c.depths}, c.row, c.up);
    EXPECT_EQ(move.moved, c.moved);
    EXPECT_EQ(order, c.order);
    if (c.moved) {
      EXPECT_EQ(move.first, c.first);
      EXPECT_EQ(move.count, c.count);
    }
  }
}

TEST(RegroupRules, MovesFollowRowsNotItems) {
  // Items shown out of their array order: the depths are looked up per item.
  const std::vector<std::int16_t> depths = {1, 0, 1, 0};
  std::vector<int> order = {3, 1, 0, 2};  // total 3 (empty), total 1 with 0 and 2
  const SRegroupMove move = MoveRegroupBlock({order, depths}, 0, false);
  EXPECT_TRUE(move.moved);
  EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 3}));
  EXPECT_EQ(move.first, 3);
}

TEST(RegroupRules, CaptionBoxIndentsByDepthAndFitsTheFirstColumn) {
  const SRegroupRowLayout top = RegroupRowLayout(0, 50, 200);
  const SRegroupRowLayout deep = RegroupRowLayout(2, 50, 200);
  EXPECT_EQ(deep.image - top.image, 16);
  EXPECT_EQ(deep.captionLeft - top.captionLeft, 16);
  EXPECT_EQ(top.captionLeft, 16);
  EXPECT_EQ(top.captionRight, 17 + 51);
  // A caption wider than its column is cut at the column less 18 pixels.
  const SRegroupRowLayout wide = RegroupRowLayout(1, 500, 200);
  EXPECT_EQ(wide.captionRight, 8 + 17 + (200 - 8 - 18));
  // A column narrower than the indent leaves an empty box, never a reversed one.
  const SRegroupRowLayout narrow = RegroupRowLayout(3, 50, 20);
  EXPECT_EQ(narrow.captionRight, narrow.captionLeft);
}

}  // namespace
