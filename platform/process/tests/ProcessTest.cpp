// The child process in its own group: exit codes, a program that cannot
// start, and a stop that ends the helpers the program started too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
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

namespace {

std::set<int> DescriptorsOf(pid_t pid) {
  std::set<int> fds;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    fds.insert(std::stoi(entry.path().filename().string()));
  return fds;
}

}  // namespace

// What the parent holds open without close-on-exec (a socket, a lock file)
// stays out of the child; only 0 to 2 and the descriptor passed are there,
// read from the child's own process.
TEST(ChildProcess, TheChildKeepsOnlyItsStandardDescriptorsAndThoseItIsGiven) {
  char lockName[] = "/tmp/nuv-lockXXXXXX";
  const int lock = ::mkstemp(lockName);
  ASSERT_GE(lock, 0);
  ::fcntl(lock, F_SETFD, 0);  // inheritable, as a lock file of the toolkit is
  const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socketFd, 0);
  int kept[2];
  ASSERT_EQ(::pipe(kept), 0);
  CChildProcess child;
  platform::process::CSpawnOptions options;
  options.keep = {kept[0]};
  options.output = "/dev/null";
  int error = 0;
  ASSERT_TRUE(child.Start({"sleep", "30"}, options, error)) << error;
  std::set<int> fds;
  for (int i = 0; i < 200 && fds.size() != 4; ++i) {
    fds = DescriptorsOf(child.Pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(fds, (std::set<int>{0, 1, 2, kept[0]}));
  child.Stop(500);
  for (int fd : {lock, socketFd, kept[0], kept[1]}) ::close(fd);
  ::unlink(lockName);
}

TEST(ChildProcess, AddedEnvironmentAndLoggedOutput) {
  ::setenv("NUV_SPAWN_REPLACED", "old", 1);
  char logName[] = "/tmp/nuv-logXXXXXX";
  const int log = ::mkstemp(logName);
  ASSERT_GE(log, 0);
  ::close(log);
  CChildProcess child;
  platform::process::CSpawnOptions options;
  options.environment = {"NUV_SPAWN_ADDED=one", "NUV_SPAWN_REPLACED=new"};
  options.output = logName;
  int error = 0;
  ASSERT_TRUE(
      child.Start({"sh", "-c", "echo $NUV_SPAWN_ADDED $NUV_SPAWN_REPLACED; echo oops >&2; exit 3"},
                  options, error));
  ASSERT_TRUE(child.Wait(5000));
  EXPECT_EQ(child.ExitCode(), 3);
  std::ifstream in(logName);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "one new\noops\n");
  ::unlink(logName);
  ::unsetenv("NUV_SPAWN_REPLACED");
  // A program that is not there is refused with its error.
  CChildProcess missing;
  EXPECT_FALSE(missing.Start({"/nonexistent/program"}, options, error));
  EXPECT_EQ(error, ENOENT);
}

// A detached program holds none of the parent's descriptors either.
TEST(ChildProcess, ADetachedProgramKeepsOnlyItsStandardDescriptors) {
  const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socketFd, 0);
  char pidName[] = "/tmp/nuv-pidXXXXXX";
  const int pidFile = ::mkstemp(pidName);
  ASSERT_GE(pidFile, 0);
  ::close(pidFile);
  ASSERT_TRUE(platform::process::SpawnDetached(
      {"sh", "-c", std::string("echo $$ > ") + pidName + "; exec sleep 30"}));
  pid_t pid = 0;
  for (int i = 0; i < 400 && pid <= 0; ++i) {
    std::ifstream in(pidName);
    in >> pid;
    if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GT(pid, 0);
  // The shell holds its redirection's descriptor until it has become
  // sleep; on a loaded machine that can take a while.
  std::string name;
  for (int i = 0; i < 2000 && name != "sleep"; ++i) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    name.clear();
    comm >> name;
    if (name != "sleep") std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(name, "sleep");
  // The kernel names the new program before it closes the shell's
  // close-on-exec descriptors: give that a moment.
  std::set<int> fds = DescriptorsOf(pid);
  for (int i = 0; i < 200 && !fds.empty() && *fds.rbegin() > 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    fds = DescriptorsOf(pid);
  }
  EXPECT_TRUE(fds.count(socketFd) == 0 || socketFd <= 2);
  for (int fd : fds) EXPECT_LE(fd, 2) << "the program holds descriptor " << fd;
  ::kill(pid, SIGKILL);
  ::close(socketFd);
  ::unlink(pidName);
}
