// A second running program for tests that cross processes (clipboard, drag
// and drop): a helper executable beside the test program, its standard
// output read line by line, stopped when the object goes.
#pragma once

#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace nuvtest {

class CHelperProcess {
 public:
  // `program`: the helper's file name, looked up beside the running test.
  CHelperProcess(const std::string& program, std::vector<std::string> args);
  ~CHelperProcess();
  CHelperProcess(const CHelperProcess&) = delete;
  CHelperProcess& operator=(const CHelperProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  // The next line the helper prints (blocks until it does or ends).
  std::string ReadLine();
  // Serves this program's events (its clipboard) while the helper runs, then
  // gives its exit code. The pass limit only keeps a stuck helper from
  // hanging the test: -2 when it was reached.
  int ServeUntilExit();

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  bool m_done = false;
};

// Bounds a step that could wait for ever on another program: when it has
// not ended within `seconds`, SIGALRM ends this test program.
class CHangGuard {
 public:
  explicit CHangGuard(unsigned seconds) { alarm(seconds); }
  ~CHangGuard() { alarm(0); }
  CHangGuard(const CHangGuard&) = delete;
  CHangGuard& operator=(const CHangGuard&) = delete;
};

}  // namespace nuvtest
