// SQL per interview on SQLite through its ODBC driver: the rows written are
// the interviews' answers as they stand (quotes, semicolons and statement
// text in answers included), read back with sqlite3; a failure part-way
// applies none; the results by cases.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

#include "InvertedFixture.h"
#include "OdbcTestSupport.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"

using namespace nuvratools;

namespace {

const char* const kHostile[] = {
    "O'Brien",
    "a;b",
    "x'); DELETE FROM t; --",
    "''",
    "\"quoted\" \\ back",
    "'; DROP TABLE t; SELECT '",
    "café ; 日本",
};

struct SQuerySurvey {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
  std::vector<std::int32_t> ids;
};

// The loop survey with 24 seeded interviews; the open question O holds the
// hostile texts in turn.
SQuerySurvey MakeSurvey(const std::string& folder) {
  SQuerySurvey s;
  s.path = folder + "/query.qes";
  auto built = invtest::MakeLoopSurvey();
  {
    CDBStructure db(s.path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
  }
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(s.path));
  s.q->PreparerSaisie();
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  std::mt19937 rng(115);
  const int open = s.q->FindQuestionByShortcut("O");
  for (int i = 0; i < 24; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
      CReponse& r = *m.GetAdrReponse(slot);
      if (r.GetQuestionIndex() != open || i % 8 == 7) continue;
      r.SetReponse(kHostile[i % 7]);
      r.SetState(CReponse::kAnswered);
    }
    std::int32_t id = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, i + 1, 1, m.IsCompleted(), false)) << db.GetLastError();
    s.ids.push_back(id);
  }
  return s;
}

// Every row of `sql` on the file, its columns as text ("<null>" for NULL).
std::vector<std::vector<std::string>> Rows(const std::string& file, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const auto* t = sqlite3_column_text(st, c);
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "<null>");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

void Exec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// What ??O?? must give for an interview: its answer, the empty text when it
// has none (as the caption shows it).
std::string ExpectedOpen(const SQuerySurvey& s, std::int32_t id) {
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(true));
  CMasqueSaisie m(s.q.get());
  EXPECT_TRUE(db.ReadMasque(m, id, false));
  const int slot = m.TrouverCodeQuestion(4, 2, 0);
  const CReponse& r = m.GetReponse(slot);
  return r.EstTypeReponseLisible() ? r.GetReponse() : "";
}

}  // namespace

TEST(QueryPerInterview, AnswersEnterAsParametersAndAreStoredAsTheyStand) {
  ODBC_READY_OR_SKIP();
  nuvtest::CTempFolder dir;
  const std::string folder = dir.Path();
  SQuerySurvey s = MakeSurvey(folder);
  ASSERT_TRUE(s.q);
  const std::string outside = odbctest::NewFile("answers.db");
  Exec(outside,
       "CREATE TABLE t (pos INTEGER PRIMARY KEY AUTOINCREMENT, txt TEXT, n REAL);"
       "CREATE TABLE keep (x INTEGER); INSERT INTO keep VALUES (1);");
  CToolsData source(s.q.get(), s.path, 0);
  CMergeSurvey engine;
  long affected = -1;
  const int result =
      engine.ExecuteQuery(s.ids, source, odbctest::DriverText(outside),
                          "INSERT INTO t (txt, n) VALUES (??O??, $$N$$)", true, &affected);
  ASSERT_EQ(result, 0) << engine.GetLastError();
  EXPECT_EQ(affected, static_cast<long>(s.ids.size()));
  const auto rows = Rows(outside, "SELECT txt FROM t ORDER BY pos");
  ASSERT_EQ(rows.size(), s.ids.size());
  for (std::size_t i = 0; i < s.ids.size(); ++i)
    EXPECT_EQ(rows[i][0], ExpectedOpen(s, s.ids[i])) << "interview " << s.ids[i];
  // No answer reached another statement.
  EXPECT_EQ(Rows(outside, "SELECT x FROM keep").size(), 1u);

  // An update per interview: the count of the records it changed adds up.
  const int updated = engine.ExecuteQuery(s.ids, source, odbctest::DriverText(outside),
                                          "UPDATE keep SET x = x + 1", true, &affected);
  EXPECT_EQ(updated, 0) << engine.GetLastError();
  EXPECT_EQ(affected, static_cast<long>(s.ids.size()));
  EXPECT_EQ(Rows(outside, "SELECT x FROM keep")[0][0], std::to_string(1 + s.ids.size()));
}

