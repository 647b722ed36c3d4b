#include "platform/jet/Database.h"

#include "platform/jet/Internal.h"
#include "platform/jet/CatalogueRebuild.h"
#include "platform/jet/Salvage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::jet {

// ---------------------------------------------------------------------------
// Names

std::string QuoteId(std::string_view name) {
  std::string s = "\"";
  for (char c : name) {
    if (c == '"') s += '"';
    s += c;
  }
  s += '"';
  return s;
}

std::string FoldName(std::string_view name) {
  std::string s;
  s.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    std::size_t start = i;
    unsigned c = NextCodePoint(name, i);
    if (c & 0x200000u) s.append(name.substr(start, i - start));  // not UTF-8: kept as it is
    else AppendUtf8(s, FoldCodePoint(c));
  }
  return s;
}

bool IsValidName(std::string_view name) {
  if (name.empty() || CharCount(name) > 64 || name[0] == ' ') return false;
  for (unsigned char c : name)
    if (c < 32 || c == '.' || c == '!' || c == '`' || c == '[' || c == ']') return false;
  if (name.size() >= 5 && FoldName(name.substr(0, 5)) == "__jet") return false;
  if (name.size() >= 7 && FoldName(name.substr(0, 7)) == "sqlite_") return false;
  return true;
}

std::string Bracket(std::string_view name) {
  if (!IsValidName(name)) Throw(err::InvalidName, name);
  return "[" + std::string(name) + "]";
}

std::string SqlQuote(std::string_view text) {
  std::string s = "'";
  for (char c : text) {
    if (c == '\'') s += '\'';
    s += c;
  }
  s += '\'';
  return s;
}

static void CheckName(std::string_view name) {
  if (!IsValidName(name)) Throw(err::InvalidName, name);
}

int TableInfo::Find(std::string_view field) const {
  std::string f(field);
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    if (SameName(def.fields[i].name, f)) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------
// The process's open files

namespace {
struct OpenFile {
  std::uint64_t dev, ino;
  int fd;
  int users;
  bool exclusive;
};
std::mutex g_filesMutex;
std::vector<OpenFile> g_files;

OpenFile* FindOpen(std::uint64_t dev, std::uint64_t ino) {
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
    if (OpenFile* f = FindOpen(dev, ino)) {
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

// Holds a file lock for a scope.
struct FileLockGuard {
  std::uint64_t dev = 0, ino = 0;
  bool held = false;
  FileLockGuard() = default;
  FileLockGuard(const FileLockGuard&) = delete;
  ~FileLockGuard() { Release(); }
  void Release() {
    if (held) UnlockFile(dev, ino);
    held = false;
  }
};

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
  if (elapsed >= state->limitMs) return 0;
  LockWaitHook hook;
  if (!t_inHook) {
    std::lock_guard<std::mutex> g(g_hookMutex);
    hook = g_lockWaitHook;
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

void (*g_compactStep)(const char* step) = nullptr;
void (*g_checkStep)() = nullptr;

static void CompactStep(const char* step) {
  if (g_compactStep) g_compactStep(step);
}

// ---------------------------------------------------------------------------
// Write-ahead log

namespace {

bool InWriteAheadLog(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  bool wal = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr) == SQLITE_OK &&
             sqlite3_step(s) == SQLITE_ROW &&
             std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "wal";
  sqlite3_finalize(s);
  return wal;
}

// File systems whose locks and shared memory every program on the file sees
// alike: a log's index lives in shared memory, which network file systems
// do not share between machines.
bool LocalFileSystem(const std::string& path) {
  struct statfs fsInfo;
  if (::statfs(path.c_str(), &fsInfo) != 0) return false;
  switch (static_cast<unsigned long>(fsInfo.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0xF2F52010UL:  // f2fs
    case 0x2FC12FC1UL:  // zfs
      return true;
    default:
      return false;
  }
}

}  // namespace

// The last connection of the file (of every program) puts it back to the
// rollback journal: the log is checkpointed into the file and removed, so a
// closed file is whole by itself when it is copied, moved or packaged. With
// other connections open it fails at once and the last one does it.
void LeaveWriteAheadLog(sqlite3* db) {
  sqlite3_busy_timeout(db, 0);  // closing: never wait for another program here
  if (!InWriteAheadLog(db)) return;
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// DbImpl

DbImpl::~DbImpl() { Shutdown(); }

void DbImpl::Shutdown() {
  if (odbc) {
    odbc->Close();
    closed = true;
    transLevel = 0;
    return;
  }
  if (closed && !db) {
    if (locked) { UnlockFile(dev, ino); locked = false; }
    return;
  }
  if (db) {
    if (transLevel > 0) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      transLevel = 0;
      for (auto& [key, a] : autos) a.durable = false;
    }
    if (!readOnly && !outside) {
      try { SaveAutos(true); } catch (...) {}
    }
    for (auto& [k, s] : cache) sqlite3_finalize(s);
    cache.clear();
    if (!readOnly && !outside) LeaveWriteAheadLog(db);
    sqlite3_close_v2(db);
    db = nullptr;
  }
  if (locked) { UnlockFile(dev, ino); locked = false; }
  tables.clear();
  schemaGeneration = NewSchemaGeneration();
  closed = true;
}

sqlite3_stmt* DbImpl::Prepare(const std::string& sql) {
  auto it = cache.find(sql);
  if (it != cache.end()) return it->second;
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (rc != SQLITE_OK) Fail(rc, sql);
  cache.emplace(sql, s);
  return s;
}

void DbImpl::Run(const std::string& sql) {
  sqlite3_stmt* s = Prepare(sql);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
    sqlite3_reset(s);
    return;
  }
  sqlite3_reset(s);
  Fail(rc, sql);
}

void DbImpl::Exec(const std::string& sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  if (msg) sqlite3_free(msg);
  if (rc != SQLITE_OK) Fail(rc, sql);
}

static std::string After(const std::string& msg, std::string_view prefix) {
  auto p = msg.find(prefix);
  if (p == std::string::npos) return {};
  return msg.substr(p + prefix.size());
}

// Why a read-only open of a file this user cannot write fails after a crash.
std::string UnfinishedChangeText(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path + "-wal", ec)) return OwnText(Own::kReadOnlyWal, {path, path});
  return OwnText(Own::kReadOnlyUnfinished, {path});
}

void DbImpl::Fail(int rc, std::string_view context) {
  std::string msg = db ? sqlite3_errmsg(db) : "";
  int ext = db ? sqlite3_extended_errcode(db) : rc;
  // A whole Jet error: "jetmsg:<number>:<text>".
  if (auto q = msg.find("jetmsg:"); q != std::string::npos) {
    std::string rest = msg.substr(q + 7);
    auto colon = rest.find(':');
    throw JetError(std::atoi(rest.c_str()), colon == std::string::npos ? rest : rest.substr(colon + 1));
  }
  // A function the translator passed on with the wrong number of arguments,
  // or one SQLite lacks: Jet's errors, not SQLite's text.
  if (msg.rfind("wrong number of arguments to function ", 0) == 0) {
    std::string f = msg.substr(38);
    if (auto paren = f.find('('); paren != std::string::npos) f.resize(paren);
    if (f.rfind("jet_", 0) == 0) f = f.substr(4);
    throw JetError(3075, OwnText(Own::kWrongArguments, {f}));
  }
  if (msg.rfind("no such function: ", 0) == 0) {
    std::string f = msg.substr(18);
    if (f.rfind("jet_", 0) == 0) f = f.substr(4);
    throw JetError(3085, JetText(3085, f));
  }
  // Our constraints and triggers carry "jet:<number>:<argument>".
  auto p = msg.find("jet:");
  if (p != std::string::npos) {
    std::string rest = msg.substr(p + 4);
    int number = std::atoi(rest.c_str());
    auto colon = rest.find(':');
    std::string arg = colon == std::string::npos ? "" : rest.substr(colon + 1);
    throw JetError(number, JetText(number, arg));
  }
  switch (ext & 0xff) {
    case SQLITE_CONSTRAINT:
      if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) Throw(err::DuplicateKey);
      if (ext == SQLITE_CONSTRAINT_NOTNULL) {
        std::string col = After(msg, "NOT NULL constraint failed: ");
        auto dot = col.find('.');
        std::string table = dot == std::string::npos ? "" : col.substr(0, dot);
        std::string field = dot == std::string::npos ? col : col.substr(dot + 1);
        if (auto t = FindTable(table)) {
          int i = t->Find(field);
          if (i >= 0 && t->def.fields[i].required) Throw(err::FieldRequired, t->def.fields[i].name);
        }
        Throw(err::IndexNull);
      }
      Throw(err::DataTypeMismatch);
    case SQLITE_READONLY:
      // A file this user cannot write whose journal or log a writer left
      // (killed, or still writing): only a writable open can undo or merge
      // it. Jet's 3027 would say the file is read-only, which is not news.
      if (ext == SQLITE_READONLY_RECOVERY || ext == SQLITE_READONLY_ROLLBACK ||
          ext == SQLITE_READONLY_CANTINIT || ext == SQLITE_READONLY_CANTLOCK ||
          ext == SQLITE_READONLY_DIRECTORY)
        throw JetError(err::CannotOpenDatabase, UnfinishedChangeText(path), FailCase::kReadOnly, path);
      throw JetError(err::ReadOnly, JetText(err::ReadOnly), FailCase::kReadOnly, path);
    case SQLITE_BUSY: case SQLITE_LOCKED:
      // A read refused is no failed update: the text says only who stops it.
      throw JetError(3218, OwnText(Own::kLocked, {path}), CaseOfSqlite(db, ext), path, wait.holder);
    case SQLITE_NOTADB:
      throw JetError(err::UnrecognizedFormat, JetText(err::UnrecognizedFormat, path), FailCase::kNotSurvey, path);
    case SQLITE_CANTOPEN:
      throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, path), CaseOfSqlite(db, ext), path);
    case SQLITE_FULL: throw JetError(3026, JetText(3026), FailCase::kDiskFull, path);
    case SQLITE_CORRUPT:
      throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, path), FailCase::kDamaged, path);
    case SQLITE_IOERR:
      if (FailCase c = CaseOfSqlite(db, ext); c != FailCase::kOther)
        throw JetError(c == FailCase::kDiskFull ? 3026 : err::CannotOpenDatabase,
                       c == FailCase::kDiskFull ? JetText(3026) : JetText(err::CannotOpenDatabase, path), c, path);
      break;
    default: break;
  }
  if (auto t = After(msg, "no such table: "); !t.empty()) {
    if (t.rfind("main.", 0) == 0) t = t.substr(5);
    Throw(err::InputTableNotFound, t);
  }
  if (auto c = After(msg, "no such column: "); !c.empty()) Throw(err::TooFewParameters, "1");
  if (msg.find("syntax error") != std::string::npos || msg.find("incomplete input") != std::string::npos)
    throw JetError(err::SyntaxErrorExpr, JetText(err::SyntaxErrorExpr, context), "DAO.Database");
  throw JetError(err::Reserved, msg.empty() ? std::string(context) : msg);
}

void DbImpl::CheckOpen() const {
  if (!closed && odbc)
    throw JetError(err::NotSupported, OwnText(Own::kOdbcNotSupported), "ADODB.Connection");
  if (closed || !db) Throw(err::ObjectClosed);
}

void DbImpl::CheckWritable() const {
  CheckOpen();
  if (outside)
    throw JetError(err::ReadOnly, OwnText(Own::kOutsideReadOnly, {path}));
  if (readOnly) Throw(err::ReadOnly);
}

// Runs one statement with its texts bound, never spliced.
static void ExecBound(DbImpl& d, const std::string& sql, std::initializer_list<std::string_view> texts) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(d.db, sql.c_str(), -1, &s, nullptr);
  struct Fin { sqlite3_stmt* s; ~Fin() { sqlite3_finalize(s); } } fin{s};
  if (rc != SQLITE_OK) d.Fail(rc, sql);
  int i = 1;
  for (auto t : texts) sqlite3_bind_text(s, i++, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(s);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) d.Fail(rc, sql);
}

static FieldType FieldTypeFromCode(int c) { return static_cast<FieldType>(c); }

std::vector<IndexField> ParseIndexFields(const std::string& s) {
  std::vector<IndexField> out;
  std::size_t start = 0;
  while (start < s.size()) {
    auto end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    std::string item = s.substr(start, end - start);
    if (!item.empty()) out.push_back({item.substr(1), item[0] == '-'});
    start = end + 1;
  }
  return out;
}

std::string IndexFieldsText(const std::vector<IndexField>& f) {
  std::string s;
  for (auto& x : f) s += (x.descending ? "-" : "+") + x.name + "\n";
  return s;
}

static std::string Text(sqlite3_stmt* s, int i) {
  auto p = sqlite3_column_text(s, i);
  return p ? reinterpret_cast<const char*>(p) : "";
}

static std::string DefaultSql(const FieldDef& f, bool* isNow = nullptr) {
  std::string d = f.defaultValue;
  while (!d.empty() && d.front() == ' ') d.erase(0, 1);
  while (!d.empty() && d.back() == ' ') d.pop_back();
  if (d.empty()) return {};
  if (SameName(d, "True") || SameName(d, "Yes")) return "-1";
  if (SameName(d, "False") || SameName(d, "No")) return "0";
  if (SameName(d, "Now()") || SameName(d, "Date()")) {
    if (isNow) *isNow = true;
    // SQLite's own date functions, so that another client's insert gets it too.
    return SameName(d, "Now()") ? "(julianday(datetime('now','localtime'))-2415018.5)"
                                : "(julianday(date('now','localtime'))-2415018.5)";
  }
  double number = 0;
  if (ParseNumberText(d, number)) return NumberText(number, 17);
  if (d.size() >= 2 && (d.front() == '\'' || d.front() == '"') && d.back() == d.front())
    return SqlQuote(d.substr(1, d.size() - 2));
  if (d.size() >= 2 && d.front() == '#' && d.back() == '#') {
    OleDate od;
    if (ParseDate(d.substr(1, d.size() - 2), od)) {
      return NumberText(od.days, 17);
    }
  }
  return {};
}

