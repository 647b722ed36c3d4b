/*
 * Wraps the POSIX calls for paths, temporary files, whole-file reads and writes, starting programs
 * and lock files. Saving goes through a temporary file in the target's folder that is renamed over
 * the target, and RemoveDeadTemporaries later recognises leftovers by the process number in their
 * names. The two lock classes share one scheme: flock a file, check that the path still names it,
 * and remove it on release while the lock is still held. Failures come back as false, -1 or an
 * empty string, with a text where the function takes an error pointer.
 */
#include "platform/files/Files.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace platform::files {

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Reads errno, so it must be called before any other call that can change it.
std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

std::string RandomPart() {
  // One generator per thread, so no lock is needed. Names can still collide, which the callers
  // handle by trying again.
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s(10, '0');
  for (char& c : s) c = kDigits[gen() % 36];
  return s;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On false, errno still holds the cause for the caller's
// message. Empty content succeeds without a write.
bool WriteAll(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string ProgramPath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string ProgramFolder() { return FolderOf(ProgramPath()); }

namespace {

// Where the build puts each program, below the build folder.
std::string BuildPlace(const std::string& name) {
  static const std::pair<const char*, const char*> kPlaces[] = {
      {"Duvodi", "authoring/"},        {"Tide", "campaign/shell/"},
      {"NuvraEntry", "entry/"},        {"NuvraTools", "tools/app/"},
      {"Zizuzoz", "analysis/app/"},    {"Zuzevi", "oldtools/"},
      {"Postrel_FR", "mailer/"}};
  for (const auto& [program, place] : kPlaces)
    if (name == program) return std::string(place) + program;
  return {};
}

// access also grants X_OK on a folder that can be entered, hence the check for a regular file
// first.
bool IsProgram(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string SuiteProgramPath(const std::string& name) {
  // Only the suite's own programs, so no name leads anywhere else.
  const std::string place = BuildPlace(name);
  if (place.empty()) return {};
  const fs::path self = ProgramPath();
  if (self.empty()) return {};
  // A program beside the running one wins over the build tree.
  if (IsProgram(self.parent_path() / name)) return (self.parent_path() / name).string();
  std::error_code ec;
  // Climbs to the nearest folder holding CMakeCache.txt. From /b/tools/app/NuvraTools, a request
  // for Tide climbs to /b and gives /b/campaign/shell/Tide. That first build folder decides: if
  // the program isn't there, the search ends with an empty result.
  for (fs::path folder = self.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (fs::exists(folder / "CMakeCache.txt", ec)) {
      const fs::path built = folder / place;
      return IsProgram(built) ? built.string() : std::string();
    }
    // The parent of the root is the root itself, so without this the loop would not end.
    if (folder == folder.root_path()) break;
  }
  return {};
}

std::string TempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = (env && *env) ? env : "/tmp";
  return WithSeparator(folder);
}

// Returns the path of an empty file that now exists and that the caller must remove, or an empty
// string on failure. An empty folder means the temporary folder, so the current folder has to be
// given as "./".
std::string CreateTempFile(std::string_view prefix, std::string_view suffix,
                           std::string_view folder) {
  std::string dir = folder.empty() ? TempFolder() : WithSeparator(std::string(folder));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = dir + std::string(prefix) + RandomPart() + std::string(suffix);
    // O_EXCL makes the check and the creation one step: a name that is taken fails with EEXIST
    // instead of opening someone else's file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another try; a missing folder or a refused permission would fail
    // the same way each time.
    if (errno != EEXIST) return {};
  }
  return {};
}

std::string CreateTempFolder(std::string_view prefix, std::string_view parent) {
  std::string dir = parent.empty() ? TempFolder() : WithSeparator(std::string(parent));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = dir + std::string(prefix) + RandomPart();
    // Mode 0700 keeps other users out of the folder. The path is returned with its separator,
    // ready for a file name to be appended.
    if (::mkdir(path.c_str(), 0700) == 0) return WithSeparator(path);
    if (errno != EEXIST) return {};
  }
  return {};
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// -1 stands for a missing path or something other than a regular file, so 0 always means an empty
// file.
std::int64_t FileSize(const std::string& path) {
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// Removes temporaries that WriteFileAtomic left beside the target when its process died. For
// "a.txt" they look like ".a.txt.4321.<random>.tmp", and only those whose number belongs to no
// running process are deleted. Errors while listing just end the sweep.
void RemoveDeadTemporaries(const std::string& target) {
  namespace fs = std::filesystem;
  const std::string folder = FolderOf(target);
  const std::string name = target.substr(folder.size());
  const std::string prefix = "." + name + ".";
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder.empty() ? "." : folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() <= prefix.size() + 4 || entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - 4, 4, ".tmp") != 0)
      continue;
    const std::size_t dot = entry.find('.', prefix.size());
    if (dot == std::string::npos || dot == prefix.size()) continue;
    long pid = 0;
    bool digits = true;
    for (std::size_t i = prefix.size(); i < dot && digits; ++i) {
      // The bound is tested before each digit is added, so the number stays at or below 999999999
      // and fits a pid_t.
      digits = entry[i] >= '0' && entry[i] <= '9' && pid < 100000000;
      pid = pid * 10 + (entry[i] - '0');
    }
    // A temporary of this very process may be in use by another thread.
    if (!digits || pid <= 0 || static_cast<pid_t>(pid) == ::getpid()) continue;
    // Signal 0 sends nothing and only asks whether the process exists. Any error but ESRCH, such
    // as EPERM for another user's process, means it does, and the file stays.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

// Readers of the target see either the old content or the new, never a part: the bytes go to a
// temporary, reach the disk, and only then does rename put them in place. On failure the target is
// untouched and the temporary is removed. The temporary must be in the target's folder because
// rename can't cross file systems.
bool WriteFileAtomic(const std::string& target, std::string_view content, std::string* error) {
  std::string folder = FolderOf(target);
  std::string name = target.substr(folder.size());
  // Unique per process and call: two processes saving the same file never share one.
  std::string temp = CreateTempFile("." + name + "." + std::to_string(::getpid()) + ".", ".tmp",
                                    folder.empty() ? "./" : folder);
  if (temp.empty()) {
    SetError(error, ErrnoText("Cannot create a temporary file beside", target));
    return false;
  }
  int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, ErrnoText("Cannot write", temp));
    ::unlink(temp.c_str());
    return false;
  }
  // Keep the permissions of the file being replaced.
  struct stat st{};
  // The mask drops the file type bits from st_mode. A target that doesn't exist yet keeps the mode
  // the temporary was created with.
  if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  // fsync comes before the rename, otherwise a crash could leave the new name on content that
  // never reached the disk.
  bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
  // The message is made before close, which could overwrite errno.
  if (!ok) SetError(error, ErrnoText("Cannot write", temp));
  // close can report a write error that came late. It is still called after a failure, but then
  // the first message is kept.
  if (::close(fd) != 0 && ok) {
    ok = false;
    SetError(error, ErrnoText("Cannot write", temp));
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    SetError(error, ErrnoText("Cannot replace", target));
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// A plain rename: it fails when source and target are on different file systems, and there is no
// fallback to copying.
bool ReplaceFile(const std::string& source, const std::string& target, std::string* error) {
  if (::rename(source.c_str(), target.c_str()) != 0) {
    SetError(error, ErrnoText("Cannot replace", target));
    return false;
  }
  return true;
}

// On a read error, content keeps what was read before it, so the result must be checked before the
// content is used.
bool ReadFile(const std::string& path, std::string& content, std::string* error) {
  content.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, ErrnoText("Cannot open", path));
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, ErrnoText("Cannot read", path));
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RemoveFolder(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  // Judged by the outcome, so a folder that was never there counts as removed.
  return !PathExists(path);
}

bool CreateFolders(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Also judged by the outcome: a folder that already exists is a success.
  return FolderExists(path);
}

// Keeps the last slash, so the result is an exact prefix of the path and
// path.substr(folder.size()) is the file name. "/a/b.txt" gives "/a/", and "b.txt" gives an empty
// string.
std::string FolderOf(const std::string& path) {
  size_t pos = path.find_last_of('/');
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

// An empty folder becomes "/", the root, so callers that mean something else by empty must test
// for it first.
std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Works on the text alone: "/a/./b/../c" becomes "/a/c", and symbolic links are not resolved. The
// path needn't exist, and it comes back unchanged if the current folder can't be found.
std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path), ec);
  if (ec) return path;
  std::string made = absolute.lexically_normal().string();
  // A folder keeps its separator.
  if (path.back() == '/' && (made.empty() || made.back() != '/')) made += '/';
  return made;
}

