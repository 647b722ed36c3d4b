#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "analysis/output/PageSplit.h"
#include "analysis/output/RtfFile.h"
#include "analysis/output/TableauGrid.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/study/Settings.h"
#include "analysis/tables/Presentations.h"
#include "platform/files/Files.h"
#include "analysis/study/StudyStrings.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

CPoliceAna RtfFont(double size, std::uint32_t colour = 0) {
  CPoliceAna f;
  f.m_face = "Times New Roman";
  f.m_size = size;
  f.m_colour = colour;
  return f;
}

class RtfFileTest : public OutputTest {
 protected:
  // The whole document of one writer, as the callers of the Word export make it.
  std::string Write(const std::function<void(CRtfFile&)>& body, bool portrait = true) {
    const std::string path = m_dir.File("out.rtf");
    CRtfFile rtf(path);
    EXPECT_TRUE(rtf.Open());
    rtf.DefineStyle("Title 1", RtfFont(12));
    rtf.DefineStyle("Normal", RtfFont(10));
    rtf.WriteHeader(portrait);
    body(rtf);
    std::string content;
    SMessage error;
    EXPECT_TRUE(rtf.Close(&error)) << error;
    EXPECT_TRUE(platform::files::ReadFile(path, content));
    return content;
  }
  static bool Has(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
  }
};

TEST_F(RtfFileTest, StylesAndFontCodes) {
  const std::string doc = Write([](CRtfFile&) {});
  EXPECT_TRUE(doc.starts_with("{\\rtf1\\ansi\\deff0\\deflang1036\r\n")) << doc;
  EXPECT_TRUE(Has(doc, "{\\s16\\f0\\fs20 \\snext16 Normal;}\r\n")) << doc;
  EXPECT_TRUE(Has(doc, "{\\s15\\f0\\fs24 \\snext15 Title 1;}\r\n")) << doc;
  EXPECT_TRUE(Has(doc, "{\\fonttbl\r\n{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}\r\n}\r\n"));
  EXPECT_TRUE(doc.ends_with("\\psz9\\linex0\\headery709\\footery709\\colsx709\r\n}\r\n"));

  CRtfFile rtf(m_dir.File("codes.rtf"));
  EXPECT_EQ(rtf.FormatFont(RtfFont(10)), "\\f0\\fs20 ");
  EXPECT_EQ(rtf.FormatFont(RtfFont(10.75, 0x0000FF)), "\\f0\\fs21 \\cf2 ");
  CPoliceAna styled = RtfFont(9);
  styled.m_bold = styled.m_italic = styled.m_underline = 1;
  styled.m_face = "Arial";
  EXPECT_EQ(rtf.FormatFont(styled), "\\ul\\b\\i\\f1\\fs18 ");
}

TEST_F(RtfFileTest, ColourTableAndLandscape) {
  CPoliceAna red = RtfFont(10, 0x0000FF);
  const std::string doc = [&] {
    const std::string path = m_dir.File("c.rtf");
    CRtfFile rtf(path);
    EXPECT_TRUE(rtf.Open());
    rtf.FormatFont(RtfFont(10));
    rtf.FormatFont(red);
    rtf.WriteHeader(false);
    EXPECT_TRUE(rtf.Close());
    std::string s;
    platform::files::ReadFile(path, s);
    return s;
  }();
  EXPECT_TRUE(Has(doc, "{\\colortbl;\r\n\\red0\\green0\\blue0;\\red255\\green0\\blue0;\r\n}\r\n"));
  EXPECT_TRUE(Has(doc, "\\paperw16840\\paperh11907\\margl981\\margr1979\\margt737\\margb737\r\n"));
  EXPECT_TRUE(Has(doc, "\\horzdoc \\fet0\\sectd \\lndscpsxn \\psz127"));
}

