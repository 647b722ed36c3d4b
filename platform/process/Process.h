// Running outside programs from an argument vector, never through a shell:
// detached (the opened file's program, a user application) or as a child in
// a process group of its own that can be waited for and stopped as a whole.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::process {

// The program's full path: as given when it holds a "/", else found on PATH;
// empty when not found.
std::string ResolveProgram(const std::string& program);

// Starts args[0] with the vector as its arguments, detached (a session of
// its own, reaped by init). False with errno when it cannot start.
bool SpawnDetached(const std::vector<std::string>& args);

// How a child is started (posix_spawn): its descriptors are 0 to 2 and
// those in `keep`, every other one of the parent is closed in the child
// (sockets, lock files, pipes of other children).
struct CSpawnOptions {
  // NAME=value entries added to the parent's environment; one whose name
  // the parent has replaces it.
  std::vector<std::string> environment;
  // Descriptors the child keeps under the same numbers.
  std::vector<int> keep;
  // Standard input from /dev/null; output and errors inherited when
  // `output` is empty, else appended to that file (a log; "/dev/null"
  // discards them).
  std::string output;
};

// Starts args[0] (looked up as ResolveProgram does) as a child in a process
// group of its own whose id is `pid`; the caller waits for it. False with
// the system error code when it cannot be started.
bool SpawnChild(const std::vector<std::string>& args, const CSpawnOptions& options, pid_t& pid,
                int& errorCode);

// One child program in its own process group. Stopping it (or destroying
// the object) ends the whole group, so helpers the program started go too.
class CChildProcess {
 public:
  CChildProcess() = default;
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;
  ~CChildProcess();

  // False with the system error code when the program cannot be started
  // (missing, not executable, ...). Without options: input from /dev/null,
  // output inherited, only 0 to 2 kept.
  bool Start(const std::vector<std::string>& args, int& errorCode);
  bool Start(const std::vector<std::string>& args, const CSpawnOptions& options, int& errorCode);
  bool IsRunning() const { return m_pid > 0 && !m_exited; }
  // Waits up to `milliseconds` (negative: without limit); true once the
  // program has ended, with its exit code (128 + the signal when killed).
  bool Wait(int milliseconds);
  int ExitCode() const { return m_exitCode; }
  // The child's id, which is also its process group's.
  pid_t Pid() const { return m_pid; }
  // Ends the group (a polite signal, then a hard one after `graceMs`) and
  // waits for the program.
  void Stop(int graceMs = 2000);

 private:
  bool Reap(bool block);
  void SignalGroup(int signal) const;

  pid_t m_pid = -1;
  bool m_exited = false;
  int m_exitCode = -1;
};

}  // namespace platform::process
