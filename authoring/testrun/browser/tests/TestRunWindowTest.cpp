// The test-run window, the browser host and the preview under Xvfb, with
// a real local survey web server and our companion engine behind them.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "TestRunFixture.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/MasqueGotoDlg.h"
#include "authoring/testrun/browser/HtmlCodeView.h"
#include "authoring/testrun/browser/HtmlEmulatorCtrl.h"
#include "authoring/scripts/DebugDialogs.h"
#include "authoring/scripts/ScriptView.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/browser/PreviewView.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi::testrun;
using namespace testrun_test;

namespace {

// The application's two faces: the server's host (page requests handed to
// this, the user-interface, thread) and the window's host.
class WindowHost : public ITestServerHost, public ITestRunHost {
 public:
  // Its questions allow "no answer": pages sent on empty go on.
  WindowHost() : m_source(MakeScreenSurvey()) {
    for (int i = 0; i < m_source->GetNbreQuestion(); ++i) m_source->GetAdrQuestion(i)->m_allowDK = true;
  }
  ~WindowHost() override {
    // No page request comes once the bridge is gone; the posted ones run now,
    // while this host still stands.
    m_server.reset();
    wxTheApp->ProcessPendingEvents();
  }
  std::unique_ptr<CQuestionnaire> MakeTestQuestionnaire() override {
    // Each run gets its own copy, so answers given in a test never reach m_source.
    return std::make_unique<CQuestionnaire>(*m_source);
  }
  // Incremented before it is returned, so the first interview is 1. The tests rely on that when
  // they wait for a number above 0.
  int GetNextTestInterviewNumber() override { return ++m_counter; }
  void PostUiRequest(int id, int number) override {
    // m_server is tested when the queued call runs, not when it is posted, because the server may
    // have been reset in between.
    wxTheApp->CallAfter([this, id, number] {
      if (m_server) m_server->HandleUiRequest(id, number);
    });
  }
  void ReportError(const std::string& message) override {
    // Queued like the page requests, so m_errors is filled from the event loop, where the tests
    // also read it.
    wxTheApp->CallAfter([this, message] { m_errors.push_back(message); });
  }
  bool GetEnforceMandatory() override { return false; }
  CLocalSurveyServer* StartTestServer() override {
    // A running server is returned before m_allowServer is looked at. Clearing the flag alone
    // therefore does not take the server away; a test must reset m_server as well.
    if (m_server) return m_server.get();
    if (!m_allowServer) return nullptr;
    m_server = std::make_unique<CLocalSurveyServer>(*this);
    SEngineSettings settings;
    settings.m_scriptPath = CompanionScript();
    settings.m_socketPort = nuvtest::FreePort();
    settings.m_webPort = nuvtest::FreePort();
    // Start is given a callback that pumps events, so the user interface stays alive while it
    // waits. A failed start resets the pointer, and callers then see null, the same as when no
    // server is allowed.
    if (!m_server->Start(m_temp.Path(), m_temp.Path(), settings, [] { wxTheApp->Yield(true); }))
      m_server.reset();
    return m_server.get();
  }
  std::vector<std::string> GetExternalBrowsers() override { return {"Echo,/bin/true", "no comma"}; }
  std::string GetScriptPath() override { return m_temp.Path(); }
  SLocalRunSettings GetLocalRunSettings() override {
    const std::string engine = CompanionScript();
    // The folder keeps its final slash. Without any slash find_last_of gives npos, npos + 1 wraps
    // to 0, and the folder is empty.
    return {m_temp.Path() + "/", engine.substr(0, engine.find_last_of('/') + 1), false, nullptr, ""};
  }
  void EditFileAndNotify(const std::string& path, std::function<void()> edited) override {
    m_edited = path;
    // Called at once, as if the user had saved and closed the editor, so the caller has handled
    // the edit by the time this returns.
    edited();
  }
  nuvtest::CTempFolder m_temp;
  std::unique_ptr<CQuestionnaire> m_source;
  std::unique_ptr<CLocalSurveyServer> m_server;
  std::vector<std::string> m_errors;
  std::string m_edited;
  bool m_allowServer = true;
  int m_counter = 0;
};

// WebKit draws without compositing on the test display, so a screen grab shows the page.
const bool kNoCompositing = setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0) == 0;

// Missing any of these skips the test instead of failing it: a display for the windows, node for
// the companion script, and a web view for the pages.
bool Usable() { return nuvtest::HasDisplay() && HaveNode() && CHtmlBrowserView::IsAvailable(); }

