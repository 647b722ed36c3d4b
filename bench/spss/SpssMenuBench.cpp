// The .sav import of --size=N cases (100,000 by default; four variables,
// made by PSPP) from the menu, Importer > "SPSS (.sav)..." with its progress
// window and the message pump, against the batch verb `importsav` in the
// same process without a pump: twelve runs each, alternated, medians and the
// cost of pumping. With "menu" or "batch", one import of that kind alone
// (the batch one then opening the new survey, as the menu command does), for
// timing the two as whole processes. Needs a display and pspp: run it under
// xvfb-run.
#include <wx/app.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BenchSize.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/BatchVerbs.h"
#include "tools/app/ToolsFrame.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/BatchProcessor.h"
#include "tools/shell/GaugeDlg.h"

extern const char* const kCommands_nuvratools_fr;
extern const char* const kCommands_nuvratools_en;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 12;

// Answers the two file dialogs of the import and says yes to any question.
class CBenchPrompter : public platform::ui::CPrompter {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return IDYES;
  }
  bool FileDialog(const platform::ui::FileDialogRequest&,
                  std::vector<std::string>& paths) override {
    if (files.empty()) return false;
    paths = {files.front()};
    files.pop_front();
    return true;
  }
  bool FolderDialog(const platform::ui::FolderDialogRequest&, std::string&) override {
    return false;
  }
  bool ColourDialog(std::uint32_t&) override { return false; }
  std::deque<std::string> files;
};

class CBenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 100000);
  char folder[] = "/tmp/nuvbench.XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("NUV_PROFILE_DIR", folder, 1);
  // The toolkit's list of recent files of its own, not the machine's: its
  // reading and writing on each survey opened would weigh on the pump.
  ::setenv("XDG_DATA_HOME", folder, 1);
  // "menu" or "batch": one import of that kind alone, for timing the two as
  // whole processes side by side; NUV_BENCH_KEEP then names the .sav, made once.
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!mode.empty() && mode != "menu" && mode != "batch") {
    std::fprintf(stderr, "usage: spss_menu_bench [--size=N] [menu|batch]\n");
    return 2;
  }
  const char* keep = std::getenv("NUV_BENCH_KEEP");
  const std::string dir = folder, sps = dir + "/big.sps", target = dir + "/back.qes";
  const std::string sav = !mode.empty() && keep && *keep ? keep : dir + "/big.sav";
  if (!std::filesystem::exists(sav))
    std::ofstream(sps)
        << "INPUT PROGRAM.\nLOOP #i = 1 TO " << size
        << ".\nCOMPUTE A = MOD(#i, 5) + 1.\nCOMPUTE B = TRUNC(#i / 7).\nCOMPUTE C = MOD(#i, 3).\n"
           "COMPUTE D = #i * 2.\nEND CASE.\nEND LOOP.\nEND FILE.\nEND INPUT PROGRAM.\n"
           "VALUE LABELS A 1 'un' 2 'deux' 3 'trois' 4 'quatre' 5 'cinq' /C 0 'zéro' 1 'un' 2 "
           "'deux'.\n"
           "SAVE OUTFILE='"
        << sav << "'.\n";
  if (!std::filesystem::exists(sav) &&
      std::system(("pspp '" + sps + "' >/dev/null 2>&1").c_str()) != 0) {
    std::fprintf(stderr, "pspp could not make the .sav\n");
    return 1;
  }
  wxApp::SetInstance(new CBenchApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  platform::strings::ClearCommandTables();
  platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_nuvratools_fr);
  platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_nuvratools_en);
  auto* prompter = new CBenchPrompter;
  platform::ui::SetPrompter(std::unique_ptr<platform::ui::CPrompter>(prompter));
  int result = 0;
  {
    nuvratools::CNuvraToolsApp app;
    if (!app.InitInstance({})) return 1;
    wxYield();
    nuvratools::CMainFrame& frame = *app.GetMainFrame();
    std::vector<double> menu, batch, opening;
    // Inside the program's main loop, as the menu command runs.
    wxTheApp->CallAfter([&] {
      // The menu run, then the part of the command that opens the new survey.
      const auto byMenu = [&] {
        std::filesystem::remove(target);
        // The pump the program installs at start-up serves the window.
        nuvratools::InstallPump();
        prompter->files = {sav, target};
        auto start = Clock::now();
        platform::ui::SendCommand(frame, nuvratools::CMainFrame::kImportSav);
        menu.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (frame.Children().size() != 1 || !frame.CloseActive()) {
          std::fprintf(stderr, "the menu import opened no survey\n");
          result = 1;
        }
        wxYield();
        if (!mode.empty()) return;
        start = Clock::now();
        if (!frame.OpenSurvey(target)) result = 1;
        opening.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        frame.CloseActive();
        wxYield();
      };
      // The batch verb, as a script runs it: no pump.
      const auto byBatch = [&] {
        std::filesystem::remove(target);
        nuvratools::AppServices().SetPump({});
        std::ostringstream messages;
        const auto start = Clock::now();
        const auto outcome =
            nuvratools::RunBatchCommand({"NuvraTools", target, "importsav", "datafile:" + sav},
                                        nuvratools::StandardBatchOperations(), messages);
        batch.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!outcome.handled || outcome.exitCode != 0) {
          std::fprintf(stderr, "importsav: %s\n", messages.str().c_str());
          result = 1;
        }
      };
      // Either goes first in turn: what the run before leaves (the disk
      // writing the last file back) weighs on both alike.
      if (mode == "menu") byMenu();
      if (mode == "batch") {
        byBatch();
        // As the menu command ends: the new survey opened, so that the two
        // processes differ by the window and its pump alone.
        if (result == 0 && (!frame.OpenSurvey(target) || !frame.CloseActive())) result = 1;
        wxYield();
      }
      for (int run = 0; run < kRuns && mode.empty() && result == 0; ++run) {
        if (run % 2 == 0) {
          byMenu();
          byBatch();
        } else {
          byBatch();
          byMenu();
        }
      }
      if (result == 0 && !mode.empty()) {
        const double t = mode == "menu" ? menu.front() : batch.front();
        std::printf("%s import of %ld cases: %.3f s\n", mode.c_str(), size, t);
      } else if (result == 0) {
        const double m = Median(menu), b = Median(batch), o = Median(opening);
        std::printf("%ld cases\n", size);
        std::printf("%-34s median %8.3f s\n", "menu import (progress, pump)", m);
        std::printf("%-34s median %8.3f s\n", "  of which opening the new survey", o);
        std::printf("%-34s median %8.3f s\n", "batch importsav (no pump)", b);
        std::printf("%-34s %+8.1f %%\n", "cost of the window", (m - b) * 100 / b);
        std::printf("%-34s %+8.1f %%\n", "cost of the pump and bar", (m - o - b) * 100 / b);
        // Pair by pair, so that the machine's speed drifting between runs cancels.
        std::vector<double> pairs;
        for (std::size_t i = 0; i < menu.size(); ++i)
          pairs.push_back((menu[i] - opening[i] - batch[i]) * 100 / batch[i]);
        std::printf("%-34s %+8.1f %%\n", "  the same, median of the pairs", Median(pairs));
      }
      wxTheApp->ExitMainLoop();
    });
    wxTheApp->MainLoop();
    app.ExitInstance();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return result;
}
