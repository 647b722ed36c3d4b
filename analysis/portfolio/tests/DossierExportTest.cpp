// The exports of a whole portfolio, read back by outside readers: LibreOffice
// for the Word document and each sheet of the workbook, Python's csv for the
// text file; the text form's markers and blank lines as a table of cases.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "analysis/output/ExcelExport.h"
#include "analysis/output/TableauGrid.h"
#include "analysis/portfolio/DossierExport.h"
#include "analysis/portfolio/tests/PortfolioFixture.h"
#include "platform/files/Files.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

bool HasProgram(const char* name) {
  // command is a shell builtin, so the lookup goes through the shell that system starts; exit
  // status 0 means the name was found.
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// With either variable set, a missing outside program fails the test instead of skipping it, so a
// build machine cannot pass without having run the readers.
bool Required() { return std::getenv("NUV_REQUIRE_ORACLES") || std::getenv("CI"); }

// Runs a program with its output thrown away; its exit status.
int RunProgram(const std::vector<std::string>& arguments) {
  // No shell is involved, so paths and filter options reach the program exactly as given and need
  // no quoting. Output below does go through a shell.
  const pid_t pid = fork();
  if (pid == 0) {
    const int nul = open("/dev/null", O_WRONLY);
    dup2(nul, 1);
    dup2(nul, 2);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached when execvp fails. _exit leaves without flushing the stdio buffers or running the
    // exit handlers copied from the test process; 127 is the shell's own status for a command not
    // found.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit status and gives -1, which cannot equal the 0 the
  // callers expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit status is dropped: a failed start and a program that prints nothing both give an empty
// string, which callers take as the interpreter being absent.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Appending by length keeps zero bytes, which the PNG made by one of the tests contains.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The cell texts of a table, one line per grid row, tab between columns (as
// a spreadsheet of its grid reads it).
std::string GridText(const CTableau& table) {
  Cells cells;
  Fonts fonts;
  BuildCellList(table, cells, fonts);
  std::vector<std::vector<std::string>> grid;
  std::size_t width = 0;
  for (const auto& c : cells) {
    const auto row = static_cast<std::size_t>(c->m_row), column = static_cast<std::size_t>(c->m_column);
    // Cells may come in any order, so rows and columns grow on demand and positions without a cell
    // stay empty.
    if (grid.size() <= row) grid.resize(row + 1);
    // The span counts towards the width although the text goes in the first column alone: a cell
    // at column 1 spanning 3 makes the grid 4 wide.
    width = std::max(width, column + static_cast<std::size_t>(c->m_columnSpan));
    if (grid[row].size() < column + 1) grid[row].resize(column + 1);
    grid[row][column] = c->m_hasText ? c->m_text : "";
  }
  std::string out;
  for (auto& row : grid) {
    // Each row is padded to the full width, so every line has the same number of tabs. The
    // workbook test relies on this when it works out its title row.
    row.resize(width);
    for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "\t" : "") + row[i];
    out += "\n";
  }
  return out;
}

// Four elements in tree order: a chapter at level 0, the cross table and a chart at level 1, then
// the count table back at level 0. The elements hold copies, so m_cross and m_count stay available
// as the expected values. Tests refer to elements by index, so a new one belongs at the end.
class DossierExport : public PortfolioTest {
 protected:
  void SetUp() override {
    PortfolioTest::SetUp();
    m_cross = Compute(Cross("FREQ", "SEXE"));
    m_count = Compute(Count("REGION"));
    // A fatal failure here keeps the test body from running, so the tests can dereference both
    // tables without checking.
    ASSERT_TRUE(m_cross && m_count);
    m_elements.push_back(std::make_unique<CElementDossier>(std::string("Coffee habits")));
    m_elements.push_back(std::make_unique<CElementDossier>(*m_cross));
    m_elements.back()->m_level = 1;
    auto chart = std::make_unique<CTableau>(*m_count);
    // The flag has to be set before the element is built, since the constructor derives the kind
    // from it.
    chart->m_asChart = 1;
    m_elements.push_back(std::make_unique<CElementDossier>(*chart));
    m_elements.back()->m_level = 1;
    m_elements.back()->m_title = "Regions pie";
    m_elements.push_back(std::make_unique<CElementDossier>(*m_count));
    m_elements.back()->m_title = "Regions";
  }
  std::unique_ptr<CTableau> m_cross, m_count;
  DossierElements m_elements;
};

// Python's csv reads the text export: the headings in tree order, then each
// table's grid; a chart element gives its title alone.
TEST_F(DossierExport, PythonReadsTheTextExport) {
  const std::string path = m_dir.File("p.txt");
  SMessage error;
  ASSERT_TRUE(WritePortfolioText(path, Refs(m_elements), error)) << error;
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      m_dir.File("read.py"),
      "import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "  for row in csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE):\n"
      "    print('\\t'.join(row))\n"));
  const std::string read = Output("python3 " + m_dir.File("read.py") + " " + path);
  // The export holds at least its headings, so an empty result is read as python3 not having run.
  if (read.empty()) {
    if (Required()) FAIL() << "python3 is needed";
    GTEST_SKIP() << "no python3";
  }
  // A blank line comes back from csv as an empty row and prints as a blank line again, so the
  // spacing is compared too. Consecutive headings have no blank line between them; one stands
  // before and one after each grid.
  const std::string expected = "Coffee habits\n" + m_cross->m_title + "\n\n" + GridText(*m_cross) + "\n" +
                               "Regions pie\nRegions\n\n" + GridText(*m_count) + "\n";
  EXPECT_EQ(read, expected);
}

