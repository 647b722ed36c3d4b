// The auto-repeat timing: a short press clicks once at the release; held
// for a second with 300 and 150 it clicks at 300, 450, 600, 750 and 900 ms
// and not at the release; off the button the ticks send nothing.
#include <gtest/gtest.h>

#include <vector>

#include "campaign/views/AutoRepeat.h"

namespace {

// Runs a press held until `release` ms, the pointer off the button between
// `offFrom` and `offTo`; answers the times of the clicks (-1: the release).
std::vector<int> RunPress(int release, int offFrom = -1, int offTo = -1) {
  tide::CAutoRepeatCore core(300, 150);
  std::vector<int> clicks;
  int due = core.Press();
  int interval = 0;
  for (int now = 1; now <= release; ++now) {
    if (now != due) continue;
    const bool pushed = !(now >= offFrom && now < offTo);
    // A one-shot timer re-armed by each tick, as the window's timer is.
    if (core.Tick(pushed, interval)) {
      clicks.push_back(now);
      due = now + interval;
    } else {
      due = now + (interval ? interval : 300);
    }
  }
  if (core.Release(true, true)) clicks.push_back(-1);
  return clicks;
}

TEST(AutoRepeat, AShortPressClicksOnceAtTheRelease) {
  EXPECT_EQ(RunPress(120), std::vector<int>{-1});
}

TEST(AutoRepeat, HeldForASecondItRepeatsAndTheReleaseSendsNothing) {
  EXPECT_EQ(RunPress(1000), (std::vector<int>{300, 450, 600, 750, 900}));
}

TEST(AutoRepeat, OffTheButtonTheTicksSendNothingAndResumeOnItsReturn) {
  EXPECT_EQ(RunPress(1000, 440, 620), (std::vector<int>{300, 750, 900}));
  tide::CAutoRepeatCore core(300, 150);
  core.Press();
  EXPECT_FALSE(core.Release(false, true));  // released off the button
  EXPECT_FALSE(core.Release(true, false));  // no capture
}

}  // namespace
