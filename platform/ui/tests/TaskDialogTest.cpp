// The task dialog on the test display: real clicks and keys through the
// prompter, the callback's notifications and what the caller gets back.
#include "platform/ui/TaskDialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/window.h>

#include <string>
#include <vector>

using namespace platform::ui;
using nuvtest::CDialogUser;

namespace {

class TaskDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
};

CTaskDialogConfig SaveQuestion() {
  CTaskDialogConfig config;
  config.windowTitle = "Duvodi";
  config.mainIcon = TD_WARNING_ICON;
  config.mainInstruction = "Enregistrer le questionnaire ?";
  config.content = "Les modifications seront perdues sinon.";
  config.expandedInformation = "Fichier : enquete.qex";
  config.radioButtons = {{300, "Format .qex"}, {301, "Format .qes"}};
  config.defaultRadioButton = 301;
  config.verificationText = "Ne plus demander";
  config.footer = "Une copie de sauvegarde est gardée.";
  config.footerIcon = TD_INFORMATION_ICON;
  config.commonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
  return config;
}

}  // namespace

TEST_F(TaskDialogTest, AUserChoosesChecksExpandsAndAnswers) {
  std::vector<std::pair<int, std::intptr_t>> heard;
  int refusals = 1;  // the first Oui is kept back by the callback
  auto callback = [&](CXTaskDialog&, int notification, std::intptr_t wParam, const std::string&) -> long {
    heard.emplace_back(notification, wParam);
    if (notification == TDN_BUTTON_CLICKED && wParam == TD_IDYES && refusals-- > 0) return 1;
    return 0;
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& dialog = static_cast<CXTaskDialog&>(user.Dialog());
    const auto& layout = dialog.Layout();
    EXPECT_EQ(user.FocusId(), TD_IDYES);  // the first common button is the default
    EXPECT_TRUE(dialog.Item<wxRadioButton>(301)->GetValue());
    // Escape does nothing: no Cancel button and cancelling is not allowed.
    user.Key(WXK_ESCAPE);
    nuvtest::PumpRounds();
    EXPECT_TRUE(dialog.IsOpen());
    const int expando = layout.Find(ETaskElement::ExpandoButton)->id;
    const int information = layout.Find(ETaskElement::ExpandedInformation)->id;
    const int heightBefore = dialog.GetSafeHwnd()->GetClientSize().y;
    EXPECT_FALSE(dialog.GetDlgItem(information)->IsShown());
    ASSERT_TRUE(user.Click(expando));
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return dialog.Expanded(); }));
    EXPECT_TRUE(dialog.GetDlgItem(information)->IsShown());
    EXPECT_GT(dialog.GetSafeHwnd()->GetClientSize().y, heightBefore);
    ASSERT_TRUE(user.Click(300));
    ASSERT_TRUE(user.Click(dialog.Layout().Find(ETaskElement::Verification)->id));
    nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "task_dialog");
    ASSERT_TRUE(user.Click(TD_IDYES));
    nuvtest::PumpRounds();
    EXPECT_TRUE(dialog.IsOpen()) << "the callback kept it open";
    ASSERT_TRUE(user.Click(TD_IDYES));
    user.WaitClosed();
  });
  int button = 0, radio = 0;
  bool verification = false;
  ASSERT_EQ(CXTaskDialog::ShowIndirect(SaveQuestion(), callback, nullptr, &button, &radio, &verification), 0);
  EXPECT_EQ(button, TD_IDYES);
  EXPECT_EQ(radio, 300);
  EXPECT_TRUE(verification);
  const std::vector<std::pair<int, std::intptr_t>> expected = {
      {TDN_DIALOG_CONSTRUCTED, 0}, {TDN_CREATED, 0},        {TDN_EXPANDO_BUTTON_CLICKED, 1},
      {TDN_RADIO_BUTTON_CLICKED, 300}, {TDN_VERIFICATION_CLICKED, 1}, {TDN_BUTTON_CLICKED, TD_IDYES},
      {TDN_BUTTON_CLICKED, TD_IDYES}, {TDN_DESTROYED, 0}};
  EXPECT_EQ(heard, expected);
}