void KeepScreenshot(wxWindow& window, const std::string& name) {
  // Pending paints must run first: what is copied is the screen itself, so a window not yet drawn
  // would give an old picture.
  nuvtest::PumpRounds(30);
  wxRect rect = window.GetScreenRect();
  wxBitmap shot(rect.width, rect.height, 24);
  {
    // The inner block ends the memory DC before the bitmap is converted; a bitmap should not be
    // read while it is still selected into a DC.
    wxScreenDC screen;
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  // wxImage keeps one global list of handlers and owns what is added, so the PNG handler is added
  // once and not deleted here.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (folder && *folder)
    shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"),
                                   wxBITMAP_TYPE_PNG);
}

std::string PageText(CHtmlBrowserView& view) {
  wxString text;
  // Without a web view, or before the document has a body, the text stays empty. Callers can
  // therefore poll this while a page loads and simply find nothing.
  if (view.GetWebView())
    view.GetWebView()->RunScript("document.body ? document.body.innerHTML : ''", &text);
  return std::string(text.utf8_str());
}

// The page of the interview's position is shown, its post script in place.
bool ShowsPageOf(CHtmlRunDlg& dlg, const CMasqueSaisie& m) {
  const std::string text = PageText(*dlg.GetHost()->GetView());
  // Three conditions, because each alone can be true too early: the view may be idle on the
  // previous page, and the interview's position moves before the new page is loaded. The hidden
  // Position field ties the page to the interview, and "kvmsg_" shows that its script is there to
  // send the answers.
  return !dlg.GetHost()->GetView()->IsBusy() && text.find("kvmsg_") != std::string::npos &&
         text.find("name=\"Position\" value=\"" + std::to_string(m.m_currentPosition) + "\"") !=
             std::string::npos;
}

TEST(TestRunWindow, WithoutAServerTheWindowRunsTheInterviewOverPageFilesToItsEnd) {
  if (!Usable()) GTEST_SKIP() << "no display, node or web view";
  WindowHost host;
  host.m_allowServer = false;
  // The marker text lets the end of the test recognise the final page.
  host.m_source->GetInternetOptions().SetFinalPage("<h2 id=\"fin\">Merci beaucoup</h2>");
  auto* dlg = new CHtmlRunDlg(nullptr, host);
  dlg->SetSize(1000, 700);
  dlg->Show();
  // detection.js measures the browser and sends the identity as a page message.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return dlg->GetCurrentInterview() > 0; }, 20000))
      << "no page of the local interview";
  ASSERT_NE(dlg->GetLocalRun(), nullptr);
  CMasqueSaisie& m = *dlg->GetLocalRun()->GetInterview();
  // "Mozilla" comes from the browser's own user agent, so finding it shows that the measured
  // identity reached the interview.
  EXPECT_NE(m.GetWebIdentity().find("Mozilla"), std::string::npos) << m.GetWebIdentity();
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return PageText(*dlg->GetHost()->GetView()).find("nuvpos") != std::string::npos; },
      10000));
  // Taken before any press: the Previous check below must come back to exactly this position.
  const int first = m.m_currentPosition;
  // The first page answered, as a user would, so that Previous has a page to come back to.
  dlg->GetHost()->ExecScript(
      "var seen = {}; var all = document.querySelectorAll('input, textarea, select');"
      "for (var i = 0; i < all.length; ++i) { var e = all[i], t = (e.type || '').toLowerCase();"
      "  if (t === 'radio' || t === 'checkbox') { if (!seen[e.name]) e.checked = seen[e.name] = true; }"
      "  else if (e.tagName === 'SELECT') e.selectedIndex = 0;"
      "  else if (t === 'text' || e.tagName === 'TEXTAREA') e.value = '5'; }");
  // The window's Next posts the page file's form; each page moves the interview on.
  nuvtest::Prompter().AnswerMessage(IDNO, "Ce questionnaire est compl");
  int presses = 0;
  bool wentBack = false;
  // The loop ends when the first message box has been shown. The limit of 30 is there so that an
  // interview that never completes fails the test instead of hanging it.
  for (; presses < 30 && nuvtest::Prompter().History().empty(); ++presses) {
    // The page file's path changes when a new page is written, so the old one is kept to tell a
    // new page from the one still shown.
    const std::string path = dlg->GetLocalRun()->GetPagePath();
    wxCommandEvent next(wxEVT_BUTTON, CHtmlRunDlg::kNext);
    dlg->GetEventHandler()->ProcessEvent(next);
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] {
          // Two ways forward: the last press brings the closing message and no new page, the
          // others bring a page. The history is looked at first, which spares the script call once
          // the interview is over.
          return !nuvtest::Prompter().History().empty() ||
                 (dlg->GetLocalRun()->GetPagePath() != path && ShowsPageOf(*dlg, m));
        },
        10000))
        << "press " << presses << " did not move on";
    // Going back is tried once, after the first press. The next press then repeats the first page,
    // which is why the total is one more than the number of pages.
    if (!wentBack) {
      wentBack = true;
      EXPECT_GT(m.m_currentPosition, first);
      // The window's Previous comes back to the first page.
      wxCommandEvent previous(wxEVT_BUTTON, CHtmlRunDlg::kPrevious);
      dlg->GetEventHandler()->ProcessEvent(previous);
      ASSERT_TRUE(nuvtest::PumpUntil(
          [&] { return m.m_currentPosition == first && ShowsPageOf(*dlg, m); }, 10000))
          << "back at " << m.m_currentPosition << ", not " << first;
    }
  }
  ASSERT_EQ(nuvtest::Prompter().History().size(), 1u) << "the end asks to start again";
  EXPECT_TRUE(m.IsCompleted());
  EXPECT_EQ(presses, 14) << "13 pages, and the first one twice";
  // The message was answered with No, so the window does not start again and stays on the closing
  // page.
  EXPECT_TRUE(nuvtest::PumpUntil(
      [&] {
        return PageText(*dlg->GetHost()->GetView()).find("Merci beaucoup") != std::string::npos;
      },
      10000))
      << "the window ends on the final page";
  // Destroy only schedules the deletion of a top-level window. The rounds let it happen while
  // `host`, which the window refers to, still exists.
  dlg->Destroy();
  nuvtest::PumpRounds(5);
}

