// The table importers as their callers use them: a table of values into a
// new survey, through the interview engine and into the inverted store
// alike; the column analysis; failing sources.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/interchange/DataImporter.h"
#include "tools/interchange/ImportAdo.h"

using namespace nuvratools;
using platform::jet::Value;

namespace {

class CMemoryTable : public CTableImporter {
 public:
  CMemoryTable(std::vector<std::string> names, std::vector<std::vector<Value>> rows) {
    m_names = std::move(names);
    m_rows = std::move(rows);
    m_open = true;
  }
};

class CRecordingUi : public IImportUi {
 public:
  void SetStage(int, const std::string& text) override { stages.push_back(text); }
  void SetPosition(int) override { ++positions; }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  int AskShowNextErrors() override { return 2; }
  std::vector<std::string> stages, errors;
  int positions = 0;
};

// `rows` rows of a number (0 to 2) and a text (t0 or t1).
std::unique_ptr<CMemoryTable> TwoColumns(int rows) {
  std::vector<std::vector<Value>> r;
  for (int i = 0; i < rows; ++i) r.push_back({Value::Long(i % 3), Value::Text("t" + std::to_string(i % 2))});
  return std::make_unique<CMemoryTable>(std::vector<std::string>{"a", "b"}, r);
}

std::unique_ptr<CQuestionnaire> ReadSurvey(const std::string& path) {
  auto q = std::make_unique<CQuestionnaire>();
  CDBStructure::InstallQuestionnaireReader();
  q->Read(path);
  return q;
}

// One line per answered question of an interview: shortcut, codes, value.
std::string Answers(const CMasqueSaisie& m) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  std::string out;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_questionIndex < 0 || !r.EstTypeReponseLisible()) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    out += question.GetShortcut() + "=";
    for (std::int32_t c : r.m_codes) out += std::to_string(c) + ",";
    double d = 0;
    if (question.EstNumeriqueLibre() && CStaticTools::EstDouble(r.m_text, d, true))
      out += CStaticTools::FormatDoubleAsEnglish("%.16g", d);
    else
      out += r.m_text;
    out += ";";
  }
  return out;
}

// Imports `make()` both ways and checks the two surveys hold the same answers.
template <class Make>
void ExpectBothWaysAlike(Make make, const std::string& folder, int expectedRows) {
  std::string plain = folder + "/plain.qes", inverted = folder + "/inverted.qes";
  {
    auto a = make();
    ASSERT_TRUE(a->ImportIntoNewSurvey(plain, false, 20, 10, nullptr)) << a->GetLastError();
    auto b = make();
    ASSERT_TRUE(b->ImportIntoNewSurvey(inverted, true, 20, 10, nullptr)) << b->GetLastError();
  }
  auto qa = ReadSurvey(plain);
  auto qb = ReadSurvey(inverted);
  ASSERT_EQ(qa->GetNbreQuestion(), qb->GetNbreQuestion());
  CDBStructure sa(plain);
  ASSERT_TRUE(sa.Open(true));
  CDBStructureInverted sb(inverted, 2);
  ASSERT_TRUE(sb.Open(true));
  std::vector<std::int32_t> ia, ib;
  sa.GetInterviewIds(ia);
  sb.GetInterviewIds(ib);
  ASSERT_EQ(static_cast<int>(ia.size()), expectedRows);
  ASSERT_EQ(ia, ib);
  int answered = 0;
  for (std::int32_t id : ia) {
    CMasqueSaisie ma(qa.get()), mb(qb.get());
    ASSERT_TRUE(sa.ReadMasque(ma, id, false)) << sa.GetLastError();
    ASSERT_TRUE(sb.ReadMasque(mb, id, false));
    ASSERT_EQ(Answers(ma), Answers(mb)) << "interview " << id;
    answered += !Answers(ma).empty();
  }
  EXPECT_GT(answered, 0);
}

}  // namespace

