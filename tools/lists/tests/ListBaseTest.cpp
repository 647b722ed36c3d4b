// The column model and the shadow: a table of steps on one list, each
// checked against the numbers, orders, widths and the window's columns;
// then the sort state, the search by item data and the header's menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tools/lists/ListBase.h"
#include "tools/lists/tests/FakeListWindow.h"

using nuvratools::CListBase;
using nuvratools::SListColumn;

namespace {

// Four columns A to D, 50 to 80 wide, of which only A cannot be hidden, and three rows with item
// data 100 to 102. Each cell text names its own row and column, as in r1c2, so a cell that ends up
// in the wrong place shows at once. The window precedes the list so that it outlives it.
struct SListFixture {
  nuvtest::CFakeListWindow window;
  CListBase list;
  SListFixture() {
    list.AttachWindow(&window);
    const char* names[] = {"A", "B", "C", "D"};
    for (int c = 0; c < 4; ++c) {
      SListColumn column;
      column.text = names[c];
      column.width = 50 + 10 * c;
      EXPECT_EQ(list.InsertColumn(c, column), c);
      if (c > 0) {
        EXPECT_TRUE(list.EnableColumnHiding(c, true));
      }
    }
    for (long i = 0; i < 3; ++i) {
      list.InsertItem(i, "r" + std::to_string(i) + "c0", 100 + i);
      for (int c = 1; c < 4; ++c)
        list.SetItemText(i, c, "r" + std::to_string(i) + "c" + std::to_string(c));
    }
  }
  // For each column, its index among the shown ones counted in column number order, or -1 while it
  // is hidden or disabled. Moving columns about on screen does not change these numbers.
  std::vector<int> Physical() const {
    std::vector<int> p;
    for (int c = 0; c < list.GetColumnCount(); ++c) p.push_back(list.PhysicalIndex(c));
    return p;
  }
  // Widths in column number order, with hidden and disabled columns included.
  std::vector<int> Widths() const {
    std::vector<int> w;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
      SListColumn column;
      list.GetColumn(c, column);
      w.push_back(column.width);
    }
    return w;
  }
};

