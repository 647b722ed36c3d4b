// "Générer tout" in the designer's real main window: a questionnaire of
// --size=N questions (5,000 by default, the shape of bench_duvodi_open's) is
// opened from its .qex, screen mode entered, and every screen generated with
// the application's own text measure and gauge; the milliseconds and the
// screens made are printed. Needs a display (xvfb-run). --dump=PATH writes
// every screen's XML, to compare two builds. Then "Générer tout" twice more
// (the question answered Yes) and the .qex saved: the save's milliseconds
// beside Python writing the same screens' XML, read from the saved file, in
// the same run. The first run's gauge is read while it moves: after the
// first tenth, its remaining time against the time the run then took, and
// the remaining time its own elapsed time and value give, unrounded.
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/progdlg.h>
#include <wx/init.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "platform/ui/Prompter.h"

namespace {

using Clock = std::chrono::steady_clock;

// "Générer tout" asks before replacing the screens: Yes.
class CYesPrompter : public platform::ui::CPrompter {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned) override { return 6; }  // IDYES
  bool FileDialog(const platform::ui::FileDialogRequest&, std::vector<std::string>&) override { return false; }
  bool FolderDialog(const platform::ui::FolderDialogRequest&, std::string&) override { return false; }
  bool ColourDialog(std::uint32_t&) override { return false; }
};

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The time left the gauge's line ends with ("… 0:01:05", "… 3,6 s"); -1
// for a label that tells none (its bare elapsed time among them).
double TimeLeftOf(const std::string& label) {
  const std::size_t space = label.rfind(' ');
  if (space == std::string::npos) return -1;
  unsigned h = 0, m = 0, sec = 0, whole = 0, tenths = 0;
  if (std::sscanf(label.c_str() + space + 1, "%u:%u:%u", &h, &m, &sec) == 3) return h * 3600.0 + m * 60.0 + sec;
  const std::size_t before = label.rfind(' ', space - 1);
  if (label.compare(space, std::string::npos, " s") == 0 && before != std::string::npos &&
      std::sscanf(label.c_str() + before + 1, "%u%*1[,.]%u", &whole, &tenths) == 2)
    return whole + tenths / 10.0;
  return -1;
}