TEST(DataImporter, ValueKinds) {
  struct {
    Value v;
    CDataImporter::Kind kind;
    const char* text;
  } cases[] = {
      {Value::Int16(-3), CDataImporter::Kind::number, "-3"},
      {Value::Long(70000), CDataImporter::Kind::number, "70000"},
      {Value::Byte(7), CDataImporter::Kind::number, "7"},
      {Value::Single(1.5f), CDataImporter::Kind::number, "1.5"},
      {Value::Double(2.25), CDataImporter::Kind::number, "2.25"},
      {Value::Decimal(10.5), CDataImporter::Kind::number, "10.5"},
      {Value::Bool(true), CDataImporter::Kind::number, "255"},
      {Value::Bool(false), CDataImporter::Kind::number, "0"},
      {Value::Date(platform::jet::OleDate{45000.5}), CDataImporter::Kind::date, "2023-03-15 12:00:00"},
      {Value::Text("oui"), CDataImporter::Kind::text, "oui"},
      {Value::Text(""), CDataImporter::Kind::none, ""},
      {Value(), CDataImporter::Kind::none, ""},
  };
  for (const auto& c : cases) {
    double d = 0;
    std::string text;
    EXPECT_EQ(CDataImporter::KindOf(c.v, d, text), c.kind) << c.text;
    if (c.kind != CDataImporter::Kind::none) {
      EXPECT_EQ(text, c.text);
    }
  }
}

TEST(DataImporter, ColumnAnalysis) {
  nuvtest::CTempFolder dir;
  std::vector<std::vector<Value>> rows;
  for (int i = 0; i < 12; ++i)
    rows.push_back({Value(), Value::Long(1 + i % 3), Value::Long(i), i == 5 ? Value::Text("x") : Value::Long(i % 2),
                    Value::Text("t" + std::to_string(i)), Value::Text(i % 2 ? "Oui" : "oui")});
  CMemoryTable table({"", "small", "many", "mixed", "texts", "case"}, rows);
  CRecordingUi ui;
  ASSERT_TRUE(table.ImportIntoNewSurvey(dir.File("a.qes"), false, 10, 10, &ui)) << table.GetLastError();
  auto q = ReadSurvey(dir.File("a.qes"));
  ASSERT_EQ(q->GetNbreQuestion(), 6);
  EXPECT_EQ(q->GetQuestion(0).GetTypeElement(), nuv::kElementChapter);  // never a value
  EXPECT_EQ(q->GetQuestion(0).GetShortcut(), "Q1");
  EXPECT_EQ(q->GetQuestion(1).GetTypeQuestion(), nuv::kTypeClosed);
  EXPECT_TRUE(q->GetQuestion(1).m_numbersAsResponses);
  EXPECT_EQ(q->GetQuestion(1).GetNbreModalite(), 3);
  EXPECT_EQ(q->GetQuestion(2).GetTypeQuestion(), nuv::kTypeNumeric);  // 12 numbers > 10
  EXPECT_EQ(q->GetQuestion(3).GetTypeQuestion(), nuv::kTypeClosed);   // numbers and a text
  EXPECT_EQ(q->GetQuestion(4).GetTypeQuestion(), nuv::kTypeOpen);     // 12 texts > 10
  EXPECT_EQ(q->GetQuestion(5).GetNbreModalite(), 1);                  // case ignored
  EXPECT_EQ(ui.stages, (std::vector<std::string>{"Préparation du masque", "Importation des données"}));
  EXPECT_TRUE(ui.errors.empty());
  ExpectBothWaysAlike([&] { return std::make_unique<CMemoryTable>(std::vector<std::string>{"", "small", "many", "mixed", "texts", "case"}, rows); },
                      dir.Path(), 12);
}

// A sheet's prices keep their decimals in the declaration, so the exports
// write 2.9 and 11.32 where they were whole numbers before.
TEST(DataImporter, NumberColumnsTakeTheMostDecimalsTheirValuesCarry) {
  nuvtest::CTempFolder dir;
  const double prices[] = {2.9, 11.32, 4, 7.5, 100, 0.25, 3.1, 8, 9.99, 12, 13.4, 1.05};
  std::vector<std::vector<Value>> rows;
  for (int i = 0; i < 12; ++i)
    rows.push_back({Value::Double(prices[i]), Value::Double(i % 3 == 0 ? 1.5 : i % 3 == 1 ? 2.125 : 3),
                    Value::Long(100000 + i), Value::Double(i == 4 ? 0.00001 : i),
                    i == 7 ? Value::Text("n/a") : Value::Double(prices[i])});
  CMemoryTable table({"price", "scale", "id", "tiny", "mixed"}, rows);
  ASSERT_TRUE(table.ImportIntoNewSurvey(dir.File("a.qes"), false, 10, 10, nullptr)) << table.GetLastError();
  auto q = ReadSurvey(dir.File("a.qes"));
  ASSERT_EQ(q->GetNbreQuestion(), 5);
  struct {
    int index;
    std::int16_t type;
    std::int16_t decimals;
  } expected[] = {{0, nuv::kTypeNumeric, 2}, {1, nuv::kTypeClosed, 3}, {2, nuv::kTypeNumeric, 0},
                  {3, nuv::kTypeNumeric, 5}};
  for (const auto& e : expected) {
    SCOPED_TRACE(q->GetQuestion(e.index).GetShortcut());
    EXPECT_EQ(q->GetQuestion(e.index).GetTypeQuestion(), e.type);
    EXPECT_EQ(q->GetQuestion(e.index).m_length, e.decimals);
  }
  EXPECT_EQ(q->GetQuestion(4).GetTypeQuestion(), nuv::kTypeOpen);  // an open text's length is not a decimal count
  EXPECT_EQ(q->GetQuestion(4).m_length, 0);
  CDBStructure store(dir.File("a.qes"));
  ASSERT_TRUE(store.Open(true));
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(store.ReadMasque(m, 1, false)) << store.GetLastError();
  EXPECT_NE(Answers(m).find("price=2.9;"), std::string::npos) << Answers(m);
}

