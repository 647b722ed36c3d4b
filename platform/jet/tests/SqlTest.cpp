// Every Jet SQL text the programs write (and the forms the .qes readers use),
// run on a fixture in order, with the rows or counts they must give.
#include "platform/jet/Database.h"
#include "platform/jet/tests/JetFixtures.h"

using namespace platform::jet;
using namespace jettest;

namespace {

enum Kind { Exec, Rows, Fails };
struct Case {
  Kind kind;
  const char* sql;
  long count;              // records affected (Exec), rows (Rows), error number (Fails); -1 = unchecked
  const char* first = nullptr;  // first column of the first row, as text
};

const Case kCases[] = {
    // --- Config.ms, created by SQL DDL after CreateDatabase (38.111, 37.101)
    {Exec, "CREATE TABLE  [CheckPop]        ([NumMail] AUTOINCREMENT CONSTRAINT NumMail PRIMARY KEY,[DateStart] DATE, "
           "[Subject] MEMO, [BasePath] MEMO,[TableInBase] TEXT(100),[FieldInBase]TEXT(100),[isBadAddress] YESNO,"
           "[isReceipt] YESNO,[isReply] YESNO, [isReplyText] YESNO);", 0},
    {Exec, "CREATE TABLE [ConnectionPop] ([NumConnection] AUTOINCREMENT CONSTRAINT NumConnection PRIMARY KEY, "
           "[PopServer] TEXT(100), [PopUserName] TEXT(100), [PopPassword] TEXT(100), CheckMin INTEGER);", 0},
    {Exec, "CREATE TABLE [ConnectionSMTP] ([SMTPServer] TEXT(100),[SMTPUserName] TEXT(100),[SMTPPassword] TEXT(100));", 0},
    {Exec, "CREATE TABLE [History] ([NumHistory] AUTOINCREMENT CONSTRAINT NumHistory PRIMARY KEY,[DateSent] DATE,"
           "[Subject] MEMO,[nSent] INTEGER);", 0},
    {Exec, "CREATE TABLE [Version] ([NumVersion] TEXT(20),[DateVersion] DATE,[Description] MEMO);", 0},
    {Exec, "CREATE TABLE [LibTag] ([NumTag]INTEGER,[Tag] text(50),[Description] MEMO );", 0},
    {Exec, "CREATE TABLE [LibTable] ([TableName] TEXT(50),[WidthOfTable] INTEGER,[nCols]INTEGER,[Details] MEMO);", 0},
    {Exec, "INSERT INTO Version (NumVersion,DateVersion,Description) VALUES ('1.2',#12/31/2025#,'l''été');", 1},
    {Exec, "Insert into version (Numversion,DateVersion,Description) values ('1.3',#1/15/2026#,'plain')", 1},
    {Rows, "Select * from version where NumVersion='1.2'", 1, "1.2"},
    {Rows, "SELECT DateVersion FROM Version WHERE DateVersion = #12/31/2025#", 1, "2025-12-31"},
    {Rows, "SELECT Description FROM Version WHERE DateVersion > #2026-01-01#", 1, "plain"},
    {Rows, "Select * from ConnectionSMTP", 0},
    {Exec, "Insert into ConnectionSMTP (SMTPUserName,SMTPPassword) values ('bob','')", 1},
    {Exec, "Update ConnectionSMTP set SMTPUserName='alice',SMTPPassword=''", 1},
    {Rows, "Select SMTPUserName from ConnectionSMTP", 1, "alice"},
    {Exec, "Insert into LibTag (NumTag,Tag,Description) values (1,'first','one')", 1},
    {Exec, "Insert into LibTag (NumTag,Tag,Description) values (2,'second','two')", 1},
    {Exec, "Insert into LibTag (NumTag,Tag,Description) values (3,'third','three')", 1},
    {Rows, "Select * from LibTag order by NumTag", 3, "1"},
    {Rows, "Select * from LibTag", 3},
    {Exec, "Delete * from LibTag where NumTag=2", 1},
    {Exec, "Update LibTag set Tag='t',description='d'" " where NumTag=1", 1},
    {Exec, "Update LibTag set NumTag=2 where NumTag=3", 1},
    {Rows, "Select Tag from LibTag order by NumTag", 2, "t"},
    {Exec, "Delete * from LibTag", 2},
    {Exec, "Insert into LibTable (TableName,WidthOfTable,nCols,Details) values ('Clients',80,3,'x')", 1},
    {Exec, "Insert into LibTable (TableName,WidthOfTable,nCols,Details) values ('Adresses',60,2,'y')", 1},
    {Rows, "Select * from LibTable order by TableName", 2, "Adresses"},
    {Rows, "Select * from LibTable where TableName='Clients'", 1, "Clients"},
    {Exec, "Update LibTable set WidthOfTable=90,nCols=4 Where TableName='Clients'", 1},
    {Exec, "Delete * from LibTable where TableName='Adresses'", 1},
    {Exec, "INSERT INTO CheckPop (DateStart, Subject, isReply) VALUES (#1/2/2026 10:00:00#, 'hello', True)", 1},
    {Rows, "SELECT NumMail FROM CheckPop WHERE isReply = True", 1, "1"},
    {Rows, "SELECT DateStart FROM CheckPop", 1, "2026-01-02 10:00:00"},

    // --- recipients table (38.101, 38.103, 38.112, 38.121, 37.110)
    {Exec, "CREATE TABLE [Mailing List] ([Mail] TEXT(100), [Name] TEXT(50), [Age] INTEGER, [Birth] DATE)", 0},
    {Exec, "INSERT INTO [Mailing List] VALUES ('a@x.fr', 'O''Brien', 40, #12/31/1980#)", 1},
    {Exec, "INSERT INTO [Mailing List] VALUES ('b@x.fr', 'Smith', 25, #6/1/1999#)", 1},
    {Exec, "INSERT INTO [Mailing List] VALUES (Null, 'Nomail', 33, Null)", 1},
    {Rows, "Select * From [Mailing List] WHERE [Age] > 30 AND [Name]='O''Brien' OR [Birth]=#6/1/1999#", 2, "a@x.fr"},
    {Rows, "Select * From [Mailing List] WHERE [Mail]Is Null", 1},
    {Rows, "Select * From [Mailing List] WHERE [Mail] Is Not Null AND [Age] <> 25", 1, "a@x.fr"},
    {Rows, "Select * From [Mailing List] WHERE [Birth] Is Null OR [Age] <= 25", 2},
    {Rows, "SELECT Count([Mail]) AS CountOfMail FROM [Mailing List]", 1, "2"},
    {Rows, "SELECT Count([Mailing List].[Mail]) as MailCount FROM [Mailing List] WHERE [Age]>=25", 1, "2"},
    {Exec, "Alter table [Mailing List] ADD COLUMN NuvIsSent YESNO", 0},
    {Exec, "Alter table [Mailing List] ADD COLUMN NuvDateSent DATE", 0},
    {Exec, "Alter table [Mailing List] ADD COLUMN NuvSendCount INTEGER DEFAULT 0", 0},
    {Rows, "SELECT * FROM [Mailing List] WHERE NuvSendCount IS NULL", 3},  // existing rows hold Null
    {Exec, "UPDATE [Mailing List] SET [NuvSendCount]=0 WHERE NuvSendCount IS NULL", 3},
    {Fails, "Alter table [Mailing List] ADD COLUMN NuvIsSent YESNO", err::FieldExists},  // second run: harmless error
    {Exec, "UPDATE [Mailing List] SET NuvDateSent = '2026-12-16 09:00:00', NuvIsSent = True WHERE [Mail]='a@x.fr'", 1},
    {Rows, "SELECT NuvDateSent FROM [Mailing List] WHERE NuvIsSent = True", 1, "2026-12-16 09:00:00"},
    {Rows, "SELECT Name FROM [Mailing List] WHERE Name LIKE 'Sm*'", 1, "Smith"},

    // --- survey file .qes (23.101, 22.109, 22.102, 34.105, 32.201)
    {Rows, "SELECT [CodeModalite],[CodeQuestion],[LibelleModalite] FROM [Modalite] WHERE [EstSupprime]=True", 1, "3"},
    {Rows, "SELECT Count(CodeModalite) FROM [Modalite] WHERE ([EstSupprime]=False And CodeQuestion=1)", 1, "2"},
    {Exec, "UPDATE [Modalite] SET EstSupprime=False,OrdreModalite=3 WHERE CodeModalite=3", 1},
    {Exec, "UPDATE [Modalite] Set [OrdreModalite]=7 WHERE [CodeModalite]=4", 1},
    {Exec, "UPDATE [Modalite] Set [OrdreModalite]=1 WHERE ([CodeQuestion]=2 AND [CodeModalite]=4)", 1},
    {Rows, "SELECT [CodeQuestion],[LibelleCourt] FROM [Questionnaire]", 3},
    {Rows, "SELECT [CodeQuestion],[LibelleCourt] FROM [Questionnaire] Where (CodeQuestion = 2)", 1, "2"},
    {Rows, "Select [Modalite].[LibelleModalite] FROM [Questionnaire] INNER JOIN [Modalite] ON "
           "[Questionnaire].CodeQuestion = [Modalite].CodeQuestion WHERE ([Modalite].[OrdreModalite] = 1) "
           "and ([Questionnaire].[CodeQuestion] <> 2)", 1, "Oui"},
    {Rows, "Select [Questionnaire].[CodeQuestion] FROM [Filtre] INNER JOIN ([Questionnaire] INNER JOIN [Modalite] ON "
           "[Questionnaire].CodeQuestion = [Modalite].CodeQuestion) ON [Filtre].CodeQuestionDepart = "
           "[Questionnaire].CodeQuestion WHERE (([Modalite].[OrdreModalite] = 1) or ([Filtre].[TypeFiltre] > 5))", 2, "1"},
    {Rows, "Select Questionnaire.CodeQuestion, Modalite.LibelleModalite FROM Questionnaire LEFT JOIN Modalite ON "
           "Questionnaire.CodeQuestion = [Modalite].[CodeQuestion] WHERE Modalite.CodeModalite Is Null", 1, "3"},
    {Rows, "SELECT DISTINCTROW [Modalite].[CodeQuestion] FROM [Modalite] GROUP BY [Modalite].[CodeQuestion]", 2, "1"},
    {Rows, "SELECT DISTINCTROW [Modalite].* FROM [Modalite]", 4},
    {Rows, "SELECT LibelleCourt, LibelleLong FROM Questionnaire", 3, "Sexe"},
    {Exec, "INSERT INTO [NUV Reponse1] (Cle1,Seed,DebutInterview) VALUES (5,1234,'2026-12-16 10:11:12')", 1},
    {Rows, "SELECT DebutInterview FROM [NUV Reponse1] WHERE Cle1 = 5", 1, "2026-12-16 10:11:12"},
    {Exec, "INSERT INTO Nuvra0001Data (InterviewID, QuestionID, ClosedData, NumericData) VALUES (1, 3, 2, Null)", 1},
    {Exec, "INSERT INTO Nuvra0001Data (InterviewID, QuestionID, ClosedData, NumericData) VALUES (2, 4, 1, 1.5)", 1},
    {Exec, "INSERT INTO Nuvra0001Data (InterviewID, QuestionID, ClosedData, NumericData) VALUES (3, 4, 5, 2.25)", 1},
    {Rows, "Select [InterviewID] FROM Nuvra0001Data WHERE ((QuestionID = 3) AND (ClosedData = 2) ) UNION "
           "Select [InterviewID] FROM Nuvra0001Data WHERE ((QuestionID = 4)  and  (ClosedData IN (1,2)) )", 2, "1"},
    {Rows, "Select [InterviewID] FROM Nuvra0001Data WHERE ((QuestionID = 4)  and  (ClosedData NOT IN (1,2)) ) AND "
           "InterviewID IN(Select [InterviewID] FROM Nuvra0001Data WHERE ((QuestionID = 4)  and  (NumericData >= 2.25)))",
     1, "3"},
    {Rows, "SELECT InterviewID FROM Nuvra0001Data WHERE (NumericData < 1.6000000000000001) order by InterviewID ASC", 1, "2"},

    // --- campaign file .vad upgrades and clearing (3.121, 3.122)
    {Exec, "UPDATE Volumes SET  [Order] = 0, CaseData = '', IsLocked = -1", 2},
    {Exec, "Alter Table Volumes Alter Column CaseData Memo", 0},
    {Exec, "Alter Table Volumes Alter Column MetaData Memo", 0},
    {Rows, "SELECT CaseData FROM Volumes WHERE IsLocked = True", 2, ""},
    {Exec, "DELETE FROM Questions", 1},
    {Exec, "DELETE FROM Volumes", 2},
    {Exec, "DELETE FROM Waves", 1},

    // --- what the engine refuses
    {Fails, "SELECT * FROM Waves", err::CannotExecuteSelect},
    {Fails, "DELETE FROM [No Such Table]", err::InputTableNotFound},
    {Fails, "UPDATE Waves SET Unknown = 1", err::TooFewParameters},
    {Fails, "CREATE TABLE [Version] ([X] INTEGER)", err::TableExists},
    {Fails, "CREATE TABLE [Bad] ([X] WHATEVER)", 3290},
    {Fails, "FROB the database", err::InvalidSql},
    {Fails, "SELECT * FROM Waves WHERE WaveID = #99/99/2000#", err::SyntaxErrorExpr},
};

void MakeSqlFixture(Database& db) {
  MakeSurveyTables(db);
  MakeCampaignTables(db);
  db.Execute("INSERT INTO Questionnaire (CodeQuestion, LibelleCourt, LibelleLong) VALUES (1, 'Sexe', 'Votre sexe')");
  db.Execute("INSERT INTO Questionnaire (CodeQuestion, LibelleCourt, LibelleLong) VALUES (2, 'Age', 'Votre âge')");
  db.Execute("INSERT INTO Questionnaire (CodeQuestion, LibelleCourt, LibelleLong) VALUES (3, 'Ville', 'Votre ville')");
  AddModalite(db, 1, 1, "Oui");
  AddModalite(db, 1, 2, "Non");
  AddModalite(db, 1, 3, "NSP", true);
  AddModalite(db, 2, 1, "Jeune");
  db.Execute("INSERT INTO Filtre (CodeQuestionDepart, TypeFiltre) VALUES (1, 1)");
  db.Execute("INSERT INTO Filtre (CodeQuestionDepart, TypeFiltre) VALUES (2, 9)");
  TableDef r;
  r.name = "NUV Reponse1";
  r.AddField("Cle1", FieldType::Long, 4, dbAutoIncrField);
  r.AddField("Seed", FieldType::Long);
  r.AddField("DebutInterview", FieldType::Date);
  r.indexes.push_back(IndexDef("PrimaryKey", {{"Cle1"}}, true));
  db.CreateTable(r);
  TableDef d;
  d.name = "Nuvra0001Data";
  d.AddField("InterviewID", FieldType::Long);
  d.AddField("QuestionID", FieldType::Long);
  d.AddField("ClosedData", FieldType::Long);
  d.AddField("NumericData", FieldType::Double);
  db.CreateTable(d);
  db.AddField("Volumes", FieldDef("MetaData", FieldType::Text, 255));
  db.AddField("Volumes", FieldDef("IsLocked", FieldType::Boolean));
  db.Execute("INSERT INTO Waves (WaveID, WaveOrder, Name) VALUES (1, 1, 'W1')");
  db.Execute("INSERT INTO Volumes (VolumeID, WaveID, [Order], CaseData) VALUES (10, 1, 1, 'abc')");
  db.Execute("INSERT INTO Volumes (VolumeID, WaveID, [Order]) VALUES (11, 1, 2)");
  db.Execute("INSERT INTO Questions (QuestionID, VolumeID, Name) VALUES (100, 10, 'Q')");
}

}  // namespace

