// A Connection over a Driver of the caller's own, and the tests' READ
// COMMITTED server behind it: what other connections see of a transaction,
// who waits for whom, and the schedules that walk every order of writers.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "ReadCommittedServer.h"
#include "platform/odbc/Odbc.h"

using platform::jet::Value;
using platform::odbc::Connection;
using platform::odbc::Error;
using platform::odbc::Result;

namespace {

const char* const kText = "Driver={nuvtest};Server=memory";

std::unique_ptr<Connection> Open(const std::shared_ptr<odbctest::ReadCommittedServer>& server,
                                 bool readOnly = false) {
  auto c = std::make_unique<Connection>(server);
  Error e;
  EXPECT_TRUE(c->Open(kText, readOnly, e)) << e.Text();
  return c;
}

// The one value of a one-row query, as text ("" for Null, "missing" without a row).
std::string One(Connection& c, const std::string& sql, const std::vector<Value>& params = {}) {
  Result r;
  Error e;
  EXPECT_TRUE(c.Query(sql, params, r, e)) << e.Text();
  if (r.rows.empty()) return "missing";
  return r.rows[0][0].ToText();
}

void Exec(Connection& c, const std::string& sql, const std::vector<Value>& params = {}) {
  Error e;
  EXPECT_TRUE(c.Run(sql, params, e)) << sql << ": " << e.Text();
}

struct Server : ::testing::Test {
  std::shared_ptr<odbctest::ReadCommittedServer> server = odbctest::ReadCommittedServer::Make();
  void SetUp() override {
    auto c = Open(server);
    Exec(*c,
         "CREATE TABLE [Counter] ([Name] NVARCHAR(20) NOT NULL PRIMARY KEY, [N] INTEGER NOT NULL)");
    Exec(*c, "INSERT INTO [Counter] ([Name],[N]) VALUES (?,?)", {"x", 10});
    Exec(*c, "INSERT INTO [Counter] ([Name],[N]) VALUES (?,?)", {"y", 20});
  }
};

}  // namespace

TEST_F(Server, AConnectionOverAGivenDriverRunsEveryCallThere) {
  auto c = Open(server);
  EXPECT_EQ(c->DriverName(), "nuvtest-readcommitted");
  bool exists = false;
  Error e;
  ASSERT_TRUE(c->TableExists("counter", exists, e));
  EXPECT_TRUE(exists);
  // A prepared statement runs again with each row's values.
  platform::odbc::Statement insert;
  ASSERT_TRUE(insert.Prepare(*c, "INSERT INTO [Counter] VALUES (?, ? * 2)", e)) << e.Text();
  long affected = 0;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(insert.Run({"p" + std::to_string(i), i}, e, &affected)) << e.Text();
    EXPECT_EQ(affected, 1);
  }
  platform::odbc::Cursor rows;
  ASSERT_TRUE(c->Execute("SELECT [Name], [N] FROM [Counter] WHERE [N] < ? ORDER BY [N] DESC", {10},
                         rows, e))
      << e.Text();
  EXPECT_EQ(rows.ColumnIndex("n"), 1);
  EXPECT_EQ(rows.Columns()[1].type, platform::jet::VarType::I4);
  std::vector<Value> row;
  std::string seen;
  while (rows.Next(row, e)) seen += row[0].ToText() + "=" + row[1].ToText() + " ";
  EXPECT_EQ(e.description, "");
  EXPECT_EQ(seen, "p3=6 p2=4 p1=2 ");
  EXPECT_FALSE(rows.IsOpen());
  ASSERT_TRUE(c->Run("UPDATE [Counter] SET [N] = [N] + 1 WHERE [N] >= ?", {10}, e, &affected));
  EXPECT_EQ(affected, 2);
  EXPECT_EQ(One(*c, "SELECT MAX([N]) FROM [Counter]"), "21");
  // The server's errors come back as they are; too few values fail before anything runs.
  EXPECT_FALSE(c->Run("INSERT INTO [Counter] VALUES (?, ?)", {"x", 1}, e));
  EXPECT_EQ(e.number, 2627);
  EXPECT_EQ(e.state, "23000");
  EXPECT_FALSE(c->Run("UPDATE [Counter] SET [N] = ? WHERE [Name] = ?", {1}, e));
  EXPECT_EQ(e.number, platform::odbc::err::TooFewParameters);
  EXPECT_FALSE(c->Run("MERGE INTO [Counter] USING x", {}, e));
  EXPECT_EQ(e.number, 102);
  EXPECT_NE(e.description.find("MERGE INTO"), std::string::npos);
  // Its errors are scrubbed of the connection's password as the driver manager's are.
  Connection secret(server);
  ASSERT_TRUE(secret.Open(std::string(kText) + ";UID=sa;PWD=hunter2", false, e));
  EXPECT_FALSE(secret.Run("SELECT [hunter2] FROM [Counter]", {}, e));
  EXPECT_EQ(e.number, 207);
  EXPECT_EQ(e.description.find("hunter2"), std::string::npos) << e.description;
  // A read-only connection refuses a write before the server sees it.
  auto reader = Open(server, true);
  EXPECT_FALSE(reader->Run("DELETE FROM [Counter]", {}, e));
  EXPECT_EQ(e.number, platform::odbc::err::ReadOnly);
  EXPECT_EQ(One(*reader, "SELECT COUNT(*) FROM [Counter]"), "5");
}

