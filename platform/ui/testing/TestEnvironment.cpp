#include "platform/ui/testing/TestEnvironment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace nuvtest {

namespace {

std::filesystem::path ProgramPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

}  // namespace

// Each NAME=value of the test's ENVIRONMENT property, in the line CTest's
// file gives it: set_tests_properties([=[name]=] PROPERTIES  ENVIRONMENT "A=1;B=2" ...
// Only the suite's own paths (NUV_...) are taken: the rest belongs to that
// one CTest run (a shard's GTEST_SHARD_INDEX would make a program started
// by hand run a part of what its filter names).
void SetMissingFrom(const std::string& line) {
  const std::string key = "ENVIRONMENT \"";
  const std::size_t start = line.find(key);
  if (start == std::string::npos) return;
  const std::size_t from = start + key.size();
  const std::size_t end = line.find('"', from);
  if (end == std::string::npos) return;
  std::stringstream items(line.substr(from, end - from));
  std::string item;
  while (std::getline(items, item, ';')) {
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string name = item.substr(0, eq);
    if (name.rfind("NUV_", 0) != 0) continue;
    if (const char* had = std::getenv(name.c_str()); had && *had) continue;
    ::setenv(name.c_str(), item.substr(eq + 1).c_str(), 1);
  }
}

namespace {

pid_t g_display = -1;

}  // namespace

void FindTestEnvironment() {
  const std::filesystem::path program = ProgramPath();
  if (program.empty()) return;
  std::ifstream ctest(program.parent_path() / "CTestTestfile.cmake");
  const std::string marker = "set_tests_properties([=[" + program.filename().string() + "]=]";
  std::string line;
  while (std::getline(ctest, line))
    if (line.rfind(marker, 0) == 0) SetMissingFrom(line);
}

bool StartOwnDisplay() {
  if (const char* mode = std::getenv("NUV_TEST_DISPLAY"); mode && std::string(mode) == "inherit")
    return false;
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return false;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return false;
  }
  if (child == 0) {
    // The display ends with the test program, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
    }
    const int fd = ::dup(ready[1]);  // without close-on-exec, for Xvfb
    const std::string fdText = std::to_string(fd);
    // Key repeat only after a minute: on a loaded machine a simulated press
    // held past the usual delay would otherwise type its key twice.
    ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-ardelay", "60000", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  // Xvfb writes the display number it chose once it accepts connections.
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  while (::poll(&wait, 1, 20000) > 0) {
    char c = 0;
    if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(ready[0]);
  if (number.empty()) {
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    return false;
  }
  g_display = child;
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  return true;
}

void StopOwnDisplay() {
  if (g_display <= 0) return;
  ::kill(g_display, SIGTERM);
  ::waitpid(g_display, nullptr, 0);
  g_display = -1;
}

}  // namespace nuvtest
