// Command 32811 from the menu: the test-run window over the sample, run by
// our companion engine, closed by the user; the server stays for the next run.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <boost/asio.hpp>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "authoring/scripts/DebugDialogs.h"
#include "authoring/scripts/ScriptView.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/testrun/browser/HtmlBrowserView.h"
#include "authoring/testrun/browser/HtmlEmulatorCtrl.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/engine/DeviceAddresses.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/files/Files.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace {

// The sample saved in `folder` and opened in a started designer.
bool OpenSample(CAppScope& app, nuvtest::CTempFolder& folder) {
  const std::string sample = folder.File("cafe.qex");
  return duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")) &&
         app->InitInstance() && app->OpenQuestionnaire(sample, false);
}

}  // namespace

TEST(TestRunCommand, TheMenuCommandRunsTheSampleInTheTestRunWindow) {
  if (!nuvtest::HasDisplay() || nuvtest::SourceDir().empty() ||
      std::system("node --version > /dev/null 2>&1") != 0 ||
      !duvodi::testrun::CHtmlBrowserView::IsAvailable())
    GTEST_SKIP() << "no display, node or web view";
  nuvtest::CTempFolder folder;
  CAppScope app;
  ASSERT_TRUE(OpenSample(app, folder));
  duvodi::CIniFile ini;
  ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
  ini.SetSocketPort(nuvtest::FreePort());
  ini.SetWebPort(nuvtest::FreePort());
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
  duvodi::testing::ChooseFromBar(*frame, 32811);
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
  CAppScope app;
  ASSERT_TRUE(OpenSample(app, folder));
  duvodi::CIniFile ini;
  ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
  ini.SetSocketPort(nuvtest::FreePort());
  ini.SetWebPort(nuvtest::FreePort());
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  const std::vector<std::string> hosts = duvodi::testrun::ListLocalAddresses();
  const std::string first = hosts.empty() ? "localhost" : hosts.front();
  auto choose = [&] { duvodi::testing::ChooseFromBar(*frame, 33122); };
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
  CAppScope app;
  ASSERT_TRUE(OpenSample(app, folder));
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
  duvodi::testing::ChooseFromBar(*app->GetMainFrame(), 32811);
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

namespace {

std::string PageText(duvodi::testrun::CHtmlRunDlg& dlg) {
  wxString text;
  wxWebView* view = dlg.GetHost()->GetView()->GetWebView();
  if (view) view->RunScript("document.body ? document.body.innerHTML : ''", &text);
  return std::string(text.utf8_str());
}

// The sample in the web test run, with a routing after FREQ whose condition
// is `script`; the run window is driven by `step`, called every 100 ms
// until it answers true.
struct SWebRun {
  nuvtest::CTempFolder folder;
  CAppScope app;
  duvodi::CIniFile ini;
  duvodi::CMainFrame* frame = nullptr;

  bool Open(const std::string& script, bool debug) {
    if (!OpenSample(app, folder)) return false;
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
    ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
    ini.SetSocketPort(nuvtest::FreePort());
    ini.SetWebPort(nuvtest::FreePort());
    ini.SetScriptPath(folder.Path());
    ini.SetEnforceMandatory(false);
    if (app->GetEditedQuestionnaire()->GetNbreEcran() == 0)
      nuvtest::Prompter().AnswerMessage(IDYES);
    return frame != nullptr;
  }
  ~SWebRun() {
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
    ini.SetZelphiPath("");
    ini.SetSocketPort(3000);
    ini.SetWebPort(3500);
    ini.SetScriptPath("");
    ini.SetEnforceMandatory(true);
  }
  duvodi::testrun::CLocalSurveyServer* Server() { return app->GetTestRunServices().GetServer(); }
  int Position(long interview) {
    int at = -1;
    if (Server())
      Server()->WithInterview(interview, [&](CMasqueSaisie& m) { at = m.m_currentPosition; });
    return at;
  }
  bool AnswerFreqAndGoOn(duvodi::testrun::CHtmlRunDlg& dlg, long& interview, int& position);

  // Command 32811; `step` acts on the run window until it answers true,
  // never while a dialog over it runs its own loop (the window could not
  // end its modal loop from there).
  void Run(const std::function<bool(duvodi::testrun::CHtmlRunDlg&)>& step) {
    wxTimer watch;
    bool busy = false;
    wxEventLoopBase* runLoop = nullptr;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (busy) return;
      busy = true;
      for (wxWindow* w : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<duvodi::testrun::CHtmlRunDlg*>(w); dlg && dlg->IsModal()) {
          if (!runLoop) runLoop = wxEventLoopBase::GetActive();
          if (wxEventLoopBase::GetActive() == runLoop && step(*dlg)) watch.Stop();
        }
      busy = false;
    });
    watch.Start(100);
    duvodi::testing::ChooseFromBar(*frame, 32811);
    watch.Stop();
  }
};

