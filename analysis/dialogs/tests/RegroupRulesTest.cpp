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

namespace {

struct STreeCase {
  const char* name;
  std::vector<std::int16_t> depths;
  int row, direction;
  int at;
  std::vector<int> order;
  std::vector<std::int16_t> after;  // the items' depths after the move
};

TEST(RegroupRules, TreeMovesPassToTheParentLevelAtTheEnds) {
  const std::vector<STreeCase> cases = {
      {"up past a sibling", {0, 1, 1}, 2, kRegroupUp, 1, {0, 2, 1}, {0, 1, 1}},
      {"first child up leaves before its total", {0, 1, 1}, 1, kRegroupUp, 0, {1, 0, 2}, {0, 0, 1}},
      {"last child down leaves after its total", {0, 1, 1, 0}, 2, kRegroupDown, 2, {0, 1, 2, 3}, {0, 1, 0, 0}},
      {"top item up at the top: refused", {0, 1}, 0, kRegroupUp, -1, {0, 1}, {0, 1}},
      {"out puts the block after its parent", {0, 1, 2, 1}, 1, kRegroupOut, 2, {0, 3, 1, 2}, {0, 0, 1, 1}},
      {"out of the top level: refused", {0}, 0, kRegroupOut, -1, {0}, {0}},
      {"in makes it the previous sibling's last child", {0, 1, 0, 1}, 2, kRegroupIn, 2, {0, 1, 2, 3}, {0, 1, 1, 2}},
      {"in without a previous sibling: refused", {0, 1}, 1, kRegroupIn, -1, {0, 1}, {0, 1}},
      {"in past depth 3: refused", {0, 1, 2, 3, 3}, 4, kRegroupIn, -1, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 3}},
  };
  for (const STreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> order;
    for (std::size_t i = 0; i < c.depths.size(); ++i) order.push_back(static_cast<int>(i));
    std::vector<std::int16_t> depths = c.depths;
    EXPECT_EQ(RegroupTreeMove(order, depths, c.row, c.direction), c.at);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(depths, c.after);
  }
}

TEST(RegroupRules, ValidationAndInsertionPoint) {
  struct SCase {
    const char* name;
    std::vector<std::int16_t> depths;
    std::vector<bool> totals;
    unsigned message;
    int row;
  } cases[] = {
      {"nothing", {}, {}, 63150, -1},
      {"a total with a member", {0, 1}, {true, false}, 0, -1},
      {"a top-level member", {0}, {false}, 0, -1},
      {"an empty total", {0, 1, 0}, {true, false, true}, 63151, 2},
      {"a total of empty sub-totals", {0, 1, 1}, {true, true, true}, 63151, 0},
      {"a member under a member", {0, 1, 2}, {true, false, false}, 63152, 1},
      {"a sub-total's member counts for its total", {0, 1, 2}, {true, true, false}, 0, -1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> order;
    for (std::size_t i = 0; i < c.depths.size(); ++i) order.push_back(static_cast<int>(i));
    const SRegroupCheck check = CheckRegrouping({order, c.depths}, c.totals);
    EXPECT_EQ(check.message, c.message);
    if (c.message) EXPECT_EQ(check.row, c.row);
  }
  std::vector<int> order = {0, 1, 2, 3};
  const std::vector<std::int16_t> depths = {0, 1, 1, 0};
  const std::vector<bool> totals = {true, false, false, true};
  EXPECT_EQ(RegroupInsertionPoint({order, depths}, totals, 0), std::make_pair(3, 1));
  EXPECT_EQ(RegroupInsertionPoint({order, depths}, totals, 1), std::make_pair(2, 1));
  EXPECT_EQ(RegroupInsertionPoint({order, depths}, totals, -1), std::make_pair(4, 0));
}

}  // namespace