TEST_F(DossierExport, TextMarkersAndBlankLines) {
  DossierRefs one{m_elements[3].get()};
  const std::string grid = GridText(*m_count);
  // With the closing marker on the last row, the marker comes before that row's line end, so the
  // expected text needs the grid without its final newline.
  std::string withoutLastEnd = grid.substr(0, grid.size() - 1);
  const struct {
    const char* name;
    STextExportSettings settings;
    std::string expected;
  } cases[] = {
      {"defaults", {"", "", false, 1, 1}, "Regions\n\n" + grid + "\n"},
      {"after on the last row", {"<<", ">>", true, 0, 1}, "Regions\n\n<<" + withoutLastEnd + ">>\n"},
      {"after on its own line", {"<<", ">>", false, 2, 1}, "Regions\n\n<<" + grid + ">>\n\n"},
      {"no line after the title", {"", "", false, 1, 0}, "Regions\n" + grid + "\n"},
  };
  // The fourth setting counts the line ends after a closing marker on its own line: 1 with empty
  // markers adds one blank line, 2 gives ">>" and two line ends. With 0 and the marker on the last
  // row, just that row's line end remains. The fifth is the number of blank lines after the title.
  for (const auto& c : cases) EXPECT_EQ(BuildPortfolioText(one, c.settings), c.expected) << c.name;
  EXPECT_EQ(BuildPortfolioText({m_elements[0].get(), m_elements[2].get()}, {}), "Coffee habits\nRegions pie\n");
}

