// Inserts and seeks 1,000,000 rows through table-type recordsets of
// platform/jet, against plain SQLite with prepared statements on the same
// schema (a rowid table with a unique index on the key). Run on demand:
//   build/bench/jet/bench_jet [--size=ROWS] [--auto-rows=N] [--texts=N]
// It also seeks other-specify texts by a (question, text) index and counts
// rows by a text comparison (Sum(IIf(...)) beside SQLite's sum(CASE ...)).
#include "BenchSize.h"
#include "platform/jet/Database.h"
#include "platform/jet/Internal.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace platform::jet;

namespace {

// Shared by the inserts, seeks and scans, and replaced by --size in main. Files kept from an
// earlier run must hold this many rows, or the seeks and the layer's scans report an error.
long g_rows = 1000000;
long g_autoRows = 5000;  // AddNew outside a transaction: one commit (and fsync) a row

// NUV_BENCH_DIR keeps the files between runs (to time a scan alone, with its
// peak memory, after a run that made them).
std::string Folder() {
  // An empty variable counts as unset. Both results end in a slash because callers append a bare
  // file name, and the process id keeps parallel runs apart while staying the same for every call
  // within one run.
  if (const char* keep = std::getenv("NUV_BENCH_DIR"); keep && *keep) return std::string(keep) + "/";
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/nuv_bench_jet_" + std::to_string(::getpid()) + "/";
}

std::string JetPath() { return Folder() + "layer.qes"; }
std::string SqlitePath() { return Folder() + "plain.sqlite"; }

// The i-th key of a pseudo-random walk over 1..n (n is not a multiple of 7919).
long Key(long i) { return (i * 7919L) % g_rows + 1; }

// The text is "name " and up to 20 characters of number, which fits the 32 bytes with its
// terminator.
std::string Name(long i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "name %ld", i);
  return buf;
}

// Times the creation of the file and table as well as the rows, starting from no file at each
// iteration. The file stays behind for JetSeek, both layer scans and JetSumIIf, so these need this
// benchmark to have run first, or a kept folder.
void JetInsert(benchmark::State& state) {
  for (auto _ : state) {
    std::filesystem::remove(JetPath());
    Database db = Database::Create(JetPath());
    TableDef t;
    t.name = "Rows";
    // The counter is field 0 and the loop below never sets it: the seeks rely on it numbering the
    // rows 1 to g_rows.
    t.AddField("Id", FieldType::Long, 4, dbAutoIncrField);
    t.AddField("Code", FieldType::Long);
    t.AddField("Name", FieldType::Text, 50);
    t.AddField("Value", FieldType::Double);
    t.indexes.push_back(IndexDef("PrimaryKey", {{"Id"}}, true));
    db.CreateTable(t);
    Recordset rs = db.OpenRecordset("Rows");
    // One transaction covers all the rows; JetAddNewOutside measures the same calls without it.
    db.BeginTrans();
    for (long i = 1; i <= g_rows; ++i) {
      rs.AddNew();
      rs.SetField(1, Value::Long(static_cast<std::int32_t>(i % 1000)));
      rs.SetField(2, Value::Text(Name(i)));
      rs.SetField(3, Value::Double(i * 0.5));
      rs.Update();
    }
    db.CommitTrans();
  }
  state.SetItemsProcessed(state.iterations() * g_rows);
}

// Runs every statement in the string, one after the other. A failure ends the process, so callers
// need no check of their own; the message is not freed because the process exits.
void Exec(sqlite3* db, const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, msg ? msg : "?");
    std::exit(1);
  }
}

