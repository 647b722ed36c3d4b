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
  EXPECT_EQ(BuildTexteExport(*t, cells, plain),
            "Brands\nBase : 120\n"
            "\t\t\t\t\n"           // corner of width 2, the empty level-0 headers
            "\t\tC0\tC1\tC2\n"     // continuation corner, then the headers
            "\tL0\t0\t1\t2\n"  // the line headers are on level 1
            "\n");
  const CTexteMarkers onLine{"<<", ">>", true, 2};
  EXPECT_EQ(BuildTexteExport(*t, cells, onLine),
            "Brands\nBase : 120\n<<\t\t\t\t\n\t\tC0\tC1\tC2\n\tL0\t0\t1\t2>>\n\n\n");
  const CTexteMarkers after{"", ">>", false, 0};
  EXPECT_TRUE(BuildTexteExport(*t, cells, after).ends_with("2\n>>"));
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
