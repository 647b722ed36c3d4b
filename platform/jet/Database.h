// A database file of the suite: our own SQLite format read-write, or an
// outside Jet/ACE file (.mdb, .accdb, a .qes made on Windows) read-only
// through mdbtools. What the Parts call of DAO's Database and ADO's Connection.
#pragma once

#include "platform/jet/Recordset.h"
#include "platform/jet/Schema.h"
#include "platform/jet/Value.h"

#include <cstdint>
#include <atomic>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::jet {

struct DbImpl;
class JetError;

// Execute options.
inline constexpr int dbFailOnError = 128;

class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = default;             // a handle: copies share the connection
  Database& operator=(const Database&) = default;

  // Creates a new database and leaves it open read-write. The locale text
  // (";LANGID=0x0409;CP=1252;COUNTRY=0") and the options (0, dbVersion30,
  // dbVersion40) are kept in the catalogue; every format gives our format.
  // A file already at the path fails with 3204 "Database already exists.".
  static Database Create(const std::string& path, std::string_view locale = dbLangGeneral,
                         int options = 0);
  // Opens shared (never exclusive). A real Jet/ACE file is recognised by its
  // header and opened read-only through mdbtools whatever readOnly says.
  static Database Open(const std::string& path, bool readOnly = false);
  // ADO-style: "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;..." (or
  // "Driver={Microsoft Access Driver (*.mdb)};dbq=<path>") or a plain path
  // open the file; any other text opens an ODBC connection (see OdbcText):
  // its statements are the server's SQL, passed unchanged, with bound values;
  // its recordsets are read-only (forward-only, or every row fetched at
  // open); Path() is the connection text with its passwords hidden.
  static Database OpenConnection(std::string_view connection, bool readOnly = false);
  // The ODBC text a connection text opens ("" for a Jet file): ODBC texts
  // unchanged, the older tools' "ODBC;..." workspace form without its prefix
  // and empty keys, MSDASQL without its provider, SQLOLEDB / SQLNCLI /
  // MSOLEDBSQL mapped to FreeTDS. Integrated security (a login is needed)
  // and unknown providers (3706, naming them) throw.
  static std::string OdbcText(std::string_view connection);
  bool IsOdbc() const;

  bool IsOpen() const;
  // Closes the database; a pending transaction is rolled back.
  void Close();
  const std::string& Path() const;
  bool IsReadOnly() const;
  bool IsOutsideJet() const;        // read through mdbtools
  std::string Locale() const;       // as given at creation
  int CreationOptions() const;      // as given at creation (0, 32, 64)

  // Transactions (nested up to 5 levels, as Jet allows).
  // A transaction for reads only: deferred, so it takes no write lock; its
  // reads see one state of the file (SQLite's shared lock, or the log's
  // snapshot, from the first read to the end). End it with Rollback or
  // CommitTrans; a write inside it may fail with the file locked.
  void BeginReadTrans();
  void BeginTrans();
  void CommitTrans();
  void Rollback();
  int TransactionLevel() const;
  // Changes at each outermost begin and at each rollback: what a caller
  // wrote under the same epoch is still in the open transaction.
  std::uint64_t TransactionEpoch() const;
  // Commits go to a write-ahead log synced at each commit: one sync a commit
  // instead of the rollback journal's several, and a committed transaction
  // survives a power loss. Other connections to the file follow (SQLite
  // sees the mode in the file) and sync each commit too. The file goes back
  // to the rollback journal, the log merged and removed, when its last
  // connection closes. False (nothing changed) on a network file system, a
  // read-only or outside file, or inside a transaction.
  bool UseWriteAheadLog();
  // For a file being built that nothing else opens before it is complete
  // (a failed build is thrown away): the rollback journal kept in memory and
  // no sync, so each page is written once. False (nothing changed) inside a
  // transaction or on a read-only or outside file.
  bool UseUnsharedBuild();
  // Reads through the page cache alone, the file not mapped into memory: a
  // scan of the whole file then keeps the process's memory to the cache's
  // size whatever the file's.
  void ReadThroughCache();
  // The page cache kept to `kibibytes` (16 MB otherwise). A file written
  // row after row at its end touches each page once: a large cache only
  // keeps pages that are never read again, and fills with the file.
  void LimitPageCache(int kibibytes);

  // Schema. Names are matched without case, as Jet does.
  std::vector<std::string> TableNames(bool includeSystem = false) const;
  std::vector<std::string> QueryNames() const;   // saved queries (outside files)
  // The Jet SQL of a saved select query, rebuilt from the file; "" if unknown.
  std::string QuerySql(std::string_view name) const;
  bool TableExists(std::string_view name) const;
  TableDef GetTableDef(std::string_view name) const;  // 3265 when missing
  void CreateTable(const TableDef& def);
  void DeleteTable(std::string_view name);
  // Adds the field at once; existing rows hold Null (or nothing else) in it.
  void AddField(std::string_view table, const FieldDef& field);
  // The same for several fields of one table, in their order.
  void AddFields(std::string_view table, const std::vector<FieldDef>& fields);
  void DeleteField(std::string_view table, std::string_view field);
  // Changes a field's type, size, required, zero-length or default.
  void AlterField(std::string_view table, const FieldDef& field);
  void SetAllowZeroLength(std::string_view table, std::string_view field, bool allow);
  void CreateIndex(std::string_view table, const IndexDef& index);
  void DeleteIndex(std::string_view table, std::string_view index);
  void CreateRelation(const RelationDef& relation);
  std::vector<RelationDef> Relations() const;

  // Runs a Jet SQL action statement (DML or DDL); '?' markers take params.
  // Returns the records affected. A SELECT fails with 3065.
  long Execute(std::string_view jetSql, int options = 0, const std::vector<Value>& params = {});
  // ADO's Connection.Execute: a row-returning statement gives a forward-only
  // recordset; any other runs (all or nothing) and gives a closed recordset,
  // with the records affected in *affected.
  Recordset ExecuteConnection(std::string_view sql, long* affected = nullptr,
                              const std::vector<Value>& params = {});
  // A table name (or "[name]") gives a table-type recordset by default;
  // SQL gives a dynaset. type: dbOpenTable, dbOpenDynaset, dbOpenSnapshot,
  // dbOpenForwardOnly, or 0 for that default.
  Recordset OpenRecordset(std::string_view nameOrSql, int type = 0,
                          const std::vector<Value>& params = {});

  // Copies this database (own or outside) into a new file of our format.
  void ConvertTo(const std::string& path) const;

  // Compacts src into dst (which must not exist), atomically: dst appears
  // whole or not at all, src is untouched. Fails with 3045 while another
  // program (or another Database object) holds src open.
  static void Compact(const std::string& src, const std::string& dst,
                      std::string_view locale = dbLangGeneral, int options = 0);
  // Compacts in place: the old file stays whole until the new one replaces it.
  static void CompactInPlace(const std::string& path);
  // Checks the file and rebuilds it in place when the check finds damage:
  // what can be read goes, with the catalogue, into a new file that
  // atomically replaces the damaged one. Returns the tables that lost rows
  // (empty when nothing was lost). When nothing can be read it fails with
  // the engine's text and leaves the file as it was.
  static std::vector<std::string> Repair(const std::string& path);
  // The same, telling per table that lost rows what it kept and lost. The
  // rows are read by rowid ranges past each damaged page; the lost rows are
  // those the table's indexes still name, and `lostKeys` their values of
  // `keyField` (an interview's number, say) where an index holds it.
  struct RepairedTable {
    std::string table;
    std::int64_t kept = 0;
    std::int64_t lost = -1;  // -1: rows were lost but no index says how many
    // Rows read that the new file could not take: damaged values breaking
    // the table's rules, or a unique key or rowid repeating another row's.
    std::int64_t refused = 0;
    std::vector<std::string> lostKeys;
    // Whole records whose row number another record held, kept under a new
    // one; texts that were not UTF-8, kept read as Windows-1252.
    std::int64_t moved = 0;
    std::int64_t recoded = 0;
  };
  // keepAs, when given (a path that must not exist), receives the damaged
  // file as it was, byte for byte, when the repaired one takes its place.
  static std::vector<RepairedTable> RepairReporting(const std::string& path,
                                                    std::string_view keyField = {},
                                                    const std::string& keepAs = {});
  // SQLite's integrity check of one of our files: "" when whole, else the
  // engine's first finding. Fails like Open on a file it cannot read.
  // `quick`: SQLite's quick check (the indexes' contents not compared).
  // `stop`, when given and set, ends the check at once: "" (nothing found).
  static std::string CheckIntegrity(const std::string& path, bool quick = false,
                                    const std::atomic<bool>* stop = nullptr);
  // The quick check of a file other programs may be writing: its pages are
  // read without SQLite's locks, so no writer waits on it; a finding (which
  // a page caught mid-write can give) stands only once SQLite's own check,
  // with its lock, confirms it. `stop` as above.
  static std::string CheckIntegrityBeside(const std::string& path, const std::atomic<bool>* stop = nullptr);
  // The full check of a file other programs may be writing, read from a copy
  // made in a moment under SQLite's read lock: writers wait for the copy
  // alone. A file whose header SQLite cannot read, or one in its log, is
  // checked where it is.
  static std::string CheckIntegrityOfCopy(const std::string& path);
  // Compaction that repairs: the check runs first and a damaged file is
  // repaired (returning the tables that lost rows, as Repair), then
  // compacted, then checked again; a file still damaged fails with 3049
  // naming the finding, never passing for repaired.
  // `progress`, when given, is told every few tens of milliseconds what
  // the work reads; its false stops the work until the repaired file
  // replaces the damaged one (the file as it was, the work file removed,
  // a JetError of the case kCancelled). After that point it runs to its end.
  struct RepairProgress {
    std::string table;  // the table read, empty for the file's check or compaction
    bool compacting = false;
    std::int64_t pagesRead = 0;  // over the whole work, growing
    std::int64_t pages = 0;      // the file's pages
    std::int64_t expected = 0;   // the reads the work is expected to take
    bool stoppable = true;       // false once the work runs to its end
  };
  using RepairProgressHook = std::function<bool(const RepairProgress&)>;
  // `ask`, when given, is asked once the first check ends with damage
  // (`finding`) or fails (`failure`, the finding empty): true repairs the
  // damage or lets the failure stand as thrown; false ends the work with
  // nothing written, as a stop does (kCancelled). Without it, damage is
  // repaired and a failure thrown.
  using RepairQuestion = std::function<bool(const std::string& finding, const JetError* failure)>;
  static std::vector<std::string> RepairAndCompact(const std::string& path);
  static std::vector<RepairedTable> RepairAndCompactReporting(const std::string& path,
                                                              std::string_view keyField = {},
                                                              const std::string& keepAs = {},
                                                              const RepairProgressHook& progress = {},
                                                              const RepairQuestion& ask = {});
  // Copies a database file, open or not, into dst (which must not exist):
  // our format through SQLite (a consistent state, and no descriptor of the
  // file opened beside SQLite's), an outside Jet file byte for byte. dst
  // appears whole or not at all.
  static void CopyFile(const std::string& src, const std::string& dst);
  // True when the file's first bytes are those of a Jet/ACE database.
  static bool IsJetFile(const std::string& path);

  // For the layer itself and its benchmark.
  DbImpl* Impl() const { return m.get(); }

 private:
  friend class Engine;
  explicit Database(std::shared_ptr<DbImpl> impl);
  std::shared_ptr<DbImpl> m;
};

