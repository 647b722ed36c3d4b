// Command 32809 from the menu: without screens it asks 63500 first; with
// them the sample runs screen by screen in the designer's run windows; the
// interview their save button keeps is where the next test starts.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include "authoring/screens/run/DesignScreenRunWnd.h"
#include "authoring/screens/run/ScreenScrollWnd.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace {

void Choose(duvodi::CMainFrame& frame, unsigned id) {
  wxMenu* menu = nullptr;
  wxMenuItem* item = frame.GetMenuBar()->FindItem(ui::WxId(id), &menu);
  ASSERT_NE(item, nullptr);
  wxCommandEvent chosen(wxEVT_MENU, item->GetId());
  chosen.SetEventObject(menu);
  frame.ProcessWindowEvent(chosen);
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
    static_cast<duvodi::CScreenWnd&>(window).DoAction(1);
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
