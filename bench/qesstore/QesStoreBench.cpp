// The survey-data store's hot path: writing and reading interviews of a
// 300-question questionnaire with a loop.
//   qesstore_bench [interviews] [batch|commit|byid|write|plain|durable]
//   qesstore_bench [hold ms] waiting|window
//   qesstore_bench [interviews] seed
// batch (default 100,000): every interview written in one transaction of the caller's, then
// every interview read back in one pass (byid: one ReadMasque each); commit (default 2,000): one
// durable transaction per interview, as a save outside a caller's transaction is. The interviews
// are filled before the clock starts. After the batch write, plain SQLite inserts the same rows
// into a file of the same schema (its CHECK constraints, indexes and collation, every row
// checked) in one transaction too, for the ratio of the two: once with SQLite's defaults
// (rollback journal, synchronous=NORMAL), once with the store's commits (write-ahead log,
// synchronous=FULL, the log merged into the file at the commit), which is the like-for-like peer.
// For timing them as whole processes side by side, NUV_BENCH_KEEP names the store file, which
// is then kept: write only writes it (batch), plain only inserts its rows as plain SQLite does,
// durable the same with the store's commits. waiting: one save while another process holds the
// file's write lock for the given time (500 ms by default), beside the same save without it;
// window: the same, then once more with the shared wait window over a frame (needs a display).
// seed: 200 new interviews begun beside the given number stored (2,000 by default), each seed
// counted on in the program, then each drawn from the file's own counter, in one run.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "qesstore/WaitWindowRun.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Internal.h"

namespace {

constexpr int kQuestions = 300;

CQuestion* Add(CQuestionnaire& q, int id, std::int16_t kind, std::int16_t type, int level,
               int responses) {
  auto e = std::make_unique<CQuestion>(kind, type, "Q" + std::to_string(id));
  e->SetCodeQuestion(id);
  e->SetLevel(static_cast<std::int16_t>(level));
  for (int k = 0; k < responses; ++k)
    e->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), "r"));
  CQuestion* raw = e.get();
  q.AddQuestion(std::move(e));
  return raw;
}

// Closed single and multiple, numeric, open and date questions, with a loop
// of 3 items holding 10 closed questions.
std::unique_ptr<CQuestionnaire> MakeQuestionnaire() {
  auto q = std::make_unique<CQuestionnaire>();
  int id = 0;
  while (id < kQuestions) {
    ++id;
    if (id == 150) {
      Add(*q, id, nuv::kElementLoop, nuv::kLoopTable, 1, 3);
      for (int k = 0; k < 10 && id < kQuestions; ++k)
        Add(*q, ++id, nuv::kElementQuestion, nuv::kTypeClosed, 2, 5);
      continue;
    }
    switch (id % 5) {
      case 0:
        Add(*q, id, nuv::kElementQuestion, nuv::kTypeClosed, 1, 5);
        break;
      case 1: {
        CQuestion* m = Add(*q, id, nuv::kElementQuestion, nuv::kTypeClosed, 1, 8);
        m->m_multiple = true;
        m->m_maxResponses = 4;
        break;
      }
      case 2:
        Add(*q, id, nuv::kElementQuestion, nuv::kTypeNumeric, 1, 0);
        break;
      case 3:
        Add(*q, id, nuv::kElementQuestion, nuv::kTypeOpen, 1, 0);
        break;
      default:
        Add(*q, id, nuv::kElementQuestion, nuv::kTypeDate, 1, 0);
        break;
    }
  }
  return q;
}

void Fill(CMasqueSaisie& m, CQuestionnaire& q, int n) {
  m.Creer(n);
  CMasqueSaisie::ErrorPtr e;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    if (question.EstBoucle()) {
      std::vector<std::int32_t> items{question.GetModalite(0).GetCode(),
                                      question.GetModalite(1).GetCode()};
      m.StockerBoucle(s, items, e);
    } else if (question.EstFermee()) {
      std::vector<std::int32_t> codes{
          question.GetModalite((n + s) % question.GetNbreModalite()).GetCode()};
      if (question.m_multiple)
        codes.push_back(question.GetModalite((n + s + 1) % question.GetNbreModalite()).GetCode());
      m.StockerReponseModalite(s, false, codes, e);
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      m.StockerReponseNumerique(s, std::to_string(n % 1000) + ".5", false, e);
    } else if (question.GetTypeQuestion() == nuv::kTypeOpen) {
      m.StockerReponseOuverte(s, "answer text " + std::to_string(n), false, e);
    } else {
      m.StockerReponseDate(s, "2024-05-17 10:30:00", false, e);
    }
  }
  m.SetStartTime(45400.5);
  m.SetEndTime(45400.51);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process's processor time in seconds: beside the clock's, a figure the
