// The whole designer run through wxEntry for the exit tests: it opens the
// file given, renames the questionnaire's first question, then leaves by the
// way given, answering the save question from the command line.
//
//   duvodi_exit_helper <quit|close|crash|recover> <yes|no|cancel-then-no> <file>
//   duvodi_exit_helper hold - <file>
//   duvodi_exit_helper saveas - <file> <held> <free>
//   duvodi_exit_helper readonly - <held>
//   duvodi_exit_helper preview - <file> <copy>
//
// Prints "asked <text>" for every question, "file dialog <proposed name>"
// for every file dialog (answered with <file>) and "alive" when a cancelled
// close left the window open; the profile is the caller's XDG_CONFIG_HOME.
// crash: the edit is saved automatically, then the program is killed.
// recover: the start-up's recovery is acknowledged and the document told
// ("name", "path", "recent" lines) before the edit and the quit.
// hold: the file stays open ("holding") until the program is stopped.
// saveas: after the edit, Save As is given <held>, which another Duvodi
// holds, then <free> ("saved <path>").
// readonly: <held> is opened read-only; Quitter answers Yes, the file
// dialog <held> again and is then cancelled ("alive"), and the next Quitter
// answers No ("offers no" when the save question has that button).
// preview: screen mode and "Générer tout" from the menus, then REGION's screen opened and its
// "IE preview" and "HTML code" tabs shown: "path" names the open file,
// "page" the screen's page the preview wrote (copied to <copy>) and "url"
// each address the browser was given; then Quitter with No.
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/frame.h>

#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/RevisionDlg.h"
#include "authoring/screens/document/ScreenDoc.h"
#include "authoring/testrun/browser/HtmlBrowserView.h"
#include "authoring/testrun/browser/PreviewView.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "platform/files/Files.h"
#include "platform/ui/RecentFiles.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/ReportingPrompter.h"

namespace {

std::string g_way, g_answer, g_file;
std::vector<std::string> g_others;
platform::ui::CTestPrompter* g_prompter = nullptr;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Quit is chosen from Fichier with the pointer, as a user does.
void Leave(duvodi::CMainFrame& frame) {
  if (g_way == "quit" || g_way == "recover") {
    if (!nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(platform::ui::ID_APP_EXIT))) Say("no quit item");
  } else {
    frame.Close();  // as the window manager's close box does
  }
}

class CExitApp : public duvodi::CDesignApp {
 public:
  bool OnInit() override {
    if (!CDesignApp::OnInit()) return false;
    CallAfter([this] { Run(); });
    return true;
  }

 private:
  void Run() {
    duvodi::CMainFrame* frame = GetMainFrame();
    CQuestionnaire* main = GetMainQuestionnaire();
    if (!frame || !main || main->GetNbreQuestion() == 0) {
      Say("no questionnaire");
      if (frame) frame->Destroy();
      return;
    }
    if (g_way == "preview" && g_others.size() == 1) {
      Preview(*frame, *main);
      g_prompter->AnswerMessage(IDNO);
      Leave(*frame);
      return;
    }
    if (g_way == "hold") {
      Say("holding " + GetDocument().GetFilePath());
      return;
    }
    if (g_way == "recover") {
      Say("name " + GetDocument().GetFileName());
      Say("path " + GetDocument().GetFilePath());
      for (int i = 0; i < GetRecentFiles().GetFileCount(); ++i) Say("recent " + GetRecentFiles().GetPath(i));
      g_prompter->AnswerFile({g_file});
    }
    main->GetAdrQuestion(0)->SetShortcut("RENAMED");
    GetDocument().Flags().m_questionnaire = true;
    GetDocument().Flags().m_changedSinceAutoSave = true;
    if (g_way == "crash") {
      Say(AutoSave() ? "autosaved" : "not autosaved");
      ::raise(SIGKILL);
    }
    if (g_way == "saveas" && g_others.size() == 2) {
      g_prompter->AnswerFile({g_others[0]}, 1);
      g_prompter->AnswerMessage(IDOK, "enregistré sous ce nom");
      g_prompter->AnswerFile({g_others[1]}, 1);
      AnswerRevisionNote();
      if (DoSaveAs()) Say("saved " + GetDocument().GetFilePath());
      Leave(*frame);
      return;
    }
    if (g_way == "readonly") {
      Say(GetDocument().IsReadOnly() ? "read-only" : "editing");
      g_prompter->AnswerMessage(IDYES, GetDocument().GetFilePath());
      g_prompter->AnswerFile({g_file}, 1);
      g_prompter->AnswerMessage(IDOK, "enregistré sous ce nom");
      g_prompter->AnswerFile({});
      Leave(*frame);
      if (!GetMainFrame()) return;
      Say("alive");
      for (const auto& shown : g_prompter->History())
        if (shown.kind == platform::ui::CTestPrompter::Kind::Message && shown.text.find(g_file) != std::string::npos &&
            (shown.type & MB_TYPEMASK) == MB_YESNOCANCEL)
          Say("offers no");
      g_prompter->AnswerMessage(IDNO, GetDocument().GetFilePath());
      Leave(*frame);
      return;
    }
    if (g_answer == "cancel-then-no") {
      g_prompter->AnswerMessage(IDCANCEL);
      Leave(*frame);
      if (GetMainFrame()) Say("alive");
      g_prompter->AnswerMessage(IDNO);
    } else {
      g_prompter->AnswerMessage(g_answer == "yes" ? IDYES : IDNO);
      // A save asks for its revision note first.
      if (g_answer == "yes") AnswerRevisionNote();
    }
    Leave(*frame);
  }

