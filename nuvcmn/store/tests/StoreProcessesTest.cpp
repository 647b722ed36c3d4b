// Writers killed mid-way and writers side by side: every returned write is
// whole in the file, ids are distinct, readers see whole interviews.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using nuvtest::SurveyIds;
using platform::jet::Value;

namespace {

std::int32_t ItemOf(const CQuestionnaire& q, int id, int k) {
  const CQuestion* question;
  q.FindQuestionById(id, question);
  return question->GetModalite(k).GetCode();
}

// An interview whose answers follow its seed (so any reader can check it).
void FillBySeed(CMasqueSaisie& m, const CQuestionnaire& q, std::int32_t seed) {
  m.Creer(seed);
  CMasqueSaisie::ErrorPtr e;
  std::int32_t i1 = ItemOf(q, SurveyIds::kLoop, 0), i2 = ItemOf(q, SurveyIds::kLoop, 1);
  m.StockerReponseModalite(m.FindResponse(SurveyIds::kSingle, {}), false,
                           {ItemOf(q, SurveyIds::kSingle, seed % 3)}, e);
  CReponse* n = m.GetAdrReponse(m.FindResponse(SurveyIds::kNumber, {}));
  n->m_text = std::to_string(seed % 1000);
  n->SetState(CReponse::kStored);
  CReponse* o = m.GetAdrReponse(m.FindResponse(SurveyIds::kOpen, {}));
  o->m_text = "texte " + std::to_string(seed);
  o->SetState(CReponse::kStored);
  std::vector<std::int32_t> items = seed % 2 ? std::vector<std::int32_t>{i1, i2}
                                             : std::vector<std::int32_t>{i2};
  m.StockerBoucle(m.FindResponse(SurveyIds::kLoop, {}), items, e);
  for (std::int32_t it : items)
    m.StockerReponseModalite(m.FindResponse(SurveyIds::kInLoop, {it}), false,
                             {ItemOf(q, SurveyIds::kInLoop, (seed + it) % 2)}, e);
  m.SetSeed(seed);
}

// True when the stored interview is the one its seed gives.
bool Whole(CDBStructure& store, const CQuestionnaire& q, std::int32_t id, std::string& why) {
  CMasqueSaisie back(const_cast<CQuestionnaire*>(&q));
  if (!store.ReadMasque(back, id, false)) {
    why = store.GetLastError();
    return false;
  }
  CMasqueSaisie expected(const_cast<CQuestionnaire*>(&q));
  FillBySeed(expected, q, back.GetSeed());
  for (int s = 0; s < expected.GetNbreReponse(); ++s) {
    const CReponse& a = expected.GetReponse(s);
    const CReponse& b = back.GetReponse(s);
    if (a.EstTypeReponseLisible() != b.EstTypeReponseLisible() || a.m_codes != b.m_codes ||
        a.m_text != b.m_text) {
      why = "interview " + std::to_string(id) + " slot " + std::to_string(s);
      return false;
    }
  }
  return true;
}

// Reads a line of numbers the child reports, within `seconds`; -1 at the end.
long ReadReport(int fd, std::string& pending, int seconds) {
  for (;;) {
    auto nl = pending.find('\n');
    if (nl != std::string::npos) {
      long v = std::atol(pending.substr(0, nl).c_str());
      pending.erase(0, nl + 1);
      return v;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) <= 0) return -1;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return -1;
    pending.append(buf, static_cast<std::size_t>(n));
  }
}

void Report(int fd, long v) {
  std::string line = std::to_string(v) + "\n";
  if (write(fd, line.data(), line.size()) < 0) _exit(4);
}

struct Processes : ::testing::Test {
  nuvtest::CTempFolder dir;
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  std::string path = dir.File("p.qes");
  void SetUp() override { nuvtest::MakeSurveyFile(path, *q).reset(); }
};

}  // namespace

// A writer killed (SIGKILL) after some returned writes: the file opens, reads
// as a questionnaire, and holds every returned interview whole.
TEST_F(Processes, AKilledWriterLosesNoReturnedWrite) {
  for (int batch : {1, 7}) {  // per-interview commits, then batches of 7
    SCOPED_TRACE(batch);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      CDBStructure store(path);
      if (!store.Open(false)) _exit(3);
      CMasqueSaisie m(q.get());
      std::vector<std::int32_t> done;
      for (std::int32_t seed = batch * 1000;; ++seed) {
        if (batch > 1 && seed % batch == 0) store.GetDatabase().BeginTrans();
        FillBySeed(m, *q, seed);
        std::int32_t id = 0;
        if (!store.WriteMasque(*q, m, id, seed, 1, true, true)) _exit(2);
        done.push_back(id);
        if (batch == 1) {
          Report(fds[1], id);
        } else if (seed % batch == batch - 1) {
          store.GetDatabase().CommitTrans();
          for (std::int32_t d : done) Report(fds[1], d);
          done.clear();
        }
      }
    }
    close(fds[1]);
    std::string pending;
    std::vector<long> returned;
    while (returned.size() < 30) {
      long id = ReadReport(fds[0], pending, 30);
      ASSERT_GT(id, 0) << "the writer stopped";
      returned.push_back(id);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    // A read-write open first rolls back what the killed writer left (a
    // read-only open cannot yet, in the Jet layer).
    platform::jet::Database::Open(path, false).Close();
    CQuestionnaire read;
    ASSERT_TRUE(read.ReadFromQesFormat(path)) << read.GetLastError();
    CDBStructure reader(path);
    ASSERT_TRUE(reader.Open(true)) << reader.GetLastError();
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(reader.GetInterviewIds(ids));
    std::set<std::int32_t> present(ids.begin(), ids.end());
    for (long id : returned) EXPECT_TRUE(present.count(static_cast<std::int32_t>(id))) << id;
    for (std::int32_t id : ids) {
      std::string why;
      EXPECT_TRUE(Whole(reader, read, id, why)) << why;
    }
  }
}

