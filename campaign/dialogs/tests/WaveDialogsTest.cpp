// The new-wave and redo-reconciliation dialogs under real keys and clicks:
// the wave name's length, the OK button following it, the date pickers'
// bounds, the results as the new-wave command takes them, and the keep
// chapters box.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>

#include <functional>

#include "campaign/commands/CommandHistory.h"
#include "campaign/dialogs/NewWaveDlg.h"
#include "campaign/dialogs/ReReconciliationOptionsDlg.h"
#include "platform/ui/testing/KeepPicture.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/TideStrings.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using nuvra_wave::SOleDate;
using tide::CNewWaveDlg;

// The strings are registered after the display check, so a skipped test does not register them.
class WaveDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    tide::RegisterTideStrings();
  }
};

// The user picks a date in a picker's calendar.
void PickDate(CNewWaveDlg& dialog, int id, double days) {
  // SetValue on a wx date picker sends no event, so the change event is sent by hand for the
  // dialog to react as it does to a user. The comparison with the earlier value also means that
  // picking the date already shown sends nothing.
  wxDatePickerCtrl* picker = dialog.Picker(id);
  const wxDateTime before = picker->GetValue();
  picker->SetValue(tide::DateOfDays(days));
  if (picker->GetValue() == before) return;  // out of its range: the calendar refuses it
  wxDateEvent event(picker, picker->GetValue(), wxEVT_DATE_CHANGED);
  picker->GetEventHandler()->ProcessEvent(event);
}

// The picker's range as days, -1 for no bound.
std::pair<double, double> Range(CNewWaveDlg& dialog, int id) {
  // Both dates start out invalid and stay so for a side without a bound. The value -1 cannot be
  // mistaken for a real bound here, as the tests use dates near today.
  wxDateTime lower, upper;
  dialog.Picker(id)->GetRange(&lower, &upper);
  return {lower.IsValid() ? tide::DaysOfDate(lower) : -1.0,
          upper.IsValid() ? tide::DaysOfDate(upper) : -1.0};
}

TEST_F(WaveDialogsTest, TheNameMustHoldOneToFiftyCharacters) {
  struct SCase {
    std::string name;
    bool okEnabled;
    bool accepted;
  };
  // The OK button follows only whether the name is empty, while the length is checked on the
  // click. That is why 51 characters have the button enabled but are not accepted.
  const SCase cases[] = {
      {"", false, false},
      {std::string(50, 'w'), true, true},
      {std::string(51, 'w'), true, false},
      {"W", true, true},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name.size());
    CNewWaveDlg dialog(nullptr);
    // This starts at the opposite of the expected state, so the check fails when the dialog's
    // steps never ran.
    bool okEnabled = !test.okEnabled, stayed = false;
    std::string caption;
    // Only the name of 51 characters brings up a message, and its answer must be queued before the
    // dialog runs. For the other names an unexpected answer would stay pending and fail the check
    // below.
    if (!test.accepted && !test.name.empty())
      nuvtest::Prompter().AnswerMessage(IDOK, "The current length is 51 characters.");
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          caption = window.Title();
          EXPECT_EQ(user.FocusId(), CNewWaveDlg::IDC_NAME);
          EXPECT_FALSE(dialog.GetDlgItem(CNewWaveDlg::IDC_OK)->IsEnabled());
          user.Type(test.name);
          // Typed keys arrive through the event queue, so the button is read only once the whole
          // name is in the field.
          ASSERT_TRUE(nuvtest::PumpUntil(
              [&] { return dialog.GetDlgItemText(CNewWaveDlg::IDC_NAME) == test.name; }));
          okEnabled = dialog.GetDlgItem(CNewWaveDlg::IDC_OK)->IsEnabled();
          user.Key(WXK_TAB);
          // Tab has moved the focus from the name to the description. The Return that follows
          // stays in that field as a line break, which gives "about it\n" in the result.
          user.Type("about it");
          if (test.name.size() == 50)
            nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-new-wave-dialog");
          user.Key(WXK_RETURN);  // a new line in the description
          // For the empty name this click falls on a disabled button, so the dialog stays open
          // until Escape cancels it.
          ASSERT_TRUE(user.Click(CNewWaveDlg::IDC_OK));
          if (!test.accepted) {
            nuvtest::PumpRounds();
            stayed = window.IsOpen();
            user.Key(WXK_ESCAPE);
          }
          EXPECT_TRUE(user.WaitClosed());
        },
        CNewWaveDlg::IDD);
    const int result = dialog.DoModal();
    EXPECT_EQ(caption, "Add a New Wave to the Campaign...");
    EXPECT_EQ(okEnabled, test.okEnabled);
    EXPECT_EQ(result, test.accepted ? IDOK : IDCANCEL);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the length message was shown";
    if (test.accepted) {
      EXPECT_EQ(dialog.m_name, test.name);
      EXPECT_EQ(dialog.m_description, "about it\n");
    } else if (!test.name.empty()) {
      EXPECT_TRUE(stayed) << "the dialog stays open after the message";
    }
  }
}

