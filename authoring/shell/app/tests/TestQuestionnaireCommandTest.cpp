// Command 32809 from the menu: without screens it asks 63500 first; with
// them the sample runs screen by screen in the designer's run windows; the
// interview their save button keeps is where the next test starts. Routing
// scripts that fail or are to be debugged reach the frame's dialogs.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <functional>

#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/run/DesignScreenRunWnd.h"
#include "authoring/screens/run/ScreenScrollWnd.h"
#include "authoring/scripts/DebugDialogs.h"
#include "authoring/scripts/ScriptView.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace {

void Choose(duvodi::CMainFrame& frame, unsigned id) {
  duvodi::testing::ChooseFromBar(frame, id);
}

}  // namespace

TEST(TestQuestionnaireCommand, AsksForScreensThenRunsThemInRunWindows) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  const std::string sample = folder.File("cafe.qex");
  ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
  CAppScope app;
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(app->GetEditedQuestionnaire()->GetNbreEcran(), 0);

  // No: nothing is generated and nothing runs.
  nuvtest::Prompter().AnswerMessage(IDNO, "Aucun \xC3\xA9" "cran");
  Choose(*frame, 32809);
  EXPECT_EQ(app->GetMode(), 2) << "the test enters screen mode first";
  EXPECT_EQ(app->GetEditedQuestionnaire()->GetNbreEcran(), 0);
  EXPECT_EQ(app->GetScreenTestCounter(), 0);

  // Yes: the screens are generated and the first one opens; Next, then Stop.
  int windows = 0;
  auto next = [&](ui::CModalWindow& window) {
    ++windows;
    // The first question answered (an empty one is refused), then Next.
    auto& screen = static_cast<duvodi::CScreenWnd&>(window);
    for (const auto& [index, c] : screen.Controls())
      if (c.m_kind == kElemSingle || c.m_kind == kElemMultiple) {
        ui::SendMessage(screen.GetView(), duvodi::CControlResponse::kMsgClicked, 0, ui::ToLParam(c.m_window));
        break;
      }
    screen.DoAction(1);
  };
  auto stop = [&](ui::CModalWindow& window) {
    ++windows;
    static_cast<duvodi::CScreenWnd&>(window).DoAction(2);
  };
  nuvtest::Prompter().AnswerMessage(IDYES, "Aucun \xC3\xA9" "cran");
  nuvtest::Prompter().AnswerDialog(stop, duvodi::CScreenWnd::kTemplate);
  Choose(*frame, 32809);
  EXPECT_GT(app->GetEditedQuestionnaire()->GetNbreEcran(), 0);
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(app->GetScreenTestCounter(), 1);

  // With screens nothing is asked; each test is a new interview.
  const std::size_t asked = nuvtest::Prompter().History().size();
  nuvtest::Prompter().AnswerDialog(next, duvodi::CScreenWnd::kTemplate);
  nuvtest::Prompter().AnswerDialog(stop, duvodi::CScreenWnd::kTemplate);
  Choose(*frame, 32809);
  EXPECT_EQ(windows, 3);
  EXPECT_EQ(app->GetScreenTestCounter(), 2);
  EXPECT_EQ(nuvtest::Prompter().History().size(), asked + 2) << "two windows, no question";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // The save button keeps the interview with its answer; the next test
  // starts from it, the answer shown again.
  int firstPosition = -1;
  auto answerAndSave = [&](ui::CModalWindow& window) {
    auto& screen = static_cast<duvodi::CScreenRunWnd&>(window);
    firstPosition = screen.GetFirstPosition();
    for (const auto& [index, control] : screen.Controls())
      if (control.m_kind == 2 || control.m_kind == 3) {
        ui::SendMessage(screen.GetView(), 1038, 0, ui::ToLParam(control.m_window));
        break;
      }
    nuvtest::Prompter().AnswerMessage(IDOK);
    screen.DoAction(6);
    screen.DoAction(2);
  };
  std::vector<std::int32_t> shownAgain;
  auto look = [&](ui::CModalWindow& window) {
    auto& screen = static_cast<duvodi::CScreenRunWnd&>(window);
    shownAgain = screen.Answers().Get(firstPosition);
    screen.DoAction(2);
  };
  nuvtest::Prompter().AnswerDialog(answerAndSave, duvodi::CScreenWnd::kTemplate);
  Choose(*frame, 32809);
  ASSERT_NE(app->GetKeptInterview(), nullptr);
  nuvtest::Prompter().AnswerDialog(look, duvodi::CScreenWnd::kTemplate);
  Choose(*frame, 32809);
  EXPECT_EQ(shownAgain.size(), 1u) << "the kept answer is back on its screen";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
}

namespace {

// The user on a run window: the mouse on a control, keys to the window under it.
void ClickControl(wxWindow& control) {
  wxUIActionSimulator user;
  const wxSize size = control.GetSize();
  user.MouseMove(control.ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds();
}

void PressKey(int key) {
  wxUIActionSimulator user;
  user.Char(key);
  nuvtest::PumpRounds();
}

// Answers FREQ on the first screen with a click on its first response and
// goes on with Page Down.
void AnswerFirstAndGoOn(ui::CModalWindow& window) {
  auto& screen = static_cast<duvodi::CScreenRunWnd&>(window);
  EXPECT_EQ(window.Title(), "FREQ");
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return screen.GetDialog() && screen.GetDialog()->IsShownOnScreen(); }));
  for (const auto& [index, control] : screen.Controls())
    if (control.m_kind == 2 || control.m_kind == 3) {
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return control.m_window->IsShownOnScreen(); }));
      ClickControl(*control.m_window);
      EXPECT_EQ(screen.Answers().Get(control.m_position).size(), 1u) << "the click answers FREQ";
      break;
    }
  PressKey(WXK_PAGEDOWN);
}

