/*
 * Checks the timers a window keeps by id, then the message pump. The fixture gives each test a
 * frame and a CWindowTimers whose callback notes the expired id in m_fired. Fire stands in for an
 * expiry, so long periods cost no waiting; one test runs a real event loop instead.
 */
#include "platform/ui/Timers.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <vector>

using namespace platform::ui;

namespace {

class WindowTimers : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_frame = new wxFrame(nullptr, wxID_ANY, "timers");
    m_timers = std::make_unique<CWindowTimers>(*m_frame, [this](unsigned id) { OnTimer(id); });
  }
  void TearDown() override {
    // The timers were built on the frame by reference, so they go first. After a skipped SetUp
    // both pointers are still null, and TearDown runs all the same.
    m_timers.reset();
    if (m_frame) m_frame->Destroy();
  }
  // As the frame's own handler: timer 101 only stops itself.
  void OnTimer(unsigned id) {
    m_fired.push_back(id);
    // Kills the timer from inside its own expiry call, which CWindowTimers has to survive.
    if (id == 101) m_timers->KillTimer(101);
  }

  wxFrame* m_frame = nullptr;
  std::unique_ptr<CWindowTimers> m_timers;
  std::vector<unsigned> m_fired;
};

TEST_F(WindowTimers, TimersAreKeptByIdWithTheirPeriods) {
  m_timers->SetTimer(100, 10000);
  m_timers->SetTimer(1001, 100);
  EXPECT_EQ(m_timers->Period(100), 10000u);
  EXPECT_EQ(m_timers->Period(1001), 100u);
  EXPECT_EQ(m_timers->Running(), (std::vector<unsigned>{100, 1001}));
  EXPECT_TRUE(m_timers->KillTimer(1001));
  EXPECT_FALSE(m_timers->KillTimer(1001));
  EXPECT_FALSE(m_timers->IsRunning(1001));
  // A period of 0 means the id is not running.
  EXPECT_EQ(m_timers->Period(1001), 0u);
  m_timers->SetTimer(100, 500);  // restarts with the new period
  EXPECT_EQ(m_timers->Period(100), 500u);
}

TEST_F(WindowTimers, AnExpiryCallsOnTimerWithTheIdAndRunningTimersRepeat) {
  m_timers->SetTimer(100, 10000);
  m_timers->SetTimer(101, 500);
  m_timers->Fire(100);
  m_timers->Fire(100);
  m_timers->Fire(101);  // stops itself from its handler
  m_timers->Fire(101);
  m_timers->Fire(7);    // never started
  // The second Fire(101) and Fire(7) leave no trace: an id that is not running never reaches the
  // callback.
  EXPECT_EQ(m_fired, (std::vector<unsigned>{100, 100, 101}));
  EXPECT_TRUE(m_timers->IsRunning(100));
  EXPECT_FALSE(m_timers->IsRunning(101));
}

TEST_F(WindowTimers, OtherCodeReachesTheTimersThroughTheWindow) {
  EXPECT_EQ(CWindowTimers::Of(m_frame), m_timers.get());
  EXPECT_TRUE(SetTimer(m_frame, 1001, 100));
  EXPECT_TRUE(m_timers->IsRunning(1001));
  EXPECT_TRUE(KillTimer(m_frame, 1001));
  auto* other = new wxFrame(nullptr, wxID_ANY, "no timers");
  EXPECT_FALSE(SetTimer(other, 1001, 100));
  EXPECT_FALSE(KillTimer(other, 1001));
  other->Destroy();
  m_timers.reset();
  // The frame is still alive here, but its timers are gone, so the window must no longer lead to
  // them.
  EXPECT_FALSE(SetTimer(m_frame, 1001, 100));
}

TEST_F(WindowTimers, ARealExpiryArrivesThroughTheEventLoop) {
  wxEventLoop loop;
  // The loop ends at the first expiry; the guard only keeps a broken timer
  // from hanging the run.
  m_timers = std::make_unique<CWindowTimers>(*m_frame, [&](unsigned id) {
    m_fired.push_back(id);
    // Killed before the loop ends, so a 1 ms timer cannot add a second id to m_fired.
    m_timers->KillTimer(id);
    loop.Exit();
  });
  wxTimer guard;
  guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
  // If the guard ends the loop after 20 seconds, m_fired is empty and the comparison below fails.
  guard.StartOnce(20000);
  m_timers->SetTimer(1001, 1);
  loop.Run();
  EXPECT_EQ(m_fired, (std::vector<unsigned>{1001}));
}

}  // namespace

TEST_F(WindowTimers, PumpPendingMessagesHandlesWhatWaits) {
  int handled = 0;
  m_frame->CallAfter([&] { ++handled; });
  wxCommandEvent posted(wxEVT_BUTTON, 1);
  m_frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++handled; });
  // Both CallAfter and wxPostEvent only queue; handled stays 0 until the pump runs.
  wxPostEvent(m_frame, posted);
  EXPECT_TRUE(PumpPendingMessages());
  EXPECT_EQ(handled, 2);
  // Nothing waiting: it returns at once.
  EXPECT_TRUE(PumpPendingMessages());
  EXPECT_EQ(handled, 2);
}
