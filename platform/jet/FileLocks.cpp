// The files this process has open, with the locks that keep our programs
// apart, and the waits for another program's SQLite lock.
#include "platform/jet/Internal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::jet {

// ---------------------------------------------------------------------------
// The process's open files

namespace {
struct ProcessFile {
  std::uint64_t dev, ino;
  int fd;
  int users;
  bool exclusive;
};
std::mutex g_filesMutex;
std::vector<ProcessFile> g_files;

ProcessFile* FindOpen(std::uint64_t dev, std::uint64_t ino) {
  for (auto& f : g_files)
    if (f.dev == dev && f.ino == ino) return &f;
  return nullptr;
}

bool StatPath(const std::string& path, std::uint64_t& dev, std::uint64_t& ino) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  dev = st.st_dev;
  ino = st.st_ino;
  return true;
}
}  // namespace

bool SameFileAt(const std::string& path, std::uint64_t dev, std::uint64_t ino) {
  std::uint64_t d = 0, i = 0;
  return StatPath(path, d, i) && d == dev && i == ino;
}

bool OpenInProcess(const std::string& path) {
  std::uint64_t dev = 0, ino = 0;
  if (!StatPath(path, dev, ino)) return false;
  std::lock_guard<std::mutex> g(g_filesMutex);
  return FindOpen(dev, ino) != nullptr;
}

bool LockFile(const std::string& path, bool exclusive, std::uint64_t& dev, std::uint64_t& ino) {
  std::lock_guard<std::mutex> g(g_filesMutex);
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (!StatPath(path, dev, ino)) return false;
    if (ProcessFile* f = FindOpen(dev, ino)) {
      if (exclusive || f->exclusive) Throw(err::FileInUse, path);
      ++f->users;
      return true;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != dev || st.st_ino != ino) {
      ::close(fd);  // replaced meanwhile (a compaction's rename): look again
      continue;
    }
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      ::close(fd);
      Throw(err::FileInUse, path);
    }
    g_files.push_back({dev, ino, fd, 1, exclusive});
    return true;
  }
  Throw(err::FileInUse, path);
}

void UnlockFile(std::uint64_t dev, std::uint64_t ino) {
  std::lock_guard<std::mutex> g(g_filesMutex);
  for (auto it = g_files.begin(); it != g_files.end(); ++it)
    if (it->dev == dev && it->ino == ino) {
      if (--it->users == 0) {
        ::close(it->fd);
        g_files.erase(it);
      }
      return;
    }
}

// ---------------------------------------------------------------------------
// Waits for another program's lock

namespace {

std::mutex g_hookMutex;
LockWaitHook g_lockWaitHook;
// Set when the user left a wait, read by the failure that follows.
thread_local bool t_waitLeft = false;
// A hook that pumps events may run code that waits again: that inner wait
// only sleeps.
thread_local bool t_inHook = false;

int WaitForLock(void* p, int count) {
  auto* state = static_cast<LockWaitState*>(p);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) {
    state->start = now;
    state->holder = LockFileHolder(state->path);
  }
  const int elapsed = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now - state->start).count());
  LockWaitHook hook;
  if (!t_inHook) {
    std::lock_guard<std::mutex> g(g_hookMutex);
    hook = g_lockWaitHook;
  }
  if (elapsed >= state->limitMs) {
    // The hook's last tick, at the limit: what it shows goes before the
    // failure is told (a box must not stand on a window about to go).
    if (hook) {
      t_inHook = true;
      try {
        hook(LockWait{state->path, state->holder, elapsed, state->limitMs});
      } catch (...) {
      }
      t_inHook = false;
    }
    return 0;
  }
  if (hook) {
    t_inHook = true;
    bool goOn = true;
    try {
      goOn = hook(LockWait{state->path, state->holder, elapsed, state->limitMs});
    } catch (...) {
    }
    t_inHook = false;
    if (!goOn) {
      t_waitLeft = true;
      return 0;
    }
  }
  const int sleepMs = std::min(20, state->limitMs - elapsed);
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, sleepMs)));
  return 1;
}

}  // namespace

LockWaitHook SetLockWaitHook(LockWaitHook hook) {
  std::lock_guard<std::mutex> g(g_hookMutex);
  std::swap(g_lockWaitHook, hook);
  return hook;
}

std::string LockFileHolder(const std::string& path) {
  // "<pid> <holder>\n", as platform/files' lock writes it.
  // This program's own lock (the designer keeps one on its open file)
  // names no other program.
  std::ifstream in(path + ".lock");
  long pid = 0;
  std::string holder;
  if (!(in >> pid >> holder) || pid == static_cast<long>(::getpid())) return {};
  return holder;
}

bool CanWriteFile(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return ::access(path.c_str(), W_OK) == 0 && ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

void SetLockWait(sqlite3* db, LockWaitState* state) {
  sqlite3_busy_handler(db, state && state->limitMs > 0 ? WaitForLock : nullptr, state);
}

FailCase CaseOfSqlite(sqlite3* db, int ext) {
  const int sys = db ? sqlite3_system_errno(db) : 0;
  switch (ext & 0xff) {
    case SQLITE_BUSY: case SQLITE_LOCKED:
      if (t_waitLeft) {
        t_waitLeft = false;
        return FailCase::kCancelled;
      }
      return FailCase::kHeld;
    case SQLITE_READONLY: return FailCase::kReadOnly;
    case SQLITE_NOTADB: return FailCase::kNotSurvey;
    case SQLITE_CORRUPT: return FailCase::kDamaged;
    case SQLITE_FULL: return FailCase::kDiskFull;
    case SQLITE_CANTOPEN: case SQLITE_IOERR: case SQLITE_PERM:
      if (sys == ENOSPC || sys == EDQUOT) return FailCase::kDiskFull;
      if (sys == EACCES || sys == EPERM || sys == EROFS) return FailCase::kReadOnly;
      if (sys == ENOENT) return FailCase::kMissing;
      return FailCase::kOther;
    default: return FailCase::kOther;
  }
}

}  // namespace platform::jet