// The go-to dialog picks `position` in its list and is confirmed with Enter.
void AnswerGoTo(int position, bool& sawCurrent, int current) {
  // Only queued here: the answer runs when the dialog opens, so `sawCurrent` must outlive the
  // button press that follows. The other two values are copied.
  nuvtest::Prompter().AnswerDialog(
      [&sawCurrent, position, current](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<duvodi::CMasqueGotoDlg&>(user.Dialog());
        duvodi::CFastEntryList& list = *dialog.GetList();
        // Read before the selection is changed below, otherwise it would report the target and not
        // the row the dialog opened on.
        sawCurrent = list.SlotOfRow(list.SelectedRow()) == current;
        // Rows and positions are numbered separately; a negative row means that the list does not
        // show this position.
        const long row = list.RowOfSlot(position);
        ASSERT_GE(row, 0);
        list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        user.Key(WXK_RETURN);
        // If Enter does not close the dialog it is ended by hand, since its modal loop would
        // otherwise keep the test waiting.
        if (!user.WaitClosed()) dialog.End(IDCANCEL);
      },
      duvodi::CMasqueGotoDlg::IDD);
}

TEST(TestRunWindow, GoToMovesTheLocalInterviewBackAndForwardAndShowsItsPage) {
  if (!Usable()) GTEST_SKIP() << "no display, node or web view";
  WindowHost host;
  host.m_allowServer = false;
  auto* dlg = new CHtmlRunDlg(nullptr, host);
  dlg->SetSize(1000, 700);
  dlg->Show();
  // Checked before the first page has arrived: the button does not wait for an interview.
  ASSERT_TRUE(dlg->FindWindow(CHtmlRunDlg::kGoTo)->IsEnabled());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return dlg->GetCurrentInterview() > 0; }, 20000));
  CMasqueSaisie& m = *dlg->GetLocalRun()->GetInterview();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return ShowsPageOf(*dlg, m); }, 10000));
  const int first = m.m_currentPosition;
  // A position a few pages on, unreached: the window's free jump allows it.
  const int later = first + 3;
  ASSERT_LT(later, m.GetNbreReponse());
  // The forward jump comes first, so that the second round is a real move back.
  for (const int target : {later, first}) {
    bool sawCurrent = false;
    const int before = m.m_currentPosition;
    const std::string path = dlg->GetLocalRun()->GetPagePath();
    // The answer is queued before the press, because the event does not return until the modal
    // dialog is closed.
    AnswerGoTo(target, sawCurrent, before);
    wxCommandEvent go(wxEVT_BUTTON, CHtmlRunDlg::kGoTo);
    dlg->GetEventHandler()->ProcessEvent(go);
    EXPECT_TRUE(sawCurrent) << "the dialog opens on the current position " << before;
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return dlg->GetLocalRun()->GetPagePath() != path && ShowsPageOf(*dlg, m); }, 10000))
        << "no page after going to " << target;
    if (target == first) {
      EXPECT_EQ(m.m_currentPosition, first);
    } else {
      // A position without a screen of its own cannot be shown, so the interview may land beyond
      // the target; the jump back to a page already shown must be exact.
      EXPECT_GE(m.m_currentPosition, target) << "forward to the first screen from there";
    }
  }
  // The two go-to dialogs and no message.
  ASSERT_EQ(nuvtest::Prompter().History().size(), 2u);
  // A refused jump would have shown a message, so the kind of each entry is checked as well as
  // their number.
  for (const auto& shown : nuvtest::Prompter().History())
    EXPECT_EQ(shown.kind, platform::ui::CTestPrompter::Kind::Dialog) << shown.text;
  KeepScreenshot(*dlg, "duvodi-test-run-goto");
  dlg->Destroy();
  nuvtest::PumpRounds(5);
}

