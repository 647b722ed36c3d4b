// The quota tables read from a field database (SQLite through the ODBC
// driver): one survey's cells among others', numeric bounds, NULLs and
// texts that are not numbers, huge texts, too many rows, a missing table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/odbc/tests/OdbcTestSupport.h"
#include "tools/edits/QuotaTables.h"

using namespace nuvratools;

namespace {

// Fills small SQLite files with hand-written SQL and checks what LoadQuotas makes of them. Each
// case has its own SFieldDb, adds rows through Exec and Cell, then reads the file back over a
// separate ODBC connection. A load can end in three ways: true with a quota, false with an error
// text, or false with an empty error when the survey has no quota at all. An SQL statement that
// fails is reported here with its text, but it ends only this helper, not the test that called it.
void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "") << sql;
}

// No column is NOT NULL and no key is declared, so the tests can store missing parents, cycles and
// empty rows that a stricter schema would refuse.
const char kSchema[] =
    "CREATE TABLE SurveysQuota (SurveyId INTEGER, QuotaToken INTEGER, QuotaParentToken INTEGER, "
    "QuestionId INTEGER,"
    " QuestionType INTEGER, QuestionShortcut VARCHAR(255), QuestionImport VARCHAR(255), "
    "QuestionImportType INTEGER,"
    " QuestionClosedImportType INTEGER, ResponseId INTEGER, ResponseText VARCHAR(255), "
    "MinimumTargetCount INTEGER,"
    " MinimumTargetPercentage REAL, MinimumTargetType INTEGER, MaximumTargetCount INTEGER,"
    " MaximumTargetPercentage REAL, MaximumTargetType INTEGER, Priority INTEGER, AllowOverQuota "
    "INTEGER,"
    " CompletedCount INTEGER, IncompletedCount INTEGER, AppointmentCount INTEGER, "
    "AppointmentInQuotaCount INTEGER,"
    " AvailableForTelephonyCount INTEGER, AvailableForWebCount INTEGER, AvailableCount INTEGER,"
    " AllocatedForFaceMinimumCount INTEGER, AllocatedForFaceMaximumCount INTEGER,"
    " AllocatedForWebMinimumCount INTEGER, AllocatedForWebMaximumCount INTEGER);"
    "CREATE TABLE SurveysQuotaAllocated (SurveyId INTEGER, QuotaToken INTEGER, AgentId INTEGER, "
    "Mode INTEGER,"
    " MinimumTargetCount INTEGER, MinimumTargetPercentage REAL, MinimumTargetType INTEGER, "
    "MaximumTargetCount INTEGER,"
    " MaximumTargetPercentage REAL, MaximumTargetType INTEGER, CompletedCount INTEGER, "
    "IncompletedCount INTEGER);"
    "CREATE TABLE SurveysQuotaNumeric (SurveyId INTEGER, QuotaToken INTEGER, ResponseId INTEGER, "
    "Minimum FLOAT,"
    " Maximum FLOAT);";

// text and maxCount are pasted in as SQL expressions, so the caller writes the quotes: "'Femme'"
// is a string, while "NULL" or a printf call is evaluated by SQLite. The shortcut follows from the
// question, 10 giving 'Q10'.
std::string Cell(int survey, int token, int parent, int question, int type, int response,
                 const std::string& text, const std::string& maxCount = "100") {
  return "INSERT INTO SurveysQuota "
         "(SurveyId,QuotaToken,QuotaParentToken,QuestionId,QuestionType,QuestionShortcut,"
         "ResponseId,ResponseText,MaximumTargetType,MaximumTargetCount) VALUES (" +
         std::to_string(survey) + "," + std::to_string(token) + "," + std::to_string(parent) + "," +
         std::to_string(question) + "," + std::to_string(type) + ",'Q" + std::to_string(question) +
         "'," + std::to_string(response) + "," + text + ",1," + maxCount + ");";
}

// A new database file with the three quota tables, open for as long as the object lives. Each Exec
// commits on its own, so the rows are visible to the ODBC connection while this one is still open.
struct SFieldDb {
  std::string file = odbctest::NewFile("field.db");
  sqlite3* db = nullptr;
  SFieldDb() {
    sqlite3_open(file.c_str(), &db);
    Exec(db, kSchema);
  }
  ~SFieldDb() { sqlite3_close(db); }
};

}  // namespace

