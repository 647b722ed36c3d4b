// The overview bar's boxes, bands, hits and marker: a thousand rows with
// one red among them, runs of no pixel that a click can never land on, and
// a seeded sweep in which every pixel answers a row in range or -1.
#include <gtest/gtest.h>

#include <random>

#include "campaign/views/OverviewGeometry.h"

namespace {

TEST(OverviewGeometry, BoxesFollowTheHeaderAndBarHeights) {
  const tide::SBarRect client{0, 0, 20, 300};
  tide::SBarGeometry g = tide::ComputeBarGeometry(client, 40, 200);
  EXPECT_EQ(g.top.bottom, 40);
  EXPECT_EQ(g.bar.top, 39);
  EXPECT_EQ(g.bar.bottom, 238);
  EXPECT_EQ(g.inner.top, 40);
  EXPECT_EQ(g.inner.left, 1);
  EXPECT_EQ(g.bottom.top, 237);
  // Lower than header + bar: no bottom box; lower than the bar: no bar.
  g = tide::ComputeBarGeometry({0, 0, 20, 220}, 40, 200);
  EXPECT_TRUE(g.bottom.IsEmpty());
  EXPECT_FALSE(g.bar.IsEmpty());
  g = tide::ComputeBarGeometry({0, 0, 20, 150}, 40, 200);
  EXPECT_TRUE(g.bar.IsEmpty());
  EXPECT_TRUE(g.inner.IsEmpty());
  EXPECT_TRUE(tide::ComputeBarGeometry(client, 40, 0).bar.IsEmpty());
}

TEST(OverviewGeometry, OneRedRowAmongAThousandGetsAPixelInTheMiddle) {
  std::vector<std::uint32_t> states(1000, 0);
  states[500] = 2;
  const auto bands = tide::ComputeBands(states, 100);
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[1].state, 2u);
  EXPECT_GE(bands[1].height, 1);
  EXPECT_NEAR(bands[1].offset, 50, 1);
  EXPECT_EQ(bands[2].offset + bands[2].height, 100);  // the last band ends at the bottom
  // Its pixel answers the red row, and the marker goes onto it.
  const int header = 20;
  const int y = header + 1 + bands[1].offset;
  EXPECT_EQ(tide::HitTestBarRow(states, header, 100, y), 500);
  const int marker = tide::MarkerForRow(states, header, 100, 500, -1);
  EXPECT_GE(marker, header + bands[1].offset + 1);
  EXPECT_LE(marker, header + bands[1].offset + bands[1].height + 1);
  EXPECT_EQ(tide::MarkerForRow(states, header, 100, 500, marker), marker);  // already there
  EXPECT_EQ(tide::MarkerForRow(states, header, 100, 1000, 7), -2);
}

TEST(OverviewGeometry, HitsAnswerRowsOfTheirBand) {
  const std::vector<std::uint32_t> states{0, 0, 1, 1, 2, 0, 0, 0};
  struct {
    int y, row;
  } cases[] = {{0, -1}, {10, -1}, {11, 0}, {20, 0}, {21, 1}, {31, 2},
               {51, 4}, {61, 5},  {90, 7}, {91, 7}, {92, -1}};
  // Header 10, 80 pixels: 10 per row, bands of 20, 20, 10, 30.
  for (const auto& c : cases) EXPECT_EQ(tide::HitTestBarRow(states, 10, 80, c.y), c.row) << c.y;
  EXPECT_EQ(tide::HitTestBarRow({}, 10, 80, 40), -1);
}

TEST(OverviewGeometry, AClickNeverLandsOnARunOfNoPixel) {
  // Five hundred white rows, one grey (state 3) row of no pixel, then red.
  std::vector<std::uint32_t> states(500, 0);
  states.push_back(3);
  states.push_back(2);
  const auto bands = tide::ComputeBands(states, 40);
  ASSERT_EQ(bands.size(), 3u);
  ASSERT_EQ(bands[1].height, 0);
  for (int y = -5; y < 60; ++y) {
    const int row = tide::HitTestBarRow(states, 0, 40, y);
    EXPECT_TRUE(row == -1 || (row >= 0 && row < 502)) << y;
    EXPECT_NE(row, 500) << y;
  }
}

TEST(OverviewGeometry, SeededBarsAnswerEveryPixelWithARowInRangeOrMinusOne) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> states(1 + random() % 3000);
    for (auto& s : states) s = random() % 50 == 0 ? random() % 4 : 0;
    const int height = static_cast<int>(random() % 300);
    for (int y = -2; y < height + 30; ++y) {
      const int row = tide::HitTestBarRow(states, 5, height, y);
      ASSERT_TRUE(row == -1 || (row >= 0 && row < static_cast<int>(states.size())))
          << "seed " << seed << " y " << y;
    }
  }
}

}  // namespace