// The steps share one list and each starts from what the one before left, so a step cannot be
// moved or dropped without working out the later expectations again.
TEST(ListColumns, StepsKeepNumbersOrdersWidthsAndWindowInStep) {
  SListFixture f;
  CListBase& list = f.list;
  // `window` holds the headers from left to right. `orderArray` holds column numbers in display
  // order, hidden ones included, while `physical` and `widths` go by column number.
  struct SStep {
    const char* what;
    std::function<void()> run;
    std::vector<std::string> window;
    std::vector<int> orderArray;
    std::vector<int> physical;
    std::vector<int> widths;
  };
  const std::vector<SStep> steps = {
      {"start", [] {}, {"A", "B", "C", "D"}, {0, 1, 2, 3}, {0, 1, 2, 3}, {50, 60, 70, 80}},
      {"hide C",
       [&] { list.ShowColumn(2, false); },
       {"A", "B", "D"},
       {0, 1, 2, 3},
       {0, 1, -1, 2},
       {50, 60, 70, 80}},
      {"width of hidden C",
       [&] { EXPECT_TRUE(list.SetColumnWidth(2, 90)); },
       {"A", "B", "D"},
       {0, 1, 2, 3},
       {0, 1, -1, 2},
       {50, 60, 90, 80}},
      {"text of hidden C, then show",
       [&] {
         // The text goes into a column the window does not have; the list must keep it until the
         // column returns, which is checked after the last step.
         list.SetItemText(0, 2, "new");
         list.ShowColumn(2, true);
       },
       {"A", "B", "C", "D"},
       {0, 1, 2, 3},
       {0, 1, 2, 3},
       {50, 60, 90, 80}},
      {"reorder D first",
       [&] {
         // The array names columns by number in display order, so D moves to the front while the
         // physical indexes stay 0 to 3.
         EXPECT_TRUE(list.SetColumnOrderArray({3, 0, 1, 2}));
       },
       {"D", "A", "B", "C"},
       {3, 0, 1, 2},
       {0, 1, 2, 3},
       {50, 60, 90, 80}},
      {"column 0 cannot hide",
       [&] {
         // The first call reports its refusal; the second has no result, so the unchanged headers
         // are the proof that it did nothing.
         EXPECT_FALSE(list.EnableColumnHiding(0, true));
         list.ShowColumn(0, false);
       },
       {"D", "A", "B", "C"},
       {3, 0, 1, 2},
       {0, 1, 2, 3},
       {50, 60, 90, 80}},
      {"insert N at 1",
       [&] {
         // Columns numbered 1 and up move one up, turning the order 3 0 1 2 into 4 0 2 3. N, now
         // number 1, then goes in at display position 1, which gives 4 1 0 2 3.
         SListColumn n;
         n.text = "N";
         n.width = 40;
         EXPECT_EQ(list.InsertColumn(1, n), 1);
       },
       {"D", "N", "A", "B", "C"},
       {4, 1, 0, 2, 3},
       {0, 1, 2, 3, 4},
       {50, 40, 60, 90, 80}},
      {"delete N",
       [&] { EXPECT_TRUE(list.DeleteColumn(1)); },
       {"D", "A", "B", "C"},
       {3, 0, 1, 2},
       {0, 1, 2, 3},
       {50, 60, 90, 80}},
      {"hide B, drag D onto C",
       [&] {
         // With B hidden the window reads D, A, C, and the drag positions count only those three.
         // Dropping D at 2 puts it behind C, and B keeps its hidden place between A and C.
         list.ShowColumn(1, false);
         list.OnHeaderEndDrag(0, 2);
       },
       {"A", "C", "D"},
       {0, 1, 2, 3},
       {0, -1, 1, 2},
       {50, 60, 90, 80}},
      {"disable C",
       [&] { EXPECT_TRUE(list.EnableColumn(2, false)); },
       {"A", "D"},
       {0, 1, 2, 3},
       {0, -1, -1, 1},
       {50, 60, 90, 80}},
      {"enable C, show B",
       [&] {
         // C was disabled but never hidden, so enabling it is enough to bring it back, while B has
         // to be shown explicitly.
         EXPECT_TRUE(list.EnableColumn(2, true));
         list.ShowColumn(1, true);
       },
       {"A", "B", "C", "D"},
       {0, 1, 2, 3},
       {0, 1, 2, 3},
       {50, 60, 90, 80}},
  };
  for (const auto& step : steps) {
    step.run();
    EXPECT_EQ(f.window.Headers(), step.window) << step.what;
    EXPECT_EQ(list.GetColumnOrderArray(), step.orderArray) << step.what;
    EXPECT_EQ(f.Physical(), step.physical) << step.what;
    EXPECT_EQ(f.Widths(), step.widths) << step.what;
    // Going back from each window position to the list's column must find the same text, which
    // catches a shadow and a window that have drifted apart.
    for (std::size_t at = 0; at < f.window.columns.size(); ++at) {
      SListColumn column;
      ASSERT_TRUE(list.GetColumn(list.LogicalOfWindow(static_cast<int>(at)), column)) << step.what;
      EXPECT_EQ(column.text, f.window.columns[at].text) << step.what;
    }
  }
  // Cells of a column hidden and shown came back with it.
  EXPECT_EQ(list.GetItemText(0, 2), "new");
  EXPECT_EQ(list.GetItemText(2, 1), "r2c1");
  EXPECT_EQ(list.GetItemText(1, 3), "r1c3");
}

TEST(ListColumns, PhysicalAndLogicalOrdersTranslate) {
  SListFixture f;
  f.list.SetColumnOrderArray({2, 3, 0, 1});
  f.list.ShowColumn(3, false);  // logical order 1
  // The full display order is C, D, A, B, and without D the window reads C, A, B. So A goes from
  // order 2 to 1 and B from 3 to 2, and LogicalOrder turns that round, with -1 past the last shown
  // column.
  EXPECT_EQ(f.list.PhysicalOrder(0), 0);
  EXPECT_EQ(f.list.PhysicalOrder(2), 1);
  EXPECT_EQ(f.list.PhysicalOrder(3), 2);
  EXPECT_EQ(f.list.LogicalOrder(1), 2);
  EXPECT_EQ(f.list.LogicalOrder(3), -1);
  // An index ignores display order: A, B and C are 0, 1 and 2 here, so 3 belongs to no column.
  EXPECT_EQ(f.list.LogicalIndex(2), 2);
  EXPECT_EQ(f.list.LogicalIndex(3), -1);
  // An array with an unknown column or with no entries is refused whole, and the headers checked
  // below stay as they were.
  EXPECT_FALSE(f.list.SetColumnOrderArray({0, 9}));
  EXPECT_FALSE(f.list.SetColumnOrderArray({}));
  EXPECT_EQ(f.window.Headers(), (std::vector<std::string>{"C", "A", "B"}));
}

