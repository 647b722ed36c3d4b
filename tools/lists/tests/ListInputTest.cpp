// Tips, label editing, check boxes, keyboard sizing, hit tests and the
// tint, as event sequences on the list engine over a recording window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lists/ListBase.h"
#include "tools/lists/ListGeometry.h"
#include "tools/lists/tests/FakeListWindow.h"

using namespace nuvratools;

namespace {

struct SInputList {
  nuvtest::CFakeListWindow window;
  CListBase list;
  SInputList() {
    list.AttachWindow(&window);
    for (int c = 0; c < 4; ++c) {
      SListColumn column;
      column.text = std::string(1, static_cast<char>('A' + c));
      column.width = 50 + 10 * c;  // A 0-50, B 50-110, C 110-180, D 180-260
      list.InsertColumn(c, column);
    }
    for (long i = 0; i < 4; ++i) {
      list.InsertItem(i, "r" + std::to_string(i) + "c0", i);
      for (int c = 1; c < 4; ++c)
        list.SetItemText(i, c, "r" + std::to_string(i) + "c" + std::to_string(c));
    }
  }
};

TEST(LabelTips, ShowForCutTextsStayInsideTheTipAndRestDuringASort) {
  SInputList f;
  f.list.SetExtendedStyle(kExLabelTip, kExLabelTip);
  f.list.SetItemText(0, 1, "a text far too long for B");
  // A text that fits: no tip.
  EXPECT_FALSE(f.list.OnMouseMove(80, 30, true, true, false).labelTipActive);
  // The cut-off cell: the tip, over the cell's label.
  const STipState& tip = f.list.OnMouseMove(80, 10, true, true, false);
  ASSERT_TRUE(tip.labelTipActive);
  EXPECT_EQ(tip.labelTipText, "a text far too long for B");
  EXPECT_EQ(tip.labelRect.left, 50);
  EXPECT_EQ(tip.labelRect.right, 110);
  EXPECT_EQ(tip.subItem, 1);
  // The cursor moves on over the tip itself (which spans further right).
  EXPECT_TRUE(f.list.OnMouseMove(150, 10, true, true, true).labelTipActive);
  EXPECT_EQ(f.list.Tip().subItem, 1);
  // Off the tip, onto the next cell of the same row: no tip there.
  EXPECT_FALSE(f.list.OnMouseMove(150, 10, true, true, false).labelTipActive);
  // Outside the rows, or outside the window: none.
  f.list.OnMouseMove(80, 10, true, true, false);
  EXPECT_FALSE(f.list.OnMouseMove(80, 500, true, true, false).labelTipActive);
  f.list.OnMouseMove(80, 10, true, true, false);
  EXPECT_FALSE(f.list.OnMouseMove(80, 10, false, true, false).labelTipActive);

  // While the items sort, a move changes nothing.
  f.list.OnMouseMove(80, 30, true, true, false);
  bool asked = false;
  f.list.SortItems(
      [&](std::intptr_t a, std::intptr_t b, std::intptr_t) {
        if (!asked) {
          asked = true;
          EXPECT_FALSE(f.list.TipsEnabled());
          EXPECT_FALSE(f.list.OnMouseMove(80, 10, true, true, false).labelTipActive);
          EXPECT_EQ(f.list.Tip().item, 1);
        }
        return static_cast<int>(a - b);
      },
      0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(f.list.Tip().item, -1);  // reset after the sort
}

TEST(InfoTips, ADerivedListsTipChangesWithTheItem) {
  struct CTipList : CListBase {
    std::string GetItemTipText(long item) const override { return "row " + std::to_string(item); }
  };
  nuvtest::CFakeListWindow window;
  CTipList list;
  list.AttachWindow(&window);
  SListColumn column;
  column.width = 60;
  list.InsertColumn(0, column);
  list.InsertColumn(1, column);
  for (long i = 0; i < 3; ++i) list.InsertItem(i, "x");
  EXPECT_TRUE(list.OnMouseMove(10, 30, true, true, false).infoTipText.empty());  // info tips off
  list.SetExtendedStyle(kExInfoTip, kExInfoTip);
  const STipState& tip = list.OnMouseMove(10, 50, true, true, false);
  EXPECT_TRUE(tip.infoTipChanged);
  EXPECT_EQ(tip.infoTipText, "row 2");
  EXPECT_FALSE(list.OnMouseMove(70, 50, true, true, false).infoTipChanged);  // same item
  EXPECT_EQ(list.OnMouseMove(70, 10, true, true, false).infoTipText, "row 0");
  EXPECT_EQ(list.GetExtendedStyle(), kExInfoTip);
}

TEST(LabelTips, ExplorerStyleNeedsTwoPixelsMore) {
  // B is 60 wide: a text of 47 pixels with margins 6 + 6 fits by 1.
  EXPECT_FALSE(LabelTipNeeded(47, 60, false, false, false));
  EXPECT_TRUE(LabelTipNeeded(47, 60, false, false, true));
  // The label column of column 0 has margins of 2.
  EXPECT_FALSE(LabelTipNeeded(56, 60, true, true, false));
  EXPECT_TRUE(LabelTipNeeded(57, 60, true, true, false));
}

TEST(LabelEdit, EditedTextReachesTheParentAndTheShadow) {
  SInputList f;
  std::vector<std::string> told;
  auto parent = [&](bool answer) {
    return [&told, answer](long item, const std::string* text) {
      told.push_back(std::to_string(item) + ":" + (text ? *text : "<none>"));
      return answer;
    };
  };
  f.list.OnBeginLabelEdit(1);
  EXPECT_TRUE(f.list.OnEndLabelEdit("edited", false, parent(true)));
  EXPECT_EQ(f.list.GetItemText(1, 0), "edited");
  EXPECT_EQ(f.list.EditedItem(), -1);

  f.list.OnBeginLabelEdit(2);
  f.list.CancelEditLabel();  // Escape in the box
  EXPECT_FALSE(f.list.OnEndLabelEdit("typed", false, parent(true)));
  EXPECT_EQ(f.list.GetItemText(2, 0), "r2c0");

  f.list.OnBeginLabelEdit(2);
  EXPECT_FALSE(f.list.OnEndLabelEdit("refused", false, parent(false)));
  EXPECT_EQ(f.list.GetItemText(2, 0), "r2c0");

  const std::string longText(300, 'x');
  f.list.OnBeginLabelEdit(3);
  EXPECT_TRUE(f.list.OnEndLabelEdit(longText, false, parent(true)));
  EXPECT_EQ(f.list.GetItemText(3, 0), longText);
  EXPECT_EQ(told, (std::vector<std::string>{"1:edited", "2:<none>", "2:refused", "3:" + longText}));

  // Without a parent the item is still forgotten.
  f.list.OnBeginLabelEdit(0);
  EXPECT_FALSE(f.list.OnEndLabelEdit("x", false, nullptr));
  EXPECT_EQ(f.list.EditedItem(), -1);
}

TEST(CheckBoxes, ASelectedItemsBoxTogglesTheWholeSelection) {
  SInputList f;
  f.list.SetExtendedStyle(kExCheckBoxes, kExCheckBoxes);
  EXPECT_TRUE(f.window.checkBoxes);
  f.window.selected = {0, 2};
  EXPECT_EQ(f.list.ToggleCheckFromClick(0), (std::vector<long>{0, 2}));
  EXPECT_TRUE(f.list.GetCheck(0));
  EXPECT_FALSE(f.list.GetCheck(1));
  EXPECT_TRUE(f.list.GetCheck(2));
  EXPECT_EQ(f.window.selected, (std::vector<long>{0, 2}));
  EXPECT_EQ(f.list.ToggleCheckFromClick(1), (std::vector<long>{1}));  // not selected: itself only
  EXPECT_TRUE(f.list.GetCheck(1));

  long position = f.list.GetFirstCheckedItemPosition();
  std::vector<long> checked;
  while (position) checked.push_back(f.list.GetNextCheckedItem(position));
  EXPECT_EQ(checked, (std::vector<long>{0, 1, 2}));
}

TEST(CheckBoxes, SpaceChecksThreeSelectedRows) {
  SInputList f;
  f.window.selected = {1, 2, 3};
  f.window.focused = 2;
  EXPECT_FALSE(f.list.ToggleCheckFromSpace());  // no check boxes: the key goes on
  f.list.SetExtendedStyle(kExCheckBoxes, kExCheckBoxes);
  EXPECT_TRUE(f.list.ToggleCheckFromSpace());
  for (long i : {1, 2, 3}) EXPECT_TRUE(f.list.GetCheck(i)) << i;
  EXPECT_FALSE(f.list.GetCheck(0));
  f.window.focused = -1;
  EXPECT_FALSE(f.list.ToggleCheckFromSpace());
}

TEST(ListGeometry, HitsLeftOfTheStateImageAreNowhere) {
  SInputList f;
  f.list.SetExtendedStyle(kExCheckBoxes, kExCheckBoxes);
  struct SCase {
    int x, y;
    long item;
    int subItem;
    unsigned flags;
  };
  const SCase cases[] = {
      {2, 10, 0, 0, kHitNowhere},       {10, 10, 0, 0, kHitOnItemStateIcon},
      {30, 10, 0, 0, kHitOnItemLabel},  {60, 30, 1, 1, kHitOnItemLabel},
      {200, 70, 3, 3, kHitOnItemLabel}, {100, 500, -1, -1, kHitNowhere},
  };
  for (const auto& c : cases) {
    const SListHit hit = f.list.SubItemHitTest(c.x, c.y);
    EXPECT_EQ(hit.item, c.item) << c.x << "," << c.y;
    EXPECT_EQ(hit.subItem, c.subItem) << c.x << "," << c.y;
    EXPECT_EQ(hit.flags, c.flags) << c.x << "," << c.y;
  }
  SListRect text;
  ASSERT_TRUE(f.list.GetCellTextRect(0, 3, text));  // "r0c3": 28 + 6 + 6 of 80
  EXPECT_EQ(text.left, 180);
  EXPECT_EQ(text.right, 220);
  EXPECT_TRUE(f.list.IsTextFullyVisible(0, 3, "r0c3"));
  EXPECT_FALSE(f.list.IsTextFullyVisible(0, 3, std::string(20, 'w')));
}

TEST(ListGeometry, TextRectanglesFollowTheFormat) {
  const SListRect label{100, 0, 200, 20};
  EXPECT_EQ(TextRect(label, 28, false, false, kFormatLeft).right, 140);
  EXPECT_EQ(TextRect(label, 28, false, false, kFormatRight).left, 160);
  EXPECT_EQ(TextRect(label, 28, false, false, kFormatCenter).left, 130);
  EXPECT_EQ(TextRect(label, 28, true, true, kFormatLeft).right, 132);
  EXPECT_EQ(TextRect(label, 95, false, false, kFormatRight).left,
            100);  // too wide: the whole label
}

TEST(ListKeys, CtrlKeypadPlusSizesColumnsWithColumn0Moved) {
  SInputList f;
  EXPECT_FALSE(f.list.SetLabelColumnMovable(true));  // not owner-drawn
  f.list.SetOwnerDrawn(true);
  EXPECT_TRUE(f.list.SetLabelColumnMovable(true));
  f.list.SetItemText(2, 1, "a longer B text");
  f.list.SetColumnOrderArray({1, 2, 0, 3});  // column 0 dragged to the third place
  EXPECT_FALSE(f.list.OnKeypadPlus());       // Ctrl not held
  f.list.OnCtrlKey(true);
  EXPECT_TRUE(f.list.OnKeypadPlus());
  EXPECT_EQ(f.list.GetColumnWidth(0), 28 + 12);
  EXPECT_EQ(f.list.GetColumnWidth(1), 7 * 15 + 0 + 8);
  EXPECT_EQ(f.list.GetColumnWidth(2), 77);  // the window's autosize
  EXPECT_EQ(f.list.GetColumnWidth(3), 77);
  EXPECT_EQ(f.list.LabelColumn(), 1);
  f.list.OnCtrlKey(false);
  EXPECT_FALSE(f.list.OnKeypadPlus());
}

TEST(ListKeys, HeaderDragKeepsHiddenColumnsInPlace) {
  SInputList f;
  for (int c = 1; c < 4; ++c) f.list.EnableColumnHiding(c, true);
  f.list.ShowColumn(1, false);   // B keeps order 1
  f.list.OnHeaderEndDrag(2, 0);  // D to the front
  EXPECT_EQ(f.list.GetColumnOrderArray(), (std::vector<int>{3, 0, 1, 2}));
  EXPECT_EQ(f.window.Headers(), (std::vector<std::string>{"D", "A", "C"}));
  f.list.ShowColumn(1, true);
  EXPECT_EQ(f.window.Headers(), (std::vector<std::string>{"D", "A", "B", "C"}));
}

TEST(ListHot, OneClickActivationMakesTheLabelHotInOwnerDrawnLists) {
  SInputList f;
  f.list.SetOwnerDrawn(true);
  const SListHit label{1, 0, kHitOnItemLabel}, other{1, 2, kHitOnItemLabel},
      nowhere{-1, -1, kHitNowhere};
  EXPECT_EQ(f.list.ActivationHotItem(label, false), -1);  // no activation style
  f.list.SetExtendedStyle(kExOneClickActivate, kExOneClickActivate);
  EXPECT_TRUE(f.list.OnHotTrack(label, false));
  EXPECT_TRUE(f.list.ShowsHandCursor());
  EXPECT_EQ(f.list.HotItem(), 1);
  EXPECT_TRUE(f.list.OnHotTrack(other, false));  // another column, no full-row select
  EXPECT_FALSE(f.list.ShowsHandCursor());
  f.list.SetExtendedStyle(kExFullRowSelect, kExFullRowSelect);
  EXPECT_EQ(f.list.ActivationHotItem(other, false), 1);
  EXPECT_EQ(f.list.ActivationHotItem(nowhere, false), -1);
  f.list.SetExtendedStyle(kExOneClickActivate | kExTwoClickActivate, kExTwoClickActivate);
  EXPECT_EQ(f.list.ActivationHotItem(label, false), -1);  // two clicks: only a selected item
  EXPECT_EQ(f.list.ActivationHotItem(label, true), 1);
  // The activation styles taken away: the hot item and its hand go at once.
  f.list.SetExtendedStyle(kExActivationStyles, kExOneClickActivate);
  EXPECT_TRUE(f.list.OnHotTrack(label, false));
  EXPECT_TRUE(f.list.ShowsHandCursor());
  f.window.refreshed.clear();
  f.list.SetExtendedStyle(kExActivationStyles, 0);
  EXPECT_FALSE(f.list.ShowsHandCursor());
  EXPECT_EQ(f.list.HotItem(), -1);
  EXPECT_EQ(f.window.refreshed, (std::vector<long>{1}));
}

TEST(ListPaint, TintFollowsTheBackground) {
  EXPECT_EQ(SortColumnTint({255, 255, 255}), (SListColour{247, 247, 247}));
  EXPECT_EQ(SortColumnTint({100, 150, 240}), (SListColour{110, 165, 255}));
  SInputList f;
  EXPECT_FALSE(f.list.ColorSortColumn(true, 0));
  EXPECT_EQ(f.list.TintColour(), (SListColour{247, 247, 247}));
  EXPECT_EQ(f.window.selectedColumn, -1);  // no sort column: nothing tinted
  f.list.SetSortColumn(2);
  EXPECT_EQ(f.window.selectedColumn, 1);
  EXPECT_EQ(f.list.TintedWindowColumn(), 1);
  f.window.background = {100, 150, 240};
  f.list.OnBackgroundColourChanged();
  EXPECT_EQ(f.list.TintColour(), (SListColour{110, 165, 255}));

  SInputList poor;
  poor.window.depth = 8;
  EXPECT_FALSE(poor.list.ColorSortColumn(true, 1));
  EXPECT_FALSE(poor.list.IsSortColumnColored());
}

TEST(ListPaint, ExtendedStyleWithAMaskKeepsTheOtherBits) {
  SInputList f;
  EXPECT_EQ(f.list.SetExtendedStyle(0, kExFullRowSelect | kExCheckBoxes), 0u);
  EXPECT_EQ(f.list.SetExtendedStyle(kExLabelTip | kExInfoTip, kExLabelTip | kExInfoTip),
            kExFullRowSelect | kExCheckBoxes);
  EXPECT_EQ(f.list.GetExtendedStyle(), kExFullRowSelect | kExCheckBoxes | kExLabelTip | kExInfoTip);
  f.list.SetExtendedStyle(kExCheckBoxes, 0);
  EXPECT_EQ(f.list.GetExtendedStyle(), kExFullRowSelect | kExLabelTip | kExInfoTip);
  EXPECT_FALSE(f.window.checkBoxes);
  EXPECT_EQ(MergeExtendedStyle(0xF0, 0x0F, 0xFF), 0xFFu);
}

}  // namespace

namespace {

TEST(ListKeys, ADividerDoubleClickSizesAMovedLabelColumnToItsTexts) {
  struct SCase {
    const char* name;
    bool movable;
    int at;  // window position of the divider's column
    bool handled;
    int width;  // the window's width of that column afterwards
  };
  // Order C, A, B... with column 0 (A) dragged to the third place: B, C, A.
  // Widest texts: A 7 x 15 ("a longer label!"), B 4 x 7.
  const SCase cases[] = {
      {"column 0 moved: its widest text plus 12", true, 2, true, 105 + 12},
      {"the column displayed first: plus its label's offset and 8", true, 0, true, 28 + 8},
      {"a column between them: the window's own", true, 1, false, 70},
      {"without the movable mode: the window's own", false, 2, false, 50},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SInputList f;
    f.list.SetOwnerDrawn(true);
    ASSERT_TRUE(f.list.SetLabelColumnMovable(c.movable));
    ASSERT_TRUE(f.list.SetColumnOrderArray({1, 2, 0, 3}));
    f.list.SetItemText(2, 0, "a longer label!");
    EXPECT_EQ(f.list.OnDividerDoubleClick(c.at), c.handled);
    EXPECT_EQ(f.window.GetWindowColumnWidth(c.at), c.width);
  }
}

TEST(OwnerData, TextsComeFromTheOwnerAndADividerMeasuresTheHintedRows) {
  SInputList f;
  f.list.SetOwnerDrawn(true);
  f.list.SetLabelColumnMovable(true);
  f.list.SetOwnerData(true);
  EXPECT_EQ(f.list.GetItemCount(), 0);
  f.list.SetOwnerDataCount(1000);
  EXPECT_EQ(f.window.itemCount, 1000);
  // Long texts at rows 50, 505 and 600 of column 0.
  f.list.SetTextProvider([](long item, int column, std::intptr_t data) {
    EXPECT_EQ(data, 0);
    if (column == 0 && (item == 50 || item == 505 || item == 600))
      return std::string(item == 505 ? 20 : 30, 'x');
    return "r" + std::to_string(item);
  });
  EXPECT_EQ(f.list.GetItemText(505, 0), std::string(20, 'x'));
  EXPECT_EQ(f.list.GetItemText(1000, 0), "");
  // The rows keep nothing of their own.
  EXPECT_EQ(f.list.InsertItem(0, "new"), -1);
  EXPECT_FALSE(f.list.SetItemText(3, 1, "x"));
  EXPECT_FALSE(f.list.SetCheck(3, true));
  EXPECT_FALSE(f.list.GetCheck(3));
  EXPECT_EQ(f.list.GetItemData(3), 0);

  // Column 0 dragged last; the rows measured run from the hint's start
  // (100) to the top row plus a page (500 + 10): 505's text, not 50's or 600's.
  ASSERT_TRUE(f.list.SetColumnOrderArray({1, 2, 3, 0}));
  f.list.OnCacheHint(100, 120);
  f.window.top = 500;
  f.window.perPage = 10;
  ASSERT_TRUE(f.list.OnDividerDoubleClick(3));
  EXPECT_EQ(f.window.GetWindowColumnWidth(3), 7 * 20 + 12);
  // A hint reaching further takes in row 600.
  f.list.OnCacheHint(100, 700);
  ASSERT_TRUE(f.list.OnDividerDoubleClick(3));
  EXPECT_EQ(f.window.GetWindowColumnWidth(3), 7 * 30 + 12);
}

}  // namespace