// FREQ's first response ticked in the page, then ">>" pressed; `interview`
// and `position` say where the interview stood before.
bool SWebRun::AnswerFreqAndGoOn(duvodi::testrun::CHtmlRunDlg& dlg, long& interview, int& position) {
  const long shown = dlg.GetCurrentInterview();
  const int at = shown > 0 ? Position(shown) : -1;
  if (at < 0 || PageText(dlg).find("nuvpos") == std::string::npos) return false;
  wxString ticked;
  dlg.GetHost()->GetView()->GetWebView()->RunScript(
      "var i = document.querySelector('input[type=radio],input[type=checkbox]');"
      "if (i) { i.checked = true; 'yes'; } else { 'no'; }",
      &ticked);
  if (ticked != "yes") return false;
  wxWindow* next = dlg.FindWindow(duvodi::testrun::CHtmlRunDlg::kNext);
  if (!next) return false;
  wxUIActionSimulator user;
  const wxRect r = next->GetScreenRect();
  user.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  nuvtest::PumpRounds(5);
  interview = shown;
  position = at;
  user.MouseClick();
  return true;
}

}  // namespace

// A routing script failing at run time on the server thread: "Erreur
// d'execution" shows the script with exactly the faulty part selected, and
// the interview goes on past the failed condition.
TEST(TestRunCommand, ARoutingScriptFailingInTheWebRunShowsItsRunTimeError) {
  if (!nuvtest::HasDisplay() || nuvtest::SourceDir().empty() ||
      std::system("node --version > /dev/null 2>&1") != 0 ||
      !duvodi::testrun::CHtmlBrowserView::IsAvailable())
    GTEST_SKIP() << "no display, node or web view";
  SWebRun t;
  ASSERT_TRUE(t.Open("Dim z = 0\r\n1 / z > 0", false));
  std::string title, selected, message;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<duvodi::scripts::CMasqueRuntimeErrorDlg&>(user.Dialog());
        title = dialog.Title();
        selected = dialog.View()->GetSelectedText().utf8_string();
        message = dialog.GetDlgItemText(1296);
        EXPECT_TRUE(user.Click(IDOK));
        user.WaitClosed();
      },
      333);
  long interview = -1;
  int first = -1, after = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  t.Run([&](duvodi::testrun::CHtmlRunDlg& dlg) {
    if (std::chrono::steady_clock::now() > deadline) {
      dlg.CloseWindow();
      return true;
    }
    if (interview < 0) {
      if (!t.AnswerFreqAndGoOn(dlg, interview, first)) return false;
      return false;
    }
    after = t.Position(interview);
    if (title.empty() || after == first) return false;
    dlg.CloseWindow();
    return true;
  });
  EXPECT_EQ(title, "Erreur d'execution");
  EXPECT_EQ(selected, "/");
  EXPECT_EQ(message, "Vous ne pouvez pas diviser ces valeurs");
  EXPECT_GT(after, first) << "the interview did not go on";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// A routing to debug on the fly, run on the server thread, opens "Debugger un