static std::shared_ptr<TableInfo> LoadTable(DbImpl& d, const std::string& name) {
  auto t = std::make_shared<TableInfo>();
  {
    sqlite3_stmt* s = d.Prepare("SELECT name FROM __jet_table WHERE name=? COLLATE JETTEXT");
    StmtGuard g{s};
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_ROW) return nullptr;
    t->def.name = Text(s, 0);
  }
  {
    sqlite3_stmt* s = d.Prepare(
        "SELECT name,type,size,attrs,required,zls,defval FROM __jet_field WHERE tbl=? ORDER BY ord");
    StmtGuard g{s};
    sqlite3_bind_text(s, 1, t->def.name.c_str(), -1, SQLITE_TRANSIENT);
    int ord = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      FieldDef f(Text(s, 0), FieldTypeFromCode(sqlite3_column_int(s, 1)), sqlite3_column_int(s, 2),
                 sqlite3_column_int(s, 3));
      f.required = sqlite3_column_int(s, 4) != 0;
      f.allowZeroLength = sqlite3_column_int(s, 5) != 0;
      f.defaultValue = Text(s, 6);
      f.ordinal = ord++;
      t->def.fields.push_back(std::move(f));
    }
  }
  {
    sqlite3_stmt* s = d.Prepare(
        "SELECT name,fields,prim,uniq,req,ignnull,clus,frgn FROM __jet_index WHERE tbl=? ORDER BY ord");
    StmtGuard g{s};
    sqlite3_bind_text(s, 1, t->def.name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
      IndexDef x;
      x.name = Text(s, 0);
      x.fields = ParseIndexFields(Text(s, 1));
      x.primary = sqlite3_column_int(s, 2) != 0;
      x.unique = sqlite3_column_int(s, 3) != 0;
      x.required = sqlite3_column_int(s, 4) != 0;
      x.ignoreNulls = sqlite3_column_int(s, 5) != 0;
      x.clustered = sqlite3_column_int(s, 6) != 0;
      x.foreign = sqlite3_column_int(s, 7) != 0;
      t->def.indexes.push_back(std::move(x));
    }
  }
  t->qname = QuoteId(t->def.name);
  std::string cols, marks, sets, numberedSets, same;
  t->selectList = "rowid";
  for (std::size_t i = 0; i < t->def.fields.size(); ++i) {
    const auto& f = t->def.fields[i];
    std::string q = QuoteId(f.name);
    const std::string p = "?" + std::to_string(i + 1);
    t->selectList += "," + q;
    cols += (i ? "," : "") + q;
    marks += i ? ",?" : "?";
    sets += (i ? "," : "") + q + "=?";
    numberedSets += (i ? "," : "") + q + "=" + p;
    // IS takes the column's affinity as storing does; BINARY so that a
    // change of case alone is a change.
    same += (i ? " AND " : "") + q + " IS " + p + " COLLATE BINARY";
    if (f.IsAutoIncrement() && t->autoCol < 0) t->autoCol = static_cast<int>(i);
  }
  t->insertSql = "INSERT INTO " + t->qname + "(" + cols + ") VALUES(" + marks + ")";
  t->updateSql = "UPDATE " + t->qname + " SET " + sets + " WHERE rowid=?";
  if (!t->def.fields.empty())
    t->updateChangedSql = "UPDATE " + t->qname + " SET " + numberedSets + " WHERE rowid=?" +
                          std::to_string(t->def.fields.size() + 1) + " AND NOT (" + same + ")";
  t->rowSql = "SELECT " + t->selectList + " FROM " + t->qname + " WHERE rowid=?";
  t->defaults.resize(t->def.fields.size());
  for (std::size_t i = 0; i < t->def.fields.size(); ++i) {
    bool now = false;
    std::string sql = DefaultSql(t->def.fields[i], &now);
    if (sql.empty()) continue;
    if (now) t->defaultNow = true;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(d.db, ("SELECT " + sql).c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      t->defaults[i] = ColumnValue(s, 0, t->def.fields[i].type);
    sqlite3_finalize(s);
  }
  return t;
}

std::shared_ptr<TableInfo> DbImpl::FindTable(std::string_view name) {
  std::string key = FoldName(name);
  auto it = tables.find(key);
  if (it != tables.end()) return it->second;
  if (!db) return nullptr;
  auto t = LoadTable(*this, std::string(name));
  if (t) tables[key] = t;
  return t;
}

std::shared_ptr<TableInfo> DbImpl::Table(std::string_view name) {
  CheckOpen();
  auto t = FindTable(name);
  if (!t) Throw(err::InputTableNotFound, name);
  return t;
}

const std::set<std::string>& DbImpl::TextFieldNames() {
  if (textFieldsGeneration == schemaGeneration) return textFields;
  textFields.clear();
  sqlite3_stmt* s = nullptr;
  const std::string sql = "SELECT DISTINCT name FROM __jet_field WHERE type IN (" +
                          std::to_string(static_cast<int>(FieldType::Text)) + "," +
                          std::to_string(static_cast<int>(FieldType::Memo)) + ")";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW) textFields.insert(FoldName(Text(s, 0)));
  sqlite3_finalize(s);
  textFieldsGeneration = schemaGeneration;
  return textFields;
}

void DbImpl::InvalidateSchema() {
  tables.clear();
  schemaGeneration = NewSchemaGeneration();
  ++changes;
}

unsigned DbImpl::DataVersion() {
  unsigned v = 0;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
  return v;
}

std::int64_t DbImpl::NextAuto(TableInfo& t) {
  // Outside a transaction the number is only proposed: the row's commit
  // checks it again under the write lock and stores the counter with the
  // row (ConfirmAuto), so AddNew holds no lock and writes nothing. Inside
  // one the write lock is already ours (BEGIN IMMEDIATE).
  if (!t.autoSlot) t.autoSlot = &autos[FoldName(t.def.name)];
  Auto& a = *static_cast<Auto*>(t.autoSlot);
  unsigned dv = DataVersion();
  if (!a.valid || a.dataVersion != dv) {
    std::int64_t stored = 0, max = 0;
    {
      sqlite3_stmt* s = Prepare("SELECT nextauto FROM __jet_table WHERE name=?");
      StmtGuard g{s};
      sqlite3_bind_text(s, 1, t.def.name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) == SQLITE_ROW) stored = sqlite3_column_int64(s, 0);
    }
    {
      sqlite3_stmt* s = Prepare("SELECT max(" + QuoteId(t.def.fields[t.autoCol].name) + ") FROM " + t.qname);
      StmtGuard g{s};
      if (sqlite3_step(s) == SQLITE_ROW) max = sqlite3_column_int64(s, 0);
    }
    a.next = std::max<std::int64_t>({a.valid ? a.next : std::int64_t(1), stored, max + 1, std::int64_t(1)});
    a.valid = true;
    a.dataVersion = dv;
  }
  if (a.next > INT32_MAX) Throw(err::NumericOverflow);
  a.durable = true;
  return a.next++;
}

std::int64_t DbImpl::ConfirmAuto(TableInfo& t, std::int64_t proposed) {
  // Under the write lock: another program may have taken the number since
  // it was proposed, then the next free one is given instead.
  std::int64_t stored = 0, max = 0;
  {
    sqlite3_stmt* s = Prepare("SELECT nextauto FROM __jet_table WHERE name=?");
    StmtGuard g{s};
    sqlite3_bind_text(s, 1, t.def.name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) stored = sqlite3_column_int64(s, 0);
  }
  {
    sqlite3_stmt* s = Prepare("SELECT max(" + QuoteId(t.def.fields[t.autoCol].name) + ") FROM " + t.qname);
    StmtGuard g{s};
    if (sqlite3_step(s) == SQLITE_ROW) max = sqlite3_column_int64(s, 0);
  }
  std::int64_t n = proposed;
  if (stored > proposed || max >= proposed) n = std::max<std::int64_t>({NextAuto(t), stored, max + 1});
  if (n > INT32_MAX) Throw(err::NumericOverflow);
  NoteAuto(t, n);
  sqlite3_stmt* s = Prepare("UPDATE __jet_table SET nextauto=max(nextauto,?) WHERE name=?");
  StmtGuard g{s};
  sqlite3_bind_int64(s, 1, n + 1);
  sqlite3_bind_text(s, 2, t.def.name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s) != SQLITE_DONE) Fail(SQLITE_ERROR);
  return n;
}

void DbImpl::KeepAutoMark(TableInfo& t) {
  NextAuto(t);
  --static_cast<Auto*>(t.autoSlot)->next;  // NextAuto took one: give it back
}

void DbImpl::NoteAuto(TableInfo& t, std::int64_t used) {
  auto* a = static_cast<Auto*>(t.autoSlot);
  if (!a) {
    auto it = autos.find(FoldName(t.def.name));
    a = it == autos.end() ? nullptr : &it->second;
  }
  if (a && a->valid && used >= a->next) a->next = used + 1;
}