// Two writers and a reader on one file: distinct ids, whole interviews.
TEST_F(Processes, TwoWritersAndAReaderShareAFile) {
  constexpr int kEach = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < 2; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CDBStructure store(path);
      if (!store.Open(false)) _exit(3);
      CMasqueSaisie m(q.get());
      for (int i = 0; i < kEach; ++i) {
        std::int32_t seed = (w + 1) * 10000 + i, id = 0;
        FillBySeed(m, *q, seed);
        if (!store.WriteMasque(*q, m, id, seed, 1, true, true)) _exit(2);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    CDBStructure store(path);
    if (!store.Open(true)) _exit(3);
    for (int round = 0; round < 20; ++round) {
      std::vector<std::int32_t> ids;
      if (!store.GetInterviewIds(ids)) _exit(5);
      for (std::int32_t id : ids) {
        std::string why;
        if (!Whole(store, *q, id, why)) _exit(6);
      }
    }
    _exit(0);
  }
  children.push_back(reader);
  for (pid_t c : children) {
    int status = 0;
    ASSERT_EQ(waitpid(c, &status, 0), c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "child " << c << " status " << status;
  }
  CDBStructure store(path);
  ASSERT_TRUE(store.Open(true));
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  ASSERT_TRUE(store.GetInterviewIds(ids, seeds, agents, done));
  EXPECT_EQ(ids.size(), 2u * kEach);
  EXPECT_EQ(std::set<std::int32_t>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(std::set<std::int32_t>(seeds.begin(), seeds.end()).size(), seeds.size());
  for (std::int32_t id : ids) {
    std::string why;
    EXPECT_TRUE(Whole(store, *q, id, why)) << why;
  }
}

// A structure check re-typing a field, killed at some point: the file holds
// either the old generation or the new one, every value with it.
TEST_F(Processes, AKilledRetypingCheckLeavesOneGeneration) {
  constexpr int kInterviews = 300;
  {
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(false));
    store.GetDatabase().BeginTrans();
    CMasqueSaisie m(q.get());
    for (int i = 0; i < kInterviews; ++i) {
      FillBySeed(m, *q, i);
      m.GetAdrReponse(m.FindResponse(SurveyIds::kOpen, {}))->m_text = std::to_string(i);
      std::int32_t id = 0;
      ASSERT_TRUE(store.WriteMasque(*q, m, id, i, 1, true, true));
    }
    store.GetDatabase().CommitTrans();
  }
  for (int delay : {0, 200, 2000, 20000}) {  // spins before the kill
    SCOPED_TRACE(delay);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      CQuestionnaire changed = *q;
      changed.GetAdrQuestion(changed.FindQuestionByShortcut("O"))->SetTypeQuestion(nuv::kTypeNumeric);
      CDBStructure store(path);
      if (!store.Open(false)) _exit(3);
      Report(fds[1], 1);
      bool ok = store.DoSaveQuestionnaire(changed) && store.VerifyResponseStructure(changed);
      Report(fds[1], ok ? 2 : 3);
      for (;;) pause();
    }
    close(fds[1]);
    std::string pending;
    ASSERT_EQ(ReadReport(fds[0], pending, 30), 1);
    // A busy spin of seeded length puts the kill at varied points of the check.
    volatile int spin = 0;
    for (int i = 0; i < delay * 1000; ++i) spin = spin + 1;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fds[0]);
    // A read-write open first: it rolls back what the killed check left
    // (a read-only open cannot yet, in the Jet layer).
    platform::jet::Database::Open(path, false).Close();
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    auto type = db.GetTableDef("NUV Reponse1").FindField("5;1")->type;
    ASSERT_TRUE(type == platform::jet::FieldType::Memo || type == platform::jet::FieldType::Double);
    auto rs = db.OpenRecordset("SELECT [Seed], [5;1] FROM [NUV Reponse1]");
    int rows = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++rows) {
      std::int32_t seed = rs.GetField(0).ToLong(0);
      if (type == platform::jet::FieldType::Memo)
        EXPECT_EQ(rs.GetField(1).ToText(), std::to_string(seed));
      else
        EXPECT_EQ(rs.GetField(1).ToDouble(-1), seed);
    }
    EXPECT_EQ(rows, kInterviews);
  }
}