// The debugger as the user meets it: typed scripts, "Compiler", "Pas-à-pas"
// and "Lancer" clicked.
TEST(TestRunWindow, DebugOpensTheDebuggerWhichStepsRunsAndStopsAnEndlessScript) {
  if (!Usable()) GTEST_SKIP() << "no display, node or web view";
  WindowHost host;
  host.m_allowServer = false;
  auto* dlg = new CHtmlRunDlg(nullptr, host);
  dlg->SetSize(1000, 700);
  dlg->Show();
  ASSERT_TRUE(dlg->FindWindow(CHtmlRunDlg::kDebug)->IsEnabled());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return dlg->GetCurrentInterview() > 0; }, 20000));
  CMasqueSaisie& m = *dlg->GetLocalRun()->GetInterview();
  // Kept to prove at the end that scripts run in the debugger write nothing into the interview's
  // page.
  const std::string pageWritten = m.GetWrittenText();
  std::vector<std::string> kinds;
  // The results are collected inside the dialog's callback and checked after it. The value -1
  // marks what was never reached.
  int tokens = -1, afterRun = -1, afterEndless = -1, endlessTokens = -1;
  std::size_t endlessOutput = 0;
  std::string output;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& debugger = static_cast<duvodi::scripts::CMasqueDebugDlg&>(user.Dialog());
        EXPECT_TRUE(debugger.View()->GetScriptText().empty()) << "a test run opens on an empty script";
        EXPECT_FALSE(debugger.GetDlgItem(1043)->IsShown()) << "no routing";
        EXPECT_FALSE(debugger.GetDlgItem(1094)->IsEnabled()) << "nothing compiled yet";
        // The click puts the keyboard focus in the script; the typed keys go to the focused
        // control.
        ASSERT_TRUE(user.Click(*debugger.View()));
        user.Type("Dim a = 2");
        user.Key(WXK_RETURN);
        user.Type("a = a + 1");
        user.Key(WXK_RETURN);
        user.Type("a * 10");
        // Typed keys arrive through the event loop, so the text is waited for. Compiling earlier
        // would take half a script.
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return debugger.View()->GetScriptText() == "Dim a = 2\na = a + 1\na * 10"; })) ;
        EXPECT_TRUE(user.Click(1144));
        // The step button becomes enabled when the script has compiled, which makes it the sign to
        // wait for.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return debugger.GetDlgItem(1094)->IsEnabled(); }));
        tokens = debugger.TokenCount();
        auto& list = *debugger.Item<wxListCtrl>(1290);
        EXPECT_EQ(list.GetItemCount(), tokens + 1) << "a row after the last token";
        // Each step is waited for before the next click, so three clicks mean three tokens: the
        // current token goes from 0 to 3.
        for (int i = 0; i < 3; ++i) {
          EXPECT_TRUE(user.Click(1094));
          nuvtest::PumpUntil([&] { return debugger.CurrentToken() == i + 1; });
        }
        EXPECT_EQ(debugger.CurrentToken(), 3);
        // The next token's source is selected in the script.
        const std::string next = list.GetItemText(3, 1).utf8_string();
        if (!next.empty()) EXPECT_EQ(debugger.View()->GetSelectedText().utf8_string(), next);
        for (int row = 0; row < tokens; ++row) {
          std::string kind = list.GetItemText(row, 0).utf8_string();
          // The row of the current token has a marker in front of its kind: three UTF-8 bytes and
          // a space, hence the 4 characters removed.
          if (kind.rfind("\xE2\x96\xB6 ", 0) == 0) kind = kind.substr(4);
          kinds.push_back(kind);
        }
        EXPECT_TRUE(user.Click(1095));
        // A current token equal to the count stands one past the last, so the whole script has
        // run.
        nuvtest::PumpUntil([&] { return debugger.CurrentToken() == tokens; });
        afterRun = debugger.CurrentToken();
        // The value of the last token: a starts at 2, becomes 3, and 3 * 10 is 30.
        EXPECT_EQ(list.GetItemText(tokens - 1, 2).utf8_string(), "30");
        // "Redémarrer" starts the run again.
        EXPECT_TRUE(user.Click(1093));
        EXPECT_EQ(debugger.CurrentToken(), 0);
        // An endless loop ends at the runner's cap with its message.
        ASSERT_TRUE(user.Click(*debugger.View()));
        // Selecting everything first makes the typed text replace the old script instead of adding
        // to it.
        debugger.View()->SelectAll();
        user.Type("While 1");
        user.Key(WXK_RETURN);
        user.Type("Write(\"abcdefghij\")");
        user.Key(WXK_RETURN);
        user.Type("EndWhile");
        EXPECT_TRUE(nuvtest::PumpUntil(
            [&] { return debugger.View()->GetScriptText() == "While 1\nWrite(\"abcdefghij\")\nEndWhile"; }));
        EXPECT_TRUE(user.Click(1144));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return debugger.GetDlgItem(1095)->IsEnabled(); }));
        endlessTokens = debugger.TokenCount();
        // Queued before the click, since the run itself brings up the message.
        nuvtest::Prompter().AnswerMessage(IDOK, "Récursion infinie");
        EXPECT_TRUE(user.Click(1095));
        // An answer that is no longer pending has been used, so the runner has stopped. The long
        // limit leaves a slow machine time to reach the cap.
        nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }, 60000);
        // Read before the next script is compiled, which replaces both the token and the output.
        afterEndless = debugger.CurrentToken();
        endlessOutput = debugger.Output().size();
        // Write output stays in the dialog; the in-line mode shows it.
        ASSERT_TRUE(user.Click(*debugger.View()));
        debugger.View()->SelectAll();
        user.Type("Write(\"bonjour\")");
        EXPECT_TRUE(user.Click(1144));
        EXPECT_TRUE(user.Click(1095));
        nuvtest::PumpRounds(10);
        output = debugger.Output();
        // The output box is hidden at first although the text already exists; the click on 1044
        // only makes it visible.
        EXPECT_FALSE(debugger.GetDlgItem(1103)->IsShown());
        EXPECT_TRUE(user.Click(1044));
        EXPECT_TRUE(debugger.GetDlgItem(1103)->IsShown());
        EXPECT_EQ(debugger.GetDlgItemText(1103), "bonjour");
        nuvtest::KeepPicture(*debugger.GetSafeHwnd(), "duvodi-script-debugger");
        EXPECT_TRUE(user.Click(IDCANCEL));
        if (!user.WaitClosed()) debugger.End(IDCANCEL);
      },
      325);
  wxCommandEvent debug(wxEVT_BUTTON, CHtmlRunDlg::kDebug);
  dlg->GetEventHandler()->ProcessEvent(debug);
  // Both queued answers were used: the debugger did open, and the endless script did bring its
  // message.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds[0], "Dim variable");
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "Dim variable"), kinds.end());
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "Opérateur"), kinds.end());
  EXPECT_EQ(afterRun, tokens) << "Lancer ends";
  EXPECT_GE(afterEndless, 0);
  // A position inside the script shows that the run was cut short; reaching the count would mean
  // that the loop had ended normally.
  EXPECT_LT(afterEndless, endlessTokens) << "stopped at the cap, not at the end";
  EXPECT_GT(endlessOutput, 0u);
  // The limit is 1048576 bytes, while each turn of the loop writes 10 characters.
  EXPECT_LE(endlessOutput, std::size_t{1} << 20) << "the written text is bounded too";
  EXPECT_EQ(output, "bonjour");
  EXPECT_EQ(m.GetWrittenText(), pageWritten) << "the page's own text is untouched";
  dlg->Destroy();
  nuvtest::PumpRounds(5);
}