TEST(JetSql, EveryStatementOfSection12RunsOnAFixture) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("sql.qes"), dbLangGeneral);
  MakeSqlFixture(db);
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(n++) + ": " + c.sql);
    try {
      switch (c.kind) {
        case Exec: {
          long affected = db.Execute(c.sql, dbFailOnError);
          if (c.count >= 0) {
            EXPECT_EQ(affected, c.count);
          }
          break;
        }
        case Rows: {
          Recordset rs = db.OpenRecordset(c.sql, dbOpenSnapshot);
          if (c.count >= 0) {
            EXPECT_EQ(rs.RecordCount(), c.count);
          }
          if (c.first) {
            ASSERT_FALSE(rs.IsEOF());
            EXPECT_EQ(rs.GetField(0).ToText(true), c.first);
          }
          break;
        }
        case Fails:
          EXPECT_JET_ERROR(db.Execute(c.sql, dbFailOnError), c.count);
          break;
      }
    } catch (const JetError& e) {
      ADD_FAILURE() << "Jet error " << e.Number() << ": " << e.Description();
    }
  }
  // The DDL kept the catalogue exact: Jet types, sizes and the counter read back.
  TableDef pop = db.GetTableDef("CheckPop");
  EXPECT_EQ(pop.fields[0].type, FieldType::Long);
  EXPECT_TRUE(pop.fields[0].IsAutoIncrement());
  EXPECT_EQ(pop.fields[4].type, FieldType::Text);
  EXPECT_EQ(pop.fields[4].size, 100);
  EXPECT_EQ(pop.fields[6].type, FieldType::Boolean);
  ASSERT_NE(pop.FindIndex("NumMail"), nullptr);
  EXPECT_TRUE(pop.FindIndex("NumMail")->primary);
  EXPECT_EQ(db.GetTableDef("ConnectionPop").FindField("CheckMin")->type, FieldType::Long);  // DDL INTEGER = Long
  EXPECT_EQ(db.GetTableDef("Volumes").FindField("CaseData")->type, FieldType::Memo);
  EXPECT_EQ(db.GetTableDef("Mailing List").FindField("NuvSendCount")->defaultValue, "0");
  // The explicit value put into the auto-numbered key moves the counter on.
  Recordset r = db.OpenRecordset("NUV Reponse1");
  r.AddNew();
  EXPECT_EQ(r.GetField("Cle1").AsLong(), 6);
}