// The peer of JetInsert: same columns, same values and one transaction. It leaves the plain file
// that SqliteSeek, SqliteScan and SqliteSumCase open.
void SqliteInsert(benchmark::State& state) {
  for (auto _ : state) {
    std::filesystem::remove(SqlitePath());
    sqlite3* db = nullptr;
    // NOMUTEX drops the connection's own locking, which is fine as long as one thread uses it.
    sqlite3_open_v2(SqlitePath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A negative cache_size is in KiB, so -16000 is about 16 MB; the mapping is limited to 256 MB.
    // Both are settings of the connection, so each benchmark that opens the file has to give them
    // again.
    Exec(db, "PRAGMA synchronous=NORMAL; PRAGMA cache_size=-16000; PRAGMA mmap_size=268435456");
    Exec(db, "CREATE TABLE Rows(Id INTEGER NOT NULL, Code INTEGER, Name TEXT, Value REAL)");
    // Id is not declared as the primary key, so it is no alias of the rowid: a lookup by Id goes
    // through this index and then to the row.
    Exec(db, "CREATE UNIQUE INDEX RowsId ON Rows(Id)");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Rows(Id,Code,Name,Value) VALUES(?,?,?,?)", -1, &ins, nullptr);
    Exec(db, "BEGIN");
    for (long i = 1; i <= g_rows; ++i) {
      // SQLITE_STATIC below makes SQLite keep the pointer instead of copying the text, so this
      // string must live until the step has run.
      std::string name = Name(i);
      sqlite3_bind_int64(ins, 1, i);
      sqlite3_bind_int64(ins, 2, i % 1000);
      sqlite3_bind_text(ins, 3, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      sqlite3_bind_double(ins, 4, i * 0.5);
      if (sqlite3_step(ins) != SQLITE_DONE) std::exit(1);
      // The statement must be reset before the next round, as binding to one that has been stepped
      // and not reset fails.
      sqlite3_reset(ins);
    }
    Exec(db, "COMMIT");
    // The statement goes before the connection: sqlite3_close refuses to close while a prepared
    // statement remains.
    sqlite3_finalize(ins);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * g_rows);
}

// Looks up every row once in a scattered order, by the counter's index. Opening the file and
// choosing the index lie outside the timed loop.
void JetSeek(benchmark::State& state) {
  Database db = Database::Open(JetPath());
  Recordset rs = db.OpenRecordset("Rows");
  rs.SetIndex("PrimaryKey");
  // With a transaction open the file lock is taken once, not at each seek.
  bool inTransaction = state.range(0) != 0;
  if (inTransaction) db.BeginTrans();
  long found = 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    for (long i = 0; i < g_rows; ++i) {
      // The keys are 1, 7920, 15839 and so on, wrapping at g_rows: with 1,000,000 rows, i = 127
      // gives 1,005,713 % 1,000,000 + 1 = 5714. As 7919 is prime, each id comes up once per
      // iteration unless g_rows is a multiple of it.
      Value key = Value::Long(static_cast<std::int32_t>(Key(i)));
      if (rs.Seek("=", &key, 1)) {
        ++found;
        // The total length goes to DoNotOptimize at the end, so the compiler cannot drop the
        // reading of the name.
        chars += rs.GetField(2).RawText().size();
      }
    }
  }
  if (inTransaction) db.CommitTrans();
  // Every key exists, so one miss is enough to mark the run as failed, for instance when a kept
  // file has fewer rows than --size.
  if (found != state.iterations() * g_rows) state.SkipWithError("a seek found nothing");
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(state.iterations() * g_rows);
}

// Same keys and same two transaction modes as JetSeek, so the two times can be set side by side.
void SqliteSeek(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(SqlitePath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  Exec(db, "PRAGMA cache_size=-16000; PRAGMA mmap_size=268435456");
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid,Id,Code,Name,Value FROM Rows WHERE Id=? LIMIT 1", -1, &sel, nullptr);
  bool inTransaction = state.range(0) != 0;
  // With argument 0 there is no BEGIN, and each lookup opens and ends a read transaction of its
  // own.
  if (inTransaction) Exec(db, "BEGIN");
  long found = 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    for (long i = 0; i < g_rows; ++i) {
      sqlite3_bind_int64(sel, 1, Key(i));
      if (sqlite3_step(sel) == SQLITE_ROW) {
        ++found;
        // Read the row as the recordset does: every column.
        benchmark::DoNotOptimize(sqlite3_column_int64(sel, 0));
        benchmark::DoNotOptimize(sqlite3_column_int64(sel, 1));
        benchmark::DoNotOptimize(sqlite3_column_int64(sel, 2));
        // Copied into a string because SQLite's pointer is valid only until the statement is
        // stepped or reset; it also makes this side pay for a string.
        std::string name(reinterpret_cast<const char*>(sqlite3_column_text(sel, 3)),
                         static_cast<std::size_t>(sqlite3_column_bytes(sel, 3)));
        chars += name.size();
        benchmark::DoNotOptimize(sqlite3_column_double(sel, 4));
      }
      // Besides allowing the next bind, the reset ends the lookup's implicit read transaction,
      // which releases the file lock when no BEGIN is open.
      sqlite3_reset(sel);
    }
  }
  if (found != state.iterations() * g_rows) state.SkipWithError("a seek found nothing");
  benchmark::DoNotOptimize(chars);
  if (inTransaction) Exec(db, "COMMIT");
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * g_rows);
}

