// Several handles and programs on one file: locks kept beside a second
// handle, compactions that lose no row, read-only opens after a crash.
// The other program is this test program run again (JetHelper.Role).
#include "platform/jet/Internal.h"
#include "platform/jet/tests/JetFixtures.h"
#include "platform/process/tests/Python.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace jettest;

namespace {

constexpr int kBusy = 3;     // the other program waited for the lock or got 3218/3045
constexpr int kWrote = 0;    // it wrote and committed
constexpr int kFailed = 1;   // anything else

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Runs this test program again in one role; fd 3 of the child is pipeFd
// when given, its stdin is inFd when given. Returns the pid.
pid_t Spawn(const std::string& role, const std::string& file, int pipeFd = -1, int inFd = -1) {
  std::vector<std::string> env = {"NUV_JET_ROLE=" + role, "NUV_JET_FILE=" + file};
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("NUV_JET_", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=JetHelper.Role";
  char* argv[] = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (pipeFd >= 0) posix_spawn_file_actions_adddup2(&fa, pipeFd, 3);
  if (inFd >= 0) posix_spawn_file_actions_adddup2(&fa, inFd, 0);
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_adddup2(&fa, devnull, 1);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(devnull);
  return rc == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int RunRole(const std::string& role, const std::string& file) { return Wait(Spawn(role, file)); }

void MakeTable(const std::string& path) {
  Database db = Database::Create(path);
  TableDef t;
  t.name = "T";
  t.AddField("Id", FieldType::Long, 4, dbAutoIncrField);
  t.AddField("Who", FieldType::Long, 4);
  t.AddField("Pad", FieldType::Text, 255).allowZeroLength = true;
  t.indexes.push_back(IndexDef("PrimaryKey", {{"Id"}}, true));
  db.CreateTable(t);
}

long CountWho(Database& db, int who) {
  Recordset rs = db.OpenRecordset("SELECT Count(*) FROM T WHERE Who = " + std::to_string(who));
  return rs.GetField(0).AsLong();
}

// --- the other program's roles ------------------------------------------

// Takes the write lock without waiting: kBusy when someone holds it.
int RoleGrab(const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return kFailed;
  sqlite3_busy_timeout(db, 0);
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_BUSY) {
    sqlite3_close(db);
    return kBusy;
  }
  rc = sqlite3_exec(db, "INSERT INTO T(Id,Who,Pad) VALUES(1000000,2,''); COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rc == SQLITE_OK ? kWrote : kFailed;
}

// Opens through the layer, adds a row, closes.
int RoleWrite(const std::string& file) {
  try {
    Database db = Database::Open(file);
    db.Execute("INSERT INTO T (Who, Pad) VALUES (3, 'x')", dbFailOnError);
    db.Close();
    return kWrote;
  } catch (const JetError& e) {
    return e.Number() == err::FileInUse || e.Number() == 3218 ? kBusy : kFailed;
  }
}

// Commits batches of 40 rows, telling fd 3 't' inside each transaction and
// 'c' after each commit; with NUV_JET_HOLD it stops inside the first one
// until stdin closes.
// With `wal` it commits through the write-ahead log.
int RoleCrashWriter(const std::string& file, bool wal = false) {
  try {
    Database db = Database::Open(file);
    if (wal && !db.UseWriteAheadLog()) return kFailed;
    std::string pad(200, 'p');
    for (int batch = 0; batch < 100000; ++batch) {
      db.BeginTrans();
      for (int i = 0; i < 40; ++i) db.Execute("INSERT INTO T (Who, Pad) VALUES (?, ?)", dbFailOnError, {batch, pad});
      if (::write(3, "t", 1) != 1) return kFailed;
      if (!Env("NUV_JET_HOLD").empty()) {
        char c;
        while (::read(0, &c, 1) > 0) {}
      }
      db.CommitTrans();
      if (::write(3, "c", 1) != 1) return kFailed;
    }
    return kWrote;
  } catch (...) {
    return kFailed;
  }
}

// One transaction larger than the page cache (16 MB), so its pages reach the
// file before the commit (the journal is hot when it is killed); tells fd 3
// 't' and waits until stdin closes.
int RoleSpill(const std::string& file) {
  try {
    Database db = Database::Open(file);
    std::string pad(250, 'p');
    db.BeginTrans();
    for (int i = 0; i < 90000; ++i)
      db.Execute("INSERT INTO T (Who, Pad) VALUES (?, ?)", dbFailOnError, {i, pad});
    if (::write(3, "t", 1) != 1) return kFailed;
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    db.CommitTrans();
    return kWrote;
  } catch (...) {
    return kFailed;
  }
}

}  // namespace

TEST(JetHelper, Role) {
  std::string role = Env("NUV_JET_ROLE"), file = Env("NUV_JET_FILE");
  if (role.empty()) return;  // run as a test: nothing to do
  int rc = kFailed;
  if (role == "grab") rc = RoleGrab(file);
  else if (role == "write") rc = RoleWrite(file);
  else if (role == "crash") rc = RoleCrashWriter(file);
  else if (role == "crashwal") rc = RoleCrashWriter(file, true);
  else if (role == "spill")
    rc = RoleSpill(file);
  std::fflush(nullptr);
  ::_exit(rc);
}

TEST(JetProcesses, ASecondHandleKeepsTheFirstOnesTransaction) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("two.qes");
  MakeTable(path);
  Database a = Database::Open(path);
  a.BeginTrans();
  a.Execute("INSERT INTO T (Who) VALUES (1)", dbFailOnError);
  // Opening, probing and closing other handles of the same file must leave
  // the first handle's locks alone.
  EXPECT_FALSE(Database::IsJetFile(path));
  {
    Database b = Database::Open(path, true);
    EXPECT_EQ(CountWho(b, 1), 0);
    b.Close();
  }
  { Database c = Database::Open(path); }
  EXPECT_EQ(RunRole("grab", path), kBusy);  // another program cannot write beside the transaction
  a.CommitTrans();
  EXPECT_EQ(RunRole("write", path), kWrote);
  EXPECT_EQ(CountWho(a, 1), 1);
  EXPECT_EQ(CountWho(a, 3), 1);
  EXPECT_EQ(CountWho(a, 2), 0);
}

TEST(JetProcesses, NoRowLostBesideACompaction) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("compact.qes");
  MakeTable(path);
  {
    Database db = Database::Open(path);
    for (int i = 0; i < 30; ++i) db.Execute("INSERT INTO T (Who) VALUES (1)", dbFailOnError);
  }
  // At each step of the compaction another program opens, writes and closes.
  static std::string s_path, s_step;
  static long s_reported = 0;
  static int s_runs = 0;
  s_path = path;
  for (const char* step : {"locked", "copied", "written", "renamed"}) {
    s_step = step;
    s_runs = 0;
    g_compactStep = [](const char* at) {
      if (s_step != at) return;
      ++s_runs;
      int rc = RunRole("write", s_path);
      EXPECT_TRUE(rc == kWrote || rc == kBusy) << "at " << at << ": " << rc;
      if (rc == kWrote) ++s_reported;
    };
    Database::CompactInPlace(path);
    g_compactStep = nullptr;
    EXPECT_EQ(s_runs, 1) << step;
    // Between compactions too.
    if (RunRole("write", path) == kWrote) ++s_reported;
  }
  Database db = Database::Open(path);
  EXPECT_EQ(CountWho(db, 1), 30);
  EXPECT_EQ(CountWho(db, 3), s_reported);
  EXPECT_GE(s_reported, 4);
  EXPECT_FALSE(fs::exists(path + ".part"));
  EXPECT_FALSE(fs::exists(path + ".part-journal"));
}

