// How the designer keeps up with a large questionnaire: --size=N questions
// (5,000 by default) in chapters of 50, each closed with five responses,
// and 2N/5 routings ("Aller à" forward, "Ne pas poser", set-value scripts).
// The questionnaire is saved as a .qex, then opened through the application
// in its real main window (tree, panes, idle time served), routing mode is
// entered with validation (the tree check, the working copy and the routing
// list and editor filled) and question mode again. Each step's milliseconds
// are printed; then the same questionnaire is opened as a .qes and saved in
// place after one edit. Needs a display (xvfb-run). --write=PATH writes the file
// only, for a plain parse of its XML beside (see bench/README.md); --dump=PATH
// writes the question tree as it stands after the open and after question mode
// again (depth, key, text, images, state of each item), to compare two builds.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BenchSize.h"
#include "DuvodiBenchStart.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/tests/LargeQuestionnaire.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/tree/LeftView.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

// The plain peer beside the open: Python run on the same file in this run,
// its whole process timed (the best of three, as the open is warm too).
double PeerMs(const std::string& script, const std::string& file) {
  const std::string command = "python3 '" + script + "' '" + file + "' > /dev/null";
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    const auto from = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    best = best < 0 ? ms : std::min(best, ms);
  }
  return best;
}

// Where the peers' scripts are: beside this source (NUV_BENCH_SOURCE: the
// checkout to take them from instead).
std::string PeerScript(const char* name) {
  if (const char* source = std::getenv("NUV_BENCH_SOURCE"); source && *source)
    return std::string(source) + "/bench/duvodi_open/" + name;
  return std::string(NUV_BENCH_DUVODI_OPEN_DIR) + "/" + name;
}

void PrintBeside(const char* what, double ms, double peerMs) {
  if (peerMs <= 0) {
    std::printf("%-16s%8.1f ms   (peer did not run)\n", what, ms);
    return;
  }
  std::printf("%-16s%8.1f ms   peer %8.1f ms   ratio %5.2f\n", what, ms, peerMs, ms / peerMs);
}

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// What the window still has to do before a user can type again.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
}

// Every item of the question tree below `item`, depth first.
void DumpTree(std::ostream& out, const duvodi::CKeyedTree& tree, const wxTreeItemId& item, int depth) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie)) {
    out << depth << ' ' << tree.GetKey(c) << " [" << tree.GetItemText(c).utf8_string() << ']';
    for (auto which : {wxTreeItemIcon_Normal, wxTreeItemIcon_Selected, wxTreeItemIcon_Expanded,
                       wxTreeItemIcon_SelectedExpanded})
      out << ' ' << tree.GetItemImage(c, which);
    out << (tree.IsExpanded(c) ? " open" : "") << (tree.IsSelected(c) ? " selected" : "")
        << (tree.IsBold(c) ? " bold" : "") << '\n';
    DumpTree(out, tree, c, depth + 1);
  }
}

void DumpTree(std::ostream& out, duvodi::CDesignApp& app, const char* when) {
  out << "-- " << when << '\n';
  duvodi::CLeftView* view = app.GetLeftView(false);
  if (!view || !view->GetTree() || !view->GetTree()->GetRootItem().IsOk()) return;
  DumpTree(out, *view->GetTree(), view->GetTree()->GetRootItem(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 5000);
  // --write=PATH: only writes the questionnaire there (a .qes when the name
  // ends so), for a yardstick that parses the same file's XML or reads its
  // tables.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--write=", 8) == 0) {
      const std::string target = argv[i] + 8;
      const std::string scratch = platform::files::CreateTempFolder("duvodi-open-");
      const bool qes = target.size() > 4 && target.compare(target.size() - 4, 4, ".qes") == 0;
      const bool written = qes ? nuvtest::LargeQuestionnaire(size)->SaveToQesFormat(target)
                               : nuvtest::LargeQuestionnaire(size)->SaveToExchangeFormat(target, scratch + "/none/");
      platform::files::RemoveFolder(scratch);
      if (!written) std::fprintf(stderr, "cannot write %s\n", target.c_str());
      return written ? 0 : 1;
    }
  duvodibench::SBenchStart start;
  if (!duvodibench::Start(argc, argv, size, "duvodi-open-", start)) return 1;
  auto& [folder, path, dump] = start;
  wxAppConsole* previous = wxApp::GetInstance();
  int rc = 0;
  {
    auto app = std::make_unique<duvodi::CDesignApp>();
    if (!app->InitInstance()) return 1;
    Settle();
    auto t0 = Clock::now();
    if (!app->OpenQuestionnaire(path, true)) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      rc = 1;
    }
    Settle();
    auto t1 = Clock::now();
    if (dump.is_open()) DumpTree(dump, *app, "open");
    const bool routing = app->SetRoutingMode(true);
    Settle();
    auto t2 = Clock::now();
    app->SetQuestionMode(true);
    Settle();
    auto t3 = Clock::now();
    if (dump.is_open()) DumpTree(dump, *app, "question mode");
    // Ten more round trips, as a designer switches all day: the slowest of
    // each direction.
    bool again = true;
    double slowestRouting = 0, slowestQuestion = 0;
    for (int turn = 0; turn < 10; ++turn) {
      auto a = Clock::now();
      again = app->SetRoutingMode(true) && again;
      Settle();
      auto b = Clock::now();
      app->SetQuestionMode(true);
      Settle();
      auto c = Clock::now();
      slowestRouting = std::max(slowestRouting, Ms(a, b));
      slowestQuestion = std::max(slowestQuestion, Ms(b, c));
    }
    std::printf("questions %ld, routings %d\n", size, app->GetMainQuestionnaire()->GetNbreFiltre());
    PrintBeside("open", Ms(t0, t1), PeerMs(PeerScript("plain_parse.py"), path));
    std::printf("routing mode    %8.1f ms%s\n", Ms(t1, t2), routing ? "" : " (refused)");
    std::printf("question mode   %8.1f ms\n", Ms(t2, t3));
    std::printf("routing, 10x    %8.1f ms at most%s\n", slowestRouting, again ? "" : " (refused)");
    std::printf("question, 10x   %8.1f ms at most\n", slowestQuestion);
    // The same questionnaire as a survey file: its open and an in-place save
    // each read back the questionnaire part's stamp (four tables).
    const std::string survey = folder + "/large.qes";
    if (!nuvtest::LargeQuestionnaire(size)->SaveToQesFormat(survey)) {
      std::fprintf(stderr, "cannot write %s\n", survey.c_str());
      rc = 1;
    } else {
      auto t5 = Clock::now();
      const bool opened = app->OpenQuestionnaire(survey, true);
      Settle();
      auto t6 = Clock::now();
      bool saved = false;
      if (opened) {
        app->GetMainQuestionnaire()->GetAdrQuestion(1)->SetShortcut("RENOMMEE");
        app->GetDocument().Flags().m_questionnaire = true;
        saved = app->GetDocument().SaveQuestionnaire();
      }
      Settle();
      auto t7 = Clock::now();
      if (!opened) std::printf("open .qes failed\n");
      PrintBeside("open .qes", Ms(t5, t6), PeerMs(PeerScript("plain_read_qes.py"), survey));
      std::printf("save .qes       %8.1f ms%s\n", Ms(t6, t7), saved ? "" : " (failed)");
      if (!opened || !saved) rc = 1;
    }
    wxWindow* frame = app->GetMainFrame();
    app->ExitInstance();
    if (frame) frame->Destroy();
    Settle();
  }
  wxApp::SetInstance(previous);
  wxEntryCleanup();
  platform::files::RemoveFolder(folder);
  return rc;
}
