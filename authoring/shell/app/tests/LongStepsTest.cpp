// The designer's long steps as a user meets them on a large questionnaire:
// started from the menu, each shows its progress window while it works and
// the main window keeps being painted; a picture of each wait is kept
// (NUV_SCREENSHOT_DIR).
#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "authoring/document/tests/LargeQuestionnaire.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/app/tests/FrameUser.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/LongStepWatch.h"
#include "platform/ui/testing/TestSupport.h"

namespace long_steps {

constexpr unsigned kGenerateAllId = 32975;

// The toolkit's gauge, once it is up and has counted more than `share` of
// its work.
wxWindow* GaugePast(double share) {
  for (wxWindow* top : wxTopLevelWindows)
    if (auto* gauge = dynamic_cast<wxGenericProgressDialog*>(top);
        gauge && gauge->IsShownOnScreen() && gauge->GetValue() >= 1 && gauge->GetValue() > share * gauge->GetRange())
      return gauge;
  return nullptr;
}

wxWindow* ShownGauge() { return GaugePast(0); }

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The time left a line of the gauge ends with, in seconds ("0:01:05",
// "3,6 s"); -1 for a label that tells none.
double TimeLeftOf(const std::string& label) {
  const std::size_t space = label.rfind(' ');
  if (space == std::string::npos) return -1;
  unsigned h = 0, m = 0, s = 0, whole = 0, tenths = 0;
  if (std::sscanf(label.c_str() + space + 1, "%u:%u:%u", &h, &m, &s) == 3) return h * 3600.0 + m * 60.0 + s;
  const std::size_t before = label.rfind(' ', space - 1);
  if (label.compare(space, std::string::npos, " s") == 0 && before != std::string::npos &&
      std::sscanf(label.c_str() + before + 1, "%u%*1[,.]%u", &whole, &tenths) == 2)
    return whole + tenths / 10.0;
  return -1;
}

// The user reading "Générer tout"'s gauge at each of its counts. The run's
// own clock is not seen from here, but it is held between two of the
// watch's: it started after the command was chosen and before the gauge
// was first seen, and each count was taken after the last reading of the
// count before it and before its own reading. So the time left the line
// should give, the elapsed time over the share done, lies between the two
// figures those bounds give, whatever the machine's load.
class CTimeLeftWatch : public wxEventFilter {
 public:
  struct SReading {
    int m_value = 0, m_range = 0;
    std::string m_line;
    double m_shown = -1, m_low = 0, m_high = 0;
    int m_toolkitTimes = 0;  // labels of the toolkit reading a bare time
  };
  explicit CTimeLeftWatch(Clock::time_point chosen) : m_chosen(chosen) { wxEvtHandler::AddFilter(this); }
  ~CTimeLeftWatch() override { wxEvtHandler::RemoveFilter(this); }
  CTimeLeftWatch(const CTimeLeftWatch&) = delete;
  CTimeLeftWatch& operator=(const CTimeLeftWatch&) = delete;

  int FilterEvent(wxEvent&) override {
    const Clock::time_point now = Clock::now();
    auto* gauge = dynamic_cast<wxGenericProgressDialog*>(GaugePast(0));
    if (!gauge) return Event_Skip;
    if (!m_seen) m_seen = true, m_firstSeen = now;
    const int value = gauge->GetValue();
    if (value == m_lastValue) {
      m_lastOld = now;
      return Event_Skip;
    }
    // The screen shows a count's line once the gauge's next update lets it
    // be drawn: a picture then, of the first count past a tenth and of the
    // first past half the work. (The run is inside that update: the screen
    // is read as it stands.)
    if (m_picture) {
      m_picture = false;
      nuvtest::KeepScreenArea(wxRect(gauge->GetScreenPosition(), gauge->GetSize()),
                              m_pictures++ == 0 ? "duvodi-generate-all-time-left-tenth"
                                                : "duvodi-generate-all-time-left-half");
    }
    SReading reading;
    reading.m_value = value;
    reading.m_range = gauge->GetRange();
    const double share = static_cast<double>(reading.m_range - value) / value;
    reading.m_low = m_lastValue > 0 ? Seconds(m_firstSeen, m_lastOld) * share : 0;
    reading.m_high = Seconds(m_chosen, now) * share;
    for (wxWindow* child : gauge->GetChildren())
      if (auto* text = dynamic_cast<wxStaticText*>(child)) {
        const std::string label = text->GetLabel().utf8_string();
        unsigned h, m, s;
        char rest;
        if (std::sscanf(label.c_str(), "%u:%u:%u%c", &h, &m, &s, &rest) == 3) ++reading.m_toolkitTimes;
        else if (const double left = TimeLeftOf(label); left >= 0) reading.m_shown = left, reading.m_line = label;
      }
    m_readings.push_back(reading);
    m_lastValue = value;
    m_picture = m_pictures < 2 && value * (m_pictures == 0 ? 10 : 2) >= reading.m_range;
    return Event_Skip;
  }
  const std::vector<SReading>& Readings() const { return m_readings; }

 private:
  Clock::time_point m_chosen, m_firstSeen, m_lastOld;
  bool m_seen = false, m_picture = false;
  int m_lastValue = 0, m_pictures = 0;
  std::vector<SReading> m_readings;
};

// A generated questionnaire of `questions`, opened, shown and put in screen
// mode with Ctrl+E; null, with the failure told, when it does not get there.
duvodi::CMainFrame* OpenInScreenMode(duvodi::testing::CAppScope& app, nuvtest::CTempFolder& folder, int questions) {
  const std::string path = folder.File("large.qex");
  if (!nuvtest::LargeQuestionnaire(questions)->SaveToExchangeFormat(path, folder.File("none/")) ||
      !app->InitInstance() || !app->OpenQuestionnaire(path, false)) {
    ADD_FAILURE() << "the questionnaire of " << questions << " questions did not open";
    return nullptr;
  }
  duvodi::CMainFrame* frame = app->GetMainFrame();
  if (!frame) {
    ADD_FAILURE() << "no main window";
    return nullptr;
  }
  frame->Show();
  if (!nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 30000)) {
    ADD_FAILURE() << "the main window did not show";
    return nullptr;
  }
  duvodi::testing::PressFrameKeys(*frame, "Ctrl+E");
  if (app->GetMode() != 2) {
    ADD_FAILURE() << "Ctrl+E did not go to screen mode";
    return nullptr;
  }
  return frame;
}

int LiveScreens(const CQuestionnaire& q) {
  int live = 0;
  for (int i = 0; i < q.GetNbreEcran(); ++i) live += q.GetEcran(i).IsDeleted() ? 0 : 1;
  return live;
}

}  // namespace long_steps

