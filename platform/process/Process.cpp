#include "platform/process/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform::process {
namespace {

std::vector<char*> MakeArgv(const std::vector<std::string>& args, const std::string& program) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv[0] = const_cast<char*>(program.c_str());
  argv.push_back(nullptr);
  return argv;
}

// The exec's error written by the child, 0 when the exec succeeded (the
// pipe closed on exec).
int ReadExecError(int fd) {
  int err = 0;
  ssize_t got;
  do {
    got = ::read(fd, &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  return got == static_cast<ssize_t>(sizeof err) ? err : 0;
}

}  // namespace

std::string ResolveProgram(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) return program;
  const char* pathVar = std::getenv("PATH");
  std::string paths = pathVar ? pathVar : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= paths.size()) {
    std::size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    const std::string candidate = paths.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A grandchild in a session of its own that init reaps, so nothing is left
// waiting. The exec's failure comes back through a close-on-exec pipe.
bool SpawnDetached(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const std::string program = ResolveProgram(args[0]);
  if (program.empty()) {
    errno = ENOENT;
    return false;
  }
  std::vector<char*> argv = MakeArgv(args, program);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::close(report[0]);
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::setsid();
      ::execv(argv[0], argv.data());
      const int err = errno;
      (void)!::write(report[1], &err, sizeof err);
      ::_exit(127);
    }
    ::_exit(grandchild > 0 ? 0 : 1);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const int err = ReadExecError(report[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  if (err != 0) {
    errno = err;
    return false;
  }
  return true;
}

CChildProcess::~CChildProcess() {
  if (m_pid > 0) Stop(500);
}

bool CChildProcess::Start(const std::vector<std::string>& args, int& errorCode) {
  errorCode = 0;
  if (m_pid > 0 || args.empty()) {
    errorCode = EINVAL;
    return false;
  }
  const std::string program = ResolveProgram(args[0]);
  if (program.empty()) {
    errorCode = ENOENT;
    return false;
  }
  std::vector<char*> argv = MakeArgv(args, program);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    errorCode = errno;
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    errorCode = errno;
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::close(report[0]);
    ::setpgid(0, 0);
    ::execv(argv[0], argv.data());
    const int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  // Both sides set the group, so a stop right after the fork reaches it.
  ::setpgid(child, child);
  ::close(report[1]);
  m_pid = child;
  m_exited = false;
  m_exitCode = -1;
  if (const int err = ReadExecError(report[0]); err != 0) {
    Reap(true);
    m_pid = -1;
    errorCode = err;
    return false;
  }
  return true;
}

bool CChildProcess::Reap(bool block) {
  if (m_pid <= 0) return false;
  if (m_exited) return true;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  m_exited = true;
  if (got < 0)
    m_exitCode = -1;
  else if (WIFEXITED(status))
    m_exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    m_exitCode = 128 + WTERMSIG(status);
  return true;
}

bool CChildProcess::Wait(int milliseconds) {
  if (m_pid <= 0) return false;
  if (milliseconds < 0) return Reap(true);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!Reap(false)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void CChildProcess::SignalGroup(int signal) const {
  if (m_pid > 0) ::kill(-m_pid, signal);
}

void CChildProcess::Stop(int graceMs) {
  if (m_pid <= 0) return;
  if (!m_exited) {
    SignalGroup(SIGTERM);
    if (!Wait(graceMs)) {
      SignalGroup(SIGKILL);
      Reap(true);
    }
  }
  // Helpers left in the group go with it.
  SignalGroup(SIGKILL);
  m_pid = -1;
}

}  // namespace platform::process
