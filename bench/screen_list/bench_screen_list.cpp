// How long the screen list takes to fill for --size screens (500 by default)
// of 30 elements, each on one of the questionnaire's questions, and to merge
// 20 of them. Each is timed five times; the milliseconds of each run are
// printed, then the median. Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stands in for the program around the list: it hands over the document and ignores every other
// request, so no screen window, generation or verification started through the host adds to the
// times. It keeps a reference, so the document must outlive it; main declares the document first
// for that reason.
class CBenchHost : public duvodi::CScreenListHost {
 public:
  explicit CBenchHost(duvodi::CQuestionnaireDocument& document) : m_document(document) {}
  duvodi::CQuestionnaireDocument* GetQuestionnaireDocument() override { return &m_document; }
  void OpenScreen(int) override {}
  void CloseScreenWindow(int) override {}
  void UpdateScreenWindow(int) override {}
  void TestScreen(int, int, int) override {}
  void GenerateScreens(int) override {}
  void RegenerateScreens(const std::vector<const CEcran*>&) override {}
  void VerifyGroup(int) override {}
  void GenerateScreensFromExisting(int) override {}
  void SelectionChanged() override {}

 private:
  duvodi::CQuestionnaireDocument& m_document;
};

// Screens in reverse order of their questions, so that the list sorts them.
std::unique_ptr<CQuestionnaire> MakeQuestionnaire(int screens) {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  q->SetNewestFileVersion();
  for (int i = 0; i < screens; ++i) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q" + std::to_string(i));
    // Names start at Q0 but codes at 1, so question "Q0" has code 1 and, with 500 screens, "Q499"
    // has code 500. The screens below refer to the codes.
    question->SetCodeQuestion(i + 1);
    question->SetLevel(1);
    q->AddQuestion(std::move(question));
  }
  auto group = std::make_unique<CScreenGroup>();
  group->CreateID(q.get());
  group->SetName("Ecrans");
  // The group is moved into the questionnaire here, so from now on it is reached through g, both
  // to set each screen's group and to add the screens to it.
  const int g = q->AddScreenGroup(std::move(group));
  for (int s = 0; s < screens; ++s) {
    auto screen = std::make_unique<CEcran>(q.get());
    screen->SetGroup(g);
    for (int e = 0; e < 30; ++e) {
      auto element = std::make_unique<CElement>(e == 0 ? kElemLabel : kElemSingle);
      // The codes run down from the last question: with 500 screens, screen 0 takes code 500 and
      // screen 499 takes code 1. The result stays within 1 to screens, so each element has an
      // existing question.
      element->SetCodeQuestion(screens - s);
      element->m_rect = CRectDouble(300, 300.0 * e, 3000, 285);
      screen->AddElement(std::move(element));
    }
    // The questionnaire takes ownership of the screen first, and the group then receives what
    // AddEcran returned for it. The screen needs its elements by then, since the pointer is empty
    // after the move.
    q->GetAdrScreenGroup(g)->AddScreen(q->AddEcran(std::move(screen)));
  }
  return q;
}

// The vector is passed by value, so sorting leaves the caller's run order alone. It must not be
// empty. Five runs give index 2, the third smallest; an even count would give the upper of the two
// middle values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 500);
  // wxWidgets uses the instance set here instead of creating its own, so this has to come before
  // wxEntryStart. wxEntryCleanup deletes it at the end.
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  std::vector<double> fills, merges;
  for (int run = 0; run < 5; ++run) {
    duvodi::CQuestionnaireDocument document;
    // Each run gets a new questionnaire because the merge changes the one it works on; reusing it
    // would give the next run fewer screens to fill and merge.
    document.NewQuestionnaire(MakeQuestionnaire(static_cast<int>(size)));
    CBenchHost host(document);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(300, 800));
    auto* list = new duvodi::CScreenListView(frame, host);
    frame->Show();
    // The frame and the list already exist and are shown, so their creation is not counted. No
    // events are dispatched here between the two clock readings, so repaints left in the queue are
    // not counted either.
    const auto start = Clock::now();
    list->FillTree();
    const auto filled = Clock::now();
    // The first 20 screens of the group, selected as Ctrl+clicks would.
    wxTreeItemIdValue cookie;
    const wxTreeItemId group = list->Tree().GetFirstChild(list->Tree().GetRootItem(), cookie);
    wxTreeItemIdValue child;
    wxTreeItemId item = list->Tree().GetFirstChild(group, child);
    list->Tree().SelectItemAlone(item);
    // Starts at 1 because the first screen is already selected, which makes 20 in all. It ends
    // early if the group runs out of items.
    for (int i = 1; i < 20 && item.IsOk(); ++i) {
      item = list->Tree().GetNextChild(group, child);
      list->Tree().SetItemState(item, 2, 2);
    }
    const auto before = Clock::now();
    list->Do(duvodi::CScreenListView::kMerge);
    const auto merged = Clock::now();
    // Twenty screens merged into one leave 19 fewer: 481 of 500. Only direct children are counted,
    // not the elements below them. The check keeps a merge that did nothing from being reported as
    // a fast one, and it needs a --size of at least 20.
    if (list->Tree().GetChildrenCount(group, false) != static_cast<size_t>(size - 19)) {
      std::fprintf(stderr, "the merge did not take place\n");
      return 1;
    }
    fills.push_back(std::chrono::duration<double, std::milli>(filled - start).count());
    merges.push_back(std::chrono::duration<double, std::milli>(merged - before).count());
    std::printf("run %d: fill %.1f ms, merge of 20 %.1f ms\n", run, fills.back(), merges.back());
    frame->Destroy();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
  }
  std::printf("median for %ld screens of 30 elements: fill %.1f ms, merge of 20 %.1f ms\n", size, Median(fills),
              Median(merges));
  wxEntryCleanup();
  return 0;
}
