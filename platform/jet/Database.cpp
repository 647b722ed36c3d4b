/*
 * Runs Jet-style databases on SQLite files: names, errors, catalogue, table definitions,
 * autonumbers, relations, transactions and opening. Database is a thin handle that shares a
 * DbImpl, which owns the connection, the lock on the file, the cached statements and the loaded
 * TableInfo objects. The __jet_ tables hold the Jet definitions, and the physical tables, indexes
 * and triggers are generated from them, so a schema change writes both inside one savepoint and
 * then drops the cached definitions. Constraints and triggers carry Jet error numbers in their
 * texts, which DbImpl::Fail turns back into JetError. ODBC connections have no SQLite connection
 * and are passed to OdbcFacade before Need is called.
 */
#include "platform/jet/Database.h"

#include "platform/jet/Internal.h"
#include "platform/jet/RepairWatch.h"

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
#include <optional>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::jet {

// ---------------------------------------------------------------------------
// Names

std::string QuoteId(std::string_view name) {
  // Doubles an inner quote, so a"b becomes "a""b". Nearly all SQL here is put together from
  // strings, and a name placed in it without this could end the identifier early.
  std::string s = "\"";
  for (char c : name) {
    if (c == '"') s += '"';
    s += c;
  }
  s += '"';
  return s;
}

// Gives the key under which names are compared without regard to case, as in the tables and autos
// maps. A name must go through here both when it is stored and when it is looked up.
std::string FoldName(std::string_view name) {
  std::string s;
  s.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    std::size_t start = i;
    unsigned c = NextCodePoint(name, i);
    // NextCodePoint marks a byte it cannot decode with this bit, which no real code point has: the
    // highest, 0x10FFFF, lies below 0x200000. Copying the bytes keeps two differently broken names
    // apart.
    if (c & 0x200000u) s.append(name.substr(start, i - start));  // not UTF-8: kept as it is
    else AppendUtf8(s, FoldCodePoint(c));
  }
  return s;
}

// The length limit counts characters, not bytes, so 64 accented letters pass. Names beginning with
// __jet or sqlite_ are refused in any case, because the catalogue and SQLite keep their own tables
// under them.
bool IsValidName(std::string_view name) {
  if (name.empty() || CharCount(name) > 64 || name[0] == ' ') return false;
  // The unsigned type matters: with a signed char the bytes of a UTF-8 letter would be negative
  // and fall under the test for control characters.
  for (unsigned char c : name)
    if (c < 32 || c == '.' || c == '!' || c == '`' || c == '[' || c == ']') return false;
  if (name.size() >= 5 && FoldName(name.substr(0, 5)) == "__jet") return false;
  if (name.size() >= 7 && FoldName(name.substr(0, 7)) == "sqlite_") return false;
  return true;
}

// There is no escape for a closing bracket inside [ ], so the name is checked first; IsValidName
// refuses brackets.
std::string Bracket(std::string_view name) {
  if (!IsValidName(name)) Throw(err::InvalidName, name);
  return "[" + std::string(name) + "]";
}

// Makes an SQL string literal: O'Neil becomes 'O''Neil'. Used where a text cannot be bound, as in
// trigger bodies and DEFAULT clauses.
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

// Returns the position in def.fields, or -1. The same number places the field in insertSql's
// parameters, while in selectList it stands one further on, after rowid.
int TableInfo::Find(std::string_view field) const {
  std::string f(field);
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    if (SameName(def.fields[i].name, f)) return static_cast<int>(i);
  return -1;
}

void (*g_compactStep)(const char* step) = nullptr;
void (*g_checkStep)() = nullptr;

// Tells a hook, when one is set, how far a compaction has come. With the pointer null, as it
// starts, the call does nothing.
void CompactStep(const char* step) {
  if (g_compactStep) g_compactStep(step);
}

// ---------------------------------------------------------------------------
// Write-ahead log

bool InWriteAheadLog(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  bool wal = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr) == SQLITE_OK &&
             sqlite3_step(s) == SQLITE_ROW &&
             std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "wal";
  sqlite3_finalize(s);
  return wal;
}

namespace {

// File systems whose locks and shared memory every program on the file sees
// alike: a log's index lives in shared memory, which network file systems
// do not share between machines.
bool LocalFileSystem(const std::string& path) {
  struct statfs fsInfo;
  // A path that cannot be examined, like a file system missing from the list below, counts as not
  // local, and UseWriteAheadLog then leaves the journal as it is.
  if (::statfs(path.c_str(), &fsInfo) != 0) return false;
  // The cast lets magic numbers above 0x7FFFFFFF compare equal where f_type is a signed 32-bit
  // type.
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
  // A file in its rollback journal needs nothing more. The mode change below needs the file to
  // itself, and its result is ignored because a refusal means another connection is still there to
  // do it.
  if (!InWriteAheadLog(db)) return;
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// DbImpl

DbImpl::~DbImpl() { Shutdown(); }

// Closes the connection in a fixed order: roll back, store the counters, finalize the cached
// statements, leave the log, close, and then give up the file lock. It may be called again on a
// closed object, and the destructor does so.
void DbImpl::Shutdown() {
  if (odbc) {
    odbc->Close();
    closed = true;
    transLevel = 0;
    return;
  }
  // The lock can be held with no connection behind it, as when OpenOwnOnce fails to open the file;
  // it is given back here.
  if (closed && !db) {
    if (locked) { UnlockFile(dev, ino); locked = false; }
    return;
  }
  if (db) {
    if (transLevel > 0) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      transLevel = 0;
      // Numbers handed out in the transaction just undone must not reach the file, and
      // SaveAutos(true) passes over entries that are not durable.
      for (auto& [key, a] : autos) a.durable = false;
    }
    if (!readOnly && !outside) {
      // Comes before the statement cache is emptied, because SaveAutos prepares through it. An
      // exception must not get out, since the destructor runs this too; a counter that is not
      // stored is found again from the column's highest value.
      try { SaveAutos(true); } catch (...) {}
    }
    for (auto& [k, s] : cache) sqlite3_finalize(s);
    cache.clear();
    if (!readOnly && !outside) LeaveWriteAheadLog(db);
    sqlite3_close_v2(db);
    db = nullptr;
  }
  // The lock goes after the connection is closed, so a program that then gets the exclusive lock
  // does not meet this connection still at work on the file.
  if (locked) { UnlockFile(dev, ino); locked = false; }
  tables.clear();
  // A new generation makes lists built for the old one, such as TextFieldNames, count as stale.
  schemaGeneration = NewSchemaGeneration();
  closed = true;
}

// Keeps statements by their exact SQL text, and Shutdown finalizes them. One text gives one shared
// statement, so a caller must be done stepping it before the same text is prepared again, which
// the StmtGuard scopes see to.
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

// For single statements that are run often, such as BEGIN and COMMIT. A row, if one comes, is
// discarded.
void DbImpl::Run(const std::string& sql) {
  sqlite3_stmt* s = Prepare(sql);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
    sqlite3_reset(s);
    return;
  }
  // Reset before Fail throws, or the cached statement would be left in the middle of its run.
  // sqlite3_reset reports the step's error again, so Fail still finds its message on the
  // connection.
  sqlite3_reset(s);
  Fail(rc, sql);
}

