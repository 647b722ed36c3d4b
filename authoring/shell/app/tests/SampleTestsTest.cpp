// The coffee sample in the designer: its routings pass the check, so the
// fast-entry test and the web test start on it from the menu, in question
// mode and in routing mode (where the routing list's own check runs).
#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>

#include <wx/uiaction.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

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
#include "authoring/testrun/engine/tests/DrinkerPlan.h"
#include "platform/process/tests/Python.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "samples/CoffeeSurvey.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace {

// Drives the whole designer as a user would and reads the outcome from the interview engine, the
// local server and the recorded prompts. A test saves the sample to a temporary folder, opens it
// in a running application and queues its dialog answers before choosing the menu command, because
// the dialogs come up while that command is still under way. The web tests also need a timer,
// which finds the run window among the top-level windows, follows its interview and closes it so
// that the command can return. Settings changed for a web test are set again at its end.
constexpr unsigned kRoutingMode = 32846, kFastTest = 32847, kWebTest = 32811;

void Choose(duvodi::CMainFrame& frame, unsigned command) {
  duvodi::testing::ChooseFromBar(frame, command);
}

// Goes from the current slot to its question index, then to the shortcut. A position outside the
// answers, or a slot with a negative question index, gives an empty string, so the waits below can
// poll it at any moment of the interview.
std::string QuestionAt(const CMasqueSaisie& e) {
  const int slot = e.m_currentPosition;
  if (slot < 0 || slot >= e.GetNbreReponse()) return "";
  const int index = e.GetReponse(slot).GetQuestionIndex();
  return index < 0 ? "" : e.GetQuestionnaire()->GetQuestion(index).GetShortcut();
}

// Opens the sample, in routing mode when asked, and keys the first two
// answers into the fast-entry test started from the menu.
void FastTestOnTheSample(bool routingMode) {
  // Declared before the application, so it is destroyed after it and the sample's folder outlasts
  // the program that opened it.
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
  // Queued before the command is chosen: the handler runs inside Choose, and the locals it
  // captures by reference are read once Choose has returned.
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        opened = true;
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        // The reference form of the cast throws if another kind of window came up, so a wrong
        // dialog cannot pass as the form.
        auto& form = dynamic_cast<duvodi::CFastEntryDlg&>(window);
        CMasqueSaisie& e = *form.GetEngine();
        asked.push_back(QuestionAt(e));
        user.Type("1");  // a man
        // The key takes effect as events are pumped. Recording the position without this wait
        // could note SEXE twice.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return QuestionAt(e) == "AGE"; }, 3000));
        asked.push_back(QuestionAt(e));
        user.Type("30");
        // Waits for any question other than AGE instead of naming REGION, so a wrong successor
        // ends up in `asked` and shows in the final comparison instead of as a timeout.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return QuestionAt(e) != "AGE"; }, 3000));
        asked.push_back(QuestionAt(e));
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      duvodi::CFastEntryDlg::IDD);
  Choose(*frame, kFastTest);
  // No message stopped the test: the form opened and walked on.
  EXPECT_TRUE(opened);
  // An answer still queued here would mean that the form it was meant for never came.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(asked, (std::vector<std::string>{"SEXE", "AGE", "REGION"}));
  // Fetched before ExitInstance because the window is destroyed after it.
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
  // Node runs the companion script, which is found through the source folder, and the page needs a
  // web view. A non-zero result from the shell means that node could not be run.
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
  // Free ports keep the run clear of whatever already listens on the usual ones, 3000 and 3500,
  // which are set again at the end.
  ini.SetSocketPort(nuvtest::FreePort());
  ini.SetWebPort(nuvtest::FreePort());
  ini.SetScriptPath(folder.Path());
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  Choose(*frame, kRoutingMode);
  ASSERT_EQ(app->GetMode(), 1);
  // Screens are generated first: the sample has none.
  nuvtest::Prompter().AnswerMessage(IDYES);
  // -1 stands for no interview seen; `closed` makes the timer act once per opening.
  long shown = -1;
  bool closed = false;
  wxTimer watch;
  // Bounds the wait when no page comes: the timer then closes the window anyway, Choose returns,
  // and `shown` is left without a positive number, which fails the check below.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dlg = dynamic_cast<duvodi::testrun::CHtmlRunDlg*>(w);
      // Once a window has been closed, later ticks must neither overwrite `shown` nor close it a
      // second time.
      if (!dlg || closed) continue;
      if (dlg->GetCurrentInterview() > 0 || std::chrono::steady_clock::now() > deadline) {
        shown = dlg->GetCurrentInterview();
        closed = true;
        dlg->CloseWindow();
      }
    }
  });
  // The sample has versions: the test asks which; the short one is chosen
  // with the keyboard.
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
        // OK is clicked after the list has really moved from entry 0 to entry 1; a click sent
        // earlier could confirm the first version.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetSelection() == 1; }, 3000));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      duvodi::CVersionChoiceDlg::IDD);
  // Started just before the command, since its ticks have to arrive while Choose is still running.
  watch.Start(100);
  Choose(*frame, kWebTest);
  watch.Stop();
  EXPECT_TRUE(closed) << "the window did not open";
  EXPECT_GT(shown, 0) << "no page of the interview came";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(versions.size(), 2u);
  duvodi::testrun::CLocalSurveyServer* server = app->GetTestRunServices().GetServer();
  ASSERT_NE(server, nullptr);
  // Reads the version inside the server's callback. The -1 stays if the callback is not run for
  // that number, and so matches no expected version.
  auto versionOf = [&](long number) {
    std::int32_t version = -1;
    server->WithInterview(number, [&](CMasqueSaisie& m) { version = m.GetVersion(); });
    return version;
  };
  EXPECT_EQ(versionOf(shown), nuvsample::kVersionShort);
  // The test opened again asks again, the last choice selected: OK keeps it.
  int selectedAgain = -1;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<duvodi::CVersionChoiceDlg&>(window);
        selectedAgain = dialog.Item<wxListBox>(duvodi::CVersionChoiceDlg::IDC_VERSIONS)->GetSelection();
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      duvodi::CVersionChoiceDlg::IDD);
  // Both variables are reset before the timer restarts: with `closed` still true the second window
  // would be ignored and never closed. The first number is kept to tell the new interview from the
  // old one.
  const long first = shown;
  closed = false;
  shown = -1;
  watch.Start(100);
  Choose(*frame, kWebTest);
  watch.Stop();
  EXPECT_TRUE(closed) << "the window did not open again";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(selectedAgain, 1);
  // The deadline still counts from the first opening, so the second window may be closed before a
  // new interview shows. The version is compared only when a new number was seen.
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

