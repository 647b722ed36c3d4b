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
#include "analysis/study/Settings.h"
#include "platform/files/Files.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class ExcelExportTest : public OutputTest {};

TEST_F(ExcelExportTest, CellReferences) {
  const struct {
    int row, column;
    const char* reference;
  } cases[] = {{0, 0, "A1"}, {9, 25, "Z10"}, {0, 26, "AA1"}, {2, 51, "AZ3"}, {0, 676, "ZA1"}, {99, 701, "ZZ100"}};
  for (const auto& c : cases) EXPECT_EQ(CellReference(c.row, c.column), c.reference) << c.column;
}

// A reader outside ours (Python's zip and XML modules) finds every cell
// text at its place and the merged header cells.
TEST_F(ExcelExportTest, PythonReadsTheCellsBack) {
  auto t = MakeOutputTable(2, 2, 4, 3);
  CLigne accents("Café {brûlé} \\ « noir »");
  t->SetLineHeader(1, 1, &accents);
  Cells cells;
  Fonts fonts;
  BuildCellList(*t, cells, fonts);
  const std::string path = m_dir.File("t.xlsx");
  std::string error;
  ASSERT_TRUE(WriteExcelExport(path, *t, error)) << error;
  // The expected cells, one "row<TAB>column<TAB>text" line each.
  std::string expected;
  for (const auto& c : cells)
    if (c->m_hasText && !c->m_text.empty())
      expected += std::to_string(c->m_row) + "\t" + std::to_string(c->m_column) + "\t" + c->m_text + "\n";
  ASSERT_TRUE(platform::files::WriteFileAtomic(m_dir.File("expected.txt"), expected));
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      m_dir.File("read.py"),
      "import re,sys,zipfile\n"
      "import xml.etree.ElementTree as ET\n"
      "ns={'m':'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "shared=[]\n"
      "if 'xl/sharedStrings.xml' in z.namelist():\n"
      "  for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si',ns):\n"
      "    shared.append(''.join(t.text or '' for t in si.iter('{%s}t'%ns['m'])))\n"
      "sheet=ET.fromstring(z.read('xl/worksheets/sheet1.xml'))\n"
      "got={}\n"
      "def rc(ref):\n"
      "  m=re.match(r'([A-Z]+)(\\d+)',ref); col=0\n"
      "  for ch in m.group(1): col=col*26+ord(ch)-64\n"
      "  return int(m.group(2))-1,col-1\n"
      "for c in sheet.iter('{%s}c'%ns['m']):\n"
      "  v=c.find('m:v',ns)\n"
      "  if v is not None and c.get('t')=='s' and shared[int(v.text)]: got[rc(c.get('r'))]=shared[int(v.text)]\n"
      "want={}\n"
      "for line in open(sys.argv[2],encoding='utf-8').read().splitlines():\n"
      "  r,c,text=line.split('\\t',2); want[(int(r),int(c))]=text\n"
      "assert got==want,(got,want)\n"
      "merges=[m.get('ref') for m in sheet.iter('{%s}mergeCell'%ns['m'])]\n"
      "assert sys.argv[3] in merges,merges\n"));
  // The corner over the two line-header columns is one merged cell.
  std::string merge;
  for (const auto& c : cells)
    if (c->m_columnSpan == 2 && merge.empty())
      merge = CellReference(c->m_row, c->m_column) + ":" + CellReference(c->m_row, c->m_column + 1);
  ASSERT_FALSE(merge.empty());
  const std::string command = "python3 " + m_dir.File("read.py") + " " + path + " " + m_dir.File("expected.txt") + " " + merge;
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Border types as on screen and in RTF: type 2 dashed, type 3 dotted; a
// fast export gives every cell the normal border alone.
TEST_F(ExcelExportTest, DashedAndDottedBorders) {
  auto t = MakeOutputTable(1, 1, 3, 3);
  t->m_presentation.m_thinBorderSize = 1;
  t->m_presentation.m_thinBorderType = 3;
  t->m_presentation.m_thickBorderType = 3;
  t->m_presentation.m_normalBorderSize = 1;
  t->m_presentation.m_normalBorderType = 2;
  const std::string script = m_dir.File("borders.py");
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
    std::string error;
    ASSERT_TRUE(WriteExcelExport(path, *t, error)) << error;
    std::string out;
    if (FILE* p = popen(("python3 " + script + " " + path).c_str(), "r")) {
      char buffer[256];
      for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      pclose(p);
    }
    if (out.empty()) GTEST_SKIP() << "no python3";
    EXPECT_EQ(out, std::string(c.styles) + "\n") << c.fast;
  }
  SetIsFastExport(false);
}

TEST_F(ExcelExportTest, KilledWriterLeavesTheOldFile) {
  const std::string path = m_dir.File("old.xlsx");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "old"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto t = MakeOutputTable(1, 1, 4000, 30);
    std::string error;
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
  waitpid(child, &status, 0);
  EXPECT_TRUE(seen);
  std::string content;
  ASSERT_TRUE(platform::files::ReadFile(path, content));
  // Either the old file or a whole workbook, never a part.
  EXPECT_TRUE(content == "old" || content.starts_with("PK")) << content.size();
}

TEST_F(ExcelExportTest, AMissingFolderIsAClearError) {
  auto t = MakeOutputTable(1, 1, 2, 2);
  std::string error;
  EXPECT_FALSE(WriteExcelExport(m_dir.File("none/t.xlsx"), *t, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