namespace {

// Python's sqlite3 as any other client of the file: it commits one row of
// T after another (Who 4, ids from `first`), on one connection or a new one
// each time, until a stop file appears. Each commit it was told of is a line
// of its id; a refused one is "E <why>". Waits 10 s for a lock, as the suite.
class CPythonWriter {
 public:
  CPythonWriter(const std::string& path, int first, bool fresh, double waitSeconds = 10)
      : m_out(path + ".writes"), m_stop(path + ".stop") {
    const std::string python = nuvtest::PythonWith("sqlite3");
    if (python.empty()) return;
    static const char* kScript =
        "import os, sqlite3, sys, time\n"
        "path, i, fresh, stop, out = sys.argv[1], int(sys.argv[2]), sys.argv[3] == '1', sys.argv[4], sys.argv[5]\n"
        "wait = float(sys.argv[6])\n"
        "f = open(out, 'w', buffering=1)\n"
        "c = None\n"
        "while not os.path.exists(stop):\n"
        "    try:\n"
        "        if c is None or fresh:\n"
        "            if c: c.close()\n"
        "            c = sqlite3.connect(path, timeout=wait, isolation_level=None)\n"
        "        c.execute(\"INSERT INTO T(Id,Who,Pad) VALUES(?,4,'')\", (i,))\n"
        "        f.write('%d\\n' % i)\n"
        "    except Exception as e:\n"
        "        f.write('E %s\\n' % e)\n"
        "        if c: c.close()\n"
        "        c = None\n"
        "    i += 1\n"
        "    time.sleep(0.002)\n";
    std::error_code ec;
    fs::remove(m_stop, ec);
    m_pid = ::fork();
    if (m_pid == 0) {
      const std::string id = std::to_string(first), wait = std::to_string(waitSeconds);
      ::execl(python.c_str(), python.c_str(), "-c", kScript, path.c_str(), id.c_str(), fresh ? "1" : "0",
              m_stop.c_str(), m_out.c_str(), wait.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~CPythonWriter() { Stop(); }
  bool Started() const { return m_pid > 0; }
  // Waits until `more` commits beyond those told so far are told.
  bool WaitForCommits(std::size_t more) {
    const std::size_t goal = Lines().committed.size() + more;
    for (int i = 0; i < 3000; ++i) {
      if (Lines().committed.size() >= goal) return true;
      ::usleep(10000);
    }
    return false;
  }
  struct SLines {
    std::vector<long> committed;
    std::vector<std::string> refused;
  };
  SLines Lines() const {
    SLines l;
    std::ifstream in(m_out);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("E ", 0) == 0) l.refused.push_back(line);
      else if (!line.empty()) l.committed.push_back(std::atol(line.c_str()));
    return l;
  }
  void Stop() {
    if (m_pid <= 0) return;
    std::ofstream(m_stop) << "";
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  std::string m_out, m_stop;
  pid_t m_pid = -1;
};

// The stock shell's check of the file.
std::string ShellCheck(const std::string& path) {
  std::string out;
  if (FILE* p = ::popen(("sqlite3 '" + path + "' 'PRAGMA integrity_check' 2>&1").c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// The ids of T's rows from `who`, read by the plain SQLite library.
std::set<long> IdsOf(const std::string& path, int who) {
  std::set<long> ids;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, ("SELECT Id FROM T WHERE Who=" + std::to_string(who)).c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) ids.insert(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(raw);
  return ids;
}

// A survey-sized T beside a table Big whose middle page is spoilt when `damage`.
void MakeWrittenFile(const std::string& path, bool damage) {
  MakeTable(path);
  {
    Database db = Database::Open(path);
    db.Execute("CREATE TABLE Big (N LONG, Label TEXT(255))");
    db.BeginTrans();
    // Big's pages first, all together: the spoilt page is one of them.
    for (int i = 0; i < 3000; ++i)
      db.Execute("INSERT INTO Big (N, Label) VALUES (?, ?)", dbFailOnError, {i, std::string(200, 'b')});
    const std::string pad(200, 'p');
    for (int i = 0; i < 20000; ++i)
      db.Execute("INSERT INTO T (Who, Pad) VALUES (1, ?)", dbFailOnError, {pad});
    db.Execute("DELETE FROM T WHERE Id % 3 = 0", dbFailOnError);  // room for the compaction to win
    db.CommitTrans();
  }
  if (!damage) return;
  sqlite3* raw = nullptr;
  long root = 0;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE name='Big'", -1, &s, nullptr);
  if (sqlite3_step(s) == SQLITE_ROW) root = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(raw);
  ASSERT_GT(root, 0);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp((root + 60 - 1) * 4096 + 100);
  const std::string junk(3000, '\xA5');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

}  // namespace

// Python's sqlite3 commits row after row through a compaction in place and
// through a repair, a sound file and a damaged one (on one connection, on a
// new one each time): every commit it was told of is in the survey
// afterwards, which the stock shell finds sound, and none is refused: the
// file stays where the client has it open.
TEST(JetProcesses, AnotherClientsCommitsSurviveACompactionAndARepair) {
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "sound");
    nuvtest::CTempFolder dir;
    const std::string path = dir.File("s.qes"), kept = dir.File("s.endommage.qes");
    MakeWrittenFile(path, damaged);
    const auto before = fs::file_size(path);
    CPythonWriter writer(path, 1000000, damaged);
    ASSERT_TRUE(writer.Started());
    ASSERT_TRUE(writer.WaitForCommits(3));
    // The writer is seen to wait at the moment SQLite's lock is held.
    static CPythonWriter* s_writer = nullptr;
    static std::size_t s_atLock = 0;
    s_writer = &writer;
    g_compactStep = [](const char* at) {
      if (std::string_view(at) == "copied") s_atLock = s_writer->Lines().committed.size();
    };
    std::vector<Database::RepairedTable> lost;
    // A commit made in the moment the repair gives the lock back for its
    // copy refuses it as the file held, the file as it was; run again.
    for (int attempt = 0;; ++attempt) {
      try {
        lost = Database::RepairAndCompactReporting(path, "Id", kept);
        break;
      } catch (const JetError& e) {
        ASSERT_TRUE(damaged && e.Case() == FailCase::kHeld && attempt < 5) << e.Description();
        EXPECT_FALSE(fs::exists(kept));
      }
    }
    g_compactStep = nullptr;
    EXPECT_EQ(fs::exists(kept), damaged);
    EXPECT_EQ(lost.size(), damaged ? 1u : 0u);
    if (!lost.empty()) EXPECT_EQ(lost[0].table, "Big");
    ASSERT_TRUE(writer.WaitForCommits(3));
    writer.Stop();
    const auto lines = writer.Lines();
    EXPECT_EQ(lines.refused, std::vector<std::string>{});
    if (!damaged) EXPECT_LT(fs::file_size(path), before);
    const std::set<long> in = IdsOf(path, 4);
    for (long id : lines.committed) EXPECT_TRUE(in.count(id)) << "commit " << id << " lost";
    EXPECT_EQ(in.size(), lines.committed.size());
    EXPECT_EQ(ShellCheck(path), "ok\n");
    EXPECT_GT(s_atLock, 0u);
  }
}

// Python's sqlite3 holds a write transaction with a change: the compaction
// and the repair wait for it (the wait is shown), then refuse as the file
// held, the file untouched; the client's commit lands and is read back, and
// the compaction runs once it is free.
TEST(JetProcesses, AnOpenWriteTransactionMakesCompactionAndRepairWaitThenRefuse) {
  const std::string python = nuvtest::PythonWith("sqlite3");
  if (python.empty()) GTEST_SKIP() << "no Python with sqlite3";
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "sound");
    nuvtest::CTempFolder dir;
    const std::string path = dir.File("s.qes"), kept = dir.File("s.endommage.qes");
    MakeWrittenFile(path, damaged);
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::execl(python.c_str(), python.c_str(), "-c",
              "import sqlite3, sys\n"
              "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
              "c.execute('BEGIN IMMEDIATE')\n"
              "c.execute('UPDATE T SET Who=5 WHERE Id=1')\n"
              "print('held', flush=True)\n"
              "sys.stdin.readline()\n"
              "c.execute('COMMIT')\n"
              "print('committed', flush=True)\n",
              path.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    auto readLine = [&] {
      std::string line;
      char c = 0;
      while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
      return line;
    };
    ASSERT_EQ(readLine(), "held");
    const std::string bytes = [&] {
      std::ifstream f(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    static int s_waits = 0;
    s_waits = 0;
    // The user leaves the wait once it has lasted a moment.
    auto hook = SetLockWaitHook([](const LockWait& w) {
      ++s_waits;
      return w.elapsedMs < 300;
    });
    try {
      Database::RepairAndCompactReporting(path, "Id", kept);
      ADD_FAILURE() << "the compaction ran beside an open write transaction";
    } catch (const JetError& e) {
      EXPECT_EQ(e.Number(), 3218) << e.Description();
      EXPECT_EQ(e.Case(), FailCase::kCancelled) << e.Description();
    }
    SetLockWaitHook(hook);
    EXPECT_GT(s_waits, 1);
    EXPECT_FALSE(fs::exists(kept));
    {
      std::ifstream f(path, std::ios::binary);
      EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(f), {}) == bytes) << "the file changed";
    }
    ASSERT_EQ(::write(in[1], "\n", 1), 1);
    EXPECT_EQ(readLine(), "committed");
    ::close(in[1]);
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(IdsOf(path, 5), std::set<long>{1});
    Database::RepairAndCompactReporting(path, "Id", kept);
    EXPECT_EQ(IdsOf(path, 5), std::set<long>{1});
    EXPECT_EQ(ShellCheck(path), "ok\n");
  }
}

// Another client commits from inside the open-time check, at a seeded
// moment of it, waiting only a tenth of a second for a lock: beside the
// file the check holds none, so every commit lands (where SQLite's locked
// check refuses it), and the survey is found whole. A damaged copy is still
// found, and a stop set ends a check with nothing found.
TEST(JetProcesses, TheCheckBesideWritersHoldsNoneUp) {
  const std::string python = nuvtest::PythonWith("sqlite3");
  if (python.empty()) GTEST_SKIP() << "no Python with sqlite3";
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("s.qes"), damaged = dir.File("d.qes");
  MakeWrittenFile(path, false);
  MakeWrittenFile(damaged, true);
  static std::string s_command;
  static int s_calls = 0, s_moment = 0, s_status = -1;
  s_command = python + " -c \"import sqlite3, sys; c = sqlite3.connect(sys.argv[1], timeout=0.1, "
              "isolation_level=None); c.execute('INSERT INTO T(Id,Who,Pad) VALUES(2000000, 6, \\'\\')')\" '" + path +
              "' 2>/dev/null";
  g_checkStep = [] {
    if (++s_calls == s_moment) s_status = std::system(s_command.c_str());
  };
  std::mt19937 seed(1682);
  for (const bool beside : {true, false}) {
    SCOPED_TRACE(beside ? "beside" : "locked");
    s_calls = 0;
    s_status = -1;
    s_moment = std::uniform_int_distribution<int>(1, 3)(seed);
    EXPECT_EQ(beside ? Database::CheckIntegrityBeside(path) : Database::CheckIntegrity(path, true), "");
    ASSERT_GE(s_calls, s_moment) << "the check ended before its moment";
    EXPECT_EQ(s_status == 0, beside) << "status " << s_status;
  }
  g_checkStep = nullptr;
  EXPECT_EQ(IdsOf(path, 6).size(), 1u);
  EXPECT_NE(Database::CheckIntegrityBeside(damaged), "");
  const std::atomic<bool> stop{true};
  EXPECT_EQ(Database::CheckIntegrityBeside(damaged, &stop), "");
  EXPECT_EQ(Database::CheckIntegrity(damaged, true, &stop), "");
}

// Another client commits while the repair reads its copy of the damaged
// file, waiting only a tenth of a second for a lock: the repair holds none
// then, so the commit lands, and it is in the repaired survey afterwards,
// carried in from the pages it changed, or (the schema changed) read again
// with the lock held throughout. The damaged table's count is what the
// repaired file holds, the damaged bytes are kept, and nothing else is left.
TEST(JetProcesses, CommitsWhileTheRepairReadsItsCopyAreInTheRepairedSurvey) {
  const std::string python = nuvtest::PythonWith("sqlite3");
  if (python.empty()) GTEST_SKIP() << "no Python with sqlite3";
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  const struct {
    const char* what;
    const char* sql;    // the client's commit ("": none)
    const char* step;   // how the repair takes it in ("": nothing to take)
    const char* found;  // a query the repaired survey answers 1 to
  } rows[] = {
      {"nothing committed", "", "", "SELECT count(*)=0 FROM T WHERE Who=7"},
      {"a new row of a sound table", "INSERT INTO T(Id,Who,Pad) VALUES(3000000,7,'x')", "repair-carried",
       "SELECT count(*) FROM T WHERE Id=3000000 AND Who=7"},
      {"a row changed and one removed", "UPDATE T SET Who=7 WHERE Id=1; DELETE FROM T WHERE Id=2", "repair-carried",
       "SELECT count(*)=1 AND NOT EXISTS(SELECT 1 FROM T WHERE Id=2) FROM T WHERE Who=7 AND Id=1"},
      {"rows on new pages", "INSERT INTO T(Id,Who,Pad) SELECT Id+4000000,7,Pad FROM T WHERE Id<=3000",
       "repair-carried", "SELECT count(*)=2000 FROM T WHERE Who=7"},
      {"a row of the damaged table", "INSERT INTO Big(N,Label) VALUES(99999,'carried')", "repair-carried",
       "SELECT count(*) FROM Big WHERE N=99999 AND Label='carried'"},
      {"an index made", "CREATE INDEX ByWho ON T(Who); INSERT INTO T(Id,Who,Pad) VALUES(3000000,7,'x')",
       "repair-reread", "SELECT count(*) FROM T WHERE Id=3000000 AND Who=7"},
  };
  auto answer = [](const std::string& file, const std::string& sql) {
    sqlite3* raw = nullptr;
    long v = -1;
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
      sqlite3_finalize(s);
    }
    sqlite3_close(raw);
    return v;
  };
  static std::string s_python, s_path, s_sql;
  static std::vector<std::string> s_steps;
  static int s_status = -1;
  s_python = python;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    nuvtest::CTempFolder dir;
    const std::string path = dir.File("s.qes"), kept = dir.File("s.endommage.qes");
    MakeWrittenFile(path, true);
    s_path = path;
    s_sql = row.sql;
    s_steps.clear();
    s_status = s_sql.empty() ? 0 : -1;
    g_compactStep = [](const char* at) {
      s_steps.push_back(at);
      if (s_steps.back() != "repair-copied" || s_sql.empty()) return;
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::execl(s_python.c_str(), s_python.c_str(), "-c",
                "import sqlite3, sys\n"
                "c = sqlite3.connect(sys.argv[1], timeout=0.1, isolation_level=None)\n"
                "c.executescript(sys.argv[2])\n",
                s_path.c_str(), s_sql.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      s_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    };
    std::vector<Database::RepairedTable> lost;
    try {
      lost = Database::RepairReporting(path, "Id", kept);
    } catch (const JetError& e) {
      ADD_FAILURE() << e.Description();
    }
    g_compactStep = nullptr;
    EXPECT_EQ(s_status, 0) << "the client's commit was held up";
    const auto has = [&](const char* step) { return std::find(s_steps.begin(), s_steps.end(), step) != s_steps.end(); };
    EXPECT_TRUE(has("repair-copied"));
    for (const char* step : {"repair-carried", "repair-reread"})
      EXPECT_EQ(has(step), std::string_view(row.step) == step) << step;
    EXPECT_EQ(answer(path, row.found), 1);
    EXPECT_EQ(ShellCheck(path), "ok\n");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].table, "Big");
    EXPECT_EQ(lost[0].kept, answer(path, "SELECT count(*) FROM Big"));
    EXPECT_TRUE(fs::exists(kept));
    for (const auto& e : fs::directory_iterator(dir.Path()))
      EXPECT_TRUE(e.path() == path || e.path() == kept) << e.path() << " left beside";
  }
}

// A repair killed at seeded moments while it reads its copy of the damaged
// file and while it writes the repaired one over it: the file opens whole
// afterwards, as it was or as repaired, with every row of the sound table;
// the next repair runs and leaves no work file.
TEST(JetProcesses, ARepairKilledWhileItWritesLeavesTheFileWhole) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("s.qes");
  MakeWrittenFile(path, true);
  const std::set<long> rows = IdsOf(path, 1);
  ASSERT_FALSE(rows.empty());
  const std::string damage = ShellCheck(path);
  ASSERT_NE(damage, "ok\n");
  const std::string damaged = dir.File("damaged.bytes");
  fs::copy_file(path, damaged);
  std::mt19937 seed(168);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    // Each round from the damaged file.
    fs::copy_file(damaged, path, fs::copy_options::overwrite_existing);
    static const char* s_step = nullptr;
    s_step = round % 2 ? "repair-locked" : "repair-copied";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      static int s_fd = -1;
      s_fd = ready[1];
      g_compactStep = [](const char* at) {
        if (std::string_view(at) == s_step && ::write(s_fd, "x", 1) != 1) ::_exit(3);
      };
      try {
        Database::RepairReporting(path, "Id", "");
      } catch (...) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    const bool reached = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::usleep(std::uniform_int_distribution<int>(0, 20000)(seed));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (!reached) break;  // repaired before the moment: nothing to kill
    // The shell's open undoes a copy cut short: as damaged as before, or repaired.
    const std::string check = ShellCheck(path);
    EXPECT_TRUE(check == "ok\n" || check == damage) << check;
    EXPECT_EQ(IdsOf(path, 1), rows);
  }
  Database::RepairReporting(path, "Id", "");
  EXPECT_EQ(ShellCheck(path), "ok\n");
  EXPECT_EQ(IdsOf(path, 1), rows);
  fs::remove(damaged);
  for (const auto& e : fs::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string(), "s.qes") << "left beside";
}