void DbImpl::SaveAutos(bool closing) {
  if (!db || readOnly || outside) return;
  for (auto& [key, a] : autos) {
    if (!a.valid || (closing && !a.durable)) continue;
    sqlite3_stmt* s = Prepare("UPDATE __jet_table SET nextauto=max(nextauto,?) WHERE name=?");
    StmtGuard g{s};
    sqlite3_bind_int64(s, 1, a.next);
    auto t = FindTable(key);
    if (!t) continue;
    sqlite3_bind_text(s, 2, t->def.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
  }
}

// ---------------------------------------------------------------------------
// Physical schema

static const char* Affinity(FieldType t) {
  switch (t) {
    case FieldType::Boolean: case FieldType::Byte: case FieldType::Integer: case FieldType::Long:
      return "INTEGER";
    case FieldType::Currency: case FieldType::Single: case FieldType::Double:
    case FieldType::Date: case FieldType::Decimal:
      return "REAL";
    case FieldType::Text: case FieldType::Memo: case FieldType::Guid:
      return "TEXT";
    case FieldType::Binary: case FieldType::LongBinary:
      return "BLOB";
  }
  return "";
}

static std::string Constraint(int number, const std::string& field, const std::string& check) {
  return " CONSTRAINT " + QuoteId("jet:" + std::to_string(number) + ":" + field) + " CHECK(" + check + ")";
}

static bool InKeyIndex(const TableDef& def, const std::string& field) {
  for (const auto& x : def.indexes)
    if (x.primary || x.required)
      for (const auto& f : x.fields)
        if (SameName(f.name, field)) return true;
  return false;
}

static std::string ColumnDdl(const TableDef& def, const FieldDef& f) {
  std::string q = QuoteId(f.name);
  std::string s = q + " " + Affinity(f.type);
  if (f.required || InKeyIndex(def, f.name)) s += " NOT NULL";
  std::string d = DefaultSql(f);
  if (!d.empty()) s += " DEFAULT " + d;
  switch (f.type) {
    case FieldType::Boolean: case FieldType::Byte: case FieldType::Integer: case FieldType::Long:
    case FieldType::Currency: case FieldType::Single: case FieldType::Double: case FieldType::Decimal:
      s += Constraint(err::ConversionError, f.name, "typeof(" + q + ")<>'text'");
      break;
    default: break;
  }
  switch (f.type) {
    case FieldType::Byte: s += Constraint(err::NumericOverflow, f.name, q + " BETWEEN 0 AND 255"); break;
    case FieldType::Integer: s += Constraint(err::NumericOverflow, f.name, q + " BETWEEN -32768 AND 32767"); break;
    case FieldType::Long: s += Constraint(err::NumericOverflow, f.name, q + " BETWEEN -2147483648 AND 2147483647"); break;
    default: break;
  }
  if (f.type == FieldType::Text)
    s += Constraint(err::TooSmallField, f.name, "length(" + q + ")<=" + std::to_string(f.EffectiveSize()));
  if ((f.type == FieldType::Text || f.type == FieldType::Memo) && !f.allowZeroLength)
    s += Constraint(err::ZeroLength, f.name, q + "<>''");
  if (f.type == FieldType::Text || f.type == FieldType::Memo) s += " COLLATE NOCASE";
  return s;
}

static std::string PhysIndexName(const std::string& table, const std::string& index) {
  return QuoteId(table + "." + index);
}

static void CreatePhysIndex(DbImpl& d, const std::string& table, const IndexDef& x) {
  std::string cols;
  for (std::size_t i = 0; i < x.fields.size(); ++i)
    cols += (i ? "," : "") + QuoteId(x.fields[i].name) + (x.fields[i].descending ? " DESC" : "");
  d.Exec(std::string("CREATE ") + (x.unique || x.primary ? "UNIQUE " : "") + "INDEX " +
         PhysIndexName(table, x.name) + " ON " + QuoteId(table) + "(" + cols + ")");
}

static std::vector<RelationDef> LoadRelations(DbImpl& d) {
  std::vector<RelationDef> out;
  sqlite3_stmt* s = d.Prepare("SELECT name,tbl,ftbl,fields,attrs FROM __jet_relation ORDER BY name");
  StmtGuard g{s};
  while (sqlite3_step(s) == SQLITE_ROW) {
    RelationDef r;
    r.name = Text(s, 0);
    r.table = Text(s, 1);
    r.foreignTable = Text(s, 2);
    std::string f = Text(s, 3);
    std::size_t start = 0;
    while (start < f.size()) {
      auto end = f.find('\n', start);
      if (end == std::string::npos) end = f.size();
      std::string item = f.substr(start, end - start);
      auto tab = item.find('\t');
      if (tab != std::string::npos) r.fields.emplace_back(item.substr(0, tab), item.substr(tab + 1));
      start = end + 1;
    }
    r.attributes = sqlite3_column_int(s, 4);
    out.push_back(std::move(r));
  }
  return out;
}

static std::string TriggerName(const std::string& rel, const char* kind) {
  return QuoteId("rel." + rel + "." + kind);
}

static void DropRelationTriggers(DbImpl& d, const RelationDef& r) {
  for (const char* k : {"ins", "upd", "del", "pku"}) d.Exec("DROP TRIGGER IF EXISTS " + TriggerName(r.name, k));
}

static void CreateRelationTriggers(DbImpl& d, const RelationDef& r) {
  if (r.attributes & dbRelationDontEnforce) return;
  std::string P = QuoteId(r.table), F = QuoteId(r.foreignTable);
  std::string allNotNull, match, childOfOld, pkChanged, fkCols, setNew;
  for (std::size_t i = 0; i < r.fields.size(); ++i) {
    std::string pk = QuoteId(r.fields[i].first), fk = QuoteId(r.fields[i].second);
    std::string a = i ? " AND " : "";
    allNotNull += a + "NEW." + fk + " IS NOT NULL";
    match += a + P + "." + pk + "=NEW." + fk;
    childOfOld += a + F + "." + fk + "=OLD." + pk;
    pkChanged += (i ? " OR " : "") + std::string("OLD.") + pk + " IS NOT NEW." + pk;
    fkCols += (i ? "," : "") + fk;
    setNew += (i ? "," : "") + fk + "=NEW." + pk;
  }
  std::string pkCols;
  for (std::size_t i = 0; i < r.fields.size(); ++i) pkCols += (i ? "," : "") + QuoteId(r.fields[i].first);
  std::string need = "SELECT RAISE(ABORT," + SqlQuote("jet:3201:" + r.table) + ") WHERE NOT EXISTS(SELECT 1 FROM " +
                     P + " WHERE " + match + ");";
  d.Exec("CREATE TRIGGER " + TriggerName(r.name, "ins") + " BEFORE INSERT ON " + F + " WHEN " + allNotNull +
         " BEGIN " + need + " END");
  d.Exec("CREATE TRIGGER " + TriggerName(r.name, "upd") + " BEFORE UPDATE OF " + fkCols + " ON " + F + " WHEN " +
         allNotNull + " BEGIN " + need + " END");
  if (r.attributes & dbRelationDeleteCascade)
    d.Exec("CREATE TRIGGER " + TriggerName(r.name, "del") + " AFTER DELETE ON " + P + " BEGIN DELETE FROM " + F +
           " WHERE " + childOfOld + "; END");
  else
    d.Exec("CREATE TRIGGER " + TriggerName(r.name, "del") + " BEFORE DELETE ON " + P +
           " BEGIN SELECT RAISE(ABORT," + SqlQuote("jet:3200:" + r.foreignTable) + ") WHERE EXISTS(SELECT 1 FROM " +
           F + " WHERE " + childOfOld + "); END");
  if (r.attributes & dbRelationUpdateCascade)
    d.Exec("CREATE TRIGGER " + TriggerName(r.name, "pku") + " AFTER UPDATE OF " + pkCols + " ON " + P + " WHEN " +
           pkChanged + " BEGIN UPDATE " + F + " SET " + setNew + " WHERE " + childOfOld + "; END");
  else
    d.Exec("CREATE TRIGGER " + TriggerName(r.name, "pku") + " BEFORE UPDATE OF " + pkCols + " ON " + P + " WHEN " +
           pkChanged + " BEGIN SELECT RAISE(ABORT," + SqlQuote("jet:3200:" + r.foreignTable) +
           ") WHERE EXISTS(SELECT 1 FROM " + F + " WHERE " + childOfOld + "); END");
}

// The triggers that give text written into Date columns its date value and
// Booleans Jet's -1/0, whatever wrote them (SQL or recordset). Dates are
// read as the suite reads them, by a function only the suite's connections
// have: those triggers are TEMP, made by each writable connection, since a
// trigger in the file calling it would fail every other client's insert or
// update. The Boolean one is in SQLite's own terms and lives in the file.
static void CreateDateTriggers(DbImpl& d, const TableDef& def) {
  std::string when, checks, sets;
  for (const auto& f : def.fields) {
    if (f.type != FieldType::Date) continue;
    std::string q = "NEW." + QuoteId(f.name), c = QuoteId(f.name);
    when += std::string(when.empty() ? "" : " OR ") + "typeof(" + q + ")='text'";
    checks += "SELECT RAISE(ABORT," + SqlQuote("jet:3421:" + f.name) + ") WHERE typeof(" + q +
              ")='text' AND jet_cdate(" + q + ") IS NULL;";
    sets += std::string(sets.empty() ? "" : ",") + c + "=CASE WHEN typeof(" + c +
            ")='text' THEN jet_cdate(" + c + ") ELSE " + c + " END";
  }
  std::string base = "normdate." + def.name, table = "main." + QuoteId(def.name);
  // A trigger's own statements name their table unqualified (main, here).
  d.Exec("DROP TRIGGER IF EXISTS temp." + QuoteId(base + ".i"));
  d.Exec("DROP TRIGGER IF EXISTS temp." + QuoteId(base + ".u"));
  if (when.empty() || d.readOnly) return;
  std::string body = " BEGIN " + checks + "UPDATE " + QuoteId(def.name) + " SET " + sets +
                     " WHERE rowid=NEW.rowid; END";
  d.Exec("CREATE TEMP TRIGGER " + QuoteId(base + ".i") + " AFTER INSERT ON " + table + " WHEN " +
         when + body);
  d.Exec("CREATE TEMP TRIGGER " + QuoteId(base + ".u") + " AFTER UPDATE ON " + table + " WHEN " +
         when + body);
}

static void CreateNormalizeTriggers(DbImpl& d, const TableDef& def) {
  std::string when, sets;
  for (const auto& f : def.fields) {
    if (f.type != FieldType::Boolean) continue;
    std::string q = "NEW." + QuoteId(f.name), c = QuoteId(f.name);
    when += std::string(when.empty() ? "" : " OR ") + q + " NOT IN (0,-1)";
    sets += std::string(sets.empty() ? "" : ",") + c + "=CASE WHEN " + c + "<>0 THEN -1 ELSE " + c +
            " END";
  }
  std::string base = "norm." + def.name, table = QuoteId(def.name);
  d.Exec("DROP TRIGGER IF EXISTS " + QuoteId(base + ".i"));
  d.Exec("DROP TRIGGER IF EXISTS " + QuoteId(base + ".u"));
  if (!when.empty()) {
    std::string body = " BEGIN UPDATE " + table + " SET " + sets + " WHERE rowid=NEW.rowid; END";
    d.Exec("CREATE TRIGGER " + QuoteId(base + ".i") + " AFTER INSERT ON " + table + " WHEN " +
           when + body);
    d.Exec("CREATE TRIGGER " + QuoteId(base + ".u") + " AFTER UPDATE ON " + table + " WHEN " +
           when + body);
  }
  CreateDateTriggers(d, def);
}

// Files written before text columns were NOCASE and the date triggers TEMP
// named a collation and functions only the suite has, so no other SQLite
// client could sort, filter or update them. A writable open rewrites those
// names in the schema and moves the date triggers out of the file.
// Files written before the marker `collation=nocase` kept their text indexes
// in Jet's order under the name NOCASE: their indexes are built again in
// SQLite's own NOCASE, in the same transaction.
static void UpgradeForOtherClients(DbImpl& d, bool reindex) {
  auto count = [&](const char* sql) {
    sqlite3_stmt* s = d.Prepare(sql);
    StmtGuard g{s};
    return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  };
  const bool names = count("SELECT count(*) FROM sqlite_master WHERE instr(sql,'JETTEXT') OR "
                           "instr(sql,'jet_cdate(') OR "
                           "instr(sql,'(jet_now())') OR instr(sql,'(jet_today())')") != 0;
  if (!names && !reindex) return;
  d.Exec("BEGIN IMMEDIATE");
  try {
    if (!names) {
      d.Exec("REINDEX NOCASE");
      d.Exec("INSERT OR REPLACE INTO __jet_db VALUES('collation','nocase')");
      d.Exec("COMMIT");
      return;
    }
    std::int64_t version = count("PRAGMA schema_version");
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    d.Exec("PRAGMA writable_schema=ON");
    d.Exec(
        "UPDATE sqlite_master SET sql=replace(replace(replace(sql,' COLLATE JETTEXT',' COLLATE "
        "NOCASE'),"
        "'(jet_now())','(julianday(datetime(''now'',''localtime''))-2415018.5)'),"
        "'(jet_today())','(julianday(date(''now'',''localtime''))-2415018.5)') WHERE type='table'");
    d.Exec("PRAGMA schema_version=" + std::to_string(version + 1));
    d.Exec("PRAGMA writable_schema=OFF");
    d.Exec("REINDEX NOCASE");
    d.Exec("INSERT OR REPLACE INTO __jet_db VALUES('collation','nocase')");
    std::vector<std::string> tables;
    {
      sqlite3_stmt* s = d.Prepare(
          "SELECT DISTINCT tbl_name FROM sqlite_master WHERE type='trigger' AND "
          "instr(sql,'jet_cdate(')");
      StmtGuard g{s};
      while (sqlite3_step(s) == SQLITE_ROW) tables.push_back(Text(s, 0));
    }
    d.InvalidateSchema();
    for (const auto& t : tables)
      if (auto info = d.FindTable(t)) CreateNormalizeTriggers(d, info->def);
    d.Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
    d.InvalidateSchema();
    throw;
  }
  d.InvalidateSchema();
}

// This connection's date triggers, for every table with a Date column.
static void CreateDateTriggersForAll(DbImpl& d) {
  std::vector<std::string> tables;
  {
    sqlite3_stmt* s = d.Prepare("SELECT DISTINCT tbl FROM __jet_field WHERE type=" +
                                std::to_string(static_cast<int>(FieldType::Date)));
    StmtGuard g{s};
    while (sqlite3_step(s) == SQLITE_ROW) tables.push_back(Text(s, 0));
  }
  for (const auto& t : tables)
    if (auto info = d.FindTable(t)) CreateDateTriggers(d, info->def);
}

static void SaveCatalogue(DbImpl& d, const TableDef& def) {
  ExecBound(d, "DELETE FROM __jet_field WHERE tbl=?", {def.name});
  ExecBound(d, "DELETE FROM __jet_index WHERE tbl=?", {def.name});
  {
    sqlite3_stmt* s = d.Prepare(
        "INSERT INTO __jet_field(tbl,name,ord,type,size,attrs,required,zls,defval) VALUES(?,?,?,?,?,?,?,?,?)");
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      StmtGuard g{s};
      const auto& f = def.fields[i];
      sqlite3_bind_text(s, 1, def.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, f.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 3, static_cast<int>(i));
      sqlite3_bind_int(s, 4, static_cast<int>(f.type));
      sqlite3_bind_int(s, 5, f.type == FieldType::Text ? f.EffectiveSize() : f.EffectiveSize());
      sqlite3_bind_int(s, 6, f.attributes);
      sqlite3_bind_int(s, 7, f.required);
      sqlite3_bind_int(s, 8, f.allowZeroLength);
      sqlite3_bind_text(s, 9, f.defaultValue.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) != SQLITE_DONE) d.Fail(SQLITE_ERROR);
    }
  }
  sqlite3_stmt* s = d.Prepare(
      "INSERT INTO __jet_index(tbl,name,ord,fields,prim,uniq,req,ignnull,clus,frgn) VALUES(?,?,?,?,?,?,?,?,?,?)");
  for (std::size_t i = 0; i < def.indexes.size(); ++i) {
    StmtGuard g{s};
    const auto& x = def.indexes[i];
    sqlite3_bind_text(s, 1, def.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, x.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, static_cast<int>(i));
    std::string fields = IndexFieldsText(x.fields);
    sqlite3_bind_text(s, 4, fields.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 5, x.primary);
    sqlite3_bind_int(s, 6, x.unique || x.primary);
    sqlite3_bind_int(s, 7, x.required || x.primary);
    sqlite3_bind_int(s, 8, x.ignoreNulls);
    sqlite3_bind_int(s, 9, x.clustered);
    sqlite3_bind_int(s, 10, x.foreign);
    if (sqlite3_step(s) != SQLITE_DONE) d.Fail(SQLITE_ERROR);
  }
}

// Runs f inside a savepoint: all or nothing.
template <class F>
static void Atomically(DbImpl& d, F&& f) {
  d.Exec("SAVEPOINT jet_ddl");
  try {
    f();
    d.Exec("RELEASE jet_ddl");
  } catch (...) {
    sqlite3_exec(d.db, "ROLLBACK TO jet_ddl; RELEASE jet_ddl", nullptr, nullptr, nullptr);
    d.InvalidateSchema();
    throw;
  }
  d.InvalidateSchema();
}

static std::string CreateTableSql(const TableDef& def, const std::string& physName) {
  std::string s = "CREATE TABLE " + QuoteId(physName) + "(";
  for (std::size_t i = 0; i < def.fields.size(); ++i) s += (i ? "," : "") + ColumnDdl(def, def.fields[i]);
  return s + ")";
}

static void CheckTableDef(const TableDef& def) {
  if (def.fields.size() > 255) Throw(err::TooManyFields);
  for (std::size_t i = 0; i < def.fields.size(); ++i) {
    CheckName(def.fields[i].name);
    for (std::size_t j = 0; j < i; ++j)
      if (SameName(def.fields[i].name, def.fields[j].name)) Throw(err::FieldDefinedTwice);
  }
  for (std::size_t i = 0; i < def.indexes.size(); ++i) {
    const auto& x = def.indexes[i];
    CheckName(x.name);
    if (x.fields.empty() || x.fields.size() > 10) Throw(err::NotSupported);
    for (const auto& f : x.fields)
      if (!def.FindField(f.name)) Throw(err::ItemNotFound);
    for (std::size_t j = 0; j < i; ++j)
      if (SameName(x.name, def.indexes[j].name)) Throw(err::IndexExists);
    if (x.primary)
      for (std::size_t j = 0; j < i; ++j)
        if (def.indexes[j].primary) Throw(3283);
  }
}

void CreateTableImpl(DbImpl& d, const TableDef& def, bool checkNames) {
  if (checkNames) CheckName(def.name);
  CheckTableDef(def);
  if (d.FindTable(def.name)) Throw(err::TableExists, def.name);
  if (def.fields.empty()) Throw(3264);
  Atomically(d, [&] {
    d.Exec(CreateTableSql(def, def.name));
    sqlite3_stmt* s = d.Prepare("INSERT INTO __jet_table(name,nextauto) VALUES(?,0)");
    {
      StmtGuard g{s};
      sqlite3_bind_text(s, 1, def.name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s) != SQLITE_DONE) d.Fail(SQLITE_ERROR);
    }
    SaveCatalogue(d, def);
    for (const auto& x : def.indexes) CreatePhysIndex(d, def.name, x);
    CreateNormalizeTriggers(d, def);
  });
}

// Rebuilds a table's physical form from a new definition, keeping its rows
// (columns of the same name are copied; a new column holds Null).
static void RebuildTable(DbImpl& d, const TableDef& oldDef, const TableDef& newDef) {
  auto rels = LoadRelations(d);
  std::vector<RelationDef> touching;
  for (auto& r : rels)
    if (SameName(r.table, oldDef.name) || SameName(r.foreignTable, oldDef.name)) touching.push_back(r);
  for (auto& r : touching) DropRelationTriggers(d, r);
  std::string tmp = "__jet_rebuild";
  d.Exec("DROP TABLE IF EXISTS " + QuoteId(tmp));
  d.Exec(CreateTableSql(newDef, tmp));
  // Columns of the same name are copied; a new column holds Null (not its default).
  std::string cols, values;
  for (const auto& f : newDef.fields) {
    cols += "," + QuoteId(f.name);
    values += oldDef.FindField(f.name) ? "," + QuoteId(f.name) : std::string(",NULL");
  }
  d.Exec("INSERT INTO " + QuoteId(tmp) + "(rowid" + cols + ") SELECT rowid" + values + " FROM " +
         QuoteId(oldDef.name));
  d.Exec("DROP TABLE " + QuoteId(oldDef.name));
  d.Exec("ALTER TABLE " + QuoteId(tmp) + " RENAME TO " + QuoteId(newDef.name));
  for (const auto& x : newDef.indexes) CreatePhysIndex(d, newDef.name, x);
  CreateNormalizeTriggers(d, newDef);
  for (auto& r : touching) {
    CreateRelationTriggers(d, r);
    d.Exec("CREATE INDEX IF NOT EXISTS " + QuoteId("rel." + r.name) + " ON " + QuoteId(r.foreignTable) + "(" + [&] {
      std::string c;
      for (auto& p : r.fields) c += (c.empty() ? "" : ",") + QuoteId(p.second);
      return c;
    }() + ")");
  }
  SaveCatalogue(d, newDef);
}

void CreateIndexImpl(DbImpl& d, std::string_view table, const IndexDef& index) {
  auto t = d.Table(table);
  TableDef def = t->def;
  def.indexes.push_back(index);
  CheckTableDef(def);
  Atomically(d, [&] {
    bool needsNotNull = false;
    if (index.primary || index.required)
      for (const auto& f : index.fields)
        if (!InKeyIndex(t->def, f.name) && !t->def.FindField(f.name)->required) needsNotNull = true;
    if (needsNotNull) {
      RebuildTable(d, t->def, def);
    } else {
      CreatePhysIndex(d, def.name, index);
      SaveCatalogue(d, def);
    }
  });
}

// The catalogue's tables, as every file has them (a repair makes them so
// again where damage garbled their statements).
static const std::pair<const char*, const char*> kCatalogueTables[] = {
    {"__jet_db", "CREATE TABLE __jet_db(key TEXT PRIMARY KEY, value TEXT)"},
    {"__jet_table", "CREATE TABLE __jet_table(name TEXT PRIMARY KEY COLLATE NOCASE, nextauto INTEGER DEFAULT 0)"},
    {"__jet_field",
     "CREATE TABLE __jet_field(tbl TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, ord INTEGER, type INTEGER,"
     " size INTEGER, attrs INTEGER, required INTEGER, zls INTEGER, defval TEXT, PRIMARY KEY(tbl,name))"},
    {"__jet_index",
     "CREATE TABLE __jet_index(tbl TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, ord INTEGER, fields TEXT,"
     " prim INTEGER, uniq INTEGER, req INTEGER, ignnull INTEGER, clus INTEGER, frgn INTEGER, PRIMARY KEY(tbl,name))"},
    {"__jet_relation",
     "CREATE TABLE __jet_relation(name TEXT PRIMARY KEY COLLATE NOCASE, tbl TEXT, ftbl TEXT, fields TEXT,"
     " attrs INTEGER)"},
};