TEST(DataImporter, SqliteTableWithWideIntegersImportsBothWays) {
  nuvtest::CTempFolder dir;
  std::string db = dir.File("source.sqlite");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  std::string sql = "CREATE TABLE people (id INTEGER, big INTEGER, price REAL, name TEXT, sex TEXT, blank TEXT);";
  for (int i = 0; i < 30; ++i)
    sql += "INSERT INTO people VALUES (" + std::to_string(i) + ", " + std::to_string(5000000000LL + i) + ", " +
           std::to_string(i * 1.25) + ", 'n" + std::to_string(i) + "', '" + (i % 3 ? "M" : "F") + "', NULL);";
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_close(h);
  CDatabaseImporter probe("Driver=SQLite3;Database=" + db, "people");
  ASSERT_TRUE(probe.IsOpen()) << probe.GetLastError();
  probe.MoveFirst();
  double d = 0;
  std::string text;
  EXPECT_EQ(CDataImporter::KindOf(probe.GetValue(1), d, text), CDataImporter::Kind::number);
  EXPECT_EQ(text, "5000000000");
  ExpectBothWaysAlike([&] { return std::make_unique<CDatabaseImporter>("Driver=SQLite3;Database=" + db, "SELECT * FROM people"); },
                      dir.Path(), 30);
}

TEST(DataImporter, JetFixturesImportBothWays) {
  const std::string folder = nuvtest::SharedFixtures() + "jet/";
  int done = 0;
  for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
    SCOPED_TRACE(name);
    std::string path = folder + name;
    if (!std::filesystem::exists(path)) continue;
    std::string connection, error;
    ASSERT_TRUE(CDatabaseImporter::ConnectionForFile(path, connection));
    std::vector<std::string> tables;
    ASSERT_TRUE(CDatabaseImporter::ListTables(connection, tables, error)) << error;
    ASSERT_FALSE(tables.empty());
    CDatabaseImporter probe(connection, tables.front());
    ASSERT_TRUE(probe.IsOpen()) << probe.GetLastError();
    nuvtest::CTempFolder dir;
    ExpectBothWaysAlike([&] { return std::make_unique<CDatabaseImporter>(connection, tables.front()); }, dir.Path(),
                        probe.GetRecordCount());
    ++done;
  }
  if (done == 0) GTEST_SKIP() << "no Jet fixture in " << folder;
}

TEST(DataImporter, ANewInvertedStoreReplacesTheOldOneAndKeepsOtherFiles) {
  nuvtest::CTempFolder dir;
  const std::string target = dir.File("s.qes");
  ASSERT_TRUE(TwoColumns(7)->ImportIntoNewSurvey(target, true, 20, 10, nullptr));
  { std::ofstream(dir.File("s.dat/notes.txt")) << "mine"; }
  ASSERT_TRUE(TwoColumns(4)->ImportIntoNewSurvey(target, true, 20, 10, nullptr));
  CDBStructureInverted store(target, 2);
  store.Open(true);
  EXPECT_EQ(store.GetInterviewCount(), 4);
  EXPECT_TRUE(platform::files::FileExists(dir.File("s.dat/notes.txt")));
  // A survey imported into the .qes alone leaves no inverted copy that claims to be valid.
  ASSERT_TRUE(TwoColumns(5)->ImportIntoNewSurvey(target, false, 20, 10, nullptr));
  EXPECT_FALSE(platform::files::FileExists(dir.File("s.dat/Nuvra.dat")));
}

