// The ADO facade of the Jet layer over ODBC: connection texts, statements,
// recordsets of each kind, filter and sort, against a field-work database.
#include "OdbcTestSupport.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

#include <gtest/gtest.h>

using namespace platform::jet;

// Works on connection texts alone and opens nothing, so it is the one test here that runs without
// the ODBC guard. A row either returns a text from Database::OdbcText or throws a JetError, and
// the two pointer columns say which of the two is expected.
TEST(AdoFacade, ConnectionTextsGoToJetOrOdbcOrFailClearly) {
  struct Case {
    const char* text;
    // Null means the returned text is not compared. With a null failure beside it, as in the row
    // whose password holds a bare ';', the row asks just that the call returns without throwing.
    const char* odbc;      // expected ODBC text; "" = a Jet file
    const char* failure;   // part of the error when it throws
  } cases[] = {
      {"C:\\data\\survey.qes", "", nullptr},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/a.mdb", "", nullptr},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/x/a.accdb;Mode=Read", "", nullptr},
      {"Driver={Microsoft Access Driver (*.mdb)};Dbq=/x/a.mdb", "", nullptr},
      {"DSN=Field;UID=u;PWD=p", "DSN=Field;UID=u;PWD=p", nullptr},
      {"Driver={SQL Server};Server=s;Database=d", "Driver={SQL Server};Server=s;Database=d", nullptr},
      {"ODBC;DATABASE=;UID=;PWD=;DSN=Field", "DSN=Field", nullptr},
      {"ODBC;DATABASE=Terrain;UID=sa;PWD=x;DSN=Field", "DATABASE=Terrain;UID=sa;PWD=x;DSN=Field", nullptr},
      {"Provider=MSDASQL;DSN=Field", "DSN=Field", nullptr},
      {"Provider=SQLOLEDB.1;Data Source=db.example,1444;Initial Catalog=Terrain;User ID=agent;Password=pa;ss",
       nullptr, nullptr},
      {"Provider=SQLOLEDB;Data Source=db;Initial Catalog=T;User ID=u;Password=p",
       "Driver=FreeTDS;Server=db;Database=T;UID=u;PWD=p;ClientCharset=UTF-8", nullptr},
      {"Provider=SQLNCLI11;Server=db;Database=T;Integrated Security=SSPI", nullptr, "login"},
      {"Provider=MSOLEDBSQL;Server=db;Database=T;Trusted_Connection=yes", nullptr, "login"},
      {"Provider=OraOLEDB.Oracle;Data Source=orcl", nullptr, "oraoledb.oracle"},
  };
  for (const Case& k : cases) {
    try {
      std::string text = Database::OdbcText(k.text);
      // Reached when the call did not throw, so a row that names a failure fails here.
      EXPECT_EQ(k.failure, nullptr) << k.text;
      if (k.odbc) {
        EXPECT_EQ(text, k.odbc) << k.text;
      }
    } catch (const JetError& e) {
      // ASSERT ends the test here, because the find below would otherwise be handed a null
      // pointer.
      ASSERT_NE(k.failure, nullptr) << k.text << ": " << e.what();
      std::string d = e.Description();
      // The failure parts in the table are in lowercase, so the description is folded before the
      // search. The cast to unsigned char is needed because tolower is undefined for negative char
      // values.
      for (char& c : d) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_NE(d.find(k.failure), std::string::npos) << d;
    }
  }
  // A server and port, and a value holding ';' braced for ODBC.
  EXPECT_EQ(Database::OdbcText("Provider=SQLOLEDB;Data Source=db.example,1444;Initial Catalog=T;User ID=u;"
                               "Password=\"a;b\""),
            "Driver=FreeTDS;Server=db.example;Port=1444;Database=T;UID=u;PWD={a;b};ClientCharset=UTF-8");
}