TEST(JetProcesses, ReadOnlyOpensSeeTheLastCommitAfterAWriterIsKilled) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("crash.qes");
  MakeTable(path);
  std::uint32_t seed = static_cast<std::uint32_t>(std::atoi(Env("NUV_SEED").c_str()));
  if (seed == 0) seed = 16;
  int runs = std::max(4, std::atoi(Env("NUV_SEEDS").c_str()));
  std::mt19937 rng(seed);
  for (int run = 0; run < runs; ++run) {
    bool hold = run == 0;  // the first run is killed inside a transaction for sure
    int out[2], in[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    if (hold) ::setenv("NUV_JET_HOLD", "1", 1);
    pid_t pid = Spawn("crash", path, out[1], in[0]);
    ::unsetenv("NUV_JET_HOLD");
    ::close(out[1]);
    ::close(in[0]);
    ASSERT_GT(pid, 0);
    long committed = 0;
    int marks = hold ? 1 : static_cast<int>(rng() % 12) + 1;
    for (int seen = 0; seen < marks;) {
      char c;
      if (::read(out[0], &c, 1) != 1) break;
      if (c == 'c') ++committed;
      ++seen;
    }
    ::kill(pid, SIGKILL);
    EXPECT_EQ(Wait(pid), 100 + SIGKILL) << "seed " << seed << " run " << run;
    char c;
    while (::read(out[0], &c, 1) == 1)
      if (c == 'c') ++committed;
    ::close(out[0]);
    ::close(in[1]);
    if (hold) {
      EXPECT_TRUE(fs::exists(path + "-journal")) << "the killed writer left its journal";
    }

    auto check = [&](Database db, const char* how) {
      Recordset rs = db.OpenRecordset("SELECT Count(*) FROM T");
      long rows = rs.GetField(0).AsLong();
      // Whole batches only: the last reported one, or one more that reached
      // the disk before its report.
      EXPECT_EQ(rows % 40, 0) << how << " seed " << seed << " run " << run;
      EXPECT_TRUE(rows / 40 == committed || rows / 40 == committed + 1)
          << how << " rows " << rows << " committed " << committed << " seed " << seed << " run " << run;
      EXPECT_TRUE(db.IsReadOnly());
      EXPECT_JET_ERROR(db.Execute("DELETE FROM T", dbFailOnError), err::ReadOnly);
    };
    try {
      check(Database::Open(path, true), "Open");
      check(Database::OpenConnection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";Mode=Read"),
            "OpenConnection");
    } catch (const JetError& e) {
      ADD_FAILURE() << e.Number() << " " << e.Description() << " seed " << seed << " run " << run;
    }
    // Start the next run from an empty table.
    Database w = Database::Open(path);
    w.Execute("DELETE FROM T", dbFailOnError);
  }
}

