// The ODBC layer over the SQLite ODBC driver: connections, bound values,
// diagnostics, two threads.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "OdbcTestSupport.h"
#include "platform/odbc/Odbc.h"

using platform::jet::MakeDate;
using platform::jet::Value;
using platform::jet::VarType;
using namespace platform::odbc;

namespace {

// For statements that set a test up. The ASSERT returns from this helper alone, so after a failure
// the calling test goes on, with the failure and the SQL text already reported.
void MustRun(Connection& c, const std::string& sql, const std::vector<Value>& params = {}) {
  Error e;
  ASSERT_TRUE(c.Run(sql, params, e)) << sql << ": " << e.Text();
}

}  // namespace

// Runs good and bad connection texts through Open and compares its result with the table. A text
// that cannot be opened has to give a description, and neither the error nor the shown text may
// hold the password.
TEST(OdbcConnection, OpensByDriverTextAndByDsnWithoutPrompting) {
  ODBC_READY_OR_SKIP();
  std::string file = odbctest::NewFile("open.db");
  // The DSN rows of the table lead to this file, so it is set before the loop.
  odbctest::PointDsnAt(file);
  struct Case {
    std::string text;
    bool opens;
  } cases[] = {
      {odbctest::DriverText(file), true},
      {"DSN=NuvTest", true},
      {"NuvTest", true},  // a bare name is a DSN
      {"DSN=NoSuchSource", false},
      {"Driver=NoSuchDriver;PWD=hunter2", false},
  };
  for (const Case& k : cases) {
    // A new connection and a new error for each row, so that nothing left by one text can satisfy
    // the checks of the next.
    Connection c;
    Error e;
    EXPECT_EQ(c.Open(k.text, false, e), k.opens) << k.text << ": " << e.Text();
    if (!k.opens) {
      EXPECT_FALSE(e.description.empty()) << k.text;
      EXPECT_EQ(e.Text().find("hunter2"), std::string::npos) << e.Text();
    }
    EXPECT_EQ(c.ShownText().find("hunter2"), std::string::npos);
  }
}

// A check of the text function alone, so no driver is needed. The rows cover a plain value, a
// braced one where ';' and '}}' belong to the value, an empty one that gets no stars, and a
// lowercase key with spaces and single quotes.
TEST(OdbcConnection, PasswordsNeverShown) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"DSN=a;UID=u;PWD=s3cret", "DSN=a;UID=u;PWD=***"},
      {"Driver=x;Password={a;b}}c};UID=u", "Driver=x;Password=***;UID=u"},
      {"ODBC;DATABASE=;UID=;PWD=;DSN=x", "ODBC;DATABASE=;UID=;PWD=;DSN=x"},
      {"pwd = 'q;w'; dsn=y", "pwd = ***; dsn=y"},
  };
  for (const Case& k : cases) EXPECT_EQ(HidePasswords(k.text), k.shown) << k.text;
}

TEST(OdbcConnection, QuoteNameBracketsAndDoublesTheClosingBracket) {
  EXPECT_EQ(QuoteName("Surveys"), "[Surveys]");
  // Inside brackets just the closing one has a meaning, so it alone is doubled.
  EXPECT_EQ(QuoteName("a]b"), "[a]]b]");
  // The doubled bracket keeps the whole text one name. The first ']' no longer ends it, and the
  // rest cannot become a statement of its own.
  EXPECT_EQ(QuoteName("x]; DROP TABLE t; --"), "[x]]; DROP TABLE t; --]");
}

