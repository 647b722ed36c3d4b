#include <gtest/gtest.h>

#include "mailer/editor/TagInsertion.h"

using namespace postrel;

TEST(TagInsertionTest, ASelectionIsWrappedAndKeptAndTheCaretOpensThenCloses) {
  struct Case {
    const char* text;
    long start, length;
    bool open;
    const char* expected;
    long expectedStart, expectedLength;
    bool expectedOpen;
  };
  const Case cases[] = {
      {"x abc y", 2, 3, false, "x <b>abc</b> y", 5, 3, false},
      {"x abc y", 2, 3, true, "x <b>abc</b> y", 5, 3, true},
      {"abc", 3, 0, false, "abc<b>", 6, 0, true},
      {"abc", 3, 0, true, "abc</b>", 7, 0, false},
      {"", 0, 0, false, "<b>", 3, 0, true},
      // characters, not bytes, as the text box counts
      {"été", 1, 1, false, "é<b>t</b>é", 4, 1, false},
  };
  for (const Case& c : cases) {
    SourceEdit e{c.text, c.start, c.length};
    bool open = c.open;
    InsertTagPair(e, "<b>", "</b>", open);
    EXPECT_EQ(e.text, c.expected) << c.text;
    EXPECT_EQ(e.selStart, c.expectedStart) << c.text;
    EXPECT_EQ(e.selLength, c.expectedLength) << c.text;
    EXPECT_EQ(open, c.expectedOpen) << c.text;
  }
}

TEST(TagInsertionTest, BoldTypingAndBoldAgainGivesOnePairAndClosesTheFlag) {
  SourceEdit e;
  bool open = false;
  InsertTagPair(e, "<b>", "</b>", open);
  ReplaceSelection(e, "abc");
  InsertTagPair(e, "<b>", "</b>", open);
  EXPECT_EQ(e.text, "<b>abc</b>");
  EXPECT_FALSE(open);
}

TEST(TagInsertionTest, AnInsertionOutsideTheBodyGoesToTheEndOfTheBodysContent) {
  const std::wstring page = L"<html>\r\n<head><title>t</title></head>\r\n<BODY bgcolor=\"#FFFFFF\">\r\nab\r\n</Body>\r\n</html>";
  const long start = static_cast<long>(page.find(L"\r\nab")), end = static_cast<long>(page.find(L"</Body>"));
  struct Case {
    std::wstring html;
    long pos, expected;
  } cases[] = {
      {page, 0, end},                                      // before <html>
      {page, 10, end},                                     // in the head
      {page, start + 3, start + 3},                        // inside: kept
      {page, start, start},                                // right after <body ...>
      {page, end, end},                                    // right before </body>
      {page, static_cast<long>(page.size()), end},         // after </html>
      {L"<html><body>open", 2, 16},                        // a body left open
      {L"<bodyx>no body tag", 0, 0},                       // not a body tag
      {L"plain text", 4, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(BodyInsertionPoint(c.html, c.pos), c.expected) << c.pos;
}