namespace {

// The version dialog answered with the keys: the entry selected when it
// opened is kept in `selected`, then `target` is reached with the arrows
// and OK clicked; a picture named `picture` as it opened, or once it shows
// the target.
void AnswerVersion(int target, int& selected, const std::string& picture, bool pictureAtOpening) {
  // The handler runs after this function has returned, so the target and the picture's settings
  // are captured by copy. `selected` is captured by reference and must stay alive in the caller
  // until the dialog has been answered.
  nuvtest::Prompter().AnswerDialog(
      [&selected, target, picture, pictureAtOpening](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<duvodi::CVersionChoiceDlg&>(window);
        auto* list = dialog.Item<wxListBox>(duvodi::CVersionChoiceDlg::IDC_VERSIONS);
        ASSERT_NE(list, nullptr);
        selected = list->GetSelection();
        if (pictureAtOpening) nuvtest::KeepPicture(*dialog.GetSafeHwnd(), picture);
        list->SetFocus();
        // One arrow per turn, chosen from the current entry: from 0 to target 1 it is one Down,
        // from 1 to target 0 one Up. Waiting for the selection to change stops a second key from
        // being sent while the first is still pending, which would overshoot. A key without effect
        // ends the handler through the assertion.
        while (list->GetSelection() != target) {
          const int before = list->GetSelection();
          user.Key(before < target ? WXK_DOWN : WXK_UP);
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetSelection() != before; }, 3000));
        }
        if (!pictureAtOpening) nuvtest::KeepPicture(*dialog.GetSafeHwnd(), picture);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      duvodi::CVersionChoiceDlg::IDD);
}

// Python's client walks a drinker's interview in `version` to the final
// page (fixtures/web_walk.py of the test-run engine reads every page with
// html.parser); its output, one line a page.
std::string WalkOnServer(duvodi::testrun::CLocalSurveyServer& server, const std::string& planPath) {
  // Error output is folded into the normal output, so a client that breaks down leaves its message
  // in the text the test prints.
  const std::string command = "'" + nuvtest::PythonWith("html.parser") + "' '" + nuvtest::SourceDir() +
                              "authoring/testrun/engine/tests/fixtures/web_walk.py' " +
                              std::to_string(server.GetWebPort()) + " '" + planPath + "' 2>&1";
  std::string out;
  // Reads until the client closes its output, which blocks the caller for the whole walk; hence
  // the separate thread in the test below. If the pipe cannot be opened the result is empty, and
  // the search for the final page fails on it.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Whether the oracle's interview asked the question `shortcut`.
bool AskedIn(const CMasqueSaisie& oracle, const std::string& shortcut) {
  // The index is tested first, so a slot without a question is never looked up, and answers that
  // are not of a readable type are passed over.
  for (int s = 0; s < oracle.GetNbreReponse(); ++s)
    if (oracle.GetReponse(s).GetQuestionIndex() >= 0 && oracle.GetReponse(s).EstTypeReponseLisible() &&
        drinkerplan::QuestionAt(oracle, s).GetShortcut() == shortcut)
      return true;
  return false;
}

}  // namespace