TEST(DataImporter, ConnectionStringsByExtension) {
  std::string c = "keep";
  EXPECT_TRUE(CDatabaseImporter::ConnectionForFile("/d/base.accdb", c));
  EXPECT_EQ(c, "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/base.accdb;Persist Security Info=False;");
  EXPECT_EQ(CDatabaseImporter::FileOfConnection(c), "/d/base.accdb");
  EXPECT_FALSE(CDatabaseImporter::ConnectionForFile("/d/base.txt", c));
  EXPECT_EQ(CDatabaseImporter::FileOfConnection(c), "/d/base.accdb");
  EXPECT_TRUE(CDatabaseImporter::ConnectionForFile("/d/B.XLS", c));
  EXPECT_EQ(CDatabaseImporter::FileOfConnection(c), "/d/B.XLS");
}

TEST(DataImporter, AFailingSourceIsReportedAndLeavesTheTargetWhole) {
  nuvtest::CTempFolder dir;
  std::string target = dir.File("old.qes");
  { std::ofstream(target) << "previous survey"; }
  // What an import killed part way left: its work file with SQLite's files
  // and its inverted store, under the number of a process that has ended.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string stale = dir.File(".old." + std::to_string(ended) + ".import.qes");
  // Another survey's, and a running process's: not this import's to remove.
  const std::string otherName = dir.File(".older." + std::to_string(ended) + ".import.qes");
  const std::string running = dir.File(".old." + std::to_string(::getppid()) + ".import.qes");
  for (const auto& p : {stale, stale + "-wal", stale + "-shm", otherName, running}) std::ofstream(p) << "x";
  std::filesystem::create_directories(CInvertedDB::FolderOf(stale));
  for (bool inverted : {false, true}) {
    CDatabaseImporter missing(dir.File("nothere.mdb"), "T");
    CRecordingUi ui;
    EXPECT_FALSE(missing.ImportIntoNewSurvey(target, inverted, 20, 10, &ui));
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].rfind("Erreur de base de données", 0), 0u) << ui.errors[0];
    CDatabaseImporter badTable(dir.File("nothere.mdb"), "T");
    EXPECT_FALSE(badTable.ImportIntoNewSurvey(target, inverted, 20, 10, nullptr));
    EXPECT_FALSE(badTable.GetLastError().empty());
  }
  std::string bytes;
  platform::files::ReadFile(target, bytes);
  EXPECT_EQ(bytes, "previous survey");
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path() != otherName && e.path() != running)
      EXPECT_EQ(e.path().filename().string().find(".import"), std::string::npos) << e.path();
  EXPECT_FALSE(std::filesystem::exists(CInvertedDB::FolderOf(stale)));
  EXPECT_TRUE(std::filesystem::exists(otherName));
  EXPECT_TRUE(std::filesystem::exists(running));
}

