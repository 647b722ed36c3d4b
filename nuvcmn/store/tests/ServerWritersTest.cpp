// Two agents adding rows at once on a database server, each through its
// own store and connection, in both server stores: new interviews, new
// agents, new typed semi-open texts. The server is the tests' READ
// COMMITTED double, which runs the two writers one statement at a time in
// every order the server allows (orders that differ only in moves that
// commute run once): a writer waiting at the other's locked rows or timed
// out there, the first writers racing to make the table or the counter. In
// every order both rows must come back whole under two numbers of their
// own: the number comes from the table's counter row the transaction
// updates first, never from MAX + 1, which two writers read alike.
// (SQLite, under TwoWritersSavingAtOnceKeepBothInterviews, runs the two
// transactions one after the other.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ReadCommittedServer.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "nuvcmn/store/ServerTables.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/odbc/Odbc.h"

using nuvtest::SurveyIds;

namespace {

const char* const kServer = "Driver={nuvtest};Server=memory";
constexpr std::int32_t kSurvey = 12;

enum class StoreKind { single, tables };

// What each writer adds.
enum class What { interview, agent, semiOpen };

// What the server holds before the two writers.
enum class Before {
  nothing,       // the first rows: their table made, no counter table yet
  counted,       // one row added, its number from the counter
  olderProgram,  // and one more, numbered by a program without the counter
};

struct Case {
  StoreKind kind;
  What what;
  Before before;
  std::set<std::int32_t> given;  // the two new rows' numbers
};

// The first row's number (texts start above the placeholder row), and the
// one the older program gives its row.
std::int32_t FirstNumber(What what) { return what == What::semiOpen ? 11 : 1; }
std::int32_t OlderNumber(What what) { return what == What::semiOpen ? 20 : 5; }

std::string Name(const Case& c) {
  return std::string(c.kind == StoreKind::single ? "single table" : "response tables") + ", " +
         (c.what == What::interview ? "interviews"
          : c.what == What::agent   ? "agents"
                                    : "semi-open texts") +
         ", " +
         (c.before == Before::nothing   ? "first rows"
          : c.before == Before::counted ? "counter in use"
                                        : "older program's row");
}

struct ServerWriters : ::testing::Test {
  std::shared_ptr<odbctest::ReadCommittedServer> server = odbctest::ReadCommittedServer::Make();
  // Each writer has its own questionnaire, as each agent's program does.
  std::unique_ptr<CQuestionnaire> q[3] = {nuvtest::MakeStoreSurvey(), nuvtest::MakeStoreSurvey(),
                                          nuvtest::MakeStoreSurvey()};

  std::unique_ptr<CDBStructureVirtual> Store(StoreKind kind) {
    std::unique_ptr<CDBStructureVirtual> s;
    if (kind == StoreKind::single) {
      auto single = std::make_unique<CDBStructureSingle>(kServer, kSurvey);
      single->SetDriver(server);
      s = std::move(single);
    } else {
      auto tables = std::make_unique<CDBStructureAdo>(kServer);
      tables->SetSurveyId(kSurvey);
      tables->SetDriver(server);
      s = std::move(tables);
    }
    EXPECT_TRUE(s->Open(false)) << s->GetLastError();
    return s;
  }

  std::int32_t Code(int k) const {
    const CQuestion* question = nullptr;
    q[0]->FindQuestionById(SurveyIds::kSingle, question);
    return question->GetModalite(k).GetCode();
  }

  // A new interview of agent `w` + 1 answering the single question.
  std::unique_ptr<CMasqueSaisie> Interview(int w) {
    auto m = std::make_unique<CMasqueSaisie>(q[w].get());
    m->Creer(0);
    CMasqueSaisie::ErrorPtr e;
    EXPECT_TRUE(m->StockerReponseModalite(
        m->FindResponse(SurveyIds::kSingle, std::vector<std::int32_t>{}), false, {Code(w + 1)}, e));
    return m;
  }

  // The agents and texts are no part of the stores' common interface.
  template <class F>
  static bool Concrete(CDBStructureVirtual& store, F&& f) {
    if (auto* single = dynamic_cast<CDBStructureSingle*>(&store)) return f(*single);
    return f(dynamic_cast<CDBStructureAdo&>(store));
  }