TEST_F(TaskDialogTest, EscapeCancelsWhenAllowedAndTheCallbackCanPressAButton) {
  CTaskDialogConfig config;
  config.mainInstruction = "Continuer ?";
  config.flags = TDF_ALLOW_DIALOG_CANCELLATION;
  std::vector<int> heard;
  auto callback = [&](CXTaskDialog&, int notification, std::intptr_t wParam, const std::string&) -> long {
    if (notification == TDN_BUTTON_CLICKED) heard.push_back(static_cast<int>(wParam));
    return 0;
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    EXPECT_EQ(user.FocusId(), TD_IDOK);  // the implicit OK
    user.Key(WXK_ESCAPE);
    user.WaitClosed();
  });
  int button = 0;
  ASSERT_EQ(CXTaskDialog::ShowIndirect(config, callback, nullptr, &button, nullptr, nullptr), 0);
  EXPECT_EQ(button, TD_IDCANCEL);
  EXPECT_EQ(heard, std::vector<int>{TD_IDCANCEL});

  // A callback that presses OK as soon as the dialog exists, and rewrites the content first.
  config.content = "court";
  bool rewritten = false;
  auto presser = [&](CXTaskDialog& dialog, int notification, std::intptr_t, const std::string&) -> long {
    if (notification == TDN_CREATED) {
      rewritten = dialog.SetElementText(0, "un texte bien plus long que le premier");
      EXPECT_FALSE(dialog.SetElementText(2, "pas de pied"));
      dialog.ClickButton(TD_IDOK);
    }
    return 0;
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    user.WaitClosed();
  });
  ASSERT_EQ(CXTaskDialog::ShowIndirect(config, presser, nullptr, &button, nullptr, nullptr), 0);
  EXPECT_TRUE(rewritten);
  EXPECT_EQ(button, TD_IDOK);
}

TEST_F(TaskDialogTest, TheCallbackTimerCountsFromItsLastResetAndTheEndIsHeard) {
  CTaskDialogConfig config;
  config.mainInstruction = "Export en cours";
  config.flags = TDF_CALLBACK_TIMER | TDF_SHOW_PROGRESS_BAR;
  std::vector<std::intptr_t> ticks;
  bool destroyed = false;
  auto callback = [&](CXTaskDialog& dialog, int notification, std::intptr_t wParam, const std::string&) -> long {
    if (notification == TDN_DESTROYED) destroyed = true;
    if (notification != TDN_TIMER) return 0;
    ticks.push_back(wParam);
    dialog.SetProgressBarPos(static_cast<int>(ticks.size()) * 10);
    if (ticks.size() == 4) dialog.ClickButton(TD_IDOK);
    return ticks.size() == 2 ? 1 : 0;  // the second tick resets the count
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    user.WaitClosed();
  });
  int button = 0;
  ASSERT_EQ(CXTaskDialog::ShowIndirect(config, callback, nullptr, &button, nullptr, nullptr), 0);
  EXPECT_EQ(button, TD_IDOK);
  ASSERT_GE(ticks.size(), 4u);
  EXPECT_GE(ticks[0], 150);
  EXPECT_GT(ticks[1], ticks[0]);
  EXPECT_LT(ticks[2], ticks[1]);  // counted from the reset
  EXPECT_TRUE(destroyed);
}

// The callback's progress messages: a moving bar keeps the position given
// meanwhile and shows it once stopped; the state is kept and answered with 1.
TEST_F(TaskDialogTest, TheBarMovesWhileMarqueeAndKeepsThePositionAndStateGiven) {
  CTaskDialogConfig config;
  config.mainInstruction = "Import en cours";
  config.flags = TDF_CALLBACK_TIMER | TDF_SHOW_PROGRESS_BAR;
  int ticks = 0, previous = -1, answered = 0, state = 0, shown = -1;
  bool moving = false, stopped = true;
  auto callback = [&](CXTaskDialog& dialog, int notification, std::intptr_t, const std::string&) -> long {
    if (notification != TDN_TIMER) return 0;
    switch (++ticks) {
      case 1:
        dialog.SetProgressBarRange(0, 100);
        dialog.SetProgressBarPos(20);
        dialog.SetMarqueeProgressBar(true, 20);
        moving = dialog.IsMarquee();
        previous = dialog.SetProgressBarPos(60);  // given while moving
        answered = dialog.SetProgressBarState(3);
        state = dialog.GetProgressBarState();
        break;
      case 3:
        dialog.SetMarqueeProgressBar(false, 0);
        stopped = !dialog.IsMarquee();
        if (const CTaskItem* bar = dialog.Layout().Find(ETaskElement::ProgressBar))
          if (auto* gauge = dialog.Item<wxGauge>(bar->id)) shown = gauge->GetValue();
        dialog.ClickButton(TD_IDOK);
        break;
      default:
        break;
    }
    return 0;
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    user.WaitClosed();
  });
  int button = 0;
  ASSERT_EQ(CXTaskDialog::ShowIndirect(config, callback, nullptr, &button, nullptr, nullptr), 0);
  EXPECT_EQ(button, TD_IDOK);
  EXPECT_TRUE(moving);
  EXPECT_EQ(previous, 20);
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(state, 3);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(shown, 60) << "the position given while moving is the bar's once stopped";
}
