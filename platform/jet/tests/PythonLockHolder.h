// Another program holding a file's lock, as any SQLite client may: Python's
// sqlite3 in a process of its own, holding a write transaction (other
// writers wait, readers go on) or an exclusive lock (readers wait too)
// until it is released; then it rolls back, so the file stays as it was.
// Header-only: the test programs of several subsystems use it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/process/tests/Python.h"

namespace nuvtest {

class CPythonLockHolder {
 public:
  enum class Mode { kWrite, kExclusive };

  CPythonLockHolder(const std::string& path, Mode mode) {
    const std::string python = Python3OnPath().empty() ? PythonWith("sqlite3") : Python3OnPath();
    if (python.empty()) return;
    int in[2], out[2];
    if (::pipe(in) != 0) return;
    if (::pipe(out) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    static const char* kScript =
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
        "if sys.argv[2] == 'write':\n"
        "    c.execute('BEGIN IMMEDIATE')\n"
        "    c.execute('CREATE TABLE held_by_another(x)')\n"
        "else:\n"
        "    c.execute('BEGIN EXCLUSIVE')\n"
        "print('held', flush=True)\n"
        "sys.stdin.readline()\n"
        "c.execute('ROLLBACK')\n"
        "c.close()\n"
        "print('released', flush=True)\n";
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[0]);
      ::close(in[1]);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(python.c_str(), python.c_str(), "-c", kScript, path.c_str(),
              mode == Mode::kWrite ? "write" : "exclusive", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
    m_held = m_pid > 0 && ReadLine() == "held";
  }
  ~CPythonLockHolder() {
    Release();
    if (m_in >= 0) ::close(m_in);
    if (m_out >= 0) ::close(m_out);
  }
  CPythonLockHolder(const CPythonLockHolder&) = delete;
  CPythonLockHolder& operator=(const CPythonLockHolder&) = delete;

  bool Holds() const { return m_held; }
  // Rolls back and ends; true once the other process said it let go.
  bool Release() {
    if (m_pid <= 0) return false;
    bool released = false;
    if (m_held && ::write(m_in, "\n", 1) == 1) released = ReadLine() == "released";
    if (!released) ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    m_held = false;
    return released;
  }

 private:
  std::string ReadLine() {
    std::string line;
    char c = 0;
    while (::read(m_out, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  bool m_held = false;
};

}  // namespace nuvtest
