// A second Zizuzoz for the portfolio's clipboard tests, on the study the test
// wrote, its profile in the test's folder:
//   copy <profile folder> <survey> <portfolio>
//        opens the portfolio, selects its whole tree, copies it, prints
//        "ready" and serves the clipboard until stopped
//   paste <profile folder> <survey> <out>
//        pastes into a new portfolio; the tree with its cells as computed here
//        goes to the file (exit 0)
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PortfolioText.h"
#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/portfolio/DossierDoc.h"
#include "analysis/portfolio/DossierView.h"
#include "analysis/study/StudyStrings.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DocTemplates.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Timers.h"

// Acts as the other program in a clipboard transfer, driven by its arguments and observed through
// its output and exit code. main brings wxWidgets up by hand, sets the profile, strings and
// commands, and hands over to Run, which opens the study and performs one side of the transfer.
// When copying, the process stays alive in an event loop to answer clipboard requests; when
// pasting, it writes the result to a file and ends. A step that fails leaves the exit code at 1.
extern const char* const kCommands_zizuzoz_fr;
extern const char* const kCommands_zizuzoz_en;

namespace {

class CHelperApp : public wxApp {
 public:
  // Replaces the base OnInit, which would parse the command line and has no use for the mode and
  // paths given here.
  bool OnInit() override { return true; }
};

void Pump() {
  // Several rounds are needed because idle handling can queue new events, which the next round
  // then dispatches.
  for (int i = 0; i < 10; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
}

int Run(const std::string& mode, const std::string& survey, const std::string& file) {
  using zizuzoz::CAnalyseApp;
  auto app = std::make_unique<CAnalyseApp>();
  if (!app->InitInstance({survey}) || !app->IsStudyOpen()) {
    std::fprintf(stderr, "the study does not open\n");
    return 1;
  }
  wxYield();
  // Runs the splash timer's work at once, if it is pending, instead of waiting for its delay.
  if (app->GetMainFrame()->Timers().IsRunning(zizuzoz::CMainFrame::kSplashTimer))
    app->GetMainFrame()->Timers().Fire(zizuzoz::CMainFrame::kSplashTimer);
  // Stays 1 unless the copy loop or the written file sets it, so every skipped branch below
  // reports failure.
  int result = 1;
  if (mode == "copy" && app->OpenPortfolio(file) && !app->Portfolios().empty()) {
    zizuzoz::CDossierView* view = app->Portfolios().front()->GetView();
    Pump();
    if (view) {
      // Each top-level item: their branches come with them.
      wxTreeCtrl& tree = view->Tree();
      wxTreeItemIdValue cookie;
      for (wxTreeItemId i = tree.GetFirstChild(tree.GetRootItem(), cookie); i.IsOk();
           i = tree.GetNextChild(tree.GetRootItem(), cookie))
        view->Tree().SetItemState(i, platform::ui::CMultiTreeModel::kSelected, platform::ui::CMultiTreeModel::kSelected);
      if (platform::ui::SendCommand(*view, zizuzoz::CDossierView::kCopy)) {
        std::printf("ready\n");
        // Output to a pipe is buffered, and the parent waits for this line before it pastes;
        // without the flush both would wait forever.
        std::fflush(stdout);
        wxEventLoop loop;
        result = loop.Run();
      }
    }
  } else if (mode == "paste") {
    platform::ui::CMultiDocTemplate* t = app->GetDocTemplate(CAnalyseApp::kPortfolioTemplate);
    auto* doc = t ? dynamic_cast<zizuzoz::CDossierDoc*>(t->OpenDocumentFile()) : nullptr;
    if (doc && doc->GetView()) {
      zizuzoz::CDossierView& view = *doc->GetView();
      Pump();
      // Clears the selection so that it does not decide where the pasted elements go.
      view.Tree().SelectAll(false);
      if (platform::ui::QueryUpdate(view, zizuzoz::CDossierView::kPaste).m_enabled &&
          platform::ui::SendCommand(view, zizuzoz::CDossierView::kPaste)) {
        zizuzoz::DossierRefs refs;
        view.CollectElements(refs, wxTreeItemId(), 0);
        std::ofstream out(file, std::ios::binary);
        out << zizuzoz::test::PortfolioText(refs);
        result = out ? 0 : 1;
      }
      // Clears the modified mark so that closing does not stop to ask about saving.
      doc->Modify(false);
    }
  }
  app->ExitInstance();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own name and the four arguments.
  if (argc != 5) return 1;
  wxApp::SetInstance(new CHelperApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
  // The folder and names are set before Run, so the application starts on the test's profile and
  // not on the user's.
  platform::profile::CProfileStore::Instance().SetFolder(argv[2]);
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("Zizuzoz");
  zizuzoz::RegisterStudyStrings();
  platform::strings::ClearCommandTables();
  platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_zizuzoz_fr);
  platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_zizuzoz_en);
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  // Run destroys the application object as it returns, while wxWidgets is still up; the cleanup
  // must stay after it.
  const int result = Run(argv[1], argv[3], argv[4]);
  wxEntryCleanup();
  return result;
}
