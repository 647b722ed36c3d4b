// The wave grid's additions to wxGrid: each kind takes only its own drags,
// the owner decides the start and every target, read-only cells are never
// targets, Ctrl copies; a right click selects its cell before the owner's
// menu; header clicks reach the owner only when asked; focus set by code is
// heard like a click; images, data and looks per cell; a real pointer drag
// from a draggable cell drops on the cell it ends over, while one from any
// other cell selects the block it sweeps.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/shell/tests/PointerDrag.h"
#include "campaign/views/RowStates.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

namespace ui = platform::ui;
using tide::CWaveGridCtrl;

struct SGridRig {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(800, 400));
  CWaveGridCtrl* grid;
  explicit SGridRig(int kind) : grid(new CWaveGridCtrl(frame, kind)) {
    grid->SetUpColumns(5);
    for (int i = 0; i < 4; ++i) grid->AppendDataRow();
    frame->Show();
    nuvtest::PumpRounds(3);
  }
  ~SGridRig() {
    frame->Destroy();
    nuvtest::PumpRounds(2);
  }
  // A point inside a cell, in the grid window's coordinates.
  wxPoint PointOf(int row, int column) const {
    const wxRect rect = grid->CellToRect(row, column);
    int x = 0, y = 0;
    grid->CalcScrolledPosition(rect.x + rect.width / 2, rect.y + rect.height / 2, &x, &y);
    return {x, y};
  }
  // A click of `button` on a cell with the real pointer.
  void Click(int row, int column, int button = wxMOUSE_BTN_LEFT) const {
    const wxPoint at = grid->GetGridWindow()->ClientToScreen(PointOf(row, column));
    wxUIActionSimulator hand;
    hand.MouseMove(at - wxPoint(1, 0));
    nuvtest::PumpRounds(2);
    hand.MouseMove(at);
    nuvtest::PumpRounds(2);
    hand.MouseClick(button);
    nuvtest::PumpRounds(3);
  }
};

constexpr unsigned kBoth = ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE;

TEST(WaveGrid, EachKindTakesOnlyItsOwnDragsAndCtrlCopies) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SGridRig questions(0), responses(1);
  const unsigned questionFormat = ui::RegisterClipboardFormat("NuvraQuestion");
  const unsigned modalityFormat = ui::RegisterClipboardFormat("NuvraModality");
  EXPECT_EQ(questions.grid->GetClipboardFormat(), questionFormat);
  EXPECT_EQ(responses.grid->GetClipboardFormat(), modalityFormat);
  EXPECT_EQ(SGridRig(7).grid->GetClipboardFormat(), 1u);
  const wxPoint p = questions.PointOf(3, 2);
  EXPECT_EQ(questions.grid->DropCore().Over({questionFormat}, p.x, p.y, 0, kBoth),
            ui::DROPEFFECT_MOVE);
  EXPECT_EQ(questions.grid->DropCore().Over({questionFormat}, p.x, p.y, ui::MK_CONTROL, kBoth),
            ui::DROPEFFECT_COPY);
  EXPECT_EQ(questions.grid->GetLastHoveredCell(), std::make_pair(3, 2));
  // A question drag over the responses grid is refused.
  const wxPoint q = responses.PointOf(3, 2);
  EXPECT_EQ(responses.grid->DropCore().Over({questionFormat}, q.x, q.y, 0, kBoth),
            ui::DROPEFFECT_NONE);
  // Over a header cell: no target.
  const wxPoint header = questions.PointOf(1, 2);
  EXPECT_EQ(questions.grid->DropCore().Over({questionFormat}, header.x, header.y, 0, kBoth),
            ui::DROPEFFECT_NONE);
}

TEST(WaveGrid, TheOwnerDecidesTheStartAndEveryTargetButNeverAReadOnlyCell) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SGridRig rig(0);
  CWaveGridCtrl& g = *rig.grid;
  g.SetFocusCell(4, 3);
  EXPECT_FALSE(g.StartDrag(false));  // no owner: no drag
  EXPECT_EQ(g.GetDragSourceCell(), std::make_pair(-1, -1));
  int asked = 0;
  bool allowStart = false;
  g.onQueryDrag = [&](int, int) { return allowStart ? 0 : -1; };
  g.onDragOver = [&](int row, int) {
    ++asked;
    return row == 5 ? -1 : 0;
  };
  EXPECT_FALSE(g.StartDrag(false));
  EXPECT_EQ(g.GetDragSourceCell(), std::make_pair(-1, -1));
  allowStart = true;
  EXPECT_TRUE(g.StartDrag(false));
  EXPECT_EQ(g.GetDragSourceCell(), std::make_pair(4, 3));
  const unsigned format = g.GetClipboardFormat();
  wxPoint p = rig.PointOf(5, 2);
  EXPECT_EQ(g.DropCore().Over({format}, p.x, p.y, 0, kBoth),
            ui::DROPEFFECT_NONE);  // refused by the owner
  EXPECT_EQ(asked, 1);
  g.SetReadOnly(3, 2);
  p = rig.PointOf(3, 2);
  EXPECT_EQ(g.DropCore().Over({format}, p.x, p.y, 0, kBoth), ui::DROPEFFECT_NONE);
  EXPECT_EQ(asked, 1);  // a read-only cell does not ask
  // The drop tells the owner the cell the drag started from.
  std::pair<int, int> dropped{-9, -9}, left{-9, -9};
  g.onDrop = [&](int row, int column) { dropped = {row, column}; };
  g.onDragLeave = [&](int row, int column) { left = {row, column}; };
  p = rig.PointOf(2, 4);
  ui::CDragData data(std::vector<ui::CClipboardItem>{{format, {0}}});
  EXPECT_EQ(g.DropCore().Drop(data, p.x, p.y, 0, kBoth), ui::DROPEFFECT_MOVE);
  EXPECT_EQ(dropped, std::make_pair(4, 3));
  EXPECT_EQ(left, std::make_pair(4, 3));
}

