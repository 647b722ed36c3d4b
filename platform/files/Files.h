// Files and folders as the programs ask for them: the program's own folder,
// temporary files and folders, atomic replacement, existence and size checks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::files {

// Folder of the running program's executable, with a trailing separator.
std::string ProgramFolder();
// Full path of the running program's executable.
std::string ProgramPath();
// Another program of the suite by its file name ("Zizuzoz"): beside this
// program (an installed suite), else where a build folder holding this
// program puts it. Empty when neither has it.
std::string SuiteProgramPath(const std::string& name);

// The user's temporary folder, with a trailing separator.
std::string TempFolder();
// Creates a new empty file with a generated name in `folder` (the temporary
// folder when empty), named prefix + random part + suffix. Empty on failure.
std::string CreateTempFile(std::string_view prefix, std::string_view suffix = {},
                           std::string_view folder = {});
// Creates a new folder with a generated name; returned with a trailing separator.
std::string CreateTempFolder(std::string_view prefix, std::string_view parent = {});

bool FileExists(const std::string& path);    // a regular file
bool FolderExists(const std::string& path);  // a directory
bool PathExists(const std::string& path);    // anything
// Size in bytes, or -1 when the file cannot be examined.
std::int64_t FileSize(const std::string& path);

// Writes `content` to a temporary file beside `target`, flushes it to disk
// and renames it over `target`, so a failure leaves the old file whole.
// The temporary's name is unique (".name.<pid>.<random>.tmp").
// On failure returns false and puts the reason in `error` (when given).
bool WriteFileAtomic(const std::string& target, std::string_view content,
                     std::string* error = nullptr);
// Removes the temporaries WriteFileAtomic left beside `target` in processes
// that are gone (a killed save); those of live processes stay.
void RemoveDeadTemporaries(const std::string& target);
// Renames `source` over `target` in one step (same file system).
bool ReplaceFile(const std::string& source, const std::string& target,
                 std::string* error = nullptr);

// Reads a whole file. False (and the reason) when it cannot be read.
bool ReadFile(const std::string& path, std::string& content, std::string* error = nullptr);

bool RemoveFile(const std::string& path);
// Removes a folder and everything in it; true when it no longer exists.
bool RemoveFolder(const std::string& path);
bool CreateFolders(const std::string& path);

// Folder part of a path with its trailing separator ("" when there is none).
std::string FolderOf(const std::string& path);
// Appends the separator when missing.
std::string WithSeparator(std::string folder);
// The path made absolute against the working folder, "." and ".." resolved
// by name (links are kept): what a document holds once it is opened.
std::string AbsolutePath(const std::string& path);
// The file:// address of a page, made from its absolute path; bytes that an
// address cannot carry (spaces, '%', '#', '?', non-ASCII) are escaped.
std::string FileUrl(const std::string& path);

// Opens the file with the program the desktop associates with its type
// (the shell's "open" verb: xdg-open, started without a shell and not
// waited for). False with the reason when it cannot be started.
bool OpenWithAssociatedProgram(const std::string& path, std::string* error = nullptr);
// Tests replace the opener; an empty function restores the desktop's.
// Returns the opener in place before.
using AssociatedProgramOpener = std::function<bool(const std::string& path, std::string* error)>;
AssociatedProgramOpener SetAssociatedProgramOpener(AssociatedProgramOpener opener);

// A lock file held for as long as the object lives (flock on a descriptor
// opened close-on-exec, so no child started meanwhile keeps it held after
// this process ends). The file is removed when the lock is let go; one left
// by a killed process is taken over.
class CInstanceLock {
 public:
  CInstanceLock() = default;
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // True when this object now holds the lock on `path`; false when another
  // holds it or the file cannot be made.
  bool Acquire(const std::string& path);
  void Release();
  bool IsHeld() const { return m_fd >= 0; }
  // True when some other holder has `path` locked now.
  static bool IsHeldElsewhere(const std::string& path);

 private:
  int m_fd = -1;
  std::string m_path;
};

// What tells one version of a file from another: its identity, size and
// modification time. Equal stamps mean no one wrote or replaced the file.
struct SFileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = -1, modifiedNs = 0;
  bool operator==(const SFileStamp&) const = default;
};
// False when the file cannot be examined.
bool GetFileStamp(const std::string& path, SFileStamp& stamp);

// An advisory lock beside a file (its path + ".lock"), held until Release,
// destruction or the end of the process, so a crash leaves no stale lock.
// A second holder, in this process or another, is refused at once.
class CFileLock {
 public:
  CFileLock() = default;
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;
  ~CFileLock() { Release(); }

  static std::string LockPathFor(const std::string& path) { return path + ".lock"; }
  // Locks `path`; false (and the reason) when another holds it or the lock
  // file cannot be made. A lock held before is released first. `holder`
  // (one word) tells others who holds it.
  bool Acquire(const std::string& path, std::string* error = nullptr, const std::string& holder = {});
  void Release();
  bool IsHeld() const { return m_fd >= 0; }
  // True when another holder has `path` locked now.
  static bool IsLockedElsewhere(const std::string& path);
  // The holder word the present holder of `path`'s lock gave; empty when
  // none or nobody holds it.
  static std::string HolderOf(const std::string& path);

 private:
  int m_fd = -1;
  std::string m_lockPath;
};

}  // namespace platform::files
