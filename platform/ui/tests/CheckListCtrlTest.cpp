// The check list under a real pointer and keyboard: boxes ticked by click
// and Space, disabled rows left alone, the header's box, cell tooltips and
// dragging a row elsewhere.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

using platform::ui::CCheckListCtrl;

namespace {

// Row 2 is disabled and column 1 alone has tooltips, which the tests rely on. The two vectors
// record the list's events in order of arrival, so a test can check both what was sent and that
// nothing more was.
class CheckListTest : public testing::Test {
 protected:
  // A skip or a failed ASSERT here keeps the test body from running, but TearDown still runs,
  // which is why the pointers start as null.
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_frame = new wxFrame(nullptr, wxID_ANY, "Check list", wxPoint(0, 0), wxSize(420, 300));
    m_list = new CCheckListCtrl(m_frame, 71, wxDefaultPosition, wxDefaultSize);
    m_list->AppendColumn("", wxLIST_FORMAT_CENTRE, 40);
    m_list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 200);
    m_list->AppendColumn("Count", wxLIST_FORMAT_LEFT, 80);
    for (int i = 0; i < 4; ++i) {
      const long row =
          m_list->AppendRow({"", "item " + std::to_string(i), std::to_string(i)}, false);
      m_list->SetCellToolTip(row, 1, "tip " + std::to_string(i));
    }
    m_list->SetRowEnabled(2, false);
    m_list->ShowHeaderCheck(true);
    // Command events climb from the list to its parent, so the frame can listen. The integer is
    // the row ticked by the user, or -1 when the header's box was used.
    m_frame->Bind(platform::ui::EVT_CHECKLIST_CHECKED,
                  [this](wxCommandEvent& e) { m_checked.push_back(e.GetInt()); });
    // The extra long is the row's old place and the integer its new one: moving the first row to
    // the end records (0, 3).
    m_frame->Bind(platform::ui::EVT_CHECKLIST_REORDERED, [this](wxCommandEvent& e) {
      m_moves.emplace_back(static_cast<int>(e.GetExtraLong()), e.GetInt());
    });
    m_frame->Show();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_list->IsShownOnScreen(); }));
    nuvtest::PumpRounds();
  }
  void TearDown() override {
    // A top-level window is deleted in idle time, not inside Destroy(), so the events are pumped
    // afterwards. The list is a child of the frame and goes with it.
    if (m_frame) m_frame->Destroy();
    nuvtest::PumpRounds();
  }
  // The simulator works in screen coordinates while the list reports client ones, so the centre of
  // the box is converted here, as CellOf does for a cell.
  wxPoint BoxOf(long row) {
    const wxRect r = m_list->GetCheckRect(row);
    return m_list->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
  }
  wxPoint CellOf(long row, int column) {
    wxRect r;
    m_list->GetSubItemRect(row, column, r);
    return m_list->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
  }
  // The move is handled before the button goes down, and the click before the method returns, so
  // callers may check at once that nothing happened.
  void ClickAt(wxPoint at) {
    m_user.MouseMove(at);
    nuvtest::PumpRounds(3);
    m_user.MouseClick();
    nuvtest::PumpRounds();
  }

  wxUIActionSimulator m_user;
  wxFrame* m_frame = nullptr;
  CCheckListCtrl* m_list = nullptr;
  std::vector<int> m_checked;
  std::vector<std::pair<int, int>> m_moves;
};

TEST_F(CheckListTest, ClicksAndSpaceTickEnabledRowsOnly) {
  ClickAt(BoxOf(0));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_list->IsChecked(0); }, 3000));
  EXPECT_EQ(m_checked, std::vector<int>{0});

  ClickAt(BoxOf(2));  // disabled
  EXPECT_FALSE(m_list->IsChecked(2));
  EXPECT_EQ(m_checked.size(), 1u);

  // A click on the text selects without ticking; Space then ticks.
  ClickAt(CellOf(3, 1));
  EXPECT_FALSE(m_list->IsChecked(3));
  m_user.Char(' ');
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_list->IsChecked(3); }, 3000));
  EXPECT_TRUE(m_list->AnyEnabledChecked());

  // Rows 0 and 3 were the ticked ones; a second click on each clears it, and no enabled row is
  // left ticked.
  ClickAt(BoxOf(0));
  ClickAt(BoxOf(3));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !m_list->IsChecked(3); }, 3000));
  EXPECT_FALSE(m_list->AnyEnabledChecked());
}