// LibreOffice reads the Word export: the headings in tree order, every cell
// of the tables and the chart's picture from the renderer's hook; the
// heading styles follow the depth.
TEST_F(DossierExport, LibreOfficeReadsTheWordExport) {
  const std::string path = m_dir.File("p.rtf");
  SMessage error;
  int pictures = 0;
  // A 2 x 2 PNG stands for the renderer's picture.
  const std::string png = Output(
      "python3 -c \"import zlib,struct,sys;w=lambda t,d:struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d));"
      "sys.stdout.buffer.write(b'\\x89PNG\\r\\n\\x1a\\n'+w(b'IHDR',struct.pack('>IIBBBBB',2,2,8,2,0,0,0))+"
      "w(b'IDAT',zlib.compress(b'\\x00'+b'\\xff'*6+b'\\x00'+b'\\xff'*6))+w(b'IEND',b''))\"");
  // The hook is expected to run for the one chart element and for neither plain table, hence a
  // count of 1 and the check of the flag inside.
  ASSERT_TRUE(WritePortfolioRtf(path, Refs(m_elements),
                                [&](const CTableau& t) {
                                  ++pictures;
                                  EXPECT_EQ(t.m_asChart, 1);
                                  return png;
                                },
                                error))
      << error;
  EXPECT_EQ(pictures, 1);
  std::string rtf;
  ASSERT_TRUE(platform::files::ReadFile(path, rtf));
  for (const char* style : {"Title 1;", "Title 2;", "Normal;"}) EXPECT_NE(rtf.find(style), std::string::npos) << style;
  // The deepest element is at level 1, which uses "Title 2", so no third heading style should be
  // written.
  EXPECT_EQ(rtf.find("Title 3;"), std::string::npos);
  EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
  // The checks above need just the file itself and run on every machine; the conversion below
  // needs the program.
  if (!HasProgram("soffice")) {
    if (Required()) FAIL() << "LibreOffice is needed";
    GTEST_SKIP() << "no LibreOffice";
  }
  // A profile directory inside the test's own folder keeps this run apart from a LibreOffice
  // already open for the same user.
  ASSERT_EQ(RunProgram({"env", "LC_ALL=C.UTF-8", "soffice", "-env:UserInstallation=file://" + m_dir.Path() + "lo",
                 "--headless", "--convert-to", "txt:Text", "--outdir", m_dir.Path(), path}),
            0);
  std::string text;
  ASSERT_TRUE(platform::files::ReadFile(m_dir.File("p.txt"), text));
  std::size_t at = 0;
  for (const std::string& heading : {std::string("Coffee habits"), m_cross->m_title, std::string("Regions pie"),
                                     std::string("Regions")}) {
    at = text.find(heading, at);
    ASSERT_NE(at, std::string::npos) << heading;
  }
  for (const CTableau* t : {m_cross.get(), m_count.get()}) {
    Cells cells;
    Fonts fonts;
    BuildCellList(*t, cells, fonts);
    // Texts are looked up anywhere in the converted file, so this checks content and not position.
    // Empty texts are left out because searching for one always succeeds.
    for (const auto& c : cells)
      if (c->m_hasText && !c->m_text.empty()) {
        EXPECT_NE(text.find(c->m_text), std::string::npos) << c->m_text;
      }
  }
}

TEST_F(DossierExport, HeadingStylesFollowTheDeepestLevel) {
  DossierElements deep;
  for (int level = 0; level <= 8; ++level) {
    deep.push_back(std::make_unique<CElementDossier>("Level " + std::to_string(level)));
    deep.back()->m_level = level;
  }
  auto landscape = std::make_unique<CTableau>(*m_count);
  landscape->m_presentation.m_pageType = 1;
  deep.push_back(std::make_unique<CElementDossier>(*landscape));
  const std::string path = m_dir.File("deep.rtf");
  SMessage error;
  ASSERT_TRUE(WritePortfolioRtf(path, Refs(deep), {}, error)) << error;
  std::string rtf;
  ASSERT_TRUE(platform::files::ReadFile(path, rtf));
  // Point sizes by level, falling by one from 14 and staying at 8 from level 6 on. RTF's \fs
  // counts half points, so level 0 must show \fs28 and level 8 \fs16.
  const int sizes[] = {14, 13, 12, 11, 10, 9, 8, 8, 8};
  for (int level = 0; level <= 8; ++level) {
    const std::string name = "Title " + std::to_string(level + 1) + ";";
    const std::size_t at = rtf.find(name);
    ASSERT_NE(at, std::string::npos) << name;
    // Goes back from the style's name to the start of its own group, so that a size belonging to
    // another style cannot satisfy the check.
    const std::size_t open = rtf.rfind("{\\s", at);
    EXPECT_NE(rtf.substr(open, at - open).find("\\fs" + std::to_string(2 * sizes[level])), std::string::npos)
        << rtf.substr(open, at - open);
  }
  EXPECT_EQ(rtf.find("Title 10;"), std::string::npos);
  EXPECT_NE(rtf.find("\\paperw16840\\paperh11907"), std::string::npos);  // landscape
}