// Unlike Run, takes several statements in one string and caches none of them, which suits schema
// changes whose text is used once. Fail reads the message from the connection, so the copy in msg
// is simply freed.
void DbImpl::Exec(const std::string& sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  if (msg) sqlite3_free(msg);
  if (rc != SQLITE_OK) Fail(rc, sql);
}

// Returns what follows prefix in msg. An empty result means that the prefix is missing or that
// nothing follows it, and Fail treats the two alike.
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

// Turns the connection's last error into a JetError and does not return. The texts are tried
// first, from the most specific, then the result code, then SQLite's messages about names and
// syntax; what is left becomes err::Reserved with SQLite's own text.
void DbImpl::Fail(int rc, std::string_view context) {
  // Message and code are copied at once, because FindTable further down runs statements on this
  // connection and would overwrite them.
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
  // A failed CHECK reports its constraint's name and a trigger its RAISE text, so both arrive
  // here. From "jet:3201:Person" come the number 3201 and the argument Person, which JetText puts
  // into the message.
  if (p != std::string::npos) {
    std::string rest = msg.substr(p + 4);
    int number = std::atoi(rest.c_str());
    auto colon = rest.find(':');
    std::string arg = colon == std::string::npos ? "" : rest.substr(colon + 1);
    throw JetError(number, JetText(number, arg));
  }
  // The low byte of an extended code is the primary one: SQLITE_BUSY_RECOVERY is 261, and 261 &
  // 0xff is 5, SQLITE_BUSY.
  switch (ext & 0xff) {
    case SQLITE_CONSTRAINT:
      if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) Throw(err::DuplicateKey);
      // ColumnDdl writes NOT NULL for two reasons, and the definition tells them apart: a required
      // field gives FieldRequired, while a field that has it from a primary or required index
      // gives IndexNull. The message names the column as table.field, and names hold no dot, so
      // the first dot divides them.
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
      // An input or output error gets a Jet number when its cause is known, 3026 for a full disk
      // and CannotOpenDatabase for others. With kOther it leaves the switch and is judged by its
      // text.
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
  // Jet takes a name it cannot resolve for a parameter without a value, so an unknown column is
  // reported as one missing parameter.
  if (auto c = After(msg, "no such column: "); !c.empty()) Throw(err::TooFewParameters, "1");
  if (msg.find("syntax error") != std::string::npos || msg.find("incomplete input") != std::string::npos)
    throw JetError(err::SyntaxErrorExpr, JetText(err::SyntaxErrorExpr, context), "DAO.Database");
  throw JetError(err::Reserved, msg.empty() ? std::string(context) : msg);
}

void DbImpl::CheckOpen() const {
  // An open ODBC connection has no SQLite handle, so whatever gets here with one is an operation
  // that only the suite's files support. A closed one goes on to ObjectClosed.
  if (!closed && odbc)
    throw JetError(err::NotSupported, OwnText(Own::kOdbcNotSupported), "ADODB.Connection");
  if (closed || !db) Throw(err::ObjectClosed);
}

void DbImpl::CheckWritable() const {
  CheckOpen();
  // Tested before readOnly because Open sets both for an outside file, and this text says more
  // about why it cannot be written.
  if (outside)
    throw JetError(err::ReadOnly, OwnText(Own::kOutsideReadOnly, {path}));
  if (readOnly) Throw(err::ReadOnly);
}

// Runs one statement with its texts bound, never spliced.
void ExecBound(DbImpl& d, const std::string& sql, std::initializer_list<std::string_view> texts) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(d.db, sql.c_str(), -1, &s, nullptr);
  // Finalizes on every way out, a throwing Fail included. Unwinding happens after Fail has read
  // the error, so the message is not lost.
  struct Fin { sqlite3_stmt* s; ~Fin() { sqlite3_finalize(s); } } fin{s};
  if (rc != SQLITE_OK) d.Fail(rc, sql);
  int i = 1;
  // Parameters count from 1, in the order of the list. SQLITE_TRANSIENT has SQLite copy each text.
  for (auto t : texts) sqlite3_bind_text(s, i++, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(s);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) d.Fail(rc, sql);
}

static FieldType FieldTypeFromCode(int c) { return static_cast<FieldType>(c); }

// Reads what IndexFieldsText writes: one line per field, with a sign in front. "+Name\n-Born\n"
// gives Name ascending and Born descending. Empty lines are skipped, and the last line may lack
// its newline.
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

// A NULL column reads as an empty string, so callers cannot tell the two apart here.
std::string Text(sqlite3_stmt* s, int i) {
  auto p = sqlite3_column_text(s, i);
  return p ? reinterpret_cast<const char*>(p) : "";
}