// disk's waits on a shared machine do not move.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Anonymous resident memory in MB (RssAnon of /proc/self/status).
double AnonymousMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::atof(line.c_str() + 8) / 1024.0;
  return 0;
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "qesstore_bench: %s\n", what.c_str());
  std::exit(1);
}

struct Timing {
  double seconds = 0, cpu = 0;
};

// Plain SQLite: the same schema, the same rows, one transaction. Its defaults
// (rollback journal, synchronous=NORMAL) unless `durable`: then the store's
// commits (write-ahead log, synchronous=FULL, its checkpoint at the commit).
Timing PlainInsert(const std::string& path, bool durable) {
  const std::string plain = path + ".plain";
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(plain + end);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(plain.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    Die("cannot make " + plain);
  platform::jet::RegisterFunctions(db);
  auto exec = [&](const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK)
      Die(sql + ": " + (msg ? msg : "?") + " " + std::to_string(sqlite3_extended_errcode(db)));
  };
  exec(std::string(durable ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                           : "PRAGMA synchronous=NORMAL;") +
       " PRAGMA cache_size=-16000; ATTACH " + platform::jet::SqlQuote(path) + " AS src");
  std::vector<std::string> tables, later;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT type, name, sql FROM src.sqlite_master WHERE sql IS NOT NULL AND "
                     "name NOT LIKE 'sqlite_%'",
                     -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    if (type == "table") {
      exec(sql);
      tables.push_back(name);
    } else {
      later.push_back(sql);  // indexes and triggers, made before the rows go in
    }
  }
  sqlite3_finalize(s);
  for (auto& sql : later) exec(sql);
  auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  exec("BEGIN");
  // "WHERE 1" keeps SQLite from copying the records as they are (its
  // transfer of a whole table into an empty one of the same schema, which
  // evaluates no CHECK): every row is inserted and checked.
  for (auto& t : tables)
    exec("INSERT INTO main." + platform::jet::QuoteId(t) + " SELECT * FROM src." +
         platform::jet::QuoteId(t) + " WHERE 1");
  exec("COMMIT");
  Timing t{Seconds(start), CpuSeconds() - cpuStart};
  sqlite3_close(db);
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(plain + end);
  return t;
}

// A save waiting on another writer: a second process takes the write lock
// (an open immediate transaction) and keeps it `holdMs`, the store saves one
// interview meanwhile; the seconds that save took.
double SaveBesideHeldLock(const std::string& path, CQuestionnaire& q, CMasqueSaisie& m, int holdMs, int seed) {
  int fds[2];
  if (pipe(fds) != 0) Die("pipe");
  const pid_t child = fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      _exit(2);
    if (write(fds[1], "h", 1) != 1) _exit(3);
    usleep(static_cast<useconds_t>(holdMs) * 1000);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  close(fds[1]);
  char held = 0;
  if (read(fds[0], &held, 1) != 1) Die("the other writer did not take the lock");
  close(fds[0]);
  CDBStructure store(path);
  if (!store.Open(false)) Die(store.GetLastError());
  const auto start = std::chrono::steady_clock::now();
  std::int32_t id = 0;
  if (!store.WriteMasque(q, m, id, seed, 1, true, true)) Die(store.GetLastError());
  const double waited = Seconds(start);
  waitpid(child, nullptr, 0);
  return waited;
}

// The waiting save, then the same save with the file free; with `window`,
// once more with the shared wait window up over a frame (the event loop
// served through the wait), in the same run.
int WaitingSave(int holdMs, bool window) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qesstore_bench_wait_" + std::to_string(getpid()) + ".qes"))
                               .string();
  std::filesystem::remove(path);
  auto q = MakeQuestionnaire();
  {
    CDBStructure s(path);
    if (!s.CreateDatabase(q->GetFileVersion()) || !s.DoSaveQuestionnaire(*q) || !s.VerifyResponseStructure(*q))
      Die(s.GetLastError());
  }
  CMasqueSaisie m(q.get());
  Fill(m, *q, 1);
  const double waited = SaveBesideHeldLock(path, *q, m, holdMs, 1);
  double alone = 0;
  {
    CDBStructure store(path);
    if (!store.Open(false)) Die(store.GetLastError());
    const auto start = std::chrono::steady_clock::now();
    std::int32_t id = 0;
    if (!store.WriteMasque(*q, m, id, 2, 1, true, true)) Die(store.GetLastError());
    alone = Seconds(start);
  }
  std::printf("waiting: a save while another writer holds the file %d ms: %.3f s; the same save with the file free: "
              "%.4f s; the wait beyond the hold: %.3f s\n",
              holdMs, waited, alone, waited - holdMs / 1000.0);
  if (window) {
    std::string why;
    double withWindow = 0;
    if (nuvbench::SaveBesideLockWithWindow([&] { return SaveBesideHeldLock(path, *q, m, holdMs, 3); }, withWindow,
                                           why))
      std::printf("waiting with the wait window: %.3f s; the wait beyond the hold: %.3f s; the window's cost: %+.3f s\n",
                  withWindow, withWindow - holdMs / 1000.0, withWindow - waited);
    else
      std::printf("waiting with the wait window: not timed (%s)\n", why.c_str());
  }
  std::filesystem::remove(path);
  return 0;
}

