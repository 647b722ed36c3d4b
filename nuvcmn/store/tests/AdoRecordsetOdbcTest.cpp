// CADORecordset over an ODBC connection (a field-work database on a server)
// as over a Jet file: the quota recordsets' use.
#include <gtest/gtest.h>

#include <cstdio>

#include "OdbcTestSupport.h"
#include "nuvcmn/store/AdoRecordset.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

namespace {

// Binds one quota row to plain members. The numeric members start at -1, a value none of the
// inserted rows holds, so a column the exchange did not fill shows up in the expectations.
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
  // The tests call ADOEdit after each move and before reading the members; they do not rely on the
  // move alone to refresh them.
  void DoADOExchange() override {
    ADO_Long("SurveyID", survey);
    ADO_Text("QuotaToken", token);
    ADO_Long("Target", target);
    ADO_Int("Done", done);
    ADO_Bool("IsOpen", open);
    // The null state comes back through its own flag, so a missing date is told apart without
    // reserving a date value for it.
    ADO_Date("Since", since, &sinceNull);
  }
};

}  // namespace

TEST(AdoRecordsetOdbc, ReadsFilteredSortedRowsOverAnOdbcConnection) {
  ODBC_READY_OR_SKIP();
  using namespace platform::jet;
  Database db = Database::OpenConnection(odbctest::DriverText(odbctest::NewFile("quotas.db")));
  db.Execute(
      "CREATE TABLE [Quotas] ([SurveyID] INTEGER, [QuotaToken] VARCHAR(50), [Target] INTEGER, "
      "[Done] SMALLINT, [IsOpen] BIT, [Since] TIMESTAMP)");
  // Sexe=2 goes in before Sexe=1, so the sorted order differs from the insertion order and a lost
  // sort makes the first token check fail.
  db.Execute(
      "INSERT INTO [Quotas] VALUES (?, ?, ?, ?, ?, ?)", 0,
      {1, "Sexe=2", 50, Value::Int16(30), Value::Bool(true), Value::Date(MakeDate(2026, 3, 1))});
  db.Execute("INSERT INTO [Quotas] VALUES (?, ?, ?, ?, ?, ?)", 0,
             {1, "Sexe=1", 50, Value::Int16(12), Value::Bool(false), Value()});
  // This row serves twice: its SurveyID 2 must be left out by the first filter, and its token,
  // quotes included, is looked up by the second.
  db.Execute("INSERT INTO [Quotas] VALUES (?, ?, ?, ?, ?, ?)", 0,
             {2, "x' OR '1'='1", 20, Value::Int16(20), Value::Bool(true), Value()});
  CQuotaCellsOdbcRS rs;
  // The value is passed apart from the text and stands for the question mark; two of the three
  // rows have SurveyID 1.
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
  // Dates are compared as their day numbers, so the TIMESTAMP column must give back the same
  // double that MakeDate produced.
  EXPECT_DOUBLE_EQ(rs.since, MakeDate(2026, 3, 1).days);
  rs.ADOMoveNext();
  EXPECT_TRUE(rs.IsADOEOF());
  rs.ADOClose();
  // A value that looks like SQL is a value.
  CQuotaCellsOdbcRS odd;
  // Pasted into the statement, this token would close the literal and add a condition true for all
  // three rows. One row with survey 2, then the end, shows that it was compared as a whole.
  odd.SetFilter("[QuotaToken] = ?", {"x' OR '1'='1"});
  odd.ADOOpen(db, adLockReadOnly, adOpenForwardOnly, false, true);
  ASSERT_FALSE(odd.IsADOEOF());
  odd.ADOEdit();
  EXPECT_EQ(odd.survey, 2);
  odd.ADOMoveNext();
  EXPECT_TRUE(odd.IsADOEOF());
}

