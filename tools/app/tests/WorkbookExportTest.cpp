// A workbook written by LibreOffice, imported into a new survey and exported
// to .sav, Triple-S, fixed-width and delimited text by the program itself:
// PSPP, R's haven and Python's csv read each file back, and every number
// equals the workbook's cell by cell, the numbers of closed questions too.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "OdbcTestSupport.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Three tests take the same path from different sources: build or find a data source, import it
// into a new survey by running the program, check the entry codes in the survey's SQLite tables,
// then export and compare. ExportAndCompare runs the exports, has ReadBack turn the outside
// readers' output into SCells, and matches these as text against the expected cells. The expected
// values come from the formulas in Expected, which the generated sources repeat, or from
// mdb-export. Everything written goes into one temporary folder per test, and each step needs the
// files left by the one before.
constexpr int kRows = 30;
// Indexed by r % 4, so row 1 gets the second town and row 4 the first. The accented names only go
// into the workbook; Expected has no ville column, so they are not compared.
const char* const kTowns[] = {"Montréal", "Québec", "Genève", "Zürich"};

// Cells are held as text, so two sources agree only if they spell a number the same way. Records
// count from 1.
struct SCells {
  std::map<std::string, std::map<int, std::string>> byName;  // name -> record -> value
};

// The one spelling of a number used for comparison: up to ten significant digits with trailing
// zeros dropped, so 10.50 becomes "10.5" and 11.0 becomes "11".
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// The source: row r (1-based) of each column.
SCells Expected() {
  // These formulas are written out again in WriteWorkbook and in the ODBC test's INSERT
  // statements; a change here must be made there too. Row 1 gives ident 100007, sexe 2, note 2,
  // grand 250000 and prix 10.25.
  SCells e;
  for (int r = 1; r <= kRows; ++r) {
    e.byName["ident"][r] = Number(100000 + r * 7);
    e.byName["sexe"][r] = Number(1 + r % 2);
    e.byName["note"][r] = Number(1 + r % 5);
    e.byName["grand"][r] = Number(150000 + (r % 3) * 100000);
    e.byName["prix"][r] = Number(10 + r * 0.25);
  }
  return e;
}

// The workbook as LibreOffice writes it from a CSV of the same cells.
bool WriteWorkbook(const std::string& folder, std::string& xlsx, std::string& why) {
  // File names are appended directly to the folder, so the path passed in must end with a
  // separator.
  const std::string csv = folder + "book.csv";
  {
    std::ofstream out(csv, std::ios::binary);
    out << "ident,sexe,note,grand,prix,ville,quand\n";
    // The date is built to stay valid for every row: the month is 1 + r % 12, padded with a zero
    // below 10, and the day runs from 10 to 18. Row 1 gives 2024-02-11 and row 11 gives
    // 2024-12-12.
    for (int r = 1; r <= kRows; ++r)
      out << 100000 + r * 7 << ',' << 1 + r % 2 << ',' << 1 + r % 5 << ',' << 150000 + (r % 3) * 100000 << ','
          << Number(10 + r * 0.25) << ',' << kTowns[r % 4] << ",2024-" << (r % 12 < 9 ? "0" : "")
          << 1 + r % 12 << "-1" << r % 9 << '\n';
  }
  const std::string log = folder + "soffice.log";
  // The block above has closed the stream, so the CSV is complete on disk before LibreOffice reads
  // it. UserInstallation points to a profile inside the folder, which keeps this run apart from
  // the user's own profile and any LibreOffice already open.
  const std::string command = "cd '" + folder + "' && soffice -env:UserInstallation=file://" + folder +
                              "lo --headless --infilter=CSV:44,34,76,1 --convert-to xlsx --outdir '" + folder +
                              "' '" + csv + "' >'" + log + "' 2>&1";
  xlsx = folder + "book.xlsx";
  // A zero exit status alone is not taken as proof: the workbook must also exist. Otherwise
  // LibreOffice's output becomes the reason shown by the caller.
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(xlsx)) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    why = text.str();
    return false;
  }
  return true;
}

