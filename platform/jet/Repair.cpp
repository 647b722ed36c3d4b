// The repair of a damaged survey file: its rows salvaged into a new file
// beside it, which then takes its place; and the compaction that repairs.
#include "platform/jet/Database.h"

#include "platform/jet/Internal.h"
#include "platform/jet/CatalogueRebuild.h"
#include "platform/jet/RepairWatch.h"
#include "platform/jet/Salvage.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::jet {

using namespace repair;

namespace {

// The damaged file's bytes copied to `keepAs`, read through the connection's
// own handle: a descriptor of ours closed would drop this process's locks.
bool KeepThroughHandle(sqlite3_file* file, const std::string& keepAs, bool sync = true) {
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
  if (sync) ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok;
}

std::uint32_t ChangeCounter(sqlite3_file* file) {
  unsigned char b[4] = {};
  if (file->pMethods->xRead(file, b, 4, 24) != SQLITE_OK) return 0;
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint32_t Be32(const unsigned char* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

sqlite3_file* FileOf(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return nullptr;
  return file;
}

// A file's bytes: of our own copy, or of the survey through SQLite's own
// handle (a descriptor of ours closed would drop this process's locks).
class RawFile {
 public:
  explicit RawFile(sqlite3_file* file) : file_(file) {}
  explicit RawFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~RawFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  bool Size(sqlite3_int64& size) const {
    if (file_) return file_->pMethods->xFileSize(file_, &size) == SQLITE_OK;
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    size = st.st_size;
    return true;
  }
  bool Read(std::string& into, std::uint32_t bytes, sqlite3_int64 at) const {
    into.resize(bytes);
    if (file_) return file_->pMethods->xRead(file_, into.data(), static_cast<int>(bytes), at) == SQLITE_OK;
    return fd_ >= 0 && ::pread(fd_, into.data(), bytes, at) == static_cast<ssize_t>(bytes);
  }

 private:
  sqlite3_file* file_ = nullptr;
  int fd_ = -1;
};

// What a page is, as the file's b-trees and its free list reach it.
enum class PageRole : unsigned char { kUnknown, kTableLeaf, kTree, kFree, kSchema };
struct PageOf {
  PageRole role = PageRole::kUnknown;
  int item = -1;  // the schema entry whose tree holds it
};

// The role of each of the file's first `pages` pages, from the schema's
// tree, the trees at `roots` (schema entry, root page) and the free list.
// A tree's leaves are told by the first child of their parent (every leaf
// of a tree is at one depth), so only its inner pages are read: the caller
// reads the pages that changed and checks what they are.
std::vector<PageOf> MapPages(const RawFile& f, std::uint32_t pages, std::uint32_t size, std::uint32_t usable,
                             const std::vector<std::pair<int, std::uint32_t>>& roots) {
  std::vector<PageOf> at(static_cast<std::size_t>(pages) + 1);
  std::string p;
  auto walk = [&](std::uint32_t root, bool schema, int item) {
    std::vector<std::uint32_t> todo{root};
    while (!todo.empty()) {
      const std::uint32_t n = todo.back();
      todo.pop_back();
      if (n < 1 || n > pages || at[n].role != PageRole::kUnknown ||
          !f.Read(p, size, static_cast<sqlite3_int64>(n - 1) * size))
        continue;
      const std::size_t head = n == 1 ? 100 : 0;
      const auto* page = reinterpret_cast<const unsigned char*>(p.data());
      const unsigned type = page[head];
      const bool interior = type == 0x05 || type == 0x02;
      if (type != 0x0D && type != 0x0A && !interior) continue;
      at[n] = {schema ? PageRole::kSchema : type == 0x0D ? PageRole::kTableLeaf : PageRole::kTree, item};
      if (!interior) continue;
      const unsigned cells = (page[head + 3] << 8) | page[head + 4];
      if (head + 12 + 2 * std::size_t{cells} > usable) continue;
      std::vector<std::uint32_t> children;
      for (unsigned c = 0; c < cells; ++c) {
        const unsigned off = (page[head + 12 + 2 * c] << 8) | page[head + 13 + 2 * c];
        if (off + 4 <= usable) children.push_back(Be32(page + off));
      }
      children.push_back(Be32(page + head + 8));
      std::string first;
      const std::uint32_t f0 = children.front();
      const bool leaves = f0 >= 2 && f0 <= pages && f.Read(first, size, static_cast<sqlite3_int64>(f0 - 1) * size) &&
                          (first[0] == 0x0D || first[0] == 0x0A);
      if (!leaves) {
        todo.insert(todo.end(), children.begin(), children.end());
        continue;
      }
      const PageRole role = schema ? PageRole::kSchema : first[0] == 0x0D ? PageRole::kTableLeaf : PageRole::kTree;
      for (const std::uint32_t c : children)
        if (c >= 2 && c <= pages && at[c].role == PageRole::kUnknown) at[c] = {role, item};
    }
  };
  walk(1, true, -1);
  for (const auto& [item, root] : roots) walk(root, false, item);
  if (!f.Read(p, 100, 0)) return at;
  std::uint32_t trunk = Be32(reinterpret_cast<const unsigned char*>(p.data()) + 32);
  for (std::uint32_t guard = 0; trunk >= 2 && trunk <= pages && guard < pages; ++guard) {
    if (at[trunk].role != PageRole::kUnknown || !f.Read(p, size, static_cast<sqlite3_int64>(trunk - 1) * size)) break;
    at[trunk].role = PageRole::kFree;
    const auto* b = reinterpret_cast<const unsigned char*>(p.data());
    const std::uint32_t n = std::min<std::uint32_t>(Be32(b + 4), (usable - 8) / 4);
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint32_t leaf = Be32(b + 8 + 4 * k);
      if (leaf >= 2 && leaf <= pages && at[leaf].role == PageRole::kUnknown) at[leaf].role = PageRole::kFree;
    }
    trunk = Be32(b);
  }
  return at;
}

// The rows of one table that commits made since a copy changed.
struct TouchedRows {
  std::set<std::int64_t> rows;              // on its leaves that differ, in either file
  std::vector<PageScan::Record> now;        // the records those leaves hold now
};

// The rows other clients' commits touched in the survey held through `db`
// since `copy` was made of it, by the pages that differ. False where a change
// lies where rows cannot be told apart: the schema, an overflow page, a page
// no tree reaches.
bool ChangedRows(const std::string& copy, sqlite3* db, const std::vector<std::pair<int, std::uint32_t>>& roots,
                 std::map<int, TouchedRows>& touched) {
  sqlite3_file* file = FileOf(db);
  if (!file) return false;
  RawFile before(copy), now(file);
  std::string a, b;
  if (!before.Read(a, 100, 0) || !now.Read(b, 100, 0)) return false;
  // The page size and the schema cookie stay, or nothing is told.
  if (a.compare(16, 6, b, 16, 6) != 0 || a.compare(40, 4, b, 40, 4) != 0) return false;
  const auto* h = reinterpret_cast<const unsigned char*>(a.data());
  std::uint32_t size = (h[16] << 8) | h[17];
  if (size == 1) size = 65536;
  if (size < 512 || (size & (size - 1)) != 0) return false;
  const std::uint32_t usable = size - h[20];
  sqlite3_int64 bytesBefore = 0, bytesNow = 0;
  if (!before.Size(bytesBefore) || !now.Size(bytesNow)) return false;
  const auto pagesBefore = static_cast<std::uint32_t>(bytesBefore / size);
  const auto pagesNow = static_cast<std::uint32_t>(bytesNow / size);
  std::vector<PageOf> mapBefore, mapNow;
  bool mapped = false;
  PageScan scanBefore(copy), scanNow(std::string(), db);
  for (std::uint32_t n = 1; n <= std::max(pagesBefore, pagesNow); ++n) {
    const bool inBefore = n <= pagesBefore, inNow = n <= pagesNow;
    const sqlite3_int64 at = static_cast<sqlite3_int64>(n - 1) * size;
    if (inBefore && !before.Read(a, size, at)) return false;
    if (inNow && !now.Read(b, size, at)) return false;
    if (inBefore && inNow) {
      // Page 1's header changes at each commit: its counters and size.
      if (n == 1 ? a.compare(0, 24, b, 0, 24) == 0 && a.compare(40, 52, b, 40, 52) == 0 &&
                       a.compare(100, std::string::npos, b, 100, std::string::npos) == 0
                 : a == b)
        continue;
    }
    if (n == 1) return false;
    if (!mapped) {
      mapBefore = MapPages(before, pagesBefore, size, usable, roots);
      mapNow = MapPages(now, pagesNow, size, usable, roots);
      mapped = true;
    }
    for (const bool isNow : {false, true}) {
      if (!(isNow ? inNow : inBefore)) continue;
      const PageOf& of = (isNow ? mapNow : mapBefore)[n];
      if (of.role == PageRole::kUnknown || of.role == PageRole::kSchema) return false;
      if (of.role != PageRole::kTableLeaf) continue;
      if ((isNow ? b : a)[0] != 0x0D) return false;  // no leaf after all
      TouchedRows& t = touched[of.item];
      for (auto& r : (isNow ? scanNow : scanBefore).Records(n)) {
        t.rows.insert(r.rowid);
        if (isNow) t.now.push_back(std::move(r));
      }
    }
  }
  return true;
}

}  // namespace

// The repaired copy `tmp` written over the damaged file through `db`, which
// holds SQLite's write lock on it and read the file's change counter as
// `counter`: the file stays where every other client has it open (a file
// moved in under them would take their next writes, or their journal, to the
// wrong file). The backup needs the lock given back for a moment: false,
// nothing written, when another client committed in it. A killed copy is
// undone by its journal, the damaged file back as it was.
static bool BackupOver(sqlite3* db, sqlite3_file* file, const std::string& path, const std::string& tmp,
                       std::uint32_t counter, LockWaitState& wait) {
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
  if (rc == SQLITE_DONE) return true;
  if (moved) return false;
  const FailCase c = CaseOfSqlite(db, ext);
  if (c == FailCase::kHeld || c == FailCase::kCancelled)
    throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, wait.holder);
  throw JetError(err::CannotOpenDatabase, OwnText(Own::kRepair, {path, OwnText(Own::kRepairWriting), sqlite3_errmsg(db)}));
}