TEST(JetSql, ValuesFromOutsideAreBoundAndNamesChecked) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("p.qes"));
  MakeSqlFixture(db);
  std::string hostile = "x'); DELETE FROM Questionnaire; --";
  db.Execute("UPDATE Questionnaire SET LibelleCourt = ? WHERE CodeQuestion = ?", dbFailOnError, {hostile.substr(0, 50), 1});
  Recordset rs = db.OpenRecordset("SELECT LibelleCourt FROM Questionnaire WHERE CodeQuestion = ?", 0, {1});
  EXPECT_EQ(rs.GetField(0).AsText(), hostile.substr(0, 50));
  EXPECT_EQ(db.OpenRecordset("Questionnaire").RecordCount(), 3);
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT * FROM " + Bracket("Questionnaire]; DROP")), err::InvalidName);
  EXPECT_JET_ERROR(db.Execute("UPDATE Questionnaire SET LibelleCourt = ?"), err::TooFewParameters);
}

// INSERT ... SELECT that leaves the counter out numbers every row, in order,
// after the rows already there; outside a transaction it is one commit.
TEST(JetSql, InsertSelectNumbersItsRowsAfterTheCounter) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("ins.qes"));
  MakeSurveyTables(db);
  for (int i = 0; i < 5; ++i) AddModalite(db, 1, i, "a" + std::to_string(i));
  EXPECT_EQ(db.Execute("INSERT INTO Modalite (CodeQuestion, OrdreModalite, LibelleModalite) "
                       "SELECT 2, OrdreModalite, LibelleModalite & '-copy' FROM Modalite WHERE CodeQuestion = 1 "
                       "ORDER BY OrdreModalite"),
            5);
  Recordset rs = db.OpenRecordset("SELECT CodeModalite, LibelleModalite FROM Modalite WHERE CodeQuestion = 2 "
                                  "ORDER BY CodeModalite");
  std::vector<long> codes;
  for (; !rs.IsEOF(); rs.MoveNext()) codes.push_back(rs.GetField(0).AsLong());
  EXPECT_EQ(codes, (std::vector<long>{6, 7, 8, 9, 10}));
  // The next number comes after them, in this session and the next one.
  AddModalite(db, 3, 0, "next");
  EXPECT_EQ(db.OpenRecordset("SELECT Max(CodeModalite) FROM Modalite").GetField(0).AsLong(), 11);
  db.BeginTrans();
  EXPECT_EQ(db.Execute("INSERT INTO Modalite (CodeQuestion) SELECT CodeQuestion FROM Modalite WHERE CodeQuestion = 3"), 1);
  db.Rollback();
  EXPECT_EQ(db.TransactionLevel(), 0);
  EXPECT_JET_ERROR(db.Execute("INSERT INTO Modalite (CodeQuestion) SELECT NoSuchFunction(1) FROM Modalite"), 3085);
  EXPECT_EQ(db.TransactionLevel(), 0);
  AddModalite(db, 4, 0, "after");
  EXPECT_EQ(db.OpenRecordset("SELECT Count(*) FROM Modalite").GetField(0).AsLong(), 12);
}

