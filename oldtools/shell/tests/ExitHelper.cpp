// The whole of Zuzevi run through wxEntry for the start and exit tests: it
// starts as a user starts it, runs one scenario on its main window with the
// pointer (its menus and its open button) and the dialogs answered from the
// command line, then quits by Fichier › Quitter chosen from the bar.
//
//   zuzevi_exit_helper <menus|open|reopen|cancel> [file]
//
// Prints "menu <entry>", "title <caption>", "panel <text>", "path <path>",
// "child <summary>" or "child none", "asked <text>" for each message box and
// "unanswered <what>" for a question no answer was given for.
#include <wx/app.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <memory>
#include <string>

#include "oldtools/shell/Analyse.h"
#include "oldtools/shell/MainWindow.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/ZuzeviApp.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/ReportingPrompter.h"

namespace {

std::string g_scenario, g_file;
platform::ui::CTestPrompter* g_prompter = nullptr;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Tell(zuzevi::CMdiMain& frame) {
  Say("panel " + frame.SurveyPanelText());
  Say("path " + zuzevi::CheminBaseEnquete);
  Say(frame.ActiveChild() ? "child " + frame.ActiveChild()->Resume() : "child none");
}

// The entry of `id` chosen from the frame's bar with the pointer.
void Choose(zuzevi::CMdiMain& frame, int id) {
  if (!nuvtest::CMenuUser().ChooseMenuId(frame, id)) Say("not chosen " + std::to_string(id - zuzevi::idFichierOuvrir));
  nuvtest::PumpRounds();
}

// The open button clicked with the pointer.
void ClickOpen(zuzevi::CMdiMain& frame) {
  wxWindow* button = frame.FindWindow(zuzevi::idOpenButton);
  if (!button || !button->IsEnabled()) {
    Say("no open button");
    return;
  }
  const wxPoint middle = button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
  wxUIActionSimulator hand;
  hand.MouseMove(middle - wxPoint(1, 0));
  nuvtest::PumpRounds(3);
  hand.MouseMove(middle);
  nuvtest::PumpRounds(3);
  hand.MouseClick();
  nuvtest::PumpRounds();
}

class CHelperApp : public zuzevi::CZuzeviApp {
 public:
  bool OnInit() override {
    if (!CZuzeviApp::OnInit()) return false;
    CallAfter([this] { Run(); });
    return true;
  }

 private:
  void Run() {
    zuzevi::CMdiMain& frame = *GetMainWindow();
    Say("title " + frame.GetTitle().utf8_string());
    for (const std::string& e : frame.FileMenuEntries()) Say("menu " + e);
    for (const std::string& t : frame.MenuTitles()) Say("titles " + t);
    if (g_scenario == "open" || g_scenario == "cancel") {
      g_prompter->AnswerFile({g_file});
      g_prompter->AnswerMessage(IDOK);  // a failure's message, when there is one
      Choose(frame, zuzevi::idFichierOuvrir);
      Tell(frame);
      for (const std::string& e : frame.FileMenuEntries()) Say("after " + e);
    }
    if (g_scenario == "cancel") {
      g_prompter->AnswerFile({});
      ClickOpen(frame);
      Tell(frame);
    }
    if (g_scenario == "reopen") {
      g_prompter->AnswerMessage(IDOK);
      Choose(frame, zuzevi::idMRU2);
      Tell(frame);
    }
    // Answers not used by the scenario are dropped before leaving.
    g_prompter->Reset();
    Choose(frame, zuzevi::idFichierQuitter);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_scenario = argv[1];
  g_file = argc > 2 ? argv[2] : "";
  auto prompter = std::make_unique<platform::ui::CTestPrompter>();
  g_prompter = prompter.get();
  prompter->SetUnansweredHandler([](const std::string& what) { Say("unanswered " + what); });
  platform::ui::SetPrompter(std::move(prompter));
  nuvtest::ReportQuestions(Say, [](const platform::ui::FileDialogRequest& r) { return r.filter; });
  wxApp::SetInstance(new CHelperApp);
  char* args[] = {argv[0], nullptr};
  int count = 1;
  return wxEntry(count, args);
}
