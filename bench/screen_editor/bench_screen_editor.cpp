// How the screen designer's editor keeps up with a full screen: --size=N
// labels (300 by default) in a grid of 20 columns. Each run opens the screen
// in a new editor and paints it, selects every element, drags them all with
// the mouse (press, 20 moves each painted, release: one undo step written)
// and undoes the step. The milliseconds of each run are printed, then the
// median. Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/shell/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Questionnaire.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void Settle() {
  for (int i = 0; i < 3; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
}

std::unique_ptr<CQuestionnaire> MakeQuestionnaire(int elements) {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  auto screen = std::make_unique<CEcran>(q.get());
  for (int i = 0; i < elements; ++i) {
    auto e = std::make_unique<CElement>(kElemLabel);
    e->SetLibelle("Libell\xC3\xA9 <b>" + std::to_string(i + 1) + "</b>");
    e->m_rect = CRectDouble(150 + (i % 20) * 900, 150 + (i / 20) * 330, 800, 300);
    screen->AddElement(std::move(e));
  }
  q->AddEcran(std::move(screen));
  return q;
}

void Mouse(duvodi::CScreenView& view, wxEventType type, wxPoint at, bool down) {
  wxMouseEvent event(type);
  event.SetPosition(at);
  event.m_leftDown = down;
  event.SetEventObject(&view);
  view.GetEventHandler()->ProcessEvent(event);
}

// Paints the view as its paint event would, into a bitmap of its size.
void Paint(duvodi::CScreenView& view, wxBitmap& target) {
  wxMemoryDC dc(target);
  view.DrawScreen(dc, target.GetSize());
}

struct SRun {
  double open = 0, drag = 0, undo = 0;
};

SRun Run(duvodi::CQuestionnaireDocument& questionnaire, duvodi::CScreenDoc& doc) {
  SRun run;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1280, 1024));
  wxBitmap target(1280, 1000);
  auto start = Clock::now();
  auto* view = new duvodi::CScreenView(frame, doc, [] {
    return duvodi::SDesignerGrid{10, 10, true, true};
  });
  view->SetSize(frame->GetClientSize());
  frame->Show();
  Paint(*view, target);
  run.open = Ms(start, Clock::now());
  view->Do(duvodi::CScreenView::kSelectAll);
  const CRectPixels first = view->GetTrackerRect(0);
  const wxPoint from = view->CalcScrolledPosition(
      wxPoint((first.left + first.right) / 2, (first.top + first.bottom) / 2));
  start = Clock::now();
  Mouse(*view, wxEVT_LEFT_DOWN, from, true);
  for (int step = 1; step <= 20; ++step) {
    Mouse(*view, wxEVT_MOTION, from + wxPoint(step * 3, step * 2), true);
    Paint(*view, target);
  }
  Mouse(*view, wxEVT_LEFT_UP, from + wxPoint(60, 40), false);
  Paint(*view, target);
  run.drag = Ms(start, Clock::now());
  start = Clock::now();
  if (!questionnaire.UndoList().Undo()) std::fprintf(stderr, "the drag left no undo step\n");
  doc.UpdateScreen();
  view->RebuildView();
  Paint(*view, target);
  run.undo = Ms(start, Clock::now());
  frame->Destroy();
  Settle();
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 300);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  const int elements = static_cast<int>(std::clamp(size, 1L, 10000L));
  {
    duvodi::CQuestionnaireDocument questionnaire(1036);
    questionnaire.NewQuestionnaire(MakeQuestionnaire(elements));
    duvodi::CScreenDoc doc([&questionnaire] { return &questionnaire; });
    if (!doc.OnOpenArgument({duvodi::kArgumentScreen, 0, nullptr})) {
      std::fprintf(stderr, "the screen does not open\n");
      return 1;
    }
    std::vector<double> open, drag, undo;
    for (int i = 0; i < 5; ++i) {
      const SRun run = Run(questionnaire, doc);
      open.push_back(run.open);
      drag.push_back(run.drag);
      undo.push_back(run.undo);
      std::printf("run %d: open %.1f ms, drag of %d %.1f ms, undo %.1f ms\n", i + 1, run.open,
                  elements, run.drag, run.undo);
    }
    std::printf("median: open %.1f ms, drag of %d %.1f ms, undo %.1f ms\n", Median(open), elements,
                Median(drag), Median(undo));
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