// ADO's Connection.Execute: rows for a select, the records affected for the rest.
TEST(JetSql, ConnectionExecuteGivesRowsOrTheRecordsAffected) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("conn.qes"));
  MakeSurveyTables(db);
  for (int i = 0; i < 4; ++i) AddModalite(db, 7, i, "m" + std::to_string(i));
  long affected = -1;
  Recordset none = db.ExecuteConnection("UPDATE Modalite SET OrdreModalite = OrdreModalite + 1 WHERE CodeQuestion = 7",
                                        &affected);
  EXPECT_EQ(affected, 4);
  EXPECT_FALSE(none.IsOpen());
  Recordset rows = db.ExecuteConnection("SELECT OrdreModalite FROM Modalite WHERE CodeQuestion = ? ORDER BY 1",
                                        &affected, {7});
  EXPECT_EQ(rows.Type(), dbOpenForwardOnly);
  long sum = 0;
  for (; !rows.IsEOF(); rows.MoveNext()) sum += rows.GetField(0).AsLong();
  EXPECT_EQ(sum, 1 + 2 + 3 + 4);
  EXPECT_EQ(db.ExecuteConnection("SELECT * INTO Copy FROM Modalite", &affected).IsOpen(), false);
  EXPECT_EQ(affected, 4);
}