// Runs the program with no display in its environment and returns its exit code, with standard
// output and error together in messages. Each argument is put in single quotes, which keeps the
// shell from expanding the star in a query, so no argument may itself contain a single quote.
int RunTools(const std::string& folder, const std::vector<std::string>& args, std::string& messages) {
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + nuvtest::EnvValue("NUV_NUVRATOOLS") + "'";
  for (const auto& a : args) command += " '" + a + "'";
  // The log is overwritten by each run, so messages only ever holds the output of the latest one.
  const std::string log = folder + "run.log";
  command += " >'" + log + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  messages = text.str();
  // std::system returns a wait status, not an exit code. Anything but a normal exit, including a
  // shell that could not be started, becomes -1 and so can't pass for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// kind -> name -> record -> value, as the outside readers give them.
std::map<std::string, SCells> ReadBack(const std::string& folder, const std::string& stem) {
  // A reader that fails is reported without stopping, and its file is left out of the script's
  // arguments. The other formats are still read, and ExportAndCompare then finds no entry for the
  // missing kind.
  const std::string sav = folder + stem + ".sav";
  std::string files;
  if (std::system(("pspp-convert '" + sav + "' '" + folder + stem + "-pspp.csv' >/dev/null 2>&1").c_str()) == 0)
    files += " pspp='" + folder + stem + "-pspp.csv'";
  else
    ADD_FAILURE() << "pspp-convert could not read " << sav;
  // Columns lose haven's labelled class here, so the CSV gets plain numbers or text. Assigning to
  // d[] keeps the data frame, where assigning to d would leave a bare list. Missing values are
  // written as empty cells.
  const std::string haven = "d <- haven::read_sav('" + sav + "'); d[] <- lapply(d, function(x) if (is.numeric(x)) "
                            "as.numeric(x) else as.character(x)); write.csv(d, '" + folder + stem +
                            "-haven.csv', row.names = FALSE, na = '')";
  if (std::system(("Rscript -e \"" + haven + "\" >/dev/null 2>&1").c_str()) == 0)
    files += " haven='" + folder + stem + "-haven.csv'";
  else
    ADD_FAILURE() << "R's haven could not read " << sav;
  files += " triples-xml='" + folder + stem + ".xml' triples='" + folder + stem + ".asc' fixed='" + folder + stem +
           "-fixed.txt' delimited='" + folder + stem + "-delimited.txt'";
  const std::string out = folder + stem + "-cells.txt";
  EXPECT_EQ(std::system(("python3 '" + nuvtest::SourceDir() + "tools/app/tests/read_exports.py' '" + out + "'" + files).c_str()), 0);
  std::map<std::string, SCells> read;
  std::ifstream in(out);
  std::string line;
  // Each line holds kind, name, record and value, separated by tabs. The value is read to the end
  // of the line, so it may be empty or contain tabs. A record that isn't a number makes std::stoi
  // throw, which fails the test.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, name, record, value;
    std::getline(fields, kind, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, record, '\t');
    std::getline(fields, value);
    read[kind].byName[name][std::stoi(record)] = value;
  }
  return read;
}

// Every export of `survey` (a survey made from the workbook) gives back the workbook's numbers.
void ExportAndCompare(const std::string& folder, const std::string& survey, const std::string& stem,
                      const SCells& expected = Expected()) {
  std::string messages;
  const std::vector<std::vector<std::string>> verbs = {
      {"exportsav", "completes", "incompletes", "datafile:" + folder + stem + ".sav"},
      {"exporttriples", "completes", "incompletes", "generate", "datafile:" + folder + stem + ".xml"},
      {"exportfixedlength", "completes", "incompletes", "generate", "datafile:" + folder + stem + "-fixed.txt"},
      {"exportdelimited", "completes", "incompletes", "datafile:" + folder + stem + "-delimited.txt"},
  };
  // A failed export is reported with the program's messages, and the remaining ones still run.
  for (const auto& verb : verbs) {
    std::vector<std::string> args{survey};
    args.insert(args.end(), verb.begin(), verb.end());
    EXPECT_EQ(RunTools(folder, args, messages), 0) << verb.front() << ": " << messages;
  }
  const auto read = ReadBack(folder, stem);
  // Five kinds come from four exports, as the .sav file is read by both PSPP and haven.
  for (const char* kind : {"pspp", "haven", "triples", "fixed", "delimited"}) {
    SCOPED_TRACE(kind);
    auto it = read.find(kind);
    // A fatal assertion leaves only this function: the kinds after it are not compared, but the
    // calling test carries on.
    ASSERT_NE(it, read.end()) << "nothing read from the " << kind << " file";
    // Only the expected columns and records are looked up, so extra variables such as ville and
    // quand in an export are ignored.
    for (const auto& [name, cells] : expected.byName) {
      auto got = it->second.byName.find(name);
      ASSERT_NE(got, it->second.byName.end()) << "no variable " << name;
      for (const auto& [record, value] : cells) {
        auto cell = got->second.find(record);
        EXPECT_EQ(cell == got->second.end() ? std::string("(none)") : cell->second, value)
            << name << ", record " << record;
      }
    }
  }
}

