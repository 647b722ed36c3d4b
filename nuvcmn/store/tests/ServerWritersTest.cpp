// Two agents saving new interviews at once on a database server, each
// through its own store and connection, in both server stores. The server
// is the tests' READ COMMITTED double, which runs the two saves one
// statement at a time in every order the server allows (orders that differ
// only in moves that commute run once): a save waiting at the other's
// locked rows or timed out there, the first saves racing to make the
// counter. In every order both interviews must come back whole under two
// numbers of their own: the number comes from the counter row the save's
// transaction updates first, never from MAX + 1, which two saves read
// alike. (SQLite, under TwoWritersSavingAtOnceKeepBothInterviews, runs the
// two transactions one after the other.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ReadCommittedServer.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/odbc/Odbc.h"

using nuvtest::SurveyIds;

namespace {

const char* const kServer = "Driver={nuvtest};Server=memory";
constexpr std::int32_t kSurvey = 12;

enum class StoreKind { single, tables };

// What the server holds before the two saves.
enum class Before {
  nothing,       // the survey's first interviews: no counter table yet
  counted,       // one interview saved, its number from the counter
  olderProgram,  // and one more, numbered 5 by a program without the counter
};

struct Case {
  StoreKind kind;
  Before before;
  std::set<std::int32_t> given;  // the two new interviews' numbers
};

std::string Name(const Case& c) {
  return std::string(c.kind == StoreKind::single ? "single table" : "response tables") + ", " +
         (c.before == Before::nothing   ? "first interviews"
          : c.before == Before::counted ? "counter in use"
                                        : "older program's interview");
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

  // The server as the case starts it; each writer's store is checked
  // against its questionnaire (and the response tables' plan loaded).
  void Prepare(const Case& c, std::unique_ptr<CDBStructureVirtual> (&stores)[2]) {
    auto setup = Store(c.kind);
    ASSERT_TRUE(setup->VerifyResponseStructure(*q[2])) << setup->GetLastError();
    if (c.before != Before::nothing) {
      auto m = Interview(1);
      std::int32_t id = 0;
      ASSERT_TRUE(setup->WriteMasque(*q[1], *m, id, 1, 9, true, false)) << setup->GetLastError();
      ASSERT_EQ(id, 1);
    }
    if (c.before == Before::olderProgram) {
      platform::odbc::Connection raw(server);
      platform::odbc::Error e;
      ASSERT_TRUE(raw.Open(kServer, false, e)) << e.Text();
      const bool single = c.kind == StoreKind::single;
      ASSERT_TRUE(raw.Run(
          "INSERT INTO " +
              platform::odbc::QuoteName(single ? CDBStructureSingle::GetInterviewTableName(kSurvey)
                                               : CDBStructureAdo::GetTableName(kSurvey, 1)) +
              (single ? " ([InterviewID],[Seed],[Completed]) VALUES (5,5,1)"
                      : " ([Cle1],[Seed],[Completed]) VALUES (5,5,1)"),
          {}, e))
          << e.Text();
    }
    for (int w = 0; w < 2; ++w) {
      stores[w] = Store(c.kind);
      ASSERT_TRUE(stores[w]->VerifyResponseStructure(*q[w])) << stores[w]->GetLastError();
    }
  }

  // Both new interviews are there, whole, beside the ones before.
  void ExpectBoth(const Case& c, CDBStructureVirtual* reader, const std::int32_t (&ids)[2],
                  const std::string& order) {
    EXPECT_EQ((std::set<std::int32_t>{ids[0], ids[1]}), c.given) << order;
    std::vector<std::int32_t> all, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(reader->GetInterviewIds(all, seeds, agents, completed)) << reader->GetLastError();
    std::set<std::int32_t> expected = c.given;
    if (c.before != Before::nothing) expected.insert(1);
    if (c.before == Before::olderProgram) expected.insert(5);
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

TEST_F(ServerWriters, TwoNewInterviewsKeepTheirOwnNumbersInEveryOrder) {
  const Case cases[] = {
      {StoreKind::single, Before::nothing, {1, 2}},
      {StoreKind::single, Before::counted, {2, 3}},
      {StoreKind::single, Before::olderProgram, {6, 7}},
      {StoreKind::tables, Before::nothing, {1, 2}},
      {StoreKind::tables, Before::counted, {2, 3}},
      {StoreKind::tables, Before::olderProgram, {6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c));
    // A lock timeout is tried where a save waits for the counter row. The
    // first interviews' race for that row ends in a duplicate key and the
    // same retry a timeout leads to; timeouts there would only multiply
    // the orders (and the retry's pauses).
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
      std::unique_ptr<CMasqueSaisie> interviews[2] = {Interview(0), Interview(1)};
      std::int32_t ids[2] = {0, 0};
      bool saved[2] = {false, false};
      std::string errors[2];
      auto writer = [&](int w) {
        return [&, w] {
          saved[w] =
              stores[w]->WriteMasque(*q[w], *interviews[w], ids[w], 100 + w, w + 1, true, false);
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
    // The orders include the ones that matter: a save waiting for the
    // other's counter row (or its new key), and one timed out there.
    EXPECT_TRUE(waited);
    EXPECT_EQ(timedOut, timeouts > 0);
  }
}