TEST_F(Server, ATransactionsRowsStayItsOwnUntilItCommits) {
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    auto start = server->Save();
    auto a = Open(server), b = Open(server);
    Error e;
    ASSERT_TRUE(a->BeginTrans(e));
    Exec(*a, "INSERT INTO [Counter] ([Name],[N]) VALUES ('z', 30)");
    Exec(*a, "UPDATE [Counter] SET [N] = 11 WHERE [Name] = 'x'");
    Exec(*a, "DELETE FROM [Counter] WHERE [Name] = 'y'");
    // The writer sees its own rows, the others the last committed ones.
    EXPECT_EQ(One(*a, "SELECT [N] FROM [Counter] WHERE [Name] = 'z'"), "30");
    EXPECT_EQ(One(*a, "SELECT [N] FROM [Counter] WHERE [Name] = 'x'"), "11");
    EXPECT_EQ(One(*a, "SELECT [N] FROM [Counter] WHERE [Name] = 'y'"), "missing");
    EXPECT_EQ(One(*b, "SELECT [N] FROM [Counter] WHERE [Name] = 'z'"), "missing");
    EXPECT_EQ(One(*b, "SELECT [N] FROM [Counter] WHERE [Name] = 'x'"), "10");
    EXPECT_EQ(One(*b, "SELECT [N] FROM [Counter] WHERE [Name] = 'y'"), "20");
    EXPECT_EQ(One(*b, "SELECT MAX([N]) FROM [Counter]"), "20");
    ASSERT_TRUE(commit ? a->CommitTrans(e) : a->Rollback(e));
    EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM [Counter]"), "2");
    EXPECT_EQ(One(*b, "SELECT MAX([N]) FROM [Counter]"), commit ? "30" : "20");
    EXPECT_EQ(One(*b, "SELECT [N] FROM [Counter] WHERE [Name] = 'x'"), commit ? "11" : "10");
    server->Load(start);
  }
}

// A writer meeting another's row waits for its end, then runs on what was
// committed: an update adds to the other's value; an insert of the other's
// uncommitted key fails on its commit and goes in after its rollback.
TEST_F(Server, AWriterWaitsForTheRowsOwnerThenRunsOnWhatItLeft) {
  struct Case {
    const char* name;
    std::string sql;
    std::vector<Value> params;
    bool commit;
    bool ok;
    const char* after;  // SELECT ... FROM [Counter] after both
  };
  const Case cases[] = {
      {"update after commit",
       "UPDATE [Counter] SET [N] = [N] + 1 WHERE [Name] = 'x'",
       {},
       true,
       true,
       "SELECT [N] FROM [Counter] WHERE [Name] = 'x'"},
      {"update after rollback",
       "UPDATE [Counter] SET [N] = [N] + 1 WHERE [Name] = 'x'",
       {},
       false,
       true,
       "SELECT [N] FROM [Counter] WHERE [Name] = 'x'"},
      {"insert after commit",
       "INSERT INTO [Counter] VALUES (?, ?)",
       {"new", 2},
       true,
       false,
       "SELECT [N] FROM [Counter] WHERE [Name] = 'new'"},
      {"insert after rollback",
       "INSERT INTO [Counter] VALUES (?, ?)",
       {"new", 2},
       false,
       true,
       "SELECT [N] FROM [Counter] WHERE [Name] = 'new'"},
  };
  const char* const expected[] = {"12", "11", "1", "2"};
  auto start = server->Save();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    server->Load(start);
    auto a = Open(server), b = Open(server);
    Error e;
    ASSERT_TRUE(a->BeginTrans(e));
    Exec(*a, "UPDATE [Counter] SET [N] = [N] + 1 WHERE [Name] = 'x'");
    Exec(*a, "INSERT INTO [Counter] VALUES ('new', 1)");
    bool ok = false;
    Error be;
    std::thread other([&] { ok = b->Run(c.sql, c.params, be); });
    server->WaitForWaiters(1);
    ASSERT_TRUE(c.commit ? a->CommitTrans(e) : a->Rollback(e));
    other.join();
    EXPECT_EQ(ok, c.ok) << be.Text();
    if (!c.ok) {
      EXPECT_EQ(be.number, 2627);
    }
    EXPECT_EQ(One(*a, c.after), expected[i]);
  }
}

