// Command 32811 from the menu: the test-run window over the sample, run by
// our companion engine, closed by the user; the server stays for the next run.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <boost/asio.hpp>
#include <chrono>
#include <cstdlib>

#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/testrun/browser/HtmlBrowserView.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/engine/DeviceAddresses.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

TEST(TestRunCommand, TheMenuCommandRunsTheSampleInTheTestRunWindow) {
  if (!nuvtest::HasDisplay() || nuvtest::SourceDir().empty() ||
      std::system("node --version > /dev/null 2>&1") != 0 ||
      !duvodi::testrun::CHtmlBrowserView::IsAvailable())
    GTEST_SKIP() << "no display, node or web view";
  nuvtest::CTempFolder folder;
  const std::string sample = folder.File("cafe.qex");
  ASSERT_TRUE(
      duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
  CAppScope app;
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CIniFile ini;
  ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
  ini.SetSocketPort(46100);
  ini.SetWebPort(46500);
  ini.SetScriptPath(folder.Path());
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  // Screens are generated first when the questionnaire has none.
  if (app->GetEditedQuestionnaire()->GetNbreEcran() == 0) nuvtest::Prompter().AnswerMessage(IDYES);

  // The user waits for the first page, then closes the window.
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
  watch.Start(100);
  wxMenu* menu = nullptr;
  wxMenuItem* item = frame->GetMenuBar()->FindItem(ui::WxId(32811), &menu);
  ASSERT_NE(item, nullptr);
  wxCommandEvent chosen(wxEVT_MENU, item->GetId());
  chosen.SetEventObject(menu);
  frame->ProcessWindowEvent(chosen);
  watch.Stop();
  EXPECT_TRUE(closed) << "the window did not open";
  EXPECT_GT(shown, 0) << "no page of the interview came";
  duvodi::testrun::CLocalSurveyServer* server = app->GetTestRunServices().GetServer();
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(server->HasInterview(shown));
  EXPECT_GT(app->GetEditedQuestionnaire()->GetNbreEcran(), 0);
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
  // The other tests of this program meet the default settings.
  ini.SetZelphiPath("");
  ini.SetSocketPort(3000);
  ini.SetWebPort(3500);
  ini.SetScriptPath("");
}

// Command 33122: one start address per address of the machine, for other devices.
TEST(TestRunCommand, TheUrlCommandOffersTheMachinesOwnAddresses) {
  if (!nuvtest::HasDisplay() || nuvtest::SourceDir().empty() ||
      std::system("node --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no display or node";
  nuvtest::CTempFolder folder;
  const std::string sample = folder.File("cafe.qex");
  ASSERT_TRUE(
      duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
  CAppScope app;
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CIniFile ini;
  ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
  ini.SetSocketPort(46150);
  ini.SetWebPort(46550);
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  const std::vector<std::string> hosts = duvodi::testrun::ListLocalAddresses();
  const std::string first = hosts.empty() ? "localhost" : hosts.front();
  wxMenu* menu = nullptr;
  wxMenuItem* item = frame->GetMenuBar()->FindItem(ui::WxId(33122), &menu);
  ASSERT_NE(item, nullptr);
  auto choose = [&] {
    wxCommandEvent chosen(wxEVT_MENU, item->GetId());
    chosen.SetEventObject(menu);
    frame->ProcessWindowEvent(chosen);
  };
  // Reachable from another device: a connection to the machine's own
  // network address on the web port.
  auto reachable = [&](int port) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket s(io);
    boost::system::error_code e;
    s.connect({boost::asio::ip::make_address(first, e), static_cast<unsigned short>(port)}, e);
    return !e;
  };
  // No: the loopback address only, and the web side stays closed to the network.
  nuvtest::Prompter().AnswerMessage(IDNO, "r\xC3\xA9seau");
  nuvtest::Prompter().AnswerMessage(IDOK, "http://localhost:");
  choose();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  duvodi::testrun::CLocalSurveyServer* server = app->GetTestRunServices().GetServer();
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(server->IsOpenToNetwork());
  if (!hosts.empty())
    EXPECT_FALSE(reachable(server->GetWebPort())) << "the web port listens on " << first;
  // Yes: started again on every address, and the machine's addresses are listed.
  nuvtest::Prompter().AnswerMessage(IDYES, "r\xC3\xA9seau");
  nuvtest::Prompter().AnswerMessage(IDOK, "http://" + first + ":");
  choose();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  const std::string text = nuvtest::Prompter().History().back().text;
  server = app->GetTestRunServices().GetServer();
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(server->IsOpenToNetwork());
  if (!hosts.empty()) EXPECT_TRUE(reachable(server->GetWebPort()));
  // Asked once: the next time the addresses come at once.
  nuvtest::Prompter().AnswerMessage(IDOK, "http://" + first + ":");
  choose();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  if (!hosts.empty()) {
    EXPECT_EQ(text, duvodi::testrun::StartUrlsForHosts(hosts, server->GetWebPort(),
                                                       server->GetSurveyName()));
  }
  EXPECT_EQ(text.find("127.0.0.1"), std::string::npos);
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
  ini.SetZelphiPath("");
  ini.SetSocketPort(3000);
  ini.SetWebPort(3500);
}

// A faulty routing is named before the test, and no test-run window opens.
TEST(TestRunCommand, AFaultyRoutingIsNamedAndTheTestDoesNotStart) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  const std::string sample = folder.File("cafe.qex");
  ASSERT_TRUE(
      duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
  CAppScope app;
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  for (CQuestionnaire* q : {app->GetMainQuestionnaire(), app->GetEditedQuestionnaire()}) {
    if (!q) continue;
    auto routing = std::make_unique<CFiltre>();
    routing->m_typeFiltre = 0;
    routing->m_codeQuestionArrivee = -1;
    routing->m_apres = false;  // never runs
    q->AddFiltre(std::move(routing));
    if (app->GetMainQuestionnaire() == app->GetEditedQuestionnaire()) break;
  }
  nuvtest::Prompter().AnswerMessage(IDOK, "quand le filtre doit s'ex");
  bool opened = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* dlg = dynamic_cast<duvodi::testrun::CHtmlRunDlg*>(w)) {
        opened = true;
        dlg->CloseWindow();
      }
  });
  watch.Start(100);
  wxMenu* menu = nullptr;
  wxMenuItem* item = app->GetMainFrame()->GetMenuBar()->FindItem(ui::WxId(32811), &menu);
  ASSERT_NE(item, nullptr);
  wxCommandEvent chosen(wxEVT_MENU, item->GetId());
  chosen.SetEventObject(menu);
  app->GetMainFrame()->ProcessWindowEvent(chosen);
  watch.Stop();
  EXPECT_FALSE(opened);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the routing's fault was not shown";
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
}

// The web test run's engines, on the server and in the local run, send their
// run-time errors and debug requests to the main frame.
TEST(TestRunCommand, TheTestEnginesReportToTheMainFrame) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CAppScope app;
  ASSERT_TRUE(app->InitInstance());
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  duvodi::CTestRunServices& services = app->GetTestRunServices();
  IMasqueDebugWindow* expected = frame;
  EXPECT_EQ(static_cast<duvodi::testrun::ITestServerHost&>(services).GetDebugWindow(), expected);
  EXPECT_EQ(services.GetLocalRunSettings().m_debugWindow, expected);
  app->ExitInstance();
  frame->Destroy();
}
