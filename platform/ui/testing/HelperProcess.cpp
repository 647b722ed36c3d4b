/*
 * Spawns a helper with its standard output on a pipe. ReadLine takes lines from that pipe, and
 * ServeUntilExit polls for the exit between rounds of events. The destructor ends a helper not yet
 * reaped.
 */
#include "platform/ui/testing/HelperProcess.h"

#include <wx/evtloop.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nuvtest {

CHelperProcess::CHelperProcess(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
  // This side's write end closes too, or ReadLine would never see the output end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  m_out = out[0];
}

CHelperProcess::~CHelperProcess() {
  // Once reaped, the id may belong to another process, so it is not signalled.
  if (m_pid > 0 && !m_done) {
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  if (m_out >= 0) ::close(m_out);
}

std::string CHelperProcess::ReadLine() {
  std::string line;
  char c;
  while (m_out >= 0 && ::read(m_out, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

int CHelperProcess::ServeUntilExit() {
  wxEventLoop loop;
  wxEventLoopActivator active(&loop);
  // 600 passes of at most 50 ms: about 30 seconds, less when events cut the waits short.
  for (int pass = 0; pass < 600; ++pass) {
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_done = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    loop.DispatchTimeout(50);
  }
  return -2;
}

}  // namespace nuvtest