// The web test's version chosen again without reopening the questionnaire:
// the short one as the test opens, then, from the test window's "new
// interview", the full one, the short one selected there as the last
// choice. While each version holds, a Python client walks a drinker's
// interview of the server to the final page: the image statements and the
// full-only questions only in the full version.
TEST(SampleTests, TheWebTestsVersionIsChosenAgainFromItsWindow) {
  if (!nuvtest::HasDisplay() || nuvtest::SourceDir().empty() ||
      std::system("node --version > /dev/null 2>&1") != 0 ||
      !duvodi::testrun::CHtmlBrowserView::IsAvailable() || nuvtest::PythonWith("html.parser").empty())
    GTEST_SKIP() << "no display, node, web view or Python";
  nuvtest::CTempFolder folder;
  const std::string sample = folder.File("cafe.qex");
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToExchangeFormat(sample, folder.File("none/")));
  // The oracle's interviews and the client's plans, one per version.
  CQuestionnaire oracleQ(*nuvsample::MakeCoffeeSurvey());
  oracleQ.PreparerSaisie();
  // Both oracles point to the one prepared questionnaire, which is declared before them and so
  // outlives them. It is built apart from the one the application loads from the file.
  CMasqueSaisie shortOracle(&oracleQ), fullOracle(&oracleQ);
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
  nuvtest::Prompter().AnswerMessage(IDYES);  // screens generated first
  // -1 means that the dialog never opened; the entries themselves count from 0.
  int openedWith = -1, askedWith = -1;
  // Entry 1 is the short version. The second dialog's answer is queued later, just before the
  // click that brings it up.
  AnswerVersion(1, openedWith, "duvodi-web-test-version-short", false);
  // The window's interviews and what the client walked, by version.
  struct SStep {
    // `walk` is filled by the walker thread and read after that thread has been joined; the other
    // two fields are set from the timer.
    long interview = -1;
    std::int32_t version = -1;
    std::string walk;
  };
  SStep shortStep, fullStep;
  // The stages run in this order, and a tick makes at most one move. A stage whose condition does
  // not hold yet is simply tried again on the next tick.
  enum class EStage { WaitShort, WalkShort, WaitFull, WalkFull, Done } stage = EStage::WaitShort;
  std::thread walker;
  // Set by the walker as its last act, after the output is stored, so the timer can poll it
  // without blocking the interface.
  std::atomic<bool> walked{false};
  bool closed = false;
  wxTimer watch;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  auto versionOf = [&](long number) {
    std::int32_t version = -1;
    if (auto* server = app->GetTestRunServices().GetServer())
      server->WithInterview(number, [&](CMasqueSaisie& m) { version = m.GetVersion(); });
    return version;
  };
  // The previous walker must have been joined before this is called: assigning to a std::thread
  // that is still joinable ends the program.
  auto startWalk = [&](CMasqueSaisie& oracle, std::int32_t version, std::string& out) {
    duvodi::testrun::CLocalSurveyServer* server = app->GetTestRunServices().GetServer();
    const drinkerplan::SDrinkerPlan plan = drinkerplan::MakeDrinkerPlan(oracle, version, server->GetSurveyName());
    const std::string path = folder.File("plan" + std::to_string(version) + ".json");
    // The temporary stream is closed at the end of this statement, so the plan is complete on disk
    // before the client starts.
    std::ofstream(path, std::ios::binary) << plan.m_json;
    // Cleared before the thread starts. Left true from the short walk, it would end the full walk
    // at once; cleared afterwards, it could wipe out the new thread's signal.
    walked = false;
    // The path is copied because it is local to this lambda, while `walked` and the output belong
    // to the test and last until the join.
    walker = std::thread([&walked, &out, server, path] {
      out = WalkOnServer(*server, path);
      walked = true;
    });
  };
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    duvodi::testrun::CHtmlRunDlg* dlg = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<duvodi::testrun::CHtmlRunDlg*>(w); d && d->IsShown()) dlg = d;
    if (!dlg || closed) return;
    const bool late = std::chrono::steady_clock::now() > deadline;
    switch (stage) {
      case EStage::WaitShort:
        if (dlg->GetCurrentInterview() <= 0) break;
        shortStep.interview = dlg->GetCurrentInterview();
        shortStep.version = versionOf(shortStep.interview);
        startWalk(shortOracle, nuvsample::kVersionShort, shortStep.walk);
        stage = EStage::WalkShort;
        break;
      case EStage::WalkShort: {
        if (!walked) break;
        walker.join();
        // "Nouvelle interview", clicked: the version is asked again.
        AnswerVersion(0, askedWith, "duvodi-web-test-version-again", true);
        wxWindow* button = dlg->FindWindow(duvodi::testrun::CHtmlRunDlg::kNewInterview);
        // The middle of the button in screen coordinates: a left edge of 100 and a width of 80
        // give 140.
        const wxRect r = button->GetScreenRect();
        wxUIActionSimulator user;
        user.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        // Lets the pointer's move be handled before the click is sent.
        nuvtest::PumpRounds(5);
        user.MouseClick();
        stage = EStage::WaitFull;
        break;
      }
      case EStage::WaitFull:
        // The window may still report the short interview after the click, so a positive number is
        // not enough: it must also be a different one.
        if (dlg->GetCurrentInterview() <= 0 || dlg->GetCurrentInterview() == shortStep.interview) break;
        fullStep.interview = dlg->GetCurrentInterview();
        fullStep.version = versionOf(fullStep.interview);
        startWalk(fullOracle, nuvsample::kVersionFull, fullStep.walk);
        stage = EStage::WalkFull;
        break;
      case EStage::WalkFull:
        if (!walked) break;
        walker.join();
        stage = EStage::Done;
        break;
      case EStage::Done:
        break;
    }
    // Past the deadline a waiting stage closes the window, and the stage check then fails. A walk
    // under way is left to finish, because its thread is still talking to the server and has to be
    // joined.
    if (stage == EStage::Done || (late && stage != EStage::WalkShort && stage != EStage::WalkFull)) {
      closed = true;
      dlg->CloseWindow();
    }
  });
  watch.Start(100);
  // Ecrans › Visualiser l'écran en HTML, chosen with the pointer.
  if (!nuvtest::CMenuUser().ChooseMenuId(*frame, ui::WxId(kWebTest))) closed = true;
  watch.Stop();
  // Covers a window that went away during a walk: destroying a thread that is still joinable would
  // end the program.
  if (walker.joinable()) walker.join();
  EXPECT_TRUE(closed) << "the window did not open";
  EXPECT_EQ(stage, EStage::Done) << "the test stopped before both walks";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(openedWith, 0) << "the test opens on the first version";
  EXPECT_EQ(askedWith, 1) << "the window asks with the last choice selected";
  EXPECT_EQ(shortStep.version, nuvsample::kVersionShort);
  EXPECT_EQ(fullStep.version, nuvsample::kVersionFull);
  // Ties each walk to the oracle whose plan it followed; the members are references, so the steps
  // and interviews are not copied.
  struct SCase {
    const SStep& step;
    const CMasqueSaisie& oracle;
    bool full;
  } cases[] = {{shortStep, shortOracle, false}, {fullStep, fullOracle, true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.full ? "full" : "short");
    EXPECT_NE(c.step.walk.find("FINAL "), std::string::npos) << c.step.walk;
    EXPECT_EQ(c.step.walk.find("FAULT"), std::string::npos) << c.step.walk;
    const std::set<std::string> shown = drinkerplan::ShownQuestions(c.step.walk, c.oracle);
    EXPECT_GT(shown.size(), 20u);
    for (const char* image : {"IMG1", "IMG2", "IMG3", "IMG4", "IMG5", "IMG6", "IMG7", "IMG8"})
      EXPECT_EQ(shown.count(image), c.full ? 1u : 0u) << image;
    // The full-only questions: in the full version those the drinker's
    // answers lead to (a machine's descaling only with a machine).
    int fullOnlyShown = 0;
    // In the short version `asked` is false for all three, so none may appear. In the full version
    // the oracle decides: if its answers did not lead to DETARTRAGE, the client must not have seen
    // it either.
    for (const char* only : {"CLASSEMENT", "DETARTRAGE", "DERNIERACHAT"}) {
      const bool asked = c.full && AskedIn(c.oracle, only);
      EXPECT_EQ(shown.count(only), asked ? 1u : 0u) << only;
      fullOnlyShown += asked ? 1 : 0;
    }
    // Agreement alone would also hold if the oracle and the client both skipped all three, so at
    // least two must really have been shown.
    if (c.full) EXPECT_GE(fullOnlyShown, 2);
  }
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
  ini.SetZelphiPath("");
  ini.SetSocketPort(3000);
  ini.SetWebPort(3500);
  ini.SetScriptPath("");
}