std::string FileUrl(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : AbsolutePath(path)) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       std::strchr("/-._~!$&'()*+,;=:@", c) != nullptr;
    // strchr also matches the terminating zero of its list, hence the test for byte 0. Other bytes
    // are escaped one by one: a space becomes %20 and a UTF-8 é becomes %C3%A9.
    if (plain && byte != 0) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xF];
    }
  }
  return url;
}

namespace {

std::mutex g_openerLock;
AssociatedProgramOpener g_opener;

extern "C" char** environ;

// xdg-open in its own session, reaped by a thread of its own, so the
// program neither waits for it nor leaves a zombie behind.
bool OpenWithDesktop(const std::string& path, std::string* error) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    // posix_spawnp returns its error code instead of setting errno. Success only says that
    // xdg-open started, not that it opened the path.
    if (error) *error = std::strerror(rc);
    return false;
  }
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool OpenWithAssociatedProgram(const std::string& path, std::string* error) {
  AssociatedProgramOpener opener;
  {
    std::lock_guard<std::mutex> lock(g_openerLock);
    // Copied under the lock and called outside it, so an opener that takes long, or that calls
    // SetAssociatedProgramOpener itself, doesn't block on the mutex.
    opener = g_opener;
  }
  return opener ? opener(path, error) : OpenWithDesktop(path, error);
}