namespace {

// The field-work database's tables as the field programs read them.
platform::jet::Database FieldWorkTables(const std::string& file, bool newLayout) {
  using namespace platform::jet;
  Database db = Database::OpenConnection(odbctest::DriverText(file));
  // The newer layout puts InterviewStorage between IsUsingSQLServer and SurveyType. The inserts
  // below name no columns, so their values must follow this exact order.
  db.Execute(std::string("CREATE TABLE [Surveys] ([SurveyID] INTEGER, [SurveyTitle] VARCHAR(100), "
                         "[SurveyPath] VARCHAR(255), [IsUsingSQLServer] BIT, ") +
             (newLayout ? "[InterviewStorage] INTEGER, " : "") +
             "[SurveyType] INTEGER, [Deleted] BIT, [Description] VARCHAR(255))");
  db.Execute(
      "CREATE TABLE [Agents] ([AgentID] INTEGER, [Name] VARCHAR(50), [FirstName] VARCHAR(50), "
      "[Deleted] BIT)");
  db.Execute(
      "CREATE TABLE [SurveysQuotaAllocated] ([SurveyId] INTEGER, [QuotaToken] INTEGER, [AgentId] "
      "INTEGER, "
      "[Mode] INTEGER, [MinimumTargetCount] INTEGER, [MinimumTargetPercentage] REAL, "
      "[MinimumTargetType] "
      "INTEGER, [MaximumTargetCount] INTEGER, [MaximumTargetPercentage] REAL, [MaximumTargetType] "
      "INTEGER, "
      "[CompletedCount] INTEGER, [IncompletedCount] INTEGER)");
  db.Execute(
      "CREATE TABLE [SurveysQuotaNumeric] ([SurveyId] INTEGER, [QuotaToken] INTEGER, [ResponseId] "
      "INTEGER, "
      "[Minimum] DOUBLE, [Maximum] DOUBLE)");
  db.Execute(
      "CREATE TABLE [Web0007] ([Seed] INTEGER, [IsCompleted] BIT, [InterviewType] INTEGER, "
      "[InterviewData] BLOB)");
  // One transaction covers everything down to CommitTrans, the three later CREATE TABLE statements
  // included; SQLite allows table creation inside a transaction.
  db.BeginTrans();
  struct S {
    int id;
    const char* title;
    bool sql;
    int storage, type;
    bool deleted;
  };
  // Only surveys 7 and 8 pass the field programs' condition: 9 is deleted, 10 has type 1 and 0
  // fails the test for an id above zero. The apostrophe in O'Neil checks that a quote in a bound
  // text survives.
  for (S s : {S{7, "Café", true, 1, 0, false}, S{8, "O'Neil", true, 3, 0, false},
              S{9, "Effacée", false, 0, 0, true}, S{10, "Panel", false, 0, 1, false},
              S{0, "Modèle", false, 0, 0, false}}) {
    std::vector<Value> v{s.id, s.title, "/enquetes/" + std::to_string(s.id) + ".qes",
                         Value::Bool(s.sql)};
    // The storage has to be pushed before the type to match the column order; it makes eight
    // values instead of seven, which is why the insert below has two forms.
    if (newLayout) v.push_back(s.storage);
    // The closing empty Value leaves Description null, which the survey list check at the end of
    // the test reads back.
    v.insert(v.end(), {s.type, Value::Bool(s.deleted), Value()});
    db.Execute(newLayout ? "INSERT INTO [Surveys] VALUES (?,?,?,?,?,?,?,?)"
                         : "INSERT INTO [Surveys] VALUES (?,?,?,?,?,?,?)",
               0, v);
  }
  // Agent 2 is deleted and agent 0 has no positive id, so the agent query is left with 1 and 3.
  // Their names hold characters outside ASCII, so the text conversion is exercised too.
  db.Execute(
      "INSERT INTO [Agents] VALUES (1,'Martin','Léa',0), (2,'Dupont','Marc',1), "
      "(0,'Système','',0), "
      "(3,'Nguyễn','Anh',0)");
  // Both rows belong to survey 7, cell 3: agent 1 has mode 4 and a maximum count of 20, agent 3
  // has mode 2 and a maximum count of 8.
  db.Execute(
      "INSERT INTO [SurveysQuotaAllocated] VALUES (7,3,1,4,10,0.5,2,20,0.75,2,4,1), "
      "(7,3,3,2,5,0.25,2,8,0.5,2,0,0)");
  db.Execute("INSERT INTO [SurveysQuotaNumeric] VALUES (7,3,41,18,24.5), (7,3,42,25,34)");
  std::vector<std::uint8_t> blob(1 << 20);
  // Each byte depends on its position, so data read from a slightly wrong offset differs. Byte 999
  // is 999 * 13 + 5 = 12992, which is 192 once cut to eight bits.
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 13 + 5);
  db.Execute("INSERT INTO [Web0007] VALUES (?,?,?,?)", 0,
             {501, Value::Bool(true), 0, Value::Bytes(blob)});
  // Type -1 keeps this row out of the queries asking for InterviewType>=0, so its null data is
  // never read by them.
  db.Execute("INSERT INTO [Web0007] VALUES (?,?,?,?)", 0, {502, Value::Bool(false), -1, Value()});
  db.Execute("CREATE TABLE [NUVDataStructure7] ([Version] INTEGER)");
  db.Execute("INSERT INTO [NUVDataStructure7] VALUES (1)");
  db.Execute("CREATE TABLE [Nuvra0008Interview] ([InterviewID] INTEGER)");
  db.Execute("INSERT INTO [Nuvra0008Interview] VALUES (1)");
  db.CommitTrans();
  return db;
}

