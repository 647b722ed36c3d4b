// Zizuzoz on a survey of --size=N questions (1,000 by default, a fifth each
// closed, multiple, numeric, open and date): the time from the menu command
// to its dialog on screen, for the question selection dialog (166, opened by
// Tableaux > Tri croisé), the flat count's definition dialog (143), the
// profile and evolved table frames (181, 183, 187, 214, 241, 260, 287, on
// empty profiles) and the response profile dialog (180, the significant
// cross-tabs' line profile), and the crossed profile's frame (187) reopened
// on a definition whose lines are a profile of 300 questions, and the
// regrouped count's frame (190) reopened on a regrouping of 500 items (100
// totals of four members each),
// each cancelled at once; ten runs each, the median and the slowest printed.
#include <unistd.h>
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/MainFrame.h"
#include "analysis/mvwindows/TrisSignificatifsView.h"
#include "analysis/tables/Traitement.h"
#include "analysis/variables/Recodages.h"
#include "analysis/study/Profil.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/StudyStrings.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Timers.h"

// The command tables' text in both languages, defined in another source file and parsed in main
// before the application starts.
extern const char* const kCommands_zizuzoz_fr;
extern const char* const kCommands_zizuzoz_en;

namespace {

using Clock = std::chrono::steady_clock;

// Every dialog is cancelled as soon as it is on screen, the moment noted.
class CTimingPrompter : public platform::ui::CPrompter {
 public:
  // Answered at once, like the file, folder and colour dialogs below, so nothing waits for a user;
  // the run shows such a case by the dialog number it fails to record.
  int MessageBox(const std::string&, const std::string&, unsigned) override { return IDCANCEL; }
  bool FileDialog(const platform::ui::FileDialogRequest&, std::vector<std::string>&) override {
    return false;
  }
  bool FolderDialog(const platform::ui::FolderDialogRequest&, std::string&) override {
    return false;
  }
  bool ColourDialog(std::uint32_t&) override { return false; }
  int ModalDialog(platform::ui::CModalWindow& window) override {
    // The time is taken before anything else, so closing the dialog is not counted. Ending the
    // window from inside its own loop lets RunModalLoop return, and with it the command that
    // opened the dialog. If a command showed two dialogs, the second would replace the first's
    // time and number.
    return window.RunModalLoop([&] {
      shown = Clock::now();
      shownId = window.TemplateId();
      window.End(IDCANCEL);
    });
  }
  Clock::time_point shown;
  // Callers put it back to 0 before each run; otherwise the number left by the previous run would
  // pass for a dialog that never opened.
  int shownId = 0;
};

// Replaces the OnInit of wxApp, which would parse the command line and meet the bench's own
// options.
class CBenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// The question of the tree's first closed single question, selected alone.
bool SelectFirstClosed(zizuzoz::CMainFrame& frame) {
  platform::ui::CMultiTree* tree = frame.GetQuestionTree();
  // Searches the tree level by level: nodes are taken from the front and their children added at
  // the back, so a question nearer the root is found before a deeper one. Nodes without a question
  // give null and are only passed through.
  std::vector<wxTreeItemId> pending{tree->GetRootItem()};
  while (!pending.empty()) {
    const wxTreeItemId at = pending.front();
    pending.erase(pending.begin());
    if (zizuzoz::CQuestionAna* q = frame.EntryOf(at.GetID()); q && q->IsClosed()) {
      tree->SelectItemAlone(at);
      return true;
    }
    // The cookie carries the position among one node's children from GetFirstChild to
    // GetNextChild, so each node has its own.
    wxTreeItemIdValue c;
    for (wxTreeItemId child = tree->GetFirstChild(at, c); child.IsOk();
         child = tree->GetNextChild(at, c))
      pending.push_back(child);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 1000);
  // A modifiable array, because mkdtemp writes the real name over the six X's. The profile
  // directory is then set to the same folder before any of the application's code runs.
  char folder[] = "/tmp/nuvbench.XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("NUV_PROFILE_DIR", folder, 1);
  // The instance must be set before wxEntryStart, which uses it; wxEntryCleanup deletes it at the
  // end.
  wxApp::SetInstance(new CBenchApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  zizuzoz::RegisterStudyStrings();
  // The tables are emptied and then filled for both languages before the application is created.
  platform::strings::ClearCommandTables();
  platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_zizuzoz_fr);
  platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_zizuzoz_en);
  // The platform owns the prompter; this pointer is kept to read the time and number, and is valid
  // as long as no other prompter is set. It is in place before the application starts, so dialogs
  // during the opening are cancelled too.
  auto* prompter = new CTimingPrompter;
  platform::ui::SetPrompter(std::unique_ptr<platform::ui::CPrompter>(prompter));

