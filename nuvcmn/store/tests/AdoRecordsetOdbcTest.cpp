// CADORecordset over an ODBC connection (a field-work database on a server)
// as over a Jet file: the quota recordsets' use.
#include "OdbcTestSupport.h"
#include "nuvcmn/store/AdoRecordset.h"
#include "platform/jet/Database.h"

#include <gtest/gtest.h>

namespace {

class CQuotaCellsOdbcRS : public CADORecordset {
 public:
  std::int32_t survey = -1;
  std::string token;
  std::int32_t target = -1;
  std::int16_t done = -1;
  bool open = false;
  double since = -1;
  bool sinceNull = false;

  std::string GetTableName() const override { return "[Quotas]"; }

 protected:
  void DoADOExchange() override {
    ADO_Long("SurveyID", survey);
    ADO_Text("QuotaToken", token);
    ADO_Long("Target", target);
    ADO_Int("Done", done);
    ADO_Bool("IsOpen", open);
    ADO_Date("Since", since, &sinceNull);
  }
};

}  // namespace

TEST(AdoRecordsetOdbc, ReadsFilteredSortedRowsOverAnOdbcConnection) {
  ODBC_READY_OR_SKIP();
  using namespace platform::jet;
  Database db = Database::OpenConnection(odbctest::DriverText(odbctest::NewFile("quotas.db")));
  db.Execute("CREATE TABLE [Quotas] ([SurveyID] INTEGER, [QuotaToken] VARCHAR(50), [Target] INTEGER, "
             "[Done] SMALLINT, [IsOpen] BIT, [Since] TIMESTAMP)");
  db.Execute("INSERT INTO [Quotas] VALUES (?, ?, ?, ?, ?, ?)", 0,
             {1, "Sexe=2", 50, Value::Int16(30), Value::Bool(true), Value::Date(MakeDate(2026, 3, 1))});
  db.Execute("INSERT INTO [Quotas] VALUES (?, ?, ?, ?, ?, ?)", 0,
             {1, "Sexe=1", 50, Value::Int16(12), Value::Bool(false), Value()});
  db.Execute("INSERT INTO [Quotas] VALUES (?, ?, ?, ?, ?, ?)", 0,
             {2, "x' OR '1'='1", 20, Value::Int16(20), Value::Bool(true), Value()});
  CQuotaCellsOdbcRS rs;
  rs.SetFilter("[SurveyID] = ?", {1});
  rs.SetSort("QuotaToken");
  rs.ADOOpen(db, adLockReadOnly, adOpenForwardOnly, false, true);
  ASSERT_FALSE(rs.IsADOEOF());
  rs.ADOEdit();
  EXPECT_EQ(rs.token, "Sexe=1");
  EXPECT_EQ(rs.done, 12);
  EXPECT_FALSE(rs.open);
  EXPECT_TRUE(rs.sinceNull);
  rs.ADOMoveNext();
  rs.ADOEdit();
  EXPECT_EQ(rs.token, "Sexe=2");
  EXPECT_EQ(rs.target, 50);
  EXPECT_TRUE(rs.open);
  EXPECT_FALSE(rs.sinceNull);
  EXPECT_DOUBLE_EQ(rs.since, MakeDate(2026, 3, 1).days);
  rs.ADOMoveNext();
  EXPECT_TRUE(rs.IsADOEOF());
  rs.ADOClose();
  // A value that looks like SQL is a value.
  CQuotaCellsOdbcRS odd;
  odd.SetFilter("[QuotaToken] = ?", {"x' OR '1'='1"});
  odd.ADOOpen(db, adLockReadOnly, adOpenForwardOnly, false, true);
  ASSERT_FALSE(odd.IsADOEOF());
  odd.ADOEdit();
  EXPECT_EQ(odd.survey, 2);
  odd.ADOMoveNext();
  EXPECT_TRUE(odd.IsADOEOF());
}