// A copy of an open database goes through the layer: the copy holds the
// last commit, and the open handle keeps its locks.
TEST(JetProcesses, CopyingAnOpenDatabaseKeepsItsLocks) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("open.qes"), copy = dir.File("copy.qes");
  MakeTable(path);
  Database a = Database::Open(path);
  a.Execute("INSERT INTO T (Who) VALUES (1)", dbFailOnError);
  a.BeginTrans();
  a.Execute("INSERT INTO T (Who) VALUES (1)", dbFailOnError);
  Database::CopyFile(path, copy);
  EXPECT_EQ(RunRole("grab", path), kBusy);
  a.CommitTrans();
  Database c = Database::Open(copy, true);
  EXPECT_EQ(CountWho(c, 1), 1);  // the committed row, not the pending one
  EXPECT_JET_ERROR(Database::CopyFile(path, copy), err::DatabaseExists);
  EXPECT_FALSE(fs::exists(copy + ".part"));
}

namespace {

// The journal mode the file's header records (1 rollback journal, 2 log).
int HeaderJournalMode(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  unsigned char head[20] = {};
  std::size_t n = f ? std::fread(head, 1, sizeof head, f) : 0;
  if (f) std::fclose(f);
  return n == sizeof head ? head[18] : -1;
}

}  // namespace