// script" on this thread while the server waits; the run window's own calls
// do not wait meanwhile, and unticking "Continuer à debugger ce filtre"
// reaches the edited questionnaire.
TEST(TestRunCommand, ARoutingToDebugInTheWebRunOpensTheDebuggerWhileTheServerWaits) {
  if (!nuvtest::HasDisplay() || nuvtest::SourceDir().empty() ||
      std::system("node --version > /dev/null 2>&1") != 0 ||
      !duvodi::testrun::CHtmlBrowserView::IsAvailable())
    GTEST_SKIP() << "no display, node or web view";
  SWebRun t;
  ASSERT_TRUE(t.Open("1 > 2", true));
  duvodi::testrun::CHtmlRunDlg* run = nullptr;
  long interview = -1;
  int first = -1;
  std::string title, shown;
  int stepped = 0;
  bool lockFree = false;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& debugger = static_cast<duvodi::scripts::CMasqueDebugDlg&>(user.Dialog());
        title = debugger.Title();
        shown = debugger.View()->GetScriptText();
        // The server thread holds its interview: asking for it does not wait.
        const auto asked = std::chrono::steady_clock::now();
        lockFree = !t.Server()->WithInterview(interview, [](CMasqueSaisie&) {}) &&
                   std::chrono::steady_clock::now() - asked < std::chrono::seconds(1);
        if (run) run->RefreshInterviewList();
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return debugger.GetDlgItem(1094)->IsEnabled(); }));
        EXPECT_TRUE(user.Click(1094));  // "Pas-à-pas"
        stepped = debugger.CurrentToken();
        EXPECT_TRUE(user.Click(1043));
        EXPECT_TRUE(user.Click(IDCANCEL));
        user.WaitClosed();
      },
      325);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  t.Run([&](duvodi::testrun::CHtmlRunDlg& dlg) {
    run = &dlg;
    if (std::chrono::steady_clock::now() > deadline) {
      dlg.CloseWindow();
      return true;
    }
    if (interview < 0) {
      t.AnswerFreqAndGoOn(dlg, interview, first);
      return false;
    }
    if (title.empty() || t.Position(interview) <= first) return false;
    dlg.CloseWindow();
    return true;
  });
  EXPECT_EQ(title, "Debugger un script");
  EXPECT_EQ(shown, "1 > 2");
  EXPECT_EQ(stepped, 1) << "one step, one token";
  EXPECT_TRUE(lockFree);
  // The server thread went on once the debugger closed.
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return t.Position(interview) > first; }, 20000));
  CQuestionnaire* edited = t.app->GetEditedQuestionnaire();
  EXPECT_FALSE(edited->GetFiltre(edited->GetNbreFiltre() - 1).m_debugCondition);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// While the engine starts, the windows are served; a window that asks for
// the server then gets none, so the failed start runs one engine and is told
// once. Its engine here runs a moment and never says it is ready.
TEST(TestRunCommand, AServerAskedForWhileTheEngineStartsGetsNoneAndNoSecondEngine) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  CAppScope app;
  ASSERT_TRUE(OpenSample(app, folder));
  const std::string engine = folder.File("engine.sh");
  ASSERT_TRUE(platform::files::WriteFileAtomic(engine, "sleep 1\n"));
  duvodi::CIniFile ini;
  const std::string node = ini.GetNodeJSPath();
  ini.SetNodeJSPath("/bin/sh");
  ini.SetZelphiPath(engine);
  ini.SetSocketPort(nuvtest::FreePort());
  ini.SetWebPort(nuvtest::FreePort());
  // The failed start's message and the bridge's own, in either order.
  nuvtest::Prompter().AnswerMessage(IDOK);
  nuvtest::Prompter().AnswerMessage(IDOK);
  duvodi::CTestRunServices& services = app->GetTestRunServices();
  bool asked = false;
  duvodi::testrun::CLocalSurveyServer* meanwhile = nullptr;
  app->CallAfter([&] {
    meanwhile = services.StartTestServer();
    asked = true;
  });
  EXPECT_EQ(services.StartTestServer(), nullptr);
  EXPECT_TRUE(asked) << "no window was served while the engine started";
  EXPECT_EQ(meanwhile, nullptr);
  auto told = [](const std::string& part) {
    int n = 0;
    for (const auto& shown : nuvtest::Prompter().History())
      n += shown.kind == platform::ui::CTestPrompter::Kind::Message && shown.text.find(part) != std::string::npos;
    return n;
  };
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return told("The engine stopped") > 0; }, 30000));
  nuvtest::PumpRounds();
  EXPECT_EQ(told("Could not connect to Zelphi node app!"), 1);
  EXPECT_EQ(told("The engine stopped"), 1);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
  ini.SetNodeJSPath(node);
  ini.SetZelphiPath("");
  ini.SetSocketPort(3000);
  ini.SetWebPort(3500);
}