  // Writer `w`'s new row: its interview, its agent or its typed text.
  std::unique_ptr<CMasqueSaisie> interviews[2];
  CSemiOpen texts[2];
  void Fresh() {
    for (int w = 0; w < 2; ++w) {
      interviews[w] = Interview(w);
      texts[w] = CSemiOpen();
      texts[w].SetShortCaption("autre " + std::to_string(w));
      texts[w].m_questionId = SurveyIds::kMulti;
    }
  }
  bool Add(What what, CDBStructureVirtual& store, int w, std::int32_t& id) {
    switch (what) {
      case What::interview:
        return store.WriteMasque(*q[w], *interviews[w], id, 100 + w, w + 1, true, false);
      case What::agent:
        return Concrete(store,
                        [&](auto& s) { return s.AddAgent(id, "Agent " + std::to_string(w), ""); });
      case What::semiOpen:
        if (!Concrete(store, [&](auto& s) { return s.SaveSemiOpenResponses({&texts[w]}, *q[w]); }))
          return false;
        id = texts[w].GetId();
        return true;
    }
    return false;
  }

  // The server as the case starts it; each writer's store is checked
  // against its questionnaire (and the response tables' plan loaded).
  void Prepare(const Case& c, std::unique_ptr<CDBStructureVirtual> (&stores)[2]) {
    auto setup = Store(c.kind);
    ASSERT_TRUE(setup->VerifyResponseStructure(*q[2])) << setup->GetLastError();
    ASSERT_TRUE(setup->VerifyAgentTable()) << setup->GetLastError();
    ASSERT_TRUE(setup->VerifySemiOpenTable(SurveyIds::kMulti)) << setup->GetLastError();
    if (c.before != Before::nothing) {
      Fresh();
      std::int32_t id = 0;
      ASSERT_TRUE(Add(c.what, *setup, 1, id)) << setup->GetLastError();
      ASSERT_EQ(id, FirstNumber(c.what));
    }
    if (c.before == Before::olderProgram) {
      platform::odbc::Connection raw(server);
      platform::odbc::Error e;
      ASSERT_TRUE(raw.Open(kServer, false, e)) << e.Text();
      const bool single = c.kind == StoreKind::single;
      using platform::odbc::QuoteName;
      const std::string sql =
          c.what == What::interview
              ? "INSERT INTO " +
                    QuoteName(single ? CDBStructureSingle::GetInterviewTableName(kSurvey)
                                     : CDBStructureAdo::GetTableName(kSurvey, 1)) +
                    (single ? " ([InterviewID],[Seed],[Completed]) VALUES (5,5,1)"
                            : " ([Cle1],[Seed],[Completed]) VALUES (5,5,1)")
          : c.what == What::agent
              ? "INSERT INTO " + QuoteName(nuv::store::server::AgentTableName(kSurvey)) +
                    " ([CodeEnqueteur],[Nom],[Prenom]) VALUES (5,'Older','')"
              : "INSERT INTO " + QuoteName(nuv::store::server::SemiOpenTableName(kSurvey)) +
                    " ([CodeReponseSO],[CodeQuestion],[LibelleSO],[Confirmed],[CodeInto]) VALUES "
                    "(20,3,'older',0,0)";
      ASSERT_TRUE(raw.Run(sql, {}, e)) << e.Text();
    }
    for (int w = 0; w < 2; ++w) {
      stores[w] = Store(c.kind);
      ASSERT_TRUE(stores[w]->VerifyResponseStructure(*q[w])) << stores[w]->GetLastError();
    }
  }