// Returns the entry codes of one question in response order, each followed by a comma: "1,2," for
// two codes, ",," for two empty ones, and an empty string when there are no responses. A survey
// that can't be opened gives "?", and a failed query gives SQLite's message, so the failed
// comparison shows the cause. IFNULL matters because a NULL column would hand std::string a null
// pointer.
std::string EntryCodes(const std::string& survey, const std::string& shortcut) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(survey.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "?";
  sqlite3_stmt* st = nullptr;
  const std::string sql =
      "SELECT IFNULL(m.CodeSaisie, '') FROM Modalite m JOIN Questionnaire q ON q.CodeQuestion = m.CodeQuestion "
      "WHERE q.LibelleCourt = ? ORDER BY m.OrdreModalite";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, shortcut.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ",";
  } else {
    // The message is copied into the string before the connection that owns it is closed.
    out = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

TEST(WorkbookExports, TheSourcesNumbersReachEveryExport) {
  nuvtest::CTempFolder dir;
  std::string xlsx, why;
  ASSERT_TRUE(WriteWorkbook(dir.Path(), xlsx, why)) << "LibreOffice could not write the workbook: " << why;
  std::string messages;
  const std::string survey = dir.File("book.qes");
  ASSERT_EQ(RunTools(dir.Path(), {survey, "importado", "datafile:" + xlsx}, messages), 0) << messages;
  // Row 1 holds sexe 2 and grand 250000, so these expectations also fix the order of the
  // responses: ascending by number, not by first appearance.
  EXPECT_EQ(EntryCodes(survey, "sexe"), "1,2,");
  EXPECT_EQ(EntryCodes(survey, "grand"), "150000,250000,350000,");
  ExportAndCompare(dir.Path(), survey, "new");
  // The prices keep their decimals in every declaration: PSPP lists them as
  // in the sheet, and the Triple-S range carries them.
  {
    const std::string syntax = dir.File("list.sps"), listing = dir.File("list.txt");
    // The temporary stream is destroyed at the end of this statement, so the syntax file is
    // complete before pspp starts.
    std::ofstream(syntax) << "GET FILE='" << dir.File("new.sav") << "'.\nDISPLAY VARIABLES=prix.\nLIST prix.\n";
    ASSERT_EQ(std::system(("pspp -O format=txt -o '" + listing + "' '" + syntax + "' >/dev/null 2>&1").c_str()), 0);
    std::ifstream in(listing);
    std::stringstream text;
    text << in.rdbuf();
    for (int r = 1; r <= kRows; ++r) {
      char cell[32];
      // Two fixed decimals and the bar that closes the table cell: row 2 must appear as "10.50|",
      // where Number would give "10.5". The bar keeps a longer number with the same beginning from
      // matching.
      std::snprintf(cell, sizeof cell, "%.2f|", 10 + r * 0.25);
      EXPECT_NE(text.str().find(cell), std::string::npos) << cell << " not listed:\n" << text.str();
    }
    std::ifstream xml(dir.File("new.xml"));
    std::stringstream meta;
    meta << xml.rdbuf();
    const std::size_t prix = meta.str().find("<name>prix</name>");
    ASSERT_NE(prix, std::string::npos);
    // The search starts at the variable's name, so ranges of earlier variables are skipped. The
    // assertions on both positions also keep substr from being called with npos, which would
    // throw.
    const std::size_t range = meta.str().find("<range ", prix);
    ASSERT_NE(range, std::string::npos);
    EXPECT_EQ(meta.str().substr(range, meta.str().find("/>", range) - range), "<range from=\"-999999.99\" to=\"9999999.99\"");
  }

  // A survey imported before numbers kept their entry codes: mended when
  // it is next opened for writing.
  const std::string old = dir.File("old.qes");
  ASSERT_EQ(RunTools(dir.Path(), {old, "importado", "datafile:" + xlsx}, messages), 0) << messages;
  {
    // As the import wrote them before: the number as value, no entry code.
    CDBStructure::InstallQuestionnaireReader();
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(old)) << q.GetLastError();
    CDBStructure store(old);
    ASSERT_TRUE(store.Open(false)) << store.GetLastError();
    for (int i = 0; i < q.GetNbreQuestion(); ++i)
      for (int r = 0; r < q.GetQuestion(i).GetNbreModalite(); ++r) {
        // The reference points into q itself, so the questionnaire passed to SaveResponse already
        // holds the emptied code.
        CModalite& m = *q.GetAdrQuestion(i)->GetAdrModalite(r);
        m.SetEntryCode("");
        ASSERT_TRUE(store.SaveResponse(q, q.GetQuestion(i), m, 0)) << store.GetLastError();
      }
  }
  // Proves that the codes really are gone from the file, one comma for each of the five responses.
  // Without this the last check could pass on codes that were never removed.
  ASSERT_EQ(EntryCodes(old, "note"), ",,,,,");
  // These exports are what opens the survey in the program again, so the check for restored codes
  // has to come after them.
  ExportAndCompare(dir.Path(), old, "old");
  EXPECT_EQ(EntryCodes(old, "note"), "1,2,3,4,5,");
}

