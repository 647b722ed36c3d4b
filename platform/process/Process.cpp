/*
 * Starts outside programs with posix_spawn and looks after them once they run. Both ways of
 * starting resolve args[0] to a path first, then build the argument vector and the list of
 * descriptor actions. A detached program is left to a thread that waits for it, while a child
 * object holds its process id and turns its wait status into an exit code. That id doubles as the
 * group id, so it stays set after the program ends and is given up only when the group is stopped.
 */
#include "platform/process/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform::process {
namespace {

// The pointers borrow from `args` and `program`, so both must outlive the spawn call. `args` must
// not be empty, since slot 0 is overwritten with the resolved path; callers check this first.
std::vector<char*> MakeArgv(const std::vector<std::string>& args, const std::string& program) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv[0] = const_cast<char*>(program.c_str());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

std::string ResolveProgram(const std::string& program) {
  if (program.empty()) return {};
  // A name with a slash is not checked here; if it cannot be run, the spawn call reports it.
  if (program.find('/') != std::string::npos) return program;
  const char* pathVar = std::getenv("PATH");
  std::string paths = pathVar ? pathVar : "/usr/bin:/bin";
  std::size_t start = 0;
  // With "/usr/bin:/bin" (13 characters) the first pass takes 0 to 8 and the second 9 to 13; start
  // then becomes 14 and the loop ends.
  while (start <= paths.size()) {
    std::size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    const std::string candidate = paths.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A child in a session of its own, holding none of the parent's
// descriptors but 0 to 2 (no socket or lock file of the program); a
// detached thread reaps it when it ends.
bool SpawnDetached(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const std::string program = ResolveProgram(args[0]);
  if (program.empty()) {
    errno = ENOENT;
    return false;
  }
  std::vector<char*> argv = MakeArgv(args, program);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t child = -1;
  const int rc =
      ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    // posix_spawn returns its error code rather than setting errno, so it is copied for the
    // caller.
    errno = rc;
    return false;
  }
  // Reaped when it ends, so no zombie is left behind.
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

namespace {

// The parent's environment with `added` entries in place of those of the
// same name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& added) {
  std::vector<std::string> merged;
  // "A=b=c" has the name "A"; an entry without "=" is its own name as a whole.
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string name = nameOf(entry);
    if (std::none_of(added.begin(), added.end(),
                     [&](const std::string& a) { return nameOf(a) == name; }))
      merged.push_back(entry);
  }
  merged.insert(merged.end(), added.begin(), added.end());
  return merged;
}

}  // namespace

bool SpawnChild(const std::vector<std::string>& args, const CSpawnOptions& options, pid_t& pid,
                int& errorCode) {
  errorCode = 0;
  pid = -1;
  if (args.empty()) {
    errorCode = EINVAL;
    return false;
  }
  const std::string program = ResolveProgram(args[0]);
  if (program.empty()) {
    errorCode = ENOENT;
    return false;
  }
  std::vector<char*> argv = MakeArgv(args, program);
  const std::vector<std::string> environment = MergedEnvironment(options.environment);
  std::vector<char*> envp;
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 means a new group numbered like the child's own id, which is what lets SignalGroup
  // address it as -m_pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Blocked and ignored signals pass through exec. Without this reset, a parent that blocks
  // SIGTERM would start children that never notice the polite signal in Stop.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!options.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Errors share the open file of the output, so both append to one log in the order written.
    // This must follow the open of descriptor 1.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // The kept descriptors lose close-on-exec (a dup2 onto itself); every
  // other one from 3 on is closed.
  int highest = 2;
  for (int fd : options.keep)
    if (fd > 2) {
      posix_spawn_file_actions_adddup2(&actions, fd, fd);
      highest = std::max(highest, fd);
    }
  // With keep = {7}, this loop closes the open ones among 3 to 6, and the call below closes from 8
  // on. With nothing kept, highest stays 2, the loop is idle and closing starts at 3.
  for (int fd = 3; fd < highest; ++fd)
    if (std::find(options.keep.begin(), options.keep.end(), fd) == options.keep.end() &&
        ::fcntl(fd, F_GETFD) != -1)
      posix_spawn_file_actions_addclose(&actions, fd);
  posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
  pid_t child = -1;
  const int rc =
      ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    errorCode = rc;
    return false;
  }
  pid = child;
  return true;
}

bool CChildProcess::Start(const std::vector<std::string>& args, const CSpawnOptions& options,
                          int& errorCode) {
  // A program that has ended still occupies the object until Stop clears m_pid, so a second Start
  // before that fails with EINVAL.
  if (m_pid > 0) {
    errorCode = EINVAL;
    return false;
  }
  pid_t child = -1;
  if (!SpawnChild(args, options, child, errorCode)) return false;
  m_pid = child;
  m_exited = false;
  m_exitCode = -1;
  return true;
}

// Can block for the grace time of half a second. It also runs for a program that has already
// ended, to take its remaining helpers down.
CChildProcess::~CChildProcess() {
  if (m_pid > 0) Stop(500);
}

bool CChildProcess::Start(const std::vector<std::string>& args, int& errorCode) {
  return Start(args, CSpawnOptions{}, errorCode);
}

// True once the end is known. The result is remembered because a process can be waited for only
// once; later calls answer from m_exited. A failed wait also counts as ended, with exit code -1.
// Exit 3 gives 3, and death by SIGKILL (9) gives 137.
bool CChildProcess::Reap(bool block) {
  if (m_pid <= 0) return false;
  if (m_exited) return true;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  // Zero comes only from WNOHANG and means the program is still running.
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
  // The steady clock keeps the limit unaffected by changes of the system time. The state is
  // checked before the limit, so 0 milliseconds still makes one check.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!Reap(false)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void CChildProcess::SignalGroup(int signal) const {
  // The guard matters: kill with 0 would signal the caller's own group, and -1 negated would
  // address process 1.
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
  // Frees the object for another Start; m_exitCode stays readable until then.
  m_pid = -1;
}

}  // namespace platform::process