  // Both new rows are there, whole, beside the ones before.
  void ExpectBoth(const Case& c, CDBStructureVirtual* reader, const std::int32_t (&ids)[2],
                  const std::string& order) {
    EXPECT_EQ((std::set<std::int32_t>{ids[0], ids[1]}), c.given) << order;
    std::set<std::int32_t> expected = c.given;
    if (c.before != Before::nothing) expected.insert(FirstNumber(c.what));
    if (c.before == Before::olderProgram) expected.insert(OlderNumber(c.what));
    if (c.what == What::interview) {
      ExpectInterviews(reader, expected, ids, order);
      return;
    }
    std::vector<std::int32_t> all;
    std::vector<std::string> names;
    if (c.what == What::agent) {
      std::vector<std::string> firstNames;
      ASSERT_TRUE(Concrete(*reader, [&](auto& s) {
        return s.GetAgentList(all, firstNames, names);
      })) << reader->GetLastError();
    } else {
      ASSERT_TRUE(Concrete(*reader, [&](auto& s) { return s.LireModalitesSemiOuvertes(*q[2]); }))
          << reader->GetLastError();
      const CQuestion* multi = nullptr;
      q[2]->FindQuestionById(SurveyIds::kMulti, multi);
      ASSERT_NE(multi, nullptr);
      for (int k = 0; k < multi->GetSemiOpenCount(); ++k) {
        all.push_back(multi->GetSemiOpen(k).GetId());
        names.push_back(multi->GetSemiOpen(k).GetShortCaption());
      }
    }
    EXPECT_EQ(std::set<std::int32_t>(all.begin(), all.end()), expected) << order;
    EXPECT_EQ(all.size(), expected.size()) << order;
    for (int w = 0; w < 2; ++w) {
      const auto at = std::find(all.begin(), all.end(), ids[w]);
      ASSERT_NE(at, all.end()) << order;
      EXPECT_EQ(names[static_cast<std::size_t>(at - all.begin())],
                (c.what == What::agent ? "Agent " : "autre ") + std::to_string(w))
          << order;
    }
  }

  void ExpectInterviews(CDBStructureVirtual* reader, const std::set<std::int32_t>& expected,
                        const std::int32_t (&ids)[2], const std::string& order) {
    std::vector<std::int32_t> all, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(reader->GetInterviewIds(all, seeds, agents, completed)) << reader->GetLastError();
    EXPECT_EQ(std::set<std::int32_t>(all.begin(), all.end()), expected) << order;
    EXPECT_EQ(all.size(), expected.size()) << order;
    for (int w = 0; w < 2; ++w) {
      CMasqueSaisie back(q[2].get());
      ASSERT_TRUE(reader->ReadMasque(back, ids[w], false)) << reader->GetLastError() << order;
      EXPECT_EQ(back.GetSeed(), 100 + w) << order;
      EXPECT_EQ(back.GetAgentId(), w + 1) << order;
      EXPECT_EQ(back.GetReponse(back.FindResponse(SurveyIds::kSingle, std::vector<std::int32_t>{}))
                    .GetCodes(),
                (std::vector<std::int32_t>{Code(w + 1)}))
          << order;
    }
  }
};

}  // namespace