// The same cells in an SQLite table read over the ODBC driver.
TEST(WorkbookExports, AnOdbcTablesNumbersReachEveryExport) {
  std::string why;
  ASSERT_TRUE(odbctest::Ready(why)) << why;
  nuvtest::CTempFolder dir;
  const std::string table = dir.File("cells.db");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(table.c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE cells(ident INTEGER, sexe INTEGER, note INTEGER, grand INTEGER, prix REAL);";
    // The query has no ORDER BY, so record r in the exports matches row r here because SQLite
    // scans a plain table in rowid order, which is the order of insertion.
    for (int r = 1; r <= kRows; ++r)
      sql += "INSERT INTO cells VALUES(" + std::to_string(100000 + r * 7) + "," + std::to_string(1 + r % 2) + "," +
             std::to_string(1 + r % 5) + "," + std::to_string(150000 + (r % 3) * 100000) + "," + Number(10 + r * 0.25) +
             ");";
    // Not a fatal assertion, so the database is closed even when the statements fail.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  std::string messages;
  const std::string survey = dir.File("table.qes");
  ASSERT_EQ(RunTools(dir.Path(), {survey, "importado", "datafile:" + odbctest::DriverText(table),
                                  "query:SELECT * FROM cells"},
                     messages),
            0)
      << messages;
  EXPECT_EQ(EntryCodes(survey, "sexe"), "1,2,");
  ExportAndCompare(dir.Path(), survey, "odbc");
}

// A table of an Access file (Jet 3, from mdbtools' test data): its numbers,
// those that become closed questions too, reach every export as mdbtools'
// own export of the table gives them.
TEST(WorkbookExports, AnAccessTablesNumbersReachEveryExport) {
  const std::string mdb = nuvtest::SharedFixtures() + "jet/nwind.mdb";
  if (!std::filesystem::exists(mdb)) GTEST_SKIP() << "no " << mdb;
  nuvtest::CTempFolder dir;
  const std::string csv = dir.File("products.txt");
  // The C++ escape puts a real tab between the shell quotes as delimiter. With -Q fields are not
  // quoted, so the lines can be split at tabs alone.
  ASSERT_EQ(std::system(("mdb-export -Q -d '\t' '" + mdb + "' Products >'" + csv + "'").c_str()), 0);
  const char* const columns[] = {"ProductID", "CategoryID", "SupplierID", "UnitsInStock", "ReorderLevel"};
  SCells expected;
  {
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> header;
    // The stream has its own copy of the header line, so line can be reused to receive each name.
    for (std::istringstream h(line); std::getline(h, line, '\t');) header.push_back(line);
    for (int record = 1; std::getline(in, line); ++record) {
      std::vector<std::string> fields;
      std::istringstream f(line);
      for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
      for (const char* c : columns) {
        // A column missing from the header gives header.size(), which the assertion below rejects
        // for a row with no more fields than the header. It also catches rows cut short because
        // getline yields no field after a trailing tab.
        const auto at = std::find(header.begin(), header.end(), c) - header.begin();
        ASSERT_LT(static_cast<std::size_t>(at), fields.size()) << c << ", record " << record;
        std::string name = c;  // the readers give names in lower case
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // Going through std::stod and Number gives mdbtools' figures the same spelling as the
        // other expected values. An empty field would make std::stod throw.
        expected.byName[name][record] = Number(std::stod(fields[static_cast<std::size_t>(at)]));
      }
    }
  }
  // Makes sure the whole table was read: with no rows, expected would be empty and the comparison
  // would pass without checking anything.
  ASSERT_EQ(expected.byName["categoryid"].size(), 77u);
  std::string messages;
  const std::string survey = dir.File("access.qes");
  ASSERT_EQ(RunTools(dir.Path(), {survey, "importado", "datafile:" + mdb,
                                  "query:SELECT ProductID, CategoryID, SupplierID, UnitsInStock, ReorderLevel "
                                  "FROM Products"},
                     messages),
            0)
      << messages;
  // Made closed from their numbers, which stay their entry codes.
  EXPECT_EQ(EntryCodes(survey, "CategoryID"), "1,2,3,4,5,6,7,8,");
  // An empty result would mean that the question has no responses, that is, that it was not made
  // closed.
  EXPECT_NE(EntryCodes(survey, "ReorderLevel"), "");
  ExportAndCompare(dir.Path(), survey, "access", expected);
}

}  // namespace