// Compares two sources of errors: the driver's own diagnostics for an unknown table, and the
// layer's check that there are enough values for the markers.
TEST(OdbcConnection, DiagnosticsCarryNumberSourceAndDescription) {
  ODBC_READY_OR_SKIP();
  Connection c;
  Error e;
  ASSERT_TRUE(c.Open(odbctest::DriverText(odbctest::NewFile("diag.db")), false, e)) << e.Text();
  EXPECT_FALSE(c.Run("SELECT * FROM NoSuchTable", {}, e));
  EXPECT_FALSE(e.description.empty());
  EXPECT_FALSE(e.source.empty());
  EXPECT_NE(e.description.find("NoSuchTable"), std::string::npos) << e.Text();
  // An SQLSTATE is five characters long.
  EXPECT_EQ(e.state.size(), 5u);
  // Too few values for the markers: the layer's own error, nothing run.
  MustRun(c, "CREATE TABLE t (a INTEGER, b INTEGER)");
  // One value for two markers. The count query below finds the table still empty, so the statement
  // did not reach the data.
  EXPECT_FALSE(c.Run("INSERT INTO t VALUES (?, ?)", {1}, e));
  EXPECT_EQ(e.number, err::TooFewParameters);
  Result r;
  ASSERT_TRUE(c.Query("SELECT count(*) AS n FROM t", {}, r, e)) << e.Text();
  EXPECT_EQ(r.rows[0][0].ToLong(-1), 0);
}