// A new interview begun `news` times beside a file of `stored` interviews:
// with its seed counted on in the program (as before) and with its seed
// drawn from the file (the store opened, the counter moved on in a write
// transaction of its own, the store closed), in the same run.
int NewInterviews(int stored, int news) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qesstore_bench_seed_" + std::to_string(getpid()) + ".qes"))
                               .string();
  std::filesystem::remove(path);
  auto q = MakeQuestionnaire();
  {
    CDBStructure s(path);
    if (!s.CreateDatabase(q->GetFileVersion()) || !s.DoSaveQuestionnaire(*q) || !s.VerifyResponseStructure(*q))
      Die(s.GetLastError());
    CMasqueSaisie m(q.get());
    s.GetDatabase().BeginTrans();
    for (int i = 1; i <= stored; ++i) {
      Fill(m, *q, i);
      std::int32_t id = 0;
      if (!s.WriteMasque(*q, m, id, i, 1, true, true)) Die(s.GetLastError());
    }
    s.GetDatabase().CommitTrans();
  }
  std::int32_t counted = stored;
  auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < news; ++k) {
    CMasqueSaisie m(q.get());
    m.Creer(++counted, 0, true);
  }
  const double before = Seconds(start);
  std::int32_t drawn = 0;
  start = std::chrono::steady_clock::now();
  for (int k = 0; k < news; ++k) {
    CDBStructure s(path);
    if (!s.Open(false) || !s.DrawInterviewSeed(0, drawn)) Die(s.GetLastError());
    CMasqueSaisie m(q.get());
    m.Creer(drawn, 0, true);
  }
  const double fromFile = Seconds(start);
  if (drawn != stored + news) Die("the seeds drawn do not follow the stored ones");
  std::printf("new interviews (%d, beside %d stored): seed counted on %.6f s a New; drawn from the file %.6f s a New\n",
              news, stored, before / news, fromFile / news);
  std::filesystem::remove(path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long sized = nuvbench::TakeSize(argc, argv, 0);
  if (argc > 2 && std::strcmp(argv[2], "waiting") == 0) return WaitingSave(std::max(1, std::atoi(argv[1])), false);
  if (argc > 2 && std::strcmp(argv[2], "window") == 0) return WaitingSave(std::max(1, std::atoi(argv[1])), true);
  if (argc > 2 && std::strcmp(argv[2], "seed") == 0) return NewInterviews(std::max(1, std::atoi(argv[1])), 200);
  const bool commit = argc > 2 && std::strcmp(argv[2], "commit") == 0;
  // "byid": read back one interview at a time by id instead of in one pass.
  const bool byId = argc > 2 && std::strcmp(argv[2], "byid") == 0;
  const bool writeOnly = argc > 2 && std::strcmp(argv[2], "write") == 0;
  const bool plainOnly =
      argc > 2 && (std::strcmp(argv[2], "plain") == 0 || std::strcmp(argv[2], "durable") == 0);
  const char* keep = std::getenv("NUV_BENCH_KEEP");
  const bool kept = keep && *keep;
  if ((writeOnly || plainOnly) && !kept) Die("write and plain need NUV_BENCH_KEEP, the store file");
  const int n = argc > 1    ? std::atoi(argv[1])
                : sized > 0 ? static_cast<int>(sized)
                            : (commit ? 2000 : 100000);
  if (n <= 0) Die("usage: qesstore_bench [interviews] [batch|commit|byid|write|plain|durable]");
  const std::string path = kept ? std::string(keep)
                                : (std::filesystem::temp_directory_path() /
                                   ("qesstore_bench_" + std::to_string(getpid()) + ".qes"))
                                      .string();
  double writeSeconds = 0, writeCpu = 0;
  auto q = MakeQuestionnaire();
  if (!plainOnly) {
    std::filesystem::remove(path);
    {
      CDBStructure s(path);
      if (!s.CreateDatabase(q->GetFileVersion()) || !s.DoSaveQuestionnaire(*q) ||
          !s.VerifyResponseStructure(*q))
        Die(s.GetLastError());
    }
    // A few distinct interviews, filled before the clock starts.
    std::vector<std::unique_ptr<CMasqueSaisie>> filled;
    for (int k = 0; k < 16; ++k) {
      filled.push_back(std::make_unique<CMasqueSaisie>(q.get()));
      Fill(*filled.back(), *q, k);
    }
    {
      CDBStructure store(path);
      if (!store.Open(false)) Die(store.GetLastError());
      double anonAt10k = 0;
      auto start = std::chrono::steady_clock::now();
      const double cpuStart = CpuSeconds();
      if (!commit) store.GetDatabase().BeginTrans();
      for (int i = 0; i < n; ++i) {
        std::int32_t id = 0;
        CMasqueSaisie& m = *filled[static_cast<std::size_t>(i % filled.size())];
        if (!store.WriteMasque(*q, m, id, i, 1, true, true)) Die(store.GetLastError());
        if (i + 1 == 10000) anonAt10k = AnonymousMb();
      }
      const auto committing = std::chrono::steady_clock::now();
      if (!commit) store.GetDatabase().CommitTrans();
      const double commitSeconds = Seconds(committing);
      double write = Seconds(start);
      writeCpu = CpuSeconds() - cpuStart;
      if (commit) {
        std::printf("commits: %d interviews, %.3f s, %.0f interviews/s\n", n, write, n / write);
      } else {
        std::printf("write: %d interviews, %.3f s, %.4f ms each; of which the commit %.3f s\n", n,
                    write, write * 1000 / n, commitSeconds);
        writeSeconds = write;
        if (anonAt10k > 0)
          std::printf("anonymous memory: %.1f MB at 10,000, %.1f MB at %d\n", anonAt10k,
                      AnonymousMb(), n);
      }
    }
  }
  if (!commit && !writeOnly && !plainOnly) {
    CDBStructure store(path);
    if (!store.Open(true)) Die(store.GetLastError());
    std::vector<std::int32_t> ids;
    auto start = std::chrono::steady_clock::now();
    CMasqueSaisie m(q.get());
    std::int64_t answered = 0;
    if (byId) {
      store.GetInterviewIds(ids);
      for (std::int32_t id : ids) {
        if (!store.ReadMasque(m, id, false)) Die(store.GetLastError());
        answered += m.GetLastCompletedResponse();
      }
    } else if (!store.ReadMasques(m, [&](CMasqueSaisie& read) {
                 ids.push_back(read.GetInterviewId());
                 answered += read.GetLastCompletedResponse();
                 return true;
               })) {
      Die(store.GetLastError());
    }
    double read = Seconds(start);
    std::printf("read: %zu interviews, %.3f s, %.4f ms each (%lld answers)\n", ids.size(), read,
                read * 1000 / static_cast<double>(ids.size()), static_cast<long long>(answered));
  }
  if (!commit && !writeOnly) {
    const bool durableOnly = plainOnly && std::strcmp(argv[2], "durable") == 0;
    const Timing plain = PlainInsert(path, durableOnly);
    if (plainOnly) {
      std::printf("plain SQLite insert of the rows%s: %.3f s (processor %.3f s)\n",
                  durableOnly ? " (write-ahead log, synchronous=FULL)" : "", plain.seconds,
                  plain.cpu);
    } else {
      const Timing durable = PlainInsert(path, true);
      std::printf("plain SQLite insert of the same rows: %.3f s; store / plain: %.2f\n",
                  plain.seconds, writeSeconds / plain.seconds);
      std::printf("processor time: store %.3f s, plain %.3f s; store / plain: %.2f\n", writeCpu,
                  plain.cpu, writeCpu / plain.cpu);
      std::printf(
          "plain SQLite with the store's commits (write-ahead log, synchronous=FULL): %.3f s, "
          "processor %.3f s; store / it: %.2f, processor %.2f\n",
          durable.seconds, durable.cpu, writeSeconds / durable.seconds, writeCpu / durable.cpu);
    }
  }
  std::printf("file size: %.1f MB\n", static_cast<double>(std::filesystem::file_size(path)) / 1e6);
  if (!kept) std::filesystem::remove(path);
  return 0;
}
