// The RTF writer: head tables, style codes, caption escaping and tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "authoring/export/RTFExport.h"
#include "authoring/export/tests/ExportFixture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
using namespace exporttest;

namespace {

// Runs `body` between OpenDocument and CloseDocument and returns the file's bytes. The head tables
// are written only when a questionnaire is given; without one the document is its opening line,
// what `body` writes, and the closing brace.
std::string Write(const std::function<void(CRTFExport&)>& body, const CQuestionnaire* q = nullptr,
                  const CRTFExportOptions* options = nullptr) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("doc.rtf");
  CRTFExport rtf(path);
  EXPECT_TRUE(rtf.OpenDocument(1036));
  if (q) rtf.WriteHeader(*q, options ? *options : DefaultOptions());
  body(rtf);
  // Has to come before Read: the document reaches its path only when it is closed.
  EXPECT_TRUE(rtf.CloseDocument());
  return Read(path);
}

TEST(RTFExport, CaptionsAreEscapedAfterTheirReferencesAreDecoded) {
  struct Case {
    const char* caption;
    const char* written;
  } cases[] = {
      {"A{b}", "A\\'7Bb\\'7D\r\n"},
      {"\xC3\xA9", "\\'E9\r\n"},
      {"\xE2\x82\xAC", "\\u8364?\r\n"},
      {"\xEF\xBF\xBD", "\\u-3?\r\n"},
      {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?\r\n"},
      // A reference names a brace or a backslash: it is text, not RTF.
      {"&#123;x&#125; &#92;par", "\\'7Bx\\'7D \\'5Cpar\r\n"},
      {"&lt;b&gt;", "<b>\r\n"},
      {"<b>x</b> y", "{\\b x}\r\n y\r\n"},
      {"<u><i>z</i></u>", "{\\ul\\i z}\r\n"},
      {"un\r\ndeux", "un\\par deux\r\n"},
      {"un<br>deux", "un\r\n\\par \r\ndeux\r\n"},
  };
  for (const auto& c : cases) {
    const std::string doc = Write([&](CRTFExport& rtf) { rtf.WriteText(c.caption); });
    // Cuts off the opening line, which is all that stands before the text when no questionnaire is
    // passed to Write.
    const std::string body = doc.substr(doc.find("\r\n") + 2);
    EXPECT_EQ(body, std::string(c.written) + "}\r\n") << c.caption;
  }
}

// The builder is never opened: style codes are made in memory, so the path need not be creatable.
// Numbers start at \s15, and \fs counts half points, so 10.5 points give \fs21.
TEST(RTFExport, StyleCodesFollowTheFont) {
  CRTFFont plain;
  plain.m_font.SetFaceName("Arial");
  plain.m_font.SetSize(10.5);
  CRTFFont rich = plain;
  rich.m_font.SetBold(true);
  rich.m_font.SetItalic(true);
  rich.m_font.SetUnderline(true);
  rich.m_frame = 1;
  rich.m_backColor = 0x00FFEE00;
  rich.m_textColor = 0x000000FF;
  CRTFFont hidden = plain;
  hidden.m_isExported = 0;
  CRTFFont sameRed = plain;
  // The same red text as in `rich`, to check that a known colour is reused. The background
  // 0xFF000000 must give no \cbpat.
  sameRed.m_textColor = 0x000000FF;
  sameRed.m_backColor = 0xFF000000;

  CRTFExport rtf("/nonexistent/x.rtf");
  rtf.AddStyle("Plain", plain);
  // Added between two exported styles so that a number wrongly spent on it would show as \s17 in
  // "Rich".
  rtf.AddStyle("Hidden", hidden);
  rtf.AddStyle("Rich", rich);
  rtf.AddStyle("Red", sameRed);
  ASSERT_NE(rtf.FindStyle("Plain"), nullptr);
  EXPECT_EQ(*rtf.FindStyle("Plain"),
            "\\s15\\f0\\fs21 ");                // white back, black text: neither \cbpat nor \cf
  EXPECT_EQ(rtf.FindStyle("Hidden"), nullptr);  // takes no number: the next ones close up
  EXPECT_EQ(*rtf.FindStyle("Rich"),
            "\\s16\\ul\\b\\i\\box\\brdrsh\\brdrs\\brdrw15\\brsp20\\cbpat3\\f0\\fs21 \\cf2 ");
  EXPECT_EQ(*rtf.FindStyle("Red"), "\\s17\\f0\\fs21 \\cf2 ");  // the colour is listed once
  // Indexes count from black at 0, while \cf and \cbpat are one higher, because the RTF colour
  // table opens with an empty entry. Red, index 1, is therefore \cf2, and the background, index 2,
  // is \cbpat3.
  EXPECT_EQ(rtf.GetColorIndex(0x000000FF), 1);
  EXPECT_EQ(rtf.GetColorIndex(0x00FFEE00), 2);
  // Red and the background are already listed, and "Plain" must stay \s15 because text may refer
  // to a style by number.
  rtf.AddStyle("Plain", rich);  // replacing keeps the number
  EXPECT_EQ(rtf.FindStyle("Plain")->rfind("\\s15\\ul", 0), 0u);
}

// The number of heading styles follows the deepest chapter: three levels give "Titre 1" to "Titre
// 3" and no "Titre 4".
TEST(RTFExport, HeadTablesAndHeadingStylesFromTheDeepestLevel) {
  struct Case {
    int deepest;
    const char* lastHeading;
  } cases[] = {{0, "Titre 1"}, {1, "Titre 1"}, {3, "Titre 3"}};
  for (const auto& c : cases) {
    CQuestionnaire q;
    // At least one chapter is added even for a depth of 0, since the next step changes its level.
    for (int level = 1; level <= std::max(c.deepest, 1); ++level)
      Add(q, nuv::kElementChapter, 0, "C" + std::to_string(level), "c",
          static_cast<std::int16_t>(level));
    // Level 0 is below the first heading, yet "Titre 1" must still be defined.
    if (c.deepest == 0) q.GetAdrQuestion(0)->SetLevel(0);
    const std::string doc = Write([](CRTFExport&) {}, &q);
    EXPECT_NE(doc.find(std::string(" ") + c.lastHeading + ";}"), std::string::npos) << doc;
    // The next heading must be missing, which shows that the list ends at the deepest level.
    EXPECT_EQ(doc.find("Titre " + std::to_string(std::max(c.deepest, 1) + 1)), std::string::npos);
    EXPECT_EQ(doc.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036\r\n{\\fonttbl\r\n", 0), 0u);
    EXPECT_NE(doc.find("\\froman\\fcharset2\\fprq2 Wingdings;}"), std::string::npos);
    // Black, then the question style's built-in grey shading.
    EXPECT_NE(doc.find("{\\colortbl;\r\n\\red0\\green0\\blue0;\\red100\\green100\\blue100;\r\n}"),
              std::string::npos)
        << doc.substr(0, 600);
    EXPECT_NE(
        doc.find("{\\f0\\fs20 \\snext0 Normal;}\r\n{\\*\\cs10 \\additive Default Paragraph Font;}"),
        std::string::npos);
    EXPECT_NE(doc.find("R\\'E9ponse;}"), std::string::npos);
    EXPECT_NE(doc.find("\\paperw11907\\paperh16840\\margl737\\margr737\\margt981\\margb1979\r\n"),
              std::string::npos);
  }
  // Level k is 17 - k points, never below 8.
  CQuestionnaire deep;
  for (int level = 1; level <= 10; ++level)
    Add(deep, nuv::kElementChapter, 0, "C" + std::to_string(level), "c",
        static_cast<std::int16_t>(level));
  const std::string doc = Write([](CRTFExport&) {}, &deep);
  // Level 1 has 17 - 1 = 16 points, written as \fs32. Level 8 has 9 points, \fs18. Level 10 would
  // have 7 and is raised to 8, \fs16. The style number is 14 plus the level, hence 15, 22 and 24.
  EXPECT_NE(doc.find("\\fs32 \\snext15 Titre 1;}"), std::string::npos) << doc;
  EXPECT_NE(doc.find("\\fs18 \\snext22 Titre 8;}"), std::string::npos);
  EXPECT_NE(doc.find("\\fs16 \\snext24 Titre 10;}"), std::string::npos);
}

TEST(RTFExport, TablesTakeCumulativeEdgesAndEscapedCells) {
  // The weights share the width between the margins, 11907 - 2 x 737 = 10433. Three fifths is
  // 6259.8, rounded to 6260; four fifths is 8346.4, giving 8346; the last edge is the full width.
  EXPECT_EQ(CRTFExport::ColumnEdges({3, 1, 1}), (std::vector<int>{6260, 8346, 10433}));
  const std::string doc = Write([](CRTFExport& rtf) {
    // The caller escapes cell text that may hold braces, while the table itself turns a line end
    // inside a cell into \par. One row of three cells: the first is aligned left, the others
    // right.
    rtf.WriteTable(1, 3, {"", CRTFExport::Escape("a{b}"), "x\r\ny"}, {3, 1, 1}, 2);
  });
  EXPECT_NE(doc.find("\\trowd \\trgaph108\\trleft-108 "
                     "\r\n\\cellx6260\\cellx8346\\cellx10433\r\n\\pard \\intbl {\r\n"
                     "\\ql\r\n\\cell\r\n\\qr\r\na\\'7Bb\\'"
                     "7D\\cell\r\n\\qr\r\nx\\par\r\ny\\cell\r\n}\\pard \\intbl \\row\r\n"),
            std::string::npos)
      << doc;
}

TEST(RTFExport, AFileThatCannotBeCreatedShowsItsMessage) {
  // Queued first, because the message is shown from inside OpenDocument.
  nuvtest::Prompter().AnswerMessage(IDOK,
                                    "Ne peut pas créer le fichier '/nonexistent/folder/x.rtf'");
  CRTFExport rtf("/nonexistent/folder/x.rtf");
  EXPECT_FALSE(rtf.OpenDocument(1036));
  std::string error;
  // Closing after a failed opening must report failure as well.
  EXPECT_FALSE(rtf.CloseDocument(&error));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Covers a writer that is dropped halfway, for instance by an early return: its destructor must
// neither replace the target nor leave its unfinished file behind.
TEST(RTFExport, TheOldFileStaysWholeUntilTheDocumentIsClosed) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("doc.rtf");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "old"));
  {
    CRTFExport rtf(path);
    ASSERT_TRUE(rtf.OpenDocument(1036));
    rtf.WriteText("new");
    EXPECT_EQ(Read(path), "old");
  }  // destroyed without CloseDocument: the old file stays, no stray file
  EXPECT_EQ(Read(path), "old");
  int files = 0;
  // Counts the regular files in the folder. The target is the only one expected; a leftover from
  // the abandoned document would make it 2.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
