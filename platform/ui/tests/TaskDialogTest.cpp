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

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <set>
#include <string>
#include <vector>

using namespace platform::ui;
using nuvtest::CDialogUser;

namespace {

// Skipping in SetUp keeps the test body from running, so the tests below can open dialogs without
// asking for a display themselves.
class TaskDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
};

// A config with nearly every element filled in. Radio button 301 is the default, so a click on 300
// is a real change, and there is neither a Cancel button nor the flag that allows cancelling, so
// Escape has nothing to do.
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

// The order matters in all these tests: the function given to AnswerDialog is registered first,
// then ShowIndirect opens the dialog and that function plays the user. ShowIndirect comes back
// after the dialog has closed, so the locals captured by reference stay alive throughout and the
// results can be read right after it.
TEST_F(TaskDialogTest, AUserChoosesChecksExpandsAndAnswers) {
  std::vector<std::pair<int, std::intptr_t>> heard;
  int refusals = 1;  // the first Oui is kept back by the callback
  auto callback = [&](CXTaskDialog&, int notification, std::intptr_t wParam, const std::string&) -> long {
    heard.emplace_back(notification, wParam);
    // The counter goes down only on a click of Yes, because the tests before it stop the
    // evaluation for other notifications. The first Yes finds 1 and returns 1, which keeps the
    // dialog open; the second finds 0 and lets it close.
    if (notification == TDN_BUTTON_CLICKED && wParam == TD_IDYES && refusals-- > 0) return 1;
    return 0;
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    // A failed ASSERT leaves just this function, not the whole test; the checks after ShowIndirect
    // still run.
    ASSERT_TRUE(user.Ready());
    auto& dialog = static_cast<CXTaskDialog&>(user.Dialog());
    const auto& layout = dialog.Layout();
    EXPECT_EQ(user.FocusId(), TD_IDYES);  // the first common button is the default
    EXPECT_TRUE(dialog.Item<wxRadioButton>(301)->GetValue());
    // Escape does nothing: no Cancel button and cancelling is not allowed.
    user.Key(WXK_ESCAPE);
    nuvtest::PumpRounds();
    EXPECT_TRUE(dialog.IsOpen());
    // The config gives these elements no ids, so they are taken from the layout, which lists the
    // information even while it is hidden.
    const int expando = layout.Find(ETaskElement::ExpandoButton)->id;
    const int information = layout.Find(ETaskElement::ExpandedInformation)->id;
    const int heightBefore = dialog.GetSafeHwnd()->GetClientSize().y;
    EXPECT_FALSE(dialog.GetDlgItem(information)->IsShown());
    ASSERT_TRUE(user.Click(expando));
    // The window grows in steps while the information waits hidden.
    std::set<int> heights;
    // The condition also samples: every time it is asked it records the height and checks what is
    // shown at that moment. It waits for both the expanded state and the end of the animation, as
    // the information appears only after the last step.
    EXPECT_TRUE(nuvtest::PumpUntil([&] {
      heights.insert(dialog.GetSafeHwnd()->GetClientSize().y);
      if (dialog.Animating()) {
        EXPECT_FALSE(dialog.GetDlgItem(information)->IsShown());
        EXPECT_TRUE(dialog.GetDlgItem(300)->IsShown()) << "the radio buttons move at once";
      }
      return dialog.Expanded() && !dialog.Animating();
    }));
    // Four different heights mean at least two between the first and the last, so the window did
    // not jump straight to its full size.
    EXPECT_GT(heights.size(), 3u);
    EXPECT_TRUE(dialog.GetDlgItem(information)->IsShown());
    // The result of the wait is not looked at: if the size does not arrive in time, the comparison
    // below fails and prints both heights.
    nuvtest::PumpUntil([&] { return dialog.GetSafeHwnd()->GetClientSize().y == dialog.Layout().clientHeight; });
    EXPECT_GT(dialog.GetSafeHwnd()->GetClientSize().y, heightBefore);
    EXPECT_EQ(dialog.GetSafeHwnd()->GetClientSize().y, dialog.Layout().clientHeight);
    EXPECT_EQ(user.FocusId(), expando);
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
  // A return of 0 means the dialog was shown and answered. The three pointers receive the button,
  // the radio button and the check box; the other tests pass null for those they do not need.
  ASSERT_EQ(CXTaskDialog::ShowIndirect(SaveQuestion(), callback, nullptr, &button, &radio, &verification), 0);
  EXPECT_EQ(button, TD_IDYES);
  EXPECT_EQ(radio, 300);
  EXPECT_TRUE(verification);
  // Neither the Escape key nor the radio button selected at the start is reported. The expando and
  // the check box carry 1 for opened and checked, and Yes appears twice, once refused and once
  // accepted.
  const std::vector<std::pair<int, std::intptr_t>> expected = {
      {TDN_DIALOG_CONSTRUCTED, 0}, {TDN_CREATED, 0},        {TDN_EXPANDO_BUTTON_CLICKED, 1},
      {TDN_RADIO_BUTTON_CLICKED, 300}, {TDN_VERIFICATION_CLICKED, 1}, {TDN_BUTTON_CLICKED, TD_IDYES},
      {TDN_BUTTON_CLICKED, TD_IDYES}, {TDN_DESTROYED, 0}};
  EXPECT_EQ(heard, expected);
}

TEST_F(TaskDialogTest, EscapeCancelsWhenAllowedAndTheCallbackCanPressAButton) {
  CTaskDialogConfig config;
  config.mainInstruction = "Continuer ?";
  // There are no buttons in the config, so the dialog gets its implicit OK. Escape still answers
  // TD_IDCANCEL, although no button has that id.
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
  // Escape reaches the callback as an ordinary button click, so code that handles
  // TDN_BUTTON_CLICKED must expect TD_IDCANCEL even without a Cancel button.
  EXPECT_EQ(heard, std::vector<int>{TD_IDCANCEL});

  // A callback that presses OK as soon as the dialog exists, and rewrites the content first.
  config.content = "court";
  bool rewritten = false;
  auto presser = [&](CXTaskDialog& dialog, int notification, std::intptr_t, const std::string&) -> long {
    if (notification == TDN_CREATED) {
      rewritten = dialog.SetElementText(0, "un texte bien plus long que le premier");
      EXPECT_FALSE(dialog.SetElementText(2, "pas de pied"));
      // Element 0 is the content and 2 the footer. For the missing footer this call answers 1
      // where SetElementText answers false, so the two results cannot be tested in the same way.
      EXPECT_EQ(dialog.UpdateElementText(2, "pas de pied"), 1);
      dialog.ClickButton(TD_IDOK);
    }
    return 0;
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    user.WaitClosed();
  });
  // The variable still holds TD_IDCANCEL from the first dialog, so TD_IDOK below can only come
  // from the callback's press.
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
    // This has to come before the filter for timer ticks, which returns at once for everything
    // else.
    if (notification == TDN_DESTROYED) destroyed = true;
    if (notification != TDN_TIMER) return 0;
    ticks.push_back(wParam);
    dialog.SetProgressBarPos(static_cast<int>(ticks.size()) * 10);
    if (ticks.size() == 4) dialog.ClickButton(TD_IDOK);
    // The tick is already in the list when its size is tested, so this is true on the second one.
    // Returning 1 starts the count again: with ticks 200 ms apart the callback would hear 200,
    // 400, 200, 400.
    return ticks.size() == 2 ? 1 : 0;  // the second tick resets the count
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    user.WaitClosed();
  });
  int button = 0;
  ASSERT_EQ(CXTaskDialog::ShowIndirect(config, callback, nullptr, &button, nullptr, nullptr), 0);
  EXPECT_EQ(button, TD_IDOK);
  // Stops the test before the indexes below could run past the end. More than four ticks are
  // accepted, since only the fourth asks for the end.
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
  // The two that start at -1 hold a value no check accepts, so a tick that did not come, or a bar
  // that was not found, shows up as a failure.
  int ticks = 0, previous = -1, answered = 0, state = 0, shown = -1;
  bool moving = false, stopped = true;
  auto callback = [&](CXTaskDialog& dialog, int notification, std::intptr_t, const std::string&) -> long {
    if (notification != TDN_TIMER) return 0;
    // The first tick starts the moving bar and the third stops it. The second does nothing, so the
    // bar stays in motion for a while between the two.
    switch (++ticks) {
      case 1:
        dialog.SetProgressBarRange(0, 100);
        dialog.SetProgressBarPos(20);
        dialog.SetMarqueeProgressBar(true, 20);
        moving = dialog.IsMarquee();
        // The call returns the position it replaces, 20 from two lines above, which shows that the
        // position is still kept while the bar moves.
        previous = dialog.SetProgressBarPos(60);  // given while moving
        answered = dialog.SetProgressBarState(3);
        state = dialog.GetProgressBarState();
        break;
      case 3:
        dialog.SetMarqueeProgressBar(false, 0);
        stopped = !dialog.IsMarquee();
        // Reads the value from the gauge control itself, so the check covers what is on screen and
        // not just what the dialog remembers. It must happen before the OK press ends the dialog.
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

namespace {

// Points the mouse at a place of a control and clicks there.
void ClickAt(wxWindow& control, const wxPoint& point) {
  wxUIActionSimulator mouse;
  mouse.MouseMove(control.ClientToScreen(point));
  // Lets the toolkit handle the movement first, so the control knows the pointer is over it when
  // the button goes down.
  nuvtest::PumpRounds(5);
  mouse.MouseClick();
  nuvtest::PumpRounds();
}

}  // namespace

// Links in the content and the footer tell the callback their address;
// the command links are drawn, hot under the pointer, one with the shield.
TEST_F(TaskDialogTest, LinksAreHeardAndCommandLinksAreDrawnAndPressed) {
  CTaskDialogConfig config;
  config.flags = TDF_ENABLE_HYPERLINKS | TDF_USE_COMMAND_LINKS;
  config.mainIcon = TD_SHIELD_ICON;
  config.mainInstruction = "Publier l'enquête ?";
  config.content = "Voir <A HREF=\"https://exemple.org/aide\">l'aide en ligne</A> avant de publier.";
  config.footer = "Conditions : <A HREF=conditions>lire</A>";
  config.buttons = {{500, "Publier maintenant\nLes enquêteurs reçoivent le questionnaire ce soir."},
                    {501, "Attendre"}};
  config.commonButtons = TDCBF_CANCEL_BUTTON;
  std::vector<std::string> addresses;
  std::vector<int> pressed;
  bool rewritten = false;
  auto callback = [&](CXTaskDialog& dialog, int notification, std::intptr_t wParam, const std::string& lParam) -> long {
    // The buttons exist from TDN_CREATED on, so this is the first place where the shield can be
    // asked for.
    if (notification == TDN_CREATED) dialog.SetButtonElevationRequiredState(500, true);
    if (notification == TDN_HYPERLINK_CLICKED) {
      addresses.push_back(lParam);
      // The footer is rewritten while a click on its own link is still being handled, so the
      // control has to cope with its text changing under it.
      if (lParam == "conditions") rewritten = dialog.SetElementText(2, "Conditions <A HREF=lues>lues</A>");
    }
    if (notification == TDN_BUTTON_CLICKED) {
      pressed.push_back(static_cast<int>(wParam));
      // The size already counts this press: the first returns 1 and the dialog stays open, the
      // second returns 0 and ends it.
      return pressed.size() == 1 ? 1 : 0;  // the click is kept back, Enter ends
    }
    return 0;
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& dialog = static_cast<CXTaskDialog&>(user.Dialog());
    EXPECT_EQ(user.FocusId(), 500) << "the first command link is the default";
    for (ETaskElement element : {ETaskElement::Content, ETaskElement::Footer}) {
      auto* text = dialog.Item<CXTaskDialogLinkText>(dialog.Layout().Find(element)->id);
      ASSERT_NE(text, nullptr);
      // The places of the links may not be known yet when the dialog has just opened, and back()
      // on an empty list would be undefined.
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return !text->LinkPlaces().empty(); }));
      const std::size_t before = addresses.size();
      // Three pixels in from the corner puts the pointer inside the link and not on its edge.
      ClickAt(*text, text->LinkPlaces().back().rect.GetPosition() + wxPoint(3, 3));
      EXPECT_TRUE(nuvtest::PumpUntil([&] { return addresses.size() > before; }));
      // A click on the plain text beside it is no link.
      ClickAt(*text, wxPoint(1, 1));
    }
    const int footer = dialog.Layout().Find(ETaskElement::Footer)->id;
    // The dialog gives the text back without its link markup.
    EXPECT_EQ(dialog.GetDlgItemText(footer), "Conditions lues");
    auto* publish = dialog.Item<CXTaskDialogCommandLink>(500);
    auto* wait = dialog.Item<CXTaskDialogCommandLink>(501);
    ASSERT_TRUE(publish && wait);
    EXPECT_TRUE(publish->ElevationRequired());
    EXPECT_FALSE(wait->ElevationRequired());
    wxUIActionSimulator mouse;
    mouse.MouseMove(wait->ClientToScreen(wxPoint(wait->GetSize().x / 2, wait->GetSize().y / 2)));
    // The link turns hot when the pointer's movement has been handled, which takes some rounds of
    // the event loop.
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return wait->Hot(); }));
    EXPECT_FALSE(publish->Hot());
    nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "task_dialog_command_links");
    ASSERT_TRUE(user.Click(501));
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(user.FocusId(), 501);
    // Link 500 is still the default. If Enter pressed the default button, the second entry in
    // pressed would be 500 instead of 501.
    user.Key(WXK_RETURN);  // the focused link, not the default one
    user.WaitClosed();
  });
  int button = 0;
  ASSERT_EQ(CXTaskDialog::ShowIndirect(config, callback, nullptr, &button, nullptr, nullptr), 0);
  // Four clicks give two addresses: the two on plain text add nothing.
  EXPECT_EQ(addresses, (std::vector<std::string>{"https://exemple.org/aide", "conditions"}));
  EXPECT_EQ(pressed, (std::vector<int>{501, 501}));
  EXPECT_TRUE(rewritten);
  EXPECT_EQ(button, 501);
}

