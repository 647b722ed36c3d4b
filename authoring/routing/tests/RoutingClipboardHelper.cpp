// A second designer for the routing list's clipboard tests: a routing list
// over the coffee sample, with a host that keeps no undo.
//   copy <row>...   selects those rows of the full list, copies them, prints
//                   "ready" and serves the clipboard until stopped
//   paste <file>    pastes; each pasted routing's type, start and target, one
//                   routing a line, go to the file (exit 0)
//   block <file>    writes the block of the sample's first three routings
//                   (a fuzzing seed) to the file
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "authoring/routing/RoutingViews.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/QuestionClipboard.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "samples/CoffeeSurvey.h"

namespace {

class CHelperApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

class CHelperHost : public duvodi::routing::CRoutingHost {
 public:
  explicit CHelperHost(CQuestionnaire& q) : m_q(q) {}
  CQuestionnaire* GetRoutingQuestionnaire() override { return &m_q; }
  void AddRoutingUndo(std::unique_ptr<duvodi::CScreenAction>) override {}
  bool AskYesNo(const std::string&) override { return false; }
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }

 private:
  CQuestionnaire& m_q;
};

int Serve() {
  std::printf("ready\n");
  std::fflush(stdout);
  wxEventLoop loop;
  return loop.Run();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  wxApp::SetInstance(new CHelperApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
  const std::string mode = argv[1];
  int result = 1;
  std::unique_ptr<CQuestionnaire> q = nuvsample::MakeCoffeeSurvey();
  CHelperHost host(*q);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "helper");
  auto* view = new duvodi::routing::CRightTopRoutingView(frame, host);
  view->FillRoutingList();
  wxListCtrl& list = *view->GetList();
  if (mode == "copy") {
    for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (int i = 2; i < argc; ++i) list.SetItemState(std::atol(argv[i]), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (view->CopySelection()) result = Serve();
  } else if (mode == "block" && argc == 3) {
    ObArray<CFiltre> routings;
    for (int i = 0; i < 3 && i < q->GetNbreFiltre(); ++i) routings.push_back(std::make_unique<CFiltre>(q->GetFiltre(i)));
    const std::vector<std::uint8_t> block = duvodi::StoreRoutingBlock(routings, *q);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    result = out ? 0 : 1;
  } else if (mode == "paste" && argc == 3) {
    const int before = q->GetNbreFiltre();
    view->PasteRoutings();
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = before; i < q->GetNbreFiltre(); ++i) {
      const CFiltre& f = q->GetFiltre(i);
      out << f.GetTypeFiltre() << ' ' << f.GetCodeQuestionDepart() << ' ' << f.GetCodeQuestionArrivee() << "\n";
    }
    result = out ? 0 : 1;
  }
  frame->Destroy();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
