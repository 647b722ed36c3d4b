// A loopback server for tests, run as a child of the test program: it ends
// with the program, whatever ends it, and keeps none of its output, since
// CTest waits for the output's last holder. Header-only: the test programs
// of several subsystems start their servers with it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace nuvtest {

// Starts args[0], a full path, with `args`; its output and errors go to
// `logPath`. The child's id, or -1 when the fork failed. The kernel ties the
// child to the calling thread, not the process: call it from the thread
// that runs the test.
inline pid_t StartServerChild(const std::vector<std::string>& args, const std::string& logPath) {
  // Everything the child needs is built before the fork: the test program
  // has threads, and a lock another thread held at the fork would hang a
  // child that allocates. Between fork and exec the child only makes
  // system calls.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the program ended before the line above
  const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (log >= 0) {
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    ::close(log);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace nuvtest
