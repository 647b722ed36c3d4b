// The languages and questions dialogs under real clicks: the rows and
// states a campaign opens with, the two buttons following the selection,
// the right-click menu's states, and the questions of a source ticked and
// returned (none for a source that cannot be read).
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <functional>

#include "campaign/dialogs/LanguageDlg.h"
#include "campaign/dialogs/QuestionsDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using tide::CLanguageDlg;
using tide::CQuestionsDlg;

// Each test queues a handler with the prompter, then calls DoModal; the handler drives the open
// window and stores what it reads in locals that are checked once DoModal has returned.
class SummaryDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so nothing below is set
    // up without a display.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    tide::RegisterTideStrings();
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  }
};

// Clicks with the real pointer, a quarter across and halfway down the row, and returns once the
// list reports the row selected. A row that never gets selected is a non-fatal failure, so the
// caller goes on.
void ClickRow(wxListCtrl& list, long row) {
  wxRect r;
  list.GetItemRect(row, r);
  wxUIActionSimulator mouse;
  // The item's rectangle is in the list's client coordinates, while the simulator moves in screen
  // ones.
  mouse.MouseMove(list.ClientToScreen(r.GetPosition() + wxPoint(r.width / 4, r.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  EXPECT_TRUE(nuvtest::PumpUntil([&] {
    return list.GetItemState(row, wxLIST_STATE_SELECTED) != 0;
  })) << "row "
      << row;
}

// The dialog must be open and have a control with this id.
bool Enabled(CLanguageDlg& d, int id) { return d.GetDlgItem(id)->IsEnabled(); }

TEST_F(SummaryDialogsTest, LanguagesDialogChoosesTheDefaultAndTheCurrentRow) {
  struct SCase {
    const char* what;
    bool flagDefault;  // English flagged default
    int clicked;       // the row clicked
    bool defaultEnabled, currentEnabled;
    int pressed;  // the button pressed after, 0 none
    // -1 stands for no default language.
    int defaultIndex, currentIndex;
  };
  // Row 0 is English and row 1 French, in the order they are added below. In the first case the
  // default moves from 0 to 1 and the current row stays 0; the second moves only the current row.
  const SCase cases[] = {
      {"French set as default", true, 1, true, true, CLanguageDlg::IDC_SET_DEFAULT, 1, 0},
      {"French set as current", true, 1, true, true, CLanguageDlg::IDC_SET_CURRENT, 0, 1},
      {"the default row clicked", true, 0, false, false, 0, 0, 0},
      {"no default language", false, 1, false, false, 0, -1, 0},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.what);
    nuvra_wave::CCampaign c;
    rtest::AddCampaignLanguage(c, 1033, test.flagDefault);
    rtest::AddCampaignLanguage(c, 1036, false);
    // English is current in each case, so with flagDefault row 0 is both the default and the
    // current row.
    c.CurrentLanguageID = 1033;
    CLanguageDlg dialog(nullptr, c);
    std::vector<std::string> first;
    // The popup flags start true so that the cases expecting false show PopupStates really wrote
    // them.
    bool defaultEnabled = false, currentEnabled = false, popupDefault = true, popupCurrent = true;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          // A fatal assertion in here leaves the lambda only, not the test.
          ASSERT_TRUE(user.Ready());
          EXPECT_EQ(window.Title(), "Languages");
          // Read before any click, as a pressed button changes which row is the default or current
          // one.
          first = dialog.RowTexts(0);
          EXPECT_FALSE(Enabled(dialog, CLanguageDlg::IDC_SET_DEFAULT));
          ClickRow(*dialog.List(), test.clicked);
          defaultEnabled = Enabled(dialog, CLanguageDlg::IDC_SET_DEFAULT);
          currentEnabled = Enabled(dialog, CLanguageDlg::IDC_SET_CURRENT);
          EXPECT_TRUE(dialog.PopupStates(popupDefault, popupCurrent));
          if (test.pressed) {
            ASSERT_TRUE(user.Click(test.pressed));
            nuvtest::PumpRounds(3);
            // The selected row now holds the role, so its button greys itself.
            EXPECT_FALSE(Enabled(dialog, test.pressed)) << "pressed once";
          }
          if (test.flagDefault && test.pressed == CLanguageDlg::IDC_SET_DEFAULT)
            nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-languages-dialog");
          ASSERT_TRUE(user.Click(IDOK));
          EXPECT_TRUE(user.WaitClosed());
        },
        CLanguageDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const std::string english = c.FindLanguage(1033)->LanguageName;
    EXPECT_EQ(first, (std::vector<std::string>{english, c.FindLanguage(1033)->Abbreviation,
                                               test.flagDefault ? "Default, current" : "Current"}));
    EXPECT_EQ(defaultEnabled, test.defaultEnabled);
    EXPECT_EQ(currentEnabled, test.currentEnabled);
    // With a default flagged, the item is greyed for row 0 only. With none, the comparison is with
    // -1 and holds for row 1, so the menu offers the item although the button stays disabled.
    EXPECT_EQ(popupDefault, test.clicked != (test.flagDefault ? 0 : -1))
        << "greyed on the default row";
    EXPECT_EQ(popupCurrent, test.clicked != 0);
    EXPECT_EQ(dialog.GetDefaultIndex(), test.defaultIndex);
    EXPECT_EQ(dialog.GetCurrentIndex(), test.currentIndex);
  }
}

TEST_F(SummaryDialogsTest, QuestionsDialogTicksTheSourcesQuestions) {
  nuvtest::CTempFolder folder;
  auto source =
      rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 2, 100), rtest::Closed(11, "SEX", 2, 110),
                                 rtest::Closed(12, "SOLO", 2, 120)});
  const std::string path = rtest::WriteSource(folder.Path(), "source.qes", *source);
  struct SCase {
    const char* what;
    std::string path;
    // The question ids handed in as already ticked.
    std::set<std::int32_t> entry;
    long clicked;  // the box clicked, -1 none
    int button;
    std::vector<std::string> rows;
    std::set<std::int32_t> result;
  };
  // Id 99 is not in the source, so it drops out of {12, 99}, and ticking row 0 adds 10: {10, 12}.
  // Cancelling gives back the entry set {11} although row 1 was unticked. With the unreadable
  // source, OK returns an empty set, not the entry.
  const SCase cases[] = {
      {"one more ticked", path, {12, 99}, 0, IDOK, {"AGE", "SEX", "SOLO [x]"}, {10, 12}},
      {"cancelled", path, {11}, 1, IDCANCEL, {"AGE", "SEX [x]", "SOLO"}, {11}},
      {"unreadable source", folder.File("missing.qes"), {11}, -1, IDOK, {}, {}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.what);
    CQuestionsDlg dialog(nullptr);
    dialog.SetSource(test.path, 0, test.entry, 1033);
    std::vector<std::string> rows;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          EXPECT_EQ(window.Title(), "Questions");
          platform::ui::CCheckListCtrl& list = *dialog.List();
          // The rows are noted before the click, so they show the ticks the dialog opened with.
          for (long row = 0; row < list.GetRowCount(); ++row)
            rows.push_back(list.GetItemText(row, 1).utf8_string() +
                           (list.IsChecked(row) ? " [x]" : ""));
          if (test.clicked >= 0) {
            // The click must land on the check box itself, not just somewhere on the row.
            const wxRect box = list.GetCheckRect(test.clicked);
            wxUIActionSimulator mouse;
            mouse.MouseMove(
                list.ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2)));
            nuvtest::PumpRounds(3);
            mouse.MouseClick();
            // Row 1 opens ticked, so the wait is for it to lose its tick; row 0 opens unticked and
            // must gain one.
            EXPECT_TRUE(nuvtest::PumpUntil(
                [&] { return list.IsChecked(test.clicked) != (test.clicked == 1); }));
          }
          // Space on the focused row ticks nothing.
          if (list.GetRowCount() > 0) {
            list.SetFocus();
            // Row 2 is the last of the three questions and is never clicked: ticked in the first
            // case, unticked in the second.
            list.Focus(2);
            nuvtest::PumpRounds(3);
            const bool was = list.IsChecked(2);
            user.Key(WXK_SPACE);
            // No change is expected, so there is nothing to wait for; a fixed number of rounds
            // gives a wrong toggle time to show.
            nuvtest::PumpRounds(5);
            EXPECT_EQ(list.IsChecked(2), was) << "Space";
          }
          ASSERT_TRUE(user.Click(test.button));
          EXPECT_TRUE(user.WaitClosed());
        },
        CQuestionsDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), test.button);
    EXPECT_EQ(rows, test.rows);
    EXPECT_EQ(dialog.GetSelected(), test.result);
  }
}

}  // namespace