// A DAO workspace: the databases opened through it share its transactions
// (BeginTrans/CommitTrans/Rollback apply to each writable one); closing it
// rolls back what is pending and closes them.
class Workspace {
 public:
  // A path, or the older tools' ODBC form "ODBC;DATABASE=;UID=;PWD=;<source>".
  Database OpenDatabase(const std::string& path, bool readOnly = false);
  Database CreateDatabase(const std::string& path, std::string_view locale = dbLangGeneral,
                          int options = 0);
  void Add(const Database& db) { m_dbs.push_back(db); }
  void BeginTrans();
  void CommitTrans();
  void Rollback();
  void Close();
  const std::vector<Database>& Databases() const { return m_dbs; }

 private:
  std::vector<Database> m_dbs;
};

// The engine's default workspace: every database this program has open,
// whoever opened it. CloseAll rolls back what is pending and closes them,
// and with them their recordsets (which then give 3420).
class Engine {
 public:
  static std::vector<Database> Databases();  // in opening order
  static void CloseAll();
};

// A wait for another program's lock on a file (a statement that cannot read
// or write yet). The layer waits up to `limitMs`, then fails with the case
// kHeld; the hook, when set, is called about every 20 ms of the wait, on the
// waiting thread, and ends the wait early by returning false (the operation
// then fails with kCancelled, having written nothing). Its last call, once
// `elapsedMs` reached `limitMs`, tells it the wait ends by the limit.
struct LockWait {
  std::string path;
  std::string holder;  // as the suite's lock file beside the file names it; may be empty
  int elapsedMs = 0;
  int limitMs = 0;
};
using LockWaitHook = std::function<bool(const LockWait&)>;
// Sets the hook for the whole process; returns the one it replaces.
LockWaitHook SetLockWaitHook(LockWaitHook hook);
// Whether this user may change the file at `path`: the file and its folder
// (where the journal goes) writable, not immutable, not on a read-only medium.
bool CanWriteFile(const std::string& path);
// Who holds `path`, as the lock file the suite's programs keep beside it
// names itself ("duvodi", "window" ...); empty when it names none.
std::string LockFileHolder(const std::string& path);

