// "Générer tout" in the designer's real main window: a questionnaire of
// --size=N questions (5,000 by default, the shape of bench_duvodi_open's) is
// opened from its .qex, screen mode entered, and every screen generated with
// the application's own text measure and gauge; the milliseconds and the
// screens made are printed. Needs a display (xvfb-run). --dump=PATH writes
// every screen's XML, to compare two builds.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSize.h"
#include "DuvodiBenchStart.h"
#include "authoring/document/tests/LargeQuestionnaire.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

void Settle() {
  for (int i = 0; i < 3; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 5000);
  duvodibench::SBenchStart start;
  if (!duvodibench::Start(argc, argv, size, "duvodi-generate-", start)) return 1;
  auto& [folder, path, dump] = start;
  wxAppConsole* previous = wxApp::GetInstance();
  int rc = 0;
  {
    auto app = std::make_unique<duvodi::CDesignApp>();
    if (!app->InitInstance()) return 1;
    Settle();
    if (!app->OpenQuestionnaire(path, true)) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      rc = 1;
    } else {
      app->ShowScreenMode(-1, {});
      Settle();
      const auto t0 = Clock::now();
      const bool made = app->GenerateAllScreens();
      Settle();
      const auto t1 = Clock::now();
      const CQuestionnaire& q = *app->GetEditedQuestionnaire();
      int live = 0;
      for (int s = 0; s < q.GetNbreEcran(); ++s)
        if (!q.GetEcran(s).IsDeleted()) {
          ++live;
          if (dump.is_open()) {
            CMarkup xml;
            xml.AddElem("Screens");
            q.GetEcran(s).WriteXML(xml);
            dump << xml.GetDoc() << '\n';
          }
        }
      std::printf("questions %ld, screens %d\n", size, live);
      std::printf("generate all    %8.1f ms%s\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
                  made ? "" : " (refused)");
      if (!made) rc = 1;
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
