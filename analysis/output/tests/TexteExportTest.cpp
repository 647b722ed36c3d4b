/*
 * Checks the tab-separated text that BuildTexteExport makes from a table and its cell list: title
 * lines first, then one line per grid row, with optional markers around the rows. The cells must
 * come from BuildCellList on the same table before the export is built. The last test writes the
 * text to disk and has Python parse it.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "analysis/output/TexteExport.h"
#include "analysis/output/tests/TableFixture.h"
#include "platform/files/Files.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class TexteExportTest : public OutputTest {};

TEST_F(TexteExportTest, MergedCornerAndMarkers) {
  auto t = MakeOutputTable(2, 2, 1, 3);
  t->m_title = "Brands";
  t->m_presentation.m_titleAbove = 1;
  t->m_presentation.m_showBase = 1;
  Cells cells;
  Fonts fonts;
  BuildCellList(*t, cells, fonts);
  const CTexteMarkers plain{"", "", false, 1};
  // A merged cell still fills all its columns, so each line has four tabs for five columns.
  EXPECT_EQ(BuildTexteExport(*t, cells, plain),
            "Brands\nBase : 120\n"
            "\t\t\t\t\n"           // corner of width 2, the empty level-0 headers
            "\t\tC0\tC1\tC2\n"     // continuation corner, then the headers
            "\tL0\t0\t1\t2\n"  // the line headers are on level 1
            "\n");
  // With the flag set, the markers join the first and last row; otherwise the closing one gets its
  // own line. The number is the count of empty lines that follow.
  const CTexteMarkers onLine{"<<", ">>", true, 2};
  EXPECT_EQ(BuildTexteExport(*t, cells, onLine),
            "Brands\nBase : 120\n<<\t\t\t\t\n\t\tC0\tC1\tC2\n\tL0\t0\t1\t2>>\n\n\n");
  const CTexteMarkers after{"", ">>", false, 0};
  EXPECT_TRUE(BuildTexteExport(*t, cells, after).ends_with("2\n>>"));
}

// A caption's line break or tab stays inside its field: one line per grid row.
TEST_F(TexteExportTest, BreaksAndTabsInsideACellBecomeSpaces) {
  auto t = MakeOutputTable(1, 1, 2, 2);
  CLigne broken("two\nlines\tand a tab");
  t->SetLineHeader(0, 1, &broken);
  t->m_title = "Title\nbroken";
  Cells cells;
  Fonts fonts;
  BuildCellList(*t, cells, fonts);
  const std::string text = BuildTexteExport(*t, cells, {"", "", false, 0});
  EXPECT_EQ(text.substr(0, text.find('\n')), "Title broken");
  EXPECT_NE(text.find("two lines and a tab"), std::string::npos);
  int rows = 0;
  // CountCellsInRow takes the index of a row's first cell, not a row number, so adding its result
  // leads to the next row.
  for (std::size_t i = 0; i < cells.size(); i += static_cast<std::size_t>(CountCellsInRow(cells, i))) ++rows;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), rows + 2);  // the title, the empty line, the rows
}

// Python's csv module reads the export back as the grid we wrote.
TEST_F(TexteExportTest, PythonReadsTheTabs) {
  auto t = MakeOutputTable(1, 1, 5, 4);
  CLigne quoted("Say \"hi\", then go");
  t->SetLineHeader(0, 2, &quoted);
  t->m_title = "T";
  Cells cells;
  Fonts fonts;
  BuildCellList(*t, cells, fonts);
  for (auto& c : cells) c->m_text = c->m_text.empty() ? " " : c->m_text;
  const std::string path = m_dir.File("t.txt");
  ASSERT_TRUE(WriteTexteExport(path, *t, cells));
  const std::string script = m_dir.File("read.py");
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      script,
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],newline=''),delimiter='\\t',quoting=csv.QUOTE_NONE))\n"
      "g=rows[2:8]\n"
      "assert len(g)==6 and all(len(r)==5 for r in g), rows\n"
      "assert g[3][0]=='Say \"hi\", then go' and g[5][4]=='403' and g[0][2]=='C1', g\n"));
  const std::string command = "python3 " + script + " " + path;
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