TEST(TestRunWindow, RunsTheFixtureInTheBrowserAndFollowsItsOwnInterview) {
  if (!Usable()) GTEST_SKIP() << "no display, node or web view";
  WindowHost host;
  // Another interview started elsewhere first: the window must not guess it.
  ASSERT_NE(host.StartTestServer(), nullptr);
  auto* dlg = new CHtmlRunDlg(nullptr, host);
  dlg->SetSize(1000, 700);
  dlg->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return dlg->GetCurrentInterview() > 0; }, 20000))
      << "no page of the interview";
  // Everything below asks the server for this number, so a second interview cannot be mistaken for
  // the window's own.
  const long own = dlg->GetCurrentInterview();
  ASSERT_TRUE(host.m_server->HasInterview(own));
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return PageText(*dlg->GetHost()->GetView()).find("nuvpos") != std::string::npos; },
      10000));
  KeepScreenshot(*dlg, "duvodi-test-run-window");

  int before = -1;
  host.m_server->WithInterview(own, [&](CMasqueSaisie& m) { before = m.m_currentPosition; });
  // The window's Next button presses the page's Next.
  wxCommandEvent next(wxEVT_BUTTON, CHtmlRunDlg::kNext);
  dlg->GetEventHandler()->ProcessEvent(next);
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] {
        // Starting from `before` makes an interview that cannot be read count as not moved, so the
        // wait goes on instead of passing by accident.
        int now = before;
        host.m_server->WithInterview(own, [&](CMasqueSaisie& m) { now = m.m_currentPosition; });
        return now > before;
      },
      10000))
      << "the interview did not move on";

  // Go to the first page again: the server's interview moves back and its page is shown.
  int current = before;
  host.m_server->WithInterview(own, [&](CMasqueSaisie& m) { current = m.m_currentPosition; });
  bool sawCurrent = false;
  AnswerGoTo(before, sawCurrent, current);
  wxCommandEvent go(wxEVT_BUTTON, CHtmlRunDlg::kGoTo);
  dlg->GetEventHandler()->ProcessEvent(go);
  EXPECT_TRUE(sawCurrent);
  int after = -1;
  host.m_server->WithInterview(own, [&](CMasqueSaisie& m) { after = m.m_currentPosition; });
  // The position has already changed when the button event returns; the page follows through the
  // browser and has to be waited for.
  EXPECT_EQ(after, before);
  EXPECT_TRUE(nuvtest::PumpUntil(
      [&] {
        return PageText(*dlg->GetHost()->GetView()).find("name=\"Position\" value=\"" + std::to_string(before) + "\"") !=
               std::string::npos;
      },
      10000))
      << "the page of position " << before << " is not shown";

  // A typed size and Enter simulate that screen.
  auto* combo = static_cast<wxComboBox*>(dlg->FindWindow(CHtmlRunDlg::kResolution));
  combo->SetValue("800 x 600");
  // Setting the text does not press Enter, so that event is sent by hand, as the control would
  // send it.
  wxCommandEvent enter(wxEVT_TEXT_ENTER, CHtmlRunDlg::kResolution);
  dlg->GetEventHandler()->ProcessEvent(enter);
  EXPECT_EQ(dlg->GetHost()->GetSimulatedWidth(), 800);
  EXPECT_EQ(dlg->GetHost()->GetSimulatedHeight(), 600);
  // The size must reach the interview on the server too, not just the browser's frame.
  host.m_server->WithInterview(own, [&](CMasqueSaisie& m) { EXPECT_EQ(m.GetResolutionX(), 800); });

  // Another StartSurvey elsewhere does not change the interview shown.
  SHttpAnswer a;
  ASSERT_TRUE(HttpRequest(host.m_server->GetWebPort(), "GET",
                          "/design/cgi-bin/NuvraExt.dll?Action=StartSurvey", "", a));
  // Gives the window a chance to react wrongly to the new interview before its number is checked.
  nuvtest::PumpRounds(20);
  EXPECT_EQ(dlg->GetCurrentInterview(), own);
  dlg->RefreshInterviewList();
  // The list holds both interviews, the window's own and the one just started, while the window
  // stays on its own.
  EXPECT_EQ(static_cast<wxChoice*>(dlg->FindWindow(CHtmlRunDlg::kInterviews))->GetCount(), 2u);

  // The resolutions file: created with the defaults when missing, then read.
  ASSERT_TRUE(dlg->EditResolutions());
  EXPECT_EQ(host.m_edited, dlg->ResolutionsPath());
  EXPECT_EQ(dlg->GetResolutions().size(), 13u) << "full screen and the twelve built-in entries";
  dlg->CloseWindow();
  // Closing leaves the object alive, so the question to select can still be read before Destroy.
  EXPECT_GE(dlg->GetQuestionToSelect(), 0);
  dlg->Destroy();
  // The window goes before the server it points at.
  EXPECT_TRUE(nuvtest::PumpUntil([&] {
    // Deletion waits for idle time, which a test without a running main loop has to provide
    // itself.
    wxTheApp->ProcessIdle();
    return wxTopLevelWindows.Find(dlg) == nullptr;
  }));
  EXPECT_TRUE(host.m_errors.empty());
}

