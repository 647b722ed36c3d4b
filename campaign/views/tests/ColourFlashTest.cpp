// The colour flash on a replaced clock: blended steps, the end after a
// second, no flash onto the same colour, rows moving with inserted rows.
#include <gtest/gtest.h>

#include "campaign/views/ColourFlash.h"

namespace {

// Each channel moves by its difference times the elapsed time over 1000, with the step cut toward
// zero: from 0xFF to 0 at 250 ms the step is -63, not -63.75, which gives 192 (0xC0). From 0x5F to
// 0xF8 at 100 ms it is 15 and gives 0x6E, while a difference of 6 has not moved yet. Past 1000 ms
// the target colour holds.
TEST(ColourFlash, BlendMovesEachChannelByWholeSteps) {
  struct {
    tide::Colour from, to;
    long long elapsed;
    tide::Colour expected;
  } cases[] = {
      {0x000000, 0xFFFFFF, 0, 0x000000},    {0x000000, 0xFFFFFF, 500, 0x7F7F7F},
      {0x000000, 0xFFFFFF, 1000, 0xFFFFFF}, {0x000000, 0xFFFFFF, 5000, 0xFFFFFF},
      {0xFFFFFF, 0x000000, 250, 0xC0C0C0},  {0x5FF2FE, 0xF8F8F8, 100, 0x6EF2FE},
      {0x102030, 0x102030, 700, 0x102030},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tide::BlendColour(c.from, c.to, c.elapsed), c.expected)
        << std::hex << c.from << " " << c.elapsed;
}

TEST(ColourFlash, RunsOverASecondOfTheReplacedClock) {
  long long now = 1000;
  // The flashes read `now` by reference, so adding to it is what makes time pass; it must outlive
  // them.
  tide::CColourFlashes flashes([&now] { return now; });
  EXPECT_FALSE(flashes.Start(1, 4, 0x5FF2FE, 0x5FF2FE, 0xF8F8F8));
  EXPECT_TRUE(flashes.IsEmpty());
  // A target of kDefaultColour is resolved to the last argument, so this flash runs to 0xFFFFFF.
  ASSERT_TRUE(flashes.Start(1, 4, 0x000000, tide::kDefaultColour, 0xFFFFFF));
  now += 500;
  auto paints = flashes.Tick();
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].row, 4);
  EXPECT_EQ(paints[0].colour, 0x7F7F7Fu);
  EXPECT_FALSE(paints[0].done);
  now += 500;  // exactly a second: still running
  EXPECT_FALSE(flashes.Tick()[0].done);
  // Only past 1000 ms does a flash end. That Tick still reports it, with the exact target colour,
  // and then forgets it, so a caller must paint the result before dropping it.
  now += 1;
  paints = flashes.Tick();
  EXPECT_TRUE(paints[0].done);
  EXPECT_EQ(paints[0].colour, 0xFFFFFFu);
  EXPECT_TRUE(flashes.IsEmpty());
}

TEST(ColourFlash, InsertedQuestionRowsMoveTheFlashesBelowAndGridsDropApart) {
  long long now = 0;
  tide::CColourFlashes flashes([&now] { return now; });
  flashes.Start(1, 2, 1, 2, 0);
  flashes.Start(1, 5, 1, 2, 0);
  flashes.Start(1, 9, 1, 2, 0);
  flashes.Start(0, 5, 1, 2, 0);
  // From row 5 on, the flashes of grid 1 move by 2, so 5 becomes 7 and row 2 is above the change.
  flashes.ShiftQuestionRows(5, 2, 10);
  std::vector<int> rows;
  for (const auto& f : flashes.Flashes()) rows.push_back(f.row);
  EXPECT_EQ(rows,
            (std::vector<int>{2, 7, 9, 5}));  // 9 + 2 passes the count; the responses grid stays
  flashes.DropGrid(0);
  EXPECT_EQ(flashes.Flashes().size(), 3u);
  flashes.DropGrid(1);
  EXPECT_TRUE(flashes.IsEmpty());
}

TEST(ColourFlash, ADeletedRowDropsItsFlashAndFinishingPaintsEveryTarget) {
  long long now = 0;
  tide::CColourFlashes flashes([&now] { return now; });
  flashes.Start(1, 3, 0x000000, 0x0000FF, 0xF8F8F8);
  flashes.Start(1, 4, 0x000000, tide::kDefaultColour, 0xF8F8F8);
  flashes.Start(0, 3, 0x000000, 0x00FF00, 0xF8F8F8);
  flashes.DropRow(1, 3);
  ASSERT_EQ(flashes.Flashes().size(), 2u);
  // A row deleted above moves the flash below it up.
  flashes.ShiftQuestionRows(4, -1, 10);
  EXPECT_EQ(flashes.Flashes()[0].row, 3);
  now += 10;
  // Only 10 ms have passed, yet finishing reports the targets and not a blend.
  const auto paints = flashes.FinishAll();
  ASSERT_EQ(paints.size(), 2u);
  EXPECT_TRUE(paints[0].done && paints[1].done);
  EXPECT_EQ(paints[0].colour, 0xF8F8F8u);  // the grid's own colour, resolved
  EXPECT_EQ(paints[1].colour, 0x00FF00u);
  EXPECT_TRUE(flashes.IsEmpty());
}

}  // namespace