// Commits through the write-ahead log reach other handles and programs; once
// the last connection closes, the file is whole by itself again.
TEST(JetWriteAheadLog, OtherHandlesAndProgramsFollowAndNothingIsLeftBeside) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("wal.qes");
  MakeTable(path);
  Database a = Database::Open(path);
  if (!a.UseWriteAheadLog()) GTEST_SKIP() << "the temporary folder's file system keeps the journal";
  EXPECT_EQ(HeaderJournalMode(path), 2);
  a.Execute("INSERT INTO T (Who) VALUES (1)", dbFailOnError);
  EXPECT_TRUE(fs::exists(path + "-wal"));
  {
    Database b = Database::Open(path, true);
    EXPECT_EQ(CountWho(b, 1), 1);
  }
  EXPECT_EQ(RunRole("write", path), kWrote);
  EXPECT_EQ(CountWho(a, 3), 1);
  // A copy of the open file holds every commit and needs no log.
  std::string copy = dir.File("copy.qes");
  Database::CopyFile(path, copy);
  EXPECT_FALSE(fs::exists(copy + "-wal"));
  {
    Database c = Database::Open(copy, true);
    EXPECT_EQ(CountWho(c, 1) + CountWho(c, 3), 2);
  }
  a.Close();
  EXPECT_FALSE(fs::exists(path + "-wal"));
  EXPECT_FALSE(fs::exists(path + "-shm"));
  EXPECT_EQ(HeaderJournalMode(path), 1);
  EXPECT_EQ(HeaderJournalMode(copy), 1);
  Database again = Database::Open(path, true);
  EXPECT_EQ(CountWho(again, 1) + CountWho(again, 3), 2);
}