// Notes the screen shown and stops the run with Escape.
std::function<void(ui::CModalWindow&)> StopThere(std::string& shown) {
  return [&shown](ui::CModalWindow& window) {
    auto& screen = static_cast<duvodi::CScreenRunWnd&>(window);
    shown = window.Title();
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return screen.GetDialog() && screen.GetDialog()->IsShownOnScreen(); }));
    PressKey(WXK_ESCAPE);
  };
}

// The sample open, with a routing after FREQ whose condition is `script`.
struct SScreenTest {
  nuvtest::CTempFolder folder;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;

  bool Open(const std::string& script, bool debug) {
    const std::string sample = folder.File("cafe.qex");
    if (!duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")))
      return false;
    if (!app->InitInstance() || !app->OpenQuestionnaire(sample, false)) return false;
    frame = app->GetMainFrame();
    for (CQuestionnaire* q : {app->GetMainQuestionnaire(), app->GetEditedQuestionnaire()}) {
      const int freq = q ? q->FindQuestionByShortcut("FREQ") : -1;
      if (freq < 0) return false;
      auto routing = std::make_unique<CFiltre>();
      routing->SetCodeQuestionDepart(q->GetQuestion(freq).GetCodeQuestion());
      routing->m_typeFiltre = CFiltre::kAllerA;
      routing->m_codeQuestionArrivee = -1;
      routing->m_conditionKind = 11;
      routing->SetCondition(script);
      routing->m_debugCondition = debug;
      q->AddFiltre(std::move(routing));
      if (app->GetMainQuestionnaire() == app->GetEditedQuestionnaire()) break;
    }
    nuvtest::Prompter().AnswerMessage(IDYES,
                                      "Aucun \xC3\xA9"
                                      "cran");
    return frame != nullptr;
  }
  ~SScreenTest() {
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }
};

}  // namespace

// A routing script failing at run time during the test: the click on FREQ
// runs it, and "Erreur d'execution" shows the script with exactly the faulty
// part selected.
TEST(TestQuestionnaireCommand, ARoutingScriptFailingInTheRunShowsItsRunTimeError) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SScreenTest t;
  ASSERT_TRUE(t.Open("Dim z = 0\r\n1 / z > 0", false));
  std::string title, selected, message;
  nuvtest::Prompter().AnswerDialog(AnswerFirstAndGoOn, duvodi::CScreenWnd::kTemplate);
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<duvodi::scripts::CMasqueRuntimeErrorDlg&>(user.Dialog());
        title = dialog.Title();
        selected = dialog.View()->GetSelectedText().utf8_string();
        message = dialog.GetDlgItemText(1296);
        // "Indiquer les erreurs suivantes" unticked: the next run of the routing
        // (Page Down) shows nothing.
        EXPECT_TRUE(user.Click(1043));
        EXPECT_TRUE(user.Click(IDOK));
        user.WaitClosed();
      },
      333);
  std::string secondScreen;
  nuvtest::Prompter().AnswerDialog(StopThere(secondScreen), duvodi::CScreenWnd::kTemplate);
  Choose(*t.frame, 32809);
  EXPECT_EQ(title, "Erreur d'execution");
  EXPECT_EQ(selected, "/");
  EXPECT_EQ(message, "Vous ne pouvez pas diviser ces valeurs");
  EXPECT_EQ(secondScreen, "TASSES") << "the failed condition does not jump";
  EXPECT_FALSE(t.frame->m_reportScriptMessages);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// A routing to debug on the fly opens "Debugger un script" on its script when
// the test run reaches it; unticking "Continuer à debugger ce filtre" lets the
// run go on without asking again.
TEST(TestQuestionnaireCommand, ARoutingToDebugOpensTheDebuggerDuringTheRun) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SScreenTest t;
  ASSERT_TRUE(t.Open("1 > 2", true));
  std::string title, shown;
  int stepped = 0;
  nuvtest::Prompter().AnswerDialog(AnswerFirstAndGoOn, duvodi::CScreenWnd::kTemplate);
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& debugger = static_cast<duvodi::scripts::CMasqueDebugDlg&>(user.Dialog());
        title = debugger.Title();
        shown = debugger.View()->GetScriptText();
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return debugger.GetDlgItem(1094)->IsEnabled(); }));
        EXPECT_TRUE(user.Click(1094));  // "Pas-à-pas"
        stepped = debugger.CurrentToken();
        EXPECT_TRUE(user.Click(1043));
        EXPECT_TRUE(user.Click(IDCANCEL));
        user.WaitClosed();
      },
      325);
  std::string secondScreen;
  nuvtest::Prompter().AnswerDialog(StopThere(secondScreen), duvodi::CScreenWnd::kTemplate);
  Choose(*t.frame, 32809);
  EXPECT_EQ(title, "Debugger un script");
  EXPECT_EQ(shown, "1 > 2");
  EXPECT_EQ(stepped, 1) << "one step, one token";
  EXPECT_EQ(secondScreen, "TASSES");
  CQuestionnaire* edited = t.app->GetEditedQuestionnaire();
  EXPECT_FALSE(edited->GetFiltre(edited->GetNbreFiltre() - 1).m_debugCondition);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
