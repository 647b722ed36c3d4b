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

// One child program in its own process group. Stopping it (or destroying
// the object) ends the whole group, so helpers the program started go too.
class CChildProcess {
 public:
  CChildProcess() = default;
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;
  ~CChildProcess();

  // False with the system error code when the program cannot be started
  // (missing, not executable, ...).
  bool Start(const std::vector<std::string>& args, int& errorCode);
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