// AddNew with a counter, each row on its own (outside a transaction).
void JetAddNewOutside(benchmark::State& state) {
  // Uses its own file and the smaller g_autoRows, and leaves the million-row files alone. There is
  // no BeginTrans, so each Update stands alone.
  for (auto _ : state) {
    std::string path = Folder() + "auto.qes";
    std::filesystem::remove(path);
    Database db = Database::Create(path);
    TableDef t;
    t.name = "Auto";
    t.AddField("Id", FieldType::Long, 4, dbAutoIncrField);
    t.AddField("Name", FieldType::Text, 50);
    t.indexes.push_back(IndexDef("PrimaryKey", {{"Id"}}, true));
    db.CreateTable(t);
    Recordset rs = db.OpenRecordset("Auto");
    for (long i = 1; i <= g_autoRows; ++i) {
      rs.AddNew();
      rs.SetField(1, Value::Text(Name(i)));
      rs.Update();
    }
  }
  state.SetItemsProcessed(state.iterations() * g_autoRows);
}

// With no BEGIN, each step commits by itself. Here Id is INTEGER PRIMARY KEY, hence the rowid
// itself: SQLite numbers the rows and has no second index to maintain.
void SqliteInsertOutside(benchmark::State& state) {
  for (auto _ : state) {
    std::string path = Folder() + "auto.sqlite";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "CREATE TABLE Auto(Id INTEGER PRIMARY KEY, Name TEXT)");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Auto(Name) VALUES(?)", -1, &ins, nullptr);
    for (long i = 1; i <= g_autoRows; ++i) {
      std::string name = Name(i);
      sqlite3_bind_text(ins, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      if (sqlite3_step(ins) != SQLITE_DONE) std::exit(1);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * g_autoRows);
}

// NUV_BENCH_LOWMEM: scans without the file mapped and with a 2 MB page cache,
// so the peak memory shows what the cursor itself holds.
bool LowMem() {
  // Unset, empty or starting with 0 means off; any other value means on.
  const char* v = std::getenv("NUV_BENCH_LOWMEM");
  return v && *v && *v != '0';
}
const char* kLowMem = "PRAGMA mmap_size=0; PRAGMA cache_size=-2000";

// Full scans reading every field: table-type in index order, forward-only
// over SQL, and plain SQLite.
void JetScanTable(benchmark::State& state) {
  Database db = Database::Open(JetPath(), true);
  if (LowMem()) db.Impl()->Exec(kLowMem);
  Recordset rs = db.OpenRecordset("Rows");
  rs.SetIndex("PrimaryKey");
  std::size_t chars = 0;
  // Counts across all iterations, so the check below compares it with iterations times g_rows.
  long n = 0;
  for (auto _ : state)
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext(), ++n) {
      benchmark::DoNotOptimize(rs.GetField(0).RawInt());
      benchmark::DoNotOptimize(rs.GetField(1).RawInt());
      chars += rs.GetField(2).RawText().size();
      benchmark::DoNotOptimize(rs.GetField(3).RawReal());
    }
  if (n != state.iterations() * g_rows) state.SkipWithError("the scan missed rows");
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(n);
}