// The column names a CREATE TABLE statement makes (none when it does not run).
static std::vector<std::string> ColumnsOf(const std::string& createTable) {
  std::vector<std::string> names;
  sqlite3* scratch = nullptr;
  if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(scratch, createTable.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(scratch, "SELECT name FROM pragma_table_info((SELECT name FROM sqlite_master))", -1, &s,
                           nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        names.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(scratch);
  return names;
}

void InitCatalogue(DbImpl& d, std::string_view locale, int options) {
  std::string sql;
  for (const auto& [name, statement] : kCatalogueTables) sql += std::string(statement) + ";";
  d.Exec(sql);
  ExecBound(d,
            "INSERT INTO __jet_db VALUES('format','nuvjet1'),('collation','nocase'),('locale',?),"
            "('options',?)",
            {locale, std::to_string(options)});
}

// ---------------------------------------------------------------------------
// Database

Database::Database() = default;
Database::~Database() = default;
namespace {
std::mutex g_openMutex;
std::vector<std::weak_ptr<DbImpl>> g_open;  // every database opened, for the engine's workspace
}  // namespace

Database::Database(std::shared_ptr<DbImpl> impl) : m(std::move(impl)) {
  std::lock_guard<std::mutex> g(g_openMutex);
  for (auto& w : g_open)
    if (w.lock() == m) return;
  g_open.erase(std::remove_if(g_open.begin(), g_open.end(),
                              [](const std::weak_ptr<DbImpl>& w) {
                                auto d = w.lock();
                                return !d || d->closed;
                              }),
               g_open.end());
  g_open.push_back(m);
}

std::vector<Database> Engine::Databases() {
  std::vector<std::shared_ptr<DbImpl>> live;
  {
    std::lock_guard<std::mutex> g(g_openMutex);
    for (auto& w : g_open)
      if (auto d = w.lock(); d && !d->closed) live.push_back(d);
  }
  std::vector<Database> out;
  for (auto& d : live) out.push_back(Database(d));
  return out;
}

void Engine::CloseAll() {
  for (auto& db : Databases()) db.Close();
}

// Savepoint and statement journals. A journal stays in memory up to 1 MB
// (SQLite's default is 64 KB): an interview written inside a caller's
// transaction journals the original of every page it touches (over 100 KB),
// and a journal spilled to a temporary file costs a write a page. Past the
// threshold SQLite writes what it holds in one piece of that size, which its
// unix file layer cannot take (it writes at most 128 KB at once: the spill
// failed as "disk full" and the whole transaction was rolled back), so those
// journals' files take their writes and reads through here, in pieces.
namespace {

sqlite3_vfs* g_unixFiles = nullptr;
sqlite3_vfs g_journalsInPieces;
constexpr int kPiece = 64 * 1024;

// Our methods, then the unix layer's file.
struct PiecewiseFile {
  sqlite3_file head;
};

sqlite3_file* Inner(sqlite3_file* f) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<PiecewiseFile*>(f) + 1);
}

int PieceClose(sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); }

int PieceRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
  auto* at = static_cast<char*>(buf);
  int result = SQLITE_OK;
  while (amount > 0) {
    const int n = std::min(amount, kPiece);
    const int rc = Inner(f)->pMethods->xRead(Inner(f), at, n, offset);
    if (rc == SQLITE_IOERR_SHORT_READ)
      result = rc;  // the rest of the piece is zeroed
    else if (rc != SQLITE_OK)
      return rc;
    at += n;
    offset += n;
    amount -= n;
  }
  return result;
}

int PieceWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
  const auto* at = static_cast<const char*>(buf);
  while (amount > 0) {
    const int n = std::min(amount, kPiece);
    if (const int rc = Inner(f)->pMethods->xWrite(Inner(f), at, n, offset); rc != SQLITE_OK)
      return rc;
    at += n;
    offset += n;
    amount -= n;
  }
  return SQLITE_OK;
}

// Version 1: a journal is never shared nor mapped.
const sqlite3_io_methods kPiecewiseMethods = {
    1,
    PieceClose,
    PieceRead,
    PieceWrite,
    [](sqlite3_file* f, sqlite3_int64 size) {
      return Inner(f)->pMethods->xTruncate(Inner(f), size);
    },
    [](sqlite3_file* f, int flags) { return Inner(f)->pMethods->xSync(Inner(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) {
      return Inner(f)->pMethods->xFileSize(Inner(f), size);
    },
    [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xLock(Inner(f), lock); },
    [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xUnlock(Inner(f), lock); },
    [](sqlite3_file* f, int* out) { return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out); },
    [](sqlite3_file* f, int op, void* arg) {
      return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
    },
    [](sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); },
    [](sqlite3_file* f) { return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f)); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// Every other file is the unix layer's own, opened in place.
int OpenFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  if (!(flags & SQLITE_OPEN_SUBJOURNAL))
    return g_unixFiles->xOpen(g_unixFiles, name, f, flags, outFlags);
  f->pMethods = nullptr;
  sqlite3_file* inner = Inner(f);
  const int rc = g_unixFiles->xOpen(g_unixFiles, name, inner, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (inner->pMethods) inner->pMethods->xClose(inner);
    return rc;
  }
  f->pMethods = &kPiecewiseMethods;
  return SQLITE_OK;
}

void UseJournalsInPieces() {
  g_unixFiles = sqlite3_vfs_find(nullptr);
  if (!g_unixFiles || g_unixFiles->iVersion < 1) return;
  g_journalsInPieces = *g_unixFiles;
  g_journalsInPieces.pNext = nullptr;
  g_journalsInPieces.zName = "nuv-unix";
  g_journalsInPieces.szOsFile = static_cast<int>(sizeof(PiecewiseFile)) + g_unixFiles->szOsFile;
  g_journalsInPieces.xOpen = OpenFile;
  // The rest is the unix layer's, called with its own vfs.
  g_journalsInPieces.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
    return g_unixFiles->xDelete(g_unixFiles, name, sync);
  };
  g_journalsInPieces.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_unixFiles->xAccess(g_unixFiles, name, flags, out);
  };
  g_journalsInPieces.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
    return g_unixFiles->xFullPathname(g_unixFiles, name, size, out);
  };
  g_journalsInPieces.xDlOpen = [](sqlite3_vfs*, const char* name) {
    return g_unixFiles->xDlOpen(g_unixFiles, name);
  };
  g_journalsInPieces.xDlError = [](sqlite3_vfs*, int size, char* out) {
    g_unixFiles->xDlError(g_unixFiles, size, out);
  };
  g_journalsInPieces.xDlSym = [](sqlite3_vfs*, void* lib, const char* name) {
    return g_unixFiles->xDlSym(g_unixFiles, lib, name);
  };
  g_journalsInPieces.xDlClose = [](sqlite3_vfs*, void* lib) {
    g_unixFiles->xDlClose(g_unixFiles, lib);
  };
  g_journalsInPieces.xRandomness = [](sqlite3_vfs*, int size, char* out) {
    return g_unixFiles->xRandomness(g_unixFiles, size, out);
  };
  g_journalsInPieces.xSleep = [](sqlite3_vfs*, int us) {
    return g_unixFiles->xSleep(g_unixFiles, us);
  };
  g_journalsInPieces.xCurrentTime = [](sqlite3_vfs*, double* out) {
    return g_unixFiles->xCurrentTime(g_unixFiles, out);
  };
  g_journalsInPieces.xGetLastError = [](sqlite3_vfs*, int size, char* out) {
    return g_unixFiles->xGetLastError(g_unixFiles, size, out);
  };
  if (g_unixFiles->iVersion >= 2)
    g_journalsInPieces.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
      return g_unixFiles->xCurrentTimeInt64(g_unixFiles, out);
    };
  if (g_unixFiles->iVersion >= 3) {
    g_journalsInPieces.xSetSystemCall = [](sqlite3_vfs*, const char* name,
                                           sqlite3_syscall_ptr call) {
      return g_unixFiles->xSetSystemCall(g_unixFiles, name, call);
    };
    g_journalsInPieces.xGetSystemCall = [](sqlite3_vfs*, const char* name) {
      return g_unixFiles->xGetSystemCall(g_unixFiles, name);
    };
    g_journalsInPieces.xNextSystemCall = [](sqlite3_vfs*, const char* name) {
      return g_unixFiles->xNextSystemCall(g_unixFiles, name);
    };
  }
  sqlite3_vfs_register(&g_journalsInPieces, 1);
}

}  // namespace

// Set before SQLite starts, so at load time (when something started SQLite
// first its defaults stay). No memory statistics: nothing reads them, and
// keeping them takes a global lock around every allocation (a written
// interview makes a few hundred).
[[maybe_unused]] static const bool kSqliteStartSettings = [] {
  sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 1 << 20);
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  UseJournalsInPieces();
  return true;
}();

static void Configure(DbImpl& d) {
  RegisterFunctions(d.db);
  // "name" is always a name (Jet's double quotes are rewritten to '...').
  sqlite3_db_config(d.db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(d.db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  d.wait.path = d.path;
  SetLockWait(d.db, &d.wait);
  sqlite3_extended_result_codes(d.db, 1);
  d.Exec("PRAGMA synchronous=NORMAL; PRAGMA cache_size=-16000; PRAGMA mmap_size=268435456");
}

bool Database::IsJetFile(const std::string& path) {
  // A file this process has open is ours, and must not be opened again
  // beside SQLite (closing that descriptor would drop SQLite's locks).
  if (OpenInProcess(path)) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char head[32] = {};
  std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (n < 20) return false;
  std::string id(head + 4, 15);
  return id == "Standard Jet DB" || id == "Standard ACE DB";
}

Database Database::Create(const std::string& path, std::string_view locale, int options) {
  std::error_code ec;
  if (fs::exists(path, ec)) Throw(err::DatabaseExists);
  auto d = std::make_shared<DbImpl>();
  d->path = path;
  int rc = sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    Throw(err::InvalidPath, path);
  }
  d->closed = false;
  Configure(*d);
  try {
    d->Exec("BEGIN");
    InitCatalogue(*d, locale, options);
    d->Exec("COMMIT");
  } catch (...) {
    d->Shutdown();
    fs::remove(path, ec);
    throw;
  }
  d->locale = locale;
  d->options = options;
  d->locked = LockFile(path, false, d->dev, d->ino);
  return Database(d);
}

static bool HotJournal(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path + "-journal", ec);
  return !ec && size > 0;
}

// The header's read and write versions: 2 for a file in its write-ahead log.
static bool HeaderSaysWal(const std::string& path) {
  unsigned char head[20] = {};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool whole = ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head);
  ::close(fd);
  return whole && head[18] == 2 && head[19] == 2;
}

static std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(path).string()) {
    if (c == '?' || c == '#' || c == '%' || c < 0x20) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      uri += buf;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?immutable=1";
}

static std::shared_ptr<DbImpl> OpenOwnOnce(const std::string& path, bool readOnly, bool& retry) {
  retry = false;
  auto d = std::make_shared<DbImpl>();
  d->path = path;
  d->readOnly = readOnly;
  // The lock is taken first and checked afterwards against the file now at
  // the path: a compaction that replaced the file in between makes us retry.
  if (!LockFile(path, false, d->dev, d->ino)) {
    const FailCase c = errno == ENOENT ? FailCase::kMissing : FailCase::kOther;
    throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, path), c, path);
  }
  d->locked = true;
  // A read-only open still needs to roll back what a crashed writer left:
  // it opens writable when it can and forbids writes by query_only.
  bool writable = ::access(path.c_str(), W_OK) == 0 &&
                  ::access(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().c_str(), W_OK) == 0;
  bool sqliteReadOnly = readOnly && !writable;
  int flags = (sqliteReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  std::string target = path;
  // A file left in its write-ahead log with the log merged: SQLite would
  // need a shared-memory file this user cannot make. With no -wal beside it
  // the file holds every commit, so it is read as it stands; so with an
  // empty log a program left behind.
  std::error_code walEc;
  const auto walSize = fs::file_size(path + "-wal", walEc);
  if (sqliteReadOnly && HeaderSaysWal(path) && (walEc || walSize == 0)) {
    target = ImmutableUri(path);
    flags |= SQLITE_OPEN_URI;
  }
  int rc = sqlite3_open_v2(target.c_str(), &d->db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const FailCase c = CaseOfSqlite(d->db, d->db ? sqlite3_extended_errcode(d->db) : rc);
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    d->Shutdown();
    throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, path), c, path);
  }
  d->closed = false;
  Configure(*d);
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(d->db, "SELECT key,value FROM __jet_db", -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    int ext = sqlite3_extended_errcode(d->db);
    const FailCase c = CaseOfSqlite(d->db, ext);
    const std::string holder = d->wait.holder;
    sqlite3_finalize(s);
    d->Shutdown();
    if (c == FailCase::kHeld || c == FailCase::kCancelled)
      throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, holder);
    if (sqliteReadOnly && (ext == SQLITE_READONLY_ROLLBACK || ext == SQLITE_READONLY_RECOVERY ||
                           HotJournal(path) || fs::exists(path + "-wal")))
      throw JetError(err::CannotOpenDatabase, UnfinishedChangeText(path), FailCase::kReadOnly, path);
    if (c == FailCase::kDamaged || c == FailCase::kDiskFull || c == FailCase::kReadOnly)
      throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, path), c, path);
    throw JetError(err::UnrecognizedFormat, JetText(err::UnrecognizedFormat, path), FailCase::kNotSurvey, path);
  }
  bool ours = false, sqliteOrder = false;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string k = Text(s, 0), v = Text(s, 1);
    if (k == "format") ours = v == "nuvjet1";
    if (k == "collation") sqliteOrder = v == "nocase";
    if (k == "locale") d->locale = v;
    if (k == "options") d->options = std::atoi(v.c_str());
  }
  sqlite3_finalize(s);
  d->nocaseIndexes = sqliteOrder;
  if (rc != SQLITE_DONE) {
    int ext = sqlite3_extended_errcode(d->db);
    const FailCase c = CaseOfSqlite(d->db, ext);
    const std::string holder = d->wait.holder;
    d->Shutdown();
    if (c == FailCase::kHeld || c == FailCase::kCancelled)
      throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, holder);
    if (sqliteReadOnly)
      throw JetError(err::CannotOpenDatabase, UnfinishedChangeText(path), FailCase::kReadOnly, path);
    throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, path),
                   c == FailCase::kOther ? FailCase::kDamaged : c, path);
  }
  if (!ours) {
    d->Shutdown();
    throw JetError(err::UnrecognizedFormat, JetText(err::UnrecognizedFormat, path), FailCase::kNotSurvey, path);
  }
  if (!SameFileAt(path, d->dev, d->ino)) {
    d->Shutdown();
    retry = true;
    return nullptr;
  }
  // A file in its write-ahead log (another program writing it, or one that
  // stopped) commits durably here too.
  if (InWriteAheadLog(d->db)) d->Exec("PRAGMA synchronous=FULL");
  if (readOnly && !sqliteReadOnly) d->Exec("PRAGMA query_only=1");
  if (!readOnly) {
    // A file another program is writing meanwhile is upgraded by a later
    // open; until then it works here as before.
    sqlite3_busy_timeout(d->db, 0);
    try {
      UpgradeForOtherClients(*d, !sqliteOrder);
      d->nocaseIndexes = true;
    } catch (const JetError&) {
    }
    SetLockWait(d->db, &d->wait);
    CreateDateTriggersForAll(*d);
  }
  return d;
}