// Exchanges seven of the table's twelve columns by name; the percentages, the target types and the
// incomplete count are simply not bound.
class CAllocatedOdbcRS : public CADORecordset {
 public:
  std::int32_t survey = 0, token = 0, agent = 0, mode = 0, minimum = 0, maximum = 0, completed = 0;
  std::string GetTableName() const override { return "[SurveysQuotaAllocated]"; }

 protected:
  void DoADOExchange() override {
    ADO_Long("SurveyId", survey);
    ADO_Long("QuotaToken", token);
    ADO_Long("AgentId", agent);
    ADO_Long("Mode", mode);
    ADO_Long("MinimumTargetCount", minimum);
    ADO_Long("MaximumTargetCount", maximum);
    ADO_Long("CompletedCount", completed);
  }
};

}  // namespace

// Each statement the field programs send to the field-work database: rows
// and variant kinds through the facade and CADORecordset; SQL Server's own
// forms reach the driver unchanged (SQLite then refuses them by name).
TEST(AdoRecordsetOdbc, TheFieldProgramsStatementsGiveTheirRowsAndKinds) {
  // Has to come before the tables are made, since building them already opens a driver connection.
  ODBC_READY_OR_SKIP();
  using namespace platform::jet;
  Database db = FieldWorkTables(odbctest::NewFile("fieldwork.db"), true);
  const std::string surveysNew =
      "Select [SurveyID],[SurveyTitle],[SurveyPath],[IsUsingSQLServer],[InterviewStorage] From "
      "[Surveys] Where "
      "([SurveyType]=0 And [Deleted]=0 And [SurveyID]>0)";
  const std::string surveysOld =
      "Select [SurveyID],[SurveyTitle],[SurveyPath],[IsUsingSQLServer] From [Surveys] Where "
      "([SurveyType]=0 And "
      "[Deleted]=0 And [SurveyID]>0)";
  {
    Recordset rs = db.OpenRecordset(surveysNew, dbOpenSnapshot);
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.MoveFirst();
    EXPECT_EQ(rs.GetField("SurveyID").Type(), VarType::I4);
    EXPECT_EQ(rs.GetField("SurveyTitle").Type(), VarType::Text);
    // The kind is checked and not just the value: SQLite has no boolean storage of its own, yet
    // callers must receive a Bool for a BIT column.
    EXPECT_EQ(rs.GetField("IsUsingSQLServer").Type(), VarType::Bool);
    EXPECT_EQ(rs.GetField("InterviewStorage").AsLong(), 1);
    rs.MoveNext();
    EXPECT_EQ(rs.GetText("SurveyTitle"), "O'Neil");
    EXPECT_EQ(rs.GetField("InterviewStorage").AsLong(), 3);
  }
  {
    // The older layout has no storage column: the first form fails, the second reads.
    Database old = FieldWorkTables(odbctest::NewFile("fieldwork-old.db"), false);
    // The missing column must surface as a JetError, because that is the signal on which a caller
    // can turn to the older statement.
    EXPECT_THROW(old.OpenRecordset(surveysNew, dbOpenSnapshot), JetError);
    Recordset rs = old.OpenRecordset(surveysOld, dbOpenSnapshot);
    EXPECT_EQ(rs.RecordCount(), 2);
  }
  {
    Recordset agents = db.OpenRecordset(
        "Select [AgentID],[Name],[FirstName] From [Agents] Where ( [Deleted]=0 And [AgentID]>0)",
        dbOpenDynaset);
    std::vector<std::string> names;
    for (agents.MoveFirst(); !agents.IsEOF(); agents.MoveNext())
      names.push_back(agents.GetText("FirstName"));
    // The statement has no Order By; the names come in insertion order because SQLite scans this
    // table by row id.
    EXPECT_EQ(names, (std::vector<std::string>{"Léa", "Anh"}));
  }
  {
    // The campaign manager's connection test, by storage kind.
    char cmd[64];
    // The number is written without padding here, giving NUVDataStructure7, while the next form
    // pads to four digits and gives Nuvra0008Interview. The table names made by FieldWorkTables
    // must match both spellings.
    std::snprintf(cmd, sizeof cmd, "SELECT 1 FROM NUVDataStructure%d", 7);
    EXPECT_FALSE(db.ExecuteConnection(cmd).IsEOF());
    std::snprintf(cmd, sizeof cmd, "SELECT 1 FROM Nuvra%04dInterview", 8);
    EXPECT_FALSE(db.ExecuteConnection(cmd).IsEOF());
    // No table was made for number 9, so Nuvra0009Interview has to throw instead of giving an
    // empty recordset.
    std::snprintf(cmd, sizeof cmd, "SELECT 1 FROM Nuvra%04dInterview", 9);
    EXPECT_THROW(db.ExecuteConnection(cmd), JetError);
  }
  {
    // The web-interview store's two statements.
    Recordset ids =
        db.ExecuteConnection("SELECT [Seed],[IsCompleted] FROM [Web0007] WHERE [InterviewType]>=0");
    ASSERT_FALSE(ids.IsEOF());
    EXPECT_EQ(ids.GetField("Seed").AsLong(), 501);
    EXPECT_EQ(ids.GetField("IsCompleted").Type(), VarType::Bool);
    ids.MoveNext();
    EXPECT_TRUE(ids.IsEOF());
    Recordset one = db.ExecuteConnection(
        "SELECT [InterviewType],[InterviewData] FROM [Web0007] WHERE [InterviewType]>=0 AND "
        "[Seed]=?",
        nullptr, {501});
    ASSERT_FALSE(one.IsEOF());
    ASSERT_EQ(one.GetField("InterviewData").Type(), VarType::Bytes);
    // The full 1048576 bytes must arrive; a long column cut at a driver buffer's size would fail
    // here.
    EXPECT_EQ(one.GetField("InterviewData").AsBytes().size(), 1u << 20);
    EXPECT_EQ(one.GetField("InterviewData").AsBytes()[999],
              static_cast<std::uint8_t>(999 * 13 + 5));
  }
  {
    // A numeric-range cell's bounds (its values bound, the trailing blank kept).
    Recordset b = db.ExecuteConnection(
        "SELECT [Minimum],[Maximum] FROM [SurveysQuotaNumeric] WHERE [SurveyId]=? AND "
        "[QuotaToken]=? AND [ResponseId]=? ",
        nullptr, {7, 3, 42});
    // Response 42 has the bounds 25 to 34; its neighbour 41 shares the survey and the cell, so
    // only the third parameter tells them apart.
    ASSERT_FALSE(b.IsEOF());
    EXPECT_EQ(b.GetField("Minimum").Type(), VarType::R8);
    EXPECT_DOUBLE_EQ(b.GetField("Maximum").AsDouble(), 34.0);
  }
  {
    // The allocations of one cell through CADORecordset, no default source.
    CAllocatedOdbcRS rs;
    rs.SetFilter("[SurveyId] = ? AND [QuotaToken] = ?", {7, 3});
    rs.SetSort("AgentId");
    rs.ADOOpen(db, adLockReadOnly, adOpenForwardOnly, false, true);
    std::vector<std::int32_t> modes, maxima;
    // The recordset already stands on its first row after opening, so the end is tested before any
    // move and each row is exchanged before its members are copied.
    for (; !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      modes.push_back(rs.mode);
      maxima.push_back(rs.maximum);
    }
    // In AgentId order agent 1 comes first, hence mode 4 before 2 and maximum 20 before 8.
    EXPECT_EQ(modes, (std::vector<std::int32_t>{4, 2}));
    EXPECT_EQ(maxima, (std::vector<std::int32_t>{20, 8}));
  }
  {
    // The campaign manager's survey list is SQL Server's own (ISNULL with two
    // arguments): it reaches the driver unchanged, and SQLite names it.
    try {
      db.ExecuteConnection(
          "SELECT SurveyID, SurveyTitle, IsUsingSQLServer, ISNULL(InterviewStorage, CASE WHEN "
          "IsUsingSQLServer = 0 "
          "THEN 0 ELSE 1 END) AS InterviewStorage, Description FROM SURVEYS WHERE Deleted = 0");
      ADD_FAILURE() << "SQLite ran ISNULL(a, b)";
    } catch (const JetError& e) {
      // SQLite knows ISNULL only as an operator after an expression, so the call form is a syntax
      // error whose message quotes the word. Finding it there shows the text was not rewritten on
      // the way.
      EXPECT_NE(std::string(e.what()).find("ISNULL"), std::string::npos) << e.what();
    }
    // Its SQLite form gives the same rows.
    Recordset rs = db.OpenRecordset(
        "SELECT SurveyID, SurveyTitle, IsUsingSQLServer, IFNULL(InterviewStorage, CASE WHEN "
        "IsUsingSQLServer = 0 "
        "THEN 0 ELSE 1 END) AS InterviewStorage, Description FROM SURVEYS WHERE Deleted = 0",
        dbOpenSnapshot);
    // This list filters on Deleted alone, so surveys 7, 8, 10 and 0 remain and only 9 drops out.
    // SQLite matches SURVEYS to the table Surveys because its names ignore case.
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.MoveFirst();
    EXPECT_TRUE(rs.GetField("Description").IsNull());
  }
}