// Turns a Jet default into an SQL expression, or into an empty string when there is none or it is
// in no known form. ColumnDdl uses it for the DEFAULT clause and LoadTable evaluates it for new
// records, so both give the same value.
static std::string DefaultSql(const FieldDef& f, bool* isNow = nullptr) {
  std::string d = f.defaultValue;
  while (!d.empty() && d.front() == ' ') d.erase(0, 1);
  while (!d.empty() && d.back() == ' ') d.pop_back();
  if (d.empty()) return {};
  if (SameName(d, "True") || SameName(d, "Yes")) return "-1";
  if (SameName(d, "False") || SameName(d, "No")) return "0";
  // Gives a day number as OleDate::days counts: julianday('2000-01-01') is 2451544.5, and less
  // 2415018.5 that is 36526. The outer parentheses are needed, since SQLite accepts a function
  // call in a DEFAULT clause only within them.
  if (SameName(d, "Now()") || SameName(d, "Date()")) {
    if (isNow) *isNow = true;
    // SQLite's own date functions, so that another client's insert gets it too.
    return SameName(d, "Now()") ? "(julianday(datetime('now','localtime'))-2415018.5)"
                                : "(julianday(date('now','localtime'))-2415018.5)";
  }
  double number = 0;
  if (ParseNumberText(d, number)) return NumberText(number, 17);
  // A text in either kind of quotes loses them and is quoted again for SQL, so "it's" becomes
  // 'it''s'.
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

// Builds a table's definition from the catalogue, together with the SQL its readers and writers
// use. Returns null when the catalogue has no such table, even if SQLite has one.
static std::shared_ptr<TableInfo> LoadTable(DbImpl& d, const std::string& name) {
  auto t = std::make_shared<TableInfo>();
  {
    sqlite3_stmt* s = d.Prepare("SELECT name FROM __jet_table WHERE name=? COLLATE JETTEXT");
    StmtGuard g{s};
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_ROW) return nullptr;
    // The catalogue's spelling replaces the caller's from here on, so the lookups below and the
    // generated SQL use the stored name whatever case was asked for.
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
      // Ordinals are counted anew from 0 in stored order, so they match the positions in
      // def.fields even where ord has gaps.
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
  // rowid stands first, so field i is read from column i + 1 of this list.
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
    // The first autonumber field wins. autoCol stays negative for a table without one, and the
    // autonumber methods must not be called then.
    if (f.IsAutoIncrement() && t->autoCol < 0) t->autoCol = static_cast<int>(i);
  }
  t->insertSql = "INSERT INTO " + t->qname + "(" + cols + ") VALUES(" + marks + ")";
  // Takes the field values in order, then the rowid as the last parameter.
  t->updateSql = "UPDATE " + t->qname + " SET " + sets + " WHERE rowid=?";
  if (!t->def.fields.empty())
    t->updateChangedSql = "UPDATE " + t->qname + " SET " + numberedSets + " WHERE rowid=?" +
                          std::to_string(t->def.fields.size() + 1) + " AND NOT (" + same + ")";
  // updateChangedSql, built just above, uses each value twice and so numbers its parameters. For
  // fields A and B it sets A=?1 and B=?2 where rowid=?3 and not (A IS ?1 AND B IS ?2). A record
  // saved without changes then matches no row and writes nothing. IS rather than = lets two Nulls
  // count as equal.
  t->rowSql = "SELECT " + t->selectList + " FROM " + t->qname + " WHERE rowid=?";
  t->defaults.resize(t->def.fields.size());
  for (std::size_t i = 0; i < t->def.fields.size(); ++i) {
    bool now = false;
    std::string sql = DefaultSql(t->def.fields[i], &now);
    if (sql.empty()) continue;
    // Notes that a default depends on the moment, since the value worked out below is that of the
    // time of loading.
    if (now) t->defaultNow = true;
    sqlite3_stmt* s = nullptr;
    // SQLite works the expression out, so a new record gets the value an INSERT would have stored.
    // If it fails, the default stays as resize made it.
    if (sqlite3_prepare_v2(d.db, ("SELECT " + sql).c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      t->defaults[i] = ColumnValue(s, 0, t->def.fields[i].type);
    sqlite3_finalize(s);
  }
  return t;
}

// Looks in the cache first, then in the catalogue. A missing table is not remembered, so one
// created later is found. The result is shared: a caller's TableInfo outlives InvalidateSchema,
// which the schema methods count on while they rebuild a table.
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
  // The set is built once per schema generation, and InvalidateSchema and Shutdown both start a
  // new one.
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

// Must follow each change or rollback of the schema. It empties the cache without destroying
// definitions still in use, since their holders share them.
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
  // autoSlot keeps the address of the entry in autos, so the name is folded and looked up once per
  // TableInfo. For the same reason an entry is reset rather than erased when its table is deleted.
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
      // An empty table gives NULL, which reads as 0, so the first number offered is 1.
      if (sqlite3_step(s) == SQLITE_ROW) max = sqlite3_column_int64(s, 0);
    }
    // The highest of four: the number already reached here, the stored counter, one past the
    // highest value in the column, and 1. With nothing reached yet, a stored 5 and a highest value
    // of 9, next is 10.
    a.next = std::max<std::int64_t>({a.valid ? a.next : std::int64_t(1), stored, max + 1, std::int64_t(1)});
    a.valid = true;
    a.dataVersion = dv;
  }
  // An autonumber is a Long, so 2147483647 is the last one given. The counter itself has 64 bits
  // and can stand one past it.
  if (a.next > INT32_MAX) Throw(err::NumericOverflow);
  // A number has been handed out, so Shutdown stores the counter even if no commit has done so.
  a.durable = true;
  return a.next++;
}

// Returns the number the row is to be stored with, which may differ from the proposed one. Must
// run inside the write transaction that stores the row, or the number could be taken again after
// the check.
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
  // Say 12 was proposed, but another program has stored 14 and set its counter to 15. NextAuto
  // sees the changed file and gives 15, and the maximum with 15 and 14 + 1 keeps it. If nobody
  // took 12, the condition is false and 12 stands.
  if (stored > proposed || max >= proposed) n = std::max<std::int64_t>({NextAuto(t), stored, max + 1});
  if (n > INT32_MAX) Throw(err::NumericOverflow);
  NoteAuto(t, n);
  // max() keeps the counter from moving back when a lower number is confirmed after a higher one.
  sqlite3_stmt* s = Prepare("UPDATE __jet_table SET nextauto=max(nextauto,?) WHERE name=?");
  StmtGuard g{s};
  sqlite3_bind_int64(s, 1, n + 1);
  sqlite3_bind_text(s, 2, t.def.name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s) != SQLITE_DONE) Fail(SQLITE_ERROR);
  return n;
}

void DbImpl::KeepAutoMark(TableInfo& t) {
  // Called for its side effects: it makes the entry valid, reads the counters if the file has
  // changed and marks the entry durable.
  NextAuto(t);
  --static_cast<Auto*>(t.autoSlot)->next;  // NextAuto took one: give it back
}

// Moves the counter past a number used in a row: with next at 11, using 20 makes it 21, and using
// 5 changes nothing. An entry that is missing or not yet valid is left alone, since NextAuto will
// read the column's highest value anyway.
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
    // A commit stores each valid counter. Closing stores just those from which a number was taken
    // and not rolled back, so a file that was only read is not written.
    if (!a.valid || (closing && !a.durable)) continue;
    sqlite3_stmt* s = Prepare("UPDATE __jet_table SET nextauto=max(nextauto,?) WHERE name=?");
    StmtGuard g{s};
    sqlite3_bind_int64(s, 1, a.next);
    auto t = FindTable(key);
    // The key in autos is a folded name and may belong to a table that is gone; there is then no
    // row to update.
    if (!t) continue;
    sqlite3_bind_text(s, 2, t->def.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
  }
}

// ---------------------------------------------------------------------------
// Physical schema

static const char* Affinity(FieldType t) {
  // Dates are kept as REAL day numbers and Booleans as INTEGER -1 or 0. Text that reads as a
  // number is converted when it is stored in such columns; other text stays text, which the CHECKs
  // and date triggers look for.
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
  // Reached for a type code outside the enum, which FieldTypeFromCode passes through from the
  // catalogue. The column is then declared without a type.
  return "";
}

static std::string Constraint(int number, const std::string& field, const std::string& check) {
  // The constraint's name is the message: SQLite quotes it when the CHECK fails, and Fail reads
  // number and field back out of it. The form must stay as Fail parses it.
  return " CONSTRAINT " + QuoteId("jet:" + std::to_string(number) + ":" + field) + " CHECK(" + check + ")";
}

// Tells whether a primary or required index covers the field. SQLite's indexes, unique ones
// included, accept Nulls, so the column itself has to refuse them.
static bool InKeyIndex(const TableDef& def, const std::string& field) {
  for (const auto& x : def.indexes)
    if (x.primary || x.required)
      for (const auto& f : x.fields)
        if (SameName(f.name, field)) return true;
  return false;
}