TEST(QuotaReader, OneSurveysCellsAndBounds) {
  ODBC_READY_OR_SKIP();
  SFieldDb f;
  // The root cell: token 0 with parent -1. Its maximum becomes that of the whole quota.
  Exec(f.db, Cell(7, 0, -1, 0, 0, 0, "''", "400"));
  Exec(f.db, Cell(7, 1, 0, 10, 1, 1, "'Homme'", "200"));
  Exec(f.db, Cell(7, 2, 0, 10, 1, 2, "'Femme'", "NULL"));  // NULL count reads 0
  Exec(f.db, Cell(7, 3, 1, 20, 3, 1, "'18-34'"));
  Exec(f.db, Cell(7, 4, 1, 20, 3, 2, "'35+'"));
  Exec(f.db, Cell(7, 5, 1, 20, 3, 3, "'?'"));
  Exec(f.db, Cell(8, 0, -1, 0, 0, 0, "''"));  // another survey
  Exec(f.db, Cell(8, 1, 0, 99, 1, 1, "'x'"));
  // SQLite keeps 'abc' as text even in a FLOAT column, because it cannot be turned into a number.
  // The reader therefore really meets a text where a bound should be.
  Exec(f.db,
       "INSERT INTO SurveysQuotaNumeric VALUES (7,3,1,18,34),(7,4,2,35,NULL),(7,5,3,'abc',9);");
  // Belongs to token 1, the cell 'Homme', and must turn up among its face allocations under agent
  // 42.
  Exec(f.db,
       "INSERT INTO SurveysQuotaAllocated (SurveyId,QuotaToken,AgentId,Mode,MinimumTargetType,"
       "MinimumTargetCount,MaximumTargetType,MaximumTargetCount) VALUES (7,1,42,4,1,5,1,9);");
  CQuota quota;
  std::string error;
  ASSERT_TRUE(LoadQuotas(odbctest::DriverText(f.file), 7, quota, error)) << error;
  EXPECT_EQ(quota.m_maximum.m_count, 400);
  ASSERT_EQ(quota.GetQuestions().GetQuestionCount(), 1);
  const CQuotaQuestion* sex = quota.GetQuestions().GetQuestion(0);
  EXPECT_EQ(sex->GetQuestionId(), 10);
  ASSERT_EQ(sex->GetResponseCount(), 2);
  EXPECT_EQ(sex->GetResponse(0)->GetResponseShortCaption(), "Homme");
  EXPECT_EQ(sex->GetResponse(1)->m_maximum.m_count, 0);
  // Checked first because at() throws when the agent is missing.
  ASSERT_EQ(sex->GetResponse(0)->m_faceAllocations.count(42), 1u);
  EXPECT_EQ(sex->GetResponse(0)->m_faceAllocations.at(42).m_maximumCount, 9);
  const CQuotaQuestion* age = sex->GetResponse(0)->GetSubQuestions().GetQuestion(0);
  ASSERT_EQ(age->GetResponseCount(), 3);
  // A bound that is NULL or not a number reads as -999999.99. Row 4 keeps its low 35 and has no
  // high; row 5 loses 'abc' and keeps its high 9.
  const struct { double low, high; } bounds[] = {{18, 34}, {35, -999999.99}, {-999999.99, 9}};
  for (int k = 0; k < 3; ++k) {
    const auto* range = dynamic_cast<const CQuotaResponseNumeric*>(age->GetResponse(k));
    ASSERT_NE(range, nullptr) << k;
    EXPECT_DOUBLE_EQ(range->m_low, bounds[k].low) << k;
    EXPECT_DOUBLE_EQ(range->m_high, bounds[k].high) << k;
  }
}