// Holds an existing file while a whole new one is moved over it (an import
// into a survey's name): our programs' lock, exclusive, and SQLite's write
// lock, waited for as any write, so no other program's commit goes to the
// file being replaced. Throws JetError: FileInUse while one of our programs
// (this one too, a window's tab) has it open; 3218 (held, or the wait left)
// while another client writes. Released when it goes, after the move.
class ReplacementHold {
 public:
  explicit ReplacementHold(const std::string& path);
  ~ReplacementHold();
  ReplacementHold(const ReplacementHold&) = delete;
  ReplacementHold& operator=(const ReplacementHold&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

// Our programs' shared lock on a file for as long as the object lives (the
// survey of a window's tab): meanwhile a compaction, a repair or an import
// that replaces the file, by this program or another of ours, is refused as
// FileInUse, while opens, reads and writes go on. Holds nothing for a file
// that is missing or that one of ours holds alone.
class OpenFileHold {
 public:
  explicit OpenFileHold(const std::string& path);
  ~OpenFileHold();
  OpenFileHold(const OpenFileHold&) = delete;
  OpenFileHold& operator=(const OpenFileHold&) = delete;
  bool Held() const { return m_held; }

 private:
  std::uint64_t m_dev = 0, m_ino = 0;
  bool m_held = false;
};

// Names and literals for statements built by code: a name is checked (Jet's
// rules: 1-64 characters, no . ! ` [ ] or control characters, no leading
// blank) and bracketed, else 3125; text is quoted with quotes doubled.
bool IsValidName(std::string_view name);
std::string Bracket(std::string_view name);
std::string SqlQuote(std::string_view text);

}  // namespace platform::jet
