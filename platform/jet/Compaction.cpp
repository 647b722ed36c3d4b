// Compaction of a survey file, in place or into a new one, and the copies
// and replacements of whole files.
#include "platform/jet/Database.h"

#include "platform/jet/Internal.h"
#include "platform/jet/RepairWatch.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::jet {

// Compacts the file at src, whose exclusive lock the caller holds, into dst.
// An empty locale keeps the source's locale and options. Our lock keeps out
// only our programs: any SQLite client may write meanwhile. So a compaction
// in place holds SQLite's own write lock from its first read and compacts the
// file where it is (VACUUM keeps that lock to its end, and a killed one is
// undone by its journal): other clients read on, and their writes wait, then
// go into the compacted file. A file another program holds says so, after
// the wait, never that its format is unknown.
static void CompactLocked(const std::string& src, const std::uint64_t dev, const std::uint64_t ino,
                          const std::string& dst, std::string locale, int options) {
  std::error_code ec;
  const bool inPlace = dst == src;
  std::string tmp = dst + ".part";
  fs::remove(tmp, ec);
  fs::remove(tmp + "-journal", ec);
  DbImpl d;
  d.path = src;
  if (sqlite3_open_v2(src.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    Throw(err::CannotOpenDatabase, src);
  d.closed = false;
  RegisterFunctions(d.db);
  sqlite3_extended_result_codes(d.db, 1);
  d.wait.path = src;
  SetLockWait(d.db, &d.wait);
  repair::WatchIfFollowed(d.db);
  auto busy = [&] {
    const int ext = sqlite3_extended_errcode(d.db) & 0xff;
    return ext == SQLITE_BUSY || ext == SQLITE_LOCKED;
  };
  if (inPlace && sqlite3_exec(d.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (busy()) d.Fail(SQLITE_BUSY, "BEGIN IMMEDIATE");
    Throw(err::UnrecognizedFormat, src);
  }
  {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(d.db, "SELECT key,value FROM __jet_db", -1, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      if (busy()) d.Fail(SQLITE_BUSY, "__jet_db");
      Throw(err::UnrecognizedFormat, src);
    }
    bool keep = locale.empty();
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      std::string k = Text(s, 0);
      if (keep && k == "locale") locale = Text(s, 1);
      if (keep && k == "options") options = std::atoi(Text(s, 1).c_str());
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE && busy()) d.Fail(SQLITE_BUSY, "__jet_db");
  }
  if (!SameFileAt(src, dev, ino)) Throw(err::FileInUse, src);
  if (inPlace) {
    // The counters' change is committed before the file is rewritten: from
    // here a caller following the work cannot stop it.
    if (auto* watch = repair::RepairWatch::Current()) {
      watch->ThrowIfStopped(src);
      watch->PastReturn();
    }
    // Jet's compaction resets the counters to the highest number in use.
    d.Exec("UPDATE __jet_table SET nextauto=0");
    CompactStep("copied");
    d.Exec("COMMIT");
    d.Exec("VACUUM");
    CompactStep("written");
    d.Shutdown();
    CompactStep("renamed");
    return;
  }
  try {
    ExecBound(d, "VACUUM INTO ?", {tmp});
  } catch (...) {
    fs::remove(tmp, ec);
    throw;
  }
  d.Shutdown();
  CompactStep("copied");
  // The copy is not in use yet: no journal, so a killed compaction leaves
  // only the .part file, which the next one removes.
  {
    sqlite3* out = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(tmp.c_str(), &out, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      ok = sqlite3_exec(out, "PRAGMA journal_mode=OFF; UPDATE __jet_table SET nextauto=0", nullptr, nullptr,
                        nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(out, "UPDATE __jet_db SET value=? WHERE key=?", -1, &s, nullptr) == SQLITE_OK;
      if (ok) {
        std::string opt = std::to_string(options);
        for (auto [k, v] : {std::pair<const char*, const std::string*>{"locale", &locale}, {"options", &opt}}) {
          sqlite3_bind_text(s, 1, v->c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(s, 2, k, -1, SQLITE_STATIC);
          ok = ok && sqlite3_step(s) == SQLITE_DONE;
          sqlite3_reset(s);
        }
      }
      sqlite3_finalize(s);
    }
    sqlite3_close_v2(out);
    if (!ok) {
      fs::remove(tmp, ec);
      throw JetError(err::Reserved, OwnText(Own::kCompactedCopy, {tmp}));
    }
  }
  int tfd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (tfd >= 0) { ::fsync(tfd); ::close(tfd); }
  CompactStep("written");
  fs::rename(tmp, dst, ec);
  if (ec) {
    fs::remove(tmp, ec);
    Throw(err::InvalidPath, dst);
  }
  CompactStep("renamed");
}

void Database::Compact(const std::string& src, const std::string& dst, std::string_view locale, int options) {
  std::error_code ec;
  if (!fs::is_regular_file(src, ec)) Throw(err::FileNotFound, src);
  if (fs::exists(dst, ec)) Throw(err::DatabaseExists);
  if (IsJetFile(src)) {
    // An outside file compacts into our format.
    Database db = Open(src, true);
    db.ConvertTo(dst);
    return;
  }
  FileLockGuard lock;
  if (!LockFile(src, true, lock.dev, lock.ino)) Throw(err::FileNotFound, src);
  lock.held = true;
  CompactStep("locked");
  CompactLocked(src, lock.dev, lock.ino, dst, locale.empty() ? std::string(dbLangGeneral) : std::string(locale),
                options);
}

// The file a path names: a symbolic link's target, so that a compaction or
// a repair replaces the survey itself and leaves the link a link.
std::string LinkTarget(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::canonical(path, ec);
  return ec ? path : target.string();
}

void Database::CompactInPlace(const std::string& given) {
  const std::string path = LinkTarget(given);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Throw(err::FileNotFound, path);
  if (IsJetFile(path)) {
    // Compacting a Windows-made file writes our format, beside it first.
    std::string tmp = path + ".compact";
    fs::remove(tmp, ec);
    Compact(path, tmp);
    fs::rename(tmp, path, ec);
    if (ec) Throw(err::InvalidPath, path);
    return;
  }
  // The lock holds until the new file is in place: a program opening
  // meanwhile gets 3045, or finds the new file.
  FileLockGuard lock;
  if (!LockFile(path, true, lock.dev, lock.ino)) Throw(err::FileNotFound, path);
  lock.held = true;
  CompactStep("locked");
  CompactLocked(path, lock.dev, lock.ino, path, std::string(), 0);
}

struct ReplacementHold::Impl {
  FileLockGuard lock;
  LockWaitState wait;
  sqlite3* db = nullptr;
  ~Impl() {
    if (db) sqlite3_close_v2(db);  // rolls back: nothing was written
  }
};

ReplacementHold::ReplacementHold(const std::string& path) : m(std::make_unique<Impl>()) {
  if (!LockFile(path, true, m->lock.dev, m->lock.ino)) Throw(err::FileNotFound, path);
  m->lock.held = true;
  if (Database::IsJetFile(path)) return;  // an outside file: no SQLite client writes it
  if (sqlite3_open_v2(path.c_str(), &m->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
  sqlite3_extended_result_codes(m->db, 1);
  m->wait.path = path;
  SetLockWait(m->db, &m->wait);
  // A file SQLite cannot begin on (not a database, damaged) is only ours to replace.
  if (sqlite3_exec(m->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) return;
  if (const FailCase c = CaseOfSqlite(m->db, sqlite3_extended_errcode(m->db));
      c == FailCase::kHeld || c == FailCase::kCancelled)
    throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, m->wait.holder);
  sqlite3_close_v2(m->db);
  m->db = nullptr;
}

ReplacementHold::~ReplacementHold() = default;

OpenFileHold::OpenFileHold(const std::string& path) {
  try {
    m_held = LockFile(path, false, m_dev, m_ino);
  } catch (const JetError&) {
    m_held = false;  // held alone elsewhere: the open itself says so
  }
}

OpenFileHold::~OpenFileHold() {
  if (m_held) UnlockFile(m_dev, m_ino);
}

void Database::CopyFile(const std::string& src, const std::string& dst) {
  std::error_code ec;
  if (!fs::is_regular_file(src, ec)) Throw(err::FileNotFound, src);
  if (fs::exists(dst, ec)) Throw(err::DatabaseExists);
  std::string tmp = dst + ".part";
  fs::remove(tmp, ec);
  if (IsJetFile(src)) {
    if (!fs::copy_file(src, tmp, ec)) {
      fs::remove(tmp, ec);
      Throw(err::InvalidPath, dst);
    }
  } else {
    Database from = Open(src, true);
    sqlite3* out = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_backup* b = sqlite3_backup_init(out, "main", from.m->db, "main");
      rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
      sqlite3_backup_finish(b);
      // A source in its write-ahead log gives its mode to the copy: the copy
      // keeps the rollback journal, being whole by itself.
      if (rc == SQLITE_DONE && InWriteAheadLog(out) &&
          sqlite3_exec(out, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        rc = SQLITE_ERROR;
    }
    sqlite3_close_v2(out);
    from.Close();
    if (rc != SQLITE_DONE) {
      fs::remove(tmp, ec);
      fs::remove(tmp + "-journal", ec);
      throw JetError(err::InvalidPath, OwnText(Own::kCopy, {src, dst}));
    }
  }
  int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) { ::fsync(fd); ::close(fd); }
  fs::rename(tmp, dst, ec);
  if (ec) {
    fs::remove(tmp, ec);
    Throw(err::InvalidPath, dst);
  }
}

}  // namespace platform::jet
