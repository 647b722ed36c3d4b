// How the screen designer's editor keeps up with a full screen: --size=N
// elements (300 by default) in a grid of 20 columns, of every tracker kind
// in turn (labels, responses, entries, combos, lists, gauges, buttons,
// stopwatches, broadcasts, recordings and response blocks of a closed
// question). Each run opens the screen in a new editor and paints it,
// selects every element, drags them all with the mouse (press, 20 moves
// each painted, release: one undo step written) and undoes the step. The
// milliseconds of each run are printed, then the median, then one drag step
// (a move and its paint) beside a bare wxWidgets canvas that paints the same
// rectangles and captions. Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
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

constexpr std::int16_t kKinds[] = {kElemLabel,    kElemSingle,       kElemNumeric,   kElemResponseCombo,
                                   kElemResponseList, kElemGauge,   kElemActionButton, kElemStopwatch,
                                   kElemBroadcast, kElemRecording, kElemResponseBlock};

std::unique_ptr<CQuestionnaire> MakeQuestionnaire(int elements) {
  // The designer's small sample: its closed question gives the blocks their panes.
  std::unique_ptr<CQuestionnaire> q = duvodi::MakeSampleQuestionnaire();
  std::int32_t closed = 0;
  for (int i = 0; i < q->GetNbreQuestion() && closed == 0; ++i)
    if (q->GetQuestion(i).GetNbreModalite() > 0) closed = q->GetQuestion(i).GetCodeQuestion();
  auto screen = std::make_unique<CEcran>(q.get());
  for (int i = 0; i < elements; ++i) {
    const std::int16_t kind = kKinds[i % std::size(kKinds)];
    auto e = std::make_unique<CElement>(kind);
    e->SetLibelle("Libell\xC3\xA9 <b>" + std::to_string(i + 1) + "</b>");
    e->m_rect = CRectDouble(150 + (i % 20) * 900, 150 + (i / 20) * 330, 800, 300);
    e->m_transparent = 0;
    if (kind != kElemLabel) e->SetCodeQuestion(closed);
    screen->AddElement(std::move(e));
  }
  q->AddEcran(std::move(screen));
  return q;
}

// The peer: a bare canvas painting the same rectangles and captions.
void PaintBare(wxBitmap& target, const std::vector<wxRect>& rects, const std::vector<wxString>& captions) {
  wxMemoryDC dc(target);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetFont(wxFontInfo(10).FaceName("Arial"));
  for (std::size_t i = 0; i < rects.size(); ++i) {
    dc.DrawRectangle(rects[i]);
    dc.DrawText(captions[i], rects[i].x + 10, rects[i].y + 4);
  }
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
  double open = 0, drag = 0, undo = 0, step = 0, bare = 0;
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
  std::vector<double> steps;
  for (int step = 1; step <= 20; ++step) {
    const auto at = Clock::now();
    Mouse(*view, wxEVT_MOTION, from + wxPoint(step * 3, step * 2), true);
    Paint(*view, target);
    steps.push_back(Ms(at, Clock::now()));
  }
  Mouse(*view, wxEVT_LEFT_UP, from + wxPoint(60, 40), false);
  Paint(*view, target);
  run.drag = Ms(start, Clock::now());
  std::sort(steps.begin(), steps.end());
  run.step = steps[steps.size() / 2];
  // The same rectangles and captions, moved and painted by a bare canvas.
  std::vector<wxRect> rects;
  std::vector<wxString> captions;
  for (int i = 0; i < view->GetTrackerCount(); ++i) {
    const CRectPixels r = view->GetTrackerRect(i);
    rects.emplace_back(r.left, r.top, r.Width(), r.Height());
    captions.push_back(wxString::FromUTF8("Libell\xC3\xA9 " + std::to_string(i + 1)));
  }
  steps.clear();
  for (int step = 1; step <= 20; ++step) {
    const auto at = Clock::now();
    for (wxRect& r : rects) r.Offset(3, 2);
    PaintBare(target, rects, captions);
    steps.push_back(Ms(at, Clock::now()));
  }
  std::sort(steps.begin(), steps.end());
  run.bare = steps[steps.size() / 2];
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
    std::vector<double> open, drag, undo, step, bare;
    for (int i = 0; i < 5; ++i) {
      const SRun run = Run(questionnaire, doc);
      open.push_back(run.open);
      drag.push_back(run.drag);
      undo.push_back(run.undo);
      step.push_back(run.step);
      bare.push_back(run.bare);
      std::printf("run %d: open %.1f ms, drag of %d %.1f ms, undo %.1f ms\n", i + 1, run.open,
                  elements, run.drag, run.undo);
    }
    std::printf("median: open %.1f ms, drag of %d %.1f ms, undo %.1f ms\n", Median(open), elements,
                Median(drag), Median(undo));
    std::printf("one drag step of %d mixed elements: %.2f ms; bare canvas of %d rectangles and captions: %.2f ms;"
                " ratio %.1f\n",
                elements, Median(step), elements, Median(bare), Median(step) / std::max(0.001, Median(bare)));
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