// What the gauge shows, sampled at each event the toolkit hands it while
// it moves (its updates paint it).
class CGaugeWatch : public wxEventFilter {
 public:
  struct SSample {
    Clock::time_point m_at;
    int m_value = 0, m_range = 0;
    double m_remaining = -1;  // seconds, as its line reads
  };
  CGaugeWatch() { wxEvtHandler::AddFilter(this); }
  int FilterEvent(wxEvent&) override {
    for (wxWindow* top : wxTopLevelWindows) {
      auto* gauge = dynamic_cast<wxGenericProgressDialog*>(top);
      if (!gauge || !gauge->IsShown()) continue;
      if (m_shown == Clock::time_point{}) m_shown = Clock::now();
      const int value = gauge->GetValue();
      if (!m_samples.empty() && m_samples.back().m_value == value) break;
      SSample s{Clock::now(), value, gauge->GetRange(), -1};
      for (wxWindow* child : gauge->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
          if (const double left = TimeLeftOf(text->GetLabel().utf8_string()); left >= 0) s.m_remaining = left;
      m_samples.push_back(s);
      break;
    }
    return Event_Skip;
  }
  // The largest error, as a share of the time truly left, after the first
  // tenth and before the last second: of the label (`shown`) and of the
  // gauge's own elapsed time over its value.
  void Report(Clock::time_point end) const {
    double shown = 0, linear = 0;
    int counted = 0, tenth = 1;
    for (const SSample& s : m_samples) {
      const double left = std::chrono::duration<double>(end - s.m_at).count();
      if (s.m_range <= 0 || s.m_value * 10 < s.m_range || s.m_value <= 0) continue;
      const double elapsed = std::chrono::duration<double>(s.m_at - m_shown).count();
      const double estimate = elapsed * (s.m_range - s.m_value) / s.m_value;
      // The first reading at or past each tenth, whatever is left.
      if (s.m_value * 10 >= tenth * s.m_range) {
        while ((tenth + 1) * s.m_range <= s.m_value * 10) ++tenth;
        std::printf("gauge at %d/10   left %.2f s, estimate %.2f s (%+.0f %%), label %.1f s (%+.0f %%)\n", tenth, left,
                    estimate, 100 * (estimate - left) / left, s.m_remaining,
                    s.m_remaining >= 0 ? 100 * (s.m_remaining - left) / left : 0.0);
        ++tenth;
      }
      if (left < 1.0) continue;
      linear = std::max(linear, std::abs(estimate - left) / left);
      if (s.m_remaining >= 0) shown = std::max(shown, std::abs(s.m_remaining - left) / left);
      ++counted;
      if (std::getenv("NUV_BENCH_GAUGE_TRACE"))
        std::printf("  at %.2f s: %d/%d, label %.1f s, estimate %.2f s, left %.2f s\n", elapsed, s.m_value, s.m_range,
                    s.m_remaining, estimate, left);
    }
    if (counted == 0) {
      std::printf("gauge           no reading after the first tenth with a second left\n");
      return;
    }
    std::printf("gauge left      %8.0f %% off at most (its line), %.0f %% (elapsed over value); %d readings\n",
                100 * shown, 100 * linear, counted);
  }

 private:
  Clock::time_point m_shown{};
  std::vector<SSample> m_samples;
};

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
      auto watch = std::make_unique<CGaugeWatch>();
      const auto t0 = Clock::now();
      const bool made = app->GenerateAllScreens();
      const auto ended = Clock::now();
      wxEvtHandler::RemoveFilter(watch.get());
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
      std::printf("generate all    %8.1f ms%s\n", Ms(t0, t1), made ? "" : " (refused)");
      std::printf("per question    %8.2f us\n", 1000.0 * Ms(t0, t1) / static_cast<double>(size));
      watch->Report(ended);
      if (!made) rc = 1;
      // Twice more, then the save: the dead screens of the first two runs stay out of the file.
      auto previousPrompter = platform::ui::SetPrompter(std::make_unique<CYesPrompter>());
      for (int again = 0; again < 2 && rc == 0; ++again) {
        const auto a = Clock::now();
        if (!app->GenerateAllScreens()) rc = 1;
        Settle();
        std::printf("generate again  %8.1f ms\n", Ms(a, Clock::now()));
      }
      platform::ui::SetPrompter(std::move(previousPrompter));
      const std::string saved = folder + "saved.qex";
      CQuestionnaire& edited = *app->GetEditedQuestionnaire();
      const auto s0 = Clock::now();
      if (!edited.SaveToExchangeFormat(saved, folder + "saved.tmp/")) rc = 1;
      const auto s1 = Clock::now();
      std::printf("save after 3    %8.1f ms (%d screens in memory)\n", Ms(s0, s1), edited.GetNbreEcran());
      // The peer: Python writes the saved file's screens as one XML file, timed by itself.
      const std::string script = folder + "write_screens.py";
      std::ofstream(script) << "import sys, time, zipfile, re\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "name = [n for n in z.namelist() if n.lower().endswith('.xml')][0]\n"
                               "doc = z.read(name).decode('utf-8')\n"
                               "a, b = doc.find('<Screens>'), doc.find('</Screens>')\n"
                               "screens = re.findall(r'<Screen[ >].*?</Screen>', doc[a:b + 10], re.S)\n"
                               "t = time.perf_counter()\n"
                               "with open(sys.argv[2], 'w', encoding='utf-8') as out:\n"
                               "    out.write('<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\\n<Screens>\\n')\n"
                               "    for s in screens: out.write(s); out.write('\\n')\n"
                               "    out.write('</Screens>\\n')\n"
                               "print('python writes %d screens %8.1f ms' % (len(screens), 1000 * (time.perf_counter() - t)))\n";
      const std::string command = "python3 '" + script + "' '" + saved + "' '" + folder + "screens.xml'";
      std::fflush(stdout);
      if (std::system(command.c_str()) != 0) std::printf("python peer did not run\n");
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