TEST(QueryPerInterview, ResultsAndAFailurePartWayAppliesNone) {
  ODBC_READY_OR_SKIP();
  nuvtest::CTempFolder dir;
  const std::string folder = dir.Path();
  SQuerySurvey s = MakeSurvey(folder);
  ASSERT_TRUE(s.q);
  const std::string outside = odbctest::NewFile("fails.db");
  Exec(outside, "CREATE TABLE u (k INTEGER UNIQUE); CREATE TABLE v (k INTEGER);");
  CToolsData source(s.q.get(), s.path, 0);
  CToolsData missing(s.q.get(), folder + "/none.qes", 0);
  const std::string text = odbctest::DriverText(outside);
  struct {
    const char* name;
    std::vector<std::int32_t> ids;
    const CToolsData* source;
    std::string connection, statement;
    int result;
    std::size_t rowsInV;
  } cases[] = {
      {"an empty selection executes nothing", {}, &source, text, "INSERT INTO v VALUES (1)", 0, 0},
      {"the third statement breaks the unique key: none of the three stays",
       {s.ids[0], s.ids[1], s.ids[2]},
       &source,
       text,
       "INSERT INTO u SELECT MIN(COUNT(*), 1) FROM u",
       -4,
       0},
      {"an interview that does not read",
       {s.ids[0], 987654},
       &source,
       text,
       "INSERT INTO v VALUES (1)",
       -2,
       0},
      {"a survey that does not open",
       {s.ids[0]},
       &missing,
       text,
       "INSERT INTO v VALUES (1)",
       -1,
       0},
      {"a database that does not open",
       {s.ids[0]},
       &source,
       "Driver=NoSuchDriver;Database=x",
       "INSERT INTO v VALUES (1)",
       -4,
       0},
      {"a statement the database refuses",
       {s.ids[0]},
       &source,
       text,
       "INSERT INTO nowhere VALUES (1)",
       -4,
       0},
      {"without references, once per interview",
       {s.ids[0], s.ids[1], s.ids[2]},
       &source,
       text,
       "INSERT INTO v VALUES (7)",
       0,
       3},
  };
  for (const auto& c : cases) {
    Exec(outside, "DELETE FROM u; DELETE FROM v;");
    CMergeSurvey engine;
    std::vector<std::string> notices;
    engine.SetNotice([&](const std::string& t) { notices.push_back(t); });
    EXPECT_EQ(engine.ExecuteQuery(c.ids, *c.source, c.connection, c.statement, true), c.result)
        << c.name << ": " << engine.GetLastError();
    EXPECT_EQ(Rows(outside, "SELECT k FROM v").size(), c.rowsInV) << c.name;
    EXPECT_TRUE(Rows(outside, "SELECT k FROM u").empty()) << c.name;
    EXPECT_EQ(c.result != 0, !engine.GetLastError().empty()) << c.name;
    // Quiet: the caller gets the reason, nothing is shown.
    EXPECT_TRUE(notices.empty()) << c.name;
  }
  // Not quiet: the same reason goes to the notice as well.
  CMergeSurvey engine;
  std::vector<std::string> notices;
  engine.SetNotice([&](const std::string& t) { notices.push_back(t); });
  EXPECT_EQ(engine.ExecuteQuery({s.ids[0]}, source, text, "INSERT INTO nowhere VALUES (1)", false),
            -4);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], engine.GetLastError());
}