TEST_F(WaveDialogsTest, TheDatesBoundEachOther) {
  // Dates around today, as the pickers start at today.
  const double t = tide::DaysOfDate(wxDateTime::Today());
  struct SCase {
    const char* what;
    SOleDate start, mid, end;
    std::function<void(CNewWaveDlg&)> act;
    std::pair<double, double> startRange, midRange, endRange;
    double startShown, midShown, endShown;
  };
  const SOleDate null{0.0, tide::kDateStatusNull};
  using D = CNewWaveDlg;
  // Each row gives the presets, an optional action, the three ranges and the three dates returned.
  // With the start at t-20, the end at t-5 and no mid-point, the mid-point would show today but is
  // pulled back to its upper bound t-5. When the start later moves from t-20 to t, a mid-point at
  // t-10 falls below its new lower bound and becomes t.
  const SCase cases[] = {
      {"no presets: today, no bounds", null, null, null, {}, {-1, -1}, {-1, -1}, {-1, -1}, t, t, t},
      {"start and end preset",
       {t - 20, 0},
       null,
       {t - 5, 0},
       {},
       {-1, t - 5},
       {t - 20, t - 5},
       {t - 20, -1},
       t - 20,
       t - 5,
       t - 5},
      {"a mid-point preset alone bounds nothing",
       null,
       {t + 3, 0},
       null,
       {},
       {-1, -1},
       {-1, -1},
       {-1, -1},
       t,
       t + 3,
       t},
      {"an end set: the start cannot pass it",
       null,
       null,
       null,
       [t](D& d) {
         // Setting the end to t-30 gives the start and the mid-point that upper bound, so both
         // move from today to t-30. The start then refuses t+10 and stays. It never was set
         // itself, so the mid-point and the end get no lower bound from it.
         PickDate(d, D::IDC_END, t - 30);
         PickDate(d, D::IDC_START, t + 10);
       },
       {-1, t - 30},
       {-1, t - 30},
       {-1, -1},
       t - 30,
       t - 30,
       t - 30},
      {"a start set: the end cannot go before it",
       null,
       null,
       null,
       [t](D& d) {
         // The start at t-10 is the lower bound of the other two. The end refuses t-20 and the
         // mid-point t-15, and both go on showing today.
         PickDate(d, D::IDC_START, t - 10);
         PickDate(d, D::IDC_END, t - 20);
         PickDate(d, D::IDC_MIDPOINT, t - 15);
       },
       {-1, -1},
       {t - 10, -1},
       {t - 10, -1},
       t - 10,
       t,
       t},
      {"start and end, then a later start",
       {t - 20, 0},
       {t - 10, 0},
       {t + 10, 0},
       [t](D& d) { PickDate(d, D::IDC_START, t); },
       {-1, t + 10},
       {t, t + 10},
       {t, -1},
       t,
       t,
       t + 10},
      {"a mid-point changes no bound",
       {t - 20, 0},
       null,
       {t + 10, 0},
       [t](D& d) { PickDate(d, D::IDC_MIDPOINT, t + 5); },
       {-1, t + 10},
       {t - 20, t + 10},
       {t - 20, -1},
       t - 20,
       t + 5,
       t + 10},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.what);
    CNewWaveDlg dialog(nullptr);
    dialog.m_start = test.start;
    dialog.m_mid = test.mid;
    dialog.m_end = test.end;
    // A name is needed for OK to be enabled; without it the Return below could not accept the
    // dialog.
    dialog.m_name = "W2";
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          // Rows without an action hold an empty std::function, and calling one would throw.
          if (test.act) test.act(dialog);
          EXPECT_EQ(Range(dialog, CNewWaveDlg::IDC_START), test.startRange);
          EXPECT_EQ(Range(dialog, CNewWaveDlg::IDC_MIDPOINT), test.midRange);
          EXPECT_EQ(Range(dialog, CNewWaveDlg::IDC_END), test.endRange);
          user.Key(WXK_RETURN);
          EXPECT_TRUE(user.WaitClosed());
        },
        CNewWaveDlg::IDD);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The dates come back with status 0 even where the preset was null: the dialog returns what
    // its pickers show.
    EXPECT_EQ(dialog.m_start, (SOleDate{test.startShown, 0}));
    EXPECT_EQ(dialog.m_mid, (SOleDate{test.midShown, 0}));
    EXPECT_EQ(dialog.m_end, (SOleDate{test.endShown, 0}));
  }
}