// Returns the previous opener so a caller can put it back. An empty one restores the desktop's own
// way of opening.
AssociatedProgramOpener SetAssociatedProgramOpener(AssociatedProgramOpener opener) {
  std::lock_guard<std::mutex> lock(g_openerLock);
  std::swap(opener, g_opener);
  return opener;
}

CInstanceLock::~CInstanceLock() { Release(); }

bool CInstanceLock::Acquire(const std::string& path) {
  // An flock belongs to the open file, not to the process: without this, acquiring the same path
  // twice would be refused by our own lock.
  Release();
  // A holder that lets go removes the file: a lock taken on the removed file
  // is no lock, so the one at the path is tried again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // O_NOFOLLOW refuses a symbolic link at the path. O_CLOEXEC keeps the descriptor out of
    // started programs, which would otherwise hold the lock after this process let go.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      ::close(fd);
      return false;
    }
    // Say we open inode 10, its holder removes it, and another process creates inode 11 at the
    // path. Our lock on 10 succeeds but excludes nobody, so device and inode are compared and the
    // loop starts over.
    struct stat held {}, named{};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      // The pid is only for a person looking at the folder.
      const std::string pid = std::to_string(::getpid()) + "\n";
      if (::ftruncate(fd, 0) == 0) (void)!::write(fd, pid.data(), pid.size());
      m_fd = fd;
      m_path = path;
      return true;
    }
    ::close(fd);
  }
  return false;
}

// The file is removed before close drops the lock. The other way round, another process could take
// the lock in between and have its file removed. Calling this without a lock does nothing.
void CInstanceLock::Release() {
  if (m_fd < 0) return;
  ::unlink(m_path.c_str());
  ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

// Tries a shared lock without waiting, so two such checks don't refuse each other. A lock held by
// this process through another descriptor counts as held too. A file that can't be opened counts
// as free.
bool CInstanceLock::IsHeldElsewhere(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  int locked;
  while ((locked = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
  }
  const bool held = locked != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Device and inode change when a file is replaced by rename, as WriteFileAtomic does, even if size
// and time stay the same. On failure the stamp is left as it was.
bool GetFileStamp(const std::string& path, SFileStamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005. The cast makes the
  // product 64-bit.
  stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return true;
}

// The lock is on LockPathFor(path), not on the guarded file, since a save that renames a new file
// over the old one would leave the lock on the old inode. It never waits: a lock already taken
// gives false at once with the error "in use".
bool CFileLock::Acquire(const std::string& path, std::string* error, const std::string& holder) {
  Release();
  const std::string lockPath = LockPathFor(path);
  // A holder that releases removes the file; one opened just before that
  // is locked but no longer named, so the lock is taken again on the new one.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (error) *error = lockPath + ": " + std::strerror(errno);
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved because close may change errno before the message is made.
      const int code = errno;
      ::close(fd);
      if (error) *error = code == EWOULDBLOCK ? "in use" : lockPath + ": " + std::strerror(code);
      return false;
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      // The line is "4321 name", or the number alone without a holder. HolderOf relies on the
      // final newline to know that it is complete.
      const std::string pid = std::to_string(::getpid()) + (holder.empty() ? "" : " " + holder) + "\n";
      if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
        // The process number is only for people looking; the lock holds without it.
      }
      m_fd = fd;
      m_lockPath = lockPath;
      return true;
    }
    ::close(fd);
  }
  if (error) *error = lockPath + ": the lock file keeps changing";
  return false;
}

void CFileLock::Release() {
  if (m_fd < 0) return;
  ::unlink(m_lockPath.c_str());
  ::close(m_fd);
  m_fd = -1;
  m_lockPath.clear();
}

// Returns the word after the process number. An empty result can mean that nobody holds the lock,
// that the holder gave no name, or that no complete line appeared within the 5000 tries of about 1
// ms each.
std::string CFileLock::HolderOf(const std::string& path) {
  // A holder writes its line just after it takes the lock: one asked in
  // between is waited for, a moment at most (a holder that dies lets go).
  for (int attempt = 0; attempt < 5000; ++attempt) {
    // Asked again on each round, so a line left in the file by a holder that died isn't taken for
    // a current one.
    if (!IsLockedElsewhere(path)) return {};
    std::string text;
    if (ReadFile(LockPathFor(path), text) && !text.empty() && text.back() == '\n') {
      std::istringstream in(text);
      std::string pid, holder;
      in >> pid >> holder;
      return holder;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return {};
}

bool CFileLock::IsLockedElsewhere(const std::string& path) {
  const int fd = ::open(LockPathFor(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

}  // namespace platform::files
