// The field database's survey list over the SQLite ODBC driver: the newer
// layout with InterviewStorage and the older one without it, the rows left
// out, the storage rule and the values a hand-made database may hold.
#include <gtest/gtest.h>

#include "OdbcTestSupport.h"
#include "nuvcmn/store/FieldSurveys.h"
#include "platform/jet/Value.h"
#include "platform/odbc/Odbc.h"

namespace {

using platform::jet::Value;

// Builds a Surveys table in a new file and returns the connection text, not the connection,
// because LoadFieldSurveys opens the database by itself.
std::string FieldDatabase(bool newer, const std::vector<std::vector<Value>>& rows) {
  const std::string connection =
      odbctest::DriverText(odbctest::NewFile(newer ? "newer.db" : "older.db"));
  platform::odbc::Connection db;
  platform::odbc::Error e;
  EXPECT_TRUE(db.Open(connection, false, e)) << e.Text();
  // SurveyID, IsUsingSQLServer and InterviewStorage carry no declared type, so SQLite keeps each
  // value in the kind it was given. That lets the tests store a text "5" or a real 6.9 as an id.
  EXPECT_TRUE(
      db.Run(std::string("CREATE TABLE Surveys (SurveyID, SurveyTitle TEXT, SurveyPath TEXT, "
                         "IsUsingSQLServer, SurveyType INTEGER, Deleted INTEGER") +
                 (newer ? ", InterviewStorage)" : ")"),
             {}, e))
      << e.Text();
  // Values go in by position: id, title, path, server flag, type, deleted, then the storage in the
  // newer layout only.
  for (const auto& row : rows)
    EXPECT_TRUE(db.Run(newer ? "INSERT INTO Surveys VALUES (?, ?, ?, ?, ?, ?, ?)"
                             : "INSERT INTO Surveys VALUES (?, ?, ?, ?, ?, ?)",
                       row, e))
        << e.Text();
  return connection;
}

Value T(const char* text) { return Value(std::string(text)); }

struct FieldSurveys : ::testing::Test {
  // Runs ahead of each test body of the fixture, so the bodies need no driver check of their own.
  void SetUp() override { ODBC_READY_OR_SKIP(); }
};

TEST_F(FieldSurveys, TheNewerLayoutTakesItsStorageAndFallsBackOnTheSqlServerFlag) {
  const Value null;
  // A known storage wins over the flag: survey 7 gives 2 although its flag is 0. The flag decides
  // only for the null of survey 9; the unknown 5 of survey 10 gives 0 even though its flag is 1.
  const std::string connection = FieldDatabase(
      true,
      {{Value(7), T("Café 2026"), T("/f/cafe.qes"), Value(0), Value(0), Value(0), Value(2)},
       {Value(8), T("Thé"), T("/f/the.qes"), Value(1), Value(0), Value(0), Value(1)},
       {Value(9), T("Eau"), T("/f/eau.qes"), Value(1), Value(0), Value(0),
        null},  // -1: the flag says 1
       {Value(10), T("Jus"), T("/f/jus.qes"), Value(1), Value(0), Value(0),
        Value(5)},  // unknown: the file
       {Value(11), T("Vin"), T("/f/vin.qes"), Value(0), Value(0), Value(0), Value(0)},
       {Value(12), T("Old"), T("/f/old.qes"), Value(0), Value(0), Value(1), Value(0)},  // deleted
       {Value(13), T("Web"), T("/f/web.qes"), Value(0), Value(2), Value(0),
        Value(0)},  // not a field survey
       {Value(0), T("Zero"), T("/f/zero.qes"), Value(0), Value(0), Value(0), Value(0)}});  // no id
  std::vector<CFieldSurvey> surveys;
  std::string error;
  ASSERT_TRUE(LoadFieldSurveys(connection, surveys, error)) << error;
  // Eight rows go in; the deleted 12, the type 2 survey 13 and the id 0 are left out.
  ASSERT_EQ(surveys.size(), 5u);
  const struct {
    std::int32_t id;
    const char* title;
    const char* path;
    std::int32_t storage;
  } expected[] = {{7, "Café 2026", "/f/cafe.qes", 2},
                  {8, "Thé", "/f/the.qes", 1},
                  {9, "Eau", "/f/eau.qes", 1},
                  {10, "Jus", "/f/jus.qes", 0},
                  {11, "Vin", "/f/vin.qes", 0}};
  for (std::size_t i = 0; i < surveys.size(); ++i) {
    EXPECT_EQ(surveys[i].SurveyID, expected[i].id);
    EXPECT_EQ(surveys[i].SurveyTitle, expected[i].title);
    EXPECT_EQ(surveys[i].SurveyPath, expected[i].path);
    EXPECT_EQ(surveys[i].storage, expected[i].storage) << expected[i].title;
  }
}

TEST_F(FieldSurveys, TheOlderLayoutReadsTheSqlServerFlagAndOddValues) {
  const Value null;
  // With no storage column the flag alone decides: set gives kSqlLegacy, zero or null gives
  // kInQes.
  const std::string connection = FieldDatabase(
      false, {{Value(3), T("A"), T("/a.qes"), Value(1), Value(0), Value(0)},
              {Value(4), T("B"), T("/b.qes"), Value(0), Value(0), Value(0)},
              {T("5"), null, null, T("-1"), Value(0), Value(0)},              // texts and nulls
              {Value(6.9), T("D"), T("/d.qes"), null, Value(0), Value(0)}});  // a real id, no flag
  std::vector<CFieldSurvey> surveys;
  std::string error;
  ASSERT_TRUE(LoadFieldSurveys(connection, surveys, error)) << error;
  ASSERT_EQ(surveys.size(), 4u);
  EXPECT_EQ(surveys[0].storage, CFieldSurvey::kSqlLegacy);
  EXPECT_EQ(surveys[1].storage, CFieldSurvey::kInQes);
  EXPECT_EQ(surveys[2].SurveyID, 5);
  // A null title reads as an empty text and does not drop the row.
  EXPECT_EQ(surveys[2].SurveyTitle, "");
  // The text "-1" counts as a set flag, as the number 1 does.
  EXPECT_EQ(surveys[2].storage, CFieldSurvey::kSqlLegacy);
  EXPECT_EQ(surveys[3].SurveyID, 6);  // truncated toward zero
  EXPECT_EQ(surveys[3].storage, CFieldSurvey::kInQes);
}

TEST_F(FieldSurveys, ADatabaseThatCannotBeReadSaysWhyAndKeepsTheList) {
  // One entry is put in beforehand so that the end of the test can tell an untouched list from a
  // cleared one.
  std::vector<CFieldSurvey> surveys(1);
  surveys[0].SurveyTitle = "kept";
  std::string error;
  // No Surveys table at all.
  const std::string empty = odbctest::DriverText(odbctest::NewFile("empty.db"));
  {
    platform::odbc::Connection db;
    platform::odbc::Error e;
    ASSERT_TRUE(db.Open(empty, false, e)) << e.Text();
    // This database opens normally but has only an Agents table, so the failure comes from reading
    // the surveys and not from connecting.
    ASSERT_TRUE(db.Run("CREATE TABLE Agents (AgentID INTEGER)", {}, e));
  }
  EXPECT_FALSE(LoadFieldSurveys(empty, surveys, error));
  EXPECT_FALSE(error.empty());
  // Emptied so that the next check proves the second call wrote its own message.
  error.clear();
  // Here the connection itself fails, since no driver has that name; the list must survive this
  // path too.
  EXPECT_FALSE(LoadFieldSurveys("Driver=NoSuchDriver;Database=/nowhere", surveys, error));
  EXPECT_FALSE(error.empty());
  ASSERT_EQ(surveys.size(), 1u);
  EXPECT_EQ(surveys[0].SurveyTitle, "kept");
}

TEST_F(FieldSurveys, VariantToLongFollowsTheValueType) {
  // Null is the one case here that takes the fallback 7.
  EXPECT_EQ(VariantToLong(Value(), 7), 7);
  EXPECT_EQ(VariantToLong(Value(-3), 7), -3);
  EXPECT_EQ(VariantToLong(Value(2.99), 7), 2);
  // Reals are cut toward zero, so -2.99 gives -2 and not -3.
  EXPECT_EQ(VariantToLong(Value(-2.99), 7), -2);
  // 1e12 does not fit in 32 bits and gives 0, not the fallback; the unreadable text "x" below does
  // the same.
  EXPECT_EQ(VariantToLong(Value(1e12), 7), 0);
  EXPECT_EQ(VariantToLong(Value(std::string("42")), 7), 42);
  EXPECT_EQ(VariantToLong(Value(std::string("x")), 7), 0);
}

}  // namespace