// "Générer tout" of 20,000 questions: its gauge shows from the start of the
// run, with the busy cursor, moves, and the main window is painted again
// while the screens are made. (5,000 are made in a few tenths of a second
// now, between two moves of the gauge.)
TEST(LongSteps, GenerateAllShowsItsGaugeAndKeepsTheWindowPainted) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  duvodi::testing::CAppScope app;
  duvodi::CMainFrame* frame = long_steps::OpenInScreenMode(app, folder, 20000);
  ASSERT_NE(frame, nullptr);
  {
    // At its first count, and again past half the work.
    nuvtest::CLongStepWatch first(*frame, long_steps::ShownGauge, "duvodi-generate-all-wait");
    nuvtest::CLongStepWatch half(*frame, [] { return long_steps::GaugePast(0.5); }, "duvodi-generate-all-half");
    duvodi::testing::ChooseFromBar(*frame, long_steps::kGenerateAllId);
    for (const nuvtest::CLongStepWatch* watch : {&first, &half}) {
      EXPECT_TRUE(watch->ProgressShown()) << "no gauge while the screens were made";
      EXPECT_TRUE(watch->Busy()) << "no busy cursor with the gauge";
      EXPECT_TRUE(watch->Repainted()) << "the main window was not painted during the run";
    }
  }
  EXPECT_GT(long_steps::LiveScreens(*app->GetEditedQuestionnaire()), 16000) << "the run went to its end";
  EXPECT_EQ(long_steps::ShownGauge(), nullptr);
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
}

// "Générer tout" of 50,000 questions chosen from the menu: at every count
// after the first tenth, the gauge's line gives the time left as the
// elapsed time over the share done (to its shown tenth or second), in the
// string table's words; the toolkit's own estimate, far off on such runs,
// is not shown. (The time truly left is the benchmark's to measure.)
TEST(LongSteps, GenerateAllsGaugeGivesTheTimeLeftFromTheShareDone) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  duvodi::testing::CAppScope app;
  duvodi::CMainFrame* frame = long_steps::OpenInScreenMode(app, folder, 50000);
  ASSERT_NE(frame, nullptr);
  std::vector<long_steps::CTimeLeftWatch::SReading> readings;
  {
    long_steps::CTimeLeftWatch watch(long_steps::Clock::now());
    duvodi::testing::ChooseFromBar(*frame, long_steps::kGenerateAllId);
    readings = watch.Readings();
  }
  char words[64];
  std::snprintf(words, sizeof words, platform::strings::LoadString(67202).c_str(), 50000, 50000, "");
  int checked = 0;
  for (const auto& r : readings) {
    SCOPED_TRACE(r.m_line);
    EXPECT_LE(r.m_toolkitTimes, 1) << "the toolkit's own time left is shown beside its elapsed time";
    if (r.m_value * 10 < r.m_range) continue;
    ASSERT_GE(r.m_shown, 0) << "no time left on the gauge at " << r.m_value << " / " << r.m_range;
    EXPECT_NE(r.m_line.find(std::string(words).substr(std::string(words).find(' ', 3))), std::string::npos)
        << "not the string table's line";
    // What the shown figure may have been rounded from.
    const double rounding = r.m_shown < 10 ? 0.05 : 0.5;
    EXPECT_GE(r.m_shown + rounding + 1e-9, r.m_low) << "at " << r.m_value << " / " << r.m_range;
    EXPECT_LE(r.m_shown - rounding - 1e-9, r.m_high) << "at " << r.m_value << " / " << r.m_range;
    ++checked;
  }
  EXPECT_GE(checked, 3) << "the gauge was read too few times after its first tenth";
  EXPECT_GT(long_steps::LiveScreens(*app->GetEditedQuestionnaire()), 35000) << "the run went to its end";
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
}
