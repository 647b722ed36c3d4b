// What owner drawing asks of its painter, recorded: the underlined hot font,
// the cells a derived list draws in display order, and the answers of the
// custom-draw stages with the repaint list of an ordinary list.
#include <gtest/gtest.h>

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

}  // namespace