// A button's handler moves to a second page: the first page's controls are
// gone, the new ones answer, the icons follow the callback.
TEST_F(TaskDialogTest, TheCallbackNavigatesToAnotherPageAndUpdatesItsIcons) {
  CTaskDialogConfig first;
  first.windowTitle = "Import";
  first.mainIcon = TD_WARNING_ICON;
  first.mainInstruction = "Importer 40 questions ?";
  first.footer = "Le fichier d'origine n'est pas modifié.";
  first.footerIcon = TD_INFORMATION_ICON;
  first.buttons = {{600, "Suivant"}};
  CTaskDialogConfig second;
  second.windowTitle = "Import terminé";
  second.flags = TDF_CAN_BE_MINIMIZED;
  second.mainIcon = TD_INFORMATION_ICON;
  second.mainInstruction = "40 questions importées";
  second.footer = "Voir le journal.";
  second.footerIcon = TD_WARNING_ICON;
  second.radioButtons = {{700, "Ouvrir le chapitre"}, {701, "Rester ici"}};
  second.defaultRadioButton = 701;
  second.commonButtons = TDCBF_OK_BUTTON;
  std::vector<std::pair<int, std::intptr_t>> heard;
  auto callback = [&](CXTaskDialog& dialog, int notification, std::intptr_t wParam, const std::string&) -> long {
    heard.emplace_back(notification, wParam);
    if (notification == TDN_BUTTON_CLICKED && wParam == 600) {
      dialog.NavigatePage(second);
      // Without this 1 the click on "Suivant" would end the dialog with 600 as its answer, right
      // after the move to the new page.
      return 1;
    }
    // This arrives after the second page has been built, so the changes below apply to its
    // controls. Icon 0 is the main one and icon 1 the footer's; giving 0 as the new icon removes
    // it.
    if (notification == TDN_NAVIGATED) {
      dialog.UpdateIcon(0, TD_ERROR_ICON);
      dialog.UpdateIcon(1, 0);
      dialog.SetButtonElevationRequiredState(TD_IDOK, true);
    }
    return 0;
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& dialog = static_cast<CXTaskDialog&>(user.Dialog());
    ASSERT_TRUE(user.Click(600));
    // TDN_NAVIGATED is the last thing heard until the user acts again, so looking at the end of
    // the list is enough.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !heard.empty() && heard.back().first == TDN_NAVIGATED; }));
    EXPECT_EQ(dialog.GetDlgItem(600), nullptr);
    EXPECT_EQ(dialog.GetWindowText(), "Import terminé");
    EXPECT_EQ(dialog.GetDlgItemText(dialog.Layout().Find(ETaskElement::MainInstruction)->id), "40 questions importées");
    EXPECT_TRUE(dialog.Item<wxRadioButton>(701)->GetValue());
    // The new page's size is granted by the server after the navigation.
    nuvtest::PumpUntil([&] { return dialog.GetSafeHwnd()->GetClientSize().y == dialog.Layout().clientHeight; });
    EXPECT_EQ(dialog.GetSafeHwnd()->GetClientSize().y, dialog.Layout().clientHeight);
    EXPECT_EQ(dialog.MainIcon(), TD_ERROR_ICON);
    EXPECT_EQ(dialog.FooterIcon(), 0);
    auto* footerIcon = dialog.Item<wxStaticBitmap>(dialog.Layout().Find(ETaskElement::FooterIcon)->id);
    ASSERT_NE(footerIcon, nullptr);
    // The second page was laid out with a footer icon, so its control stays in place and merely
    // has no picture after the update.
    EXPECT_FALSE(footerIcon->GetBitmap().IsOk());
    EXPECT_TRUE(dialog.Item<wxStaticBitmap>(dialog.Layout().Find(ETaskElement::MainIcon)->id)->GetBitmap().IsOk());
    EXPECT_TRUE(static_cast<wxTopLevelWindow*>(dialog.GetSafeHwnd())->GetIcon().IsOk());
    EXPECT_TRUE(dialog.Item<wxButton>(TD_IDOK)->GetBitmap().IsOk()) << "the shield";
    nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "task_dialog_second_page");
    ASSERT_TRUE(user.Click(700));
    EXPECT_EQ(user.FocusId(), 700);
    // F1 is reported as TDN_HELP and leaves the dialog open.
    user.Key(WXK_F1);
    // The focus is on a radio button, so Enter presses the default OK. A focused command link, by
    // contrast, takes Enter for itself.
    user.Key(WXK_RETURN);
    user.WaitClosed();
  });
  int button = 0, radio = 0;
  ASSERT_EQ(CXTaskDialog::ShowIndirect(first, callback, nullptr, &button, &radio, nullptr), 0);
  EXPECT_EQ(button, TD_IDOK);
  EXPECT_EQ(radio, 700);
  // The new page brings its own constructed and created notifications before TDN_NAVIGATED. The
  // first page's end is not reported as destroyed; that comes once, when the dialog closes.
  const std::vector<std::pair<int, std::intptr_t>> expected = {
      {TDN_DIALOG_CONSTRUCTED, 0}, {TDN_CREATED, 0},   {TDN_BUTTON_CLICKED, 600}, {TDN_DIALOG_CONSTRUCTED, 0},
      {TDN_CREATED, 0},            {TDN_NAVIGATED, 0}, {TDN_RADIO_BUTTON_CLICKED, 700},
      {TDN_HELP, 0},               {TDN_BUTTON_CLICKED, TD_IDOK}, {TDN_DESTROYED, 0}};
  EXPECT_EQ(heard, expected);
}

