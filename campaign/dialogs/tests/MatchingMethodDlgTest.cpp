// The matching-method dialog under real clicks: the rows a stored list
// opens with, boxes cleared and ticked with the mouse, OK following them, a
// row dragged to the end, and the literal codes never coming back.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <functional>

#include "campaign/dialogs/MatchingMethodDlg.h"
#include "platform/ui/testing/KeepPicture.h"
#include "campaign/shell/TideStrings.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using Dlg = tide::CMatchingMethodDlg;
using platform::ui::CCheckListCtrl;
using tide::MatchingKind;

// Reads the names from column 1 and adds " [x]" to ticked rows, so one comparison covers the order
// and the state of the boxes.
std::vector<std::string> Rows(const CCheckListCtrl& list) {
  std::vector<std::string> rows;
  for (long row = 0; row < list.GetRowCount(); ++row)
    rows.push_back(list.GetItemText(row, 1).utf8_string() + (list.IsChecked(row) ? " [x]" : ""));
  return rows;
}

// Gives the middle of a cell in screen coordinates, as the simulated mouse moves on the screen and
// not within the list.
wxPoint CellOf(CCheckListCtrl& list, long row, int column) {
  wxRect r;
  list.GetSubItemRect(row, column, r);
  return list.ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
}

// Clicks with the real mouse and waits until the row's state has flipped, so the caller can read
// the list or the OK button straight afterwards. It toggles: a ticked row is cleared.
void ClickBox(CCheckListCtrl& list, long row) {
  const bool was = list.IsChecked(row);
  const wxRect box = list.GetCheckRect(row);
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return list.IsChecked(row) != was; })) << "row " << row;
}

// Drags a row to below the last one (onto the last when the list has no room).
void DragToEnd(CCheckListCtrl& list, long row) {
  wxUIActionSimulator mouse;
  // Dropped on the last row: a drop under the rows moves nothing.
  const wxPoint target = CellOf(list, list.GetRowCount() - 1, 1);
  const wxPoint from = CellOf(list, row, 1);
  mouse.MouseMove(from);
  nuvtest::PumpRounds(3);
  mouse.MouseDown();
  nuvtest::PumpRounds(3);
  // The pointer travels in eight parts with events handled between them, so the list sees a drag
  // and not a jump. Multiplying before dividing makes the last step land exactly on the target:
  // over 84 pixels the steps are 10, 21, 31 and so on up to 84.
  for (int step = 1; step <= 8; ++step) {
    mouse.MouseMove(from + (target - from) * step / 8);
    nuvtest::PumpRounds(2);
  }
  mouse.MouseUp();
  nuvtest::PumpRounds();
}

// What one run of the dialog leaves behind. The title, label and rows are read while it is open,
// before the user acts; the result and the methods after it has closed.
struct SRun {
  std::vector<std::string> opened;
  std::string title;
  std::string label;
  int result = 0;
  nuvra_wave::IdArray methods;
};

// Opens the dialog on a list and lets `act` work it; `act` ends it.
SRun RunDialog(MatchingKind kind, const nuvra_wave::IdArray& methods,
               const std::function<void(nuvtest::CDialogUser&, Dlg&)>& act) {
  SRun run;
  Dlg dialog(nullptr);
  // The list must be set before DoModal, since the rows are read as soon as the window is ready.
  dialog.SetMethods(kind, methods);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        run.title = window.Title();
        run.label = dialog.GetDlgItemText(Dlg::IDC_TITLE);
        run.opened = Rows(*dialog.List());
        act(user, dialog);
        EXPECT_TRUE(user.WaitClosed());
      },
      Dlg::IDD);
  run.result = dialog.DoModal();
  // Read whatever the result was, so the same helper shows what OK returns and what Cancel leaves
  // unchanged.
  run.methods = dialog.GetMethods();
  return run;
}

class MatchingMethodDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    tide::RegisterTideStrings();
  }
};

TEST_F(MatchingMethodDlgTest, OpensOnTheStoredListAndReturnsTheTickedRows) {
  // `stored` goes in, `opened` is the rows shown, and `returned` is the list after OK without
  // touching a box. The last two differ from the first where a default is added or a literal code
  // dropped.
  struct SCase {
    const char* what;
    MatchingKind kind;
    nuvra_wave::IdArray stored;
    std::vector<std::string> opened;
    nuvra_wave::IdArray returned;  // after OK, untouched
  };
  // Listed methods come first, ticked and in their stored order, followed by the rest. An empty
  // list opens with "Internal code" ticked and so returns {0}. The literal code, 7 for questions
  // and 6 for responses, gets no row and is lost on OK.
  const SCase cases[] = {
      {"[2, 0]",
       MatchingKind::Questions,
       {2, 0},
       {"Short caption [x]", "Internal code [x]", "Shortcut", "Long caption", "Manual", "User data",
        "Order"},
       {2, 0}},
      {"empty list",
       MatchingKind::Questions,
       {},
       {"Internal code [x]", "Shortcut", "Short caption", "Long caption", "Manual", "User data",
        "Order"},
       {0}},
      {"stored codes 7 and 1",
       MatchingKind::Questions,
       {7, 1},
       {"Shortcut [x]", "Internal code", "Short caption", "Long caption", "Manual", "User data",
        "Order"},
       {1}},
      {"responses [6, 3]",
       MatchingKind::Responses,
       {6, 3},
       {"Order [x]", "Internal code", "Entry code", "Short caption", "Manual", "User data"},
       {3}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.what);
    const SRun run =
        RunDialog(test.kind, test.stored, [&](nuvtest::CDialogUser& user, Dlg& dialog) {
          if (test.stored == nuvra_wave::IdArray{2, 0})
            nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-matching-methods-dialog");
          EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsEnabled());
          EXPECT_EQ(dialog.List()->GetCellToolTip(0, 0), "Enable/disable this matching method");
          // Return presses the default button, which is OK, and so closes the dialog as WaitClosed
          // expects.
          user.Key(WXK_RETURN);
        });
    EXPECT_EQ(run.title, "Matching Methods");
    EXPECT_EQ(run.label,
              test.kind == MatchingKind::Questions ? "Question matching" : "Response matching");
    EXPECT_EQ(run.opened, test.opened);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(run.methods, test.returned);
  }
}

