// The tests' loopback servers: a server outlives no test program that dies,
// and holds none of its output, or CTest would wait for it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/tests/Python.h"
#include "platform/process/tests/ServerChild.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The server's end, as the kernel reports it on a process descriptor, with
// a limit only for a server that never ends.
bool EndReported(pid_t pid) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  pollfd end{fd, POLLIN, 0};
  const bool ended = ::poll(&end, 1, 60000) == 1;
  ::close(fd);
  return ended;
}

TEST(ServerChild, ADyingProgramTakesItsServerAlongAndLeavesItsOutputFree) {
  const fs::path dir = fs::temp_directory_path() / ("nuv_server_child_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string log = (dir / "server.log").string();
  // Orphans come back to this process, so the server's end can be waited for.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int report[2], output[2], ready[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(output), 0);
  ASSERT_EQ(::pipe(ready), 0);
  // The server says on the ready pipe that it has printed, then lets it go.
  const std::string ready1 = std::to_string(ready[1]);
  const std::vector<std::string> serverArgs = {
      "/bin/bash", "-c",
      "echo listening; echo >&" + ready1 + "; exec " + ready1 + ">&-; exec sleep 1000"};
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // The test program: its output is a pipe, as under CTest.
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ::close(output[0]);
    ::close(output[1]);
    ::close(report[0]);
    const pid_t server = nuvtest::StartServerChild(serverArgs, log);
    ::close(ready[1]);
    char up;
    (void)!::read(ready[0], &up, 1);  // ends at the server's word, or at its end
    (void)!::write(report[1], &server, sizeof server);
    ::raise(SIGKILL);
  }
  ::close(report[1]);
  ::close(output[1]);
  ::close(ready[0]);
  ::close(ready[1]);
  pid_t server = -1;
  ASSERT_EQ(::read(report[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
  ::close(report[0]);
  ASSERT_GT(server, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  // The server dies with its program; it is this process's child by now.
  const bool ended = EndReported(server);
  if (!ended) ::kill(server, SIGKILL);
  ASSERT_EQ(::waitpid(server, &status, 0), server);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_TRUE(ended) << "the server outlived its program";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  // What it printed went to its log, and nobody holds the program's output.
  EXPECT_EQ(ReadAll(log), "listening\n");
  char c;
  EXPECT_EQ(::read(output[0], &c, 1), 0);
  ::close(output[0]);
  fs::remove_all(dir);
}

TEST(ServerChild, PythonIsFoundAsAFullPath) {
  const std::string python = nuvtest::PythonWith("json");
  if (python.empty()) GTEST_SKIP() << "no python3";
  EXPECT_EQ(python.front(), '/');
  EXPECT_EQ(nuvtest::PythonWith("no_such_module_anywhere"), "");
}

}  // namespace
