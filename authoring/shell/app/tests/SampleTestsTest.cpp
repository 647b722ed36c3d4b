// The coffee sample in the designer: its routings pass the check, so the
// fast-entry test and the web test start on it from the menu, in question
// mode and in routing mode (where the routing list's own check runs).
#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>

#include "authoring/fastentry/FastEntryDlg.h"
#include "authoring/settings/IniFile.h"
#include "authoring/fastentry/VersionChoiceDlg.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/testrun/browser/HtmlBrowserView.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace {

constexpr unsigned kRoutingMode = 32846, kFastTest = 32847, kWebTest = 32811;

void Choose(duvodi::CMainFrame& frame, unsigned command) {
  duvodi::testing::ChooseFromBar(frame, command);
}

std::string QuestionAt(const CMasqueSaisie& e) {
  const int slot = e.m_currentPosition;
  if (slot < 0 || slot >= e.GetNbreReponse()) return "";
  const int index = e.GetReponse(slot).GetQuestionIndex();
  return index < 0 ? "" : e.GetQuestionnaire()->GetQuestion(index).GetShortcut();
}

// Opens the sample, in routing mode when asked, and keys the first two
// answers into the fast-entry test started from the menu.
void FastTestOnTheSample(bool routingMode) {
  nuvtest::CTempFolder folder;
  const std::string sample = folder.File("cafe.qex");
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToExchangeFormat(sample, folder.File("none/")));
  CAppScope app;
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  if (routingMode) {
    Choose(*frame, kRoutingMode);
    ASSERT_EQ(app->GetMode(), 1);
  }
  std::vector<std::string> asked;
  bool opened = false;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        opened = true;
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& form = dynamic_cast<duvodi::CFastEntryDlg&>(window);
        CMasqueSaisie& e = *form.GetEngine();
        asked.push_back(QuestionAt(e));
        user.Type("1");  // a man
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return QuestionAt(e) == "AGE"; }, 3000));
        asked.push_back(QuestionAt(e));
        user.Type("30");
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return QuestionAt(e) != "AGE"; }, 3000));
        asked.push_back(QuestionAt(e));
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      duvodi::CFastEntryDlg::IDD);
  Choose(*frame, kFastTest);
  // No message stopped the test: the form opened and walked on.
  EXPECT_TRUE(opened);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(asked, (std::vector<std::string>{"SEXE", "AGE", "REGION"}));
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
}

}  // namespace

TEST(SampleTests, TheFastEntryTestStartsOnTheSampleInQuestionMode) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  FastTestOnTheSample(false);
}

TEST(SampleTests, TheFastEntryTestStartsOnTheSampleInRoutingMode) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  FastTestOnTheSample(true);
}

TEST(SampleTests, TheWebTestStartsOnTheSampleInRoutingMode) {
  if (!nuvtest::HasDisplay() || nuvtest::SourceDir().empty() ||
      std::system("node --version > /dev/null 2>&1") != 0 ||
      !duvodi::testrun::CHtmlBrowserView::IsAvailable())
    GTEST_SKIP() << "no display, node or web view";
  nuvtest::CTempFolder folder;
  const std::string sample = folder.File("cafe.qex");
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToExchangeFormat(sample, folder.File("none/")));
  CAppScope app;
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CIniFile ini;
  ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
  ini.SetSocketPort(nuvtest::FreePort());
  ini.SetWebPort(nuvtest::FreePort());
  ini.SetScriptPath(folder.Path());
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  Choose(*frame, kRoutingMode);
  ASSERT_EQ(app->GetMode(), 1);
  // Screens are generated first: the sample has none.
  nuvtest::Prompter().AnswerMessage(IDYES);
  long shown = -1;
  bool closed = false;
  wxTimer watch;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dlg = dynamic_cast<duvodi::testrun::CHtmlRunDlg*>(w);
      if (!dlg || closed) continue;
      if (dlg->GetCurrentInterview() > 0 || std::chrono::steady_clock::now() > deadline) {
        shown = dlg->GetCurrentInterview();
        closed = true;
        dlg->CloseWindow();
      }
    }
  });
  // The sample has versions: the test asks which, once; the short one is
  // chosen with the keyboard.
  std::vector<std::string> versions;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<duvodi::CVersionChoiceDlg&>(window);
        auto* list = dialog.Item<wxListBox>(duvodi::CVersionChoiceDlg::IDC_VERSIONS);
        ASSERT_NE(list, nullptr);
        for (unsigned i = 0; i < list->GetCount(); ++i) versions.push_back(list->GetString(i).utf8_string());
        list->SetFocus();
        user.Key(WXK_DOWN);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetSelection() == 1; }, 3000));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      duvodi::CVersionChoiceDlg::IDD);
  watch.Start(100);
  Choose(*frame, kWebTest);
  watch.Stop();
  EXPECT_TRUE(closed) << "the window did not open";
  EXPECT_GT(shown, 0) << "no page of the interview came";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(versions.size(), 2u);
  duvodi::testrun::CLocalSurveyServer* server = app->GetTestRunServices().GetServer();
  ASSERT_NE(server, nullptr);
  auto versionOf = [&](long number) {
    std::int32_t version = -1;
    server->WithInterview(number, [&](CMasqueSaisie& m) { version = m.GetVersion(); });
    return version;
  };
  EXPECT_EQ(versionOf(shown), nuvsample::kVersionShort);
  // The next test run keeps the version without asking.
  const long first = shown;
  closed = false;
  shown = -1;
  watch.Start(100);
  Choose(*frame, kWebTest);
  watch.Stop();
  EXPECT_TRUE(closed) << "the window did not open again";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  if (shown > 0 && shown != first) EXPECT_EQ(versionOf(shown), nuvsample::kVersionShort);
  for (const auto& m : nuvtest::Prompter().History())
    EXPECT_EQ(m.text.find("Filtre"), std::string::npos) << m.text;
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
  ini.SetZelphiPath("");
  ini.SetSocketPort(3000);
  ini.SetWebPort(3500);
  ini.SetScriptPath("");
}
