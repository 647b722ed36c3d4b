#include <gtest/gtest.h>

#include "mailer/editor/LinkStyle.h"
#include "mailer/sending/Texts.h"

using namespace postrel;

TEST(LinkStyleTest, IndexesBecomeTheirKeywordsAndAnythingElseNothing) {
  const char* deco[] = {"none", "underline", "overline", "line-through"};
  const char* transform[] = {"none", "capitalize", "uppercase", "lowercase"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(GetArrayTranscription(true, std::to_string(i)), deco[i]);
    EXPECT_EQ(GetArrayTranscription(false, std::to_string(i)), transform[i]);
  }
  for (const char* bad : {"", "4", "-1", "01", "x", "10"}) {
    EXPECT_EQ(GetArrayTranscription(true, bad), "") << bad;
    EXPECT_EQ(GetArrayTranscription(false, bad), "") << bad;
  }
}

TEST(LinkStyleTest, TheDefaultBlockIsWrittenExactly) {
  const std::string expected =
      "  <style info=\"ForLink\">\r\n"
      "        a:link{text-decoration:underline;text-transform:none;color:blue}\r\n"
      "        a:visited{text-decoration:underline;text-transform:none;color:#d02090}\r\n"
      "        a:active{text-decoration:underline;text-transform:none;color:blue}\r\n"
      "        a:hover{text-decoration:underline;text-transform:none;color:red}\r\n"
      "  </style>";
  EXPECT_EQ(LinkStyleBlock(SLinkStyles{}), expected);
}

TEST(LinkStyleTest, MembersFillTheStatesAndEmptyMembersKeepTheDefaults) {
  SLinkStyles s = StylesFromMembers("green;#000000;yellow", "", "1;2;3");
  EXPECT_EQ(JoinStates(s.colour), "green;#000000;yellow");
  EXPECT_EQ(JoinStates(s.deco), "1;1;1");
  EXPECT_EQ(JoinStates(s.transform), "1;2;3");
  // a short member leaves the states it does not name empty, as the stored text said
  s = StylesFromMembers("red", "0", "");
  EXPECT_EQ(JoinStates(s.colour), "red;;");
  EXPECT_EQ(JoinStates(s.deco), "0;;");
  EXPECT_NE(LinkStyleBlock(s).find("a:visited{text-decoration:;text-transform:none;color:}"),
            std::string::npos);
}

TEST(LinkStyleTest, ApplyPutsAHeadInFrontOfASourceWithoutOne) {
  const std::string block = LinkStyleBlock(SLinkStyles{});
  const std::string out = ApplyLinkStyle("Bonjour", block);
  EXPECT_EQ(out.rfind("<html>\r\n", 0), 0u);
  EXPECT_NE(out.find(" <head>\r\n     <META NAME=\"GENERATOR\" CONTENT=\"Nuvra - Postrel\">"),
            std::string::npos);
  EXPECT_NE(out.find(LoadResString(323) + "\r\n" + block + "\r\n  " + LoadResString(324)),
            std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 9), "\r\nBonjour");
  EXPECT_LT(out.find(" </head>"), out.find("Bonjour"));
}

TEST(LinkStyleTest, ApplyAddsTheBlockToAHeadAndThenReplacesOnlyIt) {
  const std::string source =
      "<html>\r\n <head>\r\n  <title>T</title>\r\n "
      "</head>\r\n<body><style>p{}</style>Texte</body>\r\n</html>";
  const std::string first = ApplyLinkStyle(source, LinkStyleBlock(SLinkStyles{}));
  EXPECT_NE(
      first.find("<head>\r\n  " + LoadResString(323) + "\r\n" + LinkStyleBlock(SLinkStyles{})),
      std::string::npos);
  EXPECT_NE(first.find("<title>T</title>"), std::string::npos);

  SLinkStyles other;
  other.colour = {"green", "black", "orange"};
  other.deco = {"0", "2", "3"};
  const std::string second = ApplyLinkStyle(first, LinkStyleBlock(other));
  EXPECT_EQ(second.find("color:blue"), std::string::npos);
  EXPECT_NE(second.find(LinkStyleBlock(other)), std::string::npos);
  // one block, its markers where they were, the body's own style untouched; the block
  // found runs from its tag, so the indent before it stays and the new block brings its own
  EXPECT_EQ(second.find("ForLink"), second.rfind("ForLink"));
  EXPECT_NE(second.find("<head>\r\n  " + LoadResString(323) + "\r\n  " + LinkStyleBlock(other) +
                        "\r\n  " + LoadResString(324)),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("<body><style>p{}</style>Texte</body>"), std::string::npos);
  EXPECT_EQ(second.size() - LinkStyleBlock(other).size(),
            first.size() - LinkStyleBlock(SLinkStyles{}).size() + 2);
}