TEST_F(RtfFileTest, PictureLines) {
  std::vector<unsigned char> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
  const std::string doc = Write([&](CRtfFile& rtf) { rtf.WritePicture(bytes.data(), bytes.size()); });
  const auto at = doc.find("\\pngblip\r\n");
  ASSERT_NE(at, std::string::npos);
  std::vector<std::size_t> lengths;
  for (std::size_t p = at + 10; doc.compare(p, 1, "}") != 0;) {
    const auto end = doc.find("\r\n", p);
    lengths.push_back(end - p);
    p = end + 2;
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{0, 254, 254, 92}));
  EXPECT_TRUE(Has(doc, "\r\n000102030405"));
}

TEST_F(RtfFileTest, ColumnEdgesBordersAndShading) {
  auto t = MakeOutputTable(1, 2, 1, 6);
  t->m_presentation.m_lineFont = RtfFont(10);
  t->m_presentation.m_columnFont = RtfFont(10);
  t->m_presentation.m_cellFont = RtfFont(10);
  t->m_presentation.m_cellFont.m_shaded = 1;
  t->m_presentation.m_thinBorderSize = 0;  // thin lines write nothing
  t->m_presentation.m_normalBorderType = 0;  // nor do normal ones
  t->m_presentation.m_thickBorderSize = 2;
  t->m_presentation.m_thickBorderType = 1;
  t->m_marks->SetColumnMark(1, 4, 1);
  const std::string doc = Write([&](CRtfFile& rtf) { rtf.WriteTable(*t, "", ""); });
  EXPECT_TRUE(Has(doc, "\\trowd \\trgaph108\\trleft-108 \r\n"));
  for (const char* edge : {"\\cellx2086", "\\cellx4172", "\\cellx5215", "\\cellx6258",
                           "\\cellx7301", "\\cellx8344", "\\cellx9387", "\\cellx10430"})
    EXPECT_TRUE(Has(doc, edge)) << edge;
  EXPECT_TRUE(Has(doc, "\\clbrdrt\\brdrs\\brdrw30 "));
  EXPECT_TRUE(Has(doc, "\\clcbpat8\\clshdng1000\\cellx5215"));
  EXPECT_FALSE(Has(doc, "\\brdrdot"));  // the thin border of size 0
  EXPECT_FALSE(Has(doc, "\\brdrw15"));  // normal borders of type 0
  EXPECT_TRUE(Has(doc, "\\plain\\f0\\fs20 \r\n\\qr\r\n5\\cell\r\n"));
  EXPECT_TRUE(Has(doc, "}\\pard \\intbl \\row\r\n"));
}

// A wide cross-tab (a line question over its calculations, 28 data columns)
// written with the default settings: no cell of any row is narrower than
// 1.5 cm, upright or landscape, with one or two header columns. A count the
// user saved is kept even where it makes columns narrower, down to the
// width of their header words, which are never cut.
TEST_F(RtfFileTest, DefaultColumnCountKeepsCellsOneAndAHalfCentimetresWide) {
  auto narrowest = [](const std::string& doc, int& rows) {
    int least = 1 << 30;
    rows = 0;
    for (std::size_t at = doc.find("\\trowd"); at != std::string::npos; at = doc.find("\\trowd", at + 1)) {
      ++rows;
      const std::size_t end = doc.find("\\pard", at);
      int left = 0;
      for (std::size_t e = doc.find("\\cellx", at); e < end; e = doc.find("\\cellx", e + 1)) {
        const int right = std::atoi(doc.c_str() + e + 6);
        least = std::min(least, right - left);
        left = right;
      }
    }
    return least;
  };
  int defaultRows = 0;
  for (const int lineLevels : {1, 2})
    for (const bool portrait : {true, false}) {
      SCOPED_TRACE(std::to_string(lineLevels) + (portrait ? " upright" : " landscape"));
      auto t = MakeOutputTable(2, lineLevels, 12, 28);
      const std::string doc = Write([&](CRtfFile& rtf) { rtf.WriteTable(*t, "", ""); }, portrait);
      int rows = 0;
      EXPECT_GE(narrowest(doc, rows), kNarrowestWordColumn);
      EXPECT_GT(rows, 2 + 12);  // in several pieces
      if (lineLevels == 1 && portrait) defaultRows = rows;
    }
  SetColumnsPerTableInWord(false, 32768);
  auto t = MakeOutputTable(2, 1, 12, 28);
  const std::string doc = Write([&](CRtfFile& rtf) { rtf.WriteTable(*t, "", ""); });
  int rows = 0;
  EXPECT_LT(narrowest(doc, rows), kNarrowestWordColumn);
  EXPECT_LE(rows, defaultRows);
}