TEST(BrowserHost, PressButtonClicksTheFirstMatchingElementOnly) {
  if (!nuvtest::HasDisplay() || !CHtmlBrowserView::IsAvailable()) GTEST_SKIP() << "no web view";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(800, 600));
  auto* host = new CHtmlEmulatorCtrl(frame, 101, wxDefaultPosition, wxSize(800, 600));
  frame->Show();
  // The page's title serves as a record of clicks: each button writes its own word there, so the
  // test can tell which one was pressed.
  host->GetView()->SetPage(
      "<html><body><input type='button' name='Next' onclick=\"document.title='button'\">"
      "<input type='image' name='Next' onclick=\"document.title='image';return false;\">"
      "<input type='image' name='nuvraStay' onclick=\"document.title+='stay';return "
      "false;\"></body></html>",
      "about:blank");
  // SetPage loads in the background. Both Next elements must exist before the press, or "the first
  // one only" would prove nothing.
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] {
        wxString n;
        return host->GetView()->GetWebView()->RunScript("document.getElementsByName('Next').length",
                                                        &n) &&
               n == "2";
      },
      10000));
  // The argument picks the button: 0 presses Next, 1 Previous and 2 the stay button. The result is
  // false when the page has no such element.
  EXPECT_TRUE(host->PressButton(0));
  wxString title;
  host->GetView()->GetWebView()->RunScript("document.title", &title);
  EXPECT_EQ(title, "button") << "the first in document order, only it";
  EXPECT_FALSE(host->PressButton(1)) << "no Previous";
  EXPECT_TRUE(host->PressButton(2));
  host->GetView()->GetWebView()->RunScript("document.title", &title);
  // The stay button adds to the title instead of replacing it, so "buttonstay" also shows that no
  // further Next was clicked in between.
  EXPECT_EQ(title, "buttonstay");
  // The simulated screen is centred in the host.
  host->SetSize(320, 480, false);
  wxRect r = host->GetView()->GetRect();
  wxSize client = host->GetClientSize();
  EXPECT_EQ(r.width, 320);
  // In a client 800 wide the view starts at 240, with equal room on both sides.
  EXPECT_EQ(r.x, (client.x - 320) / 2);
  host->SetSize(0, 0, false);
  // A size of 0 x 0 ends the simulation, and the view fills the host again.
  EXPECT_EQ(host->GetView()->GetSize(), host->GetClientSize());
  frame->Destroy();
  nuvtest::PumpUntil([&] {
    wxTheApp->ProcessIdle();
    return wxTopLevelWindows.Find(frame) == nullptr;
  });
}