  void Preview(duvodi::CMainFrame& frame, const CQuestionnaire& main) {
    Say("path " + GetDocument().GetFilePath());
    nuvtest::CMenuUser menus;
    if (!menus.ChooseMenuId(frame, platform::ui::WxId(32838)) ||
        !nuvtest::PumpUntil([&] { return GetDocument().GetMode() == 2; }))
      return Say("no screen mode");
    if (!menus.ChooseMenuId(frame, platform::ui::WxId(32975))) return Say("no Générer tout");
    nuvtest::PumpRounds(5);
    const int region = main.FindQuestionByShortcut("REGION");
    if (region < 0 || !OpenScreenOfQuestion(region)) return Say("no REGION screen");
    auto* document = dynamic_cast<duvodi::CScreenDoc*>(GetDocManager()->GetCurrentDocument());
    wxView* view = document ? document->GetFirstView() : nullptr;
    duvodi::testrun::CCustomTabCtrlView* tabs = nullptr;
    if (view && view->GetFrame())
      for (wxWindow* child : view->GetFrame()->GetChildren())
        if (auto* found = dynamic_cast<duvodi::testrun::CCustomTabCtrlView*>(child)) tabs = found;
    wxBookCtrlBase* strip = nullptr;
    if (tabs)
      for (wxWindow* child : tabs->GetChildren())
        if (auto* found = dynamic_cast<wxBookCtrlBase*>(child)) strip = found;
    if (!strip || strip->GetPageCount() < 3) return Say("no preview tabs");
    Say("screen " + document->GetTitle().ToStdString(wxConvUTF8));
    // Without the companion engine in the profile the preview writes its
    // pages itself: the failed start's two messages are acknowledged as a
    // user does. The bridge's own comes from its thread, before or after the
    // other, so the answers name no text; the test reads what was asked.
    g_prompter->AnswerMessage(IDOK);
    g_prompter->AnswerMessage(IDOK);
    const bool browser = duvodi::testrun::CHtmlBrowserView::IsAvailable();
    auto shows = [&](bool detection) {
      const std::string at = tabs->GetBrowser()->GetCurrentUrl();
      return at.rfind("file://", 0) == 0 && (at.find("nuvFindRes.htm") != std::string::npos) == detection;
    };
    // The browser takes its address when it starts loading, which on a busy
    // machine is many event rounds after the tab is shown: wait for it.
    auto url = [&](bool detection) {
      if (!browser) return;
      nuvtest::PumpUntil([&] { return shows(detection); }, 30000);
      Say("url " + tabs->GetBrowser()->GetCurrentUrl());
    };
    // "IE preview" first shows the detection page, "HTML code" the screen's page.
    strip->SetSelection(1);
    nuvtest::PumpRounds(5);
    url(true);
    strip->SetSelection(2);
    nuvtest::PumpRounds(5);
    std::string page;
    for (const std::string& file : GetTempFiles()) {
      std::string text;
      if (file.size() > 4 && file.compare(file.size() - 4, 4, ".htm") == 0 && platform::files::ReadFile(file, text) &&
          text.find("detection.js") == std::string::npos)
        page = file;
    }
    if (page.empty()) return Say("no page");
    Say("page " + page);
    // Shown again, the preview writes the page anew and the browser goes to it.
    strip->SetSelection(1);
    nuvtest::PumpRounds(5);
    url(false);
    if (browser) {
      const std::string shown = tabs->GetBrowser()->GetCurrentUrl();
      if (shown.rfind("file://", 0) == 0) page = shown.substr(7);
    }
    std::string text;
    if (!platform::files::ReadFile(page, text) || !platform::files::WriteFileAtomic(g_others[0], text))
      return Say("not copied");
  }

  static void AnswerRevisionNote() {
    g_prompter->AnswerDialog(
        [](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          if (!user.Ready() || !user.Click(IDOK) || !user.WaitClosed()) {
            Say("note not taken");
            if (user.Dialog().IsOpen()) window.End(IDCANCEL);
          }
        },
        duvodi::CRevisionDlg::IDD);
  }
};

}  // namespace

// The shell reaches its application through wxGetApp.
duvodi::CDesignApp& wxGetApp() { return *static_cast<duvodi::CDesignApp*>(wxApp::GetInstance()); }

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  g_way = argv[1];
  g_answer = argv[2];
  g_file = argv[3];
  g_others.assign(argv + 4, argv + argc);
  auto prompter = std::make_unique<platform::ui::CTestPrompter>();
  g_prompter = prompter.get();
  prompter->SetUnansweredHandler([](const std::string& what) { Say("unanswered " + what); });
  // The start-up tells of the recovery before anything else.
  if (g_way == "recover") prompter->AnswerMessage(IDOK);
  // The open of a file another Duvodi holds offers a read-only copy.
  if (g_way == "readonly") prompter->AnswerMessage(IDYES, "lecture seule");
  platform::ui::SetPrompter(std::move(prompter));
  // Questions are reported as they come: wrap the scripted answers.
  // The path proposed: its folder and its name.
  nuvtest::ReportQuestions(Say, [](const platform::ui::FileDialogRequest& r) {
    return r.initialFolder.empty() ? r.fileName : r.initialFolder + "/" + r.fileName;
  });
  wxApp::SetInstance(new CExitApp);
  // A recovery run starts without a file, as after a crash.
  char* args[] = {argv[0], argv[3], nullptr};
  int count = g_way == "recover" ? 1 : 2;
  return wxEntry(count, args);
}