  const std::string path = std::string(folder) + "/wide.qes";
  {
    // The survey in memory is freed at the end of this block; the application then works from the
    // file alone.
    auto q = nuvtest::MakeWideSurvey(static_cast<int>(size));
    nuvtest::MakeSurveyFile(path, *q);
  }
  int result = 0;
  {
    // The block ends the application's life before wxEntryCleanup, so its windows are destroyed
    // while wxWidgets still runs.
    zizuzoz::CAnalyseApp app;
    if (!app.InitInstance({path}) || !app.IsStudyOpen()) {
      std::fprintf(stderr, "the survey did not open\n");
      return 1;
    }
    // Handles the events left by the opening, which would otherwise be counted in the first
    // measure.
    wxYield();
    zizuzoz::CMainFrame& frame = *app.GetMainFrame();
    // The splash timer is fired by hand if it is still running, instead of waiting for it to
    // elapse.
    if (frame.Timers().IsRunning(zizuzoz::CMainFrame::kSplashTimer))
      frame.Timers().Fire(zizuzoz::CMainFrame::kSplashTimer);
    // The commands below start with this one question selected in the tree.
    if (!SelectFirstClosed(frame)) {
      std::fprintf(stderr, "no closed question in the tree\n");
      return 1;
    }
    std::printf("%ld questions\n", size);
    // Each entry is the command sent, the dialog it must open and the label printed. Command
    // 32789, for instance, counts only if dialog 166 appears.
    for (auto [command, dialog, name] : {std::tuple{32789u, 166, "question selection (166)"},
                                         std::tuple{32771u, 143, "flat count definition (143)"},
                                         std::tuple{32795u, 181, "simple profile (181)"},
                                         std::tuple{32796u, 183, "statistical profile (183)"},
                                         std::tuple{32844u, 214, "response comparison (214)"},
                                         std::tuple{32798u, 187, "crossed profile (187)"},
                                         std::tuple{32874u, 241, "crossed mean profile (241)"},
                                         std::tuple{32890u, 260, "evolved table (260)"},
                                         std::tuple{32918u, 287, "open profiles (287)"}}) {
      std::vector<double> ms;
      for (int run = 0; run < 10; ++run) {
        prompter->shownId = 0;
        const auto start = Clock::now();
        platform::ui::SendCommand(frame, command);
        // SendCommand has returned, so the dialog is already closed and its number recorded. A
        // wrong number, or 0 for none, stops this command's runs and makes the exit code 1, but
        // the next commands are still timed.
        if (prompter->shownId != dialog) {
          std::fprintf(stderr, "%s: dialog %d shown instead\n", name, prompter->shownId);
          result = 1;
          break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(prompter->shown - start).count());
        // Lets the closed dialog finish its pending events outside the timing, before the next run
        // starts.
        wxYield();
      }
      // With no time at all there is no median, and ms.back() on an empty vector would be
      // undefined.
      if (ms.empty()) continue;
      std::sort(ms.begin(), ms.end());
      // With ten sorted times, index 5 is the sixth smallest, the upper of the two middle ones.
      std::printf("%-30s median %8.2f ms   slowest %8.2f ms\n", name, ms[ms.size() / 2], ms.back());
    }
    // Back to the definition of a crossed profile whose lines hold 300 questions.
    {
      zizuzoz::CProfil lines;
      // Takes closed questions in the study's order and stops at 300.
      for (int i = 0; i < app.GetQuestionCount() && lines.GetCount() < 300; ++i)
        if (zizuzoz::CQuestionAna* q = app.GetQuestionAt(i); q->IsClosed()) lines.AddQuestionItem(q);
      std::vector<double> ms;
      // Runs only with exactly 300 questions. A survey with fewer leaves the times empty, which is
      // reported below with the number found and gives exit code 1.
      for (int run = 0; run < 10 && lines.GetCount() == 300; ++run) {
        // The request and its definition are made new for each run, before the clock starts, so
        // every opening begins from the same state and building the definition is not counted.
        zizuzoz::SDefinitionRequest request;
        request.dialog = 187;
        request.kind = 8;
        request.definition = std::make_unique<zizuzoz::CTraitement>(&app.GetEtude());
        request.definition->m_tableKind = 8;
        request.definition->SetProfile(lines, 0);
        prompter->shownId = 0;
        const auto start = Clock::now();
        // The dialog is opened directly on the request, not through a menu command, so that it
        // starts from a filled definition.
        app.RunModal(187, &frame, &request);
        if (prompter->shownId != 187) {
          std::fprintf(stderr, "300-item profile: dialog %d shown instead\n", prompter->shownId);
          result = 1;
          break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(prompter->shown - start).count());
        wxYield();
      }
      if (ms.empty()) {
        std::fprintf(stderr, "no profile of 300 closed questions (%d)\n", lines.GetCount());
        result = 1;
      } else {
        std::sort(ms.begin(), ms.end());
        std::printf("%-30s median %8.2f ms   slowest %8.2f ms\n", "crossed profile, 300 items",
                    ms[ms.size() / 2], ms.back());
      }
    }
    // Back to the definition of a regrouped count of 500 items.
    {
      // The first closed question of the study, the one regrouped; the runs below are skipped
      // while this is null.
      zizuzoz::CQuestionAna* question = nullptr;
      for (int i = 0; i < app.GetQuestionCount() && !question; ++i)
        if (zizuzoz::CQuestionAna* q = app.GetQuestionAt(i); q->IsClosed()) question = q;
      zizuzoz::GroupItems items;
      // A flat list in which order makes the groups: a total, with 0 as last argument, is followed
      // by its four members, with 1. That makes 100 times 5, or 500 items. For total = 2 and
      // member = 3 the label is "Item 11", under "Total 3"; the numbers 1 to 4 come back under
      // every total.
      for (int total = 0; total < 100; ++total) {
        items.push_back(std::make_unique<zizuzoz::CModaliteGroupe>(
            &app.GetEtude(), 0, "Total " + std::to_string(total + 1), 0));
        for (int member = 1; member <= 4; ++member)
          items.push_back(std::make_unique<zizuzoz::CModaliteGroupe>(
              &app.GetEtude(), member, "Item " + std::to_string(total * 4 + member), 1));
      }
      std::vector<double> ms;
      for (int run = 0; run < 10 && question; ++run) {
        zizuzoz::SDefinitionRequest request;
        request.dialog = 190;
        request.kind = 9;
        request.row = question;
        request.definition = std::make_unique<zizuzoz::CTraitement>(&app.GetEtude());
        request.definition->m_tableKind = 9;
        // The same list serves all ten runs; only the definition that receives it is new.
        request.definition->SetRecode(question, items, 0);
        prompter->shownId = 0;
        const auto start = Clock::now();
        app.RunModal(190, &frame, &request);
        if (prompter->shownId != 190) {
          std::fprintf(stderr, "500-item regrouping: dialog %d shown instead\n", prompter->shownId);
          result = 1;
          break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(prompter->shown - start).count());
        wxYield();
      }
      if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        std::printf("%-30s median %8.2f ms   slowest %8.2f ms\n", "regrouped count, 500 items",
                    ms[ms.size() / 2], ms.back());
      }
    }
    // The response profile dialog from the significant cross-tabs' line profile button.
    platform::ui::SendCommand(frame, zizuzoz::kCrossTabsCommand);
    // Lets the window opened by the command settle before the notebook is asked for its current
    // page.
    wxYield();
    // Gives null when the page in front is not the cross-tabs window, or when there is none; the
    // button is then null too, and the single test below covers every case.
    auto* view =
        dynamic_cast<zizuzoz::CTrisSignificatifsView*>(frame.GetNotebook()->GetCurrentPage());
    wxWindow* button =
        view ? view->FindWindow(zizuzoz::CTrisSignificatifsView::kLineProfile) : nullptr;
    if (!button) {
      std::fprintf(stderr, "no significant cross-tabs window\n");
      result = 1;
    } else {
      std::vector<double> ms;
      for (int run = 0; run < 10; ++run) {
        prompter->shownId = 0;
        // A click made by hand with the button's identifier and itself as the source, as a real
        // one would carry.
        wxCommandEvent click(wxEVT_BUTTON, zizuzoz::CTrisSignificatifsView::kLineProfile);
        click.SetEventObject(button);
        const auto start = Clock::now();
        // ProcessEvent handles the click at once, without the event queue, so the dialog has been
        // shown and cancelled when it returns.
        button->GetEventHandler()->ProcessEvent(click);
        if (prompter->shownId != 180) {
          std::fprintf(stderr, "response profiles: dialog %d shown instead\n", prompter->shownId);
          result = 1;
          break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(prompter->shown - start).count());
        wxYield();
      }
      if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        std::printf("%-30s median %8.2f ms   slowest %8.2f ms\n", "response profiles (180)",
                    ms[ms.size() / 2], ms.back());
      }
    }
    // Called while the frame and wxWidgets still exist, before the application object is destroyed
    // at the end of the block.
    app.ExitInstance();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  // The folder goes last, once nothing uses the survey or the profile directory in it. With an
  // error code, remove_all does not throw, and a failure to delete does not change the exit code.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return result;
}
