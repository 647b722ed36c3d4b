// Reading N rows (an id, a code, a number and a text) of a local SQLite file
// through the SQLite ODBC driver: the layer's cursor, the ADO facade's
// forward-only recordset, and plain ODBC calls (SQLFetch + SQLGetData) as
// the floor. --size=N rows (default 1,000,000). Prints seconds and rows/s.
#include "BenchSize.h"
#include "platform/jet/Database.h"
#include "platform/odbc/Odbc.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time on the steady clock, which changes of the system time do not disturb.
double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Creates the table and inserts all rows in a single transaction, opened with the table and
// committed at the end; otherwise SQLite would commit each insert separately, and filling a
// million rows would take far longer.
void Fill(const std::string& file, long rows) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE t (Id INTEGER, Code INTEGER, Val DOUBLE, Txt VARCHAR(40)); BEGIN", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?,?,?,?)", -1, &s, nullptr);
  for (long i = 0; i < rows; ++i) {
    sqlite3_bind_int64(s, 1, i);
    // Row 10, for example, holds 10, 3, 2.5 and "answer 10".
    sqlite3_bind_int(s, 2, static_cast<int>(i % 7));
    sqlite3_bind_double(s, 3, i * 0.25);
    std::string t = "answer " + std::to_string(i);
    // SQLITE_TRANSIENT makes SQLite take its own copy, as t is gone at the end of each turn.
    sqlite3_bind_text(s, 4, t.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    // A stepped statement has to be reset before new values can be bound to it.
    sqlite3_reset(s);
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(s);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Reads the whole table through bare ODBC calls and returns the number of rows. A failed
// connection ends the program, as there is then nothing to compare with.
long PlainOdbc(const std::string& text) {
  SQLHENV env;
  SQLHDBC dbc;
  SQLHSTMT st;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The ODBC version has to be declared before a connection handle can be allocated from the
  // environment.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  // SQLDriverConnect takes a non-const string, hence the copy.
  std::string t = text;
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS, nullptr, 0,
                                      nullptr, SQL_DRIVER_NOPROMPT))) {
    std::fprintf(stderr, "plain connect failed\n");
    std::exit(1);
  }
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
  SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT Id, Code, Val, Txt FROM t")), SQL_NTS);
  long n = 0, check = 0;
  char buf[256];
  while (SQL_SUCCEEDED(SQLFetch(st))) {
    SQLINTEGER id = 0, code = 0;
    double v = 0;
    SQLLEN ind;
    // Columns are fetched in ascending order, which is all that ODBC drivers are bound to support.
    SQLGetData(st, 1, SQL_C_SLONG, &id, 0, &ind);
    SQLGetData(st, 2, SQL_C_SLONG, &code, 0, &ind);
    SQLGetData(st, 3, SQL_C_DOUBLE, &v, 0, &ind);
    SQLGetData(st, 4, SQL_C_CHAR, buf, sizeof buf, &ind);
    // Uses the values read, as the other two readers do. For text, ind is the length in bytes, so
    // row 10 adds 3 + 9 = 12.
    check += code + static_cast<long>(ind);
    ++n;
  }
  // Handles are released from the inside out: statement, connection, then environment.
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  // The codes and lengths written by Fill are not negative, so this adds 0; it keeps the sum in
  // use and leaves the row count unchanged.
  return n + (check < 0 ? 1 : 0);
}

long Layer(const std::string& text) {
  platform::odbc::Connection c;
  platform::odbc::Error e;
  if (!c.Open(text, true, e)) {
    std::fprintf(stderr, "%s\n", e.Text().c_str());
    std::exit(1);
  }
  platform::odbc::Cursor cur;
  c.Execute("SELECT Id, Code, Val, Txt FROM t", {}, cur, e);
  std::vector<platform::jet::Value> row;
  long n = 0, check = 0;
  while (cur.Next(row, e)) {
    // Positions start at 0 here, against 1 in SQLGetData: the code is row[1] and the text row[3].
    // The same row vector serves for every fetch.
    check += row[1].RawInt() + static_cast<long>(row[3].RawText().size());
    ++n;
  }
  return n + (check < 0 ? 1 : 0);
}

// Same query and same sum through the recordset, which starts on the first row; the loop therefore
// tests for the end before it reads.
long Facade(const std::string& text) {
  auto db = platform::jet::Database::OpenConnection(text, true);
  auto rs = db.ExecuteConnection("SELECT Id, Code, Val, Txt FROM t");
  long n = 0, check = 0;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    check += rs.GetField(1).ToLong() + static_cast<long>(rs.GetField(3).RawText().size());
    ++n;
  }
  return n + (check < 0 ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  long rows = nuvbench::TakeSize(argc, argv, 1000000);
  const char* driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
  // A missing driver counts as a skip and returns 0, not as a failure.
  if (!std::filesystem::exists(driver)) {
    std::printf("skipped: the SQLite ODBC driver is not installed\n");
    return 0;
  }
  std::string dir = "/tmp/nuv_bench_odbc_" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(dir);
  // Registers the driver in a private folder, so nothing is needed in the system's ODBC
  // configuration. The section name must match Driver= in the connection string, and the variables
  // must be set before the first ODBC call.
  std::ofstream(dir + "odbcinst.ini") << "[NuvSQLite]\nDriver=" << driver << "\n";
  setenv("ODBCSYSINI", dir.c_str(), 1);
  setenv("ODBCINSTINI", "odbcinst.ini", 1);
  std::string file = dir + "rows.db";
  Fill(file, rows);
  std::string text = "Driver=NuvSQLite;Database=" + file;
  PlainOdbc(text);  // warm: the file in the page cache for every reader alike
  auto t0 = Clock::now();
  long a = PlainOdbc(text);
  double plain = Seconds(t0);
  t0 = Clock::now();
  long b = Layer(text);
  double layer = Seconds(t0);
  t0 = Clock::now();
  long c = Facade(text);
  double facade = Seconds(t0);
  std::printf("rows %ld (read %ld %ld %ld)\n", rows, a, b, c);
  // Rates use the rows actually read. The last column is time relative to plain ODBC: 0.6 s
  // against 0.5 s prints 1.20x.
  std::printf("plain ODBC   %8.3f s  %10.0f rows/s\n", plain, a / plain);
  std::printf("layer cursor %8.3f s  %10.0f rows/s  (%.2fx plain)\n", layer, b / layer, layer / plain);
  std::printf("ADO facade   %8.3f s  %10.0f rows/s  (%.2fx plain)\n", facade, c / facade, facade / plain);
  std::filesystem::remove_all(dir);
  // Fails when any reader returned a different number of rows from those written, since its time
  // would then mean nothing.
  return a == rows && b == rows && c == rows ? 0 : 1;
}