// Opens one SQLite file by four kinds of text: the driver's own, a plain DSN, the "ODBC;" form and
// the MSDASQL provider. The password is looked for in whatever the layer shows afterwards, be it a
// path or an error.
TEST(AdoFacade, OpensOdbcSourcesAndNeverShowsTheirPasswords) {
  ODBC_READY_OR_SKIP();
  std::string file = odbctest::NewFile("facade_open.db");
  // Has to come before the loop, since three of the four texts name the DSN NuvTest, and it leads
  // to this file from here on.
  odbctest::PointDsnAt(file);
  // The literals are wrapped in std::string so that all elements of the braced list have one type;
  // a mix with the result of DriverText could not be deduced.
  for (std::string text : {odbctest::DriverText(file), std::string("DSN=NuvTest;PWD=s3cret"),
                           std::string("ODBC;DATABASE=;UID=;PWD=;DSN=NuvTest"), std::string("Provider=MSDASQL;DSN=NuvTest")}) {
    Database db = Database::OpenConnection(text);
    EXPECT_TRUE(db.IsOpen()) << text;
    EXPECT_TRUE(db.IsOdbc());
    EXPECT_EQ(db.Path().find("s3cret"), std::string::npos) << db.Path();
    db.Close();
    EXPECT_FALSE(db.IsOpen());
  }
  // A mapped SQL Server text whose driver is not registered here fails
  // without its password in the error.
  try {
    // The test set-up registers NuvSQLite as its sole driver, so the FreeTDS text this maps to
    // finds no driver. A normal return counts as a failure.
    Database::OpenConnection("Provider=SQLOLEDB;Data Source=127.0.0.1,1;Initial Catalog=T;User ID=u;Password=s3cret");
    ADD_FAILURE() << "opened";
  } catch (const JetError& e) {
    // The password could leak through either accessor of the error, so both are searched.
    EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    EXPECT_EQ(e.Description().find("s3cret"), std::string::npos);
  }
}

namespace {

// The field-work database: surveys (both layouts), agents, quotas and a
// web-interview table with a 1 MB interview.
Database FieldWork(const std::string& file) {
  Database db = Database::OpenConnection(odbctest::DriverText(file));
  db.Execute("CREATE TABLE [Surveys] ([SurveyID] INTEGER PRIMARY KEY, [Name] VARCHAR(100), [Status] SMALLINT, "
             "[StartDate] TIMESTAMP, [IsLive] BIT)");
  db.Execute("CREATE TABLE [SurveysOld] ([NumEnquete] INTEGER, [NomEnquete] VARCHAR(100), [Chemin] VARCHAR(255))");
  db.Execute("CREATE TABLE [Agents] ([AgentID] INTEGER, [Name] VARCHAR(50), [Rate] DOUBLE)");
  db.Execute("CREATE TABLE [Quotas] ([SurveyID] INTEGER, [QuotaToken] VARCHAR(50), [Target] INTEGER, [Done] INTEGER)");
  db.Execute("CREATE TABLE [WebInterviews] ([Seed] INTEGER, [IsCompleted] BIT, [InterviewType] INTEGER, "
             "[InterviewData] BLOB)");
  // One transaction around the inserts spares SQLite a commit for each statement.
  db.BeginTrans();
  // The tests below rely on these names. Two begin with 'A' for the LIKE query, one holds an
  // apostrophe, and one holds an accented letter as UTF-8 bytes.
  const char* names[] = {"Caf\xc3\xa9 2026", "O'Neil", "Autos", "Alimentation"};
  // SurveyID runs from 1 to 4. The odd values of i are live, which are O'Neil (2) and Alimentation
  // (4), and the start dates are the 10th of January to April.
  for (int i = 0; i < 4; ++i)
    db.Execute("INSERT INTO [Surveys] VALUES (?, ?, ?, ?, ?)",
               0, {i + 1, names[i], Value::Int16(static_cast<std::int16_t>(i % 2)),
                   Value::Date(MakeDate(2026, 1 + i, 10)), Value::Bool(i % 2 == 1)});
  db.Execute("INSERT INTO [SurveysOld] VALUES (?, ?, ?)", 0, {7, "Ancienne", "/data/a.qes"});
  for (int i = 1; i <= 3; ++i) db.Execute("INSERT INTO [Agents] VALUES (?, ?, ?)", 0, {i, "Agent " + std::to_string(i), i * 1.5});
  // Two quotas for survey 1 and a single Age=3 row: the UPDATE and the DELETE in the statement
  // test expect 2 and 1 rows affected.
  db.Execute("INSERT INTO [Quotas] VALUES (1, 'Sexe=1', 50, 12), (1, 'Sexe=2', 50, 30), (2, 'Age=3', 20, 20)");
  // 1 << 20 is 1,048,576 bytes, enough to show whether a long value is read whole and not just its
  // first piece.
  std::vector<std::uint8_t> blob(1 << 20);
  // A repeating pattern that a test can compute again for any index. At 12345 it gives 382702,
  // which is 238 modulo 256.
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 31 + 7);
  db.Execute("INSERT INTO [WebInterviews] VALUES (?, ?, ?, ?)", 0, {101, Value::Bool(true), 0, Value::Bytes(blob)});
  // The negative InterviewType keeps this row out of the query of the web-interview test, while
  // seed 103 below passes it with a Null block.
  db.Execute("INSERT INTO [WebInterviews] VALUES (?, ?, ?, ?)", 0, {102, Value::Bool(false), -1, Value::Bytes({1, 2})});
  db.Execute("INSERT INTO [WebInterviews] VALUES (?, ?, ?, ?)", 0, {103, Value::Bool(false), 0, Value()});
  db.CommitTrans();
  return db;
}

}  // namespace