// Details in the footer area: a second click while the window grows is
// ignored; collapsing brings the first size back.
TEST_F(TaskDialogTest, AClickWhileTheFooterDetailsOpenIsIgnored) {
  CTaskDialogConfig config;
  config.flags = TDF_EXPAND_FOOTER_AREA | TDF_ALLOW_DIALOG_CANCELLATION;
  config.mainInstruction = "Vérification terminée";
  config.content = "3 questions sans réponse.";
  config.expandedInformation = "Q12, Q14 et Q31 n'ont pas de modalités.\nElles seront ignorées à l'export.";
  config.footer = "Journal : verification.log";
  std::vector<std::intptr_t> expandos;
  auto callback = [&](CXTaskDialog&, int notification, std::intptr_t wParam, const std::string&) -> long {
    if (notification == TDN_EXPANDO_BUTTON_CLICKED) expandos.push_back(wParam);
    return 0;
  };
  nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
    CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& dialog = static_cast<CXTaskDialog&>(user.Dialog());
    wxWindow& frame = *dialog.GetSafeHwnd();
    const int collapsed = frame.GetClientSize().y;
    const int expando = dialog.Layout().Find(ETaskElement::ExpandoButton)->id;
    const int information = dialog.Layout().Find(ETaskElement::ExpandedInformation)->id;
    ASSERT_TRUE(user.Click(expando));
    // The animation has already started when Click returns, so the next click surely falls while
    // the window is growing.
    EXPECT_TRUE(dialog.Animating());
    // A true result says that the click was made, not that the dialog acted on it.
    ASSERT_TRUE(user.Click(expando));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !dialog.Animating(); }));
    EXPECT_TRUE(dialog.Expanded());
    EXPECT_TRUE(dialog.GetDlgItem(information)->IsShown());
    // The last step's size is the server's to grant: on a loaded display
    // the toolkit reports it a moment after the animation has ended.
    nuvtest::PumpUntil([&] { return frame.GetClientSize().y == dialog.Layout().clientHeight; });
    EXPECT_GT(frame.GetClientSize().y, collapsed);
    EXPECT_EQ(frame.GetClientSize().y, dialog.Layout().clientHeight);
    nuvtest::KeepPicture(frame, "task_dialog_footer_details");
    ASSERT_TRUE(user.Click(expando));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !dialog.Animating(); }));
    EXPECT_FALSE(dialog.GetDlgItem(information)->IsShown());
    // The height to wait for is the one measured before the first click, so the check covers a
    // full return and not just a smaller window.
    nuvtest::PumpUntil([&] { return frame.GetClientSize().y == collapsed; });
    EXPECT_EQ(frame.GetClientSize().y, collapsed);
    user.Key(WXK_ESCAPE);
    user.WaitClosed();
  });
  int button = 0;
  ASSERT_EQ(CXTaskDialog::ShowIndirect(config, callback, nullptr, &button, nullptr, nullptr), 0);
  EXPECT_EQ(button, TD_IDCANCEL);
  // Three clicks give two notifications, 1 for opened and 0 for closed. Had the second click
  // counted, the list would be 1, 0, 1.
  EXPECT_EQ(expandos, (std::vector<std::intptr_t>{1, 0}));
}