TEST(WaveGrid, ClicksFocusAndCellsAsTheOwnerSeesThem) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SGridRig rig(1);
  CWaveGridCtrl& g = *rig.grid;
  std::vector<std::pair<int, int>> focus;
  g.onFocusChanged = [&](int row, int column) { focus.emplace_back(row, column); };
  g.SetFocusCell(3, 2);
  g.SetFocusCell(3, 2);   // unchanged: heard once
  g.SetFocusCell(99, 2);  // no such row: nothing
  EXPECT_EQ(focus, (std::vector<std::pair<int, int>>{{3, 2}}));
  // A right click selects its cell before the owner opens its menu.
  bool selectedWhenAsked = false;
  g.onRightClick = [&](int row, int column) { selectedWhenAsked = g.IsInSelection(row, column); };
  rig.Click(4, 3, wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(selectedWhenAsked);
  // Header clicks reach the owner only when asked for.
  int headerClicks = 0;
  g.onHeaderClick = [&](int, int) { return ++headerClicks; };
  rig.Click(1, 2);
  EXPECT_EQ(headerClicks, 0);
  g.m_headerClicksToOwner = true;
  rig.Click(1, 3);  // another cell: no double click with the first
  EXPECT_EQ(headerClicks, 1);
  // SelectCell refuses fixed cells and cells that do not exist.
  g.ClearSelection();
  g.SelectCell(1, 2);
  g.SelectCell(3, 0);
  g.SelectCell(3, 9);
  EXPECT_FALSE(g.IsSelection());
  g.SelectCell(3, 2);
  EXPECT_TRUE(g.IsInSelection(3, 2));
  // Per-cell image, data and looks; out of range answers nothing.
  g.SetItemImage(2, 1, 5);
  g.SetItemData(2, 4, 77);
  g.SetItemFgColour(2, 3, tide::kRed);
  g.SetItemBold(2, 3, true);
  EXPECT_EQ(g.GetItemImage(2, 1), 5);
  EXPECT_EQ(g.GetItemData(2, 4), 77);
  EXPECT_EQ(g.GetItemFgColour(2, 3), tide::kRed);
  EXPECT_TRUE(g.IsItemBold(2, 3));
  EXPECT_EQ(g.GetItemImage(50, 1), -1);
  EXPECT_EQ(g.GetItemData(50, 1), 0);
  EXPECT_EQ(g.GetScrollableRowsHeight(), 4 * g.GetRowSize(2));
  EXPECT_EQ(g.GetFixedRowsHeight(), g.GetRowSize(0) + g.GetRowSize(1));
  g.DeleteDataRows();
  EXPECT_EQ(g.GetRowCount(), CWaveGridCtrl::kFixedRows);
  EXPECT_EQ(g.GetScrollableRowsHeight(), 0);
}

TEST(WaveGrid, APointerDragFromADraggableCellDropsAndElsewhereSelects) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct SCase {
    const char* name;
    std::pair<int, int> from, to;
    bool dropped;
  };
  const std::vector<SCase> cases = {
      {"from the draggable cell", {3, 2}, {5, 3}, true},
      {"from a cell the owner refuses", {2, 2}, {5, 3}, false},
      {"from the draggable cell but not past the drag distance", {3, 2}, {3, 2}, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SGridRig rig(0);
    CWaveGridCtrl& g = *rig.grid;
    g.onQueryDrag = [](int row, int column) { return row == 3 && column == 2 ? 0 : -1; };
    g.onDragOver = [](int, int) { return 0; };
    std::pair<int, int> droppedFrom{-1, -1}, droppedOn{-1, -1};
    g.onDrop = [&](int row, int column) {
      droppedFrom = {row, column};
      droppedOn = g.GetLastHoveredCell();
    };
    wxWindow& window = *g.GetGridWindow();
    const wxPoint from = window.ClientToScreen(rig.PointOf(c.from.first, c.from.second));
    const wxPoint to = window.ClientToScreen(rig.PointOf(c.to.first, c.to.second));
    // Within the drag distance when there is nowhere to go.
    const int nudge = c.from == c.to ? 1 : rtest::DragNudge(g);
    ASSERT_TRUE(rtest::PointerDrag(window, from, to, nudge));
    if (c.dropped) {
      EXPECT_EQ(droppedFrom, c.from);
      EXPECT_EQ(droppedOn, c.to);
    } else {
      EXPECT_EQ(droppedFrom, std::make_pair(-1, -1)) << "no drag began";
    }
    if (c.from != c.to && !c.dropped) {
      // The sweep selected the block between the two cells.
      EXPECT_TRUE(g.IsInSelection(4, 2));
      EXPECT_TRUE(g.IsInSelection(c.to.first, c.to.second));
    }
    EXPECT_FALSE(window.HasCapture());
  }
}

}  // namespace
