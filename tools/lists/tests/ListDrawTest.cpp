// What owner drawing asks of its painter, recorded: the underlined hot font,
// the cells a derived list draws in display order, and the answers of the
// custom-draw stages with the repaint list of an ordinary list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/lists/ListBase.h"
#include "tools/lists/tests/FakeListWindow.h"

using namespace nuvratools;

namespace {

class CRecordingPainter : public CListPainter {
 public:
  struct SText {
    std::string text;
    SListRect rect;
    bool underlined;
  };
  std::vector<SText> texts;
  bool underline = false;
  SListColour System(EListColour c) const override { return {static_cast<int>(c), 0, 0}; }
  void Erase(const SListRect&) override {}
  void Fill(const SListRect&, SListColour) override {}
  void DrawThemedItem(const SListRect&, int) override {}
  void SetUnderline(bool on) override { underline = on; }
  void SetTextColours(SListColour, SListColour) override {}
  void DrawText(const std::string& text, const SListRect& rect, int) override {
    texts.push_back({text, rect, underline});
  }
  bool ImageSize(EImageList, int, int&, int&) const override { return false; }
  void DrawImage(EImageList, int, int, int, int, const SListRect&, bool) override {}
  void DrawFocusRect(const SListRect&) override {}
};

// A derived list that draws its cells itself.
class CCellList : public CListBase {
 public:
  std::vector<std::pair<int, int>> cells;  // logical column, format
  void DrawSubItemText(CListPainter& dc, const SDrawItem& cell, const SListColumn& column,
                       const SListRect& rect) override {
    cells.emplace_back(cell.subItem, column.format);
    CListBase::DrawSubItemText(dc, cell, column, rect);
  }
};

struct SDrawList {
  nuvtest::CFakeListWindow window;
  CCellList list;
  SDrawList() {
    list.AttachWindow(&window);
    list.SetOwnerDrawn(true);
    for (int c = 0; c < 3; ++c) {
      SListColumn column;
      column.text = std::string(1, static_cast<char>('A' + c));
      column.width = 60;
      column.format = c == 2 ? kFormatRight : kFormatLeft;
      list.InsertColumn(c, column);
      list.EnableColumnHiding(c, true);
    }
    for (long i = 0; i < 3; ++i) {
      list.InsertItem(i, "r" + std::to_string(i) + "c0", i);
      for (int c = 1; c < 3; ++c)
        list.SetItemText(i, c, "r" + std::to_string(i) + "c" + std::to_string(c));
    }
  }
};

TEST(OwnerDrawing, TheHotFontIsUnderlinedInTheLabelColumnOrTheWholeRow) {
  struct SCase {
    const char* name;
    std::uint32_t style;
    bool selected, hot;
    std::vector<bool> underlined;  // row 0's cells in display order
  };
  const SCase cases[] = {
      {"two-click, selected", kExTwoClickActivate, true, false, {true, false, false}},
      {"two-click, not selected", kExTwoClickActivate, false, false, {false, false, false}},
      {"one-click underline, hot",
       kExOneClickActivate | kExUnderlineHot,
       false,
       true,
       {true, false, false}},
      {"one-click, hot, no underline style",
       kExOneClickActivate,
       false,
       true,
       {false, false, false}},
      {"full row", kExTwoClickActivate | kExFullRowSelect, true, false, {true, true, true}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SDrawList f;
    f.list.SetExtendedStyle(0, c.style);
    if (c.hot) f.list.OnHotTrack(f.list.SubItemHitTest(10, 10), c.selected);
    ASSERT_EQ(f.list.HotItem(), c.hot ? 0 : -1);
    CRecordingPainter dc;
    SDrawEnv env;
    env.hasFocus = true;
    f.list.DrawItem(dc, 0, c.selected ? kStateSelected : 0, env);
    ASSERT_EQ(dc.texts.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(dc.texts[k].underlined, c.underlined[k]) << k;
    EXPECT_FALSE(dc.underline);  // the font is put back
  }
}

TEST(OwnerDrawing, CellsAreDrawnInDisplayOrderWithTheirLogicalColumnsAndMargins) {
  SDrawList f;
  ASSERT_TRUE(f.list.SetLabelColumnMovable(true));
  f.list.ShowColumn(1, false);
  ASSERT_TRUE(f.list.SetColumnOrderArray({2, 1, 0}));
  CRecordingPainter dc;
  f.list.DrawItem(dc, 1, 0, SDrawEnv());
  // C then A; B is hidden.
  EXPECT_EQ(f.list.cells, (std::vector<std::pair<int, int>>{{2, kFormatRight}, {0, kFormatLeft}}));
  ASSERT_EQ(dc.texts.size(), 2u);
  EXPECT_EQ(dc.texts[0].text, "r1c2");
  EXPECT_EQ(dc.texts[1].text, "r1c0");
  // C is displayed first (the label column): 2 in from its left beyond a
  // scroll of 0 stays, 6 off its right as it is not column 0; A, column 0,
  // is an ordinary cell here: 6 off both sides.
  EXPECT_EQ(dc.texts[0].rect.left, 0);
  EXPECT_EQ(dc.texts[0].rect.right, 54);
  EXPECT_EQ(dc.texts[1].rect.left, 66);
  EXPECT_EQ(dc.texts[1].rect.right, 114);
  EXPECT_EQ(dc.texts[1].rect.top, 20);

  // Without the movable mode column 0 is the label column wherever it is
  // shown: 2 in (its left is past 2), 2 off its right; C is ordinary.
  f.list.SetLabelColumnMovable(false);
  dc.texts.clear();
  f.list.DrawItem(dc, 1, 0, SDrawEnv());
  ASSERT_EQ(dc.texts.size(), 2u);
  EXPECT_EQ(dc.texts[0].rect.left, 6);
  EXPECT_EQ(dc.texts[0].rect.right, 54);
  EXPECT_EQ(dc.texts[1].rect.left, 62);
  EXPECT_EQ(dc.texts[1].rect.right, 118);
}

TEST(OwnerDrawing, TheThemeMakesAnItemHotOnItsLabelColumnOrAnywhereWithFullRow) {
  SDrawList f;
  f.list.SetExplorerStyle(true);
  f.list.OnHotTrack(f.list.SubItemHitTest(10, 30), false);
  EXPECT_EQ(f.list.ThemedHotItem(), 1);
  f.list.OnHotTrack(f.list.SubItemHitTest(100, 30), false);
  EXPECT_EQ(f.list.ThemedHotItem(), -1);
  f.list.SetExtendedStyle(kExFullRowSelect, kExFullRowSelect);
  f.window.refreshed.clear();
  f.list.OnHotTrack(f.list.SubItemHitTest(100, 30), false);
  EXPECT_EQ(f.list.ThemedHotItem(), 1);
  EXPECT_EQ(f.window.refreshed, (std::vector<long>{1}));
  f.list.OnHotTrack(SListHit(), false);
  EXPECT_EQ(f.list.ThemedHotItem(), -1);
  // Over a background image the whole list is painted again, not the rows.
  EXPECT_TRUE(f.list.SetBkImage(true));
  f.window.refreshed.clear();
  const int before = f.window.refreshes;
  f.list.OnHotTrack(f.list.SubItemHitTest(100, 30), false);
  EXPECT_EQ(f.list.ThemedHotItem(), 1);
  EXPECT_TRUE(f.window.refreshed.empty());
  EXPECT_EQ(f.window.refreshes, before + 1);
}

TEST(CustomDrawing, StagesAnswerAndTheSortColumnTakesTheTint) {
  SDrawList f;
  f.list.ColorSortColumn(true, 0);
  f.list.SetSortColumn(-3);     // C, descending
  f.list.ShowColumn(1, false);  // C is physical 1 now
  struct SCase {
    int stage;
    int subItem;
    bool backgroundImage;
    unsigned result;
    bool tinted;
  };
  const SCase cases[] = {
      {kDrawPrePaint, 0, false, kDrawNotifyItemDraw, false},
      {kDrawItemPrePaint, 0, false, kDrawNotifySubItemDraw, false},
      {kDrawItemPrePaint, 0, true, kDrawNotifySubItemDraw | kDrawNotifyPostPaint, false},
      {kDrawSubItemPrePaint, 0, false, kDrawNotifyPostPaint, false},
      {kDrawSubItemPrePaint, 1, false, kDrawNewFont | kDrawNotifyPostPaint, true},
      {kDrawSubItemPostPaint, 0, false, kDrawDoDefault, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.stage);
    f.list.SetBackgroundImageShown(c.backgroundImage);
    SCustomDraw draw;
    draw.stage = c.stage;
    draw.item = 0;
    draw.subItem = c.subItem;
    EXPECT_EQ(f.list.OnCustomDraw(draw), c.result);
    if (c.stage == kDrawSubItemPrePaint) {
      EXPECT_EQ(draw.textBackground,
                c.tinted ? (SListColour{247, 247, 247}) : (SListColour{255, 255, 255}));
    }
  }
  // The theme's look draws everything itself.
  f.list.SetExplorerStyle(true);
  SCustomDraw draw;
  EXPECT_EQ(f.list.OnCustomDraw(draw), kDrawDoDefault);
}

TEST(CustomDrawing, ItemsPaintedSelectedAreRepaintedWholeOnceDeselected) {
  SDrawList f;
  f.list.SetBackgroundImageShown(true);
  auto post = [&](long item, bool selected) {
    SCustomDraw draw;
    draw.stage = kDrawItemPostPaint;
    draw.item = item;
    draw.selected = selected;
    draw.clientTop = 0;
    draw.clientBottom = 40;  // rows 0 and 1 in view
    f.list.OnCustomDraw(draw);
  };
  f.window.selected = {0, 2};
  post(0, true);
  post(2, true);
  EXPECT_EQ(f.list.RepaintList(), (std::vector<long>{0, 2}));
  // Row 0 loses its selection: the next selected paint repaints it; row 2,
  // out of view, is dropped without a repaint.
  f.window.selected = {1};
  f.window.refreshed.clear();
  post(1, true);
  EXPECT_EQ(f.list.RepaintList(), (std::vector<long>{1}));
  EXPECT_EQ(f.window.refreshed, (std::vector<long>{0}));
  // Painted unselected: dropped, and repainted whole.
  f.window.refreshed.clear();
  post(1, false);
  EXPECT_TRUE(f.list.RepaintList().empty());
  EXPECT_EQ(f.window.refreshed, (std::vector<long>{1}));
}

// The background colour as owner, image and desktop change it: where the
// window's colour, the kept colour and the tint stand after each step.
TEST(Background, ColourImageAndDesktopColoursStepByStep) {
  SDrawList f;
  f.list.ColorSortColumn(true, 2);
  const SListColour white{255, 255, 255}, blue{100, 150, 240}, dark{30, 30, 30},
      grey{200, 200, 200};
  const SListColour paleWhite{247, 247, 247}, paleBlue{110, 165, 255}, paleDark{33, 33, 33},
      paleGrey{220, 220, 220};
  struct SStep {
    const char* what;
    std::function<bool()> act;
    bool result;
    bool none;  // the window has no colour: the image shows
    SListColour background;
    SListColour tint;
    bool byOwner;
  };
  auto colour = [&](SListColour c) { return [&f, c] { return f.list.SetBkColor(&c); }; };
  auto image = [&](bool taken) { return [&f, taken] { return f.list.SetBkImage(taken); }; };
  auto desktop = [&](SListColour c) {
    return [&f, c] {
      f.list.OnSysColorChange(c);
      return true;
    };
  };
  const SStep steps[] = {
      {"the desktop's colour, never the owner's", desktop(dark), true, false, dark, paleDark,
       false},
      {"again", desktop(grey), true, false, grey, paleGrey, false},
      {"an image", image(true), true, true, grey, paleGrey, false},
      {"the desktop under the image: kept", desktop(dark), true, true, grey, paleGrey, false},
      {"the image goes: the kept colour", image(false), false, false, dark, paleDark, false},
      {"the owner's colour", colour(blue), true, false, blue, paleBlue, true},
      {"the desktop leaves it", desktop(dark), true, false, blue, paleBlue, true},
      {"an image again", image(true), true, true, blue, paleBlue, true},
      {"a colour under the image waits", colour(white), true, true, blue, paleBlue, true},
      {"the image goes: the colour set under it", image(false), false, false, white, paleWhite,
       true},
      {"an image the window refused", image(false), false, false, white, paleWhite, true},
  };
  for (const SStep& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.act(), step.result);
    EXPECT_EQ(f.window.backgroundNone, step.none);
    EXPECT_EQ(f.list.HasBkImage(), step.none);
    EXPECT_EQ(f.window.background, step.background);
    EXPECT_EQ(f.list.TintColour(), step.tint);
    EXPECT_EQ(f.list.IsBkColorSetByOwner(), step.byOwner);
    EXPECT_TRUE(f.list.IsSortColumnColored());
    EXPECT_EQ(f.window.selectedColumn, 1);  // still tinted after each renewal
  }
}

TEST(Background, ARefusedColourChangesNothingAndTheDesktopRenewsTheSortMark) {
  SDrawList f;
  f.list.ShowSortArrows(true, -2);
  f.window.refuseBackground = true;
  const SListColour blue{100, 150, 240};
  EXPECT_FALSE(f.list.SetBkColor(&blue));
  EXPECT_FALSE(f.list.IsBkColorSetByOwner());
  EXPECT_EQ(f.window.background, (SListColour{255, 255, 255}));
  // The header lost its mark (a new theme): a desktop change gives it back.
  f.window.sortMark = -1;
  f.list.OnSysColorChange(blue);
  EXPECT_EQ(f.window.sortMark, 1);
  EXPECT_FALSE(f.window.ascending);
  // The tint off stays off.
  EXPECT_FALSE(f.list.IsSortColumnColored());
  EXPECT_EQ(f.window.selectedColumn, -1);
}

}  // namespace