// The query has no ORDER BY, so the rows may come in whatever order SQLite finds cheapest, unlike
// JetScanTable, which follows the index.
void JetScanForward(benchmark::State& state) {
  Database db = Database::Open(JetPath(), true);
  if (LowMem()) db.Impl()->Exec(kLowMem);
  std::size_t chars = 0;
  long n = 0;
  for (auto _ : state) {
    // Opened inside the loop because a forward-only recordset cannot go back to the start; the
    // time therefore includes opening the query. It already stands on its first row, so there is
    // no MoveFirst.
    Recordset rs = db.OpenRecordset("SELECT Id, Code, Name, Value FROM Rows", dbOpenForwardOnly);
    for (; !rs.IsEOF(); rs.MoveNext(), ++n) {
      benchmark::DoNotOptimize(rs.GetField(0).RawInt());
      benchmark::DoNotOptimize(rs.GetField(1).RawInt());
      chars += rs.GetField(2).RawText().size();
      benchmark::DoNotOptimize(rs.GetField(3).RawReal());
    }
  }
  if (n != state.iterations() * g_rows) state.SkipWithError("the scan missed rows");
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(n);
}

// ORDER BY Id makes this the peer of JetScanTable rather than of JetScanForward.
void SqliteScan(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(SqlitePath().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  Exec(db, LowMem() ? kLowMem : "PRAGMA cache_size=-16000; PRAGMA mmap_size=268435456");
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(db, "SELECT Id,Code,Name,Value FROM Rows ORDER BY Id", -1, &sel, nullptr);
  std::size_t chars = 0;
  long n = 0;
  for (auto _ : state) {
    while (sqlite3_step(sel) == SQLITE_ROW) {
      ++n;
      benchmark::DoNotOptimize(sqlite3_column_int64(sel, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(sel, 1));
      std::string name(reinterpret_cast<const char*>(sqlite3_column_text(sel, 2)),
                       static_cast<std::size_t>(sqlite3_column_bytes(sel, 2)));
      chars += name.size();
      benchmark::DoNotOptimize(sqlite3_column_double(sel, 3));
    }
    // Puts the statement back before its first row, so that the next iteration scans the table
    // again.
    sqlite3_reset(sel);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  benchmark::DoNotOptimize(chars);
  state.SetItemsProcessed(n);
}

// Other-specify texts of one question: a Seek "=" on the (question, text)
// index for each, beside plain SQLite's indexed lookup of the same keys. Half
// the texts start with an accented capital (\u00c9glise, \u0152UVRE), half
// with an ASCII letter; each family is looked up apart (the benchmark's
// argument: 0 ASCII, 1 accented).
long g_texts = 100000;

std::string OtherText(long i) {
  static const char* const lead[] = {"Marque", "\xC3\x89glise", "Marque", "\xC5\x92UVRE"};
  char buf[64];
  // The literal is cut after \xA9 because a hex escape takes every hex digit that follows, and
  // both f and e are hex digits.
  std::snprintf(buf, sizeof buf, "%s %06ld pr\xC3\xA9" "f\xC3\xA9r\xC3\xA9" "e", lead[i % 4], i);
  return buf;
}

// Builds both text files once per process, whichever of the two text benchmarks runs first. It is
// called ahead of their timed loops, and rebuilds the files even in a kept folder.
void MakeTexts() {
  static bool made = false;
  if (made) return;
  made = true;
  {
    std::filesystem::remove(Folder() + "texts.qes");
    Database db = Database::Create(Folder() + "texts.qes");
    db.Execute("CREATE TABLE Other (Id COUNTER CONSTRAINT pk PRIMARY KEY, Q LONG, Texte TEXT(255))");
    db.Execute("CREATE INDEX ByText ON Other (Q, Texte)");
    Recordset rs = db.OpenRecordset("Other");
    db.BeginTrans();
    for (long i = 0; i < g_texts; ++i) {
      rs.AddNew();
      // All rows belong to question 1, so the text alone tells them apart, and both lookups ask
      // for question 1.
      rs.SetField(1, Value::Long(1));
      rs.SetField(2, Value::Text(OtherText(i)));
      rs.Update();
    }
    db.CommitTrans();
  }
  sqlite3* db = nullptr;
  std::filesystem::remove(Folder() + "texts.sqlite");
  sqlite3_open(Folder().append("texts.sqlite").c_str(), &db);
  // NOCASE on the column also applies to its index and to the = in SqliteTextSeek, so that lookup
  // can use ByText. The BEGIN at the end of the string stays open until the COMMIT after the
  // inserts.
  Exec(db, "CREATE TABLE Other (Id INTEGER PRIMARY KEY, Q INTEGER, Texte TEXT COLLATE NOCASE);"
           "CREATE INDEX ByText ON Other (Q, Texte); BEGIN");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Other (Q, Texte) VALUES (1, ?)", -1, &ins, nullptr);
  for (long i = 0; i < g_texts; ++i) {
    const std::string t = OtherText(i);
    sqlite3_bind_text(ins, 1, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// The i-th text of a family looked up, in an order that jumps about; every
// other one with its first letter in the other case (\u00e9, \u0153 for the
// accented capitals).
std::string LookedUp(long i, int family) {
  const long half = g_texts / 2;
  std::string t = OtherText(((i * 7919L) % half) * 2 + family);
  if (i % 2) {
    // In UTF-8 the capital and small letter share their first byte here, so changing the second is
    // enough: C3 89 becomes C3 A9, and C5 92 becomes C5 93.
    if (t[0] == 'M') t[0] = 'm';
    else if (t[1] == '\x89') t[1] = '\xA9';
    else t[1] = '\x93';
  }
  return t;
}

void JetTextSeek(benchmark::State& state) {
  MakeTexts();
  Database db = Database::Open(Folder() + "texts.qes");
  Recordset rs = db.OpenRecordset("Other");
  rs.SetIndex("ByText");
  // Held over all the seeks, so this measures the lookups and not a file lock for each.
  db.BeginTrans();
  long found = 0;
  const int family = static_cast<int>(state.range(0));
  const long n = g_texts / 2;
  for (auto _ : state)
    for (long i = 0; i < n; ++i) found += rs.SeekKeys("=", 1, LookedUp(i, family));
  db.CommitTrans();
  // Expects every key in both families, including accented ones in the other case, where
  // SqliteTextSeek expects about half.
  if (found != state.iterations() * n) state.SkipWithError("a seek found nothing");
  state.SetItemsProcessed(state.iterations() * n);
}

void SqliteTextSeek(benchmark::State& state) {
  MakeTexts();
  sqlite3* db = nullptr;
  sqlite3_open_v2((Folder() + "texts.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid,Id,Q,Texte FROM Other WHERE Q=1 AND Texte=? LIMIT 1", -1, &sel, nullptr);
  Exec(db, "BEGIN");
  // For the accented family just the even i keep their case and match: with n = 50,000 that is
  // 25,000 hits per iteration, and with n = 5 it is 3 (i = 0, 2, 4).
  long found = 0;
  const int family = static_cast<int>(state.range(0));
  const long n = g_texts / 2;
  for (auto _ : state)
    for (long i = 0; i < n; ++i) {
      const std::string t = LookedUp(i, family);
      sqlite3_bind_text(sel, 1, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(sel) == SQLITE_ROW) {
        ++found;
        benchmark::DoNotOptimize(sqlite3_column_text(sel, 3));
      }
      sqlite3_reset(sel);
    }
  Exec(db, "COMMIT");
  // NOCASE folds ASCII only: an accented key in the other case is not found.
  if (found != state.iterations() * (family ? (n + 1) / 2 : n)) state.SkipWithError("a lookup found nothing");
  sqlite3_finalize(sel);
  sqlite3_close(db);
  // Counts the lookups made, misses included, so the accented rate mixes hits with keys that are
  // not there.
  state.SetItemsProcessed(state.iterations() * n);
}

// A count by a text comparison over every row (the inserts' files):
// Sum(IIf(...)) through the layer beside SQLite's sum(CASE ...).
void JetSumIIf(benchmark::State& state) {
  // The query text is opened afresh at each iteration, so its translation is timed too, while
  // SqliteSumCase prepares its statement once outside the loop.
  Database db = Database::Open(JetPath());
  long n = 0;
  for (auto _ : state)
    n = db.OpenRecordset("SELECT Sum(IIf([Name] > 'NAME 5', 1, 0)) FROM Rows").GetField(0).ToLong(0);
  if (n <= 0) state.SkipWithError("nothing counted");
  state.SetItemsProcessed(state.iterations() * g_rows);
}

void SqliteSumCase(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(SqlitePath().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* sel = nullptr;
  // The collation on the literal governs the comparison; without it every "name ..." would sort
  // after "NAME 5", as small letters follow capitals in byte order. Names compare as text: of rows
  // 1 to 10, 6 to 9 count, 5 is equal, and 10 sorts before it.
  sqlite3_prepare_v2(db, "SELECT sum(CASE WHEN Name > 'NAME 5' COLLATE NOCASE THEN 1 ELSE 0 END) FROM Rows", -1, &sel,
                     nullptr);
  long n = 0;
  for (auto _ : state) {
    // An aggregate without GROUP BY returns one row even for an empty table; its NULL then reads
    // as 0 and the check below reports it.
    if (sqlite3_step(sel) == SQLITE_ROW) n = static_cast<long>(sqlite3_column_int64(sel, 0));
    sqlite3_reset(sel);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  if (n <= 0) state.SkipWithError("nothing counted");
  state.SetItemsProcessed(state.iterations() * g_rows);
}

}  // namespace

// Benchmarks run in the order registered, so the two inserts must stay ahead of the seeks, scans
// and sums that open their files. A filter that leaves them out needs a folder kept by an earlier
// run.
BENCHMARK(SqliteInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JetInsert)->Iterations(1)->Unit(benchmark::kMillisecond);
// Argument 0: each seek on its own (a file lock per statement); 1: inside a transaction.
BENCHMARK(SqliteSeek)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JetSeek)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteInsertOutside)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JetAddNewOutside)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteScan)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JetScanTable)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JetScanForward)->Iterations(1)->Unit(benchmark::kMillisecond);
// The argument here is the family of texts, 0 ASCII or 1 accented, and not the transaction mode of
// the seeks above.
BENCHMARK(SqliteTextSeek)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JetTextSeek)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteSumCase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JetSumIIf)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The sizes are read before any benchmark runs, since the bodies and MakeTexts take them from
  // the globals.
  g_rows = nuvbench::TakeSize(argc, argv, g_rows);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--auto-rows=", 12) == 0) g_autoRows = std::atol(argv[i] + 12);
    else if (std::strncmp(argv[i], "--texts=", 8) == 0) g_texts = std::atol(argv[i] + 8);
  // Must come before the benchmarks, which create their files here without creating the folder.
  std::filesystem::create_directories(Folder());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The same test as in Folder(): the two must agree, or a folder meant to be kept would be
  // deleted here.
  const char* keep = std::getenv("NUV_BENCH_DIR");
  if (!keep || !*keep) std::filesystem::remove_all(Folder());
  return 0;
}
