// The designer's mode switches as a user meets them: a questionnaire of
// --size=N questions (5,000 by default, 2N/5 routings) opened in the real
// main window on a display of its own (Xvfb, with the window manager
// NUV_TEST_WM names, openbox by default), then ten round trips between
// question and routing mode, each a real click (XTEST) on the mode's tool.
// A switch is timed from the press to the main window's pixels, read back
// from the X server, showing the new page and no longer changing. Prints the
// median and the slowest of each direction.
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "DuvodiBenchStart.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/frame/MainFrame.h"
#include "platform/files/Files.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestEnvironment.h"
// Last: Xlib's macros (None, Bool, Status) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned kIdQuestionMode = 32837;
constexpr unsigned kIdRoutingMode = 32846;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void Settle() {
  for (int i = 0; i < 3; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
  }
}

// The main window's pixels as the X server holds them, through a connection
// of our own, so that what is read is what the display shows.
class CScreenReader {
 public:
  CScreenReader() : m_display(XOpenDisplay(nullptr)) {}
  ~CScreenReader() {
    if (m_display) XCloseDisplay(m_display);
  }
  bool Ok() const { return m_display != nullptr; }
  // Every fourth pixel each way: enough to tell a page from another.
  std::vector<std::uint32_t> Read(wxRect r) {
    std::vector<std::uint32_t> pixels;
    // The part of the window on the screen: the server reads no further.
    const int screen = DefaultScreen(m_display);
    r.Intersect(wxRect(0, 0, DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)));
    if (r.IsEmpty()) return pixels;
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), r.x, r.y, static_cast<unsigned>(r.width),
                              static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < r.height; y += 4)
      for (int x = 0; x < r.width; x += 4) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return pixels;
  }

 private:
  Display* m_display;
};

wxAuiToolBar* BarWith(duvodi::CMainFrame& frame, int wxId) {
  for (wxAuiToolBar* bar : {frame.GetStandardBar(), frame.GetFormattingBar()})
    if (bar && bar->FindTool(wxId)) return bar;
  return nullptr;
}

std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

// The click on the mode's tool, the main window read over and over while
// the program works, then once more when it has been idle for a second: the
// switch took until the first reading that shows that last one, give or take
// a blinking caret (a thousandth of the pixels). Milliseconds from the
// press; -1 when the tool could not be clicked or the page did not change.
double ClickedSwitch(duvodi::CMainFrame& frame, unsigned id, CScreenReader& screen) {
  const int wxId = platform::ui::WxId(id);
  wxAuiToolBar* bar = BarWith(frame, wxId);
  if (!bar) {
    std::fprintf(stderr, "no tool %u on the bars\n", id);
    return -1;
  }
  Settle();
  const wxRect area = frame.GetScreenRect();
  const std::vector<std::uint32_t> before = screen.Read(area);
  struct SReading {
    Clock::time_point m_at;
    std::vector<std::uint32_t> m_pixels;
  };
  std::vector<SReading> readings;
  // The clock starts as the button goes down: the pointer's way to the
  // tool, and what the program still had to do before, come first.
  Clock::time_point pressed;
  if (!nuvtest::CMenuUser().ClickToolId(*bar, wxId, [&pressed] { pressed = Clock::now(); })) {
    std::fprintf(stderr, "tool %u not clicked (greyed or hidden)\n", id);
    return -1;
  }
  auto idleSince = Clock::now();
  while (Ms(idleSince, Clock::now()) < 1000 && Ms(pressed, Clock::now()) < 30000) {
    if (wxTheApp->Pending()) idleSince = Clock::now();
    Settle();
    readings.push_back({Clock::now(), screen.Read(area)});
  }
  const std::vector<std::uint32_t> last = screen.Read(area);
  const std::size_t noise = last.size() / 1000;
  if (Differing(before, last) <= noise) return -1;
  for (const SReading& r : readings)
    if (Differing(r.m_pixels, last) <= noise) return Ms(pressed, r.m_at);
  return Ms(pressed, Clock::now());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 5000);
  if (!std::getenv("NUV_TEST_WM")) setenv("NUV_TEST_WM", "openbox", 1);
  if (!nuvtest::StartOwnDisplay()) {
    std::fprintf(stderr, "no display of our own (Xvfb)\n");
    return 1;
  }
  const std::string fonts = nuvtest::UseOwnFontsAndTheme();
  duvodibench::SBenchStart start;
  if (!duvodibench::Start(argc, argv, size, "duvodi-clicks-", start)) return 1;
  if (!nuvtest::StartWindowManager()) return 1;
  nuvtest::FixToolkitSettings();
  auto& [folder, path, dump] = start;
  wxAppConsole* previous = wxApp::GetInstance();
  int rc = 0;
  {
    auto app = std::make_unique<duvodi::CDesignApp>();
    if (!app->InitInstance()) return 1;
    Settle();
    CScreenReader screen;
    duvodi::CMainFrame* frame = app->GetMainFrame();
    if (!screen.Ok() || !frame || !app->OpenQuestionnaire(path, true)) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      rc = 1;
    } else {
      frame->Show();
      Settle();
      std::vector<double> routing, question;
      for (int turn = 0; turn < 10 && rc == 0; ++turn) {
        const double r = ClickedSwitch(*frame, kIdRoutingMode, screen);
        const bool inRouting = app->GetMode() == 1;
        const double q = ClickedSwitch(*frame, kIdQuestionMode, screen);
        if (r < 0 || q < 0 || !inRouting || app->GetMode() != 0) {
          std::fprintf(stderr, "switch %d not seen (routing %.0f ms, question %.0f ms, mode %d)\n", turn, r, q,
                       app->GetMode());
          rc = 1;
        }
        routing.push_back(r);
        question.push_back(q);
      }
      std::printf("questions %ld, wm %s\n", size, nuvtest::OwnWindowManager() ? "openbox" : "none");
      std::printf("routing, click  %8.1f ms median, %8.1f ms at most (goal 500)\n", Median(routing),
                  routing.empty() ? -1 : *std::max_element(routing.begin(), routing.end()));
      std::printf("question, click %8.1f ms median, %8.1f ms at most (goal 500)\n", Median(question),
                  question.empty() ? -1 : *std::max_element(question.begin(), question.end()));
    }
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
    Settle();
  }
  wxApp::SetInstance(previous);
  wxEntryCleanup();
  platform::files::RemoveFolder(folder);
  if (!fonts.empty()) platform::files::RemoveFolder(fonts);
  return rc;
}
