/*
 * Tests the RTF writer at three levels: the text pieces, whole documents compared byte for byte,
 * and documents that LibreOffice turns into PDF for poppler's tools to read back. Two ways of
 * writing are covered: a composed document, opened by TBEcrireEnteteRTF, filled through its handle
 * and closed by TBEcrireFinRTF, and a single table exported in one call. The export must also keep
 * the former file when a write fails or the process is killed. Each test that writes files uses
 * its own temporary folder and removes it at the end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

#include "analysis/multivariate/tests/Oracle.h"
#include "authoring/export/tests/LibreOffice.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "stats/Rtf.h"
#include "stats/tests/TableauTestData.h"

using namespace stx;
using stxtest::Table;
namespace files = platform::files;
namespace mem = platform::memory;

namespace {

// Ends in a slash, so file names can be appended directly.
std::string Folder() {
  std::string f = files::CreateTempFolder("stx-rtf-");
  return f + "/";
}

// A file that cannot be read fails the test but does not end it: the ASSERT macros need a function
// returning void, so this one uses EXPECT and returns what it has.
std::string Read(const std::string& path) {
  std::string s;
  EXPECT_TRUE(files::ReadFile(path, s)) << path;
  return s;
}

// Drops every carriage return, so that expected texts can be written with plain line feeds. The
// test of the composed document checks the carriage returns by size.
std::string Lf(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

// Runs a command through the shell and returns its standard output by way of a file. Arguments are
// put in single quotes so that spaces in them survive; error output is discarded, and an exit
// status other than 0 fails the test.
std::string RunTool(const std::vector<std::string>& args, const std::string& output) {
  std::string cmd;
  for (const auto& a : args) cmd += "'" + a + "' ";
  cmd += "> '" + output + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return Read(output);
}

// The first page of a PDF as a PNG, by pdftoppm; its width and height from
// the PNG's header (0 x 0 when there is none).
std::pair<std::uint32_t, std::uint32_t> FirstPageAsPng(const std::string& pdf,
                                                       const std::string& stem) {
  // With -singlefile the picture is called stem.png, without a page number. 30 dots per inch is
  // enough to tell the page's orientation.
  RunTool({"pdftoppm", "-png", "-r", "30", "-f", "1", "-l", "1", "-singlefile", pdf, stem},
          stem + ".log");
  const std::string png = Read(stem + ".png");
  // The first 24 bytes hold the 8-byte signature, the length and type of the header chunk, then
  // width and height. The signature's letters start at byte 1.
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  const auto be32 = [&](std::size_t at) {
    // Big-endian. The step through uint8_t matters where char is signed: a byte of 0x80 or more
    // would otherwise be extended with ones over the higher bytes.
    return (std::uint32_t(std::uint8_t(png[at])) << 24) |
           (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) |
           std::uint32_t(std::uint8_t(png[at + 3]));
  };
  return {be32(16), be32(20)};
}

// The texts of a grid that a reader must meet, in reading order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  // Each search starts after the previous match, so a text listed twice must appear twice. Empty
  // and blank pieces are skipped because they prove nothing about the order.
  std::size_t at = 0;
  for (const std::string& p : pieces) {
    if (p.empty() || p == " ") continue;
    std::size_t found = text.find(p, at);
    ASSERT_NE(found, std::string::npos) << "'" << p << "' after " << at << " in:\n" << text;
    at = found + p.size();
  }
}

}  // namespace

TEST(Rtf, PiecesAreTheLiteralsOfTheFormat) {
  EXPECT_EQ(FormaterPoliceTitre(2), "\\f0 \\b \\fs26 ");
  EXPECT_EQ(FormaterPoliceTitre(4), "\\f0 \\b \\i \\fs22 ");
  // \fs counts half points: 10.5 becomes 21, while 10.25 gives 20.5 and is expected as 20.
  EXPECT_EQ(FormaterPoliceRTF(2, 10.5f, true, false), "\\plain\\f2\\fs21\\b");
  EXPECT_EQ(FormaterPoliceRTF(1, 10.25f, false, true), "\\plain\\f1\\fs20\\i");
  // Returns the right edge of each column, label columns first and twice as wide as data columns.
  // For 5 data and 2 label columns the unit is 9477 / (5 + 2 * 2) = 1053, so the edges begin 2106,
  // 4212, 5265.
  EXPECT_EQ(CalculerLargeursRTF(9477, 5, 2),
            (std::vector<std::int32_t>{2106, 4212, 5265, 6318, 7371, 8424, 9477}));
  std::vector<std::int32_t> landscape = CalculerLargeursRTF(13644, 10, 1);
  ASSERT_EQ(landscape.size(), 11u);
  EXPECT_EQ(landscape[0], 2274);
  EXPECT_EQ(landscape[1], 3411);
  EXPECT_EQ(landscape[10], 13644);
  // Braces, backslashes and cp1252 letters are escaped.
  EXPECT_EQ(TexteRTF("a{b}\\c \xE9t\xE9"), "a\\'7Bb\\'7D\\'5Cc \\'E9t\\'E9");
}

TEST(Rtf, TableRowsByteForByte) {
  // One label column, 3 data columns, one header row; a horizontal block
  // of the three data cells in the data row, a vertical block in the label column.
  Table t({{"x", "y"}}, {{"A", "B", "C"}}, {1, 2, 3, 4, 5, 6}, {0, 0});
  // Three rows of four cells. A span is stored in its first cell as the number of further cells it
  // covers: 2 to the right for the first value, 1 downwards for the label x.
  std::vector<std::uint16_t> v(12, 0), h(12, 0);
  h[1 * 4 + 1] = 2;
  v[1 * 4 + 0] = 1;
  t.Spans(v, h);
  GrilleTableau g;
  ASSERT_TRUE(PreparerGrille(t.def, g, '.'));
  // Each table row repeats this opening, with outer lines of width 30 and inner ones of 15.
  const std::string row =
      "\\trowd \\trgaph70\\trleft-70 \n"
      "\\trbrdrt\\brdrs\\brdrw30 \\trbrdrl\\brdrs\\brdrw30 \\trbrdrb\\brdrs\\brdrw30 "
      "\\trbrdrr\\brdrs\\brdrw30 "
      "\\trbrdrh\\brdrs\\brdrw15 \\trbrdrv\\brdrs\\brdrw15 \n";
  // Merged cells remain separate cells: the covered ones are written blank, and the lines between
  // them are left out. The edges show whole units: 9477 / 5 is cut to 1895, so the last one is
  // 9475 and not 9477.
  const std::string expected =
      row +
      "\\clbrdrt\\brdrs\\brdrw30 \\clbrdrb\\brdrs\\brdrw30 \\clbrdrl\\brdrs\\brdrw30 "
      "\\clbrdrr\\brdrs\\brdrw30 \\cellx3790\n"
      "\\clbrdrt\\brdrs\\brdrw30 \\clbrdrb\\brdrs\\brdrw30 \\clbrdrl\\brdrs\\brdrw30 "
      "\\clbrdrr\\brdrs\\brdrw15 \\cellx5685\n"
      "\\clbrdrt\\brdrs\\brdrw30 \\clbrdrb\\brdrs\\brdrw30 \\clbrdrr\\brdrs\\brdrw15 \\cellx7580\n"
      "\\clbrdrt\\brdrs\\brdrw30 \\clbrdrb\\brdrs\\brdrw30 \\clbrdrr\\brdrs\\brdrw30 \\cellx9475\n"
      "\\pard \\intbl \n{LAB\\ql Titre\\cell COL \\qc A\\cell \\qc B\\cell \\qc C\\cell }\n"
      "\\pard \\intbl{\\fs24 \\row }\n" +
      row +
      "\\clbrdrt\\brdrs\\brdrw30 \\clbrdrl\\brdrs\\brdrw30 \\clbrdrr\\brdrs\\brdrw30 \\cellx3790\n"
      "\\clbrdrt\\brdrs\\brdrw30 \\clbrdrb\\brdrs\\brdrw15 \\clbrdrl\\brdrs\\brdrw30 \\cellx5685\n"
      "\\clbrdrt\\brdrs\\brdrw30 \\clbrdrb\\brdrs\\brdrw15 \\cellx7580\n"
      "\\clbrdrt\\brdrs\\brdrw30 \\clbrdrb\\brdrs\\brdrw15 \\clbrdrr\\brdrs\\brdrw30 \\cellx9475\n"
      "\\pard \\intbl \n{LAB\\ql x\\cell CEL \\qr 1\\cell  \\cell  \\cell }\n"
      "\\pard \\intbl{\\fs24 \\row }\n" +
      row +
      "\\clbrdrb\\brdrs\\brdrw30 \\clbrdrl\\brdrs\\brdrw30 \\clbrdrr\\brdrs\\brdrw30 \\cellx3790\n"
      "\\clbrdrt\\brdrs\\brdrw15 \\clbrdrb\\brdrs\\brdrw30 \\clbrdrl\\brdrs\\brdrw30 "
      "\\clbrdrr\\brdrs\\brdrw15 \\cellx5685\n"
      "\\clbrdrt\\brdrs\\brdrw15 \\clbrdrb\\brdrs\\brdrw30 \\clbrdrr\\brdrs\\brdrw15 \\cellx7580\n"
      "\\clbrdrt\\brdrs\\brdrw15 \\clbrdrb\\brdrs\\brdrw30 \\clbrdrr\\brdrs\\brdrw30 \\cellx9475\n"
      "\\pard \\intbl \n{LAB \\cell CEL \\qr 4\\cell \\qr 5\\cell \\qr 6\\cell }\n"
      "\\pard \\intbl{\\fs24 \\row }\n";
  EXPECT_EQ(EcrireTableauRTF(g, false, "LAB", "COL", "CEL"), expected);
}

TEST(Rtf, ComposedDocumentByteForByte) {
  std::string dir = Folder();
  std::string path = dir + "doc.rtf";
  const std::string fonts[] = {"Arial", "Courier New"};
  std::int32_t f = TBEcrireEnteteRTF(path, fonts, 2, 0);
  ASSERT_GE(f, 0);
  // The result counts the characters written: 45 of markup at this level and 7 of text.
  EXPECT_EQ(TBEcrireTexteRTF(f, "Results", 2), 52);
  mem::HGLOBAL pic = mem::GlobalAlloc(mem::GHND, 300);
  auto* p = static_cast<unsigned char*>(mem::GlobalLock(pic));
  // The values wrap after 255, so each possible byte passes through the hex conversion at least
  // once.
  for (int i = 0; i < 300; ++i) p[i] = static_cast<unsigned char>(i);
  mem::GlobalUnlock(pic);
  EXPECT_EQ(TBEcrireMetaFileRTF(f, pic, 4000, 3000), 0);
  // The picture block still belongs to the caller after it has been written.
  mem::GlobalFree(pic);
  EXPECT_EQ(TBEcrireFinRTF(f), 0);
  // Closing ends the handle: a second close and any later text must be refused with -1.
  EXPECT_EQ(TBEcrireFinRTF(f), -1);
  EXPECT_EQ(TBEcrireTexteRTF(f, "late", 1), -1);
  std::string hex;
  for (int i = 0; i < 300; ++i) {
    // A line break comes before each group of 127 bytes, the first included. 300 bytes thus make
    // lines of 127, 127 and 46 bytes.
    if (i % 127 == 0) hex += '\n';
    static const char d[] = "0123456789abcdef";
    hex += d[i >> 4 & 15];
    hex += d[i & 15];
  }
  std::string styles;
  for (int k = 1; k <= 5; ++k)
    styles += "{\\s" + std::to_string(k) + "\\sb240\\sa60\\keepn " + FormaterPoliceTitre(k) +
              "\\lang1036\\kerning28 \\sbasedon0\\snext0 heading " + std::to_string(k) + ";}";
  // The fixed Times New Roman takes font 0, which the headings use, and the caller's fonts follow
  // from 1. Both picture sizes grow by the same factor: 11340 / 4000 = 8505 / 3000 = 2.835.
  const std::string expected =
      "{\\rtf1\\ansi \n\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\froman "
      "Arial;}{\\f2\\froman Courier New;}}\n"
      "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
      "\\red0\\green255\\blue0;"
      "\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;"
      "\\red255\\green255\\blue255;"
      "\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;"
      "\\red128\\green0\\blue128;"
      "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;"
      "\\red192\\green192\\blue192;}\n"
      "{\\stylesheet {\\f0\\fs20\\lang1036 \\snext0 Normal;}" +
      styles +
      "{\\*\\cs10 \\additive Default Paragraph Font;}}\n"
      "\\paperw11907\\paperh16840\\margl1418\\margr1418\\margt1418\\margb1418"
      "\\deftab1134\\ftnbj\\aenddoc\\hyphhotz425\\hyphcaps0 \\fet0\\sectd "
      "\\psz9\\linex0\\headery709\\footery709\\colsx709\n"
      "\\pard\\plain \\s2 \\f0 \\b \\fs26 {\\kerning0 Results}\\par"
      "\\pard "
      "{\\pict\\pngblip\\picw4000\\pich3000\\picwgoal11340\\pichgoal8505\\picscalex80\\picscaley8"
      "0" +
      hex + "}\n\\par \\par\n\\pard }";
  std::string bytes = Read(path);
  EXPECT_EQ(Lf(bytes), expected);
  // One extra byte per line feed: together with the comparison above, this shows that lines end in
  // CR LF in the file.
  EXPECT_EQ(bytes.size(), expected.size() + std::count(expected.begin(), expected.end(), '\n'));
  // The data lines: 254, 254 and 92 digits.
  EXPECT_NE(Lf(bytes).find("\\picscaley80\n" + hex.substr(1, 254) + "\n"), std::string::npos);
  EXPECT_EQ(TBEcrireEnteteRTF(dir + "missing/doc.rtf", fonts, 2, 0), -1);
  files::RemoveFolder(dir);
}

TEST(Rtf, OneTableDocumentByteForByteAndItsFailures) {
  std::string dir = Folder();
  std::string path = dir + "t.rtf";
  // Braces in the row label and a backslash in the column label must come out as hex escapes, and
  // 2.5 without decimals is expected as 2.
  Table t({{"a{b}"}}, {{"c\\d"}}, {2.5}, {0});
  t.def.Titre = "T\xEEtre";
  t.def.EstPaysage = 1;
  t.def.NbNiveauxColonnes = 1;
  ASSERT_EQ(TBExporterDefTableauRTF(path, t.def), 0);
  std::string doc = Lf(Read(path));
  const std::string head =
      "{\\rtf1\\ansi \n\\deff0{\\fonttbl{\\f0\\froman Arial;}{\\f1\\froman Times New "
      "Roman;}{\\f2\\froman Courier New;}}\n";
  // Unlike the composed document, this export has a font table of its own, with Arial as font 0.
  EXPECT_EQ(doc.substr(0, head.size()), head);
  const std::string landscape =
      "\\paperw16840\\paperh11907\\margl1418\\margr1418\\margt1418\\margb1418"
      "\\deftab1134\\widowctrl\\ftnbj\\aenddoc\\hyphhotz425\\hyphcaps0 \\fet0\\sectd "
      "\\lndscpsxn\\linex0\\headery709"
      "\\footery709\\colsx709\n\\plain\\b\\ul\\f0\\fs20\\cf0 "
      "T\\'EEtre\\plain\\par\\par\\pard\n\\trowd ";
  EXPECT_NE(doc.find(landscape), std::string::npos) << doc;
  // The title is used twice: above the table, and here in the corner cell over the row labels.
  EXPECT_NE(
      doc.find(
          "{\\plain\\f0\\fs20\\b\\ql T\\'EEtre\\cell \\plain\\f1\\fs18\\i \\qc c\\'5Cd\\cell }"),
      std::string::npos)
      << doc;
  EXPECT_NE(
      doc.find("{\\plain\\f0\\fs20\\b\\ql a\\'7Bb\\'7D\\cell \\plain\\f2\\fs16 \\qr 2\\cell }"),
      std::string::npos)
      << doc;
  EXPECT_EQ(doc.substr(doc.size() - 8), "\n\\pard }");
  // Portrait centres the title.
  t.def.EstPaysage = 0;
  ASSERT_EQ(TBExporterDefTableauRTF(path, t.def), 0);
  EXPECT_NE(Lf(Read(path)).find("\\colsx709\n\\sectd\\pard\\qc\\sl240 \\plain\\b\\ul"),
            std::string::npos);

  // A failed write keeps the former file; a bad record writes nothing.
  std::string former = Read(path);
  // The first path lies in a folder that does not exist; the second is the folder itself.
  EXPECT_EQ(TBExporterDefTableauRTF(dir + "nowhere/t.rtf", t.def), -1);
  EXPECT_EQ(TBExporterDefTableauRTF(dir, t.def), -1);
  t.def.NbNiveauxLignes = 4;
  EXPECT_EQ(TBExporterDefTableauRTF(path, t.def), -1);
  EXPECT_EQ(Read(path), former);
  // Root is not held back by permission bits, so the check would mean nothing there. The document
  // itself stays writable, so an in-place rewrite would succeed; a failure is expected because no
  // new file can be created in the folder.
  if (::geteuid() != 0) {
    ::chmod(dir.c_str(), 0500);
    // The record is made valid again so that the folder is the one reason left to fail, and the
    // new title would show if the file had been replaced.
    t.def.NbNiveauxLignes = 1;
    t.def.Titre = "other";
    EXPECT_EQ(TBExporterDefTableauRTF(path, t.def), -1);
    ::chmod(dir.c_str(), 0700);
    EXPECT_EQ(Read(path), former);
  }
  // A long text is written whole.
  std::int32_t f = TBEcrireEnteteRTF(path, {}, 0, 0);
  std::string longText(5000, 'w');
  // The same 45 characters of markup as for the short heading; the count must cover the whole
  // text, with no cut at a buffer size.
  EXPECT_EQ(TBEcrireTexteRTF(f, longText, 1), static_cast<std::int32_t>(longText.size() + 45));
  EXPECT_EQ(TBEcrireFinRTF(f), 0);
  EXPECT_NE(Read(path).find(longText + "}\\par"), std::string::npos);
  files::RemoveFolder(dir);
}

// A writer killed at random moments leaves either the former document or the new one.
TEST(Rtf, AKilledWriteLeavesTheFormerFileWhole) {
  std::string dir = Folder();
  std::string path = dir + "k.rtf";
  // 400 rows of 10 values make each write long enough for a kill to have a chance of landing
  // inside it.
  std::vector<double> values(4000, 1.5);
  Table t({std::vector<std::string>(400, "row")}, {std::vector<std::string>(10, "c")}, values,
          std::vector<std::int16_t>(400, 0));
  ASSERT_EQ(TBExporterDefTableauRTF(path, t.def), 0);
  const std::string former = Read(path);
  t.def.Titre = "second";
  // The new version is written once undisturbed, to have its exact bytes for comparison.
  ASSERT_EQ(TBExporterDefTableauRTF(dir + "second.rtf", t.def), 0);
  const std::string second = Read(dir + "second.rtf");
  std::mt19937 rng(7);
  for (int round = 0; round < 15; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child never leaves this loop, so it cannot run on into the rest of the tests; the
      // parent's SIGKILL, after 1 to 21 milliseconds, ends it at an arbitrary point.
      for (;;) TBExporterDefTableauRTF(path, t.def);
    }
    ::usleep(1000 + rng() % 20000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Read after waitpid, when the writer is certainly gone. Once a round has completed a write
    // the file equals the second version, and later rounds must keep it whole as well.
    std::string now = Read(path);
    EXPECT_TRUE(now == former || now == second)
        << "round " << round << ": " << now.size() << " bytes";
  }
  files::RemoveFolder(dir);
}

TEST(Rtf, LibreOfficeReadsTheDocuments) {
  if (!exporttest::HasProgram("soffice") || !exporttest::HasProgram("pdftotext")) {
    // Missing programs fail the test where the oracles are required and skip it elsewhere.
    if (nuvtest::OraclesRequired())
      FAIL() << "LibreOffice or poppler-utils missing (scripts/install-deps)";
    GTEST_SKIP() << "LibreOffice or poppler-utils missing";
  }
  std::string dir = Folder();
  // Composed: two fonts, headings 1 to 5, a transposed table with merges and symbols.
  Table t({{"Jeunes {18-24}", "Adultes \\ 25+", "\xC2g\xE9s"}, {"h", "f", "x"}}, {{"Oui", "Non"}},
          {12.5, -2, -2.4, 3, 1, 0.6}, {0, 3, 0}, {});
  t.def.EstTransposee = 1;
  t.def.NbDecimales[0] = 1;
  // Stored grid 4 x 4: the first value spans two columns, so two rows of the display.
  std::vector<std::uint16_t> v(16, 0), h(16, 0);
  h[1 * 4 + 2] = 1;
  t.Spans(v, h);
  std::string composed = dir + "composed.rtf";
  const std::string fonts[] = {"DejaVu Sans", "DejaVu Serif"};
  std::int32_t f = TBEcrireEnteteRTF(composed, fonts, 2, 0);
  ASSERT_GE(f, 0);
  for (int level = 1; level <= 5; ++level)
    TBEcrireTexteRTF(f, "Niveau " + std::to_string(level) + " {titre}",
                     static_cast<std::int16_t>(level));
  const PoliceRTF styles[] = {{0, 1, 0, 10}, {1, 0, 1, 9}, {1, 0, 0, 9}};
  EXPECT_EQ(TBEcrireTableauRTF(f, t.def, styles), 0);
  // The document must be closed before LibreOffice opens it, since the closing call writes the
  // final brace.
  ASSERT_EQ(TBEcrireFinRTF(f), 0);
  std::string pdf = exporttest::ConvertWithLibreOffice(composed, "pdf", "pdf", dir);
  ASSERT_FALSE(pdf.empty());
  std::string text = RunTool({"pdftotext", "-layout", pdf, "-"}, dir + "composed.txt");
  GrilleTableau g;
  // The expected texts come from the same prepared grid that the writer uses, in display order, so
  // the transposition is already applied.
  ASSERT_TRUE(PreparerGrille(t.def, g, '.'));
  std::vector<std::string> expected = {"Niveau 1 {titre}", "Niveau 2 {titre}", "Niveau 3 {titre}",
                                       "Niveau 4 {titre}", "Niveau 5 {titre}"};
  // The walk remembers spans across rows, so it must see every cell in order, with DebutLigne at
  // the start of each row. It answers true for a cell that is shown, and covered cells are left
  // out of the list.
  MarcheFusion walk(g.Cols());
  for (int r = 0; r < g.Rows(); ++r) {
    walk.DebutLigne();
    for (int c = 0; c < g.Cols(); ++c) {
      bool finH, finV;
      // Grid texts are in the ANSI code page while pdftotext writes UTF-8, hence the conversion.
      if (walk.Avancer(c, g.fusV[g.At(r, c)], g.fusH[g.At(r, c)], true, finH, finV))
        expected.push_back(platform::encoding::AnsiToUtf8(g.textes[g.At(r, c)]));
    }
  }
  ExpectInOrder(text, expected);
  // These literals do not pass through PreparerGrille, so they also catch a mistake that the grid
  // and the document share. The accented word went in as single bytes and must come back as UTF-8.
  EXPECT_NE(text.find("Jeunes {18-24}"), std::string::npos);
  EXPECT_NE(text.find("Adultes \\ 25+"), std::string::npos);
  EXPECT_NE(text.find("\xC3\x82g\xC3\xA9s"), std::string::npos);
  EXPECT_NE(text.find("--"), std::string::npos);
  std::string info = RunTool({"pdfinfo", pdf}, dir + "composed.info");
  // The paper width of 11907 twips is 595.35 points, at 20 twips to the point.
  EXPECT_NE(info.find("595."), std::string::npos) << info;
  const auto [cw, ch] = FirstPageAsPng(pdf, dir + "composed");
  // A picture that could not be read has size 0 x 0 and fails here.
  EXPECT_GT(cw, 0u);
  EXPECT_LT(cw, ch) << "the composed document's page as a picture is portrait";

  // One table, landscape.
  Table one({{"r1", "r2"}}, {{"A", "B"}}, {1, 2, 3, 4}, {0, 0});
  one.def.EstPaysage = 1;
  one.def.Titre = "Tableau {1}";
  std::string single = dir + "single.rtf";
  ASSERT_EQ(TBExporterDefTableauRTF(single, one.def), 0);
  pdf = exporttest::ConvertWithLibreOffice(single, "pdf", "pdf", dir);
  ASSERT_FALSE(pdf.empty());
  text = RunTool({"pdftotext", "-layout", pdf, "-"}, dir + "single.txt");
  // The title is expected twice, once as the heading and once in the table's corner.
  ExpectInOrder(text, {"Tableau {1}", "Tableau {1}", "A", "B", "r1", "1", "2", "r2", "3", "4"});
  info = RunTool({"pdfinfo", pdf}, dir + "single.info");
  double w = 0, hgt = 0;
  std::size_t at = info.find("Page size:");
  // Must hold before the next line, which uses the position as an offset into the text.
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &hgt), 2);
  EXPECT_GT(w, hgt) << info;
  const auto [sw, sh] = FirstPageAsPng(pdf, dir + "single");
  EXPECT_GT(sw, sh) << "the one-table page as a picture is landscape";
  files::RemoveFolder(dir);
}