namespace {

// A second process holding the file's write lock (a transaction begun and
// left open) until it is killed.
struct LockHolder {
  pid_t pid = -1;
  explicit LockHolder(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      platform::jet::Database db = platform::jet::Database::Open(path);
      db.BeginTrans();
      db.Execute("UPDATE [Propriete] SET [Cle]=[Cle]");
      Report(fds[1], 1);
      for (;;) pause();
    }
    close(fds[1]);
    std::string pending;
    if (ReadReport(fds[0], pending, 30) != 1) Release();
    close(fds[0]);
  }
  bool Holds() const { return pid > 0; }
  void Release() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~LockHolder() { Release(); }
};

}  // namespace

// Every write of the store, while another process keeps the file locked past
// the wait: false with the store's message, nothing thrown; once the lock is
// gone the same write succeeds. The cases run side by side, each on its own
// connection, so the waits overlap.
TEST_F(Processes, AWriteUnderAHeldLockFailsWithAMessageAndNeverThrows) {
  std::int32_t stored = 0;
  {
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(false));
    CMasqueSaisie m(q.get());
    FillBySeed(m, *q, 7);
    ASSERT_TRUE(store.WriteMasque(*q, m, stored, 7, 1, true, true)) << store.GetLastError();
  }
  struct Case {
    const char* name;
    std::function<bool(CDBStructure&, CQuestionnaire&)> write;
  };
  const std::vector<Case> cases = {
      {"new interview",
       [](CDBStructure& s, CQuestionnaire& sq) {
         CMasqueSaisie m(&sq);
         FillBySeed(m, sq, 11);
         std::int32_t id = 0;
         return s.WriteMasque(sq, m, id, 11, 1, true, true);
       }},
      {"stored interview rewritten",
       [&](CDBStructure& s, CQuestionnaire& sq) {
         CMasqueSaisie m(&sq);
         FillBySeed(m, sq, 7);
         std::int32_t id = stored;
         return s.WriteMasque(sq, m, id, 7, 1, false, true);
       }},
      {"completion flag", [&](CDBStructure& s, CQuestionnaire&) { return s.SetInterviewCompleted(stored, false); }},
      {"new agent",
       [](CDBStructure& s, CQuestionnaire&) {
         std::int32_t id = 0;
         return s.AddAgent(id, "Martin", "Louise");
       }},
      {"agent saved", [](CDBStructure& s, CQuestionnaire&) { return s.SaveAgent(42, "Durand", "Paul"); }},
      {"semi-open text",
       [](CDBStructure& s, CQuestionnaire& sq) {
         CSemiOpen typed(0, "autre : thé");
         typed.m_questionId = SurveyIds::kSingle;
         return s.SaveSemiOpenResponses({&typed}, sq);
       }},
      // Last: it removes the interview the others work on.
      {"deletion", [&](CDBStructure& s, CQuestionnaire& sq) { return s.DeleteInterview(stored, sq); }},
  };
  // Each connection with the questionnaire as the file holds it.
  std::vector<std::unique_ptr<CQuestionnaire>> surveys;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    surveys.push_back(std::make_unique<CQuestionnaire>());
    ASSERT_TRUE(surveys.back()->Read(path));
  }
  // Forked while this process has the file closed.
  LockHolder holder(path);
  ASSERT_TRUE(holder.Holds());
  std::vector<std::unique_ptr<CDBStructure>> stores;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    stores.push_back(std::make_unique<CDBStructure>(path));
    ASSERT_TRUE(stores.back()->Open(false)) << stores.back()->GetLastError();
  }
  std::vector<int> results(cases.size(), -1);  // 0 false, 1 true, 2 thrown
  {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < cases.size(); ++i)
      threads.emplace_back([&, i] {
        try {
          results[i] = cases[i].write(*stores[i], *surveys[i]) ? 1 : 0;
        } catch (...) {
          results[i] = 2;
        }
      });
    for (auto& t : threads) t.join();
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(results[i], 0);
    // The case first, in the user's words; the engine's text after "Détail :".
    EXPECT_EQ(stores[i]->GetLastCase(), platform::jet::FailCase::kHeld);
    EXPECT_EQ(stores[i]->GetLastError().rfind("Le fichier " + path + " est utilisé par un autre programme.", 0), 0u)
        << stores[i]->GetLastError();
    EXPECT_NE(stores[i]->GetLastError().find("\nDétail : Le fichier '" + path + "' est verrouillé"), std::string::npos)
        << stores[i]->GetLastError();
  }
  holder.Release();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(cases[i].write(*stores[i], *surveys[i])) << stores[i]->GetLastError();
  }
  CDBStructure reader(path);
  ASSERT_TRUE(reader.Open(true));
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(reader.GetInterviewIds(ids));
  EXPECT_EQ(ids.size(), 1u);  // the new one; the first was deleted
}
