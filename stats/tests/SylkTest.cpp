/*
 * Checks the export of a table to SYLK at three levels: the exact records that EcrireSLK builds in
 * memory, what TBExporterDefTableauSLK leaves on disk when it fails or is killed, and the cells
 * LibreOffice Calc reads from the result. Each test builds a Table, adjusts its def and exports
 * it. The text in memory ends its records with a line feed, while the file on disk has a carriage
 * return as well.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "analysis/multivariate/tests/Oracle.h"
#include "authoring/export/tests/LibreOffice.h"
#include "platform/files/Files.h"
#include "stats/Sylk.h"
#include "stats/tests/TableauTestData.h"

using namespace stx;
using stxtest::Table;
namespace files = platform::files;

namespace {

std::string ReadSlk(const std::string& path) {
  std::string s;
  EXPECT_TRUE(files::ReadFile(path, s)) << path;
  return s;
}

// The records before the first cell, for the fonts and decimals ArialFonts sets: size 10 appears
// as M200. After the first P;P0 come the formats of NbDecimales 0 to 2, so a value of kind 0
// refers to P1, kind 1 to P2 and kind 2 to P3.
const char kHead[] =
    "ID;PWXL;N;E\nP;FArial;M200;S\nP;FArial;M200;SB\nP;FArial;M200;SB\nP;P0\nP;P0.0\nP;P0\nP;P0."
    "00\n";

void ArialFonts(DefTableau& d) {
  d.PoliceCellules = {"Arial", 10, 0, 0};
  d.PoliceLignes = {"Arial", 10, 1, 0};
  d.PoliceColonnes = {"Arial", 10, 1, 0};
  d.NbDecimales[0] = 1;
  d.NbDecimales[1] = 0;
  d.NbDecimales[2] = 2;
}

}  // namespace

TEST(Sylk, RecordsByteForByte) {
  struct Case {
    const char* name;
    std::string expected;
  };
  std::string text;
  {
    // Row kinds 1 and 2 select P2 and P3. The values themselves keep six decimals, and -999999.99
    // marks a missing value, for which no record is written.
    Table t({{"x", "y"}}, {{"a", "b"}}, {1.5, 2, 3, -999999.99}, {1, 2});
    t.def.Titre = "T";
    ArialFonts(t.def);
    ASSERT_TRUE(EcrireSLK(t.def, text));
    EXPECT_EQ(text,
              std::string(kHead) +
                  "C;Y1;X1;K\"T\"\nF;SDM1;X1\nC;X2;K\"a\"\nF;SDM2;X2\nC;X3;K\"b\"\nF;SDM2;X3\n"
                  "C;Y2;X1;K\"x\"\nF;SDM1;X1\nF;P2;X2\nC;K1.500000\nF;P2;X3\nC;K2.000000\n"
                  "C;Y3;X1;K\"y\"\nF;SDM1;X1\nF;P3;X2\nC;K3.000000\nE\n");
  }
  {
    // Two label columns: both header cells hold the title; the second row's
    // labels are covered from above; kind 3 by column; texts with ; " and a
    // line break; an infinite value left out.
    Table t({{"r1;x", "r2"}, {"s\"1", "s2"}}, {{"a\nb", "c"}}, {0.2, 2.6, HUGE_VAL, -1.5}, {},
            {3, 0});
    t.def.Titre = "T";
    ArialFonts(t.def);
    // The stored grid has 3 rows of 4 columns, header and label cells included. A 1 at row 1,
    // columns 0 and 1, stretches both labels one row down, so the last row writes no label.
    std::vector<std::uint16_t> v(12, 0), h(12, 0);
    v[1 * 4 + 0] = 1;
    v[1 * 4 + 1] = 1;
    t.Spans(v, h);
    // Of kind 3, 0.2 has no whole unit to show and becomes an empty text. With the labels covered
    // and the infinite value dropped, the first cell written in the last row is X4, which is why
    // Y3 appears there.
    ASSERT_TRUE(EcrireSLK(t.def, text));
    EXPECT_EQ(text,
              std::string(kHead) +
                  "C;Y1;X1;K\"T\"\nF;SDM1;X1\nC;X2;K\"T\"\nF;SDM2;X2\nC;X3;K\"a b\"\nF;SDM2;X3\n"
                  "C;X4;K\"c\"\nF;SDM2;X4\n"
                  "C;Y2;X1;K\"r1;;x\"\nC;X2;K\"s\"1\"\nF;SDM1;X1\nF;P1;X3\nC;K\"\"\nF;P1;X4\nC;K2."
                  "600000\n"
                  "F;SDM1;X1\nC;Y3;X4\nF;P1;X4\nC;K-1.500000\nE\n");
  }
  {
    // Texts are written whole: a long title; labels are cut to 2047 bytes.
    Table t({{std::string(5000, 'L')}}, {{"a"}}, {1}, {0});
    t.def.Titre = std::string(3000, 'T');
    ASSERT_TRUE(EcrireSLK(t.def, text));
    EXPECT_NE(text.find("C;Y1;X1;K\"" + std::string(3000, 'T') + "\"\n"), std::string::npos);
    EXPECT_NE(text.find("C;Y2;X1;K\"" + std::string(2047, 'L') + "\"\n"), std::string::npos);
  }
  Table bad({{"x"}}, {{"a"}}, {1});
  // Table fills at most three levels of labels, so a count of 4 must be refused.
  bad.def.NbNiveauxColonnes = 4;
  EXPECT_FALSE(EcrireSLK(bad.def, text));
  EXPECT_EQ(TBExporterDefTableauSLK("/nonexistent-folder/t.slk", bad.def), -1);
}

TEST(Sylk, FailedAndKilledWritesLeaveTheFormerFile) {
  std::string dir = files::CreateTempFolder("stx-slk-") + "/";
  std::string path = dir + "t.slk";
  Table t({std::vector<std::string>(2000, "row")}, {std::vector<std::string>(10, "c")},
          std::vector<double>(20000, 2.5), std::vector<std::int16_t>(2000, 0));
  // Writes the good copy that each later failure has to leave intact.
  ASSERT_EQ(TBExporterDefTableauSLK(path, t.def), 0);
  const std::string former = ReadSlk(path);
  EXPECT_NE(former.find("\r\nE\r\n"), std::string::npos);
  // A table without row levels is refused before the existing copy is touched.
  t.def.NbNiveauxLignes = 0;
  EXPECT_EQ(TBExporterDefTableauSLK(path, t.def), -1);
  EXPECT_EQ(TBExporterDefTableauSLK(dir, t.def), -1);
  t.def.NbNiveauxLignes = 1;
  // A different title makes the new content distinguishable from the former one.
  t.def.Titre = "second";
  // Root ignores folder permissions, so the check would not hold for it. For other users, t.slk
  // itself stays writable and only creating entries in the folder is barred. A result of -1 thus
  // shows that the export does not simply overwrite its target.
  if (::geteuid() != 0) {
    ::chmod(dir.c_str(), 0500);
    EXPECT_EQ(TBExporterDefTableauSLK(path, t.def), -1);
    ::chmod(dir.c_str(), 0700);
  }
  EXPECT_EQ(ReadSlk(path), former);
  // Gives the complete new content under another name, as a reference for the kill rounds.
  ASSERT_EQ(TBExporterDefTableauSLK(dir + "second.slk", t.def), 0);
  const std::string second = ReadSlk(dir + "second.slk");
  std::mt19937 rng(5);
  for (int round = 0; round < 15; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child exports until it is killed and never leaves the loop, so it cannot run the rest of
    // the tests. The parent waits between 1 and 21 ms, which makes the kill land at varying
    // moments of a write.
    if (pid == 0) {
      for (;;) TBExporterDefTableauSLK(path, t.def);
    }
    ::usleep(1000 + rng() % 20000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::string now = ReadSlk(path);
    // The former content remains if the kill came before the first replacement, and the second
    // content afterwards. A cut or mixed text would match neither.
    EXPECT_TRUE(now == former || now == second) << "round " << round;
  }
  files::RemoveFolder(dir);
}

// LibreOffice Calc converts the file to CSV and Python's csv reads it back.
TEST(Sylk, CalcReadsTheCellsOfTheGrid) {
  std::string python = nuvtest::FindPythonWithScipy();
  if (!exporttest::HasProgram("soffice") || python.empty()) {
    // Where the oracles are required, a missing program is a failure instead of a skip.
    if (nuvtest::OraclesRequired())
      FAIL() << "LibreOffice or python3 missing (scripts/install-deps)";
    GTEST_SKIP() << "LibreOffice or python3 missing";
  }
  std::string dir = files::CreateTempFolder("stx-slk-lo-") + "/";
  Table t({{"Jeunes; 18-24", "Adultes \"25+\"", "Tous"}}, {{"Oui", "Non \"x\"; y"}, {"o", "n"}},
          {12.5, -999999.99, 3, 4.25, 1e6, -2}, {0, 0, 0});
  t.def.Titre = "Titre; \"q\"";
  t.def.NbDecimales[0] = 2;
  // The first header level's "Oui" covers "Non"; a missing value stays empty.
  std::vector<std::uint16_t> v(15, 0), h(15, 0);
  // The stored grid is 5 rows of 3 columns, two header rows and three data rows. This entry is the
  // cell of "Oui", stretched one column to the right.
  h[0 * 3 + 1] = 1;
  t.Spans(v, h);
  std::string path = dir + "grid.slk";
  ASSERT_EQ(TBExporterDefTableauSLK(path, t.def), 0);
  std::string csv = exporttest::ConvertWithLibreOffice(
      path, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false", "csv", dir);
  ASSERT_FALSE(csv.empty());
  // Prints the number of cells in a row, then for each cell its length and character codes.
  // Quotes, semicolons or line breaks in a cell therefore cannot upset the line by line reading
  // below.
  const std::string script = R"PY(import csv, sys
for row in csv.reader(open(sys.argv[1], encoding='utf-8', newline='')):
    print(len(row))
    for cell in row:
        print(len(cell), ' '.join(str(ord(c)) for c in cell) if cell else '')
)PY";
  // Cells come back as their character codes, one line each.
  std::string listing = dir + "cells.txt";
  // The quoted 'EOF' stops the shell from expanding the script, which contains single quotes and
  // so could not simply be wrapped in them.
  std::string cmd = "'" + python + "' -c \"$(cat <<'EOF'\n" + script + "EOF\n)\" '" + csv +
                    "' > '" + listing + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<std::vector<std::string>> rows;
  {
    std::string text = ReadSlk(listing);
    std::size_t at = 0;
    // Returns the next line without its line feed and moves past it. It needs a line feed at the
    // end of the listing, which Python's print leaves.
    auto line = [&]() {
      std::size_t e = text.find('\n', at);
      std::string l = text.substr(at, e - at);
      at = e + 1;
      return l;
    };
    while (at < text.size()) {
      int n = std::stoi(line());
      std::vector<std::string> row;
      for (int k = 0; k < n; ++k) {
        std::string l = line();
        std::string cell;
        // The length before the first space is skipped. "3 79 117 105" gives "Oui", and "0 " has
        // nothing after its space and gives an empty cell.
        std::size_t sp = l.find(' ');
        if (sp != std::string::npos) {
          std::size_t p = sp + 1;
          while (p < l.size()) {
            std::size_t q = l.find(' ', p);
            cell += static_cast<char>(std::stoi(l.substr(p, q - p)));
            // The last code has no space after it.
            if (q == std::string::npos) break;
            p = q + 1;
          }
        }
        row.push_back(cell);
      }
      rows.push_back(row);
    }
  }
  const std::vector<std::vector<std::string>> expected = {
      {"Titre; \"q\"", "Oui", ""},      {"Titre; \"q\"", "o", "n"}, {"Jeunes; 18-24", "12.5", ""},
      {"Adultes \"25+\"", "3", "4.25"}, {"Tous", "1000000", "-2"},
  };
  ASSERT_EQ(rows.size(), expected.size()) << ReadSlk(csv);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string> got = rows[r];
    // Pads rows whose trailing empty cells were not exported, so they compare equal to the three
    // expected columns.
    got.resize(3);
    EXPECT_EQ(got, expected[r]) << "row " << r << "\n" << ReadSlk(csv);
  }
  files::RemoveFolder(dir);
}
