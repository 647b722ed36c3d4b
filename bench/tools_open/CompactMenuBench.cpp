// "Compacter et réparer" chosen from NuvraTools' menu with the real pointer,
// in the program's main window on a display of its own (Xvfb, under
// openbox unless NUV_TEST_WM names another), the sample survey enlarged to
// --size=N interviews (200,000 by default) open in its tab: alone, then
// beside another program committing an interview every 100 ms (saver.py,
// Python's sqlite3 with the suite's 10 s wait) from before the compaction's
// start to after its end, on the sound survey and on a copy with one page of
// answers spoilt, which the compaction repairs first (its question answered
// "Oui"). The questions and the message at the end are answered through the
// program's prompter. Each line gives the compaction's time and what it said,
// and the writer's saves and longest wait; every save told must be in the
// file afterwards, and the stock shell's quick check must say ok. The same
// lines as compact_beside_bench, which runs the batch verb.
#include <wx/app.h>
#include <wx/init.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "BenchSize.h"
#include "SaverBeside.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestEnvironment.h"
#include "platform/ui/testing/TestPrompter.h"
#include "tools/app/ToolsFrame.h"

extern const char* const kCommands_nuvratools_fr;
extern const char* const kCommands_nuvratools_en;

namespace fs = std::filesystem;
using namespace toolsopen;

namespace {

struct Run {
  double seconds = 0;
  bool chosen = false;  // the item was there, sensitive, and every answer used
  std::string said;     // the last message, its lines joined
};

void Settle() {
  for (int i = 0; i < 3; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
}

// Pumps the window's events for `ms` milliseconds, as the program idles.
void Idle(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < until) {
    Settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Run Compact(nuvratools::CMainFrame& frame, platform::ui::CTestPrompter& prompter, bool damaged) {
  prompter.Reset();
  if (damaged) prompter.AnswerMessage(IDYES, "endommag");  // the repair is asked for first
  prompter.AnswerMessage(IDOK);
  Run r;
  const auto start = Clock::now();
  r.chosen = nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(nuvratools::CMainFrame::kCompact));
  // What the command still shows once the menu has closed.
  for (int i = 0; i < 100000 && prompter.Pending() > 0; ++i) {
    Settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  r.seconds = Since(start);
  r.chosen = r.chosen && prompter.Pending() == 0;
  if (!prompter.History().empty()) {
    for (char c : prompter.History().back().text) r.said += c == '\n' ? ' ' : c;
  }
  return r;
}

void Print(const char* what, const Run& r) {
  std::printf("%-34s %7.2f s  %s%s%s\n", what, r.seconds, r.chosen ? "done" : "NOT DONE",
              r.said.empty() ? "" : "  said: ", r.said.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 200000);
  if (!std::getenv("NUV_TEST_WM")) setenv("NUV_TEST_WM", "openbox", 1);
  if (!nuvtest::StartOwnDisplay()) {
    std::fprintf(stderr, "no display of our own (Xvfb)\n");
    return 1;
  }
  const std::string fonts = nuvtest::UseOwnFontsAndTheme();
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/nuv_bench_compact_menu_" + std::to_string(::getpid()) + "/";
  fs::create_directories(dir + "config");
  // The program's settings go to the bench's own folder.
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraTools");
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  if (!nuvtest::StartWindowManager()) return 1;
  nuvtest::FixToolkitSettings();
  // As the program starts itself, the prompter aside.
  platform::ui::SetAppTitle("NuvraTools");
  platform::ui::InstallLockWaitWindow();
  platform::strings::ClearCommandTables();
  platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_nuvratools_fr);
  platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_nuvratools_en);
  auto owned = std::make_unique<platform::ui::CTestPrompter>();
  platform::ui::CTestPrompter& prompter = *owned;
  prompter.SetUnansweredHandler(
      [](const std::string& what) { std::printf("  a question no answer was ready for: %s\n", what.c_str()); });
  platform::ui::SetPrompter(std::move(owned));

  const std::string survey = dir + "cafe.qes", lines = dir + "saves.txt";
  long interviews = 0;
  const auto built = Clock::now();
  int status = 0, told = 0;
  if (!Build(survey, size, interviews)) {
    status = 1;
  } else {
    std::printf("interviews: %ld, file: %.1f MB, written in %.1f s\n", interviews,
                static_cast<double>(fs::file_size(survey)) / 1e6, Since(built));
    nuvratools::CNuvraToolsApp app;
    nuvratools::CMainFrame* frame = app.InitInstance({survey}) ? app.GetMainFrame() : nullptr;
    if (!frame) {
      std::printf("the window did not open %s\n", survey.c_str());
      status = 1;
    } else {
      Idle(1000);
      const Run alone = Compact(*frame, prompter, false);
      Print("compaction alone", alone);
      if (!alone.chosen) status = 1;
      long key = 100000000;
      for (const bool damaged : {false, true}) {
        if (damaged && !Spoil(survey)) {
          std::printf("no page to spoil\n");
          status = 1;
          break;
        }
        const int saves = static_cast<int>((alone.seconds * (damaged ? 3.0 : 1.5) + 1.0) / 0.1) + 1;
        const pid_t saver = StartSaver(survey, saves, key, lines, 100);
        key += saves;
        Idle(500);  // saves before the start too
        const Run beside = Compact(*frame, prompter, damaged);
        // The window idles on until the writer ends.
        for (int st = 0; waitpid(saver, &st, WNOHANG) == 0;) Idle(50);
        const Saves s = ReadSaves(lines);
        told += s.told;
        Print(damaged ? "repair and compaction beside" : "compaction beside the writer", beside);
        PrintSaves("  the writer", s);
        // A refusal is printed, not failed: the writer was told. A lost save fails.
        if (!beside.chosen || beside.said.find("non reconnu") != std::string::npos) status = 1;
        for (const auto& e : fs::directory_iterator(dir))
          if (e.path().filename().string().find(".endommage") != std::string::npos) fs::remove(e.path());
      }
    }
    app.ExitInstance();
    Settle();
    const long kept = std::atol(
        Shell(survey, "SELECT count(*) FROM \\\"NUV Reponse1\\\" WHERE Cle1 >= 100000000").c_str());
    const std::string check = Shell(survey, "PRAGMA quick_check");
    std::printf("saves told %d, in the file %ld; sqlite3 quick_check: %s\n", told, kept, check.c_str());
    if (kept != told || check != "ok") status = 1;
  }
  platform::ui::SetPrompter(nullptr);
  nuvtest::StopWindowManager();
  wxEntryCleanup();
  nuvtest::StopOwnDisplay();
  fs::remove_all(dir);
  if (!fonts.empty()) fs::remove_all(fonts);
  return status;
}
