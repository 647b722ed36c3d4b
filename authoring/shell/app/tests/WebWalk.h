// A test run started from the menu on the open questionnaire, and one
// interview of its local survey server walked by Python's HTML parser
// (fixtures/web_walk.py) while the run window is up: one JSON object per page.
#pragma once

#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/fastentry/VersionChoiceDlg.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/testrun/browser/HtmlBrowserView.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace webwalk {

// Node, the checkout and a web view: what the test run needs here.
inline bool CanWalk() {
  return !nuvtest::SourceDir().empty() && std::system("node --version > /dev/null 2>&1") == 0 &&
         duvodi::testrun::CHtmlBrowserView::IsAvailable();
}

// "Lancer le test" (32811) with the companion engine on free ports and the
// script folder `scripts`; the walk's output, empty when the run never
// showed an interview. The port settings are the defaults again afterwards.
inline std::string WalkTestRun(duvodi::CDesignApp& app, duvodi::CMainFrame& frame,
                               const std::string& scripts) {
  duvodi::CIniFile ini;
  ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
  ini.SetSocketPort(nuvtest::FreePort());
  ini.SetWebPort(nuvtest::FreePort());
  ini.SetScriptPath(scripts);
  if (app.GetEditedQuestionnaire()->GetNbreEcran() == 0) nuvtest::Prompter().AnswerMessage(IDYES);
  // A questionnaire with versions asks the test's version each time the
  // test opens: Annuler, the interviews tested without one.
  const CQuestionnaire& edited = *app.GetEditedQuestionnaire();
  bool asks = edited.GetVersionCount() > 0;
  for (int i = 0; asks && i < edited.GetNbreFiltre(); ++i)
    if (!edited.GetFiltre(i).IsDeleted() && edited.GetFiltre(i).GetTypeFiltre() == CFiltre::kScenarioCourant) asks = false;
  if (asks)
    nuvtest::Prompter().AnswerDialog(
        [](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Click(IDCANCEL);
          EXPECT_TRUE(user.WaitClosed());
        },
        duvodi::CVersionChoiceDlg::IDD);
  std::string walk;
  std::atomic<bool> walked{false};
  std::thread walker;
  bool closed = false;
  wxTimer watch;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dlg = dynamic_cast<duvodi::testrun::CHtmlRunDlg*>(w);
      if (!dlg || closed) continue;
      duvodi::testrun::CLocalSurveyServer* server = app.GetTestRunServices().GetServer();
      if (!walker.joinable() && dlg->GetCurrentInterview() > 0 && server) {
        // A browser of its own walks a second interview while the window is up.
        const std::string command = "python3 '" + nuvtest::TestDir() + "fixtures/web_walk.py' " +
                                    "'http://127.0.0.1:" + std::to_string(server->GetWebPort()) +
                                    "/design/cgi-bin/' '" + server->GetSurveyName() + "' 2>&1";
        walker = std::thread([&, command] {
          if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) walk.append(buffer, n);
            pclose(pipe);
          }
          walked = true;
        });
      }
      if (walked || std::chrono::steady_clock::now() > deadline) {
        closed = true;
        dlg->CloseWindow();
      }
    }
  });
  watch.Start(100);
  // Ecrans › Visualiser l'écran en HTML, chosen with the pointer.
  if (!nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(32811))) closed = true;
  watch.Stop();
  if (walker.joinable()) walker.join();
  ini.SetZelphiPath("");
  ini.SetSocketPort(3000);
  ini.SetWebPort(3500);
  ini.SetScriptPath("");
  return walked ? walk : std::string();
}

}  // namespace webwalk