// Header words are never cut: a data column is at least as wide as the
// longest word of its header (the word's letters at the header's font, with
// the cell's margins), the pieces of the table more numerous for it; every
// piece gives its data columns the same width, the last one too.
TEST_F(RtfFileTest, ColumnsHoldTheirLongestHeaderWordAndPiecesShareTheirWidths) {
  auto t = MakeOutputTable(1, 1, 3, 17);
  for (int c = 0; c < 17; ++c) {
    CLigne l(c % 2 ? "Pourcentage ligne" : "Effectif");
    t->SetColumnHeader(0, c, &l);
  }
  const std::string doc = Write([&](CRtfFile& rtf) { rtf.WriteTable(*t, "", ""); });
  std::set<int> dataWidths;
  int rows = 0;
  for (std::size_t at = doc.find("\\trowd"); at != std::string::npos; at = doc.find("\\trowd", at + 1)) {
    ++rows;
    const std::size_t end = doc.find("\\pard", at);
    int left = 0, column = 0;
    for (std::size_t e = doc.find("\\cellx", at); e < end; e = doc.find("\\cellx", e + 1), ++column) {
      const int right = std::atoi(doc.c_str() + e + 6);
      if (column > 0) dataWidths.insert(right - left);
      left = right;
    }
  }
  EXPECT_GT(rows, 4) << "in several pieces";
  ASSERT_EQ(dataWidths.size(), 1u) << "every piece's data columns alike";
  // "Pourcentage" at 10 points: eleven letters of about half an em each and
  // the two margins of 108 twips.
  EXPECT_GE(*dataWidths.begin(), 11 * 10 * 20 / 2 + 216);
}

// Every text reaches the document as text: braces, backslashes and accents
// never become control words; the markers of the settings stay RTF.
TEST_F(RtfFileTest, TextsAreEscapedMarkersAreNot) {
  WriteSettingString("Tableau", "MarqueurRTFAvant", "{\\b");
  WriteSettingString("Tableau", "MarqueurRTFApres", "}");
  auto t = MakeOutputTable(1, 1, 1, 1);
  CLigne line("a{b}\\par c");
  t->SetLineHeader(0, 0, &line);
  CLigne column("Café\r\nnoir");
  t->SetColumnHeader(0, 0, &column);
  t->m_presentation.m_titleAbove = 1;
  t->m_presentation.m_showSubPopulation = 1;
  t->m_subPopulationText = "{\\rtf x}";
  const std::string doc = Write([&](CRtfFile& rtf) {
    rtf.WriteTable(*t, "", "");
    rtf.BeginParagraph("Normal");
    rtf.WriteText("1 \\ 2 {3} 😀");
    rtf.EndParagraph();
  });
  EXPECT_TRUE(Has(doc, "a\\{b\\}\\\\par c\\cell\r\n")) << doc;
  EXPECT_TRUE(Has(doc, "Caf\\u233?\\par\r\nnoir\\cell\r\n")) << doc;
  EXPECT_TRUE(Has(doc, "\\par \\{\\\\rtf x\\}\r\n")) << doc;
  EXPECT_TRUE(Has(doc, "1 \\\\ 2 \\{3\\} \\u-10179?\\u-8704?\r\n")) << doc;
  EXPECT_TRUE(Has(doc, "\r\n{\\b\r\n\\trowd")) << doc;
}