// Builds one column of a CREATE TABLE or ADD COLUMN, with the field's Jet rules as named CHECKs. A
// CHECK that comes out Null passes, so Null cells are refused by NOT NULL alone.
static std::string ColumnDdl(const TableDef& def, const FieldDef& f) {
  std::string q = QuoteId(f.name);
  std::string s = q + " " + Affinity(f.type);
  if (f.required || InKeyIndex(def, f.name)) s += " NOT NULL";
  std::string d = DefaultSql(f);
  if (!d.empty()) s += " DEFAULT " + d;
  switch (f.type) {
    case FieldType::Boolean: case FieldType::Byte: case FieldType::Integer: case FieldType::Long:
    case FieldType::Currency: case FieldType::Single: case FieldType::Double: case FieldType::Decimal:
      // Affinity has been applied by the time this is checked: "12" has become 12 and passes,
      // while "abc" is still text and fails as a conversion error.
      s += Constraint(err::ConversionError, f.name, "typeof(" + q + ")<>'text'");
      break;
    default: break;
  }
  switch (f.type) {
    // SQLite stores integers of up to 64 bits in any INTEGER column, so the range of each Jet type
    // must be spelled out: 256 in a Byte fails here as an overflow.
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

std::string PhysIndexName(const std::string& table, const std::string& index) {
  // Index names are unique per table in Jet but across the file in SQLite, so two tables may each
  // have a PrimaryKey. The table goes in front, and as names hold no dot, two pairs cannot give
  // the same result.
  return QuoteId(table + "." + index);
}

static void CreatePhysIndex(DbImpl& d, const std::string& table, const IndexDef& x) {
  std::string cols;
  for (std::size_t i = 0; i < x.fields.size(); ++i)
    cols += (i ? "," : "") + QuoteId(x.fields[i].name) + (x.fields[i].descending ? " DESC" : "");
  d.Exec(std::string("CREATE ") + (x.unique || x.primary ? "UNIQUE " : "") + "INDEX " +
         PhysIndexName(table, x.name) + " ON " + QuoteId(table) + "(" + cols + ")");
}

// Reads all the relations into memory before it returns, so callers can change triggers and tables
// without a read still open on the catalogue.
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
      // A line holds the primary table's field, a tab and the foreign table's field, as in
      // "Id\tHouseId\n". A line without a tab is passed over.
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
  // IF EXISTS because a relation that is not enforced has no triggers, and a cascading one uses
  // the same four names as a refusing one.
  for (const char* k : {"ins", "upd", "del", "pku"}) d.Exec("DROP TRIGGER IF EXISTS " + TriggerName(r.name, k));
}

// Enforces a relation by four triggers: ins and upd on the foreign table look for the parent, del
// and pku on the primary table deal with the children. They are built from the stored relation, so
// RebuildTable can make them again.
static void CreateRelationTriggers(DbImpl& d, const RelationDef& r) {
  if (r.attributes & dbRelationDontEnforce) return;
  std::string P = QuoteId(r.table), F = QuoteId(r.foreignTable);
  std::string allNotNull, match, childOfOld, pkChanged, fkCols, setNew;
  for (std::size_t i = 0; i < r.fields.size(); ++i) {
    std::string pk = QuoteId(r.fields[i].first), fk = QuoteId(r.fields[i].second);
    std::string a = i ? " AND " : "";
    // Any Null among the foreign fields exempts the row, so a child with no parent given is
    // accepted.
    allNotNull += a + "NEW." + fk + " IS NOT NULL";
    match += a + P + "." + pk + "=NEW." + fk;
    childOfOld += a + F + "." + fk + "=OLD." + pk;
    // IS NOT also sees a change from or to Null. The test is needed because updateSql sets every
    // column, which fires an UPDATE OF trigger even when the key stays the same.
    pkChanged += (i ? " OR " : "") + std::string("OLD.") + pk + " IS NOT NEW." + pk;
    fkCols += (i ? "," : "") + fk;
    setNew += (i ? "," : "") + fk + "=NEW." + pk;
  }
  std::string pkCols;
  for (std::size_t i = 0; i < r.fields.size(); ++i) pkCols += (i ? "," : "") + QuoteId(r.fields[i].first);
  // RAISE stands in a SELECT whose WHERE finds no parent: with a parent present the SELECT has no
  // rows and nothing is raised. Fail turns the text into error 3201 with the primary table's name.
  std::string need = "SELECT RAISE(ABORT," + SqlQuote("jet:3201:" + r.table) + ") WHERE NOT EXISTS(SELECT 1 FROM " +
                     P + " WHERE " + match + ");";
  d.Exec("CREATE TRIGGER " + TriggerName(r.name, "ins") + " BEFORE INSERT ON " + F + " WHEN " + allNotNull +
         " BEGIN " + need + " END");
  d.Exec("CREATE TRIGGER " + TriggerName(r.name, "upd") + " BEFORE UPDATE OF " + fkCols + " ON " + F + " WHEN " +
         allNotNull + " BEGIN " + need + " END");
  // A cascade deletes the children after the parent has gone. Otherwise the check runs before the
  // delete and refuses it with 3200 while a child with the old key exists.
  if (r.attributes & dbRelationDeleteCascade)
    d.Exec("CREATE TRIGGER " + TriggerName(r.name, "del") + " AFTER DELETE ON " + P + " BEGIN DELETE FROM " + F +
           " WHERE " + childOfOld + "; END");
  else
    d.Exec("CREATE TRIGGER " + TriggerName(r.name, "del") + " BEFORE DELETE ON " + P +
           " BEGIN SELECT RAISE(ABORT," + SqlQuote("jet:3200:" + r.foreignTable) + ") WHERE EXISTS(SELECT 1 FROM " +
           F + " WHERE " + childOfOld + "); END");
  // The cascade has to run after the update: changing the children fires the upd trigger on the
  // foreign table, which looks for a parent that already has the new key.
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
    // Runs before the UPDATE in the trigger's body, so a text that is no date stops the statement
    // with 3421 instead of being replaced by Null.
    checks += "SELECT RAISE(ABORT," + SqlQuote("jet:3421:" + f.name) + ") WHERE typeof(" + q +
              ")='text' AND jet_cdate(" + q + ") IS NULL;";
    // Converts just the columns that hold text, as a row may mix them with dates already stored as
    // numbers.
    sets += std::string(sets.empty() ? "" : ",") + c + "=CASE WHEN typeof(" + c +
            ")='text' THEN jet_cdate(" + c + ") ELSE " + c + " END";
  }
  std::string base = "normdate." + def.name, table = "main." + QuoteId(def.name);
  // A trigger's own statements name their table unqualified (main, here).
  d.Exec("DROP TRIGGER IF EXISTS temp." + QuoteId(base + ".i"));
  d.Exec("DROP TRIGGER IF EXISTS temp." + QuoteId(base + ".u"));
  // The drops above come before this test, so a table that has lost its last Date column also
  // loses its triggers. A read-only connection needs none.
  if (when.empty() || d.readOnly) return;
  // This UPDATE can set off the .u trigger in turn, but its WHEN then finds no text left, so the
  // chain ends there.
  std::string body = " BEGIN " + checks + "UPDATE " + QuoteId(def.name) + " SET " + sets +
                     " WHERE rowid=NEW.rowid; END";
  d.Exec("CREATE TEMP TRIGGER " + QuoteId(base + ".i") + " AFTER INSERT ON " + table + " WHEN " +
         when + body);
  d.Exec("CREATE TEMP TRIGGER " + QuoteId(base + ".u") + " AFTER UPDATE ON " + table + " WHEN " +
         when + body);
}

