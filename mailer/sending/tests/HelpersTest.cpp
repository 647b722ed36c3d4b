#include "mailer/sending/Helpers.h"
#include "mailer/sending/MailBody.h"
#include "mailer/sending/tests/MailerTestEnv.h"

#include <fstream>

using namespace postrel;

TEST(PostrelHelpers, PathParts) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* ext;
  } cases[] = {
      {"C:\\a\\b/c.htm", "c.htm", "C:\\a\\b", "htm"},
      {"C:\\a/b\\c.htm", "b\\c.htm", "C:\\a", "htm"},
      {"C:\\a\\c.HTML", "c.HTML", "C:\\a", "HTML"},
      {"noext", "noext", "", ""},
      {"/tmp/x.y.txt", "x.y.txt", "/tmp", "txt"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
  }
}

TEST(PostrelHelpers, FileHasDataOnlyForAFileWithBytes) {
  std::string dir = platform::files::CreateTempFolder("postrel-fhd");
  std::ofstream(dir + "/empty").close();
  std::ofstream(dir + "/full") << "x";
  EXPECT_FALSE(FileHasData(dir + "/empty"));
  EXPECT_TRUE(FileHasData(dir + "/full"));
  EXPECT_FALSE(FileHasData(dir + "/missing"));
  EXPECT_FALSE(FileHasData(dir));
  platform::files::RemoveFolder(dir);
}

TEST(PostrelHelpers, TagAttributeAndTextBetween) {
  struct Case {
    const char* html;
    const char* tag;
    const char* attr;
    const char* value;
    const char* wholeTag;
  } cases[] = {
      {"<html><BODY bgcolor=\"#ff0000\" text=\"#000000\">x", "body", "bgcolor", "#ff0000 text=#000000",
       "<BODY bgcolor=\"#ff0000\" text=\"#000000\">"},
      {"<body BGCOLOR=\"#ffffff\">", "body", "bgcolor", "#ffffff", "<body BGCOLOR=\"#ffffff\">"},
      {"<html>no body</html>", "body", "bgcolor", "-2", "body"},
      {"<body text=red>", "body", "bgcolor", "-1", "<body text=red>"},
      {"<body bgcolor=1", "body", "bgcolor", "-2", "body"},
  };
  for (const Case& c : cases) {
    std::string tag = c.tag;
    EXPECT_EQ(GetTagAttribute(c.html, tag, c.attr), c.value) << c.html;
    EXPECT_EQ(tag, c.wholeTag) << c.html;
  }
  EXPECT_EQ(GetTextBetween("<HEAD><title>t</title></head>x", "<head>", "</head>"),
            "<HEAD><title>t</title><");
  EXPECT_EQ(GetTextBetween("abc", "x", "c"), "-1");
  EXPECT_EQ(GetTextBetween("abc", "a", "x"), "-1");
}

TEST(PostrelHelpers, RemoveAllTagsCases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<html><body bgcolor=\"#fff\"><b>Hi</b> <font face=x>there</font></body></html>", "Hi there"},
      {"a < b", "a < b"},
      {"x < y <q>z", "x z"},
      {"<style>a{color:red}</style>t", "a{color:red}t"},
      {"-1 and <br>-2", "-1 and -2"},
      {"<table><tr><td>1</td></tr></table>", "1"},
      {"<!-- note --><h1>T</h1>", "T"},
      {"&nbsp;x&NBSP;", "x"},
      {"<unknown attr>k<x>", "k"},
  };
  std::vector<std::string> library = {"&nbsp;", "<p>", "</p>", "<hr>", ""};
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(RemoveAllTags(text, library), c.out) << c.in;
    EXPECT_EQ(text, c.out);
  }
}

TEST(PostrelHelpers, RemoveAllTagsAgainstASimpleOracleOnSeededBodies) {
  // Bodies of plain words and well-formed tags without "<" or ">" inside
  // their text: the result is the words alone.
  unsigned seeds = 20;
  if (const char* s = std::getenv("NUV_SEEDS")) seeds = static_cast<unsigned>(std::atoi(s));
  const char* tags[] = {"<b>", "</b>", "<p class=x>", "</p>", "<font color=red>", "</font>",
                        "<td width=3>", "<br>", "<img src=a.png>", "<span>", "</span>", "<x-y>"};
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    unsigned state = seed;
    auto next = [&] { state = state * 214013u + 2531011u; return (state >> 16) & 0x7fff; };
    std::string body, expected;
    for (int i = 0; i < 200; ++i) {
      if (next() % 2) {
        body += tags[next() % std::size(tags)];
      } else {
        std::string w = "w" + std::to_string(next() % 100) + " ";
        body += w;
        expected += w;
      }
    }
    EXPECT_EQ(RemoveAllTags(body, {}), expected) << "seed " << seed;
  }
}

using MailBodyTest = MailerTest;

TEST_F(MailBodyTest, NewHtmlMailHasFourteenLinesAndAWhiteBody) {
  std::string body = NewHtmlBody();
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t crlf; (crlf = body.find("\r\n", from)) != std::string::npos; from = crlf + 2)
    lines.push_back(body.substr(from, crlf - from));
  lines.push_back(body.substr(from));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "<html>");
  EXPECT_EQ(lines[1], LoadResString(319));
  EXPECT_EQ(lines[3], "     <META NAME=\"GENERATOR\" CONTENT=\"Nuvra - Postrel\">");
  EXPECT_EQ(lines[7], " <body bgcolor=\"#ffffff\">");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[11], "</body>");
  EXPECT_EQ(lines[13], "</html>");
}

TEST_F(MailBodyTest, PreviewNamesSkipFilesWithDataAndReuseEmptyOnes) {
  std::string dir = m_root + "/tmp";
  platform::files::CreateFolders(dir);
  EXPECT_EQ(PreviewFilePath(dir, 3, 7), dir + "/temp~0307.htm");
  std::ofstream(dir + "/temp~0307.htm") << "<html>";
  EXPECT_EQ(PreviewFilePath(dir, 3, 7), dir + "/temp~0307_1.htm");
  std::ofstream(dir + "/temp~0307_1.htm").close();
  EXPECT_EQ(PreviewFilePath(dir, 3, 7), dir + "/temp~0307_1.htm");
}

TEST_F(MailBodyTest, ADocumentWhoseFirstLineIsEmptyLoadsWhole) {
  std::string path = m_root + "/doc.htm";
  std::ofstream(path, std::ios::binary) << "\r\n<html>\r\n<body>caf\xe9</body>\r\n</html>\r\n";
  std::string text;
  ASSERT_TRUE(ReadMailDocument(path, text));
  EXPECT_EQ(text, "\r\n<html>\r\n<body>café</body>\r\n</html>");
  std::string missing;
  EXPECT_FALSE(ReadMailDocument(m_root + "/none.htm", missing));
}