static std::shared_ptr<DbImpl> OpenOwn(const std::string& path, bool readOnly) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool retry = false;
    auto d = OpenOwnOnce(path, readOnly, retry);
    if (!retry) return d;
  }
  Throw(err::FileInUse, path);
}

Database Database::Open(const std::string& path, bool readOnly) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Throw(err::FileNotFound, path);
  if (IsJetFile(path)) {
    auto d = std::make_shared<DbImpl>();
    d->path = path;
    d->outside = true;
    d->readOnly = true;
    if (sqlite3_open_v2(":memory:", &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      Throw(err::CannotOpenDatabase, path);
    d->closed = false;
    RegisterFunctions(d->db);
    sqlite3_db_config(d->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(d->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_extended_result_codes(d->db, 1);
    InitCatalogue(*d, dbLangGeneral, 0);
    LoadOutsideJet(*d, path);
    d->Exec("PRAGMA query_only=1");
    d->InvalidateSchema();
    return Database(d);
  }
  auto d = OpenOwn(path, readOnly);
  // A repair holds the file's exclusive lock while its work file exists:
  // opened, the file has no repair running, and a work file beside it is a
  // killed one's.
  if (!readOnly)
    for (const char* left : {".repair", ".repair-journal"}) fs::remove(path + left, ec);
  return Database(d);
}

namespace {
std::string Trimmed(std::string v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

// ADO's Mode, by its number or its names ("Read", "Share Deny None", ...
// joined by "|"): true when it asks for reading only.
bool ModeIsReadOnly(const std::string& value) {
  int mode = 0;
  auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), mode);
  if (ec != std::errc() || p != value.data() + value.size()) {
    mode = 0;
    std::size_t start = 0;
    while (start <= value.size()) {
      auto end = value.find_first_of("|,", start);
      if (end == std::string::npos) end = value.size();
      std::string part = FoldName(Trimmed(value.substr(start, end - start)));
      if (part == "read") mode |= 1;
      else if (part == "write") mode |= 2;
      else if (part == "readwrite") mode |= 3;
      else if (part == "share deny read") mode |= 4;
      else if (part == "share deny write") mode |= 8;
      else if (part == "share exclusive") mode |= 12;
      else if (part == "share deny none") mode |= 16;
      start = end + 1;
    }
  }
  return (mode & 3) == 1;
}
}  // namespace

Database Database::OpenConnection(std::string_view conn, bool readOnly) {
  std::string text(conn);
  std::string odbcText = OdbcFacade::TextFor(text);
  if (!odbcText.empty()) return Database(OdbcFacade::Open(odbcText, readOnly));
  if (text.find('=') == std::string::npos) return Open(text, readOnly);
  std::string path, provider, driver;
  std::size_t start = 0;
  while (start < text.size()) {
    // A value may be quoted, and hold ';' then.
    std::size_t eq = text.find('=', start);
    if (eq == std::string::npos) break;
    std::string key = FoldName(Trimmed(text.substr(start, eq - start)));
    std::size_t v = eq + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    std::size_t end;
    if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
      std::size_t close = text.find(text[v], v + 1);
      end = close == std::string::npos ? text.size() : text.find(';', close);
    } else if (v < text.size() && text[v] == '{') {
      std::size_t close = text.find('}', v + 1);
      end = close == std::string::npos ? text.size() : text.find(';', close);
    } else {
      end = text.find(';', v);
    }
    if (end == std::string::npos) end = text.size();
    std::string value = Trimmed(text.substr(v, end - v));
    if (key == "data source" || key == "dbq") path = value;
    else if (key == "provider") provider = value;
    else if (key == "driver") driver = value;
    else if (key == "mode" && ModeIsReadOnly(value)) readOnly = true;
    start = end + 1;
  }
  std::string p = FoldName(provider), dr = FoldName(driver);
  std::string source = "DAO.Database";
  if (p.rfind("microsoft.jet.oledb", 0) == 0) source = "Microsoft JET Database Engine";
  else if (p.rfind("microsoft.ace.oledb", 0) == 0) source = "Microsoft Office Access Database Engine";
  else if (!dr.empty() && dr.find("microsoft access driver") != std::string::npos)
    source = "[Microsoft][ODBC Microsoft Access Driver]";
  else if (!p.empty() || !dr.empty())
    throw JetError(3706, OwnText(Own::kProviderMissing, {p.empty() ? driver : provider}), "ADODB.Connection");
  if (path.empty()) throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, text), source);
  try {
    return Open(path, readOnly);
  } catch (const JetError& e) {
    throw JetError(e.Number(), e.Description(), source);
  }
}

bool Database::IsOpen() const { return m && !m->closed; }
std::string Database::OdbcText(std::string_view connection) { return OdbcFacade::TextFor(connection); }
bool Database::IsOdbc() const { return m && m->odbc != nullptr; }
void Database::Close() { if (m) m->Shutdown(); }
const std::string& Database::Path() const {
  static const std::string empty;
  return m ? m->path : empty;
}
bool Database::IsReadOnly() const { return m && (m->readOnly || m->outside); }
bool Database::IsOutsideJet() const { return m && m->outside; }
std::string Database::Locale() const { return m ? m->locale : std::string(); }
int Database::CreationOptions() const { return m ? m->options : 0; }

static DbImpl& Need(const std::shared_ptr<DbImpl>& m) {
  if (!m) Throw(err::ObjectClosed);
  m->CheckOpen();
  return *m;
}

void Database::BeginTrans() {
  if (m && m->odbc && !m->closed) return OdbcFacade::BeginTrans(*m);
  DbImpl& d = Need(m);
  if (d.transLevel >= 5) Throw(err::TooManyTransactions);
  // IMMEDIATE: the write lock is taken at once, so two programs' transactions
  // wait for each other instead of failing on a lock upgrade.
  const char* begin = d.readOnly || d.outside ? "BEGIN" : "BEGIN IMMEDIATE";
  d.Run(d.transLevel == 0 ? std::string(begin) : "SAVEPOINT jet_t" + std::to_string(d.transLevel));
  if (d.transLevel == 0) ++d.transEpoch;
  ++d.transLevel;
}

void Database::BeginReadTrans() {
  if (m && m->odbc && !m->closed) return OdbcFacade::BeginTrans(*m);
  DbImpl& d = Need(m);
  if (d.transLevel > 0) return BeginTrans();
  d.Run("BEGIN");
  ++d.transEpoch;
  ++d.transLevel;
}

void Database::CommitTrans() {
  if (m && m->odbc && !m->closed) return OdbcFacade::CommitTrans(*m);
  DbImpl& d = Need(m);
  if (d.transLevel == 0) Throw(err::CommitWithoutBegin);
  if (d.transLevel == 1) {
    d.SaveAutos();
    d.Run("COMMIT");
  } else {
    d.Run("RELEASE jet_t" + std::to_string(d.transLevel - 1));
  }
  --d.transLevel;
}

void Database::Rollback() {
  if (m && m->odbc && !m->closed) return OdbcFacade::Rollback(*m);
  DbImpl& d = Need(m);
  if (d.transLevel == 0) Throw(err::CommitWithoutBegin);
  if (d.transLevel == 1) {
    d.Exec("ROLLBACK");
    // A cancelled run leaves the file as it was, counter included.
    for (auto& [key, a] : d.autos) a.durable = false;
  } else
    d.Exec("ROLLBACK TO jet_t" + std::to_string(d.transLevel - 1) + "; RELEASE jet_t" +
           std::to_string(d.transLevel - 1));
  --d.transLevel;
  ++d.transEpoch;
  d.InvalidateSchema();
}

int Database::TransactionLevel() const { return m ? m->transLevel : 0; }

std::uint64_t Database::TransactionEpoch() const { return m ? m->transEpoch : 0; }

bool Database::UseWriteAheadLog() {
  DbImpl& d = Need(m);
  if (d.readOnly || d.outside || d.transLevel > 0 || !LocalFileSystem(d.path)) return false;
  if (!InWriteAheadLog(d.db)) {
    // Another program holding the file keeps its journal for now: nobody
    // waits for a change of journal.
    SetLockWait(d.db, nullptr);
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(d.db, "PRAGMA journal_mode=WAL", -1, &s, nullptr) == SQLITE_OK &&
              sqlite3_step(s) == SQLITE_ROW &&
              std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "wal";
    sqlite3_finalize(s);
    SetLockWait(d.db, &d.wait);
    if (!ok) return false;
  }
  d.Exec("PRAGMA synchronous=FULL");
  return true;
}

bool Database::UseUnsharedBuild() {
  DbImpl& d = Need(m);
  if (d.readOnly || d.outside || d.transLevel > 0) return false;
  sqlite3_stmt* s = nullptr;
  const bool ok = sqlite3_prepare_v2(d.db, "PRAGMA journal_mode=MEMORY", -1, &s, nullptr) == SQLITE_OK &&
                  sqlite3_step(s) == SQLITE_ROW &&
                  std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "memory";
  sqlite3_finalize(s);
  if (!ok) return false;
  d.Exec("PRAGMA synchronous=OFF");
  return true;
}

void Database::ReadThroughCache() { Need(m).Exec("PRAGMA mmap_size=0"); }

void Database::LimitPageCache(int kibibytes) {
  Need(m).Exec("PRAGMA cache_size=-" + std::to_string(std::max(kibibytes, 1)));
}

std::vector<std::string> Database::TableNames(bool includeSystem) const {
  if (m && m->odbc && !m->closed) return OdbcFacade::TableNames(*m);
  DbImpl& d = Need(m);
  std::vector<std::string> out;
  sqlite3_stmt* s = d.Prepare("SELECT name FROM __jet_table ORDER BY name COLLATE JETTEXT");
  StmtGuard g{s};
  while (sqlite3_step(s) == SQLITE_ROW) out.push_back(Text(s, 0));
  if (includeSystem) out.insert(out.end(), d.systemTables.begin(), d.systemTables.end());
  return out;
}

std::vector<std::string> Database::QueryNames() const { return Need(m).queryNames; }

std::string Database::QuerySql(std::string_view name) const {
  DbImpl& d = Need(m);
  for (auto& [n, sql] : d.querySql)
    if (SameName(n, std::string(name))) return sql;
  return {};
}

bool Database::TableExists(std::string_view name) const {
  if (m && m->odbc && !m->closed) {
    bool exists = false;
    platform::odbc::Error e;
    if (!m->odbc->TableExists(name, exists, e)) OdbcFacade::Raise(e);
    return exists;
  }
  DbImpl& d = Need(m);
  return d.FindTable(name) != nullptr;
}

TableDef Database::GetTableDef(std::string_view name) const {
  DbImpl& d = Need(m);
  auto t = d.FindTable(name);
  if (!t) Throw(err::ItemNotFound);
  return t->def;
}

void Database::CreateTable(const TableDef& def) {
  DbImpl& d = Need(m);
  d.CheckWritable();
  CreateTableImpl(d, def, true);
}

void Database::DeleteTable(std::string_view name) {
  DbImpl& d = Need(m);
  d.CheckWritable();
  auto t = d.FindTable(name);
  if (!t) Throw(err::ItemNotFound);
  for (auto& r : LoadRelations(d))
    if (SameName(r.table, t->def.name) || SameName(r.foreignTable, t->def.name))
      Throw(3303);
  std::string tn = t->def.name;
  Atomically(d, [&] {
    d.Exec("DROP TABLE " + QuoteId(tn));
    for (const char* c : {"__jet_table WHERE name=?", "__jet_field WHERE tbl=?", "__jet_index WHERE tbl=?"})
      ExecBound(d, std::string("DELETE FROM ") + c, {tn});
  });
  d.autos[FoldName(tn)] = DbImpl::Auto{};  // kept: recordsets may still point at it
}

void Database::AddField(std::string_view table, const FieldDef& field) {
  DbImpl& d = Need(m);
  d.CheckWritable();
  auto t = d.Table(table);
  CheckName(field.name);
  if (t->def.FindField(field.name))
    throw JetError(err::FieldExists, OwnText(Own::kFieldExistsIn, {field.name, t->def.name}));
  TableDef def = t->def;
  def.fields.push_back(field);
  CheckTableDef(def);
  Atomically(d, [&] {
    // A default would fill the existing rows in SQLite; Jet leaves them Null.
    if (!field.required && DefaultSql(field).empty()) {
      d.Exec("ALTER TABLE " + t->qname + " ADD COLUMN " + ColumnDdl(def, field));
      SaveCatalogue(d, def);
      CreateNormalizeTriggers(d, def);
    } else {
      RebuildTable(d, t->def, def);
    }
  });
}

void Database::AddFields(std::string_view table, const std::vector<FieldDef>& fields) {
  // SQLite's ADD COLUMN with a CHECK clause reads every row to verify it, so
  // many fields added to a filled table one by one read it as many times:
  // past a few, the table is copied once with all of them.
  constexpr std::size_t kRebuildFrom = 8;
  if (fields.size() < kRebuildFrom) {
    for (const FieldDef& f : fields) AddField(table, f);
    return;
  }
  DbImpl& d = Need(m);
  d.CheckWritable();
  auto t = d.Table(table);
  TableDef def = t->def;
  for (const FieldDef& f : fields) {
    CheckName(f.name);
    if (def.FindField(f.name))
      throw JetError(err::FieldExists, OwnText(Own::kFieldExistsIn, {f.name, t->def.name}));
    def.fields.push_back(f);
  }
  CheckTableDef(def);
  Atomically(d, [&] { RebuildTable(d, t->def, def); });
}

void Database::DeleteField(std::string_view table, std::string_view field) {
  DbImpl& d = Need(m);
  d.CheckWritable();
  auto t = d.Table(table);
  int i = t->Find(field);
  if (i < 0) Throw(err::ItemNotFound);
  std::string name = t->def.fields[i].name;
  for (const auto& x : t->def.indexes)
    for (const auto& f : x.fields)
      if (SameName(f.name, name)) Throw(err::FieldInIndex);
  for (auto& r : LoadRelations(d))
    for (auto& p : r.fields)
      if ((SameName(r.table, t->def.name) && SameName(p.first, name)) ||
          (SameName(r.foreignTable, t->def.name) && SameName(p.second, name)))
        Throw(err::FieldInIndex);
  TableDef def = t->def;
  def.fields.erase(def.fields.begin() + i);
  if (def.fields.empty()) Throw(3264);
  Atomically(d, [&] { RebuildTable(d, t->def, def); });
}

void Database::AlterField(std::string_view table, const FieldDef& field) {
  DbImpl& d = Need(m);
  d.CheckWritable();
  auto t = d.Table(table);
  int i = t->Find(field.name);
  if (i < 0) Throw(err::ItemNotFound);
  TableDef def = t->def;
  FieldDef f = field;
  f.name = def.fields[i].name;
  def.fields[i] = f;
  Atomically(d, [&] { RebuildTable(d, t->def, def); });
}

void Database::SetAllowZeroLength(std::string_view table, std::string_view field, bool allow) {
  DbImpl& d = Need(m);
  auto t = d.Table(table);
  int i = t->Find(field);
  if (i < 0) Throw(err::ItemNotFound);
  FieldDef f = t->def.fields[i];
  if (f.allowZeroLength == allow) return;
  f.allowZeroLength = allow;
  AlterField(table, f);
}

void Database::CreateIndex(std::string_view table, const IndexDef& index) {
  DbImpl& d = Need(m);
  d.CheckWritable();
  CreateIndexImpl(d, table, index);
}

