// The whole designer run through wxEntry for the exit tests: it opens the
// file given, renames the questionnaire's first question, then leaves by the
// way given, answering the save question from the command line.
//
//   duvodi_exit_helper <quit|close> <yes|no|cancel-then-no> <file>
//
// Prints "asked <text>" for every question and "alive" when a cancelled
// close left the window open; the profile is the caller's XDG_CONFIG_HOME.
#include <wx/app.h>
#include <wx/frame.h>

#include <cstdio>
#include <memory>
#include <string>

#include "authoring/shell/DesignApp.h"
#include "authoring/shell/MainFrame.h"
#include "authoring/shell/QuestionnaireDocument.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

namespace {

std::string g_way, g_answer;
platform::ui::CTestPrompter* g_prompter = nullptr;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Leave(duvodi::CMainFrame& frame) {
  if (g_way == "quit")
    platform::ui::SendCommand(frame, platform::ui::ID_APP_EXIT);
  else
    frame.Close();  // as the window manager's close box does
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
    main->GetAdrQuestion(0)->SetShortcut("RENAMED");
    GetDocument().Flags().m_questionnaire = true;
    GetDocument().Flags().m_changedSinceAutoSave = true;
    if (g_answer == "cancel-then-no") {
      g_prompter->AnswerMessage(IDCANCEL);
      Leave(*frame);
      if (GetMainFrame()) Say("alive");
      g_prompter->AnswerMessage(IDNO);
    } else {
      g_prompter->AnswerMessage(g_answer == "yes" ? IDYES : IDNO);
    }
    Leave(*frame);
  }
};

}  // namespace

// The shell reaches its application through wxGetApp.
duvodi::CDesignApp& wxGetApp() { return *static_cast<duvodi::CDesignApp*>(wxApp::GetInstance()); }

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  g_way = argv[1];
  g_answer = argv[2];
  auto prompter = std::make_unique<platform::ui::CTestPrompter>();
  g_prompter = prompter.get();
  prompter->SetUnansweredHandler([](const std::string& what) { Say("unanswered " + what); });
  platform::ui::SetPrompter(std::move(prompter));
  // Questions are reported as they come: wrap the scripted answers.
  struct CReporting : platform::ui::CPrompter {
    std::unique_ptr<platform::ui::CPrompter> inner;
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
      Say("asked " + text);
      return inner->MessageBox(text, caption, type);
    }
    bool FileDialog(const platform::ui::FileDialogRequest& r, std::vector<std::string>& p) override {
      return inner->FileDialog(r, p);
    }
    bool FolderDialog(const platform::ui::FolderDialogRequest& r, std::string& f) override {
      return inner->FolderDialog(r, f);
    }
    bool ColourDialog(std::uint32_t& c) override { return inner->ColourDialog(c); }
  };
  auto reporting = std::make_unique<CReporting>();
  reporting->inner = platform::ui::SetPrompter(nullptr);
  platform::ui::SetPrompter(std::move(reporting));
  wxApp::SetInstance(new CExitApp);
  char* args[] = {argv[0], argv[3], nullptr};
  int count = 2;
  return wxEntry(count, args);
}