TEST(QuotaReader, HostileDatabases) {
  ODBC_READY_OR_SKIP();
  {
    SFieldDb f;  // no row: no quota, no error
    CQuota quota;
    std::string error;
    // False with an empty error is how LoadQuotas says that the survey has no quota, as opposed to
    // a failed read.
    EXPECT_FALSE(LoadQuotas(odbctest::DriverText(f.file), 7, quota, error));
    EXPECT_EQ(error, "");
  }
  {
    SFieldDb f;  // huge texts are cut to the column's 255 characters
    Exec(f.db, Cell(7, 0, -1, 0, 0, 0, "''"));
    // The printf makes a text of 3,000,000 characters. SQLite does not enforce VARCHAR(255), so
    // all of it is stored and the cut has to come when it is read.
    Exec(f.db, Cell(7, 1, 0, 10, 1, 1, "printf('%.*c', 3000000, 'x')"));
    CQuota quota;
    std::string error;
    ASSERT_TRUE(LoadQuotas(odbctest::DriverText(f.file), 7, quota, error)) << error;
    EXPECT_EQ(quota.GetQuestions().GetQuestion(0)->GetResponse(0)->GetResponseShortCaption().size(),
              255u);
  }
  {
    SFieldDb f;  // more rows than any survey has
    Exec(f.db, Cell(7, 0, -1, 0, 0, 0, "''"));
    // Counts from 1 to 100001, which with the root makes 100002 rows, just over the limit of
    // 100000.
    Exec(f.db,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100001) "
         "INSERT INTO SurveysQuota (SurveyId,QuotaToken,QuotaParentToken,QuestionId,ResponseId) "
         "SELECT 7, i, 0, 10, i FROM n;");
    CQuota quota;
    std::string error;
    EXPECT_FALSE(LoadQuotas(odbctest::DriverText(f.file), 7, quota, error));
    EXPECT_NE(error.find("more than 100000"), std::string::npos) << error;
  }
  {
    SFieldDb f;  // a table missing
    Exec(f.db, "DROP TABLE SurveysQuotaAllocated;");
    // The root row is there, so the missing table is the only reason left for the load to fail.
    Exec(f.db, Cell(7, 0, -1, 0, 0, 0, "''"));
    CQuota quota;
    std::string error;
    EXPECT_FALSE(LoadQuotas(odbctest::DriverText(f.file), 7, quota, error));
    EXPECT_NE(error, "");
  }
  {
    CQuota quota;
    std::string error;
    EXPECT_FALSE(LoadQuotas(odbctest::DriverText("/nonexistent/dir/field.db"), 7, quota, error));
    EXPECT_NE(error, "");
  }
}

// Contents no field system writes: each load ends, in bounded time, with
// the quota or a clear refusal.
TEST(QuotaReader, HostileRows) {
  ODBC_READY_OR_SKIP();
  const std::string root = Cell(7, 0, -1, 0, 0, 0, "''");
  // cells is the number of responses under the first question. In the cycle case tokens 1 and 2
  // name each other as parent and 3 names itself, so only token 4 hangs from the root and one cell
  // is left. The million rows form a single chain, each row the child of the one before.
  const struct {
    const char* name;
    std::vector<std::string> sql;
    bool loads;
    int cells;  // under the root, when it loads
  } cases[] = {
      {"a million rows",
       {root,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
        "INSERT INTO SurveysQuota (SurveyId,QuotaToken,QuotaParentToken,QuestionId,ResponseId) "
        "SELECT 7, i, i - 1, 10, i FROM n;"},
       false,
       0},
      // Parents later than their rows, and a row that is its own parent.
      {"parent cycle",
       {root, Cell(7, 1, 2, 10, 1, 1, "'a'"), Cell(7, 2, 1, 10, 1, 2, "'b'"),
        Cell(7, 3, 3, 10, 1, 3, "'c'"), Cell(7, 4, 0, 10, 1, 4, "'d'")},
       true,
       1},
      {"NULL everywhere",
       {root,
        "INSERT INTO SurveysQuota (SurveyId, QuotaToken) VALUES (7, 5);"
        "INSERT INTO SurveysQuotaAllocated (SurveyId) VALUES (7);"},
       true,
       1},
      {"no root row", {Cell(7, 1, 0, 10, 1, 1, "'a'")}, false, 0},
  };
  for (const auto& c : cases) {
    SFieldDb f;
    for (const std::string& sql : c.sql) Exec(f.db, sql);
    CQuota quota;
    std::string error;
    EXPECT_EQ(LoadQuotas(odbctest::DriverText(f.file), 7, quota, error), c.loads)
        << c.name << ": " << error;
    if (c.loads) {
      // A quota without questions counts as 0 cells, so a wrong load fails the comparison and
      // GetQuestion is never asked for an entry that is not there.
      EXPECT_EQ(quota.GetQuestions().GetQuestionCount() > 0
                    ? quota.GetQuestions().GetQuestion(0)->GetResponseCount()
                    : 0,
                c.cells)
          << c.name;
    } else if (std::string(c.name) == "a million rows") {
      // The refusal must come from the row limit, not from some other failure met along the chain.
      EXPECT_NE(error.find("more than 100000"), std::string::npos) << error;
    }
  }
}