TEST_F(ServerWriters, TwoNewRowsKeepTheirOwnNumbersInEveryOrder) {
  using S = StoreKind;
  using W = What;
  using B = Before;
  const Case cases[] = {
      {S::single, W::interview, B::nothing, {1, 2}},
      {S::single, W::interview, B::counted, {2, 3}},
      {S::single, W::interview, B::olderProgram, {6, 7}},
      {S::tables, W::interview, B::nothing, {1, 2}},
      {S::tables, W::interview, B::counted, {2, 3}},
      {S::tables, W::interview, B::olderProgram, {6, 7}},
      {S::single, W::agent, B::nothing, {1, 2}},
      {S::single, W::agent, B::counted, {2, 3}},
      {S::single, W::agent, B::olderProgram, {6, 7}},
      {S::tables, W::agent, B::nothing, {1, 2}},
      {S::tables, W::agent, B::counted, {2, 3}},
      {S::tables, W::agent, B::olderProgram, {6, 7}},
      {S::single, W::semiOpen, B::nothing, {11, 12}},
      {S::single, W::semiOpen, B::counted, {12, 13}},
      {S::single, W::semiOpen, B::olderProgram, {21, 22}},
      {S::tables, W::semiOpen, B::nothing, {11, 12}},
      {S::tables, W::semiOpen, B::counted, {12, 13}},
      {S::tables, W::semiOpen, B::olderProgram, {21, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c));
    // A lock timeout is tried where a writer waits for the counter row. The
    // first rows' race for that row ends in a duplicate key and the same
    // retry a timeout leads to; timeouts there would only multiply the
    // orders (and the retry's pauses).
    const int timeouts = c.before == Before::nothing ? 0 : 1;
    server = odbctest::ReadCommittedServer::Make();
    std::unique_ptr<CDBStructureVirtual> stores[2];
    Prepare(c, stores);
    if (HasFatalFailure()) return;
    const auto start = server->Save();
    auto reader = Store(c.kind);
    odbctest::Schedules every;
    bool waited = false, timedOut = false;
    do {
      server->Load(start);
      Fresh();
      std::int32_t ids[2] = {0, 0};
      bool saved[2] = {false, false};
      std::string errors[2];
      auto writer = [&](int w) {
        return [&, w] {
          saved[w] = Add(c.what, *stores[w], w, ids[w]);
          errors[w] = stores[w]->GetLastError();
        };
      };
      std::vector<std::string> statements;
      const std::string order =
          server->Interleave({writer(0), writer(1)}, every.Chooser(), timeouts, &statements);
      waited = waited || order.find('~') != std::string::npos;
      timedOut = timedOut || order.find('!') != std::string::npos;
      EXPECT_TRUE(saved[0]) << errors[0] << "\norder " << order;
      EXPECT_TRUE(saved[1]) << errors[1] << "\norder " << order;
      if (saved[0] && saved[1]) ExpectBoth(c, reader.get(), ids, "\norder " + order);
      if (HasFailure()) {
        std::string calls;
        for (const std::string& s : statements) calls += s + "\n";
        ADD_FAILURE() << "the calls of the first order that failed:\n" << calls;
        return;
      }
    } while (every.Next());
    EXPECT_TRUE(every.Repeats());
    // The orders include the ones that matter: a writer waiting for the
    // other's counter row (or its new key), and one timed out there.
    EXPECT_TRUE(waited);
    EXPECT_EQ(timedOut, timeouts > 0);
  }
}

// The first two writers of a survey both make its agent or text table: the
// second's CREATE TABLE meets the first one's table, which it then uses.
TEST_F(ServerWriters, TwoFirstWritersBothGetTheTable) {
  for (const bool agents : {true, false}) {
    SCOPED_TRACE(agents ? "agents" : "semi-open texts");
    server = odbctest::ReadCommittedServer::Make();
    std::unique_ptr<CDBStructureVirtual> stores[2] = {Store(StoreKind::single),
                                                      Store(StoreKind::single)};
    const std::string table = agents ? nuv::store::server::AgentTableName(kSurvey)
                                     : nuv::store::server::SemiOpenTableName(kSurvey);
    const auto start = server->Save();
    odbctest::Schedules every;
    do {
      server->Load(start);
      bool made[2] = {false, false};
      std::string errors[2];
      auto writer = [&](int w) {
        return [&, w] {
          made[w] = agents ? stores[w]->VerifyAgentTable()
                           : stores[w]->VerifySemiOpenTable(SurveyIds::kMulti);
          errors[w] = stores[w]->GetLastError();
        };
      };
      const std::string order = server->Interleave({writer(0), writer(1)}, every.Chooser());
      EXPECT_TRUE(made[0]) << errors[0] << "\norder " << order;
      EXPECT_TRUE(made[1]) << errors[1] << "\norder " << order;
      platform::odbc::Connection raw(server);
      platform::odbc::Error e;
      platform::odbc::Result r;
      ASSERT_TRUE(raw.Open(kServer, true, e)) << e.Text();
      ASSERT_TRUE(raw.Query("SELECT COUNT(*) FROM " + platform::odbc::QuoteName(table), {}, r, e))
          << e.Text() << "\norder " << order;
      // The texts' placeholder row, once.
      ASSERT_EQ(r.rows.size(), 1u);
      EXPECT_EQ(r.rows[0][0].ToLong(-1), agents ? 0 : 1) << order;
      if (HasFailure()) return;
    } while (every.Next());
    EXPECT_TRUE(every.Repeats());
    EXPECT_GT(every.Runs(), 1u);
  }
}
