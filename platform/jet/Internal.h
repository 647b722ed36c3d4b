// Private to platform/jet: the connection, the catalogue cache and the SQL
// translator shared by the .cpp files. Not for other code.
#pragma once

#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/odbc/Odbc.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <atomic>
#include <chrono>
#include <unordered_map>
#include <vector>

namespace platform::jet {

std::string QuoteId(std::string_view name);   // "name" with " doubled
std::string FoldName(std::string_view name);  // case-folded key for maps
// The case rule shared by names (FoldName, SameName) and the text collation.
unsigned FoldCodePoint(unsigned c);
unsigned NextCodePoint(std::string_view s, std::size_t& i);
void AppendUtf8(std::string& out, unsigned c);
// A Windows-1252 byte's code point.
unsigned FromCodePage(unsigned code);
// An index's fields as the catalogue keeps them ("+name\n", "-" descending).
std::vector<IndexField> ParseIndexFields(const std::string& s);
std::string IndexFieldsText(const std::vector<IndexField>& f);
// Text compared in the JETTEXT collation's order (-1, 0, 1).
int CompareJetText(std::string_view a, std::string_view b);
// The subtype a function's result carries when it is a date (an OLE date as
// a real), so a computed column reads back as a Date.
inline constexpr unsigned kDateSubtype = 'D';

struct TableInfo {
  TableDef def;
  std::string qname;        // quoted physical name
  std::string selectList;   // rowid,"a","b",...
  std::string insertSql;    // INSERT INTO t(a,b,...) VALUES(?,?,...)
  // insertSql compiled without the CHECK expressions (owned by the cache).
  sqlite3_stmt* uncheckedInsert = nullptr;
  std::string updateSql;    // UPDATE t SET a=?,b=?,... WHERE rowid=?
  // The same, numbered ?1 ... ?n, ?n+1 the rowid, for a row that holds
  // other values: a row already holding them stays as it is.
  std::string updateChangedSql;
  std::string rowSql;       // SELECT rowid,... FROM t WHERE rowid=?
  std::vector<Value> defaults;  // per field, for AddNew
  bool defaultNow = false;
  int autoCol = -1;
  void* autoSlot = nullptr;  // DbImpl::Auto of this table, once looked up
  int Find(std::string_view field) const;  // -1 when missing
};

// A connection's wait for another program's lock, as Database.h's LockWait
// tells; `state` outlives the connection's use.
inline constexpr int kLockWaitMs = 10000;
struct LockWaitState {
  std::string path;
  int limitMs = kLockWaitMs;
  std::chrono::steady_clock::time_point start;
  std::string holder;
};
void SetLockWait(sqlite3* db, LockWaitState* state);
// The case of a failure SQLite reported, from its extended result code and
// the system's errno (the user left a wait: kCancelled).
FailCase CaseOfSqlite(sqlite3* db, int ext);

// Back to the rollback journal when this is the file's last connection.
void LeaveWriteAheadLog(sqlite3* db);

inline std::uint64_t NewSchemaGeneration() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

struct DbImpl {
  sqlite3* db = nullptr;
  std::string path;
  bool readOnly = false;
  bool outside = false;
  bool closed = true;
  bool locked = false;            // holds a user of the process's file lock
  // The text indexes are in SQLite's NOCASE order (false for a file from
  // before the `collation=nocase` marker opened read-only).
  bool nocaseIndexes = true;
  std::uint64_t dev = 0, ino = 0;  // the file SQLite opened
  std::string locale;
  int options = 0;
  int transLevel = 0;
  // New at each outermost begin and at each rollback, of any level.
  std::uint64_t transEpoch = 0;
  std::uint64_t changes = 0;  // bumped on every write through this connection
  // Unique among every connection of the process; new whenever `tables` is dropped.
  std::uint64_t schemaGeneration = NewSchemaGeneration();
  std::unordered_map<std::string, sqlite3_stmt*> cache;
  std::map<std::string, std::shared_ptr<TableInfo>> tables;  // by folded name
  struct Auto {
    std::int64_t next = 0;
    unsigned dataVersion = 0;
    bool valid = false;
    // False once a rollback undid the rows that took the numbers: the
    // session still skips them, but the close does not write them.
    bool durable = true;
  };
  std::unordered_map<std::string, Auto> autos;
  std::vector<std::string> queryNames;
  std::map<std::string, std::string> querySql;  // saved queries' Jet SQL (outside files)
  std::vector<std::string> systemTables;
  // Outside files: the open file, and the tables whose rows are not read yet.
  std::shared_ptr<struct OutsideFile> outsideFile;
  std::vector<std::string> rowsPending;
  // An ADO connection that is not a Jet file: everything goes to ODBC.
  std::shared_ptr<platform::odbc::Connection> odbc;
  LockWaitState wait;