TEST_F(Server, ALockTimeoutFailsTheStatementNotTheTransaction) {
  server->SetLockTimeout(std::chrono::milliseconds(0));
  auto a = Open(server), b = Open(server);
  Error e;
  ASSERT_TRUE(a->BeginTrans(e));
  Exec(*a, "UPDATE [Counter] SET [N] = 0 WHERE [Name] = 'x'");
  ASSERT_TRUE(b->BeginTrans(e));
  Exec(*b, "UPDATE [Counter] SET [N] = 21 WHERE [Name] = 'y'");
  EXPECT_FALSE(b->Run("UPDATE [Counter] SET [N] = 1", {}, e));
  EXPECT_EQ(e.number, 1222);
  EXPECT_EQ(e.state, "HYT00");
  ASSERT_TRUE(b->CommitTrans(e));
  ASSERT_TRUE(a->CommitTrans(e));
  EXPECT_EQ(One(*a, "SELECT [N] FROM [Counter] WHERE [Name] = 'x'"), "0");
  EXPECT_EQ(One(*a, "SELECT [N] FROM [Counter] WHERE [Name] = 'y'"), "21");
}

// A reader of a row twice and a writer of it twice meet in the six orders
// there are, each run once, and each reads what that order gives; reads
// alone commute, and fewer runs cover their orders.
TEST_F(Server, SchedulesRunEachOrderOfTheCallsThatDoNotCommuteOnce) {
  auto start = server->Save();
  auto a = Open(server), b = Open(server);
  std::string read;
  auto reader = [&] {
    read = One(*a, "SELECT [N] FROM [Counter] WHERE [Name] = 'x'");
    read += "," + One(*a, "SELECT [N] FROM [Counter] WHERE [Name] = 'x'");
  };
  auto writer = [&] {
    Exec(*b, "UPDATE [Counter] SET [N] = [N] + 1 WHERE [Name] = 'x'");
    Exec(*b, "UPDATE [Counter] SET [N] = [N] + 1 WHERE [Name] = 'x'");
  };
  odbctest::Schedules all;
  std::set<std::string> orders, reads;
  do {
    server->Load(start);
    orders.insert(server->Interleave({reader, writer}, all.Chooser()));
    reads.insert(read);
  } while (all.Next());
  EXPECT_TRUE(all.Repeats());
  EXPECT_EQ(all.Runs(), 6u);
  EXPECT_EQ(orders, (std::set<std::string>{"a1 a2 b1 b2", "a1 b1 a2 b2", "a1 b1 b2 a2",
                                           "b1 a1 a2 b2", "b1 a1 b2 a2", "b1 b2 a1 a2"}));
  EXPECT_EQ(reads, (std::set<std::string>{"10,10", "10,11", "10,12", "11,11", "11,12", "12,12"}));

  odbctest::Schedules reading;
  auto other = [&] {
    One(*b, "SELECT [N] FROM [Counter] WHERE [Name] = 'y'");
    One(*b, "SELECT [N] FROM [Counter] WHERE [Name] = 'x'");
  };
  do server->Interleave({reader, other}, reading.Chooser());
  while (reading.Next());
  EXPECT_LT(reading.Runs(), 6u);
}

// Read, add one and write back in one transaction: with the row locked by
// the update that comes first, no order loses an increment, whichever
// writer waits or times out (and then tries again).
TEST_F(Server, SchedulesWaitAtALockedRowAndTimeOutThere) {
  auto start = server->Save();
  auto a = Open(server), b = Open(server);
  auto writer = [&](Connection& c) {
    return [&c] {
      for (int attempt = 0; attempt < 3; ++attempt) {
        Error e;
        if (!c.BeginTrans(e)) return;
        long n = 0;
        if (c.Run("UPDATE [Counter] SET [N] = [N] + 1 WHERE [Name] = 'x'", {}, e, &n) && n == 1 &&
            c.CommitTrans(e))
          return;
        c.Rollback(e);
      }
    };
  };
  odbctest::Schedules all;
  bool timedOut = false;
  do {
    server->Load(start);
    std::string log = server->Interleave({writer(*a), writer(*b)}, all.Chooser(), 1);
    timedOut = timedOut || log.find('!') != std::string::npos;
    EXPECT_EQ(One(*a, "SELECT [N] FROM [Counter] WHERE [Name] = 'x'"), "12") << log;
  } while (all.Next());
  EXPECT_TRUE(all.Repeats());
  EXPECT_TRUE(timedOut);
  EXPECT_GT(all.Runs(), 6u);
}