// A writer killed while committing through the log: read-only opens see every
// reported commit, and so do a copy and a compaction, which leave no log.
TEST(JetWriteAheadLog, AKilledWritersCommitsSurviveInTheLog) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("walcrash.qes");
  MakeTable(path);
  {
    Database probe = Database::Open(path);
    if (!probe.UseWriteAheadLog()) GTEST_SKIP() << "the temporary folder's file system keeps the journal";
  }
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  pid_t pid = Spawn("crashwal", path, out[1]);
  ::close(out[1]);
  ASSERT_GT(pid, 0);
  long committed = 0;
  for (char c; committed < 5 && ::read(out[0], &c, 1) == 1;)
    if (c == 'c') ++committed;
  ::kill(pid, SIGKILL);
  EXPECT_EQ(Wait(pid), 100 + SIGKILL);
  for (char c; ::read(out[0], &c, 1) == 1;)
    if (c == 'c') ++committed;
  ::close(out[0]);
  EXPECT_TRUE(fs::exists(path + "-wal")) << "the killed writer's commits are in its log";
  auto rows = [](Database db) {
    Recordset rs = db.OpenRecordset("SELECT Count(*) FROM T");
    return rs.GetField(0).AsLong();
  };
  long seen = rows(Database::Open(path, true));
  EXPECT_EQ(seen % 40, 0);
  EXPECT_TRUE(seen / 40 == committed || seen / 40 == committed + 1) << seen << " rows, " << committed;
  std::string copy = dir.File("walcopy.qes");
  Database::CopyFile(path, copy);
  EXPECT_EQ(rows(Database::Open(copy, true)), seen);
  Database::CompactInPlace(path);
  EXPECT_FALSE(fs::exists(path + "-wal"));
  EXPECT_FALSE(fs::exists(path + "-shm"));
  EXPECT_EQ(HeaderJournalMode(path), 1);
  EXPECT_EQ(rows(Database::Open(path, true)), seen);
}

