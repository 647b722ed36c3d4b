// The screen window's layout before its controls: bands, gaps, keyboard
// order, entry codes and the next question's focus.
#include <gtest/gtest.h>

#include "authoring/screens/controls/ScreenLayout.h"

using duvodi::SLayoutElement;
using duvodi::SRectPx;

namespace {

// Positions 0 and 4 both put the 70 pixel band at the top, 1 at the bottom, 2 at the left and 3 at
// the right. The view takes the rest. Any other position gives two empty rectangles.
TEST(ScreenLayout, TheToolbarBandAndTheView) {
  const struct {
    int position;
    SRectPx band, view;
  } cases[] = {
      {0, {0, 0, 800, 70}, {0, 70, 800, 600}},   {4, {0, 0, 800, 70}, {0, 70, 800, 600}},
      {1, {0, 530, 800, 600}, {0, 0, 800, 530}}, {2, {0, 0, 70, 600}, {70, 0, 800, 600}},
      {3, {730, 0, 800, 600}, {0, 0, 730, 600}}, {5, {}, {}},
      {-1, {}, {}},
  };
  for (const auto& c : cases) {
    // Filled with ones so that a rectangle the call fails to write shows up, even where an empty
    // one is expected.
    SRectPx band{1, 1, 1, 1}, view{1, 1, 1, 1};
    duvodi::LayOutBands(c.position, 800, 600, band, view);
    EXPECT_EQ(band, c.band) << c.position;
    EXPECT_EQ(view, c.view) << c.position;
  }
}

// Elements are taken from top to bottom whatever their index, and moving one moves those after it
// by the same amount. Element 0 goes from 2000 to 800, a shift of 1200, so 2100 becomes 900 and
// 2400 becomes 1200.
TEST(ScreenLayout, GapsCloseTo300TwipsAndTheFirstElementStays) {
  std::vector<SLayoutElement> e = {
      {1, 0, 100, 2000, 200},   // below everything: moves up from 2000 to 300 + 500
      {1, 0, 100, 100, 400},    // the first in reading order: bottom 500
      {1, 0, 3000, 2100, 100},  // after the moved one, keeps its distance
      {1, 0, 100, 2400, 50},    // within 300 twips of the one above
  };
  EXPECT_TRUE(duvodi::CloseVerticalGaps(e));
  EXPECT_DOUBLE_EQ(e[1].m_top, 100);
  EXPECT_DOUBLE_EQ(e[0].m_top, 800);
  EXPECT_DOUBLE_EQ(e[2].m_top, 900);
  EXPECT_DOUBLE_EQ(e[3].m_top, 1200);
  std::vector<SLayoutElement> tight = {{1, 0, 0, 0, 100}, {1, 0, 0, 400, 100}};
  // The gap is 400 - 100 = 300, exactly the limit, so nothing moves and the call returns false.
  EXPECT_FALSE(duvodi::CloseVerticalGaps(tight));
  EXPECT_DOUBLE_EQ(tight[1].m_top, 400);
  std::vector<SLayoutElement> none;
  EXPECT_FALSE(duvodi::CloseVerticalGaps(none));
}

TEST(ScreenLayout, TheKeyboardOrderKeepsEachQuestionTogether) {
  // Two questions side by side: by rows their elements interleave on the
  // page, but each question stays together at the place of its first.
  std::vector<SLayoutElement> e = {
      {1, 10, 0, 0, 100},       // 0 label of question 10
      {2, 10, 0, 200, 100},     // 1
      {2, 10, 0, 400, 100},     // 2
      {1, 20, 3000, 0, 100},    // 3 label of question 20
      {4, 20, 3000, 200, 100},  // 4 numeric entry
      {2, 10, 0, 400, 100},     // 5 same place as 2: index order
      {25, 30, 0, 9000, 100},   // 6 a kind outside 1 to 23
  };
  // Question 10 comes first as a block, then question 20. Element 6 is left out because of its
  // kind.
  EXPECT_EQ(duvodi::TabOrder(e, false), (std::vector<int>{0, 1, 2, 5, 3, 4}));
  EXPECT_EQ(duvodi::TabOrder(e, true), (std::vector<int>{0, 1, 2, 5, 3, 4}));
  const std::vector<int> order = duvodi::TabOrder(e, false);
  const std::vector<int> focus = duvodi::FocusOrder(e, order);
  // The labels, kind 1, drop out; the rest keep their keyboard order.
  EXPECT_EQ(focus, (std::vector<int>{1, 2, 5, 4}));
  // Indexed by element, not by position in the focus order.
  std::vector<bool> can(e.size(), true);
  // Starting from -1 asks for the first element of the screen that can take the focus.
  EXPECT_EQ(duvodi::NextQuestionFocus(e, focus, can, -1), 1);
  EXPECT_EQ(duvodi::NextQuestionFocus(e, focus, can, 1), 4) << "the next question, not the next response";
  EXPECT_EQ(duvodi::NextQuestionFocus(e, focus, can, 4), -1) << "the last question: no wrap";
  can[4] = false;
  // Element 5 could take the focus but belongs to the same question as 2, so with 4 disabled there
  // is nowhere to go.
  EXPECT_EQ(duvodi::NextQuestionFocus(e, focus, can, 2), -1);
  can[1] = false;
  EXPECT_EQ(duvodi::NextQuestionFocus(e, focus, can, -1), 2);
  // By columns a lower-left element comes before an upper-right one.
  std::vector<SLayoutElement> grid = {{4, 1, 3000, 0, 100}, {4, 2, 0, 500, 100}};
  EXPECT_EQ(duvodi::TabOrder(grid, false), (std::vector<int>{0, 1}));
  EXPECT_EQ(duvodi::TabOrder(grid, true), (std::vector<int>{1, 0}));
}

TEST(ScreenLayout, EntryCodesHaveTheDigitsOfTheirCount) {
  // Counts on both sides of each change in length: 9 and 10, 99 and 100.
  for (int n : {1, 9, 10, 12, 99, 100}) {
    std::vector<SLayoutElement> e;
    e.push_back({1, 5, 0, 0, 100});
    // Alternates kinds 2 and 3, which are numbered in one sequence. The tops increase with the
    // index, so the keyboard order is the index order and response k gets codes[k + 1].
    for (int k = 0; k < n; ++k) e.push_back({static_cast<std::int16_t>(k % 2 ? 3 : 2), 5, 0, 200.0 * (k + 1), 100});
    e.push_back({4, 6, 0, 200.0 * (n + 2), 100});
    const std::vector<std::string> codes = duvodi::EntryCodes(e, duvodi::TabOrder(e, false));
    const std::size_t digits = n >= 100 ? 3 : n >= 10 ? 2 : 1;
    // The label and the numeric entry of the other question get no code, yet keep their place in
    // the result.
    EXPECT_EQ(codes[0], "") << n;
    EXPECT_EQ(codes.back(), "") << n;
    // The first code is padded to the length of the last: "1" for 9 responses, "01" for 12 and
    // "001" for 100.
    EXPECT_EQ(codes[1], std::string(digits - 1, '0') + "1") << n;
    EXPECT_EQ(codes[static_cast<std::size_t>(n)], std::to_string(n).insert(0, digits - std::to_string(n).size(), '0')) << n;
  }
}

TEST(ScreenLayout, TheBackgroundByPlacement) {
  const struct {
    const char* what;
    int placement;
    bool picture;
    // View size, scroll offset and picture size. Centred, x is (400 - 100) / 2 = 150, and a scroll
    // of 20 brings it to 130. A picture larger than the view starts at a negative position: (400 -
    // 600) / 2 = -100.
    int W, H, x0, y0, w, h;
    bool fill;
    std::vector<SRectPx> drawn;
  } cases[] = {
      {"no picture", 0, false, 400, 300, 0, 0, 0, 0, true, {}},
      {"centred", 0, true, 400, 300, 0, 0, 100, 50, true, {{150, 125, 250, 175}}},
      {"centred, larger than the view", 0, true, 400, 300, 0, 0, 600, 500, true, {{-100, -100, 500, 400}}},
      {"centred, scrolled", 0, true, 400, 300, 20, 10, 100, 50, true, {{130, 115, 230, 165}}},
      {"left", 1, true, 400, 300, 0, 0, 100, 50, true, {{0, 125, 100, 175}}},
      {"right", 2, true, 400, 300, 0, 0, 100, 50, true, {{300, 125, 400, 175}}},
      {"top", 3, true, 400, 300, 0, 0, 100, 50, true, {{150, 0, 250, 50}}},
      {"bottom", 4, true, 400, 300, 0, 0, 100, 50, true, {{150, 250, 250, 300}}},
      {"fitted, wide picture", 5, true, 400, 300, 0, 0, 200, 50, true, {{0, 100, 400, 200}}},
      {"fitted, tall picture", 5, true, 400, 300, 0, 0, 50, 100, true, {{125, 0, 275, 300}}},
      {"other placement", 7, true, 400, 300, 0, 0, 100, 50, false, {}},
  };
  for (const auto& c : cases) {
    // Fitting keeps the proportions and uses the smaller scale: 200 x 50 doubles to 400 x 100, and
    // 50 x 100 triples to 150 x 300, each centred in the other direction. An unhandled placement
    // neither fills nor draws.
    const duvodi::SBackgroundPlan plan = duvodi::PlanBackground(c.placement, c.picture, c.W, c.H, c.x0, c.y0, c.w, c.h);
    EXPECT_EQ(plan.m_fill, c.fill) << c.what;
    EXPECT_EQ(plan.m_pictures, c.drawn) << c.what;
  }
  // Tiled: 100 x 50 on 250 x 120 gives three columns and three rows, no fill.
  const duvodi::SBackgroundPlan tiled = duvodi::PlanBackground(6, true, 250, 120, 0, 0, 100, 50);
  EXPECT_FALSE(tiled.m_fill);
  // Stops here on a wrong count, since the lines below index into the list.
  ASSERT_EQ(tiled.m_pictures.size(), 9u);
  EXPECT_EQ(tiled.m_pictures[4], (SRectPx{100, 50, 200, 100}));
  // The last tile runs past the 250 x 120 view; tiles are not cut to its edge.
  EXPECT_EQ(tiled.m_pictures[8], (SRectPx{200, 100, 300, 150}));
  EXPECT_TRUE(duvodi::PlanBackground(6, true, 250, 120, 0, 0, 0, 50).m_pictures.empty()) << "an empty picture";
}

}  // namespace
