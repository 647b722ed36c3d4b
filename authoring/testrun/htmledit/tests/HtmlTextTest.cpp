// The editor's text operations and the caption form a question stores.
#include <gtest/gtest.h>

#include "authoring/testrun/htmledit/HtmlText.h"

namespace duvodi::htmledit {
namespace {

TEST(HtmlText, StringOperations) {
  // Bytes above ASCII are read as UTF-8: C3 A9 is U+00E9, written with four hex digits.
  EXPECT_EQ(ToAsciiEntities("a\xC3\xA9z"), "a&#x00E9;z");
  EXPECT_EQ(ToAsciiEntities("\xC3\xA9\xE2\x82\xAC"), "&#x00E9;&#x20AC;");
  // The text ends at the first NUL. The explicit length 5 is what gets the NUL into the string.
  EXPECT_EQ(ToAsciiEntities(std::string("ab\0cd", 5)), "ab");
  // U+1F600 lies above FFFF and is written as its two UTF-16 surrogates.
  EXPECT_EQ(ToAsciiEntities("\xF0\x9F\x98\x80"), "&#xD83D;&#xDE00;");
  EXPECT_EQ(ToAsciiEntities("\x7F"), "&#x007F;");

  EXPECT_EQ(StripOuterTag("  <Div class=x>a</DIV> ", "dIv"), "a");
  // The first opening and the last closing tag go, even when they aren't a pair.
  EXPECT_EQ(StripOuterTag("<DIV>a</DIV><DIV>b</DIV>", "DIV"), "a</DIV><DIV>b");
  EXPECT_EQ(StripOuterTag(" plain\r\n", "DIV"), "plain");

  EXPECT_EQ(StripAffix("x&NBSP;", "&nbsp;", true), "x");
  EXPECT_EQ(StripAffix("&nbsp;y", "&nbsp;", false), "y");
  // A part of the affix is not removed.
  EXPECT_EQ(StripAffix("&nb", "&nbsp;", true), "&nb");
  // An escape with bad digits or cut off at the end stays as it is.
  EXPECT_EQ(UrlDecode("a%41%4a%zz%4"), "aAJ%zz%4");

  // At 96 pixels per inch, rounded: 12pt is 12 * 96 / 72 = 16 and 10mm is 37.8, so 38. A bare
  // number counts as pixels, and a unit without a number gives 0.
  const std::pair<const char*, int> lengths[] = {{"12pt", 16}, {"10mm", 38}, {"2cm", 76},
                                                 {"1pc", 16},  {"1in", 96},  {"13px", 13},
                                                 {"13", 13},   {"pt", 0}};
  for (const auto& [text, pixels] : lengths) EXPECT_EQ(CssLengthToPixels(text), pixels) << text;
}

TEST(HtmlText, CaptionFormOfEditedBodies) {
  // A DIV without attributes dissolves into line breaks, while one with attributes is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"<FONT color=#ff0000>red</FONT>", "<span  style=\"color:#ff0000\">red</span>"},
      // Attributes are walked from the last: the colour comes first.
      {"<FONT face=Arial color=red>x</FONT>",
       "<span  style=\"color:red;font-family:Arial\">x</span>"},
      {"<FONT style=\"font-size:13px\" color=red>x</FONT>",
       "<span style=\"font-size:13px;color:red\" >x</span>"},
      {"<STRONG>b</STRONG><BR>", "<strong>b</strong><br />"},
      {"a<BR>b", "a<br />b"},
      {"<IMG src=\"pic.gif\">", "<img src=\"pic.gif\" >"},
      {"<A title=\"\" href=\"x\">l</A>", "<a title href=\"x\" >l</a>"},
      {"<DIV>one</DIV><DIV>&nbsp;</DIV><DIV>three</DIV>", "one<br/>\r\nthree"},
      {"<DIV>a <B>b</B></DIV>", "a <b>b</b>"},
      {"<A href=\"about:blank#top\">t</A>", "<a href=\"#top\" >t</a>"},
      {"<A href=\"about:page.htm\">t</A>", "<a href=\"page.htm\" >t</a>"},
      {"<DIV class=\"c\">kept</DIV>", "<div class=\"c\" >kept</div>"},
      {"<P>para</P>", "<p>para</p>"},
      {"x<", "x<"},
      // An unterminated quoted value: the tag stays (leading blanks gone).
      {"< FONT color=\"red>z", "<FONT color=\"red>z"},
      {"<DIV>r\xC3\xA9sum\xC3\xA9</DIV>", "r\xC3\xA9sum\xC3\xA9"},
  };
  for (const auto& [body, caption] : cases) EXPECT_EQ(CaptionForm(body), caption) << body;
}

TEST(HtmlText, EditedBodyReplacesTheCaptionOnlyWhenItChanged) {
  EXPECT_FALSE(AcceptsEditedBody("same", "same"));
  // The browser only flowed the caption's line breaks into spaces.
  EXPECT_FALSE(AcceptsEditedBody("one\r\ntwo  three", "one two three"));
  // Kinds of line break don't count as a change, but added markup does, even around the same
  // words.
  EXPECT_FALSE(AcceptsEditedBody("one\r\ntwo", "one\ntwo"));
  EXPECT_TRUE(AcceptsEditedBody("one\r\ntwo", "one <b>two</b>"));
}

}  // namespace
}  // namespace duvodi::htmledit
