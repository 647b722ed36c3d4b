// The child process in its own group: exit codes, a program that cannot
// start, and a stop that ends the helpers the program started too.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/process/Process.h"

namespace {

using platform::process::CChildProcess;

// Helpers of a stopped group are reparented and reaped by someone else:
// their zombies may linger a moment.
bool GroupAlive(pid_t group) {
  for (int i = 0; i < 500; ++i) {
    if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(ChildProcess, ExitCodesAndStartFailures) {
  struct {
    std::vector<std::string> args;
    bool starts;
    int exitCode;
  } cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, true, 0},
      {{"/bin/sh", "-c", "exit 3"}, true, 3},
      {{"sh", "-c", "test \"$1\" = 'a b;c'", "sh", "a b;c"}, true, 0},  // no shell splitting
      {{"/nonexistent/program"}, false, 0},
      {{"/etc/passwd"}, false, 0},
  };
  for (const auto& c : cases) {
    CChildProcess child;
    int error = 0;
    ASSERT_EQ(child.Start(c.args, error), c.starts) << c.args[0];
    if (!c.starts) {
      EXPECT_NE(error, 0);
      continue;
    }
    ASSERT_TRUE(child.Wait(-1));
    EXPECT_EQ(child.ExitCode(), c.exitCode) << c.args.back();
  }
}

TEST(ChildProcess, StopEndsTheWholeGroup) {
  CChildProcess child;
  int error = 0;
  // The shell waits for a sleep of its own: both must go.
  ASSERT_TRUE(child.Start({"/bin/sh", "-c", "sleep 30 & wait"}, error));
  EXPECT_FALSE(child.Wait(100));
  EXPECT_TRUE(child.IsRunning());
  const pid_t group = child.Pid();
  child.Stop();
  EXPECT_FALSE(child.IsRunning());
  EXPECT_FALSE(GroupAlive(group));
}

TEST(ChildProcess, DestroyingARunningChildStopsItsGroup) {
  pid_t group = -1;
  {
    CChildProcess child;
    int error = 0;
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", "sleep 30 & sleep 30 & wait"}, error));
    group = child.Pid();
    EXPECT_EQ(::kill(-group, 0), 0);
  }
  EXPECT_FALSE(GroupAlive(group));
}

}  // namespace
