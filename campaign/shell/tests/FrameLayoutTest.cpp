// The remembered window placement, the first pane sizes and the title marker.
#include <gtest/gtest.h>

#include "campaign/shell/FrameLayout.h"

TEST(FrameLayout, OnlyAWholePlacementIsRestoredAndAMinimisedOneReopensNormal) {
  tide::SWindowPlacement p;
  p.showCmd = tide::SW_SHOWMAXIMIZED;
  p.left = 10;
  p.top = 20;
  p.right = 810;
  p.bottom = 620;
  const auto bytes = p.ToBytes();
  ASSERT_EQ(bytes.size(), 44u);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool restored;
    int showCmd;
    bool reset;
  };
  auto minimised = p;
  minimised.showCmd = tide::SW_SHOWMINIMIZED;
  // One byte less and one more than the 44 of a placement: the size has to match exactly, and
  // neither a cut nor a padded block is partly used.
  auto shorter = bytes, longer = bytes;
  shorter.pop_back();
  longer.push_back(0);
  const Case cases[] = {{"whole", bytes, true, tide::SW_SHOWMAXIMIZED, false},
                        {"minimised", minimised.ToBytes(), true, tide::SW_SHOWNORMAL, true},
                        {"43 bytes", shorter, false, 0, false},
                        {"45 bytes", longer, false, 0, false},
                        {"none", {}, false, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A minimised placement keeps its rectangle, so right is still 810, but it is shown normal and
    // the pane sizes are reset.
    const tide::SFirstLayout plan = tide::PlanFirstLayout(c.bytes);
    EXPECT_EQ(plan.placement.has_value(), c.restored);
    EXPECT_EQ(plan.resetPaneSizes, c.reset);
    if (plan.placement) {
      EXPECT_EQ(plan.placement->showCmd, c.showCmd);
      EXPECT_EQ(plan.placement->right, 810);
    }
  }
}

TEST(FrameLayout, DefaultPaneSizes) {
  // -1 stands for no remembered size. The flag discards a remembered one, so 333 with true gives
  // 200 again, while 333 with false is kept.
  EXPECT_EQ(tide::LeftColumnWidth(-1, false, 1000), 200);
  EXPECT_EQ(tide::LeftColumnWidth(333, true, 1000), 200);
  EXPECT_EQ(tide::LeftColumnWidth(333, false, 1000), 333);
  EXPECT_EQ(tide::TopRowHeight(-1, false, 800, 6, 2), 800 - 6 - 4 - 240);
  EXPECT_EQ(tide::TopRowHeight(500, true, 800, 6, 2), 800 - 6 - 4 - 240);
  EXPECT_EQ(tide::TopRowHeight(500, false, 800, 6, 2), 500);
  // 100 - 6 - 4 - 240 would be -150.
  EXPECT_EQ(tide::TopRowHeight(-1, false, 100, 6, 2), 0) << "never below 0";
}

TEST(TitleMarker, MarkerCasesAsOneTable) {
  tide::CTitleMarker t;
  t.SetTitle("Sales.vad");
  t.SetModifiedFlag(true);
  EXPECT_EQ(t.Title(), "Sales.vad *");
  t.SetModifiedFlag(true);
  EXPECT_EQ(t.Title(), "Sales.vad *") << "no second marker";
  // Stripping takes the marker off the shown title but does not forget that the document is
  // modified, so RestoreMarker can bring it back.
  t.StripMarker();
  EXPECT_EQ(t.Title(), "Sales.vad");
  t.RestoreMarker();
  EXPECT_EQ(t.Title(), "Sales.vad *");
  t.SetModifiedFlag(false);
  EXPECT_EQ(t.Title(), "Sales.vad");
  t.SetTitle("Star*Study.vad");
  EXPECT_EQ(t.Title(), "StarStudy.vad") << "a '*' of the name goes when the document is saved";
  t.SetModifiedFlag(true);
  // The modified state outlives a change of title: the new name gets the marker without the flag
  // being set again.
  t.SetTitle("New.vad");
  EXPECT_EQ(t.Title(), "New.vad *");
}
