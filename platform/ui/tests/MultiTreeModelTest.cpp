/*
 * Drives the selection model without a window, with a fake host in place of the tree control. The
 * model asks the host which items are visible and reports caret moves and notices back to it; the
 * host may veto a selection change. The tests feed the model clicks, drags, bands, arrow keys and
 * direct state changes, then compare its selection, caret and anchor with the expected items.
 * Items are plain numbers whose visible order is 1 to 6 while everything is expanded, so ranges
 * can be read off directly. Item 0 stands for the root and for "no item".
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/ui/MultiTreeModel.h"

using platform::ui::CMultiTreeModel;
using Item = CMultiTreeModel::Item;
using Button = CMultiTreeModel::Button;
using Notice = CMultiTreeModel::Notice;

namespace {

// A tree of items by number: 1 (children 2, 3 (child 4)), 5, 6.
class CFakeTree : public CMultiTreeModel::Host {
 public:
  std::map<Item, std::vector<Item>> children{{0, {1, 5, 6}}, {1, {2, 3}}, {3, {4}}};
  std::map<Item, bool> expanded{{1, true}, {3, true}};
  // Items whose SelChanging notice is answered with true, which refuses the change. Tests replace
  // the set midway to move the veto.
  std::set<Item> vetoed;
  std::vector<std::pair<Notice, Item>> notices;
  Item caret = 0;

  // Depth first, parents before children, and only into expanded items: 1, 2, 3, 4, 5, 6 at the
  // start, or 1, 5, 6 once 1 is collapsed. The root itself is not listed.
  std::vector<Item> VisibleItems() const override {
    std::vector<Item> out;
    Walk(0, out);
    return out;
  }
  std::vector<Item> Children(Item item) const override {
    auto it = children.find(item);
    return it == children.end() ? std::vector<Item>{} : it->second;
  }
  bool IsExpanded(Item item) const override {
    auto it = expanded.find(item);
    return it != expanded.end() && it->second;
  }
  bool MoveCaret(Item item) override {
    caret = item;
    return true;
  }
  void ShowSelected(Item, bool) override {}
  bool Notify(Notice notice, Item item, bool) override {
    // Recorded before the veto is decided, so refused changes are in the list too.
    notices.emplace_back(notice, item);
    return notice == Notice::SelChanging && vetoed.count(item);
  }

 private:
  void Walk(Item parent, std::vector<Item>& out) const {
    for (Item c : Children(parent)) {
      out.push_back(c);
      if (IsExpanded(c)) Walk(c, out);
    }
  }
};

class MultiTreeModelTest : public testing::Test {
 protected:
  CFakeTree m_tree;
  CMultiTreeModel m_model{m_tree};
  std::vector<Item> Selected() const { return m_model.Selection(); }
  // A whole click needs both calls: the press may leave a group as it is, and the release then
  // settles the selection.
  void Click(Item item, bool shift = false, bool ctrl = false) {
    m_model.ItemButtonDown(item, Button::Left, shift, ctrl);
    m_model.ItemClick(item, Button::Left, shift, ctrl);
  }
};

TEST_F(MultiTreeModelTest, PlainClickOnAGroupKeepsItUntilTheButtonComesUp) {
  m_model.SelectRange(2, 5, true);
  ASSERT_EQ(Selected(), (std::vector<Item>{2, 3, 4, 5}));
  m_model.ItemButtonDown(3, Button::Left, false, false);
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3, 4, 5}));  // ready to drag the group
  EXPECT_EQ(m_model.Caret(), 3u);
  m_model.ItemClick(3, Button::Left, false, false);
  EXPECT_EQ(Selected(), (std::vector<Item>{3}));
  EXPECT_EQ(m_tree.notices.back(), std::make_pair(Notice::Click, Item{3}));
}

TEST_F(MultiTreeModelTest, DragKeepsTheGroupAndTellsTheParent) {
  m_model.SelectRange(2, 4, true);
  m_model.ItemButtonDown(2, Button::Left, false, false);
  // The drag comes between press and release. As no ItemClick follows, the group isn't reduced to
  // item 2.
  m_model.ItemDrag(2, Button::Left, true);
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3, 4}));
  EXPECT_EQ(m_tree.notices.back(), std::make_pair(Notice::BeginDrag, Item{2}));
  m_model.ItemDrag(2, Button::Right, false);  // a tree that forbids dragging
  EXPECT_NE(m_tree.notices.back().first, Notice::BeginRightDrag);
}

TEST_F(MultiTreeModelTest, CtrlClickTogglesAndMovesTheFocus) {
  m_model.SelectRange(2, 4, true);
  // The third argument is the mask of bits to change, so only the focus moves and the selection
  // stays 2, 3, 4.
  m_model.SetItemState(2, CMultiTreeModel::kFocused, CMultiTreeModel::kFocused);
  Click(3, false, true);
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 4}));
  EXPECT_EQ(m_model.Caret(), 3u);
  Click(6, false, true);
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 4, 6}));
}

TEST_F(MultiTreeModelTest, ShiftClickWithoutAnchorStartsAtTheCaret) {
  m_model.SelectItem(3);
  // SelectItem sets the caret but no anchor. The Shift click on 5 therefore takes the caret, 3, as
  // its anchor and selects 3 to 5.
  ASSERT_EQ(m_model.Anchor(), 0u);
  Click(5, true);
  EXPECT_EQ(Selected(), (std::vector<Item>{3, 4, 5}));
  EXPECT_EQ(m_model.Anchor(), 3u);
  EXPECT_EQ(m_model.Caret(), 5u);
  Click(2, true);  // from the same anchor, upwards
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3}));
  // The anchor is still 3, so the range is 3 to 6; with Ctrl it is added to the 2 and 3 already
  // selected.
  Click(6, true, true);  // Ctrl keeps what was there
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3, 4, 5, 6}));
}

TEST_F(MultiTreeModelTest, ParentVetoKeepsTheSelection) {
  m_tree.vetoed = {4};
  Click(4);
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(m_model.SetItemState(4, CMultiTreeModel::kSelected, CMultiTreeModel::kSelected));
  // A range passes over a refused item and goes on, so only 4 is missing from 1 to 6.
  m_model.SelectRange(1, 6, true);
  EXPECT_EQ(Selected(), (std::vector<Item>{1, 2, 3, 5, 6}));
  m_tree.vetoed = {2};
  // The veto also guards against deselecting: clearing everything leaves 2, the item whose change
  // is refused.
  m_model.SelectAll(false);
  EXPECT_EQ(Selected(), (std::vector<Item>{2}));
}

TEST_F(MultiTreeModelTest, FocusAloneNeverChangesTheSelection) {
  m_model.SelectItem(2);
  EXPECT_TRUE(m_model.SetItemState(5, CMultiTreeModel::kFocused, CMultiTreeModel::kFocused));
  EXPECT_EQ(Selected(), (std::vector<Item>{2}));
  EXPECT_EQ(m_model.GetItemState(5, 0xFF), CMultiTreeModel::kFocused);
  EXPECT_EQ(m_model.GetItemState(2, 0xFF), CMultiTreeModel::kSelected);
  // An empty state under the focus mask takes the focus away, and the caret becomes 0.
  m_model.SetItemState(5, 0, CMultiTreeModel::kFocused);
  EXPECT_EQ(m_model.Caret(), 0u);
}

TEST_F(MultiTreeModelTest, RubberBand) {
  // Escape deselects everything.
  m_model.SelectRange(1, 3, true);
  // A band runs through BandDown, BandStart, any number of BandApply calls with the items now
  // inside, then BandEnd.
  m_model.BandDown(false, false);
  m_model.BandStart();
  m_model.BandApply({5, 6});
  m_model.BandEscape();
  // The button still comes up after Escape, and this must not bring back the band's items or the
  // earlier selection.
  m_model.BandEnd(Button::Left);
  EXPECT_TRUE(Selected().empty());
  // A band grows and shrinks; what it selected goes when it leaves.
  m_model.BandDown(false, false);
  m_model.BandStart();
  m_model.BandApply({2, 3, 4});
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3, 4}));
  m_model.BandApply({2});
  EXPECT_EQ(Selected(), (std::vector<Item>{2}));
  m_model.BandEnd(Button::Left);
  // Ctrl: remembered items inside are deselected, and selected again outside.
  m_model.BandDown(false, true);
  // The selection remembered here is item 2. A band over 2 and 3 turns 2 off and 3 on, giving 3;
  // when it shrinks to 3 alone, 2 gets its old state back, giving 2 and 3.
  m_model.BandStart();
  m_model.BandApply({2, 3});
  EXPECT_EQ(Selected(), (std::vector<Item>{3}));
  m_model.BandApply({3});
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3}));
  m_model.BandEnd(Button::Left);
  // A click on empty space without a band clears the selection.
  m_model.BandDown(false, false);
  m_model.BandEnd(Button::Left);
  EXPECT_TRUE(Selected().empty());
  // Item 0 tells the parent that the click was on no item.
  EXPECT_EQ(m_tree.notices.back(), std::make_pair(Notice::Click, Item{0}));
}

TEST_F(MultiTreeModelTest, ArrowsWithShiftAndCtrl) {
  m_model.SelectItem(2);
  // The flags are up, Shift and Ctrl. Two Shift steps down from 2 reach 4; one step up then
  // shortens the range to 2 and 3.
  m_model.ArrowKey(false, true, false);
  m_model.ArrowKey(false, true, false);
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3, 4}));
  EXPECT_EQ(m_model.Caret(), 4u);
  m_model.ArrowKey(true, true, false);
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3}));
  m_model.ArrowKey(false, false, true);  // Ctrl moves the focus only
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3}));
  EXPECT_EQ(m_model.Caret(), 4u);
  // Starts from the caret that Ctrl moved to 4, not from the selection, and so lands on 5.
  m_model.ArrowKey(false, false, false);
  EXPECT_EQ(Selected(), (std::vector<Item>{5}));
  m_model.ArrowKey(false, false, false);
  m_model.ArrowKey(false, false, false);  // stays on the last item
  EXPECT_EQ(Selected(), (std::vector<Item>{6}));
}

TEST_F(MultiTreeModelTest, CollapsingHidesNoSelection) {
  m_model.SelectItem(4);
  m_model.SetItemState(2, CMultiTreeModel::kSelected, CMultiTreeModel::kSelected);
  // Called while the host still shows 1 as expanded, before its children go out of view. Both 2
  // and 4 lie under 1, 4 by way of 3, so both are deselected, and the caret on 4 is cleared rather
  // than moved to 1.
  m_model.Collapsing(1);
  m_tree.expanded[1] = false;
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(m_model.Caret(), 0u);
  EXPECT_FALSE(m_model.IsSelected(4));
}

TEST_F(MultiTreeModelTest, SelectChildrenAndSingleMode) {
  // The focus placed here decides which item survives the change to single mode below: of 2 and 3,
  // only the focused 3 stays selected.
  m_model.SetItemState(3, CMultiTreeModel::kFocused, CMultiTreeModel::kFocused);
  // Reaches 4 as well, a child of 3 and not of 1 itself; the next call takes 4 out again.
  EXPECT_TRUE(m_model.SelectChildren(1, true, true));
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3, 4}));
  EXPECT_FALSE(m_model.SelectChildren(3, false, false));
  EXPECT_EQ(Selected(), (std::vector<Item>{2, 3}));
  EXPECT_TRUE(m_model.SetMultiSelect(false));
  EXPECT_EQ(Selected(), (std::vector<Item>{3}));
  m_model.SelectItem(6);
  EXPECT_EQ(Selected(), (std::vector<Item>{6}));
}

}  // namespace