// The same, for a repair that held the lock from its first read: the
// damaged bytes are kept first, and a commit in the backup's moment refuses
// the repair as the file held.
static void PutRepairInPlace(sqlite3* db, const std::string& path, const std::string& tmp,
                             const std::string& keepAs, LockWaitState& wait) {
  std::error_code ec;
  sqlite3_file* file = FileOf(db);
  if (!file) {
    fs::remove(tmp, ec);
    Throw(err::InvalidPath, path);
  }
  if (!keepAs.empty() && !KeepThroughHandle(file, keepAs)) {
    fs::remove(keepAs, ec);
    fs::remove(tmp, ec);
    Throw(err::InvalidPath, keepAs);
  }
  bool done = false;
  try {
    done = BackupOver(db, file, path, tmp, ChangeCounter(file), wait);
  } catch (...) {
    fs::remove(tmp, ec);
    if (!keepAs.empty()) fs::remove(keepAs, ec);
    throw;
  }
  fs::remove(tmp, ec);
  if (done) return;
  if (!keepAs.empty()) fs::remove(keepAs, ec);
  throw JetError(3218, OwnText(Own::kLocked, {path}), FailCase::kHeld, path, wait.holder);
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
  // What a killed repair left.
  for (const char* left : {".repair", ".repair-read"}) fs::remove(path + left, ec);
  // The rows are read from a copy of the file, made in a moment under
  // SQLite's lock: other clients write on meanwhile. Under the lock again,
  // what their commits changed since is read into the repaired file, which
  // then goes over the survey. A change where rows cannot be told apart (the
  // schema, a long value) makes the repair read the file again, holding the
  // lock throughout, as it does a file SQLite cannot begin a transaction on.
  auto run = [&](const bool fromCopy) -> std::optional<std::vector<RepairedTable>> {
  struct Removed {
    std::string path;
    ~Removed() {
      std::error_code e;
      if (!path.empty()) fs::remove(path, e);
    }
  } copy;  // (removed once the connections on it are closed)
  struct Conn {
    sqlite3* db = nullptr;
    ~Conn() { if (db) sqlite3_close_v2(db); }
  } src, out, held;
  auto engineError = [&](sqlite3* db, const std::string& what) -> JetError {
    return JetError(err::CannotOpenDatabase,
                    OwnText(Own::kRepair, {path, what, db ? sqlite3_errmsg(db) : "cannot open"}));
  };
  LockWaitState wait;
  wait.path = path;
  std::string readPath = path;
  std::uint32_t counterRead = 0;  // the survey's change counter when copied
  if (fromCopy) {
    if (sqlite3_open_v2(path.c_str(), &held.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw engineError(held.db, OwnText(Own::kRepairOpen));
    RegisterFunctions(held.db);
    sqlite3_extended_result_codes(held.db, 1);
    SetLockWait(held.db, &wait);
    if (sqlite3_exec(held.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      if (const FailCase c = CaseOfSqlite(held.db, sqlite3_extended_errcode(held.db));
          c == FailCase::kHeld || c == FailCase::kCancelled)
        throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, wait.holder);
      return std::nullopt;
    }
    sqlite3_file* file = FileOf(held.db);
    copy.path = path + ".repair-read";
    if (InWriteAheadLog(held.db) || !file || !KeepThroughHandle(file, copy.path, false)) {
      sqlite3_exec(held.db, "ROLLBACK", nullptr, nullptr, nullptr);
      return std::nullopt;
    }
    counterRead = ChangeCounter(file);
    sqlite3_exec(held.db, "ROLLBACK", nullptr, nullptr, nullptr);
    readPath = copy.path;
    CompactStep("repair-copied");
  }
  if (sqlite3_open_v2(readPath.c_str(), &src.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    throw engineError(src.db, OwnText(Own::kRepairOpen));
  RegisterFunctions(src.db);
  sqlite3_extended_result_codes(src.db, 1);
  repair::RepairWatch* const watch = repair::RepairWatch::Current();
  repair::WatchIfFollowed(src.db);
  auto stopped = [&] {
    if (watch) watch->ThrowIfStopped(path);
  };
  SetLockWait(src.db, &wait);
  // Read from the survey itself, SQLite's write lock from the first read to
  // the rename: another client's commit meanwhile would stay behind in the
  // damaged file. Its writes wait, then find the repaired file moved in. A
  // file too damaged to begin one is read without it.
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
        check = ColumnText(s, 0);
        for (bool more = true; more; more = sqlite3_step(s) == SQLITE_ROW) PagesNamed(ColumnText(s, 0), namedPages);
      }
    } else {
      ext = sqlite3_extended_errcode(src.db);
    }
    sqlite3_finalize(s);
    stopped();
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
    if (fromCopy) return std::nullopt;  // the survey's own indexes made again, under its lock
    if (sqlite3_exec(src.db, "REINDEX", nullptr, nullptr, nullptr) != SQLITE_OK) throw engineError(src.db, "REINDEX");
    if (!sqlite3_get_autocommit(src.db) && sqlite3_exec(src.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw engineError(src.db, "REINDEX");
    return std::vector<RepairedTable>{};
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
        items.push_back({ColumnText(s, 0), ColumnText(s, 1), ColumnText(s, 2), ColumnText(s, 3), sqlite3_column_int64(s, 4)});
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
  repair::WatchIfFollowed(out.db, false);
  std::vector<RepairedTable> lost;
  std::map<std::string, std::set<std::int64_t>> movedOf;  // per table, the rows given new numbers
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
      if (watch) watch->Reading(it.name);
      salvage->Run();
      stopped();
      salvages.push_back(std::move(salvage));
    }
    // The leaves SQLite's walk cannot reach, read off the pages. The sound
    // trees claim their pages first: a damaged pointer into another table's
    // tree gives that table's leaves to no one else.
    std::map<std::string, std::set<std::int64_t>> onNamedPages;  // rows read from pages the check names
    {
      PageScan scan(readPath, src.db);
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
          if (watch) watch->Reading(t->Table());
          for (const std::uint32_t page : leavesOf[FoldName(t->Table())]) {
            for (auto& r : scan.Records(page)) t->TakeRecord(r.rowid, std::move(r.values));
            if (watch) watch->PagesRead(1);
            stopped();
          }
        }
        // A leaf no tree reaches goes to the one damaged table its records
        // fit (by their column count).
        if (!damaged.empty())
          for (const std::uint32_t page : scan.Orphans()) {
            if (watch) watch->PagesRead(1);
            stopped();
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
        // A cell the file's cut runs through reads whole, with zeros for
        // the bytes cut off: no record of the survey's, though SQLite reads one.
        if (const std::uint32_t cut = scan.CutPage())
          for (const auto& [table, leaves] : leavesOf)
            if (std::find(leaves.begin(), leaves.end(), cut) != leaves.end())
              for (auto& t : salvages)
                if (FoldName(t->Table()) == table)
                  for (const auto& r : scan.CutRecords()) t->DropIfHeld(r.rowid, r.values);
      }
    }
    for (auto& t : salvages) t->PlaceMoved();
    std::map<std::string, RowSet> namedOf;  // per table, the rows its indexes name
    std::map<std::string, TableSalvage*> salvageOf;
    for (auto& t : salvages) salvageOf[FoldName(t->Table())] = t.get();
    // A unique index's key columns in the damaged file (empty where its
    // statement cannot be read there).
    auto indexColumns = [&](const std::string& index) {
      std::vector<std::string> cols;
      sqlite3_stmt* info = nullptr;
      if (sqlite3_prepare_v2(src.db, ("PRAGMA index_info(" + SqlQuote(index) + ")").c_str(), -1, &info,
                             nullptr) == SQLITE_OK)
        while (sqlite3_step(info) == SQLITE_ROW) cols.push_back(QuoteId(ColumnText(info, 2)));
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
      RowSet& named = namedOf[FoldName(it.name)];
      std::map<std::int64_t, std::string> absent;  // named rows not kept under their number
      RowsNamedByIndexes(src.db, it.name, indexes, keyField, &named,
                         [&](std::int64_t rowid) { return !salvage.Kept().Contains(rowid); }, absent);
      RepairedTable report;
      report.table = it.name;
      report.kept = salvage.KeptCount();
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
              renumbered = !named.Contains(sqlite3_column_int64(held, 0));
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
          (!salvage.Damaged() || !named.Empty()))
        continue;
      // The catalogue is made whole from the statements below (a relation
      // keeps its rules in its triggers).
      if (jetCatalogue) continue;
      report.lost = missing > 0 || named.Empty() ? missing : 0;
      if (missing == 0 && named.Empty() && salvage.Damaged()) report.lost = -1;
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
      // The losers' interviews: as the damaged file's indexes name their
      // rows (read for them alone), else as the row reads.
      std::vector<std::string> names;
      std::map<std::int64_t, std::string> named;
      if (!losers.empty()) {
        const std::set<std::int64_t> wanted(losers.begin(), losers.end());
        std::vector<std::string> indexes;
        for (const auto& x : items)
          if (x.type == "index" && SameName(x.table, table)) indexes.push_back(x.name);
        RowsNamedByIndexes(src.db, table, indexes, keyField, nullptr,
                           [&](std::int64_t rowid) { return wanted.count(rowid) > 0; }, named);
      }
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
            names.push_back(ColumnText(keyOf, 0));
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
          while (sqlite3_step(info) == SQLITE_ROW) keys.push_back(QuoteId(ColumnText(info, 2)));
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
        while (sqlite3_step(s) == SQLITE_ROW) gone.push_back(ColumnText(s, 0));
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
          indexes.push_back({ColumnText(s, 0), ColumnText(s, 1), ColumnText(s, 2), sqlite3_column_int(s, 3) != 0});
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
    for (auto& t : salvages) movedOf[FoldName(t->Table())] = t->Moved();
    RebuildCatalogue(out.db);
    exec("INSERT OR REPLACE INTO __jet_db VALUES('collation','nocase')");
    exec("COMMIT");
    stopped();
  } catch (...) {
    sqlite3_close_v2(out.db);
    out.db = nullptr;
    fs::remove(tmp, ec);
    stopped();
    throw;
  }
  // The repaired file goes in place: from here nothing stops. (Read from a
  // copy, the repair can still read the survey again, and stop meanwhile.)
  if (watch && !fromCopy) watch->PastReturn();

  sqlite3_close_v2(out.db);
  out.db = nullptr;
  int tfd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (tfd >= 0) { ::fsync(tfd); ::close(tfd); }
  if (fromCopy) {
    sqlite3_close_v2(src.db);
    src.db = nullptr;
    // The copy becomes the damaged file kept, where nothing changed since.
    if (!keepAs.empty()) {
      const int cfd = ::open(copy.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (cfd >= 0) { ::fsync(cfd); ::close(cfd); }
    }
    // Each row a change touched is taken out of the repaired file, then
    // read again as the survey holds it now: by SQLite, else off its page.
    auto carryChanges = [&](sqlite3* now, const std::map<int, TouchedRows>& touched) {
      sqlite3* fix = nullptr;
      bool ok = sqlite3_open_v2(tmp.c_str(), &fix, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
      if (ok) {
        RegisterFunctions(fix);
        // The rows are as the survey's own triggers left them.
        sqlite3_db_config(fix, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        ok = sqlite3_exec(fix, "PRAGMA journal_mode=OFF; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
      }
      for (auto t = touched.begin(); ok && t != touched.end(); ++t) {
        const Item& it = items[static_cast<std::size_t>(t->first)];
        const auto& rows = t->second;
        if (it.type != "table" || it.name.rfind("sqlite_", 0) == 0 || it.name.rfind("__jet", 0) == 0) {
          ok = false;  // the catalogue was made again from the tables
          break;
        }
        const auto moved = movedOf.find(FoldName(it.name));
        if (moved != movedOf.end() &&
            std::any_of(rows.rows.begin(), rows.rows.end(), [&](std::int64_t r) { return moved->second.count(r) > 0; })) {
          ok = false;  // a row the repair numbered anew
          break;
        }
        TableSalvage carry(now, fix, it.name, it.byPosition);
        sqlite3_stmt* drop = nullptr;
        ok = carry.Usable() &&
             sqlite3_prepare_v2(fix, ("DELETE FROM " + QuoteId(it.name) + " WHERE rowid=?").c_str(), -1, &drop,
                                nullptr) == SQLITE_OK;
        std::int64_t dropped = 0;
        for (auto r = rows.rows.begin(); ok && r != rows.rows.end(); ++r) {
          sqlite3_bind_int64(drop, 1, *r);
          ok = sqlite3_step(drop) == SQLITE_DONE;
          dropped += sqlite3_changes(fix);
          sqlite3_reset(drop);
        }
        sqlite3_finalize(drop);
        for (const auto& record : rows.now) {
          if (!ok) break;
          const int got = it.byPosition ? -1 : carry.TakeRow(record.rowid);
          if (got < 0) carry.TakeRecord(record.rowid, record.values);
        }
        ok = ok && carry.Refused() == 0 && !carry.AnyPending();
        if (!ok) break;
        for (auto& r : lost)
          if (SameName(r.table, it.name)) r.kept += carry.KeptCount() - dropped;
      }
      ok = ok && sqlite3_exec(fix, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
      sqlite3_close_v2(fix);
      return ok;
    };
    std::vector<std::pair<int, std::uint32_t>> roots;
    for (std::size_t k = 0; k < items.size(); ++k)
      if ((items[k].type == "table" || items[k].type == "index") && items[k].root > 0 && items[k].root <= INT32_MAX)
        roots.emplace_back(static_cast<int>(k), static_cast<std::uint32_t>(items[k].root));
    auto giveUp = [&] {
      sqlite3_exec(held.db, "ROLLBACK", nullptr, nullptr, nullptr);
      fs::remove(tmp, ec);
      if (!keepAs.empty()) fs::remove(keepAs, ec);
    };
    std::uint32_t carried = counterRead;
    for (int attempt = 0;; ++attempt) {
      if (sqlite3_exec(held.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const FailCase c = CaseOfSqlite(held.db, sqlite3_extended_errcode(held.db));
        fs::remove(tmp, ec);
        if (c == FailCase::kHeld || c == FailCase::kCancelled)
          throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, wait.holder);
        throw engineError(held.db, OwnText(Own::kRepairWriting));
      }
      sqlite3_file* file = FileOf(held.db);
      const std::uint32_t now = file ? ChangeCounter(file) : 0;
      if (!file) {
        giveUp();
        Throw(err::InvalidPath, path);
      }
      if (now != carried) {
        // Changed twice (the second time in the backup's moment): read again
        // under the lock rather than carry changes over carried ones.
        std::map<int, TouchedRows> touched;
        if (carried != counterRead || !ChangedRows(copy.path, held.db, roots, touched) ||
            !carryChanges(held.db, touched)) {
          giveUp();
          CompactStep("repair-reread");
          return std::nullopt;
        }
        carried = now;
        CompactStep("repair-carried");
      }
      // The damaged file is kept as the repair read it: what other clients
      // committed since is in the repaired one.
      if (!keepAs.empty()) {
        fs::remove(keepAs, ec);
        const bool fromCopy = !copy.path.empty();
        const bool kept = fromCopy ? (fs::rename(copy.path, keepAs, ec), !ec) : KeepThroughHandle(file, keepAs);
        if (kept && fromCopy) copy.path.clear();
        if (!kept) {
          giveUp();
          Throw(err::InvalidPath, keepAs);
        }
      }
      if (watch) watch->PastReturn();
      bool done = false;
      try {
        done = BackupOver(held.db, file, path, tmp, now, wait);
      } catch (...) {
        giveUp();
        throw;
      }
      if (done) {
        fs::remove(tmp, ec);
        return lost;
      }
      // (The copy, kept under the new name, is the survey before the commit.)
      if (!keepAs.empty() && copy.path.empty()) {
        copy.path = path + ".repair-read";
        fs::rename(keepAs, copy.path, ec);
        if (ec) {
          copy.path.clear();
          giveUp();
          return std::nullopt;
        }
      } else if (!keepAs.empty()) {
        fs::remove(keepAs, ec);
      }
      if (attempt >= 3) {
        giveUp();
        throw JetError(3218, OwnText(Own::kLocked, {path}), FailCase::kHeld, path, wait.holder);
      }
    }
  }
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
  };
  if (auto done = run(true)) return *done;
  return *run(false);
}


std::vector<std::string> Database::RepairAndCompact(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& t : RepairAndCompactReporting(path)) names.push_back(t.table);
  return names;
}

// The pages of the file at `path` (its size over the header's page size).
static std::int64_t PagesOf(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return 0;
  unsigned char head[18] = {};
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(head), sizeof head);
  std::int64_t page = (head[16] << 8) | head[17];
  if (page == 1) page = 65536;
  if (page < 512) page = 4096;
  return static_cast<std::int64_t>(size) / page;
}

// (A check holds SQLite's read lock for as long as it reads, and no other
// client's commit goes in meanwhile.)
std::string Database::CheckIntegrityOfCopy(const std::string& path) {
  // Named by its process: two programs may check the file at once. A copy
  // whose process has gone is a killed check's.
  const std::string stem = fs::path(path).filename().string() + ".check.";
  std::error_code ec;
  const fs::path dir = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(stem, 0) != 0) continue;
    const long pid = std::atol(name.c_str() + stem.size());
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
  const std::string copy = path + ".check." + std::to_string(::getpid());
  fs::remove(copy, ec);
  sqlite3* db = nullptr;
  LockWaitState wait;
  wait.path = path;
  bool copied = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    SetLockWait(db, &wait);
    sqlite3_file* file = nullptr;
    copied = sqlite3_exec(db, "BEGIN; PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK &&
             !InWriteAheadLog(db) && (file = FileOf(db)) != nullptr && KeepThroughHandle(file, copy, false);
    const int ext = sqlite3_extended_errcode(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // A lock another program keeps is told as such, never as damage.
    if (!copied)
      if (const FailCase c = CaseOfSqlite(db, ext); c == FailCase::kHeld || c == FailCase::kCancelled) {
        sqlite3_close_v2(db);
        fs::remove(copy, ec);
        throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, wait.holder);
      }
  }
  sqlite3_close_v2(db);
  if (!copied) {
    fs::remove(copy, ec);
    return CheckIntegrity(path);
  }
  std::string finding;
  try {
    finding = CheckIntegrity(copy);
  } catch (...) {
    fs::remove(copy, ec);
    fs::remove(copy + "-journal", ec);
    // A stop names the survey, not its copy.
    if (auto* watch = repair::RepairWatch::Current()) watch->ThrowIfStopped(path);
    throw;
  }
  fs::remove(copy, ec);
  fs::remove(copy + "-journal", ec);
  return finding;
}

std::vector<Database::RepairedTable> Database::RepairAndCompactReporting(const std::string& path,
                                                                         std::string_view keyField,
                                                                         const std::string& keepAs,
                                                                         const RepairProgressHook& progress,
                                                                         const RepairQuestion& ask) {
  std::optional<repair::RepairWatch> watch;
  if (progress) {
    // The check, the compaction and the check after it each read the file
    // about once; a repair reads it three times more.
    watch.emplace(progress, PagesOf(LinkTarget(path)));
    watch->Expect(PagesOf(LinkTarget(path)) * 3);
    watch->Reading({});
  }
  // A statement the stop ended fails in its own words: the stop says what happened.
  auto stopped = [&] {
    if (watch) watch->ThrowIfStopped(path);
  };
  // A "no" leaves the file as the check found it.
  auto declined = [&] { throw JetError(3059, OwnText(Own::kRepairStopped, {path}), FailCase::kCancelled, path); };
  std::vector<RepairedTable> lost;
  try {
    std::string found;
    try {
      found = CheckIntegrityOfCopy(LinkTarget(path));
    } catch (const JetError& e) {
      stopped();
      if (ask && !ask({}, &e)) declined();
      throw;
    }
    if (!found.empty()) {
      stopped();
      if (ask && !ask(found, nullptr)) declined();
      if (watch) watch->Expect(PagesOf(LinkTarget(path)) * 6);
      lost = RepairReporting(path, keyField, keepAs);
    }
    stopped();
    if (watch) watch->Reading({}, true);
    CompactInPlace(path);
  } catch (const JetError&) {
    stopped();
    throw;
  }
  if (watch) watch->Reading({});
  std::string finding = CheckIntegrityOfCopy(LinkTarget(path));
  if (!finding.empty())
    throw JetError(err::CannotOpenDatabase, OwnText(Own::kStillDamaged, {path, finding}));
  return lost;
}


}  // namespace platform::jet