TEST_F(RtfFileTest, ContinuationHeadingsOnlyWithAStyle) {
  auto t = MakeOutputTable(1, 1, 100, 2);
  const std::string plain = Write([&](CRtfFile& rtf) { rtf.WriteTable(*t, "", "", {32, 32768}); });
  const std::string headed =
      Write([&](CRtfFile& rtf) { rtf.WriteTable(*t, "Title 1", "Brands {x}", {32, 32768}); });
  auto count = [](const std::string& s, const std::string& part) {
    int n = 0;
    for (auto at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(plain, "\\trowd"), 100 + 4);  // a header row per piece
  EXPECT_EQ(count(plain, "(2)"), 0);
  EXPECT_EQ(count(headed, "Brands \\{x\\} (2)\r\n"), 1);
  EXPECT_EQ(count(headed, "Brands \\{x\\} (4)\r\n"), 1);
  EXPECT_EQ(count(headed, "(1)"), 0);
}

// The writer shows nothing: it hands the window the message naming the path.
TEST_F(RtfFileTest, UnwritableTargetGivesThePath) {
  CRtfFile rtf("/no/such/folder/x.rtf");
  SMessage failure;
  EXPECT_FALSE(rtf.Open(&failure));
  EXPECT_EQ(failure.id, kStrCannotOpenFile);
  EXPECT_EQ(failure.args, std::vector<std::string>{"/no/such/folder/x.rtf"});
  EXPECT_NE(Tx(failure).find("'/no/such/folder/x.rtf'"), std::string::npos) << Tx(failure);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// A writer killed half-way leaves the old document whole and no stray file
// under the target's name.
TEST_F(RtfFileTest, KilledWriterLeavesTheOldFile) {
  const std::string path = m_dir.File("keep.rtf");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "old"));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    CRtfFile rtf(path);
    if (!rtf.Open()) _exit(1);
    rtf.WriteHeader(true);
    for (int i = 0; i < 1000; ++i) rtf.WriteLine("\\par some text");
    if (write(ready[1], "x", 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(ready[0]);
  std::string content;
  ASSERT_TRUE(platform::files::ReadFile(path, content));
  EXPECT_EQ(content, "old");
}

// LibreOffice, reading our RTF of a landscape table cut into pieces, shows
// braces, backslashes and accents literally.
TEST_F(RtfFileTest, LibreOfficeReadsTheTextsBack) {
  if (access("/usr/lib/libreoffice/program/swriter", X_OK) != 0 &&
      access("/usr/lib/libreoffice/program/libswlo.so", R_OK) != 0)
    GTEST_SKIP() << "LibreOffice Writer is not installed";
  auto t = MakeOutputTable(1, 1, 40, 12);
  CLigne a("Thé {vert} \\ café");
  t->SetLineHeader(0, 3, &a);
  CLigne b("Crème brûlée }{");
  t->SetColumnHeader(0, 11, &b);
  t->m_presentation.m_pageType = 1;
  SetLinesPerTableInWord(true, 20);
  SetColumnsPerTableInWord(true, 8);
  const std::string path = m_dir.File("table.rtf");
  {
    CRtfFile rtf(path);
    ASSERT_TRUE(rtf.Open());
    rtf.DefineStyle("Normal", RtfFont(10));
    rtf.WriteHeader(false);
    rtf.WriteTable(*t, "", "");
    ASSERT_TRUE(rtf.Close());
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int nul = open("/dev/null", O_WRONLY);
    dup2(nul, 1);
    dup2(nul, 2);
    const std::string profile = "-env:UserInstallation=file://" + m_dir.Path() + "lo";
    // LibreOffice writes the text in the locale's character set: UTF-8 whatever the caller's.
    execlp("env", "env", "LC_ALL=C.UTF-8", "soffice", profile.c_str(), "--headless", "--convert-to",
           "txt:Text", "--outdir", m_dir.Path().c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::string text;
  ASSERT_TRUE(platform::files::ReadFile(m_dir.File("table.txt"), text)) << status;
  EXPECT_NE(text.find("Thé {vert} \\ café"), std::string::npos) << text;
  EXPECT_NE(text.find("Crème brûlée }{"), std::string::npos) << text;
  EXPECT_NE(text.find("3911"), std::string::npos);  // the last piece's last cell
  EXPECT_EQ(text.find("\\cell"), std::string::npos);
}

}  // namespace