TEST(DataImporter, XlsAndXlsxWorkbooksFromLibreOfficeImportBothWaysAlike) {
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "soffice is not installed";
  nuvtest::CTempFolder dir;
  {
    std::ofstream csv(dir.File("book.csv"));
    csv << "name,age,drink,score\n";
    for (int i = 0; i < 25; ++i) csv << "p" << i << "," << 20 + i % 7 << "," << (i % 2 ? "café" : "thé") << "," << i * 1.5 << "\n";
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // One start of soffice for both formats.
    std::string profile = "-env:UserInstallation=file://" + dir.Path() + "/lo";
    std::string copy = dir.File("book2.csv");
    std::filesystem::copy_file(dir.File("book.csv"), copy);
    pid_t first = fork();
    if (first == 0) {
      execlp("soffice", "soffice", "--headless", "--norestore", profile.c_str(), "--convert-to", "xls:MS Excel 97",
             "--outdir", dir.Path().c_str(), dir.File("book.csv").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int st = 0;
    waitpid(first, &st, 0);
    execlp("soffice", "soffice", "--headless", "--norestore", profile.c_str(), "--convert-to", "xlsx:Calc MS Excel 2007 XML",
           "--outdir", dir.Path().c_str(), copy.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::string xls = dir.File("book.xls"), xlsx = dir.File("book2.xlsx");
  ASSERT_TRUE(platform::files::FileExists(xls)) << "soffice did not make the .xls";
  ASSERT_TRUE(platform::files::FileExists(xlsx)) << "soffice did not make the .xlsx";
  for (const std::string& book : {xls, xlsx}) {
    SCOPED_TRACE(book);
    CExcelImporter probe(book, "");
    ASSERT_TRUE(probe.IsOpen()) << probe.GetLastError();
    EXPECT_EQ(probe.GetColumnCount(), 4);
    EXPECT_EQ(probe.GetColumnName(2), "drink");
    EXPECT_EQ(probe.GetRecordCount(), 25);
    nuvtest::CTempFolder out;
    ExpectBothWaysAlike([&] { return std::make_unique<CExcelImporter>(book, ""); }, out.Path(), 25);
  }
  // Both workbooks give the same questionnaire and answers.
  nuvtest::CTempFolder a, b;
  ASSERT_TRUE(CExcelImporter(xls, "").ImportIntoNewSurvey(a.File("s.qes"), false, 20, 10, nullptr));
  ASSERT_TRUE(CExcelImporter(xlsx, "").ImportIntoNewSurvey(b.File("s.qes"), false, 20, 10, nullptr));
  auto qa = ReadSurvey(a.File("s.qes")), qb = ReadSurvey(b.File("s.qes"));
  ASSERT_EQ(qa->GetNbreQuestion(), qb->GetNbreQuestion());
  for (int i = 0; i < qa->GetNbreQuestion(); ++i)
    EXPECT_EQ(qa->GetQuestion(i).GetTypeQuestion(), qb->GetQuestion(i).GetTypeQuestion()) << i;
  // An unknown sheet name is an error.
  CExcelImporter missing(xlsx, "NoSuchSheet");
  EXPECT_FALSE(missing.IsOpen());
}

TEST(DataImporter, ImportadoRunsWithoutAWindow) {
  nuvtest::CTempFolder dir;
  std::string db = dir.File("src.sqlite");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1,'x'); INSERT INTO t VALUES (2,'y');",
                         nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
  std::string error;
  std::map<std::string, std::string> p{{"datafile", "Driver=SQLite3;Database=" + db}, {"query", "t"}, {"inverted", "1"}};
  ASSERT_TRUE(RunImportAdo(dir.File("out.qes"), p, error)) << error;
  CDBStructureInverted store(dir.File("out.qes"), 2);
  store.Open(true);
  EXPECT_EQ(store.GetInterviewCount(), 2);
  p["maxresponse"] = "lots";
  EXPECT_FALSE(RunImportAdo(dir.File("out2.qes"), p, error));
  EXPECT_NE(error.find("maxresponse"), std::string::npos);
  p.erase("maxresponse");
  p["query"] = "missing_table";
  EXPECT_FALSE(RunImportAdo(dir.File("out3.qes"), p, error));
  EXPECT_FALSE(platform::files::FileExists(dir.File("out3.qes")));
}

namespace {

// Tells the parent once the import writes its work file, then waits to be
// killed.
class CStoppingUi : public IImportUi {
 public:
  CStoppingUi(int fd, std::string work) : m_fd(fd), m_work(std::move(work)) {}
  void SetStage(int, const std::string&) override {}
  void SetPosition(int) override {
    if (m_told || !std::filesystem::exists(m_work)) return;
    m_told = true;
    if (::write(m_fd, "x", 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  void ShowError(const std::string&) override {}
  int AskShowNextErrors() override { return 2; }

 private:
  int m_fd;
  std::string m_work;
  bool m_told = false;
};

}  // namespace

// An import killed part way leaves its work file beside the target; the next
// import into that target removes it, and leaves no work file of its own.
TEST(DataImporter, AKilledImportsWorkFileGoesAtTheNextImport) {
  nuvtest::CTempFolder dir;
  const std::string target = dir.File("s.qes");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    CStoppingUi ui(ready[1], dir.File(".s." + std::to_string(::getpid()) + ".import.qes"));
    TwoColumns(2000)->ImportIntoNewSurvey(target, false, 20, 10, &ui);
    ::_exit(4);
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the import did not start";
  ::close(ready[0]);
  const std::string work = dir.File(".s." + std::to_string(pid) + ".import.qes");
  EXPECT_TRUE(std::filesystem::exists(work));
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(TwoColumns(5)->ImportIntoNewSurvey(target, false, 20, 10, nullptr));
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string().find(".import"), std::string::npos) << e.path();
}

namespace {

// Asks to stop once `after` positions of the `stage`-th stage have gone by.
class CCancellingUi : public CRecordingUi {
 public:
  CCancellingUi(int stage, int after) : m_stage(stage), m_after(after) {}
  void SetStage(int range, const std::string& text) override {
    CRecordingUi::SetStage(range, text);
    inStage = 0;
  }
  void SetPosition(int p) override {
    CRecordingUi::SetPosition(p);
    ++inStage;
  }
  bool IsCancelRequested() override {
    ++asked;
    return static_cast<int>(stages.size()) == m_stage && inStage >= m_after;
  }
  int inStage = 0, asked = 0;

 private:
  int m_stage, m_after;
};

}  // namespace

// Annuler at a row of either pass, into the interviews or the inverted store:
// the import stops at that row, says nothing of its own, removes its work
// file and leaves an existing target byte for byte.
TEST(DataImporter, ACancelStopsAtTheNextRowAndLeavesTheTarget) {
  nuvtest::CTempFolder dir;
  const std::string target = dir.File("s.qes");
  ASSERT_TRUE(TwoColumns(5)->ImportIntoNewSurvey(target, false, 20, 10, nullptr));
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(target);
  for (const bool inverted : {false, true}) {
    for (const int stage : {1, 2}) {
      SCOPED_TRACE(std::string(inverted ? "inverted" : "interviews") + " pass " + std::to_string(stage));
      CCancellingUi ui(stage, 7);
      auto importer = TwoColumns(300);
      EXPECT_FALSE(importer->ImportIntoNewSurvey(target, inverted, 20, 10, &ui));
      EXPECT_TRUE(importer->WasCancelled());
      EXPECT_EQ(ui.stages.size(), static_cast<std::size_t>(stage));
      EXPECT_EQ(ui.inStage, 7) << "rows went on after the cancel";
      EXPECT_EQ(ui.errors, std::vector<std::string>{});
      EXPECT_TRUE(bytes(target) == before);
      for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".import"), std::string::npos) << e.path();
    }
  }
  // The next import runs whole.
  auto again = TwoColumns(3);
  CCancellingUi never(9, 0);
  EXPECT_TRUE(again->ImportIntoNewSurvey(target, false, 20, 10, &never));
  EXPECT_FALSE(again->WasCancelled());
  EXPECT_GT(never.asked, 0);
}

// A survey another SQLite client is writing (its write transaction open) is
// not replaced: the import waits, the wait left, and refuses it as held,
// the target byte for byte and no work file beside; once the client lets go
// the import runs.
TEST(DataImporter, AnImportOverASurveyAnotherClientWritesIsRefused) {
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  nuvtest::CTempFolder dir;
  const std::string target = dir.File("s.qes");
  auto table = [](int rows) {
    std::vector<std::vector<Value>> r;
    for (int i = 0; i < rows; ++i) r.push_back({Value::Long(i % 3)});
    return std::make_unique<CMemoryTable>(std::vector<std::string>{"a"}, r);
  };
  ASSERT_TRUE(TwoColumns(5)->ImportIntoNewSurvey(target, false, 20, 10, nullptr));
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(target);
  {
    nuvtest::CPythonLockHolder holder(target, nuvtest::CPythonLockHolder::Mode::kWrite);
    ASSERT_TRUE(holder.Holds());
    int waits = 0;
    auto hook = platform::jet::SetLockWaitHook([&](const platform::jet::LockWait& w) {
      ++waits;
      return w.elapsedMs < 200;
    });
    CRecordingUi ui;
    auto importer = TwoColumns(9);
    EXPECT_FALSE(importer->ImportIntoNewSurvey(target, false, 20, 10, &ui));
    platform::jet::SetLockWaitHook(hook);
    EXPECT_GT(waits, 0);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find(target), std::string::npos) << ui.errors[0];
    EXPECT_EQ(ui.errors[0].find("format"), std::string::npos) << ui.errors[0];
    EXPECT_TRUE(bytes(target) == before);
    EXPECT_TRUE(holder.Release());
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string().find(".import"), std::string::npos) << e.path();
  EXPECT_TRUE(TwoColumns(9)->ImportIntoNewSurvey(target, false, 20, 10, nullptr));
  EXPECT_FALSE(bytes(target) == before);
}