TEST(ListColumns, RefusedInsertLeavesTheShadowAsItWas) {
  SListFixture f;
  f.window.refuseInsert = true;
  SListColumn column;
  column.text = "X";
  // A failed insert must not leave cells shifted: the count stays at 4 and column 1 still has its
  // old text.
  EXPECT_EQ(f.list.InsertColumn(1, column), -1);
  EXPECT_EQ(f.list.InsertColumn(9, column), -1);
  EXPECT_EQ(f.list.GetColumnCount(), 4);
  EXPECT_EQ(f.list.GetItemText(0, 1), "r0c1");
  f.list.ShowColumn(2, false);
  f.list.ShowColumn(2, true);  // the window refuses: stays hidden
  EXPECT_FALSE(f.list.IsColumnShown(2));
  // The cells of the column that could not come back are still there, ready for a later attempt.
  EXPECT_EQ(f.list.GetItemText(1, 2), "r1c2");
}

// A sort column is the column number plus one, negative for descending and 0 for none: 3 means C
// ascending and -2 means B descending. The window's mark is a plain position from 0, with -1 for
// none.
TEST(ListSort, SortColumnFollowsInsertsDeletesAndClicks) {
  SListFixture f;
  CListBase& list = f.list;
  list.ShowSortArrows(true, 0);
  list.SetSortColumn(3);  // C ascending
  EXPECT_EQ(f.window.sortMark, 2);
  SListColumn x;
  x.text = "X";
  list.InsertColumn(1, x);  // before the sort column: the mark stays on C
  EXPECT_EQ(list.GetSortColumn(), 4);
  EXPECT_EQ(f.window.columns[f.window.sortMark].text, "C");
  // The columns are now A, X, B, C, D, and the sort value 4 means C at number 3. Deleting number
  // 4, which is D, tells a correct comparison from one that mixes the two ways of counting.
  list.DeleteColumn(4);  // the column just after it
  EXPECT_EQ(list.GetSortColumn(), 4);
  list.DeleteColumn(1);  // before it
  EXPECT_EQ(list.GetSortColumn(), 3);
  // Losing the sort column itself ends sorting; the setting does not slide over to a neighbour.
  list.DeleteColumn(2);  // the sort column itself
  EXPECT_EQ(list.GetSortColumn(), 0);
  EXPECT_EQ(f.window.sortMark, -1);

  // Clicks: a new column ascending, the same column flips.
  EXPECT_EQ(list.OnColumnClick(1), 1);
  // Only A and B are left, so a click at position 1 is B, which is sort value 2.
  EXPECT_EQ(list.GetSortColumn(), 2);
  EXPECT_TRUE(f.window.ascending);
  EXPECT_EQ(list.OnColumnClick(1), 1);
  EXPECT_EQ(list.GetSortColumn(), -2);
  EXPECT_FALSE(f.window.ascending);
  EXPECT_EQ(f.window.sortMark, 1);
  // Hidden, the sort column has no mark; shown again, it has.
  list.ShowColumn(1, false);
  EXPECT_EQ(f.window.sortMark, -1);
  list.ShowColumn(1, true);
  EXPECT_EQ(f.window.sortMark, 1);
  // A click on a reordered header gives the logical column.
  list.SetColumnOrderArray({1, 0});
  EXPECT_EQ(list.OnColumnClick(1), 0);
  EXPECT_EQ(list.GetSortColumn(), 1);
  // The window reads B, A after the reorder. The mark is at position 1 because A stands there,
  // although A is column 0.
  EXPECT_EQ(f.window.sortMark, 1);
}

