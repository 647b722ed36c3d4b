// How long live screens take to open: a response block of --size rows by 10
// questions, and a screen of 10 x --size responses (300 by default). Each is
// built on a shown frame and pumped until painted; the milliseconds of each
// run are printed, then the median. Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ScreenAnswers.h"

namespace {

using Clock = std::chrono::steady_clock;

void Settle() {
  for (int i = 0; i < 3; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
}

double OpenBlock(int rows) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "block", wxPoint(0, 0), wxSize(1280, 1024));
  frame->Show();
  Settle();
  const auto start = Clock::now();
  wxPanel* screen = new wxPanel(frame);
  std::vector<duvodi::SBlockCell> cells;
  std::vector<int> rowBounds = {0}, columnBounds = {0};
  for (int c = 0; c < 10; ++c) {
    duvodi::SBlockCell header;
    header.m_pane.m_column = c + 1;
    header.m_pane.m_kind = 1;
    header.m_pane.m_hasControl = true;
    header.m_text = "Q" + std::to_string(c + 1);
    cells.push_back(header);
  }
  for (int r = 0; r < rows; ++r) {
    duvodi::SBlockCell caption;
    caption.m_pane.m_row = r + 1;
    caption.m_pane.m_kind = 1;
    caption.m_pane.m_hasControl = true;
    caption.m_text = "R\xC3\xA9ponse " + std::to_string(r + 1);
    cells.push_back(caption);
    for (int c = 0; c < 10; ++c) {
      duvodi::SBlockCell cell;
      cell.m_pane.m_row = r + 1;
      cell.m_pane.m_column = c + 1;
      cell.m_pane.m_kind = 2;
      cell.m_pane.m_position = c;
      cell.m_pane.m_code = r + 1;
      cell.m_pane.m_hasControl = true;
      cells.push_back(cell);
    }
  }
  for (int r = 0; r <= rows; ++r) rowBounds.push_back(rowBounds.back() + 24);
  columnBounds.push_back(120);
  for (int c = 0; c < 10; ++c) columnBounds.push_back(columnBounds.back() + 40);
  duvodi::CScreenAnswers answers;
  duvodi::SBlockScreen hooks;
  hooks.m_answers = &answers;
  new duvodi::CControlResponseBlock(screen, 0, wxPoint(10, 10), std::move(cells), rowBounds, columnBounds, hooks);
  screen->SetSize(frame->GetClientSize());
  screen->Update();
  Settle();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  frame->Destroy();
  Settle();
  return ms;
}

double OpenResponses(int count) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "responses", wxPoint(0, 0), wxSize(1280, 1024));
  frame->Show();
  Settle();
  const auto start = Clock::now();
  wxPanel* screen = new wxPanel(frame);
  const int perColumn = 50;
  for (int i = 0; i < count; ++i) {
    duvodi::SResponseLook look;
    look.m_style = i % 2;
    look.m_caption = "R\xC3\xA9ponse <b>" + std::to_string(i + 1) + "</b>";
    look.m_entryCode = std::to_string(i + 1);
    look.m_prefixWithCode = true;
    const wxRect rect(10 + (i / perColumn) * 200, 10 + (i % perColumn) * 20, 190, 20);
    new duvodi::CControlResponse(screen, 1000 + i, rect, look);
  }
  screen->SetSize(frame->GetClientSize());
  screen->Update();
  Settle();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  frame->Destroy();
  Settle();
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 30);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  const int rows = static_cast<int>(std::min(size, 1000L));
  std::vector<double> block, responses;
  for (int run = 0; run < 5; ++run) {
    block.push_back(OpenBlock(rows));
    responses.push_back(OpenResponses(rows * 10));
  }
  for (std::size_t i = 0; i < block.size(); ++i)
    std::printf("run %zu: block %d x 10 %.1f ms, %d responses %.1f ms\n", i + 1, rows, block[i], rows * 10,
                responses[i]);
  std::printf("median: block %d x 10 %.1f ms, %d responses %.1f ms\n", rows, Median(block), rows * 10,
              Median(responses));
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