namespace {

// Kills a writer of `role` once it reported `marks` events (inside its first
// transaction when hold is set); its journal or log stays beside the file.
void KillWriter(const std::string& role, const std::string& path, bool hold, int marks) {
  int out[2], in[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  if (hold) ::setenv("NUV_JET_HOLD", "1", 1);
  pid_t pid = Spawn(role, path, out[1], in[0]);
  ::unsetenv("NUV_JET_HOLD");
  ::close(out[1]);
  ::close(in[0]);
  ASSERT_GT(pid, 0);
  for (int seen = 0; seen < marks;) {
    char c;
    if (::read(out[0], &c, 1) != 1) break;
    ++seen;
  }
  ::kill(pid, SIGKILL);
  EXPECT_EQ(Wait(pid), 100 + SIGKILL);
  ::close(out[0]);
  ::close(in[1]);
}

enum ReadOnlyOutcome { kReadAll = 0, kClearText = 2, kOther = 3 };

// Opens read-only as the user running it (and, for a file with no crash
// left in it, writable too): all the rows, or the text that says why not.
int OpenUnwritable(const std::string& path, long rows, std::string& why) {
  try {
    Database db = Database::Open(path, true);
    long got = db.OpenRecordset("SELECT Count(*) FROM T").GetField(0).AsLong();
    if (got != rows) {
      why = std::to_string(got) + " rows of " + std::to_string(rows);
      return kOther;
    }
    return kReadAll;
  } catch (const JetError& e) {
    why = std::to_string(e.Number()) + " " + e.Description();
    bool clear = e.Number() != err::ReadOnly && e.Description().find(path) != std::string::npos &&
                 e.Description().find("cannot be written") != std::string::npos;
    return clear ? kClearText : kOther;
  }
}

}  // namespace

// A file the user cannot write (another user's, a read-only share), after a
// writer was killed: a read-only open reads the last commit or says that the
// crashed change needs a writable open, never Jet's 3027. Run as a user
// without rights on the files: as root the test drops to "nobody".
TEST(JetProcesses, ReadOnlyOpensOfAnUnwritableFileAfterACrashSayWhy) {
  nuvtest::CTempFolder dir;
  // A folder others may read but not write, as a share or another's home.
  const std::string folder = dir.File("share");
  fs::create_directory(folder);
  const std::string journal = folder + "/journal.qes", wal = folder + "/wal.qes",
                    clean = folder + "/clean.qes", merged = folder + "/merged.qes";
  for (auto& p : {journal, wal, clean, merged}) MakeTable(p);
  {
    Database db = Database::Open(clean);
    db.Execute("INSERT INTO T (Who, Pad) VALUES (1, 'x')", dbFailOnError);
  }
  {
    // Left in its log by a program that merged the log as it closed.
    Database db = Database::Open(merged);
    for (int i = 0; i < 3; ++i) db.Execute("INSERT INTO T (Who, Pad) VALUES (1, 'x')", dbFailOnError);
  }
  {
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open(merged.c_str(), &plain), SQLITE_OK);
    sqlite3_exec(plain, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(plain);
  }
  ASSERT_EQ(HeaderJournalMode(merged), 2);
  ASSERT_FALSE(fs::exists(merged + "-wal"));
  // The same with an empty log left beside it.
  const std::string emptyLog = folder + "/emptylog.qes";
  fs::copy_file(merged, emptyLog);
  std::ofstream(emptyLog + "-wal").close();
  KillWriter("spill", journal, true, 1);
  ASSERT_TRUE(fs::exists(journal + "-journal"));
  bool logged = false;
  {
    Database probe = Database::Open(wal);
    logged = probe.UseWriteAheadLog();
  }
  if (logged) KillWriter("crashwal", wal, false, 6);
  long walRows = -1;
  if (logged) {
    // What a writable open would read: the commits in the log (read from a
    // copy, so the log stays beside the file).
    std::string copy = dir.File("walcopy.qes");
    Database::CopyFile(wal, copy);
    walRows =
        Database::Open(copy, true).OpenRecordset("SELECT Count(*) FROM T").GetField(0).AsLong();
  }
  const bool root = ::geteuid() == 0;
  fs::permissions(dir.Path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  for (auto& entry : fs::directory_iterator(folder))
    fs::permissions(entry.path(),
                    root ? fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read
                         : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (!root)
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
  int report[2];
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(240);
    if (::access(journal.c_str(), W_OK) == 0 || ::access(folder.c_str(), W_OK) == 0) ::_exit(241);
    std::string text, why;
    int journalOutcome = OpenUnwritable(journal, 0, why);
    text += "journal: " + why + "\n";
    int cleanOutcome = OpenUnwritable(clean, 1, why);
    text += "clean: " + why + "\n";
    int walOutcome = logged ? OpenUnwritable(wal, walRows, why) : kReadAll;
    text += "wal: " + why + "\n";
    why.clear();
    text = std::to_string(OpenUnwritable(merged, 3, why)) + text + "merged: " + why + "\n";
    why.clear();
    text += "emptylog: " + std::to_string(OpenUnwritable(emptyLog, 3, why)) + " " + why + "\n";
    for (const auto& p : {merged, emptyLog, clean}) {
      try {
        text += "integrity " + p + ": [" + Database::CheckIntegrity(p) + "]\n";
      } catch (const JetError& e) {
        text += "integrity " + p + ": " + e.Description() + "\n";
      }
    }
    if (::write(report[1], text.data(), text.size()) < 0) ::_exit(242);
    ::_exit(journalOutcome * 100 + cleanOutcome * 10 + walOutcome);
  }
  ::close(report[1]);
  std::string text;
  char buf[1024];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  const int rc = WEXITSTATUS(status);
  ASSERT_LT(rc, 240) << "the check could not run as a user without rights on the files (" << rc
                     << ")";
  // The journal's change cannot be rolled back without writing: the text.
  EXPECT_EQ(rc / 100, kClearText) << text;
  // A file without a crash in it reads as it is.
  EXPECT_EQ(rc / 10 % 10, kReadAll) << text;
  // The log's commits are read, or the text says why not, naming the log.
  EXPECT_TRUE(rc % 10 == kReadAll || rc % 10 == kClearText) << text;
  if (rc % 10 == kClearText) {
    const std::size_t at = text.find("wal: ");
    EXPECT_NE(text.find(wal + "-wal", at), std::string::npos) << text;
  }
  // A file left in its log with no log beside it reads whole.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0] - '0', kReadAll) << text;
  // Without write access the check reads such files as they stand.
  EXPECT_NE(text.find("emptylog: " + std::to_string(kReadAll) + " "), std::string::npos) << text;
  for (const auto& p : {merged, emptyLog, clean})
    EXPECT_NE(text.find("integrity " + p + ": []"), std::string::npos) << text;
  // Give the folder back, so it can be removed.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
}

// A file built unshared, from the log: a rolled back transaction leaves
// nothing, what is committed reads back once the file is reopened, and no
// journal nor log is left beside it. Read through the cache, the same rows.
TEST(JetUnsharedBuild, RollbackCommitAndReopen) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("built.qes");
  MakeTable(path);
  {
    Database db = Database::Open(path);
    db.UseWriteAheadLog();
    ASSERT_TRUE(db.UseUnsharedBuild());
    db.BeginTrans();
    db.Execute("INSERT INTO T (Who) VALUES (1)", dbFailOnError);
    db.Rollback();
    db.BeginTrans();
    EXPECT_FALSE(db.UseUnsharedBuild());  // not inside a transaction
    db.Execute("INSERT INTO T (Who) VALUES (2)", dbFailOnError);
    db.CommitTrans();
    EXPECT_FALSE(fs::exists(path + "-journal"));
  }
  EXPECT_FALSE(fs::exists(path + "-wal"));
  EXPECT_EQ(HeaderJournalMode(path), 1);
  Database back = Database::Open(path, true);
  back.ReadThroughCache();
  EXPECT_EQ(CountWho(back, 1), 0);
  EXPECT_EQ(CountWho(back, 2), 1);
}