// LibreOffice reads each sheet of the workbook, one per table, equal to its
// table's grid; chapters and charts have no sheet.
TEST_F(DossierExport, LibreOfficeReadsOneSheetPerTable) {
  const std::string path = m_dir.File("p.xlsx");
  SMessage error;
  std::vector<SWorkbookTable> tables;
  // Leaves the cross table and the count table, so two sheets are expected.
  for (const auto& e : m_elements)
    if (e->m_kind == CElementDossier::kTable) tables.push_back({e->GetTitle(), e->GetTable()});
  ASSERT_TRUE(WriteWorkbookExport(path, tables, true, false, error)) << error;
  if (!HasProgram("soffice")) {
    if (Required()) FAIL() << "LibreOffice is needed";
    GTEST_SKIP() << "no LibreOffice";
  }
  // Tab-separated, every sheet to a file of its own.
  ASSERT_EQ(RunProgram({"env", "LC_ALL=C.UTF-8", "soffice", "-env:UserInstallation=file://" + m_dir.Path() + "lo",
                 "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,true,false,false,-1",
                 "--outdir", m_dir.Path(), path}),
            0);
  std::vector<std::string> sheets;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
    if (entry.path().extension() == ".csv") sheets.push_back(entry.path().filename().string());
  std::sort(sheets.begin(), sheets.end());
  ASSERT_EQ(sheets.size(), 2u);
  // The converter names each file after the workbook and the sheet, so opening these paths checks
  // the sheet names as well.
  const std::string first = m_dir.File("p-FREQxSEXEc.csv"), second = m_dir.File("p-Regions.csv");
  for (const auto& [file, table] : {std::pair{first, m_cross.get()}, std::pair{second, m_count.get()}}) {
    SCOPED_TRACE(file);
    const std::string read = Output("python3 -c \"import csv,sys\nfor r in csv.reader(open(sys.argv[1],encoding='utf-8'),"
                                    "delimiter='\\t'): print('\\t'.join(r))\" " + file);
    ASSERT_FALSE(read.empty());
    // The title above, then the grid (trailing empty cells are not written).
    std::string expected = table == m_cross.get() ? m_cross->m_title : std::string("Regions");
    std::string grid = GridText(*table);
    std::size_t width = 0;
    // Finds the tab count of the widest grid row. The title's row is exported as wide as the rest
    // of the sheet: over a grid of 3 columns it reads as the title followed by 2 tabs.
    for (std::size_t p = 0, q; (q = grid.find('\n', p)) != std::string::npos; p = q + 1)
      width = std::max<std::size_t>(width, static_cast<std::size_t>(std::count(grid.begin() + static_cast<long>(p),
                                                                                grid.begin() + static_cast<long>(q), '\t')));
    expected += std::string(width, '\t') + "\n" + grid;
    EXPECT_EQ(read, expected);
  }
}

TEST_F(DossierExport, SheetNames) {
  // Shared by all the cases, so their order matters: each name made is taken for the ones after
  // it.
  std::set<std::string> taken;
  const std::string forty(40, 'a');
  const struct {
    std::string title, name;
  } cases[] = {
      {"2023 Sales (North)", "SalesNorth"}, {"Sales North", "SalesNorth2"}, {"SalesNorth2", "SalesNorth3"},
      {"2023 -- !!", "S"},                  {"99", "S2"},                    {forty, forty.substr(0, 31)},
      {forty, forty.substr(0, 30) + "2"},
  };
  // Leading digits, spaces and punctuation go, and a clash is numbered from 2. "SalesNorth2" is
  // already taken by the second case, so that title becomes "SalesNorth3". A title without letters
  // falls back to "S". Forty letters are cut to 31, Excel's limit, and the repeat gives up one
  // more for its digit, staying at 31.
  for (const auto& c : cases) EXPECT_EQ(MakeSheetName(c.title, taken), c.name) << c.title;
}

// One sheet for all: a title row, the table, an empty row; no empty sheet.
TEST_F(DossierExport, OneSheetForAllTables) {
  const std::string path = m_dir.File("all.xlsx");
  SMessage error;
  // The same table goes in twice under two titles, so a sheet per table would give 2. An xlsx file
  // is a zip with one part per worksheet, which the script counts.
  ASSERT_TRUE(WriteWorkbookExport(path, {{"A", m_count.get()}, {"B", m_count.get()}}, false, true, error)) << error;
  const std::string read = Output(
      "python3 -c \"import zipfile,sys,re\nz=zipfile.ZipFile(sys.argv[1])\n"
      "print(len([n for n in z.namelist() if n.startswith('xl/worksheets/sheet')]))\" " + path);
  if (read.empty()) {
    if (Required()) FAIL() << "python3 is needed";
    GTEST_SKIP() << "no python3";
  }
  EXPECT_EQ(read, "1\n");
  // Even without tables the workbook must hold one sheet, since spreadsheet programs do not accept
  // a workbook with none.
  ASSERT_TRUE(WriteWorkbookExport(path, {}, true, false, error)) << error;
  EXPECT_EQ(Output("python3 -c \"import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                   "print(len([n for n in z.namelist() if n.startswith('xl/worksheets/sheet')]))\" " + path),
            "1\n");
}

}  // namespace