TEST_F(MatchingMethodDlgTest, OkFollowsTheBoxesAndADraggedRowKeepsItsState) {
  // Both flags start at the opposite of what is expected, so the checks fail if the lambda stops
  // before setting them.
  bool okWithNone = true, okWithOne = false;
  std::vector<std::string> afterDrag;
  std::string movedTip;
  const SRun run =
      RunDialog(MatchingKind::Questions, {2, 0}, [&](nuvtest::CDialogUser& user, Dlg& d) {
        CCheckListCtrl& list = *d.List();
        // The stored {2, 0} opens with rows 0 and 1 ticked, so these two clicks leave no method
        // ticked and OK must be disabled.
        ClickBox(list, 0);
        ClickBox(list, 1);
        okWithNone = d.GetDlgItem(IDOK)->IsEnabled();
        user.Key(WXK_RETURN);  // the default button cannot be pressed now
        nuvtest::PumpRounds();
        ClickBox(list, 3);  // "Long caption"
        okWithOne = d.GetDlgItem(IDOK)->IsEnabled();
        ClickBox(list, 0);  // "Short caption" again
        // "Short caption" moves from the first row to the last, and its tick and tooltip must move
        // with it.
        DragToEnd(list, 0);
        afterDrag = Rows(list);
        movedTip = list.GetCellToolTip(list.GetRowCount() - 1, 1).utf8_string();
        ASSERT_TRUE(user.Click(IDOK));
      });
  EXPECT_FALSE(okWithNone) << "no method ticked";
  EXPECT_TRUE(okWithOne);
  EXPECT_EQ(afterDrag,
            (std::vector<std::string>{"Internal code", "Shortcut", "Long caption [x]", "Manual",
                                      "User data", "Order", "Short caption [x]"}));
  EXPECT_EQ(movedTip, "Match questions by question short captions");
  EXPECT_EQ(run.result, IDOK);
  // "Long caption" is code 3 and now stands above "Short caption", code 2. The result follows the
  // rows from top to bottom, not the order in which they were ticked.
  EXPECT_EQ(run.methods, (nuvra_wave::IdArray{3, 2})) << "in the rows' new order";
}

TEST_F(MatchingMethodDlgTest, TheHeaderBoxTicksOrClearsEveryRow) {
  bool okAllTicked = false, okAllCleared = true;
  const SRun run = RunDialog(MatchingKind::Responses, {1}, [&](nuvtest::CDialogUser& user, Dlg& d) {
    CCheckListCtrl& list = *d.List();
    // The header's box sits above the first row's.
    const wxRect first = list.GetCheckRect(0);
    // The point is worked out from the first row's box: same middle across, and above its top by
    // half its height plus 2. A box 16 high starting at y 30 gives y 20, inside the header.
    const wxPoint header =
        list.ClientToScreen(wxPoint(first.x + first.width / 2, first.y - first.height / 2 - 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(header);
    nuvtest::PumpRounds(3);
    mouse.MouseClick();
    // Only one response method was ticked at first, so the first click ticks all rows and does not
    // clear them.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return list.IsHeaderChecked(); }));
    okAllTicked = d.GetDlgItem(IDOK)->IsEnabled();
    wxMilliSleep(700);  // not a double click
    mouse.MouseClick();
    // The second click on the same spot must leave no row ticked, which disables OK; the dialog is
    // therefore closed with Cancel.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !list.AnyEnabledChecked(); }));
    okAllCleared = d.GetDlgItem(IDOK)->IsEnabled();
    ASSERT_TRUE(user.Click(IDCANCEL));
  });
  EXPECT_TRUE(okAllTicked);
  EXPECT_FALSE(okAllCleared);
  EXPECT_EQ(run.result, IDCANCEL);
}

TEST_F(MatchingMethodDlgTest, CancelAndEscapeLeaveTheListAsItWas) {
  // The value 0 stands for clicking the Cancel button; the other round presses Escape.
  for (int key : {0, int(WXK_ESCAPE)}) {
    const SRun run =
        RunDialog(MatchingKind::Questions, {7, 4}, [&](nuvtest::CDialogUser& user, Dlg& d) {
          // Changes a box first, so there is an edit to discard; without it an unchanged list
          // would prove nothing.
          ClickBox(*d.List(), 1);
          if (key)
            user.Key(key);
          else
            ASSERT_TRUE(user.Click(IDCANCEL));
        });
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_EQ(run.methods, (nuvra_wave::IdArray{7, 4})) << "the list given, literal code and all";
  }
}

}  // namespace
