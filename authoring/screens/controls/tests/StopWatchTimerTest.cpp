// The stopwatch's measure on a replaced clock.
#include <gtest/gtest.h>

#include "authoring/screens/controls/StopWatchTimer.h"

using duvodi::CStopWatchTimer;
using duvodi::CTickDateTime;
using duvodi::CTickDateTimeSpan;

namespace {

// A clock that moves only when told.
struct StepClock {
  CTickDateTime now;
  StepClock() { now.SetDateTime(2024, 3, 1, 10, 0, 0); }
  void Advance(double seconds) {
    now = now + CTickDateTimeSpan(static_cast<std::int64_t>(seconds * CTickDateTime::kTicksPerSecond));
  }
};

TEST(StopWatchTimer, RunsRoundedToTheDecimalsAndAccumulatedAcrossRuns) {
  const struct {
    int decimals;
    std::vector<double> runs;  // seconds of each run
    double elapsed;
    const char* text;
  } cases[] = {
      {2, {1.23456}, 1.23, "00:01.234"},
      {0, {2.5}, 3, "00:02.500"},
      {0, {2.4}, 2, "00:02.400"},
      {1, {0.5, 0.25}, 0.8, "00:00.750"},
      {3, {59.9995}, 60.0, "00:59.999"},
      {0, {}, 0, "00:00.000"},
  };
  for (const auto& c : cases) {
    StepClock clock;
    CStopWatchTimer watch(c.decimals, [&clock] { return clock.now; });
    for (double run : c.runs) {
      watch.StartStop();
      EXPECT_TRUE(watch.IsRunning());
      clock.Advance(run);
      watch.StartStop();
      EXPECT_FALSE(watch.IsRunning());
      clock.Advance(100);  // stopped time does not count
    }
    EXPECT_DOUBLE_EQ(watch.GetElapsedSeconds(), c.elapsed) << c.decimals;
    EXPECT_EQ(watch.GetText(), c.text) << c.decimals;
  }
}

TEST(StopWatchTimer, TheCounterWhileRunningAndAStoredValuePutBack) {
  StepClock clock;
  CStopWatchTimer watch(2, [&clock] { return clock.now; });
  watch.SetElapsedSeconds(75.5);
  EXPECT_EQ(watch.GetText(), "01:15.500");
  watch.StartStop();
  clock.Advance(1.25);
  EXPECT_EQ(watch.GetText(), "01:16.750") << "the run so far counts while running";
  EXPECT_DOUBLE_EQ(watch.GetElapsedSeconds(), 76.75);
  watch.Stop();
  watch.Stop();  // only while running
  clock.Advance(5);
  EXPECT_DOUBLE_EQ(watch.GetElapsedSeconds(), 76.75);
  const struct {
    double seconds;
    const char* text;
  } texts[] = {{3661, "01:01.000"}, {3599.999, "59:59.999"}, {3600, "00:00.000"}, {0.001, "00:00.001"}};
  for (const auto& t : texts) EXPECT_EQ(CStopWatchTimer::TimeText(t.seconds), t.text) << t.seconds;
}

}  // namespace