struct StubPreviewDocument : IPreviewDocument {
  std::string identity, resolution, capabilities, file;
  int screen = 1;
  int GetCurrentScreen() const override { return screen; }
  std::string GetPreviewIdentity() const override { return identity; }
  std::string GetPreviewResolution() const override { return resolution; }
  std::string GetPreviewCapabilities() const override { return capabilities; }
  void SetPreviewIdentity(const std::string& i, const std::string& r,
                          const std::string& c) override {
    identity = i;
    resolution = r;
    capabilities = c;
  }
  int writes = 0;
  bool WritePreviewPage(std::string& path) override {
    ++writes;
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is handed out. The bare line feed is there for the code view to convert.
    std::ofstream(file) << "<html><body>page\nline</body></html>";
    path = file;
    // True says that the file is a real screen and not the page that measures the browser.
    return true;
  }
};

TEST(Preview, TabsShowTheScreenFromTheServerOrThePageFile) {
  if (!nuvtest::HasDisplay() || !HaveNode()) GTEST_SKIP() << "no display or node";
  WindowHost host;
  StubPreviewDocument doc;
  doc.file = host.m_temp.File("nuvpage.htm");
  // With an identity already set, the preview has no need to measure the browser first.
  doc.identity = "ie";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "preview", wxDefaultPosition, wxSize(800, 600));
  // An empty function stands in for the screen editor, so the view has to cope without that child.
  // The server comes through a callback and is asked for when needed.
  auto* view = new CCustomTabCtrlView(frame, doc, nullptr, [&] { return host.StartTestServer(); });
  frame->Show();
  // Indexes outside 0 to 2 are refused, and the current tab stays where it was.
  EXPECT_FALSE(view->ShowTab(-1));
  EXPECT_FALSE(view->ShowTab(3));
  EXPECT_EQ(view->GetCurrentTab(), 0);
  ASSERT_TRUE(view->ShowTab(2));
  ASSERT_NE(host.m_server, nullptr);
  // The same page as the server makes (each preview is a new throw-away interview).
  auto withoutNumber = [](std::string page) {
    // The interview number is the one part that differs between two previews of the same screen,
    // so it is removed from both before they are compared.
    return std::regex_replace(page, std::regex("name=\"Intvw\" value=\"[0-9]+\""), "");
  };
  EXPECT_EQ(withoutNumber(view->GetCode()->GetText()),
            withoutNumber(host.m_server->GetScreenPreviewHtml(1)));
  EXPECT_NE(view->GetCode()->GetText().find("nuvpos"), std::string::npos);
  ASSERT_TRUE(view->ShowTab(1));
  // The code tab needs no browser, so a machine without a web view skips just this part and still
  // checks the rest.
  if (CHtmlBrowserView::IsAvailable()) {
    EXPECT_TRUE(nuvtest::PumpUntil(
        [&] { return view->GetBrowser()->GetCurrentUrl().find("ShowPage") != std::string::npos; },
        10000));
    KeepScreenshot(*frame, "duvodi-preview");
  }
  // Without a server the page file is shown, and the code view loads it.
  host.m_server.reset();
  // The flag matters as much as the reset: with it still set, the next tab would simply start a
  // new server.
  host.m_allowServer = false;
  ASSERT_TRUE(view->ShowTab(2));
  // Line ends become CR LF, and the last line gets one although the file has none.
  EXPECT_EQ(view->GetCode()->GetText(), "<html><body>page\r\nline</body></html>\r\n");
  // Two spellings are accepted: "Action=findidentity&" here and "findidentity?" further down.
  view->OnPageMessage(
      "Action=findidentity&nuvraidentity=WebKit&nuvraresolution=r&nuvracapabilities=c");
  EXPECT_EQ(doc.identity, "WebKit");
  // Nothing measured ("false"): the identity stays and the screen is shown again.
  const int writes = doc.writes;
  view->OnPageMessage("findidentity?nuvraidentity=false");
  EXPECT_EQ(doc.identity, "WebKit");
  // Exactly one more page is written, so the refusal neither stops the preview nor repeats it.
  EXPECT_EQ(doc.writes, writes + 1);
  frame->Destroy();
  nuvtest::PumpUntil([&] {
    wxTheApp->ProcessIdle();
    return wxTopLevelWindows.Find(frame) == nullptr;
  });
}

TEST(CodeView, AFileThatCannotBeOpenedIsReportedAndTheTextKept) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "code");
  auto* code = new CHtmlCodeView(frame, wxID_ANY);
  code->SetText("before");
  // Queued first, because LoadFile does not return until its message has been answered.
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible d'ouvrir");
  EXPECT_FALSE(code->LoadFile("/nonexistent/x.htm"));
  EXPECT_EQ(code->GetText(), "before");
  nuvtest::CTempFolder temp;
  // The stream is closed at once and leaves an empty file. Loading it succeeds and clears the
  // text, unlike the missing file above.
  std::ofstream(temp.File("e.htm"));
  EXPECT_TRUE(code->LoadFile(temp.File("e.htm")));
  EXPECT_EQ(code->GetText(), "");
  EXPECT_FALSE(code->IsEditable());
  frame->Destroy();
}

}  // namespace