// Walks one connection through the ways of reading, which are a forward-only recordset, a snapshot
// with filter and sort, and a table opened by name, and then through statements that change rows.
TEST(AdoFacade, StatementsOfTheFieldDatabaseGiveRowsAndKinds) {
  ODBC_READY_OR_SKIP();
  Database db = FieldWork(odbctest::NewFile("field.db"));
  // Forward-only (Connection.Execute).
  Recordset rs = db.ExecuteConnection("SELECT [SurveyID],[Name],[Status],[StartDate],[IsLive] FROM [Surveys] "
                                      "WHERE [SurveyID] >= ? ORDER BY [SurveyID]",
                                      nullptr, {2});
  ASSERT_TRUE(rs.IsOpen());
  EXPECT_EQ(rs.Type(), dbOpenForwardOnly);
  int n = 0;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    ++n;
    // The kinds follow the declared column types, not the stored values: INTEGER gives I4,
    // SMALLINT I2, TIMESTAMP Date, BIT Bool and VARCHAR Text.
    EXPECT_EQ(rs.GetField("SurveyID").Type(), VarType::I4);
    EXPECT_EQ(rs.GetField("Status").Type(), VarType::I2);
    EXPECT_EQ(rs.GetField("StartDate").Type(), VarType::Date);
    EXPECT_EQ(rs.GetField("IsLive").Type(), VarType::Bool);
    // Positions count from 0, so 1 is the Name column.
    EXPECT_EQ(rs.GetField(1).Type(), VarType::Text);
  }
  // SurveyID >= 2 leaves surveys 2, 3 and 4. The count also shows that the checks inside the loop
  // ran at all.
  EXPECT_EQ(n, 3);
  // A client cursor fetches every row: counts, moves back, filter and sort.
  Recordset all = db.OpenRecordset("SELECT * FROM [Surveys]", dbOpenSnapshot);
  EXPECT_EQ(all.RecordCount(), 4);
  // From the fourth row back to the third, which a forward-only recordset could not do.
  all.MoveLast();
  all.MovePrevious();
  EXPECT_FALSE(all.IsBOF());
  // The filter works on the rows already fetched and changes what RecordCount reports: 4 rows
  // before, and 2 after, which are surveys 2 and 4.
  all.SetFilter("[IsLive] = 1");
  EXPECT_EQ(all.RecordCount(), 2);
  // Sorting applies on top of the filter, so just O'Neil and Alimentation are ordered, and
  // descending puts O'Neil first.
  all.SetSort("[Name] DESC");
  all.MoveFirst();
  EXPECT_EQ(all.GetText("Name"), "O'Neil");
  // A table name opens the table.
  Recordset old = db.OpenRecordset("SurveysOld");
  ASSERT_FALSE(old.IsEOF());
  EXPECT_EQ(old.GetField("NumEnquete").AsLong(), 7);
  // The table was created as Quotas, so the lookup has to ignore case.
  EXPECT_TRUE(db.TableExists("quotas"));
  EXPECT_FALSE(db.TableExists("NoSuch"));
  // The statement reaches the driver unchanged: SQL's own LIKE, no Jet form.
  Recordset like = db.ExecuteConnection("SELECT [Name] FROM [Surveys] WHERE [Name] LIKE 'A%' ORDER BY [Name]");
  ASSERT_FALSE(like.IsEOF());
  EXPECT_EQ(like.GetText("Name"), "Alimentation");
  like.MoveNext();
  EXPECT_EQ(like.GetText("Name"), "Autos");
  // Actions give the rows affected.
  long affected = -1;
  // The values go to the markers from left to right: the first 1 is added to Done, the second
  // selects the survey. A statement without rows gives back a recordset that is not open.
  Recordset none = db.ExecuteConnection("UPDATE [Quotas] SET [Done] = [Done] + ? WHERE [SurveyID] = ?", &affected, {1, 1});
  EXPECT_FALSE(none.IsOpen());
  EXPECT_EQ(affected, 2);
  EXPECT_EQ(db.Execute("DELETE FROM [Quotas] WHERE [QuotaToken] = ?", 0, {"Age=3"}), 1);
}

