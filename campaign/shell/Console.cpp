#include "campaign/shell/Console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tide {

namespace {

bool IsPrivateFolder(const std::string& folder) {
  struct stat st {};
  return !folder.empty() && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool IsOwnFifo(const struct stat& st) { return S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid(); }

// Opens a FIFO without following links and without blocking (a writer end
// with no reader fails at once), then checks what was opened.
int OpenFifo(const std::string& path, int mode) {
  struct stat before {};
  if (::lstat(path.c_str(), &before) != 0 || !IsOwnFifo(before)) return -1;
  const int fd = ::open(path.c_str(), mode | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat after {};
  if (::fstat(fd, &after) != 0 || !IsOwnFifo(after) || after.st_ino != before.st_ino ||
      after.st_dev != before.st_dev) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

SConsolePipes ConsolePipePaths(const std::string& runtimeFolder, long pid) {
  std::string base = runtimeFolder;
  if (!base.empty() && base.back() != '/') base += '/';
  base += std::to_string(pid);
  return {base + "cout", base + "cin", base + "cerr"};
}

bool AttachConsole(bool /*unattended*/) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !IsPrivateFolder(runtime)) return false;
  const SConsolePipes pipes = ConsolePipePaths(runtime, static_cast<long>(::getpid()));
  const int out = OpenFifo(pipes.out, O_WRONLY);
  const int in = out >= 0 ? OpenFifo(pipes.in, O_RDONLY) : -1;
  const int err = in >= 0 ? OpenFifo(pipes.err, O_WRONLY) : -1;
  if (out < 0 || in < 0 || err < 0) {
    for (int fd : {out, in, err})
      if (fd >= 0) ::close(fd);
    return false;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(in, STDIN_FILENO);
  ::dup2(err, STDERR_FILENO);
  for (int fd : {out, in, err}) ::close(fd);
  // Output goes to a pipe now: line by line, as a console would show it.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return true;
}

}  // namespace tide