void Database::DeleteIndex(std::string_view table, std::string_view index) {
  DbImpl& d = Need(m);
  d.CheckWritable();
  auto t = d.Table(table);
  TableDef def = t->def;
  auto it = std::find_if(def.indexes.begin(), def.indexes.end(),
                         [&](const IndexDef& x) { return SameName(x.name, std::string(index)); });
  if (it == def.indexes.end()) Throw(err::ItemNotFound);
  std::string phys = PhysIndexName(def.name, it->name);
  def.indexes.erase(it);
  Atomically(d, [&] {
    d.Exec("DROP INDEX " + phys);
    SaveCatalogue(d, def);
  });
}

void Database::CreateRelation(const RelationDef& r) {
  DbImpl& d = Need(m);
  d.CheckWritable();
  CheckName(r.name);
  auto p = d.Table(r.table);
  auto f = d.Table(r.foreignTable);
  if (r.fields.empty()) Throw(err::ItemNotFound);
  RelationDef rel = r;
  rel.table = p->def.name;
  rel.foreignTable = f->def.name;
  for (auto& [pk, fk] : rel.fields) {
    int a = p->Find(pk), b = f->Find(fk);
    if (a < 0 || b < 0) Throw(err::ItemNotFound);
    pk = p->def.fields[a].name;
    fk = f->def.fields[b].name;
  }
  for (auto& x : LoadRelations(d))
    if (SameName(x.name, rel.name)) Throw(3012, rel.name);
  std::string fields, fcols;
  for (auto& [pk, fk] : rel.fields) {
    fields += pk + "\t" + fk + "\n";
    fcols += (fcols.empty() ? "" : ",") + QuoteId(fk);
  }
  Atomically(d, [&] {
    sqlite3_stmt* s = d.Prepare("INSERT INTO __jet_relation(name,tbl,ftbl,fields,attrs) VALUES(?,?,?,?,?)");
    {
      StmtGuard g{s};
      sqlite3_bind_text(s, 1, rel.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, rel.table.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, rel.foreignTable.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 4, fields.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 5, rel.attributes);
      if (sqlite3_step(s) != SQLITE_DONE) d.Fail(SQLITE_ERROR);
    }
    CreateRelationTriggers(d, rel);
    d.Exec("CREATE INDEX IF NOT EXISTS " + QuoteId("rel." + rel.name) + " ON " + f->qname + "(" + fcols + ")");
    // Existing rows must satisfy the relation, as Jet checks when creating it.
    if (!(rel.attributes & dbRelationDontEnforce)) {
      std::string match;
      std::string notNull;
      for (std::size_t i = 0; i < rel.fields.size(); ++i) {
        match += (i ? " AND " : "") + p->qname + "." + QuoteId(rel.fields[i].first) + "=" + f->qname + "." +
                 QuoteId(rel.fields[i].second);
        notNull += (i ? " AND " : "") + f->qname + "." + QuoteId(rel.fields[i].second) + " IS NOT NULL";
      }
      sqlite3_stmt* c = d.Prepare("SELECT 1 FROM " + f->qname + " WHERE " + notNull + " AND NOT EXISTS(SELECT 1 FROM " +
                                  p->qname + " WHERE " + match + ") LIMIT 1");
      StmtGuard g{c};
      if (sqlite3_step(c) == SQLITE_ROW)
        throw JetError(3367, OwnText(Own::kRelationViolated, {rel.foreignTable}));
    }
  });
}

std::vector<RelationDef> Database::Relations() const { return LoadRelations(Need(m)); }