// Rows taken in opposite orders: some order leaves each waiting for the
// other, and the server ends one of them with SQL Server's deadlock error.
TEST_F(Server, SchedulesEndADeadlockWithAVictim) {
  auto start = server->Save();
  auto a = Open(server), b = Open(server);
  std::vector<long> errors(2);
  auto writer = [&](Connection& c, const char* first, const char* second, int w) {
    return [&c, &errors, first, second, w] {
      Error e;
      c.BeginTrans(e);
      bool ok =
          c.Run(std::string("UPDATE [Counter] SET [N] = 0 WHERE [Name] = '") + first + "'", {},
                e) &&
          c.Run(std::string("UPDATE [Counter] SET [N] = 0 WHERE [Name] = '") + second + "'", {}, e);
      errors[static_cast<std::size_t>(w)] = ok ? 0 : e.number;
      ok ? c.CommitTrans(e) : c.Rollback(e);
    };
  };
  odbctest::Schedules all;
  int deadlocks = 0;
  do {
    server->Load(start);
    errors.assign(2, 0);
    std::string log =
        server->Interleave({writer(*a, "x", "y", 0), writer(*b, "y", "x", 1)}, all.Chooser());
    if (log.find('#') != std::string::npos) {
      ++deadlocks;
      EXPECT_EQ(errors[1], 1205) << log;
      EXPECT_EQ(errors[0], 0) << log;
    } else {
      EXPECT_EQ(errors, (std::vector<long>{0, 0})) << log;
    }
  } while (all.Next());
  EXPECT_GT(deadlocks, 0);
}

// Numbers taken as MAX + 1 inside two transactions, with waits, timeouts
// and retries: the orders run once per set of commuting moves end in every
// outcome that all the orders end in.
TEST_F(Server, SchedulesSkipOnlyOrdersThatEndAlike) {
  auto c = Open(server);
  Exec(*c, "CREATE TABLE [Taken] ([Id] INTEGER NOT NULL PRIMARY KEY, [By] INTEGER)");
  Exec(*c, "INSERT INTO [Taken] VALUES (1, 0)");
  auto start = server->Save();
  auto a = Open(server), b = Open(server);
  std::string outcome[2];
  auto writer = [&](Connection& conn, int w) {
    return [&conn, &outcome, w] {
      outcome[w].clear();
      for (int attempt = 0; attempt < 2; ++attempt) {
        Error e;
        Result r;
        conn.BeginTrans(e);
        bool ok =
            conn.Query("SELECT MAX([Id]) FROM [Taken]", {}, r, e) &&
            conn.Run("INSERT INTO [Taken] VALUES (?, ?)", {r.rows[0][0].ToLong() + 1, w}, e) &&
            conn.Run("UPDATE [Counter] SET [N] = [N] + 1 WHERE [Name] = 'x'", {}, e) &&
            conn.CommitTrans(e);
        outcome[w] += ok ? "ok " : std::to_string(e.number) + " ";
        if (ok) return;
        conn.Rollback(e);
      }
    };
  };
  auto outcomes = [&](bool everyOrder) {
    std::set<std::string> seen;
    odbctest::Schedules all(everyOrder);
    do {
      server->Load(start);
      server->Interleave({writer(*a, 0), writer(*b, 1)}, all.Chooser(), 1);
      seen.insert(outcome[0] + "| " + outcome[1] + "| " + One(*a, "SELECT COUNT(*) FROM [Taken]") +
                  " " + One(*a, "SELECT [N] FROM [Counter] WHERE [Name] = 'x'"));
    } while (all.Next());
    EXPECT_TRUE(all.Repeats());
    return std::make_pair(seen, all.Runs());
  };
  const auto [fewer, runs] = outcomes(false);
  const auto [every, allRuns] = outcomes(true);
  EXPECT_EQ(fewer, every);
  EXPECT_LT(runs, allRuns);
  EXPECT_GT(every.size(), 3u);
}