TEST_F(CheckListTest, HeaderBoxSetsEveryEnabledRow) {
  // One ticked row out of three enabled ones is not enough for the header's box to show as ticked.
  m_list->SetChecked(0, true);
  EXPECT_FALSE(m_list->IsHeaderChecked());
  // The header sits above the first row.
  const wxRect first = m_list->GetCheckRect(0);
  // The point is half a box height and two pixels above the first box: for a box 16 high at y 30
  // it is y 20, inside the header.
  ClickAt(
      m_list->ClientToScreen(wxPoint(first.x + first.width / 2, first.y - first.height / 2 - 2)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_list->IsHeaderChecked(); }, 3000));
  for (long row : {0, 1, 3}) EXPECT_TRUE(m_list->IsChecked(row)) << row;
  EXPECT_FALSE(m_list->IsChecked(2));
  EXPECT_EQ(m_checked.back(), -1);

  wxMilliSleep(700);  // not a double click
  ClickAt(
      m_list->ClientToScreen(wxPoint(first.x + first.width / 2, first.y - first.height / 2 - 2)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !m_list->AnyEnabledChecked(); }, 3000));
}

TEST_F(CheckListTest, TooltipFollowsTheCell) {
  m_user.MouseMove(CellOf(1, 1));
  // The tip is set on the inner window that shows the rows, not on the composite control, so it is
  // read there.
  wxWindow* inner = m_list->GetMainWindowOfCompositeControl();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return inner->GetToolTipText() == "tip 1"; }, 3000));
  m_user.MouseMove(CellOf(3, 1));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return inner->GetToolTipText() == "tip 3"; }, 3000));
  m_user.MouseMove(CellOf(3, 2));  // no tip in that column
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return inner->GetToolTipText().empty(); }, 3000));
}

TEST_F(CheckListTest, ARowDroppedOutsideTheRowsStaysWhereItWas) {
  m_list->AllowDragReorder(true);
  m_user.MouseMove(CellOf(0, 1));
  nuvtest::PumpRounds(3);
  m_user.MouseDown();
  nuvtest::PumpRounds(3);
  const wxPoint below = CellOf(3, 1) + wxPoint(0, 80);  // empty space under the last row
  // The pointer travels in eighths with events pumped between, so the list sees motion with the
  // button held; step 8 lands exactly on the end point.
  for (int step = 1; step <= 8; ++step) {
    const wxPoint from = CellOf(0, 1);
    m_user.MouseMove(from + (below - from) * step / 8);
    nuvtest::PumpRounds(2);
  }
  m_user.MouseUp();
  // Something that must not happen cannot be waited for, so a fixed number of rounds gives a wrong
  // move time to show.
  nuvtest::PumpRounds(10);
  EXPECT_TRUE(m_moves.empty());
  EXPECT_EQ(m_list->GetItemText(0, 1), "item 0");
}

TEST_F(CheckListTest, DraggingMovesTheRowWithItsState) {
  m_list->AllowDragReorder(true);
  m_list->SetChecked(0, true);
  m_user.MouseMove(CellOf(0, 1));
  nuvtest::PumpRounds(3);
  m_user.MouseDown();
  nuvtest::PumpRounds(3);
  // Taken before the drag starts, while row 3 is still "item 3".
  const wxPoint target = CellOf(3, 1);
  for (int step = 1; step <= 8; ++step) {
    const wxPoint from = CellOf(0, 1);
    m_user.MouseMove(from + (target - from) * step / 8);
    nuvtest::PumpRounds(2);
  }
  m_user.MouseUp();
  // The order becomes items 1, 2, 3, 0. Tick and tooltip must travel with item 0 to row 3, and the
  // disabled state with item 2 to row 1.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !m_moves.empty(); }, 3000));
  EXPECT_EQ(m_moves.size(), 1u);
  EXPECT_EQ(m_moves.front(), std::make_pair(0, 3));
  EXPECT_EQ(m_list->GetItemText(3, 1), "item 0");
  EXPECT_TRUE(m_list->IsChecked(3));
  EXPECT_EQ(m_list->GetCellToolTip(3, 1), "tip 0");
  EXPECT_FALSE(m_list->IsRowEnabled(1));  // the disabled row moved up one
  EXPECT_EQ(m_list->GetItemText(1, 1), "item 2");
}

}  // namespace
