// The CPU time of 20 selection clicks in the designer's trees, each click
// given its property-pane refresh: the "Ecrans" list and the question tree
// of Duvodi's main window on --size questions of five responses (5,000 by
// default), one screen each, beside a bare wxTreeCtrl of as many items.
// Prints the CPU milliseconds of each tree and the ratios; needs a display
// (xvfb-run).
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/tree/QuestionnaireView.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/Commands.h"

namespace {

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Events served for `ms` of real time as the program's loop serves them:
// the 100 ms property timer fires, every repaint asked for is drawn, and
// the idle round (the menus' and bars' updates) runs once after each batch
// of events, not while nothing happens.
void Serve(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    bool served = false;
    while (wxTheApp->Pending() && std::chrono::steady_clock::now() < until) {
      wxTheApp->Dispatch();
      served = true;
    }
    if (served) wxTheApp->ProcessIdle();
    wxMilliSleep(5);
  }
}

// The real pointer on the item's label, pressed and let go.
void Click(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect rect;
  if (!tree.GetBoundingRect(item, rect, true)) return;
  wxUIActionSimulator hand;
  hand.MouseMove(tree.ClientToScreen(rect.GetPosition() + wxPoint(4, rect.height / 2)));
  hand.MouseClick();
}

// Every item below `parent`, depth first.
void Collect(wxTreeCtrl& tree, const wxTreeItemId& parent, std::vector<wxTreeItemId>& items) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
    items.push_back(item);
    Collect(tree, item, items);
  }
}

// The CPU milliseconds of 20 clicks, on items spread over the first screenful
// and the end of the tree, each served until its refresh is drawn; the
// scrolling to an item is left out.
// With NUV_BENCH_PAINTS set, the windows painted during the clicks are
// counted by class and printed: what a click repaints beyond the tree.
class CPaints : public wxEventFilter {
 public:
  CPaints() { wxEvtHandler::AddFilter(this); }
  ~CPaints() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_PAINT)
      if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject())) ++m_counts[w->GetClassInfo()->GetClassName()];
    return Event_Skip;
  }
  void Print() const {
    for (const auto& [name, count] : m_counts) std::printf("  %s painted %d times\n", wxString(name).utf8_string().c_str(), count);
  }

 private:
  std::map<wxString, int> m_counts;
};

double TwentyClicks(wxTreeCtrl& tree) {
  std::unique_ptr<CPaints> paints;
  if (std::getenv("NUV_BENCH_PAINTS")) paints = std::make_unique<CPaints>();
  std::vector<wxTreeItemId> items;
  Collect(tree, tree.GetRootItem(), items);
  if (items.size() < 4) return -1;
  double cpu = 0;
  for (int i = 0; i < 20; ++i) {
    const wxTreeItemId item = items[(i % 2 ? items.size() - 1 - i : 1 + i) % items.size()];
    tree.EnsureVisible(item);
    Serve(150);
    const double start = CpuMs();
    Click(tree, item);
    Serve(10);
    Serve(250);
    cpu += CpuMs() - start;
  }
  if (paints) paints->Print();
  return cpu;
}

std::unique_ptr<CQuestionnaire> MakeQuestionnaire(int questions) {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  q->SetNewestFileVersion();
  for (int i = 0; i < questions; ++i) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q" + std::to_string(i + 1));
    question->SetCodeQuestion(i + 1);
    question->SetLevel(1);
    question->SetLongCaption(1036, "Question " + std::to_string(i + 1) + " : que pensez-vous de ce produit ?");
    for (int r = 1; r <= 5; ++r) question->AddModalite(std::make_unique<CModalite>(r, "R\xC3\xA9ponse " + std::to_string(r)));
    q->AddQuestion(std::move(question));
  }
  return q;
}

void Choose(duvodi::CMainFrame& frame, unsigned id) {
  wxMenu* menu = nullptr;
  wxMenuItem* item = frame.GetMenuBar()->FindItem(platform::ui::WxId(id), &menu);
  if (!item) return;
  wxCommandEvent chosen(wxEVT_MENU, item->GetId());
  chosen.SetEventObject(menu);
  frame.ProcessWindowEvent(chosen);
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 5000);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  wxAppConsole* plain = wxApp::GetInstance();
  const std::string folder = platform::files::CreateTempFolder("bench_tree_clicks");
  const std::string path = folder + "/clicks.qex";
  if (!MakeQuestionnaire(static_cast<int>(size))->SaveToExchangeFormat(path, folder + "/none/")) {
    std::fprintf(stderr, "the questionnaire was not written\n");
    return 1;
  }
  double list = -1, questions = -1, bare = -1;
  std::size_t listItems = 0;
  {
    auto app = std::make_unique<duvodi::CDesignApp>();
    duvodi::CDesignApp::InitInstanceCore();
    if (!app->InitInstance() || !app->OpenQuestionnaire(path, false)) {
      std::fprintf(stderr, "Duvodi did not start\n");
      return 1;
    }
    duvodi::CMainFrame& frame = *app->GetMainFrame();
    frame.SetSize(1200, 900);
    frame.Show();
    Choose(frame, 32838);  // screen mode
    Choose(frame, 32975);  // every screen generated
    Serve(500);
    frame.SetActiveTab(duvodi::CMainFrame::kTabScreens);
    auto* screens = dynamic_cast<duvodi::CScreenListView*>(frame.GetScreenListPane());
    if (!screens) return 1;
    listItems = screens->Tree().GetCount();
    Serve(300);
    list = TwentyClicks(screens->Tree());
    frame.SetActiveTab(duvodi::CMainFrame::kTabQuestions);
    Serve(300);
    questions = TwentyClicks(*frame.GetQuestionsView());
    app->ExitInstance();
    frame.Destroy();
    Serve(100);
  }
  wxApp::SetInstance(plain);
  {
    auto* window = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(300, 800));
    auto* tree = new wxTreeCtrl(window, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_MULTIPLE);
    const wxTreeItemId root = tree->AddRoot("root");
    const wxTreeItemId group = tree->AppendItem(root, "Ecrans");
    for (long i = 0; i < size; ++i) tree->AppendItem(group, wxString::Format("Q%ld", i + 1));
    tree->Expand(group);
    window->Show();
    Serve(300);
    bare = TwentyClicks(*tree);
    window->Destroy();
    Serve(100);
  }
  std::printf("%ld questions, %zu items in the list: 20 clicks cost %.0f ms of CPU in the \"Ecrans\" list, %.0f ms in "
              "the question tree, %.0f ms in a bare wxTreeCtrl (ratios %.1f and %.1f)\n",
              size, listItems, list, questions, bare, bare > 0 ? list / bare : 0.0, bare > 0 ? questions / bare : 0.0);
  platform::files::RemoveFolder(folder);
  wxEntryCleanup();
  return 0;
}