// Reads one interview by its seed in three situations: a row with a full block, a row the
// condition shuts out, and a row whose block is Null.
TEST(AdoFacade, TheOneRowRecordOfAWebInterviewCarriesItsWholeBlock) {
  ODBC_READY_OR_SKIP();
  Database db = FieldWork(odbctest::NewFile("web.db"));
  std::string q = "SELECT [InterviewType],[InterviewData] FROM [WebInterviews] WHERE [InterviewType]>=0 AND [Seed]=?";
  Recordset one = db.ExecuteConnection(q, nullptr, {101});
  ASSERT_FALSE(one.IsEOF());
  // The kind is asserted first, since AsBytes below is meant for a Bytes value.
  ASSERT_EQ(one.GetField("InterviewData").Type(), VarType::Bytes);
  const auto& bytes = one.GetField("InterviewData").AsBytes();
  ASSERT_EQ(bytes.size(), 1u << 20);
  // One byte from the middle of the block, computed again by the rule that FieldWork filled it
  // with.
  EXPECT_EQ(bytes[12345], static_cast<std::uint8_t>(12345 * 31 + 7));
  EXPECT_TRUE(db.ExecuteConnection(q, nullptr, {102}).IsEOF());  // InterviewType < 0
  Recordset empty = db.ExecuteConnection(q, nullptr, {103});
  // There is a row here, unlike for seed 102, and it is the block inside it that is Null. A caller
  // has to tell the two situations apart.
  ASSERT_FALSE(empty.IsEOF());
  EXPECT_TRUE(empty.GetField("InterviewData").IsNull());
}

TEST(AdoFacade, ErrorsCarryTheDriversSourceAndWhatIsNotSupportedSaysSo) {
  ODBC_READY_OR_SKIP();
  Database db = Database::OpenConnection(odbctest::DriverText(odbctest::NewFile("err.db")));
  try {
    db.ExecuteConnection("SELECT * FROM [Missing]");
    ADD_FAILURE();
  } catch (const JetError& e) {
    EXPECT_NE(e.Description().find("Missing"), std::string::npos) << e.what();
    EXPECT_FALSE(e.Source().empty());
  }
  // Over ODBC a table definition is refused with an error and not answered with an empty one.
  EXPECT_THROW(db.GetTableDef("x"), JetError);
  db.BeginTrans();
  // Transactions do not nest. The refused second call leaves the first transaction open, and the
  // Rollback below ends that one.
  EXPECT_THROW(db.BeginTrans(), JetError);
  db.Rollback();
}

// Takes the path through a Workspace instead of Database::OpenConnection. The transaction is begun
// and undone on the workspace, yet it governs the statements run on its database.
TEST(AdoFacade, TheOlderToolsOdbcWorkspaceExecutesAndOpensDefaultRecordsets) {
  ODBC_READY_OR_SKIP();
  std::string file = odbctest::NewFile("workspace.db");
  odbctest::PointDsnAt(file);
  Workspace ws;
  Database db = ws.OpenDatabase("ODBC;DATABASE=;UID=;PWD=;DSN=NuvTest");
  ASSERT_TRUE(db.IsOdbc());
  EXPECT_EQ(ws.Databases().size(), 1u);
  db.Execute("CREATE TABLE [Enquetes] ([Num] INTEGER, [Nom] VARCHAR(50))");
  EXPECT_EQ(db.Execute("INSERT INTO [Enquetes] VALUES (?, ?)", dbFailOnError, {3, "Terrain"}), 1);
  ws.BeginTrans();
  // The literal is split because a hex escape takes as many hex digits as follow it, and the 'e'
  // would become part of \xa9.
  db.Execute("INSERT INTO [Enquetes] VALUES (?, ?)", dbFailOnError, {4, "Annul\xc3\xa9" "e"});
  ws.Rollback();
  Recordset rs = db.OpenRecordset("Enquetes");  // the default: every row
  // Of the two inserts just the one before BeginTrans is left after the rollback.
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetText("Nom"), "Terrain");
  EXPECT_THROW(rs.Edit(), JetError);  // read-only over ODBC
  ws.Close();
  // Closing the workspace closes the databases opened through it, also when the caller still holds
  // one.
  EXPECT_FALSE(db.IsOpen());
}