void Database::ConvertTo(const std::string& path) const {
  DbImpl& d = Need(m);
  LoadOutsideRows(d, {}, true);  // a copy is whole or not made
  std::error_code ec;
  if (fs::exists(path, ec)) Throw(err::DatabaseExists);
  std::string tmp = path + ".part";
  fs::remove(tmp, ec);
  sqlite3* out = nullptr;
  if (sqlite3_open_v2(tmp.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(out);
    Throw(err::InvalidPath, path);
  }
  sqlite3_backup* b = sqlite3_backup_init(out, "main", d.db, "main");
  int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
  sqlite3_backup_finish(b);
  if (rc == SQLITE_DONE) {
    sqlite3_exec(out, "PRAGMA journal_mode=DELETE; UPDATE __jet_db SET value='' WHERE 0", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(out);
  if (rc != SQLITE_DONE) {
    fs::remove(tmp, ec);
    throw JetError(err::Reserved, OwnText(Own::kConvert, {d.path, path}));
  }
  fs::rename(tmp, path, ec);
  if (ec) Throw(err::InvalidPath, path);
}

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
static std::string LinkTarget(const std::string& path) {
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

using namespace repair;

namespace {

// The damaged file's bytes copied to `keepAs`, read through the connection's
// own handle: a descriptor of ours closed would drop this process's locks.
bool KeepThroughHandle(sqlite3_file* file, const std::string& keepAs) {
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) return false;
  const int fd = ::open(keepAs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  for (sqlite3_int64 at = 0; ok && at < size;) {
    const int n = static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - at));
    ok = file->pMethods->xRead(file, buffer.data(), n, at) == SQLITE_OK &&
         ::write(fd, buffer.data(), static_cast<std::size_t>(n)) == n;
    at += n;
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

std::uint32_t ChangeCounter(sqlite3_file* file) {
  unsigned char b[4] = {};
  if (file->pMethods->xRead(file, b, 4, 24) != SQLITE_OK) return 0;
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

}  // namespace

// The repaired copy `tmp` written over the damaged file through `db`, which
// holds SQLite's write lock on it: the file stays where every other client
// has it open (a file moved in under them would take their next writes, or
// their journal, to the wrong file). The damaged bytes are kept first. The
// backup needs the lock given back for a moment; a commit another client
// made in it refuses the repair as the file held, nothing overwritten. A
// killed copy is undone by its journal, the damaged file back as it was.
static void PutRepairInPlace(sqlite3* db, const std::string& path, const std::string& tmp,
                             const std::string& keepAs, LockWaitState& wait) {
  std::error_code ec;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods) {
    fs::remove(tmp, ec);
    Throw(err::InvalidPath, path);
  }
  if (!keepAs.empty() && !KeepThroughHandle(file, keepAs)) {
    fs::remove(keepAs, ec);
    fs::remove(tmp, ec);
    Throw(err::InvalidPath, keepAs);
  }
  const std::uint32_t counter = ChangeCounter(file);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3* from = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_backup* b = rc == SQLITE_OK ? sqlite3_backup_init(db, "main", from, "main") : nullptr;
  rc = b ? sqlite3_backup_step(b, 0) : SQLITE_ERROR;
  const bool moved = rc == SQLITE_OK && ChangeCounter(file) != counter;
  CompactStep("repair-locked");
  if (rc == SQLITE_OK && !moved) rc = sqlite3_backup_step(b, -1);
  const int ext = sqlite3_extended_errcode(db);
  if (b) sqlite3_backup_finish(b);
  sqlite3_close_v2(from);
  fs::remove(tmp, ec);
  if (rc == SQLITE_DONE) return;
  if (!keepAs.empty()) fs::remove(keepAs, ec);
  const FailCase c = moved ? FailCase::kHeld : CaseOfSqlite(db, ext);
  if (moved || c == FailCase::kHeld || c == FailCase::kCancelled)
    throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, wait.holder);
  throw JetError(err::CannotOpenDatabase, OwnText(Own::kRepair, {path, OwnText(Own::kRepairWriting), sqlite3_errmsg(db)}));
}

std::vector<std::string> Database::Repair(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& t : RepairReporting(path)) names.push_back(t.table);
  return names;
}

std::vector<Database::RepairedTable> Database::RepairReporting(const std::string& given,
                                                               std::string_view keyField,
                                                               const std::string& keepAs) {
  const std::string path = LinkTarget(given);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Throw(err::FileNotFound, path);
  if (IsJetFile(path)) Throw(err::ReadOnly, path);
  if (!keepAs.empty() && fs::exists(keepAs, ec)) Throw(err::DatabaseExists);
  FileLockGuard lock;
  if (!LockFile(path, true, lock.dev, lock.ino)) Throw(err::FileNotFound, path);
  lock.held = true;
  fs::remove(path + ".repair", ec);  // what a killed repair left
  struct Conn {
    sqlite3* db = nullptr;
    ~Conn() { if (db) sqlite3_close_v2(db); }
  } src, out;
  auto engineError = [&](sqlite3* db, const std::string& what) -> JetError {
    return JetError(err::CannotOpenDatabase,
                    OwnText(Own::kRepair, {path, what, db ? sqlite3_errmsg(db) : "cannot open"}));
  };
  if (sqlite3_open_v2(path.c_str(), &src.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    throw engineError(src.db, OwnText(Own::kRepairOpen));
  RegisterFunctions(src.db);
  sqlite3_extended_result_codes(src.db, 1);
  LockWaitState wait;
  wait.path = path;
  SetLockWait(src.db, &wait);
  // SQLite's write lock from the first read to the rename: another client's
  // commit meanwhile would stay behind in the damaged file. Its writes wait,
  // then find the repaired file moved in. A file too damaged to begin one is
  // read without it.
  if (sqlite3_exec(src.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    if (const FailCase c = CaseOfSqlite(src.db, sqlite3_extended_errcode(src.db));
        c == FailCase::kHeld || c == FailCase::kCancelled)
      throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, wait.holder);
  std::string check;
  std::set<std::uint32_t> namedPages;  // the pages the check names
  {
    sqlite3_stmt* s = nullptr;
    int ext = SQLITE_OK;
    if (sqlite3_prepare_v2(src.db, "PRAGMA integrity_check(100000)", -1, &s, nullptr) == SQLITE_OK) {
      const bool row = sqlite3_step(s) == SQLITE_ROW;
      ext = sqlite3_extended_errcode(src.db);
      if (row) {
        check = Text(s, 0);
        for (bool more = true; more; more = sqlite3_step(s) == SQLITE_ROW) PagesNamed(Text(s, 0), namedPages);
      }
    } else {
      ext = sqlite3_extended_errcode(src.db);
    }
    sqlite3_finalize(s);
    // A file another program holds is left as it is: no repair of a lock.
    if (const FailCase c = CaseOfSqlite(src.db, ext);
        check != "ok" && (c == FailCase::kHeld || c == FailCase::kCancelled))
      throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, wait.holder);
  }
  if (check == "ok") {
    const std::string text = InvalidTextFinding(src.db);
    if (!text.empty()) check = text;
  }
  if (check == "ok") {
    if (sqlite3_exec(src.db, "REINDEX", nullptr, nullptr, nullptr) != SQLITE_OK) throw engineError(src.db, "REINDEX");
    if (!sqlite3_get_autocommit(src.db) && sqlite3_exec(src.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw engineError(src.db, "REINDEX");
    return {};
  }
  // The schema, as SQLite keeps it; without it nothing can be saved.
  struct Item { std::string type, name, table, sql; std::int64_t root = 0; bool byPosition = false; };
  std::vector<Item> items;
  for (int attempt = 0;; ++attempt) {
    items.clear();
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(src.db,
                                "SELECT type,name,tbl_name,sql,rootpage FROM sqlite_master WHERE sql IS NOT NULL",
                                -1, &s, nullptr);
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        items.push_back({Text(s, 0), Text(s, 1), Text(s, 2), Text(s, 3), sqlite3_column_int64(s, 4)});
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE) break;
    // Damage can stop SQLite reading its schema at all: read it as a schema
    // editor does (SQLite keeps what it could load) and past its own damaged
    // pages, entry by entry.
    if (attempt == 0) {
      sqlite3_exec(src.db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
      continue;
    }
    TableSalvage schema(src.db, nullptr, "sqlite_master");
    if (!schema.Usable() && attempt < 3) continue;
    if (!schema.Usable()) throw engineError(src.db, OwnText(Own::kRepairTableList));
    schema.Run();
    items.clear();
    for (const auto& row : schema.Texts())  // type, name, tbl_name, rootpage, sql
      if (row.size() >= 5 && !row[4].empty())
        items.push_back({row[0], row[1], row[2], row[4], std::atoll(row[3].c_str())});
    break;
  }
  // A table whose statement the damage spoilt (it no longer makes the
  // table the catalogue describes) is made again from the catalogue, its
  // rows read off its pages by position; so is a table whose entry is gone.
  {
    const auto defs = CatalogueDefs(src.db);
    for (auto& it : items) {
      if (it.type != "table" || it.name.rfind("sqlite_", 0) == 0 || it.name.rfind("__jet", 0) == 0) continue;
      // A name the damage made other than UTF-8: the one table the
      // catalogue describes with these columns that has no entry, else the
      // name read as Windows-1252.
      if (!ValidUtf8(it.name)) {
        const auto columns = ColumnsMade(it.sql, it.name);
        const TableDef* match = nullptr;
        int matches = 0;
        for (const auto& [key, def] : defs) {
          if (def.fields.size() != columns.size() ||
              std::any_of(items.begin(), items.end(),
                          [&, &key = key](const Item& x) { return x.type == "table" && FoldName(x.name) == key; }))
            continue;
          bool same = !columns.empty();
          for (std::size_t k = 0; same && k < columns.size(); ++k)
            same = std::any_of(def.fields.begin(), def.fields.end(),
                               [&](const FieldDef& f) { return SameName(f.name, columns[k]); });
          if (same) {
            match = &def;
            ++matches;
          }
        }
        const std::string name = matches == 1 ? match->name : FromWindows1252(it.name);
        const std::size_t at = it.sql.find(QuoteId(it.name));
        if (at != std::string::npos) it.sql.replace(at, QuoteId(it.name).size(), QuoteId(name));
        else it.sql = matches == 1 ? CreateTableSql(*match, name) : it.sql;
        it.name = name;
        it.byPosition = true;
        if (matches == 1) continue;
      }
      // (A catalogue that lost some of a table's fields says nothing
      // against its statement.)
      const auto def = defs.find(FoldName(it.name));
      if (def == defs.end() || def->second.fields.empty()) continue;
      TableDef made = def->second;
      made.fields = FieldsInFileOrder(it.sql, it.name, def->second);
      if (made.fields.empty()) continue;
      it.sql = CreateTableSql(made, def->second.name);
      it.name = def->second.name;
      it.byPosition = true;
    }
    // (Its fields in the catalogue's order, as the layer writes them.)
    for (const auto& [key, def] : defs)
      if (!def.fields.empty() && key.rfind("__jet", 0) != 0 &&
          std::none_of(items.begin(), items.end(),
                       [&, &key = key](const Item& x) { return x.type == "table" && FoldName(x.name) == key; }))
        items.push_back({"table", def.name, def.name, CreateTableSql(def, def.name), 0, true});
  }
  bool anyTable = false;
  for (auto& it : items) {
    anyTable = anyTable || (it.type == "table" && it.name.rfind("sqlite_", 0) != 0);
    // A catalogue table whose statement the damage changed (its columns no
    // longer those every file has) is made as every file has it, its rows
    // read by position.
    if (it.type == "table")
      for (const auto& [name, statement] : kCatalogueTables)
        if (it.name == name && it.sql != statement && ColumnsOf(it.sql) != ColumnsOf(statement)) {
          it.sql = statement;
          it.byPosition = true;
        }
  }
  // Neither the table list nor the catalogue names a table.
  if (!anyTable) throw engineError(src.db, OwnText(Own::kRepairTableList));
  // A catalogue table whose entry the damage took is made again; its rows
  // come from leaves no tree reaches, else from the tables' statements.
  for (const auto& [name, statement] : kCatalogueTables)
    if (std::none_of(items.begin(), items.end(),
                     [&, &name = name](const Item& x) { return x.type == "table" && x.name == name; }))
      items.push_back({"table", name, name, statement, 0, true});
  std::string tmp = path + ".repair";
  fs::remove(tmp, ec);
  if (sqlite3_open_v2(tmp.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    throw engineError(out.db, OwnText(Own::kRepairNewFile));
  RegisterFunctions(out.db);
  std::vector<RepairedTable> lost;
  try {
    auto exec = [&](const std::string& sql) {
      if (sqlite3_exec(out.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw engineError(out.db, OwnText(Own::kRepairWriting));
    };
    // The table's rules hold: a row whose damaged values break them is left
    // out (and counted), so the new file passes any client's check.
    exec("PRAGMA journal_mode=OFF; BEGIN");
    for (auto& it : items)
      if (it.type == "table" && it.name.rfind("sqlite_", 0) != 0 &&
          sqlite3_exec(out.db, it.sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw engineError(out.db, OwnText(Own::kRepairDamagedAt, {it.name}));
    std::vector<std::unique_ptr<TableSalvage>> salvages;
    for (auto& it : items) {
      if (it.type != "table" || it.name.rfind("sqlite_", 0) == 0) continue;
      auto salvage = std::make_unique<TableSalvage>(src.db, out.db, it.name, it.byPosition);
      // A table the damaged file's SQLite cannot name (its entry read in
      // pieces): its rows off its pages.
      if (!salvage->Usable() && !it.byPosition) {
        it.byPosition = true;
        salvage = std::make_unique<TableSalvage>(src.db, out.db, it.name, true);
      }
      if (!salvage->Usable())
        throw engineError(src.db, OwnText(Own::kRepairDamagedAt, {it.name}));
      salvage->Run();
      salvages.push_back(std::move(salvage));
    }
    // The leaves SQLite's walk cannot reach, read off the pages. The sound
    // trees claim their pages first: a damaged pointer into another table's
    // tree gives that table's leaves to no one else.
    std::map<std::string, std::set<std::int64_t>> onNamedPages;  // rows read from pages the check names
    {
      PageScan scan(path, src.db);
      if (scan.Usable()) {
        std::set<std::string> damagedNames;
        for (auto& t : salvages)
          if (t->Damaged()) damagedNames.insert(FoldName(t->Table()));
        std::map<std::string, std::vector<std::uint32_t>> leavesOf;
        for (int pass = 0; pass < 2; ++pass)
          for (const auto& it : items) {
            const bool damagedTable = it.type == "table" && damagedNames.count(FoldName(it.name));
            if ((pass == 0) == damagedTable || it.root <= 0 || it.root > INT32_MAX) continue;
            auto leaves = scan.Tree(static_cast<std::uint32_t>(it.root));
            if (it.type == "table") leavesOf[FoldName(it.name)] = std::move(leaves);
          }
        for (const auto& [table, leaves] : leavesOf)
          for (const std::uint32_t page : leaves)
            if (namedPages.count(page))
              for (const auto& r : scan.Records(page)) onNamedPages[table].insert(r.rowid);
        std::vector<TableSalvage*> damaged;
        for (auto& t : salvages) {
          if (!t->Damaged()) continue;
          damaged.push_back(t.get());
          for (const std::uint32_t page : leavesOf[FoldName(t->Table())])
            for (auto& r : scan.Records(page)) t->TakeRecord(r.rowid, std::move(r.values));
        }
        // A leaf no tree reaches goes to the one damaged table its records
        // fit (by their column count).
        if (!damaged.empty())
          for (const std::uint32_t page : scan.Orphans())
            for (auto& r : scan.Records(page)) {
              TableSalvage* to = nullptr;
              int fits = 0;
              for (TableSalvage* t : damaged)
                if (t->Columns() == static_cast<int>(r.values.size())) {
                  to = t;
                  ++fits;
                }
              if (fits == 1) {
                if (namedPages.count(page)) onNamedPages[FoldName(to->Table())].insert(r.rowid);
                to->TakeRecord(r.rowid, std::move(r.values));
              }
            }
      }
    }
    for (auto& t : salvages) t->PlaceMoved();
    std::map<std::string, std::map<std::int64_t, std::string>> namedOf;  // per table, the rows its indexes name
    std::map<std::string, TableSalvage*> salvageOf;
    for (auto& t : salvages) salvageOf[FoldName(t->Table())] = t.get();
    // A unique index's key columns in the damaged file (empty where its
    // statement cannot be read there).
    auto indexColumns = [&](const std::string& index) {
      std::vector<std::string> cols;
      sqlite3_stmt* info = nullptr;
      if (sqlite3_prepare_v2(src.db, ("PRAGMA index_info(" + SqlQuote(index) + ")").c_str(), -1, &info,
                             nullptr) == SQLITE_OK)
        while (sqlite3_step(info) == SQLITE_ROW) cols.push_back(QuoteId(Text(info, 2)));
      sqlite3_finalize(info);
      return cols;
    };
    for (auto& salvagePtr : salvages) {
      TableSalvage& salvage = *salvagePtr;
      const Item& it = *std::find_if(items.begin(), items.end(), [&](const Item& x) {
        return x.type == "table" && x.name == salvage.Table();
      });
      const bool jetCatalogue = it.name.rfind("__jet", 0) == 0;
      std::vector<std::string> indexes;
      for (auto& x : items)
        if (x.type == "index" && SameName(x.table, it.name)) indexes.push_back(x.name);
      std::map<std::int64_t, std::string>& named = namedOf[FoldName(it.name)];
      RowsNamedByIndexes(src.db, it.name, indexes, keyField, named);
      RepairedTable report;
      report.table = it.name;
      const std::vector<std::int64_t> keptRows = salvage.Kept();
      report.kept = static_cast<std::int64_t>(keptRows.size());
      std::map<std::int64_t, std::string> absent;  // named rows not kept under their number
      for (const auto& [rowid, key] : named)
        if (!std::binary_search(keptRows.begin(), keptRows.end(), rowid)) absent.emplace(rowid, key);
      // A row whose number the damage changed is kept under another: its
      // unique key, as the damaged file's index holds it, is in the new file
      // under a number the index does not name (a record under a number the
      // index names is that row's own, whose key the damage may have made
      // this one's).
      for (const auto& x : items) {
        if (absent.empty()) break;
        if (x.type != "index" || !SameName(x.table, it.name) || x.sql.rfind("CREATE UNIQUE", 0) != 0) continue;
        const auto cols = indexColumns(x.name);
        if (cols.empty() || std::find(cols.begin(), cols.end(), QuoteId("")) != cols.end()) continue;
        std::string list, same;
        for (std::size_t k = 0; k < cols.size(); ++k) {
          list += (k ? "," : "") + cols[k];
          same += (k ? " AND " : "") + cols[k] + "=?" + std::to_string(k + 1);
        }
        sqlite3_stmt* entries = nullptr;
        sqlite3_stmt* held = nullptr;
        if (sqlite3_prepare_v2(src.db,
                               ("SELECT rowid," + list + " FROM " + QuoteId(it.name) + " INDEXED BY " +
                                QuoteId(x.name))
                                   .c_str(),
                               -1, &entries, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(out.db, ("SELECT rowid FROM " + QuoteId(it.name) + " WHERE " + same).c_str(), -1,
                               &held, nullptr) == SQLITE_OK)
          while (sqlite3_step(entries) == SQLITE_ROW) {
            const auto a = absent.find(sqlite3_column_int64(entries, 0));
            if (a == absent.end()) continue;
            for (int k = 0; k < static_cast<int>(cols.size()); ++k)
              sqlite3_bind_value(held, k + 1, sqlite3_column_value(entries, k + 1));
            bool renumbered = false;
            while (!renumbered && sqlite3_step(held) == SQLITE_ROW)
              renumbered = !named.count(sqlite3_column_int64(held, 0));
            sqlite3_reset(held);
            if (renumbered) absent.erase(a);
          }
        sqlite3_finalize(entries);
        sqlite3_finalize(held);
      }
      const auto missing = static_cast<std::int64_t>(absent.size());
      std::set<std::string> keys;
      for (const auto& [rowid, key] : absent)
        if (!key.empty()) keys.insert(key);
      const auto moved = static_cast<std::int64_t>(salvage.Moved().size());
      // A damaged table whose every row its indexes name was read again
      // (off its pages) lost nothing.
      if (missing == 0 && salvage.Refused() == 0 && moved == 0 && salvage.Recoded() == 0 &&
          (!salvage.Damaged() || !named.empty()))
        continue;
      // The catalogue is made whole from the statements below (a relation
      // keeps its rules in its triggers).
      if (jetCatalogue) continue;
      report.lost = missing > 0 || named.empty() ? missing : 0;
      if (missing == 0 && named.empty() && salvage.Damaged()) report.lost = -1;
      report.refused = salvage.Refused();
      report.moved = moved;
      report.recoded = salvage.Recoded();
      report.lostKeys.assign(keys.begin(), keys.end());
      lost.push_back(std::move(report));
    }
    auto sortKeys = [](std::vector<std::string>& v) {
      std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
      });
      v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    for (auto& t : lost) sortKeys(t.lostKeys);
    // Indexes and triggers after the rows. Where two records claim one key
    // of a unique index, the one the damaged file's index names for that key
    // stays; failing that, the one read from a page the check did not name;
    // failing that, the lower row number. The other is counted as refused,
    // named by its interview, and the index is made as it was.
    auto makeUnique = [&](const std::string& table, const std::string& sql, const std::vector<std::string>& keys,
                          const std::string& srcIndex) {
      if (keys.empty()) throw engineError(out.db, OwnText(Own::kRepairWriting));
      const std::string q = QuoteId(table);
      TableSalvage* salvage = salvageOf.count(FoldName(table)) ? salvageOf[FoldName(table)] : nullptr;
      std::string cols, same;
      for (const auto& k : keys) {
        cols += (cols.empty() ? "" : ",") + k;
        same += " AND o." + k + "=x." + k;
      }
      // A key the table's statement does not hold: the damage took part
      // of the table's definition. (Qualified, so that a quoted name that is
      // no column is not taken for a text.)
      {
        std::string qualified;
        for (const auto& k : keys) qualified += (qualified.empty() ? "o." : ",o.") + k;
        sqlite3_stmt* probe = nullptr;
        const bool known = sqlite3_prepare_v2(out.db, ("SELECT " + qualified + " FROM " + q + " AS o LIMIT 0").c_str(),
                                              -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        if (!known) throw engineError(out.db, OwnText(Own::kRepairDamagedAt, {table}));
      }
      exec("CREATE INDEX __jet_repair ON " + q + "(" + cols + ")");
      std::vector<std::int64_t> clashing;
      {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(out.db,
                               ("SELECT x.rowid FROM " + q + " AS x WHERE EXISTS (SELECT 1 FROM " + q +
                                " AS o WHERE o.rowid<>x.rowid" + same + ") ORDER BY x.rowid")
                                   .c_str(),
                               -1, &s, nullptr) != SQLITE_OK) {
          sqlite3_finalize(s);
          throw engineError(out.db, OwnText(Own::kRepairWriting));
        }
        while (sqlite3_step(s) == SQLITE_ROW) clashing.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
      }
      std::vector<std::int64_t> losers;
      if (!clashing.empty()) {
        const auto& onNamed = onNamedPages[FoldName(table)];
        std::set<std::int64_t> done;
        sqlite3_stmt* group = nullptr;
        sqlite3_stmt* indexed = nullptr;
        std::string keyList, keySame;
        for (std::size_t k = 0; k < keys.size(); ++k) {
          keyList += ",o." + keys[k];
          keySame += keys[k] + "=?" + std::to_string(k + 1) + " AND ";
        }
        if (sqlite3_prepare_v2(out.db,
                               ("SELECT o.rowid" + keyList + " FROM " + q + " AS o, " + q +
                                " AS x WHERE x.rowid=?1" + same + " ORDER BY o.rowid")
                                   .c_str(),
                               -1, &group, nullptr) != SQLITE_OK) {
          sqlite3_finalize(group);
          throw engineError(out.db, OwnText(Own::kRepairWriting));
        }
        if (srcIndex.empty() ||
            sqlite3_prepare_v2(src.db,
                               ("SELECT 1 FROM " + q + " INDEXED BY " + QuoteId(srcIndex) + " WHERE " + keySame +
                                "rowid=?" + std::to_string(keys.size() + 1))
                                   .c_str(),
                               -1, &indexed, nullptr) != SQLITE_OK) {
          sqlite3_finalize(indexed);
          indexed = nullptr;
        }
        for (const std::int64_t r : clashing) {
          if (done.count(r)) continue;
          std::vector<std::int64_t> claims;
          std::int64_t byIndex = 0, sound = 0;
          int byIndexCount = 0;
          bool anySound = false;
          sqlite3_bind_int64(group, 1, r);
          while (sqlite3_step(group) == SQLITE_ROW) {
            const std::int64_t o = sqlite3_column_int64(group, 0);
            claims.push_back(o);
            done.insert(o);
            if (indexed) {
              for (int k = 0; k < static_cast<int>(keys.size()); ++k)
                sqlite3_bind_value(indexed, k + 1, sqlite3_column_value(group, k + 1));
              sqlite3_bind_int64(indexed, static_cast<int>(keys.size()) + 1, o);
              if (sqlite3_step(indexed) == SQLITE_ROW) {
                if (byIndexCount++ == 0) byIndex = o;
              }
              sqlite3_reset(indexed);
            }
            if (!anySound && !onNamed.count(o) && !(salvage && salvage->Moved().count(o))) {
              sound = o;
              anySound = true;
            }
          }
          sqlite3_reset(group);
          if (claims.empty()) continue;
          const std::int64_t winner = byIndexCount == 1 ? byIndex : anySound ? sound : claims.front();
          for (const std::int64_t o : claims)
            if (o != winner) losers.push_back(o);
        }
        sqlite3_finalize(group);
        sqlite3_finalize(indexed);
      }
      // The losers' interviews: as the damaged file's index names their
      // rows, else as the row reads.
      std::vector<std::string> names;
      const auto& named = namedOf[FoldName(table)];
      sqlite3_stmt* keyOf = nullptr;
      if (!keyField.empty() &&
          sqlite3_prepare_v2(out.db, ("SELECT " + QuoteId(std::string(keyField)) + " FROM " + q + " WHERE rowid=?").c_str(),
                             -1, &keyOf, nullptr) != SQLITE_OK) {
        sqlite3_finalize(keyOf);
        keyOf = nullptr;
      }
      sqlite3_stmt* drop = nullptr;
      if (sqlite3_prepare_v2(out.db, ("DELETE FROM " + q + " WHERE rowid=?").c_str(), -1, &drop, nullptr) != SQLITE_OK) {
        sqlite3_finalize(drop);
        sqlite3_finalize(keyOf);
        throw engineError(out.db, OwnText(Own::kRepairWriting));
      }
      std::int64_t droppedMoved = 0;
      for (const std::int64_t l : losers) {
        const auto n = named.find(l);
        if (n != named.end() && !n->second.empty()) {
          names.push_back(n->second);
        } else if (keyOf) {
          sqlite3_bind_int64(keyOf, 1, l);
          if (sqlite3_step(keyOf) == SQLITE_ROW && sqlite3_column_type(keyOf, 0) != SQLITE_NULL)
            names.push_back(Text(keyOf, 0));
          sqlite3_reset(keyOf);
        }
        if (salvage && salvage->Moved().count(l)) {
          salvage->Unmove(l);
          ++droppedMoved;
        }
        sqlite3_bind_int64(drop, 1, l);
        sqlite3_step(drop);
        sqlite3_reset(drop);
      }
      sqlite3_finalize(drop);
      sqlite3_finalize(keyOf);
      const auto dropped = static_cast<std::int64_t>(losers.size());
      exec("DROP INDEX __jet_repair");
      exec(sql);
      if (dropped == 0) return;
      auto at = std::find_if(lost.begin(), lost.end(),
                             [&](const RepairedTable& t) { return SameName(t.table, table); });
      if (at == lost.end()) {
        RepairedTable t;
        t.table = table;
        sqlite3_stmt* c = nullptr;
        if (sqlite3_prepare_v2(out.db, ("SELECT count(*) FROM " + q).c_str(), -1, &c, nullptr) == SQLITE_OK &&
            sqlite3_step(c) == SQLITE_ROW)
          t.kept = sqlite3_column_int64(c, 0) + dropped;
        sqlite3_finalize(c);
        t.lost = 0;
        lost.push_back(t);
        at = lost.end() - 1;
      }
      at->kept -= dropped;
      at->moved -= droppedMoved;
      at->refused += dropped;
      if (at->lost >= 0) at->lost += dropped - droppedMoved;
      at->lostKeys.insert(at->lostKeys.end(), names.begin(), names.end());
      sortKeys(at->lostKeys);
    };
    for (auto& it : items) {
      if (it.type != "index" && it.type != "trigger" && it.type != "view") continue;
      // (The new file has no journal: a failed CREATE would leave half an
      // index, so a unique one's repeated keys go first.)
      // A statement the damage spoilt is left: an index is made again from
      // the catalogue below.
      if (it.type != "index" || it.sql.rfind("CREATE UNIQUE", 0) != 0) {
        sqlite3_exec(out.db, it.sql.c_str(), nullptr, nullptr, nullptr);
        continue;
      }
      std::vector<std::string> keys;
      // The index's fields as SQLite reads its statement: from the damaged
      // file, else (its schema read in pieces) from a scratch copy of it.
      sqlite3* scratch = nullptr;
      for (sqlite3* from : {src.db, static_cast<sqlite3*>(nullptr)}) {
        if (!keys.empty()) break;
        if (!from) {
          auto table = std::find_if(items.begin(), items.end(), [&](const Item& x) {
            return x.type == "table" && SameName(x.name, it.table);
          });
          if (table == items.end() || sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            break;
          RegisterFunctions(scratch);
          sqlite3_exec(scratch, table->sql.c_str(), nullptr, nullptr, nullptr);
          sqlite3_exec(scratch, it.sql.c_str(), nullptr, nullptr, nullptr);
          from = scratch;
        }
        sqlite3_stmt* info = nullptr;
        if (sqlite3_prepare_v2(from, ("PRAGMA index_info(" + SqlQuote(it.name) + ")").c_str(), -1, &info,
                               nullptr) == SQLITE_OK)
          while (sqlite3_step(info) == SQLITE_ROW) keys.push_back(QuoteId(Text(info, 2)));
        sqlite3_finalize(info);
      }
      sqlite3_close_v2(scratch);
      // Fields that cannot be told: the index is made again from the
      // catalogue below.
      if (keys.empty() || std::find(keys.begin(), keys.end(), QuoteId("")) != keys.end()) continue;
      {
        std::string cols;
        for (const auto& k : keys) cols += (cols.empty() ? "o." : ",o.") + k;
        sqlite3_stmt* probe = nullptr;
        const bool known =
            sqlite3_prepare_v2(out.db, ("SELECT " + cols + " FROM " + QuoteId(it.table) + " AS o LIMIT 0").c_str(),
                               -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        if (!known) continue;
      }
      makeUnique(it.table, it.sql, keys, it.name);
    }
    // Tables and indexes whose schema entries the damage took: such a table
    // is lost whole (its rows cannot be found without its entry) and leaves
    // the catalogue; such an index is made again from the catalogue.
    {
      std::vector<std::string> gone;
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(out.db,
                             "SELECT name FROM __jet_table WHERE name NOT IN (SELECT name FROM "
                             "sqlite_master WHERE type='table')",
                             -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) gone.push_back(Text(s, 0));
      sqlite3_finalize(s);
      for (const auto& t : gone) {
        const std::string n = SqlQuote(t);
        exec("DELETE FROM __jet_table WHERE name=" + n + "; DELETE FROM __jet_field WHERE tbl=" + n +
             "; DELETE FROM __jet_index WHERE tbl=" + n + "; DELETE FROM __jet_relation WHERE tbl=" + n +
             " OR ftbl=" + n);
        RepairedTable r;
        r.table = t;
        lost.push_back(r);
      }
      struct Missing { std::string table, name, fields; bool unique; };
      std::vector<Missing> indexes;
      if (sqlite3_prepare_v2(out.db,
                             "SELECT tbl, name, fields, uniq OR prim FROM __jet_index WHERE tbl||'.'||name "
                             "NOT IN (SELECT name FROM sqlite_master WHERE type='index')",
                             -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
          indexes.push_back({Text(s, 0), Text(s, 1), Text(s, 2), sqlite3_column_int(s, 3) != 0});
      sqlite3_finalize(s);
      for (const auto& x : indexes) {
        std::vector<std::string> keys;
        std::string cols;
        for (const auto& f : ParseIndexFields(x.fields)) {
          keys.push_back(QuoteId(f.name));
          cols += (cols.empty() ? "" : ",") + QuoteId(f.name) + (f.descending ? " DESC" : "");
        }
        const std::string sql = std::string("CREATE ") + (x.unique ? "UNIQUE " : "") + "INDEX " +
                                PhysIndexName(x.table, x.name) + " ON " + QuoteId(x.table) + "(" + cols + ")";
        if (x.unique) makeUnique(x.table, sql, keys, std::string());
        else exec(sql);
      }
    }
    RebuildCatalogue(out.db);
    exec("INSERT OR REPLACE INTO __jet_db VALUES('collation','nocase')");
    exec("COMMIT");
  } catch (...) {
    sqlite3_close_v2(out.db);
    out.db = nullptr;
    fs::remove(tmp, ec);
    throw;
  }

  sqlite3_close_v2(out.db);
  out.db = nullptr;
  int tfd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (tfd >= 0) { ::fsync(tfd); ::close(tfd); }
  if (!InWriteAheadLog(src.db) && sqlite3_get_autocommit(src.db) == 0) {
    PutRepairInPlace(src.db, path, tmp, keepAs, wait);
    return lost;
  }
  // Without SQLite's lock (a file too damaged to begin a transaction, or one
  // in its log) the repaired file is moved in.
  fs::remove(path + "-journal", ec);
  // The damaged file keeps its bytes under its new name: a second link to
  // it first (a copy where links cannot be made), so the path always holds
  // a whole file.
  if (!keepAs.empty()) {
    bool kept = ::link(path.c_str(), keepAs.c_str()) == 0;
    if (!kept) kept = fs::copy_file(path, keepAs, ec) && !ec;
    if (!kept) {
      fs::remove(keepAs, ec);
      fs::remove(tmp, ec);
      Throw(err::InvalidPath, keepAs);
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    if (!keepAs.empty()) fs::remove(keepAs, ec);
    Throw(err::InvalidPath, path);
  }
  // The damaged file's lock goes only now, the repaired one in its place.
  sqlite3_close_v2(src.db);
  src.db = nullptr;
  return lost;
}

namespace {

// The CHECK rules of a CREATE TABLE statement, as written: SQLite keeps
// none on a read-only connection, where its check cannot evaluate them.
std::vector<std::string> CheckRules(const std::string& sql) {
  std::vector<std::string> rules;
  auto word = [&](std::size_t i) {
    static const char kCheck[] = "check";
    for (std::size_t k = 0; k < 5; ++k)
      if (i + k >= sql.size() || std::tolower(static_cast<unsigned char>(sql[i + k])) != kCheck[k]) return false;
    const auto before = i == 0 ? ' ' : sql[i - 1];
    return !(std::isalnum(static_cast<unsigned char>(before)) || before == '_');
  };
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      for (++i; i < sql.size() && sql[i] != close; ++i) {
      }
      continue;
    }
    if (!word(i)) continue;
    std::size_t j = i + 5;
    while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
    if (j >= sql.size() || sql[j] != '(') continue;
    int depth = 0;
    std::size_t k = j;
    for (; k < sql.size(); ++k) {
      const char d = sql[k];
      if (d == '\'' || d == '"' || d == '`' || d == '[') {
        const char close = d == '[' ? ']' : d;
        for (++k; k < sql.size() && sql[k] != close; ++k) {
        }
        continue;
      }
      if (d == '(') ++depth;
      if (d == ')' && --depth == 0) break;
    }
    if (k >= sql.size()) break;
    rules.push_back(sql.substr(j + 1, k - j - 1));
    i = k;
  }
  return rules;
}

// The first table with a row breaking its CHECK rules, as SQLite's check
// words it; "" when none.
std::string CheckRulesFinding(sqlite3* db) {
  std::vector<std::pair<std::string, std::string>> tables;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type='table' AND sql IS NOT NULL", -1, &s,
                         nullptr) != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db);
    sqlite3_finalize(s);
    return why;
  }
  while (sqlite3_step(s) == SQLITE_ROW) tables.emplace_back(Text(s, 0), Text(s, 1));
  sqlite3_finalize(s);
  for (const auto& [name, sql] : tables) {
    const auto rules = CheckRules(sql);
    if (rules.empty()) continue;
    std::string where;
    for (const auto& r : rules) where += (where.empty() ? "NOT (" : " OR NOT (") + r + ")";
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT 1 FROM " + QuoteId(name) + " WHERE " + where + " LIMIT 1").c_str(), -1,
                           &q, nullptr) != SQLITE_OK) {
      sqlite3_finalize(q);
      continue;  // a rule this reading cannot state: SQLite's own check stands
    }
    const int rc = sqlite3_step(q);
    std::string finding = rc == SQLITE_ROW ? OwnText(Own::kCheckFailed, {name})
                          : rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
    sqlite3_finalize(q);
    if (!finding.empty()) return finding;
  }
  return {};
}

}  // namespace

namespace {

const std::atomic<bool> kNeverStop{false};

int StopRequested(void* flag) {
  if (g_checkStep) g_checkStep();
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

void WatchCheck(sqlite3* db, const std::atomic<bool>* stop) {
  sqlite3_progress_handler(db, 2000, StopRequested, const_cast<std::atomic<bool>*>(stop ? stop : &kNeverStop));
}

}  // namespace

std::string Database::CheckIntegrityBeside(const std::string& path, const std::atomic<bool>* stop) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Throw(err::FileNotFound, path);
  if (IsJetFile(path)) return {};
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ImmutableUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    Throw(err::CannotOpenDatabase, path);
  }
  RegisterFunctions(db);
  WatchCheck(db, stop);
  std::string finding;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK) {
    const int rc = sqlite3_step(s);
    finding = rc == SQLITE_ROW ? Text(s, 0) : sqlite3_errmsg(db);
  } else {
    finding = sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  if (finding == "ok" || (stop && stop->load())) return {};
  return CheckIntegrity(path, true, stop);
}

std::string Database::CheckIntegrity(const std::string& path, bool quick, const std::atomic<bool>* stop) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Throw(err::FileNotFound, path);
  if (IsJetFile(path)) return {};  // outside files are read whole or refused at open
  // Where the user can write, a writable connection (that writes nothing):
  // there SQLite's check evaluates the CHECK rules, as the stock shell's.
  // Otherwise a read-only one, which reads a file left in its log with no
  // commits beside it as it stands, and a query of our own for the rules.
  const std::string dir = fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().string();
  const bool writable = ::access(path.c_str(), W_OK) == 0 && ::access(dir.c_str(), W_OK) == 0;
  std::string target = path;
  int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  if (!writable) {
    const auto walSize = fs::file_size(path + "-wal", ec);
    if (ec || walSize == 0) {
      target = ImmutableUri(path);
      flags |= SQLITE_OPEN_URI;
    }
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(target.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    Throw(err::CannotOpenDatabase, path);
  }
  RegisterFunctions(db);
  sqlite3_extended_result_codes(db, 1);
  LockWaitState wait;
  wait.path = path;
  SetLockWait(db, &wait);
  WatchCheck(db, stop);
  std::string finding = OwnText(Own::kCheckNotRun);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check", -1, &s, nullptr) ==
      SQLITE_OK) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) finding = Text(s, 0);
    else finding = sqlite3_errmsg(db);
  } else {
    finding = sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  if (stop && stop->load()) {
    sqlite3_close_v2(db);
    return {};
  }
  // Another program's lock is no finding about the file.
  if (const FailCase c = CaseOfSqlite(db, sqlite3_extended_errcode(db));
      finding != "ok" && (c == FailCase::kHeld || c == FailCase::kCancelled)) {
    sqlite3_close_v2(db);
    throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, wait.holder);
  }
  if (finding == "ok" && !writable) {
    finding = CheckRulesFinding(db);
    if (finding.empty()) finding = "ok";
  }
  if (finding == "ok" && !quick) {
    finding = InvalidTextFinding(db);
    if (finding.empty()) finding = "ok";
  }
  sqlite3_close_v2(db);
  return finding == "ok" ? std::string() : finding;
}

std::vector<std::string> Database::RepairAndCompact(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& t : RepairAndCompactReporting(path)) names.push_back(t.table);
  return names;
}

std::vector<Database::RepairedTable> Database::RepairAndCompactReporting(const std::string& path,
                                                                         std::string_view keyField,
                                                                         const std::string& keepAs) {
  std::vector<RepairedTable> lost;
  if (!CheckIntegrity(path).empty()) lost = RepairReporting(path, keyField, keepAs);
  CompactInPlace(path);
  std::string finding = CheckIntegrity(path);
  if (!finding.empty())
    throw JetError(err::CannotOpenDatabase, OwnText(Own::kStillDamaged, {path, finding}));
  return lost;
}

// ---------------------------------------------------------------------------
// Workspace

Database Workspace::OpenDatabase(const std::string& path, bool readOnly) {
  // DAO's ODBC workspace: "ODBC;DATABASE=;UID=;PWD=;" and the source's text.
  bool odbc = path.size() >= 5 && FoldName(path.substr(0, 5)) == "odbc;";
  Database db = odbc ? Database::OpenConnection(path, readOnly) : Database::Open(path, readOnly);
  m_dbs.push_back(db);
  return db;
}

Database Workspace::CreateDatabase(const std::string& path, std::string_view locale, int options) {
  Database db = Database::Create(path, locale, options);
  m_dbs.push_back(db);
  return db;
}

void Workspace::BeginTrans() {
  for (auto& db : m_dbs)
    if (db.IsOpen() && !db.IsReadOnly()) db.BeginTrans();
}
void Workspace::CommitTrans() {
  for (auto& db : m_dbs)
    if (db.IsOpen() && !db.IsReadOnly() && db.TransactionLevel() > 0) db.CommitTrans();
}
void Workspace::Rollback() {
  for (auto& db : m_dbs)
    if (db.IsOpen() && !db.IsReadOnly() && db.TransactionLevel() > 0) db.Rollback();
}
void Workspace::Close() {
  for (auto& db : m_dbs) db.Close();
  m_dbs.clear();
}

}  // namespace platform::jet
