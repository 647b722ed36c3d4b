// Answers filled from an outside data source, through a SQLite database.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/OdbcImportSource.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

using Err = CMasqueSaisie::ErrorPtr;
using nuvtest::AddElement;
namespace jet = platform::jet;

namespace {

// The data sources by name, each a SQLite file; records what it was asked.
struct CSqliteSource : IOdbcImportSource {
  // Keyed by the data source name a question carries; the value is the path of the SQLite file. A
  // name with no entry makes both calls fail with a text that quotes it.
  std::map<std::string, std::string> files;
  // Grows in step with parameters, one entry per call to either method, so queries[i] ran with
  // parameters[i]. Both are filled before the name is looked up, so a call that fails is recorded
  // too.
  std::vector<std::string> queries;
  std::vector<std::vector<SOdbcParameter>> parameters;

  bool Execute(const std::string& dsn, const std::string& sql, const std::vector<SOdbcParameter>& params,
               std::string& error) override {
    queries.push_back(sql);
    parameters.push_back(params);
    auto it = files.find(dsn);
    if (it == files.end()) {
      error = "unknown data source '" + dsn + "'";
      return false;
    }
    // Whatever jet throws becomes a false return with its text in error, so a failing statement
    // reaches the caller as a result and not as an exception.
    try {
      jet::Database db = jet::Database::Open(it->second, false);
      std::vector<jet::Value> values;
      // Values are bound by position: their order must be that of the ? markers in sql. isNumber
      // decides which of the two fields counts, so a number is compared as a number and not as
      // text.
      for (const SOdbcParameter& p : params) values.push_back(p.isNumber ? jet::Value(p.number) : jet::Value(p.text));
      db.Execute(sql, jet::dbFailOnError, values);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }

  bool QueryFirstRow(const std::string& dsn, const std::string& sql, const std::vector<SOdbcParameter>& params,
                     std::vector<std::string>& row, std::string& error) override {
    queries.push_back(sql);
    parameters.push_back(params);
    // Emptied before anything can fail, so no values of an earlier query stay behind in the
    // caller's row.
    row.clear();
    auto it = files.find(dsn);
    if (it == files.end()) {
      error = "unknown data source '" + dsn + "'";
      return false;
    }
    try {
      jet::Database db = jet::Database::Open(it->second, true);
      std::vector<jet::Value> values;
      for (const SOdbcParameter& p : params) values.push_back(p.isNumber ? jet::Value(p.number) : jet::Value(p.text));
      jet::Recordset rs = db.OpenRecordset(sql, jet::dbOpenSnapshot, values);
      // A query that finds nothing is no failure: it returns true with an empty row. Only false
      // stands for an error, and the tests rely on that difference when they expect no report for
      // an unknown client.
      if (!rs.IsEOF())
        for (int i = 0; i < rs.FieldCount(); ++i) row.push_back(rs.GetField(i).ToText());
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
};

// Keeps the ODBC reports and drops the other two kinds. messages[i] is the message number of
// odbc[i], as both are filled in the same call.
struct CRecordingWindow : IMasqueDebugWindow {
  std::vector<std::pair<std::string, std::string>> odbc;  // error, query
  std::vector<int> messages;
  long PostDebugMessage(int, long, const std::string&) override { return 0; }
  long PostScriptError(const SScriptError&) override { return 0; }
  long PostOdbcError(int message, const std::string& error, const std::string& query) override {
    messages.push_back(message);
    odbc.emplace_back(error, query);
    return 0;
  }
};

// SetUp adds the questions in this order, so a question's index in the questionnaire is its id
// less one: GetQuestion(2) is kLevel and GetAdrQuestion(1) is kAge.
enum : int { kName = 1, kAge = 2, kLevel = 3, kNick = 4, kSince = 5, kPlain = 6 };

struct ImportTest : ::testing::Test {
  // The process id keeps test processes running side by side off each other's file. Tests within
  // one process use the same path in turn, hence the removal in both SetUp and TearDown.
  std::string path = ::testing::TempDir() + "/nuv_import_" + std::to_string(::getpid()) + ".db";
  // Declared before m, which is built on the raw pointer, so that it is destroyed after m.
  std::unique_ptr<CQuestionnaire> q = std::make_unique<CQuestionnaire>();
  std::unique_ptr<CMasqueSaisie> m;
  CSqliteSource source;
  CRecordingWindow window;

  void SetUp() override {
    std::filesystem::remove(path);
    {
      // The inner block ends this connection before an import opens the file again.
      jet::Database db = jet::Database::Create(path);
      db.Execute("CREATE TABLE Clients (Name TEXT, Age DOUBLE, Level TEXT, Since TEXT)");
      db.Execute("INSERT INTO Clients VALUES ('Dupont', 41, 'B', '2020-03-04')");
      // The doubled quote is SQL's way to write one quote: the stored name is O'Neil, which would
      // end a literal early if it were pasted into a query.
      db.Execute("INSERT INTO Clients VALUES ('O''Neil', 33, 'C', '2019-01-02')");
      db.Execute("INSERT INTO Clients VALUES ('Martin', 25.5, 'A', '2021-07-08')");
    }
    source.files["Panel"] = path;
    using namespace nuv;
    q->AddLanguage(std::make_unique<CLanguage>(1036, true));
    q->SetCurrentLanguage(1036);
    AddElement(*q, kName, kElementQuestion, kTypeOpen, 1, "NAME");
    CQuestion* age = AddElement(*q, kAge, kElementQuestion, kTypeNumeric, 1, "AGE");
    age->m_minimum = 0;
    age->m_maximum = 120;
    // For a numeric question this is the number of decimals, so Martin's 25.5 just fits.
    age->m_length = 1;
    Import(*age, "SELECT Age FROM Clients WHERE Name = '??NAME?" "?'");
    CQuestion* level = AddElement(*q, kLevel, kElementQuestion, kTypeClosed, 1, "LEVEL", 3);
    // Responses 0, 1 and 2 get the entry codes A, B and C, the values of the Level column. A
    // fetched 'C' therefore has to select response 2.
    for (int k = 0; k < 3; ++k) level->GetAdrModalite(k)->SetEntryCode(std::string(1, static_cast<char>('A' + k)));
    level->m_importMatching = 2;
    Import(*level, "SELECT Level FROM Clients WHERE Name = ??NAME?? AND Age >= $$AGE$$");
    Import(*AddElement(*q, kNick, kElementQuestion, kTypeOpen, 1, "NICK"),
           "SELECT Name FROM Clients WHERE Name LIKE '%??NAME??%' AND Level <> 'Z'");
    Import(*AddElement(*q, kSince, kElementQuestion, kTypeDate, 1, "SINCE"), "SELECT Since FROM Clients WHERE Name = ??NAME??");
    AddElement(*q, kPlain, kElementQuestion, kTypeOpen, 1, "PLAIN");
    m = std::make_unique<CMasqueSaisie>(q.get());
    m->SetOdbcSource(&source);
    m->SetDebugWindow(&window);
    ASSERT_TRUE(m->Creer(3));
  }
  void TearDown() override { std::filesystem::remove(path); }
  // Sets the three fields that make a question import. The base has to be a key of source.files,
  // here Panel, for the query to reach a database.
  static void Import(CQuestion& question, const std::string& query) {
    question.m_importType = 2;
    question.m_importBase = "Panel";
    question.m_importString = query;
  }
  int Slot(int id) { return m->TrouverCodeQuestion(id, 2, -1); }
  // Stored without the check, so that any text can serve as a name. A failed ASSERT leaves only
  // this helper; the calling test goes on.
  void Name(const std::string& text) {
    Err e;
    ASSERT_TRUE(m->StockerReponseOuverte(Slot(kName), text, false, e));
  }
};

TEST_F(ImportTest, OnlyImportingQuestionsAreToFill) {
  EXPECT_FALSE(m->GetReponse(Slot(kName)).EstTypeReponseARemplir());
  EXPECT_FALSE(m->GetReponse(Slot(kPlain)).EstTypeReponseARemplir());
  for (int id : {kAge, kLevel, kNick, kSince}) EXPECT_TRUE(m->GetReponse(Slot(id)).EstTypeReponseARemplir()) << id;
  // The refusal comes before the source is asked, as the empty query list shows.
  EXPECT_FALSE(m->DoODBCImport(Slot(kPlain)));
  EXPECT_TRUE(source.queries.empty());
}

TEST_F(ImportTest, AnswersAreBoundAndTheValueStoredByQuestionKind) {
  Name("O'Neil");
  // AGE has to be imported before LEVEL, whose query compares with $$AGE$$: the 33 stored here is
  // the number bound there.
  ASSERT_TRUE(m->DoODBCImport(Slot(kAge)));
  EXPECT_EQ(m->GetReponse(Slot(kAge)).GetReponse(), "33");
  EXPECT_EQ(m->GetReponse(Slot(kAge)).GetState(), CReponse::kStored);
  EXPECT_FALSE(m->GetReponse(Slot(kAge)).EstTypeReponseARemplir());
  ASSERT_TRUE(m->DoODBCImport(Slot(kLevel)));
  EXPECT_EQ(m->GetReponse(Slot(kLevel)).GetCodes(), std::vector<std::int32_t>{q->GetQuestion(2).GetModalite(2).GetCode()});
  ASSERT_TRUE(m->DoODBCImport(Slot(kNick)));
  EXPECT_EQ(m->GetReponse(Slot(kNick)).GetReponse(), "O'Neil");
  ASSERT_TRUE(m->DoODBCImport(Slot(kSince)));
  // Only the first ten characters, the date itself, are compared; whatever the stored form adds
  // after them is left open.
  EXPECT_EQ(m->GetReponse(Slot(kSince)).GetReponse().substr(0, 10), "2019-01-02");

  // The query texts hold markers only; the answers travel beside them.
  ASSERT_EQ(source.queries.size(), 4u);
  EXPECT_EQ(source.queries[0], "SELECT Age FROM Clients WHERE Name = ?");
  EXPECT_EQ(source.queries[1], "SELECT Level FROM Clients WHERE Name = ? AND Age >= ?");
  EXPECT_EQ(source.queries[2], "SELECT Name FROM Clients WHERE Name LIKE ? AND Level <> 'Z'");
  EXPECT_EQ(source.parameters[0][0].text, "O'Neil");
  EXPECT_FALSE(source.parameters[0][0].isNumber);
  EXPECT_TRUE(source.parameters[1][1].isNumber);
  EXPECT_EQ(source.parameters[1][1].number, 33);
  EXPECT_EQ(source.parameters[2][0].text, "%O'Neil%");
  EXPECT_TRUE(window.odbc.empty());
}

// Each name is bound as a value, so SQL inside it is just a name that no client has. The last case
// would match Dupont if its quote and comment marks took effect.
TEST_F(ImportTest, AnswersNeverChangeTheQuery) {
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"Dupont", true},
      {"x' OR '1'='1", false},
      {"'; DROP TABLE Clients; --", false},
      {"Dupont' --", false},
  };
  for (const Case& c : cases) {
    // Starts a fresh interview for each case; otherwise the 41 imported for Dupont could still be
    // there when the next case expects an empty answer.
    ASSERT_TRUE(m->Creer(3));
    Name(c.name);
    EXPECT_EQ(m->DoODBCImport(Slot(kAge)), c.found) << c.name;
    EXPECT_EQ(m->GetReponse(Slot(kAge)).GetReponse(), c.found ? "41" : "") << c.name;
  }
  jet::Database db = jet::Database::Open(path, true);
  // All three clients are still there after the name that spells out a DROP TABLE.
  EXPECT_EQ(db.OpenRecordset("SELECT Name FROM Clients", jet::dbOpenSnapshot).RecordCount(), 3);
  EXPECT_TRUE(window.odbc.empty());
}

TEST_F(ImportTest, NoRowOrNoMatchingResponseLeavesTheQuestionToAsk) {
  Name("Nobody");
  EXPECT_FALSE(m->DoODBCImport(Slot(kAge)));
  EXPECT_TRUE(m->GetReponse(Slot(kAge)).EstTypeReponseARemplir());
  // A level without a response of that entry code stores nothing.
  q->GetAdrQuestion(2)->GetAdrModalite(2)->SetEntryCode("X");
  Name("O'Neil");
  EXPECT_FALSE(m->DoODBCImport(Slot(kLevel)));
  EXPECT_TRUE(m->GetReponse(Slot(kLevel)).GetCodes().empty());
  EXPECT_TRUE(window.odbc.empty());
}

// Three failures in turn: a table that does not exist, a data source name that is not known, and
// no source object at all. Each one has to return false and post one report.
TEST_F(ImportTest, FailuresAreReportedWithTheQuery) {
  Name("Dupont");
  q->GetAdrQuestion(1)->m_importString = "SELECT Age FROM Nowhere WHERE Name = ??NAME??";
  EXPECT_FALSE(m->DoODBCImport(Slot(kAge)));
  q->GetAdrQuestion(1)->m_importBase = "Elsewhere";
  EXPECT_FALSE(m->DoODBCImport(Slot(kAge)));
  m->SetOdbcSource(nullptr);
  EXPECT_FALSE(m->DoODBCImport(Slot(kAge)));
  ASSERT_EQ(window.odbc.size(), 3u);
  for (const auto& [error, query] : window.odbc) {
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(query, "SELECT Age FROM Nowhere WHERE Name = ??NAME??");
  }
  EXPECT_NE(window.odbc[1].first.find("Elsewhere"), std::string::npos);
  EXPECT_EQ(window.messages, (std::vector<int>(3, IMasqueDebugWindow::kOdbcImportError)));
  EXPECT_TRUE(m->GetReponse(Slot(kAge)).EstTypeReponseARemplir());
}

// The import succeeds as usual, but the answer ends in kReadOnly where the other questions end in
// kStored.
TEST_F(ImportTest, HiddenWhenImportedKeepsTheValueUnasked) {
  q->GetAdrQuestion(1)->m_hideWhenImported = 1;
  Name("Martin");
  ASSERT_TRUE(m->DoODBCImport(Slot(kAge)));
  EXPECT_EQ(m->GetReponse(Slot(kAge)).GetReponse(), "25.5");
  EXPECT_EQ(m->GetReponse(Slot(kAge)).GetState(), CReponse::kReadOnly);
  EXPECT_TRUE(m->GetReponse(Slot(kAge)).EstTypeReponseLisible());
}

TEST_F(ImportTest, SqlRoutingsRunWithTheAnswersBound) {
  {
    jet::Database db = jet::Database::Open(path);
    db.Execute("CREATE TABLE Visits (Name TEXT, Age DOUBLE, Note TEXT)");
  }
  auto f = std::make_unique<CFiltre>();
  f->SetTypeFiltre(CFiltre::kRequeteSQL);
  f->SetCodeQuestionDepart(kName);
  // For an SQL routing this field holds the data source name, and the false value below holds the
  // statement.
  f->SetValueIfTrue("Panel");
  f->SetValueIfFalse("INSERT INTO Visits (Name, Age, Note) VALUES (??NAME??, $$AGE$$, 'seen ??NAME?" "?')");
  const int routing = q->AddFiltre(std::move(f));
  const char* names[] = {"Dupont", "x'); DELETE FROM Clients; --"};
  for (const char* name : names) {
    Name(name);
    Err e;
    ASSERT_TRUE(m->StockerReponseNumerique(Slot(kAge), "40", false, e));
    EXPECT_TRUE(m->RunRoutingQuery(routing, Slot(kName))) << name;
  }
  EXPECT_EQ(source.queries.back(), "INSERT INTO Visits (Name, Age, Note) VALUES (?, ?, ?)");
  jet::Database db = jet::Database::Open(path, true);
  // Ordering by Note fixes which row comes first: "seen Dupont" sorts before "seen x'...", since
  // an upper-case D precedes a lower-case x.
  jet::Recordset rs = db.OpenRecordset("SELECT Name, Note FROM Visits ORDER BY Note", jet::dbOpenSnapshot);
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetField(0).ToText(), "Dupont");
  EXPECT_EQ(rs.GetField(1).ToText(), "seen Dupont");
  rs.MoveNext();
  EXPECT_EQ(rs.GetField(0).ToText(), names[1]);
  EXPECT_EQ(db.OpenRecordset("SELECT Name FROM Clients", jet::dbOpenSnapshot).RecordCount(), 3);

  // A failing statement is reported as a query error (1123) with its text.
  q->GetAdrFiltre(routing)->SetValueIfFalse("INSERT INTO Nowhere VALUES (??NAME?" "?)");
  EXPECT_FALSE(m->RunRoutingQuery(routing, Slot(kName)));
  // The list holds a single entry, so the two inserts that worked posted nothing.
  ASSERT_EQ(window.messages, std::vector<int>{IMasqueDebugWindow::kOdbcQueryError});
  EXPECT_EQ(window.odbc[0].second, "INSERT INTO Nowhere VALUES (??NAME?" "?)");
  // Only SQL routings run.
  q->GetAdrFiltre(routing)->SetTypeFiltre(CFiltre::kAllerA);
  EXPECT_FALSE(m->RunRoutingQuery(routing, Slot(kName)));
  // Only one routing was added, so 99 names none; the call returns false.
  EXPECT_FALSE(m->RunRoutingQuery(99, Slot(kName)));
}

}  // namespace