// Every kind of value crosses through a marker and comes back equal, and no
// text ever changes the statement it is bound to.
TEST(OdbcBinding, ValuesOfEveryKindRoundTripAndNeverChangeTheStatement) {
  ODBC_READY_OR_SKIP();
  Connection c;
  Error e;
  ASSERT_TRUE(c.Open(odbctest::DriverText(odbctest::NewFile("bind.db")), false, e)) << e.Text();
  // One column for each kind of value. The key k ties each stored text to the text it was made
  // from.
  MustRun(c,
          "CREATE TABLE v (k INTEGER PRIMARY KEY, t VARCHAR(4000), i INTEGER, r DOUBLE, d "
          "TIMESTAMP, b BLOB, f BIT)");
  // Texts that would do harm if they were pasted into SQL: quotes, comment marks, whole
  // statements, brackets and a marker sign. The last is longer than the declared VARCHAR(4000), a
  // length that SQLite does not enforce.
  std::vector<std::string> texts = {"O'Brien",
                                    "it''s",
                                    "--",
                                    "x'; DROP TABLE v; --",
                                    "INSERT INTO v (k) VALUES (999); SELECT 1",
                                    "\xe4\xb8\xad\xe6\x96\x87 \xe8\xaa\xbf\xe6\x9f\xbb",
                                    "\"quoted\" [bracket]] ?",
                                    "",
                                    std::string(5000, 'z')};
  // The fixed seed makes the random texts the same in each run. The generator's raw output is used
  // with % because its sequence is laid down by the standard, which is not so for the library's
  // distributions.
  std::mt19937 rng(2112);
  for (int n = 0; n < 40; ++n) {
    std::string s;
    int len = static_cast<int>(rng() % 30);
    // Letters of several bytes are kept whole as one piece, so any mix of the pieces remains valid
    // UTF-8.
    static const char* const pieces[] = {
        "'",        "\"",           ";",  "-",  "?", "[", "]", "%", "_", "*", "\\", " ", "a", "Z",
        "\xc3\xa9", "\xe8\xaa\xbf", "--", "/*", "\n"};
    for (int i = 0; i < len; ++i) s += pieces[rng() % std::size(pieces)];
    texts.push_back(s);
  }
  int k = 0;
  for (const std::string& t : texts) {
    ++k;
    MustRun(c, "INSERT INTO v (k, t) VALUES (?, ?)", {k, t});
    Result r;
    ASSERT_TRUE(c.Query("SELECT t FROM v WHERE k = ?", {k}, r, e)) << e.Text();
    ASSERT_EQ(r.rows.size(), 1u) << t;
    EXPECT_EQ(r.rows[0][0].Type(), VarType::Text);
    EXPECT_EQ(r.rows[0][0].ToText(), t) << "seed 2112, case " << k;
    // The text as a condition value matches itself only.
    ASSERT_TRUE(c.Query("SELECT k FROM v WHERE t = ?", {t}, r, e)) << e.Text();
    // Two of the random texts can be equal, so the query may return more than one key. It is
    // enough that the key of this text is among them.
    bool found = false;
    for (auto& row : r.rows) found |= row[0].ToLong() == k;
    EXPECT_TRUE(found) << t;
  }
  Result all;
  ASSERT_TRUE(c.Query("SELECT count(*) FROM v", {}, all, e));
  // Nine fixed texts and forty random ones make 49 rows. A text run as SQL would have changed the
  // count, for example through the INSERT of key 999, or dropped the table.
  EXPECT_EQ(all.rows[0][0].ToLong(), k);  // no statement slipped in

  // Numbers, dates, bytes, booleans and Null in their own columns.
  std::vector<std::uint8_t> bytes(70000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(rng());
  bytes[5] = 0;
  auto date = MakeDate(2026, 12, 17, 9, 30, 15);
  // The lowest 32-bit integer is written as -2147483647 - 1 because the literal 2147483648 does
  // not fit an int. The empty Value() at the end binds Null to t.
  MustRun(c, "INSERT INTO v (k, i, r, d, b, f, t) VALUES (?, ?, ?, ?, ?, ?, ?)",
          {1000, Value::Long(-2147483647 - 1), Value::Double(-999999.99), Value::Date(date),
           Value::Bytes(bytes), Value::Bool(true), Value()});
  Result r;
  ASSERT_TRUE(c.Query("SELECT i, r, d, b, f, t FROM v WHERE k = ?", {1000}, r, e)) << e.Text();
  ASSERT_EQ(r.rows.size(), 1u);
  auto& row = r.rows[0];
  EXPECT_EQ(r.columns[0].type, VarType::I4);
  EXPECT_EQ(row[0].AsLong(), -2147483647 - 1);
  EXPECT_EQ(r.columns[1].type, VarType::R8);
  EXPECT_DOUBLE_EQ(row[1].AsDouble(), -999999.99);
  EXPECT_EQ(r.columns[2].type, VarType::Date);
  // Dates are kept as fractional days, so the comparison allows 1e-6 of a day, which is less than
  // a tenth of a second.
  EXPECT_NEAR(row[2].AsDate().days, date.days, 1e-6);
  EXPECT_EQ(r.columns[3].type, VarType::Bytes);
  EXPECT_EQ(row[3].AsBytes(), bytes);
  EXPECT_EQ(row[4].AsBool(), true);
  EXPECT_TRUE(row[5].IsNull());
  long affected = -1;
  ASSERT_TRUE(c.Run("UPDATE v SET i = ? WHERE k >= ?", {7, 1}, e, &affected)) << e.Text();
  // The condition k >= 1 matches the 49 text rows and the row with key 1000, hence k + 1.
  EXPECT_EQ(affected, k + 1);
}

// Reads 500 rows one at a time through a Cursor, and then shows that a deletion which is rolled
// back leaves all of them in place.
TEST(OdbcCursor, ForwardOnlyRowsByPositionAndName) {
  ODBC_READY_OR_SKIP();
  Connection c;
  Error e;
  ASSERT_TRUE(c.Open(odbctest::DriverText(odbctest::NewFile("cursor.db")), false, e)) << e.Text();
  MustRun(c, "CREATE TABLE t (Id INTEGER, Name VARCHAR(50))");
  ASSERT_TRUE(c.BeginTrans(e));
  for (int i = 1; i <= 500; ++i)
    MustRun(c, "INSERT INTO t VALUES (?, ?)", {i, "n" + std::to_string(i)});
  ASSERT_TRUE(c.CommitTrans(e));
  Cursor cur;
  ASSERT_TRUE(c.Execute("SELECT Id, Name FROM t ORDER BY Id", {}, cur, e)) << e.Text();
  // The column was created as Name, so the lookup by "name" has to ignore case. The result is a
  // position from 0 that is used as an index below, which is why the next line asserts it.
  int name = cur.ColumnIndex("name");
  ASSERT_EQ(name, 1);
  std::vector<Value> row;
  int n = 0;
  while (cur.Next(row, e)) {
    ++n;
    ASSERT_EQ(row[0].AsLong(), n);
    ASSERT_EQ(row[name].AsText(), "n" + std::to_string(n));
  }
  // Next returns false at the end of the rows and on an error alike. Only the error's description
  // tells the two apart.
  EXPECT_TRUE(e.description.empty()) << e.Text();
  EXPECT_EQ(n, 500);
  // A rolled-back transaction leaves nothing.
  ASSERT_TRUE(c.BeginTrans(e));
  MustRun(c, "DELETE FROM t");
  ASSERT_TRUE(c.Rollback(e));
  Result r;
  ASSERT_TRUE(c.Query("SELECT count(*) FROM t", {}, r, e));
  EXPECT_EQ(r.rows[0][0].ToLong(), 500);
}

// An integer column may hold more than its kind (SQLite keeps 64 bits in
// any): such a value reads as a double, never wrapped.
TEST(OdbcCursor, WideIntegersReadWholeWhateverTheColumnKind) {
  ODBC_READY_OR_SKIP();
  Connection c;
  Error e;
  ASSERT_TRUE(c.Open(odbctest::DriverText(odbctest::NewFile("wide.db")), false, e)) << e.Text();
  MustRun(c, "CREATE TABLE w (I INTEGER, S SMALLINT)");
  // 5000000000 is above the 32-bit limit of 2147483647, and 70000 is above the 16-bit limit of
  // 32767. The second row holds the lowest value that still fits each kind.
  MustRun(c, "INSERT INTO w VALUES (5000000000, 70000), (-2147483648, -32768), (NULL, 12)");
  Result r;
  ASSERT_TRUE(c.Query("SELECT I, S FROM w", {}, r, e)) << e.Text();
  ASSERT_EQ(r.rows.size(), 3u);
  // The kind belongs to the single value and not to the column: this row gives R8, while the next
  // row of the same column gives I4.
  EXPECT_EQ(r.rows[0][0].Type(), VarType::R8);
  EXPECT_DOUBLE_EQ(r.rows[0][0].ToDouble(0), 5000000000.0);
  EXPECT_DOUBLE_EQ(r.rows[0][1].ToDouble(0), 70000.0);
  EXPECT_EQ(r.rows[1][0].Type(), VarType::I4);
  EXPECT_EQ(r.rows[1][0].ToLong(0), INT32_MIN);
  EXPECT_EQ(r.rows[1][1].Type(), VarType::I2);
  EXPECT_EQ(r.rows[1][1].ToLong(0), -32768);
  EXPECT_TRUE(r.rows[2][0].IsNull());
  EXPECT_EQ(r.rows[2][1].ToLong(0), 12);
}

// A statement prepared once runs again with each row's values; it keeps the
// read-only rule and reports what it changed.
TEST(OdbcStatement, PreparedOnceRunsWithEachRowsValues) {
  // Follows Statement through its life: unprepared, run many times with new values, given too few
  // values, bound with Null and then with values, and finally prepared on a read-only connection.
  ODBC_READY_OR_SKIP();
  const std::string file = odbctest::NewFile("prepared.db");
  Connection c;
  Error e;
  ASSERT_TRUE(c.Open(odbctest::DriverText(file), false, e)) << e.Text();
  MustRun(c, "CREATE TABLE p (Id INTEGER, Txt TEXT, R DOUBLE)");
  Statement none;
  // A statement that was never prepared reports NotOpen.
  EXPECT_FALSE(none.Run({1}, e));
  EXPECT_EQ(e.number, err::NotOpen);
  Statement insert;
  ASSERT_TRUE(insert.Prepare(c, "INSERT INTO p VALUES (?, ?, ?)", e)) << e.Text();
  const std::vector<std::string> texts = {"x'); DROP TABLE p; --", "", "张三",
                                          std::string(5000, 'a')};
  ASSERT_TRUE(c.BeginTrans(e));
  // The four texts take turns, so 200 rows hold each of them 50 times. The count query further
  // down relies on that.
  for (int i = 0; i < 200; ++i) {
    long n = 0;
    ASSERT_TRUE(insert.Run({i, texts[static_cast<std::size_t>(i) % texts.size()], i * 0.5}, e, &n))
        << e.Text();
    EXPECT_EQ(n, 1);
  }
  ASSERT_TRUE(c.CommitTrans(e));
  EXPECT_FALSE(insert.Run({1, "too few"}, e));
  EXPECT_EQ(e.number, err::TooFewParameters);
  Statement update;
  ASSERT_TRUE(update.Prepare(c, "UPDATE p SET R = ? WHERE Id < ?", e));
  long changed = 0;
  ASSERT_TRUE(update.Run({-1.0, 10}, e, &changed));
  // The Ids start at 0, so Id < 10 covers ten rows.
  EXPECT_EQ(changed, 10);
  Result r;
  ASSERT_TRUE(c.Query("SELECT count(*), sum(R) FROM p WHERE Txt = ?", {texts[0]}, r, e));
  EXPECT_EQ(r.rows[0][0].ToLong(), 50);
  // A marker bound Null once takes a value the next time.
  Statement again;
  ASSERT_TRUE(again.Prepare(c, "INSERT INTO p VALUES (?, ?, ?)", e));
  // The first run has just Nulls to bind for the text and the number. What is remembered from it
  // must not decide how the values of the second run are sent.
  ASSERT_TRUE(again.Run({1000, Value(), Value()}, e)) << e.Text();
  ASSERT_TRUE(again.Run({1001, "t", 2.5}, e)) << e.Text();
  ASSERT_TRUE(c.Query("SELECT Txt, R FROM p WHERE Id = 1001", {}, r, e));
  EXPECT_EQ(r.rows[0][0].ToText(), "t");
  EXPECT_DOUBLE_EQ(r.rows[0][1].ToDouble(0), 2.5);
  // The writer's statements are closed before a second connection opens the same file.
  again.Close();
  insert.Close();
  update.Close();
  Connection reader;
  ASSERT_TRUE(reader.Open(odbctest::DriverText(file), true, e));
  Statement refused;
  // A writing statement is refused when it is prepared, so it never gets as far as Run.
  EXPECT_FALSE(refused.Prepare(reader, "DELETE FROM p", e));
  EXPECT_EQ(e.number, err::ReadOnly);
  Statement select;
  ASSERT_TRUE(select.Prepare(reader, "SELECT Id FROM p WHERE Id = ?", e)) << e.Text();
  // The row of the first run is not read before the second one starts, so Run has to cope with a
  // result that is still open.
  EXPECT_TRUE(select.Run({3}, e)) << e.Text();
  EXPECT_TRUE(select.Run({4}, e)) << e.Text();
}

// Two threads, each with its own connection to one file, read at once.
TEST(OdbcThreads, TwoThreadsReadThroughTheirOwnConnections) {
  ODBC_READY_OR_SKIP();
  std::string file = odbctest::NewFile("threads.db");
  {
    // The connection that fills the table lives in its own block, so it is gone before the threads
    // open theirs.
    Connection c;
    Error e;
    ASSERT_TRUE(c.Open(odbctest::DriverText(file), false, e)) << e.Text();
    MustRun(c, "CREATE TABLE t (Id INTEGER, Name VARCHAR(50))");
    ASSERT_TRUE(c.BeginTrans(e));
    for (int i = 1; i <= 2000; ++i)
      MustRun(c, "INSERT INTO t VALUES (?, ?)", {i, "row" + std::to_string(i)});
    ASSERT_TRUE(c.CommitTrans(e));
  }
  // Each thread writes to its own element alone, and the main thread reads them after the joins,
  // so no lock is needed.
  long sums[2] = {0, 0};
  bool failed[2] = {false, false};
  // Failures are noted in a flag and checked later in the main thread. The number of the thread is
  // also the bound value, so thread 0 reads the Ids above 0 and thread 1 those above 1.
  auto reader = [&](int which) {
    Connection c;
    Error e;
    if (!c.Open(odbctest::DriverText(file), true, e)) {
      failed[which] = true;
      return;
    }
    for (int pass = 0; pass < 5; ++pass) {
      Cursor cur;
      if (!c.Execute("SELECT Id, Name FROM t WHERE Id > ?", {which}, cur, e)) {
        failed[which] = true;
        return;
      }
      std::vector<Value> row;
      while (cur.Next(row, e)) sums[which] += row[0].AsLong();
    }
  };
  std::thread a(reader, 0), b(reader, 1);
  a.join();
  b.join();
  EXPECT_FALSE(failed[0]);
  EXPECT_FALSE(failed[1]);
  // The Ids 1 to 2000 add up to 2001000, and five passes give 10005000. The second thread leaves
  // out Id 1 in each pass, which makes 10004995.
  EXPECT_EQ(sums[0], 5L * 2000 * 2001 / 2);
  EXPECT_EQ(sums[1], 5L * (2000 * 2001 / 2 - 1));
}

// A connection opened read-only has to refuse writes however they are dressed up, still accept
// reads that merely contain such words, and see what another connection commits.
TEST(OdbcConnection, ReadOnlyConnectionsRefuseWrites) {
  ODBC_READY_OR_SKIP();
  std::string file = odbctest::NewFile("ro.db");
  {
    Connection c;
    Error e;
    ASSERT_TRUE(c.Open(odbctest::DriverText(file), false, e)) << e.Text();
    MustRun(c, "CREATE TABLE t (a INTEGER)");
  }
  Connection c;
  Error e;
  ASSERT_TRUE(c.Open(odbctest::DriverText(file), true, e)) << e.Text();
  EXPECT_TRUE(c.IsReadOnly());
  // The write stands after a comment, after one or two semicolons, behind a WITH, as SELECT INTO,
  // or straight after a complete SELECT with nothing between. Looking at the first word alone
  // would let most of these through.
  for (const char* sql :
       {"INSERT INTO t VALUES (?)", "  /* x */ delete from t", "SELECT 1; DELETE FROM t",
        "WITH a AS (SELECT 1) DELETE FROM t", "SELECT 1;; INSERT INTO t VALUES (2)",
        "SELECT a INTO copy FROM t WHERE a = ?", "SELECT 1 DELETE FROM t WHERE a = ?",
        "SELECT 1\nUPDATE t SET a = ?", "select 1 exec sp_who", "SELECT (1) DROP TABLE t",
        "SELECT 1 /* x */ INSERT INTO t VALUES (?)"}) {
    EXPECT_FALSE(c.Run(sql, {1}, e)) << sql;
    EXPECT_EQ(e.number, err::ReadOnly) << sql;
  }
  Result r;
  // The opposite case: a semicolon and a verb inside quotes, and a keyword used as a bracketed
  // name, are no write.
  ASSERT_TRUE(c.Query("SELECT ';' AS x, 'DELETE' AS y, [into] FROM (SELECT 1 AS [into])", {}, r, e))
      << e.Text();
  // A word that merely begins like a verb, such as updated_rows, must not be taken for one.
  ASSERT_TRUE(c.Query("SELECT count(*) AS updated_rows FROM t WHERE a IS NOT NULL", {}, r, e))
      << e.Text();
  EXPECT_EQ(r.rows[0][0].ToLong(-1), 0);
  // Beside the text check, the server's own read-only mode; it holds no
  // lock against another connection's writes.
  EXPECT_TRUE(c.IsServerReadOnly());
  // Transactions are still allowed on a read-only connection.
  ASSERT_TRUE(c.BeginTrans(e)) << e.Text();
  ASSERT_TRUE(c.CommitTrans(e)) << e.Text();
  ASSERT_TRUE(c.Query("SELECT count(*) FROM t", {}, r, e)) << e.Text();
  Connection w;
  ASSERT_TRUE(w.Open(odbctest::DriverText(file), false, e)) << e.Text();
  EXPECT_FALSE(w.IsServerReadOnly());
  MustRun(w, "INSERT INTO t VALUES (1)");
  ASSERT_TRUE(c.Query("SELECT count(*) FROM t", {}, r, e)) << e.Text();
  // The count was 0 before the insert of the other connection, so the reader sees committed rows
  // and is not held to an older state.
  EXPECT_EQ(r.rows[0][0].ToLong(-1), 1);
}
