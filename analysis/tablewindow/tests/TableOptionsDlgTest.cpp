/*
 * Opens the real table options dialog, types into it as a user would and reads the stored settings
 * back through their getter functions. Each test queues its script with the prompter before
 * DoModal, because DoModal comes back just once the script has closed the window. One script ends
 * with Return and finds its values stored, the other ends with Escape and finds the old value.
 */
#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include "analysis/output/tests/TableFixture.h"
#include "analysis/study/Settings.h"
#include "analysis/tablewindow/TableOptionsDlg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class TableOptionsDlgTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
};

// Three columns a page is refused with the range message and the dialog
// stays; four is taken, and every setting is written on OK.
TEST_F(TableOptionsDlgTest, ColumnsBelowFourAreRefused) {
  using D = CTableOptionsDlg;
  std::string refused;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_EQ(user.Dialog().GetDlgItemText(D::IDC_LINES_PORTRAIT), "32768");
        user.Dialog().SetDlgItemText(D::IDC_COLUMNS_LANDSCAPE, "3");
        // The answer to the refusal box has to be queued before Return is pressed: the box opens
        // while that key is being handled.
        nuvtest::Prompter().AnswerMessage(IDOK, "4");
        user.Key(WXK_RETURN);
        EXPECT_TRUE(window.IsOpen());
        EXPECT_EQ(user.FocusId(), D::IDC_COLUMNS_LANDSCAPE);
        user.Dialog().SetDlgItemText(D::IDC_COLUMNS_LANDSCAPE, "4");
        user.Dialog().SetDlgItemText(D::IDC_LINES_PORTRAIT, "40");
        ASSERT_TRUE(user.Click(D::IDC_TOTAL_BEFORE));
        user.Key(WXK_RETURN);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  CTableOptionsDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(GetColumnsPerTableInWord(true), 4);
  EXPECT_EQ(GetLinesPerTableInWord(false), 40);
  EXPECT_TRUE(GetIsTotalBefore());
  EXPECT_TRUE(GetIsBreakColumnsFirst());
}

TEST_F(TableOptionsDlgTest, CancelWritesNothing) {
  using D = CTableOptionsDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Dialog().SetDlgItemText(D::IDC_LINES_LANDSCAPE, "50");
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  CTableOptionsDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The 50 typed into the field must not have reached the settings.
  EXPECT_EQ(GetLinesPerTableInWord(true), 32768);
}

}  // namespace
