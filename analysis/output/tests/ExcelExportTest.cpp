/*
 * Checks the Excel export by writing real workbooks and reading them back with outside programs.
 * Most tests build a small table, export it to the test folder and compare what a Python script
 * prints with the grid's own cells or with literal texts. One also opens the result in
 * LibreOffice, and one kills a writing process to see what is left on disk. Where a program is
 * missing, a test skips or stops early, unless OraclesRequired makes that a failure.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "analysis/output/ExcelExport.h"
#include "analysis/output/TableauGrid.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/output/tests/XlsxReader.h"
#include "analysis/study/Settings.h"
#include "platform/files/Files.h"
#include "analysis/multivariate/tests/Oracle.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class ExcelExportTest : public OutputTest {};

// The cases sit where the letters carry. Columns count from 0 and the letters have no zero digit:
// 51 is 52 = 1 * 26 + 26, "AZ"; 676 is 677 = 26 * 26 + 1, "ZA"; 701 is 702 = 26 * 26 + 26, "ZZ".
TEST_F(ExcelExportTest, CellReferences) {
  const struct {
    int row, column;
    const char* reference;
  } cases[] = {{0, 0, "A1"}, {9, 25, "Z10"}, {0, 26, "AA1"}, {2, 51, "AZ3"}, {0, 676, "ZA1"}, {99, 701, "ZZ100"}};
  for (const auto& c : cases) EXPECT_EQ(CellReference(c.row, c.column), c.reference) << c.column;
}

// A reader outside ours (Python's zip and XML modules) finds every cell
// text at its place, the data as numbers, and the merged header cells.
TEST_F(ExcelExportTest, PythonReadsTheCellsBack) {
  auto t = MakeOutputTable(2, 2, 4, 3);
  // Accents, braces, a backslash and guillemets must all come back unchanged through the XML.
  CLigne accents("Café {brûlé} \\ « noir »");
  t->SetLineHeader(1, 1, &accents);
  Cells cells;
  Fonts fonts;
  BuildCellList(*t, cells, fonts);
  const std::string path = m_dir.File("t.xlsx");
  SMessage error;
  ASSERT_TRUE(WriteExcelExport(path, *t, error)) << error;
  const int hr = GetHeaderRowCount(*t), hc = GetHeaderColumnCount(*t);
  // The expected listing comes from BuildCellList, so the workbook is held to the same grid as the
  // other outputs. Each line is sheet, row, column, kind and text; cells without text are left
  // out, and only data cells count as numbers.
  std::string expected;
  for (const auto& c : cells)
    if (c->m_hasText && !c->m_text.empty())
      expected += "0\t" + std::to_string(c->m_row) + "\t" + std::to_string(c->m_column) + "\t" +
                  (c->m_row >= hr && c->m_column >= hc ? "n" : "s") + "\t" + c->m_text + "\n";
  const std::string got = ReadWorkbookCells(path, m_dir.File("read.py"));
  if (got.empty()) {
    if (nuvtest::OraclesRequired()) FAIL() << "python3 could not read the workbook";
    GTEST_SKIP() << "no python3";
  }
  EXPECT_EQ(got, expected);
  // The corner over the two line-header columns is one merged cell.
  std::string merge;
  // Cells come row after row, so the first one spanning two columns is taken from the topmost row
  // that has one.
  for (const auto& c : cells)
    if (c->m_columnSpan == 2 && merge.empty())
      merge = CellReference(c->m_row, c->m_column) + ":" + CellReference(c->m_row, c->m_column + 1);
  // An empty reference would make the search below look for the wrong thing, so a merged cell must
  // have been found.
  ASSERT_FALSE(merge.empty());
  std::string sheet;
  // The listing says nothing of merges, so the sheet's XML is taken out of the zip and searched
  // directly.
  ASSERT_EQ(std::system(("cd " + m_dir.Path() + " && python3 -c \"import zipfile;open('s.xml','wb').write("
                         "zipfile.ZipFile('t.xlsx').read('xl/worksheets/sheet1.xml'))\"").c_str()), 0);
  ASSERT_TRUE(platform::files::ReadFile(m_dir.File("s.xml"), sheet));
  EXPECT_NE(sheet.find("<mergeCell ref=\"" + merge + "\""), std::string::npos) << merge;
}

// A caption longer than a sheet cell holds (32,767 characters) is cut at the
// limit on a character boundary, once; the rest of the workbook is written
// and read back whole by Python and LibreOffice.
TEST_F(ExcelExportTest, ACaptionPastTheCellLimitIsCutAndTheWorkbookWritten) {
  auto t = MakeOutputTable(1, 1, 3, 2);
  std::string longCaption;
  while (longCaption.size() < 80000) longCaption += "é";  // 40,000 characters
  CLigne line(longCaption);
  t->SetLineHeader(0, 1, &line);
  const std::string path = m_dir.File("long.xlsx");
  SMessage note;
  ASSERT_TRUE(WriteExcelExport(path, *t, note)) << note;
  // The export succeeds and still fills the message: here it is a note that text was cut, with the
  // number of cells cut as its second argument.
  EXPECT_EQ(note.id, kStrCellsCut);
  ASSERT_EQ(note.args.size(), 2u);
  EXPECT_EQ(note.args[1], "1");
  const std::string got = ReadWorkbookCells(path, m_dir.File("read.py"));
  if (got.empty() && nuvtest::OraclesRequired()) FAIL() << "python3 could not read the workbook";
  if (got.empty()) GTEST_SKIP() << "no python3";
  // Each "é" is two bytes in UTF-8, so 32,767 characters are 65,534 bytes. The tab and line end in
  // the next check pin the text at both ends, so neither a shorter nor a longer cut passes.
  const std::string kept = longCaption.substr(0, 2 * 32767);
  EXPECT_NE(got.find("\t" + kept + "\n"), std::string::npos) << "the caption cut at 32,767 characters";
  EXPECT_EQ(got.find(kept + "é"), std::string::npos);
  EXPECT_NE(got.find("\tL2\n"), std::string::npos) << "the next line's caption";
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    if (nuvtest::OraclesRequired()) FAIL() << "soffice is missing (scripts/install-deps)";
    return;
  }
  // The run gets its own LibreOffice profile, so it does not depend on the user's or on an
  // instance already open.
  const std::string command = "cd '" + m_dir.Path() + "' && soffice -env:UserInstallation=file://" + m_dir.Path() +
                              "lo --headless --convert-to csv --outdir '" + m_dir.Path() + "out' '" + path +
                              "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string csv;
  ASSERT_TRUE(platform::files::ReadFile(m_dir.File("out/long.csv"), csv)) << "LibreOffice did not open the workbook";
  EXPECT_NE(csv.find("L2"), std::string::npos);
}

// Each data cell as its text reads: counts, percentages with or without
// their sign, reals and negative reals are numbers showing the same text;
// significance signs, list texts and empty cells are not; a caption or a
// list text that looks like a formula stays a string.
TEST_F(ExcelExportTest, NumbersAreNumbersAndTextsStayTexts) {
  // An "n" case must be stored as a number yet show the given text, an "s" case must be a string,
  // and an empty kind means the cell must be absent.
  const struct {
    int code;
    double value;
    int digits;
    bool percentSign;
    const char* kind;
    const char* text;
  } cases[] = {
      {0, 22, 0, true, "n", "22"},          {0, 1234.5, 1, true, "n", "1234.5"}, {1, 19.3, 1, true, "n", "19.3%"},
      {1, 19.25, 2, false, "n", "19.25"},   {1, 100, 0, true, "n", "100%"},       {2, -0.125, 3, true, "n", "-0.125"},
      {2, 3.14159, 4, true, "n", "3.1416"}, {3, 2, 0, true, "s", "++"},           {3, -1, 0, true, "s", "-"},
      {4, 0, 0, true, "s", "=SUM(A1:A9)"},  {4, 1, 0, true, "s", "+33 1 45"},     {4, 2, 0, true, "s", "@x"},
      {0, kEmptyValue, 0, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = MakeOutputTable(1, 1, 1, 1);
    CLigne caption("=1+1");
    t->SetLineHeader(0, 0, &caption);
    // The code 4 cases pick these texts by position: value 0 shows the first, 2 the last.
    for (const char* note : {"=SUM(A1:A9)", "+33 1 45", "@x"}) t->AddNote(note);
    t->SetCellCode(0, 0, static_cast<std::int16_t>(c.code));
    t->SetValue(0, 0, c.value);
    // All three digit settings get the same value, so whichever one the cell's code reads is the
    // one under test.
    t->m_presentation.m_countDigits = t->m_presentation.m_percentDigits = t->m_presentation.m_realDigits =
        static_cast<std::int16_t>(c.digits);
    t->m_presentation.m_showPercentSign = c.percentSign;
    const std::string path = m_dir.File("n.xlsx");
    SMessage error;
    ASSERT_TRUE(WriteExcelExport(path, *t, error)) << error;
    const std::string got = ReadWorkbookCells(path, m_dir.File("read.py"));
    if (got.empty() && nuvtest::OraclesRequired()) FAIL() << "python3 could not read the workbook";
    if (got.empty()) GTEST_SKIP() << "no python3";
    EXPECT_NE(got.find("0\t1\t0\ts\t=1+1\n"), std::string::npos) << got;
    // No cell may be read back as a formula, the "=1+1" header included.
    EXPECT_EQ(got.find("\tf\t"), std::string::npos) << got;
    const std::string cell = "0\t1\t1\t";
    const std::size_t at = got.find(cell);
    if (*c.kind == 0) {
      EXPECT_EQ(at, std::string::npos) << got;
    } else {
      ASSERT_NE(at, std::string::npos) << got;
      // Compares everything from the end of the cell's position to the end of its line, so kind
      // and text must both match exactly.
      EXPECT_EQ(got.substr(at + cell.size(), got.find('\n', at) - at - cell.size()), std::string(c.kind) + "\t" + c.text);
    }
  }
}

// Border types as on screen and in RTF: type 2 dashed, type 3 dotted; a
// fast export gives every cell the normal border alone.
TEST_F(ExcelExportTest, DashedAndDottedBorders) {
  // Thin and thick borders are dotted and the normal one dashed, so the styles found tell which
  // borders were written.
  auto t = MakeOutputTable(1, 1, 3, 3);
  t->m_presentation.m_thinBorderSize = 1;
  t->m_presentation.m_thinBorderType = 3;
  t->m_presentation.m_thickBorderType = 3;
  t->m_presentation.m_normalBorderSize = 1;
  t->m_presentation.m_normalBorderType = 2;
  const std::string script = m_dir.File("borders.py");
  // The script prints each border style once, in alphabetical order, so the result does not depend
  // on how many cells use it or on their order in the file.
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      script,
      "import sys,zipfile\n"
      "import xml.etree.ElementTree as ET\n"
      "x=ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/styles.xml'))\n"
      "print(' '.join(sorted({e.get('style') for e in x.iter() if e.get('style')})))\n"));
  const struct {
    bool fast;
    const char* styles;
  } cases[] = {{false, "dashed dotted"}, {true, "dashed"}};
  for (const auto& c : cases) {
    SetIsFastExport(c.fast);
    const std::string path = m_dir.File("borders.xlsx");
    SMessage error;
    ASSERT_TRUE(WriteExcelExport(path, *t, error)) << error;
    std::string out;
    if (FILE* p = popen(("python3 " + script + " " + path).c_str(), "r")) {
      char buffer[256];
      for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      pclose(p);
    }
    if (out.empty() && nuvtest::OraclesRequired()) FAIL() << "python3 could not read the workbook's styles";
    if (out.empty()) GTEST_SKIP() << "no python3";
    EXPECT_EQ(out, std::string(c.styles) + "\n") << c.fast;
  }
  SetIsFastExport(false);
}

// A child process rewrites the workbook without end while the parent waits for a temporary file to
// appear, then kills it. The large table makes each write last long enough to be caught.
TEST_F(ExcelExportTest, KilledWriterLeavesTheOldFile) {
  const std::string path = m_dir.File("old.xlsx");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "old"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto t = MakeOutputTable(1, 1, 4000, 30);
    SMessage error;
    // The loop never ends, so the child cannot run on into the parent's checks.
    for (;;) WriteExcelExport(path, *t, error);
  }
  // Killed while its temporary workbook exists beside the target.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
      seen = seen || entry.path().filename().string().find(".xlsx-") != std::string::npos;
  }
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is really gone, so nothing can still change the file while it is read.
  waitpid(child, &status, 0);
  // Without a temporary file seen, the kill may have struck before any writing and the check below
  // would prove little.
  EXPECT_TRUE(seen);
  std::string content;
  ASSERT_TRUE(platform::files::ReadFile(path, content));
  // Either the old file or a whole workbook, never a part.
  EXPECT_TRUE(content == "old" || content.starts_with("PK")) << content.size();
}

// The failure must come back as a message that names the full path, not only as false.
TEST_F(ExcelExportTest, AMissingFolderIsAClearError) {
  auto t = MakeOutputTable(1, 1, 2, 2);
  SMessage error;
  EXPECT_FALSE(WriteExcelExport(m_dir.File("none/t.xlsx"), *t, error));
  EXPECT_EQ(error.id, 64399u) << error;
  EXPECT_NE(Tx(error).find(m_dir.File("none/t.xlsx")), std::string::npos) << error;
}

}  // namespace