// Makes both kinds of trigger anew: the Boolean ones in the file and, through CreateDateTriggers,
// this connection's date ones. Must follow any change to a table's columns, since the trigger
// texts list them.
static void CreateNormalizeTriggers(DbImpl& d, const TableDef& def) {
  std::string when, sets;
  for (const auto& f : def.fields) {
    if (f.type != FieldType::Boolean) continue;
    std::string q = "NEW." + QuoteId(f.name), c = QuoteId(f.name);
    // A 1 or a 5 fires the trigger and becomes -1. For a Null the test is itself Null, so the
    // value stays. After the change no value meets the test, so the update does not repeat itself.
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
  // Runs a query that gives a single number; no row counts as 0.
  auto count = [&](const char* sql) {
    sqlite3_stmt* s = d.Prepare(sql);
    StmtGuard g{s};
    return sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  };
  const bool names = count("SELECT count(*) FROM sqlite_master WHERE instr(sql,'JETTEXT') OR "
                           "instr(sql,'jet_cdate(') OR "
                           "instr(sql,'(jet_now())') OR instr(sql,'(jet_today())')") != 0;
  // Most opens should end here, with nothing written: no old name in the schema and the marker
  // already set.
  if (!names && !reindex) return;
  // Takes the write lock before anything is read for the change, so schema_version below cannot be
  // moved by another program in between.
  d.Exec("BEGIN IMMEDIATE");
  try {
    if (!names) {
      d.Exec("REINDEX NOCASE");
      d.Exec("INSERT OR REPLACE INTO __jet_db VALUES('collation','nocase')");
      d.Exec("COMMIT");
      return;
    }
    std::int64_t version = count("PRAGMA schema_version");
    // In defensive mode SQLite ignores writable_schema, and the direct UPDATE of sqlite_master
    // would be refused.
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    d.Exec("PRAGMA writable_schema=ON");
    d.Exec(
        "UPDATE sqlite_master SET sql=replace(replace(replace(sql,' COLLATE JETTEXT',' COLLATE "
        "NOCASE'),"
        "'(jet_now())','(julianday(datetime(''now'',''localtime''))-2415018.5)'),"
        "'(jet_today())','(julianday(date(''now'',''localtime''))-2415018.5)') WHERE type='table'");
    // A direct edit of sqlite_master is not noticed by itself. Raising the version, say from 41 to
    // 42, makes this and every other connection read the schema again, and it has to happen before
    // REINDEX, which needs the new collation names.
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
    // Definitions and SQL cached from the old schema must be gone before FindTable loads them for
    // the new triggers.
    d.InvalidateSchema();
    for (const auto& t : tables)
      if (auto info = d.FindTable(t)) CreateNormalizeTriggers(d, info->def);
    d.Exec("COMMIT");
  } catch (...) {
    // Through sqlite3_exec, whose result is ignored, so that a failing ROLLBACK cannot replace the
    // exception under way.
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
  // The names were collected first, so no read of the catalogue is open while triggers are dropped
  // and made.
  for (const auto& t : tables)
    if (auto info = d.FindTable(t)) CreateDateTriggers(d, info->def);
}

// Replaces all the field and index rows of one table. Between the deletes and the last insert the
// catalogue is incomplete, so it must run within Atomically.
static void SaveCatalogue(DbImpl& d, const TableDef& def) {
  ExecBound(d, "DELETE FROM __jet_field WHERE tbl=?", {def.name});
  ExecBound(d, "DELETE FROM __jet_index WHERE tbl=?", {def.name});
  {
    sqlite3_stmt* s = d.Prepare(
        "INSERT INTO __jet_field(tbl,name,ord,type,size,attrs,required,zls,defval) VALUES(?,?,?,?,?,?,?,?,?)");
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      // Declared inside the loop so that the one cached statement is ready to be bound again for
      // the next field.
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
    // A primary index is recorded as unique and required too, so one read back has the three flags
    // set even if the caller set primary alone.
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
  // A savepoint works both inside a transaction of the caller's and without one, where it starts
  // its own; BEGIN would fail in the first case.
  d.Exec("SAVEPOINT jet_ddl");
  try {
    f();
    d.Exec("RELEASE jet_ddl");
  } catch (...) {
    // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE must follow, or the
    // connection would stay in a transaction.
    sqlite3_exec(d.db, "ROLLBACK TO jet_ddl; RELEASE jet_ddl", nullptr, nullptr, nullptr);
    // f may have loaded definitions of tables that no longer exist after the rollback.
    d.InvalidateSchema();
    throw;
  }
  d.InvalidateSchema();
}

// physName may differ from def.name: RebuildTable builds the new form under a temporary name. The
// constraints carry field names only, so they hold good after the rename.
std::string CreateTableSql(const TableDef& def, const std::string& physName) {
  std::string s = "CREATE TABLE " + QuoteId(physName) + "(";
  for (std::size_t i = 0; i < def.fields.size(); ++i) s += (i ? "," : "") + ColumnDdl(def, def.fields[i]);
  return s + ")";
}

// Checks the whole definition before any SQL runs: at most 255 fields, names valid and distinct
// regardless of case, 1 to 10 existing fields per index, and one primary index at most (3283).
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

// Creates table, catalogue rows, indexes and triggers as one step. checkNames lets a caller pass a
// table name that IsValidName refuses, while field and index names are still checked.
void CreateTableImpl(DbImpl& d, const TableDef& def, bool checkNames) {
  if (checkNames) CheckName(def.name);
  CheckTableDef(def);
  if (d.FindTable(def.name)) Throw(err::TableExists, def.name);
  if (def.fields.empty()) Throw(3264);
  Atomically(d, [&] {
    d.Exec(CreateTableSql(def, def.name));
    // The counter starts at 0, which NextAuto raises to 1 when it takes the highest of its four
    // values.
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
  // A relation's triggers can sit on the other table and name this one, so they are taken away
  // before the table disappears and made again at the end.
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
  // rowid is copied so that records keep their identity and the table's own order. Adding B to a
  // table with A gives: INSERT INTO "__jet_rebuild"(rowid,"A","B") SELECT rowid,"A",NULL. The new
  // constraints apply to each copied row, and one that breaks them undoes the whole change.
  d.Exec("INSERT INTO " + QuoteId(tmp) + "(rowid" + cols + ") SELECT rowid" + values + " FROM " +
         QuoteId(oldDef.name));
  d.Exec("DROP TABLE " + QuoteId(oldDef.name));
  d.Exec("ALTER TABLE " + QuoteId(tmp) + " RENAME TO " + QuoteId(newDef.name));
  // The old indexes went with the old table. Making them after the copy also spares keeping them
  // up to date row by row.
  for (const auto& x : newDef.indexes) CreatePhysIndex(d, newDef.name, x);
  CreateNormalizeTriggers(d, newDef);
  for (auto& r : touching) {
    CreateRelationTriggers(d, r);
    // The relation's index lies on the foreign table: it is gone if that was the table rebuilt,
    // but still there if the primary one was, hence IF NOT EXISTS.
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
  // Also proves that each field of the index exists, which the unchecked FindField below depends
  // on.
  CheckTableDef(def);
  Atomically(d, [&] {
    bool needsNotNull = false;
    if (index.primary || index.required)
      for (const auto& f : index.fields)
        if (!InKeyIndex(t->def, f.name) && !t->def.FindField(f.name)->required) needsNotNull = true;
    // SQLite cannot add NOT NULL to an existing column, so a primary or required index over a
    // field that still allows Null needs a rebuilt table. Otherwise adding the index is enough and
    // the rows stay where they are.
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
const std::pair<const char*, const char*> kCatalogueTables[5] = {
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
std::vector<std::string> ColumnsOf(const std::string& createTable) {
  // The statement runs in an empty database in memory, so SQLite does the parsing and no open file
  // is touched.
  std::vector<std::string> names;
  sqlite3* scratch = nullptr;
  if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(scratch, createTable.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    // The inner SELECT gives the name of the table just made; as a scalar subquery it takes the
    // first row, in case a primary key has added an automatic index.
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
  // Creates the five tables and no more. Callers supply the transaction where one is wanted, as
  // Create does, so that a file does not end up with half a catalogue.
  d.Exec(sql);
  // OpenOwnOnce accepts a file by this 'format' value, and the 'collation' row tells it that the
  // text indexes are already in NOCASE order.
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
// Weak pointers, so the list keeps no database open: it closes when its last handle goes.
std::vector<std::weak_ptr<DbImpl>> g_open;  // every database opened, for the engine's workspace
}  // namespace

Database::Database(std::shared_ptr<DbImpl> impl) : m(std::move(impl)) {
  std::lock_guard<std::mutex> g(g_openMutex);
  // Copies of a handle share one DbImpl, which must stand in the list once.
  for (auto& w : g_open)
    if (w.lock() == m) return;
  // Closed and destroyed entries are cleared when a new one comes in, so the list does not grow
  // with every file opened.
  g_open.erase(std::remove_if(g_open.begin(), g_open.end(),
                              [](const std::weak_ptr<DbImpl>& w) {
                                auto d = w.lock();
                                return !d || d->closed;
                              }),
               g_open.end());
  g_open.push_back(m);
}

std::vector<Database> Engine::Databases() {
  // Works in two steps because the Database constructor locks g_openMutex itself: called while the
  // lock is held here, it would wait for itself.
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
  // Close acts on the shared DbImpl, so the other handles to the same database become closed as
  // well.
  for (auto& db : Databases()) db.Close();
}

// Set before SQLite starts, so at load time (when something started SQLite
// first its defaults stay). No memory statistics: nothing reads them, and
// keeping them takes a global lock around every allocation (a written
// interview makes a few hundred).
[[maybe_unused]] static const bool kSqliteStartSettings = [] {
  // A statement's own journal stays in memory up to 1 << 20 = 1048576 bytes before it goes to a
  // file.
  sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 1 << 20);
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  UseJournalsInPieces();
  return true;
}();

// Settings that a connection to a file in the suite's format needs before its first query.
// RegisterFunctions comes first, since the schema and the queries use its functions and
// collations.
static void Configure(DbImpl& d) {
  RegisterFunctions(d.db);
  // "name" is always a name (Jet's double quotes are rewritten to '...').
  sqlite3_db_config(d.db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(d.db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  d.wait.path = d.path;
  // SQLite is given the address of d.wait, so the DbImpl must outlive the connection; Shutdown
  // closes it before the object goes.
  SetLockWait(d.db, &d.wait);
  sqlite3_extended_result_codes(d.db, 1);
  // Each page's cells are checked as the page is read: a damaged cell offset
  // is then an error to report. The file is read through the page cache, not
  // mapped: a mapped page is read anew, and its cells checked again, each
  // time a statement visits it, which made a seek twice as slow, while a
  // whole-table scan gained a sixth at most.
  d.Exec("PRAGMA synchronous=NORMAL; PRAGMA cache_size=-16000; PRAGMA mmap_size=0; PRAGMA cell_size_check=ON");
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
  // The text looked for takes bytes 4 to 18 of the file. A shorter or unreadable file is not an
  // outside one and is left to the normal open, which reports what is wrong with it.
  if (n < 20) return false;
  std::string id(head + 4, 15);
  return id == "Standard Jet DB" || id == "Standard ACE DB";
}

// Makes an empty database file, refusing a path that exists. The catalogue is written in one
// transaction, and if that fails the connection is closed before the file is removed.
Database Database::Create(const std::string& path, std::string_view locale, int options) {
  std::error_code ec;
  if (fs::exists(path, ec)) Throw(err::DatabaseExists);
  auto d = std::make_shared<DbImpl>();
  d->path = path;
  int rc = sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 usually hands out a handle even when it fails, and that handle must be
    // closed too.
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
  // A missing journal sets ec and one of size 0 holds nothing to undo, so neither counts.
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

// Makes a URI that has SQLite read the file as it stands, without locks and without looking for
// changes. OpenOwnOnce uses it only where no log holds further commits.
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(path).string()) {
    // These characters would end the path or start an escape: "a?b" becomes "a%3Fb". Other bytes,
    // UTF-8 included, go in unchanged. The buffer holds the percent sign, two digits and the final
    // zero.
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

// One attempt at opening a file in the suite's format. Returns null only together with retry, when
// the path turned out to name another file than the one locked; other failures throw, after
// Shutdown has released the lock.
static std::shared_ptr<DbImpl> OpenOwnOnce(const std::string& path, bool readOnly, bool& retry) {
  retry = false;
  auto d = std::make_shared<DbImpl>();
  d->path = path;
  d->readOnly = readOnly;
  // The lock is taken first and checked afterwards against the file now at
  // the path: a compaction that replaced the file in between makes us retry.
  if (!LockFile(path, false, d->dev, d->ino)) {
    // errno must be read here, before another call can change it: it tells a missing file from one
    // that cannot be locked.
    const FailCase c = errno == ENOENT ? FailCase::kMissing : FailCase::kOther;
    throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, path), c, path);
  }
  d->locked = true;
  // A read-only open still needs to roll back what a crashed writer left:
  // it opens writable when it can and forbids writes by query_only.
  bool writable = ::access(path.c_str(), W_OK) == 0 &&
                  ::access(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().c_str(), W_OK) == 0;
  // The folder must be writable too, because SQLite makes its journal there. A read-only open of a
  // writable file thus uses READWRITE, and gets query_only further down.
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
    // With db already null, this just gives back the file lock.
    d->Shutdown();
    throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, path), c, path);
  }
  d->closed = false;
  Configure(*d);
  sqlite3_stmt* s = nullptr;
  // sqlite3_open_v2 hardly looks at the file, so this first query is where a foreign format,
  // another program's lock or a leftover journal shows.
  rc = sqlite3_prepare_v2(d->db, "SELECT key,value FROM __jet_db", -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    // Code, case and holder are taken now, while the connection they belong to is still open;
    // Shutdown closes it.
    int ext = sqlite3_extended_errcode(d->db);
    const FailCase c = CaseOfSqlite(d->db, ext);
    const std::string holder = d->wait.holder;
    sqlite3_finalize(s);
    d->Shutdown();
    // The order of the tests decides the message: a lock held by someone else first, then an
    // unfinished change that this user cannot undo, then damage, and only what remains is called
    // an unknown format.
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
    // The catalogue could be prepared but not read to its end, so a cause that is otherwise
    // unknown is reported as damage here, not as a foreign format.
    throw JetError(err::CannotOpenDatabase, JetText(err::CannotOpenDatabase, path),
                   c == FailCase::kOther ? FailCase::kDamaged : c, path);
  }
  // An SQLite file of some other program may happen to have a table of this name; without the
  // format value it is refused.
  if (!ours) {
    d->Shutdown();
    throw JetError(err::UnrecognizedFormat, JetText(err::UnrecognizedFormat, path), FailCase::kNotSurvey, path);
  }
  // Device and inode were noted when the lock was taken. If the path now leads to another file,
  // the lock guards a file that has been replaced, so OpenOwn starts over.
  if (!SameFileAt(path, d->dev, d->ino)) {
    d->Shutdown();
    retry = true;
    return nullptr;
  }
  // A file in its write-ahead log (another program writing it, or one that
  // stopped) commits durably here too.
  if (InWriteAheadLog(d->db)) d->Exec("PRAGMA synchronous=FULL");
  // Set only now, after the reads above have let SQLite roll back what a crashed writer left.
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
    // SQLite keeps one busy handler per connection, and sqlite3_busy_timeout put the waiting one
    // aside, so it is installed again.
    SetLockWait(d->db, &d->wait);
    // TEMP triggers end with their connection, so they are made at each writable open, whether or
    // not the upgrade went through.
    CreateDateTriggersForAll(*d);
  }
  return d;
}

static std::shared_ptr<DbImpl> OpenOwn(const std::string& path, bool readOnly) {
  // Bounded, so that a file replaced again and again ends in FileInUse instead of an endless loop.
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool retry = false;
    auto d = OpenOwnOnce(path, readOnly, retry);
    if (!retry) return d;
  }
  Throw(err::FileInUse, path);
}

// Opens an outside file as a read-only copy of its definitions in a database in memory, and any
// other through OpenOwn.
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
    // The same catalogue as in a file, so FindTable and the queries work on an outside database
    // without knowing the difference. LoadOutsideJet fills it.
    InitCatalogue(*d, dbLangGeneral, 0);
    LoadOutsideJet(*d, path);
    // Comes after the loading, which has to write. InvalidateSchema then drops any definition
    // cached while the tables were still being made.
    d->Exec("PRAGMA query_only=1");
    d->InvalidateSchema();
    return Database(d);
  }
  auto d = OpenOwn(path, readOnly);
  // A repair holds the file's exclusive lock while its work file exists:
  // opened, the file has no repair running, and a work file beside it is a
  // killed one's.
  if (!readOnly)
    for (const char* left : {".repair", ".repair-journal", ".repair-read"}) fs::remove(path + left, ec);
  return Database(d);
}

namespace {
std::string Trimmed(std::string v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  // Takes off one pair of matching quotes, after the outer blanks; blanks within the quotes are
  // kept.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

// ADO's Mode, by its number or its names ("Read", "Share Deny None", ...
// joined by "|"): true when it asks for reading only.
bool ModeIsReadOnly(const std::string& value) {
  int mode = 0;
  auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), mode);
  // The whole value must be a number; something like "1x" is read as names instead, where an
  // unknown part adds nothing.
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
  // The two low bits are read and write. "Read|Share Deny None" gives 1 | 16 = 17, and 17 & 3 is
  // 1, so it is read-only; "ReadWrite" gives 3 and is not.
  return (mode & 3) == 1;
}
}  // namespace

// Accepts an ODBC connection text, a plain path or an ADO-style list of key=value pairs. The ODBC
// test comes first, since such a text contains '=' as well.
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
    // The search for ';' starts at the closing quote or brace, so a semicolon inside stays in the
    // value: Data Source="a;b" gives a;b. Without a closing one the value takes the rest of the
    // text.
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
    // Keys are folded, so their case does not matter, and a key given twice takes its last value.
    // Mode can turn reading only on but not off, so the caller's readOnly holds.
    if (key == "data source" || key == "dbq") path = value;
    else if (key == "provider") provider = value;
    else if (key == "driver") driver = value;
    else if (key == "mode" && ModeIsReadOnly(value)) readOnly = true;
    start = end + 1;
  }
  std::string p = FoldName(provider), dr = FoldName(driver);
  std::string source = "DAO.Database";
  // A test for the beginning of the name, so any version of the provider matches. The chosen
  // source is what the errors below report, as programs written for that provider expect it.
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
    // Number and text stay as they were; the source is exchanged for the provider's.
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

// Gives the methods an open SQLite database or throws: ObjectClosed for an empty or closed handle,
// NotSupported for an open ODBC one. Methods that ODBC supports must therefore branch off before
// they call it.
static DbImpl& Need(const std::shared_ptr<DbImpl>& m) {
  if (!m) Throw(err::ObjectClosed);
  m->CheckOpen();
  return *m;
}

void Database::BeginTrans() {
  if (m && m->odbc && !m->closed) return OdbcFacade::BeginTrans(*m);
  DbImpl& d = Need(m);
  // Levels 0 to 4 may still begin, so five can be nested.
  if (d.transLevel >= 5) Throw(err::TooManyTransactions);
  // IMMEDIATE: the write lock is taken at once, so two programs' transactions
  // wait for each other instead of failing on a lock upgrade.
  const char* begin = d.readOnly || d.outside ? "BEGIN" : "BEGIN IMMEDIATE";
  // The first level is a real transaction, the further ones are savepoints named after the level
  // they start from: the second is jet_t1, the third jet_t2.
  d.Run(d.transLevel == 0 ? std::string(begin) : "SAVEPOINT jet_t" + std::to_string(d.transLevel));
  // The epoch changes when an outermost transaction begins and at each Rollback, so a holder of
  // data can tell that a different transaction is in force.
  if (d.transLevel == 0) ++d.transEpoch;
  ++d.transLevel;
}

void Database::BeginReadTrans() {
  if (m && m->odbc && !m->closed) return OdbcFacade::BeginTrans(*m);
  DbImpl& d = Need(m);
  if (d.transLevel > 0) return BeginTrans();
  // A plain BEGIN takes no lock until the first read, which then fixes the state that later reads
  // see. Inside another transaction BeginTrans has set a savepoint instead.
  d.Run("BEGIN");
  ++d.transEpoch;
  ++d.transLevel;
}

void Database::CommitTrans() {
  if (m && m->odbc && !m->closed) return OdbcFacade::CommitTrans(*m);
  DbImpl& d = Need(m);
  if (d.transLevel == 0) Throw(err::CommitWithoutBegin);
  if (d.transLevel == 1) {
    // Stored before COMMIT, so the counters become permanent together with the rows that used
    // their numbers.
    d.SaveAutos();
    d.Run("COMMIT");
  } else {
    // The name is one below the level: at level 3 the savepoint is jet_t2. Run throws on failure
    // before the level is lowered, so Rollback remains possible.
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
  // Rows read within the undone part may no longer hold, and tables or fields made in it are gone,
  // hence the new epoch here and the new schema generation below.
  ++d.transEpoch;
  d.InvalidateSchema();
}

int Database::TransactionLevel() const { return m ? m->transLevel : 0; }

std::uint64_t Database::TransactionEpoch() const { return m ? m->transEpoch : 0; }

bool Database::UseWriteAheadLog() {
  DbImpl& d = Need(m);
  // The journal mode cannot change inside a transaction, and the log's shared memory needs a local
  // file system. False means the file goes on with the journal it has.
  if (d.readOnly || d.outside || d.transLevel > 0 || !LocalFileSystem(d.path)) return false;
  if (!InWriteAheadLog(d.db)) {
    // Another program holding the file keeps its journal for now: nobody
    // waits for a change of journal.
    SetLockWait(d.db, nullptr);
    sqlite3_stmt* s = nullptr;
    // SQLite answers with the mode now in force, not with an error, so the text has to be
    // compared.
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

// For a file nobody else uses while it is being built. The journal is in memory and nothing is
// synced, so Rollback works, but a process killed in the middle of a write leaves no journal to
// undo it.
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
  // A negative cache_size is in KiB. The lower limit of 1 keeps the digits after the minus sign
  // valid: a negative argument would make "--", which begins an SQL comment.
  Need(m).Exec("PRAGMA cache_size=-" + std::to_string(std::max(kibibytes, 1)));
}

std::vector<std::string> Database::TableNames(bool includeSystem) const {
  if (m && m->odbc && !m->closed) return OdbcFacade::TableNames(*m);
  DbImpl& d = Need(m);
  std::vector<std::string> out;
  sqlite3_stmt* s = d.Prepare("SELECT name FROM __jet_table ORDER BY name COLLATE JETTEXT");
  StmtGuard g{s};
  while (sqlite3_step(s) == SQLITE_ROW) out.push_back(Text(s, 0));
  // System tables follow the others in their stored order; they are not sorted in.
  if (includeSystem) out.insert(out.end(), d.systemTables.begin(), d.systemTables.end());
  return out;
}

std::vector<std::string> Database::QueryNames() const { return Need(m).queryNames; }

std::string Database::QuerySql(std::string_view name) const {
  DbImpl& d = Need(m);
  for (auto& [n, sql] : d.querySql)
    if (SameName(n, std::string(name))) return sql;
  // An unknown query gives an empty text, not an error.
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
  // Returns a copy, which the caller may change without touching the cached definition.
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
  // A table in a relation, on either side, cannot go: its triggers and the catalogue row would be
  // left naming a missing table.
  for (auto& r : LoadRelations(d))
    if (SameName(r.table, t->def.name) || SameName(r.foreignTable, t->def.name))
      Throw(3303);
  std::string tn = t->def.name;
  Atomically(d, [&] {
    d.Exec("DROP TABLE " + QuoteId(tn));
    // Takes the table out of the three catalogue tables that name it. SQLite drops the table's own
    // indexes and triggers along with it.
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
      // A new Boolean or Date column must enter the trigger texts, which list the columns.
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
  // Below the limit each field has its own savepoint, so those added before a failing one stay;
  // from 8 on they are added all or none.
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
    // def grows within the loop, so this also catches a name given twice in the same call.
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
  // A field used by an index or, further down, by either side of a relation is refused, so the
  // remaining indexes and relations can be taken over unchanged.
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
  // A table must keep at least one field, the same rule and number as in CreateTableImpl.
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
  // The field is found by its name, so this cannot rename it; the stored spelling is kept. The
  // rebuild puts the rows through the new definition's checks, and one that does not fit undoes
  // the change.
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
  // With nothing to change it returns before AlterField, which saves a rebuild and does not ask
  // for a writable file.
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
  // Built before erase, which invalidates the iterator.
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
  // Takes over the stored spelling of tables and, below, fields, so the catalogue and the trigger
  // texts agree with the table definitions whatever case the caller used.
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
    // The catalogue's form of the pairs, as LoadRelations reads it: Id and HouseId become
    // "Id\tHouseId\n".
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
    // The triggers on the primary table look for children by these fields; without an index each
    // delete or key change there would scan the foreign table.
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
      // Looks for one child whose foreign fields are all filled but match no parent. Finding it
      // throws, and Atomically then takes back the catalogue row, the triggers and the index made
      // above.
      sqlite3_stmt* c = d.Prepare("SELECT 1 FROM " + f->qname + " WHERE " + notNull + " AND NOT EXISTS(SELECT 1 FROM " +
                                  p->qname + " WHERE " + match + ") LIMIT 1");
      StmtGuard g{c};
      if (sqlite3_step(c) == SQLITE_ROW)
        throw JetError(3367, OwnText(Own::kRelationViolated, {rel.foreignTable}));
    }
  });
}

std::vector<RelationDef> Database::Relations() const { return LoadRelations(Need(m)); }

// Writes the database into a new file in the suite's format. Everything goes into a .part file
// first and is renamed at the end, so an unfinished copy does not appear under path.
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
  // -1 copies all pages in one step, which ends in SQLITE_DONE when the copy is complete. A backup
  // that could not start is null and counts as an error.
  int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
  sqlite3_backup_finish(b);
  if (rc == SQLITE_DONE) {
    sqlite3_exec(out, "PRAGMA journal_mode=DELETE; UPDATE __jet_db SET value='' WHERE 0", nullptr, nullptr, nullptr);
  }
  // Closed before the rename or removal, so no connection is left on a file whose name changes.
  sqlite3_close_v2(out);
  if (rc != SQLITE_DONE) {
    fs::remove(tmp, ec);
    throw JetError(err::Reserved, OwnText(Own::kConvert, {d.path, path}));
  }
  fs::rename(tmp, path, ec);
  if (ec) Throw(err::InvalidPath, path);
}

}  // namespace platform::jet