TEST_F(WaveDialogsTest, TheResultsMakeTheNewWaveCommand) {
  CNewWaveDlg dialog(nullptr);
  // The mid-point picked below, 46015, has to lie between these two dates, or the picker would
  // refuse it.
  dialog.m_start = {46000, 0};
  dialog.m_end = {46030, 0};
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Type("Spring");
        PickDate(dialog, CNewWaveDlg::IDC_MIDPOINT, 46015);
        ASSERT_TRUE(nuvtest::PumpUntil(
            [&] { return dialog.GetDlgItem(CNewWaveDlg::IDC_OK)->IsEnabled(); }));
        ASSERT_TRUE(user.Click(CNewWaveDlg::IDC_OK));
        EXPECT_TRUE(user.WaitClosed());
      },
      CNewWaveDlg::IDD);
  ASSERT_EQ(dialog.DoModal(), IDOK);

  nuvra_wave::CCampaign c;
  rtest::Context(c);
  tide::CCommandHistory history;
  auto command = std::make_unique<tide::CCmdNewWave>(&c, -1, dialog.m_name, dialog.m_description,
                                                     dialog.m_start, dialog.m_mid, dialog.m_end);
  // Run takes over the command, so a plain pointer is kept to reach the wave it made. It is valid
  // as long as the history holds the command.
  tide::CCmdNewWave* raw = command.get();
  ASSERT_TRUE(rtest::Run(history, std::move(command)));
  // The wave is read from the command's result, which shows that the dialog's name and dates pass
  // through unchanged.
  const nuvra_wave::CWave& wave = *raw->GetNewWave();
  EXPECT_EQ(wave.Name, "Spring");
  EXPECT_EQ(wave.WaveStart, (SOleDate{46000, 0}));
  EXPECT_EQ(wave.WaveMidpoint, (SOleDate{46015, 0}));
  EXPECT_EQ(wave.WaveEnd, (SOleDate{46030, 0}));
}

TEST_F(WaveDialogsTest, RedoReconciliationAsksWhetherChaptersStay) {
  using Dlg = tide::CReReconciliationOptionsDlg;
  struct SCase {
    bool tickKeep;
    int button;
    int result;
    int keep;
  };
  // The last row ticks the box and then cancels. The expected 0 shows that the tick reaches
  // m_keepChapters only through OK.
  const SCase cases[] = {
      {true, IDOK, IDOK, 1}, {false, IDOK, IDOK, 0}, {true, IDCANCEL, IDCANCEL, 0}};
  for (const SCase& test : cases) {
    Dlg dialog(nullptr);
    std::string caption, keepTip;
    bool libraryOff = false;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          caption = window.Title();
          keepTip = dialog.GetDlgItem(Dlg::IDC_KEEP_CHAPTERS)->GetToolTipText().utf8_string();
          libraryOff = !dialog.GetDlgItem(Dlg::IDC_APPLY_LIBRARY)->IsEnabled();
          if (test.tickKeep) {
            auto* box = dialog.Item<wxCheckBox>(Dlg::IDC_KEEP_CHAPTERS);
            // The click goes through the event queue, so the box is polled until it shows the tick
            // before a button is pressed.
            ASSERT_TRUE(user.Click(*box));
            ASSERT_TRUE(nuvtest::PumpUntil([&] { return box->GetValue(); }));
          }
          if (test.tickKeep && test.button == IDOK)
            nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-redo-reconciliation-dialog");
          ASSERT_TRUE(user.Click(test.button));
          EXPECT_TRUE(user.WaitClosed());
        },
        Dlg::IDD);
    EXPECT_EQ(dialog.DoModal(), test.result);
    EXPECT_EQ(caption, "Redo Reconciliation");
    EXPECT_EQ(dialog.m_keepChapters, test.keep);
    EXPECT_EQ(dialog.m_applyCaptionLibrary, 0);
    EXPECT_TRUE(libraryOff) << "no caption library dialog to open yet";
    EXPECT_EQ(keepTip, Dlg::ToolTipOf(Dlg::IDC_KEEP_CHAPTERS));
    EXPECT_GT(keepTip.size(), 80u) << "longer than a tooltip's own buffer";
  }
}

}  // namespace