TEST(ListSort, SortItemsHandsTheOwnersDataAndKeepsCellsTogether) {
  SListFixture f;
  std::vector<std::intptr_t> seen;
  EXPECT_TRUE(f.list.SortItems(
      [&](std::intptr_t a, std::intptr_t b, std::intptr_t param) {
        // The callback must be given the data of the items, 100 and up, and not row numbers; the
        // smallest value seen is checked after the sort.
        seen.push_back(a);
        EXPECT_EQ(param, 42);
        return static_cast<int>(b - a);  // descending by data
      },
      42));
  EXPECT_GE(*std::min_element(seen.begin(), seen.end()), 100);
  // The row with data 102 is now first, and its text r2c3 has to have moved with it.
  EXPECT_EQ(f.list.GetItemData(0), 102);
  EXPECT_EQ(f.list.GetItemText(0, 3), "r2c3");
  // Tips must be on once the sort is over.
  EXPECT_TRUE(f.list.TipsEnabled());
}

TEST(ListItems, FindByDataWithAndWithoutWrap) {
  SListFixture f;
  // The search begins after the given item, so -1 means from the very first. That is why starting
  // at item 1 without wrap misses item 1 itself.
  EXPECT_EQ(f.list.FindItemByData(-1, 101, false), 1);
  EXPECT_EQ(f.list.FindItemByData(1, 101, false), -1);
  EXPECT_EQ(f.list.FindItemByData(1, 101, true), 1);  // up to and including the start
  EXPECT_EQ(f.list.FindItemByData(2, 100, true), 0);
  // A value that no item has ends after one round with -1, even with wrap.
  EXPECT_EQ(f.list.FindItemByData(-1, 7, true), -1);
  EXPECT_TRUE(f.list.DeleteItem(0));
  // Deleting row 0 moves the others up, so the data 101 is now found at 0.
  EXPECT_EQ(f.list.FindItemByData(-1, 101, false), 0);
  EXPECT_EQ(f.window.itemCount, 2);
  // A row or a column past the end is refused; rows now run to 1 and columns to 3.
  EXPECT_FALSE(f.list.SetItemText(5, 0, "x"));
  EXPECT_FALSE(f.list.SetItemText(0, 4, "x"));
}

TEST(ListItems, CallbackTextsComeFromTheParent) {
  SListFixture f;
  f.list.SetTextProvider([](long item, int column, std::intptr_t data) {
    return "cb" + std::to_string(item) + std::to_string(column) + std::to_string(data);
  });
  f.list.SetItemTextCallback(1, 2);
  // The provider gets item 1, column 2 and that item's data 101, which run together as cb12101.
  EXPECT_EQ(f.list.GetItemText(1, 2), "cb12101");
  // CellText points at stored text, and a cell answered by the provider has none. A caller must
  // test for null before reading through the pointer.
  EXPECT_EQ(f.list.CellText(1, 2), nullptr);
  ASSERT_NE(f.list.CellText(1, 1), nullptr);
  EXPECT_EQ(*f.list.CellText(1, 1), "r1c1");
}

TEST(ListMenu, HeaderMenuListsEnabledColumnsAndToggles) {
  nuvtest::CFakeListWindow window;
  CListBase plain;
  plain.AttachWindow(&window);
  SListColumn a;
  a.text = "A";
  plain.InsertColumn(0, a);
  plain.InsertColumn(1, a);
  EXPECT_TRUE(plain.ColumnMenu().empty());  // nothing hideable: no menu

  SListFixture f;
  f.list.EnableColumn(3, false);
  f.list.ShowColumn(2, false);
  const auto menu = f.list.ColumnMenu();
  // Disabled D is left out of the menu, while hidden C stays in it without a tick so that it can
  // be brought back.
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].text, "A");
  // A cannot be hidden, so its entry is grayed, but it is still ticked because it is shown.
  EXPECT_TRUE(menu[0].grayed);
  EXPECT_TRUE(menu[0].checked);
  EXPECT_EQ(menu[2].column, 2);
  EXPECT_FALSE(menu[2].checked);
  // The command number is the column number, and with code 0 it toggles that column.
  EXPECT_TRUE(f.list.OnCommand(2, 0));
  EXPECT_TRUE(f.list.IsColumnShown(2));
  EXPECT_TRUE(f.list.OnCommand(2, 1));  // a notification code: swallowed
  EXPECT_TRUE(f.list.IsColumnShown(2));
  // A number that matches no column is also reported as handled.
  EXPECT_TRUE(f.list.OnCommand(77, 0));
}

}  // namespace