  ~DbImpl();
  void Shutdown();
  sqlite3_stmt* Prepare(const std::string& sql);  // cached; the caller resets
  void Exec(const std::string& sql);
  // One statement through the cache (transaction control on hot paths).
  void Run(const std::string& sql);
  [[noreturn]] void Fail(int rc, std::string_view context = {});
  void CheckOpen() const;
  void CheckWritable() const;
  std::shared_ptr<TableInfo> FindTable(std::string_view name);
  std::shared_ptr<TableInfo> Table(std::string_view name);  // 3078 when missing
  // Folded names of the text and memo fields of every table (by schemaGeneration).
  const std::set<std::string>& TextFieldNames();
  std::set<std::string> textFields;
  std::uint64_t textFieldsGeneration = 0;
  void InvalidateSchema();
  std::int64_t NextAuto(TableInfo& t);
  void NoteAuto(TableInfo& t, std::int64_t used);
  // Under the write lock: the proposed number if still free, else the next; stored with the row.
  std::int64_t ConfirmAuto(TableInfo& t, std::int64_t proposed);
  void KeepAutoMark(TableInfo& t);  // loads the counter so the session remembers it
  void SaveAutos(bool closing = false);
  unsigned DataVersion();
};

// Resets a statement when leaving scope.
struct StmtGuard {
  sqlite3_stmt* s;
  ~StmtGuard() { if (s) { sqlite3_reset(s); sqlite3_clear_bindings(s); } }
};

void RegisterFunctions(sqlite3* db);
// Round, DateAdd, DateDiff, Chr, Asc, String, Switch, StrComp (JetFunctions.cpp).
void RegisterJetMoreFunctions(sqlite3* db);
void BindValue(sqlite3_stmt* s, int idx, const Value& v);
Value ColumnValue(sqlite3_stmt* s, int col, FieldType type);
// The same from a value (a function's argument or a column's value).
Value StoredValue(sqlite3_value* v, FieldType type);
// The function a table-type walk reads its rows through (Recordset.cpp).
void RegisterRowSink(sqlite3* db);
FieldType TypeOfColumn(sqlite3_stmt* s, int col);
// Converts a value for storage in the field (Jet's conversions and checks:
// 3163 text too long, 3349 numeric overflow, 3421 conversion error).
Value ToStorage(const FieldDef& f, const Value& v);
// Text length in characters (UTF-8).
std::size_t CharCount(std::string_view s);

// One registry of open database files per process. Closing any descriptor
// of a file drops every POSIX lock the process holds on it (SQLite's
// included), so the layer keeps a single descriptor per file, shared by all
// handles, and closes it only when the last one is gone.
// Shared: 3045 while a compaction holds the file. Exclusive: 3045 while any
// handle (this or another program) has it open.
bool LockFile(const std::string& path, bool exclusive, std::uint64_t& dev, std::uint64_t& ino);
void UnlockFile(std::uint64_t dev, std::uint64_t ino);
// True when (dev, ino) is the file now at path.
bool SameFileAt(const std::string& path, std::uint64_t dev, std::uint64_t ino);
// True while a handle of this process has the file at path open.
bool OpenInProcess(const std::string& path);
// Test hook: called at each step of a compaction, with the step's name.
extern void (*g_compactStep)(const char* step);
// Called from inside a running integrity check, a few times a second; tests
// commit from another program there.
extern void (*g_checkStep)();

// --- shared by the database object, its compaction, check and repair -------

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
// SQLite's savepoint and statement journals written and read in pieces its
// unix file layer can take; set once, before SQLite starts.
void UseJournalsInPieces();
// A column's text (empty for Null).
std::string Text(sqlite3_stmt* s, int i);
// Runs one statement with its texts bound, never spliced.
void ExecBound(DbImpl& d, const std::string& sql, std::initializer_list<std::string_view> texts);
// Whether the connection's file is in its write-ahead log.
bool InWriteAheadLog(sqlite3* db);
// Calls g_compactStep when set.
void CompactStep(const char* step);
// A Jet index's name in the file: the table's name and the index's.
std::string PhysIndexName(const std::string& table, const std::string& index);
// The CREATE TABLE statement of a definition, under `physName`.
std::string CreateTableSql(const TableDef& def, const std::string& physName);
// The catalogue's tables, as every file has them (a repair makes them so
// again where damage garbled their statements): name, statement.
extern const std::pair<const char*, const char*> kCatalogueTables[5];
// The column names a CREATE TABLE statement makes (none when it does not run).
std::vector<std::string> ColumnsOf(const std::string& createTable);
// The URI that opens `path` read-only as immutable: no locks taken, nothing
// written beside it.
std::string ImmutableUri(const std::string& path);
// The file a path names: a symbolic link's target, so that a compaction or
// a repair replaces the survey itself and leaves the link a link.
std::string LinkTarget(const std::string& path);

// --- ODBC connections behind the ADO facade ----------------------------------

struct OdbcFacade {
  // The ODBC text an ADO connection text goes to: "" for a Jet file (a path,
  // the Jet and ACE providers, the Access driver). The older tools' workspace
  // form "ODBC;..." loses its prefix and its empty keys; an OLE DB string for
  // SQL Server maps to FreeTDS. Integrated security and other providers throw.
  static std::string TextFor(std::string_view ado);
  static std::shared_ptr<DbImpl> Open(const std::string& odbcText, bool readOnly);
  static long Execute(DbImpl& d, std::string_view sql, const std::vector<Value>& params);
  static Recordset ExecuteConnection(const std::shared_ptr<DbImpl>& d, std::string_view sql, long* affected,
                                     const std::vector<Value>& params);
  static Recordset OpenRecordset(const std::shared_ptr<DbImpl>& d, std::string_view nameOrSql, int type,
                                 const std::vector<Value>& params);
  static void BeginTrans(DbImpl& d);
  static void CommitTrans(DbImpl& d);
  static void Rollback(DbImpl& d);
  static std::vector<std::string> TableNames(DbImpl& d);
  [[noreturn]] static void Raise(const platform::odbc::Error& e);
};

// --- Jet SQL --------------------------------------------------------------

struct Translated {
  std::string sql;
  bool isSelect = false;
  bool singleTable = false;      // SELECT ... FROM one table, no join/group/distinct/union
  std::string table;             // that table
  std::size_t selectListPos = 0; // where the select list starts in sql
  // INSERT ... SELECT leaving out the counter: numbers from counterStart on.
  std::shared_ptr<TableInfo> counterTable;
  std::int64_t counterStart = 0;
};
// With d, an INSERT ... VALUES that leaves out a table's counter gets the
// next number, as Jet assigns it.
Translated TranslateJetSql(std::string_view jet, DbImpl* d = nullptr);
// Filter and sort texts of ADO recordsets, translated alone; with d, their
// text fields compare and sort by Jet's rules.
std::string TranslateExpression(std::string_view jet, DbImpl* d = nullptr);
// A text field's name as a key, a condition or a sort term: compared under
// JETTEXT (the schema's NOCASE is SQLite's own).
std::string JetKeyExpr(const FieldDef& f);
// Texts equal to `key` by Jet's rule differ from it only in case and
// accents: they start with one of the spellings of its leading letters that
// the rule makes equal (ASCII ones as NOCASE folds them; of the others, those
// among the first three letters, at most `letters` of them). Each spelling's NOCASE range [lo, hi) holds those that start with
// it (hi empty: every text); an index serves each range.
struct TextPrefixRange { std::string lo, hi; };
std::vector<TextPrefixRange> TextKeyRanges(std::string_view key, int letters);
// As many of a key's non-ASCII leading letters as a lookup spells out, and as
// a bound parameter's ranges take (one letter: at most its case pair).
constexpr int kKeyLetters = 3;
constexpr int kParamKeyLetters = 1;

// How the user's locale writes numbers and truth words, as Format's named
// formats (Currency, Standard, Yes/No ...) print them.
struct NumberLocale {
  std::string decimal = ".", group = ",";
  std::string currency = "$", monDecimal = ".", monGroup = ",";
  bool currencyFirst = true, currencySpace = false;
  int currencyDigits = 2;
  bool negativeInParens = false;
  std::string yes = "Yes", no = "No", truth = "True", falsity = "False", on = "On", off = "Off";
  // Dates: the names, the short date's order and separator, the clock.
  std::string months[12] = {"January", "February", "March", "April", "May", "June", "July",
                            "August", "September", "October", "November", "December"};
  std::string shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::string shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::string shortDate = "mm/dd/yyyy";  // in Format's own letters
  bool dayFirst = false;
  bool twelveHours = false;              // the long time on a 12-hour clock
  std::string am = "AM", pm = "PM";
};
// name "" is the user's locale, from the environment (LC_ALL, LC_NUMERIC,
// LC_MONETARY, LANG), whatever the process has set.
NumberLocale NumberLocaleOf(const std::string& name);
// Format(v, f) for a number: the named formats and the number patterns.
std::string FormatJetNumber(double v, const std::string& format, const NumberLocale& loc);
// Format(d, f) for a date: the named date and time formats and the patterns.
std::string FormatJetDate(double days, const std::string& format, const NumberLocale& loc);

struct DdlOp {
  enum Kind { None, CreateTable, AddColumn, AlterColumn, DropColumn, AddConstraint,
              DropConstraint, CreateIndex, DropIndex, DropTable } kind = None;
  std::string table;
  std::string name;
  TableDef def;
  FieldDef field;
  std::vector<IndexDef> indexes;
  std::vector<RelationDef> relations;
};
// False when the text is not DDL; throws Jet's syntax errors for bad DDL.
bool ParseJetDdl(std::string_view jet, DdlOp& op);

// --- outside Jet files (mdbtools) -------------------------------------------
// Loads the file's tables, fields, indexes and rows into the in-memory db.
// Loads the file's tables, fields, indexes and saved queries; rows are read
// on a table's first use.
void LoadOutsideJet(DbImpl& d, const std::string& path);
// Reads the rows of the named tables not read yet (every table with none
// named); a table not read whole throws naming file and table.
void LoadOutsideRows(DbImpl& d, const std::vector<std::string>& tables, bool all = false);
// The tables a translated statement reads get their rows first.
void LoadOutsideRowsFor(DbImpl& d, const std::string& sql);

// The schema operations, shared with the loader.
void CreateTableImpl(DbImpl& d, const TableDef& def, bool checkNames);
void CreateIndexImpl(DbImpl& d, std::string_view table, const IndexDef& index);
void InitCatalogue(DbImpl& d, std::string_view locale, int options);

}  // namespace platform::jet
