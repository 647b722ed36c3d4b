// The clean of the caption editor's document: fixed cases, and a seeded table
// of fragments compared with an outside oracle (Python's html.parser).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/testrun/htmledit/HtmlDocument.h"
#include "authoring/testrun/htmledit/HtmlText.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace duvodi::htmledit {
namespace {

struct SCleaned {
  std::string body, removed, message;
};

SCleaned Clean(const std::string& fragment) {
  cHtmlDocument document;
  SCleaned result;
  document.SetMessageSink([&](const std::string& text, const std::string& caption, bool) {
    result.message = caption + ": " + text;
  });
  document.GetBody(true)->SetInnerHTML(fragment);
  result.removed = document.CleanDocument();
  result.body = document.GetBody(false)->GetInnerHTML();
  return result;
}

TEST(HtmlClean, RulesOnFixedDocuments) {
  const struct {
    const char* fragment;
    const char* body;
    const char* removed;
  } cases[] = {
      // The last child is met first.
      {"<script>a()</script><DIV>x<blink>y</blink></DIV><SCRIPT>b()</SCRIPT>", "<DIV>xy</DIV>",
       " <SCRIPT> <blink>"},
      {"<TABLE><TR><TH>h</TH><TH>g</TH></TR><TR><TD>c</TD></TR></TABLE>",
       "<TABLE><TR><TD>c</TD></TR></TABLE>", " <TH>"},
      {"<B></B><I> </I><SPAN>&nbsp;</SPAN>", "<SPAN>&nbsp;</SPAN>", ""},
      {"<TABLE><TR></TR><TR><TD></TD></TR></TABLE>", "<TABLE><TR><TD></TD></TR></TABLE>", ""},
      {"<META http-equiv=refresh content=1><META name=x><STYLE>p{}</STYLE>",
       "<META name=\"x\"><STYLE>p{}</STYLE>", ""},
      {"<H1>Title</H1>", "<DIV><FONT size=\"6\"><B>Title</B></FONT></DIV>", ""},
      {"<H6>t</H6>", "<DIV><FONT size=\"1\"><B>t</B></FONT></DIV>", ""},
      {"<P>one</P>", "<DIV>&nbsp;</DIV><DIV>one</DIV><DIV>&nbsp;</DIV>", ""},
      {"<P>open<DIV>next</DIV>", "<DIV>&nbsp;</DIV><DIV>open</DIV><DIV>next</DIV>", ""},
      {"<DIV class=\"k\" onclick=\"go()\" id=\"i\">t</DIV>", "<DIV id=\"i\">t</DIV>", ""},
      {"", "<DIV></DIV>", ""},
      {"<iframe src=x>in</iframe>t", "t", " <IFRAME>"},
  };
  for (const auto& c : cases) {
    const SCleaned r = Clean(c.fragment);
    EXPECT_EQ(r.body, c.body) << c.fragment;
    EXPECT_EQ(r.removed, c.removed) << c.fragment;
  }
  EXPECT_EQ(Clean("<x-tag>a</x-tag>").message,
            "Unsupported Tags: The following tags have been removed as the Editor does not support "
            "them:\n <x-tag>");
  EXPECT_EQ(Clean("<B>b</B>").message, "");
}

TEST(HtmlClean, EnterTurnsParagraphsIntoLinesAndTheNextKeyDropsEmptyFonts) {
  cHtmlDocument document;
  document.GetBody(true)->SetInnerHTML(
      "<DIV><FONT size=3>a</FONT></DIV><P><FONT size=3></FONT></P>");
  document.OnEditorKeyUp(13);
  EXPECT_EQ(document.GetBody(false)->GetInnerHTML(),
            "<DIV><FONT size=\"3\">a</FONT></DIV><DIV><FONT size=\"3\"></FONT></DIV>");
  document.OnEditorKeyUp('A');
  EXPECT_EQ(document.GetBody(false)->GetInnerHTML(),
            "<DIV><FONT size=\"3\">a</FONT></DIV><DIV></DIV>");
}

TEST(HtmlClean, ImagePathsBecomeAbsoluteOnlyForALoadedAddress) {
  cHtmlDocument document;
  document.GetBody(true)->SetInnerHTML("<IMG src=\"pic.png\"><IMG src=\"http://h/x.png\">");
  document.FixImagePaths();
  EXPECT_EQ(document.GetBody(false)->GetInnerHTML(),
            "<IMG src=\"pic.png\"><IMG src=\"http://h/x.png\">");
  document.SetUrl("file:///work/q/page.htm");
  document.FixImagePaths();
  EXPECT_EQ(document.GetBody(false)->GetInnerHTML(),
            "<IMG src=\"file:///work/q/pic.png\"><IMG src=\"http://h/x.png\">");
}

// Fragments made of the pieces captions are pasted with, nested at random.
std::string RandomFragment(std::mt19937& random, int depth) {
  static const std::vector<std::string> texts = {
      "plain",          "caf\xC3\xA9 cr\xC3\xA8me", "&amp; &lt;x&gt;",
      "&nbsp;",         "&eacute;t&eacute;",        "\xE2\x82\xAC 5",
      "&#233;&#x20AC;", "\xE4\xB8\xAD\xE6\x96\x87", " ",
      "a&quot;b"};
  static const std::vector<std::pair<std::string, std::string>> wrappers = {
      {"<FONT face=Arial color=#ff0000>", "</FONT>"},
      {"<font size=\"3\">", "</font>"},
      {"<SPAN style=\"color:blue\">", "</SPAN>"},
      {"<span class=\"k\" onclick=\"x()\">", "</span>"},
      {"<B>", "</B>"},
      {"<i>", "</i>"},
      {"<U>", "</U>"},
      {"<STRONG>", "</STRONG>"},
      {"<EM>", "</EM>"},
      {"<DIV>", "</DIV>"},
      {"<div align=\"center\">", "</div>"},
      {"<P>", "</P>"},
      {"<H1>", "</H1>"},
      {"<h3>", "</h3>"},
      {"<A href=\"about:blank#top\">", "</A>"},
      {"<a href=\"about:page.htm\">", "</a>"},
      {"<CENTER>", "</CENTER>"},
      {"<blink>", "</blink>"},
      {"<LABEL>", "</LABEL>"},
      {"<UL><LI>", "</LI></UL>"},
      {"<NOBR>", "</NOBR>"},
  };
  static const std::vector<std::string> leaves = {
      "<BR>",
      "<br/>",
      "<IMG src=\"images/pic.png\" border=0>",
      "<img src=\"about:logo.gif\">",
      "<HR>",
      "<SCRIPT>run()</SCRIPT>",
      "<select><option>o</option></select>",
      "<TABLE border=1><TR><TD colspan=2>merged</TD></TR><TR><TD>a</TD><TD>b</TD></TR></TABLE>",
      "<TABLE><TR><TH>head</TH></TR><TR><TD>c</TD></TR></TABLE>",
      "<TABLE><TR></TR><TR><TD></TD><TD><B></B></TD></TR></TABLE>",
      "<META http-equiv=\"Refresh\" content=\"0\">",
      "<STYLE>.k{color:red}</STYLE>",
      "<!-- note -->",
      "<B></B>",
      "<SPAN> </SPAN>",
      "<P></P>",
      "<OBJECT><PARAM name=a value=b></OBJECT>",
      "<x-widget data=\"1\">w</x-widget>",
  };
  std::string out;
  const int parts = 1 + static_cast<int>(random() % 3);
  for (int i = 0; i < parts; ++i) {
    const auto pick = random() % 10;
    if (pick < 4 || depth >= 4) {
      out += texts[random() % texts.size()];
    } else if (pick < 6) {
      out += leaves[random() % leaves.size()];
    } else {
      const auto& w = wrappers[random() % wrappers.size()];
      out += w.first + RandomFragment(random, depth + 1) + w.second;
    }
  }
  return out;
}

TEST(HtmlClean, SeededFragmentsEqualTheOutsideOracle) {
  const std::string oracle = nuvtest::TestDir() + "clean_oracle.py";
  if (!platform::files::FileExists(oracle) ||
      std::system("python3 -c 'import html.parser' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3 or the oracle script is not found (run through CTest)";
  std::mt19937 random(7411);
  std::string cases;
  for (int n = 0; n < 400; ++n) {
    const std::string fragment = RandomFragment(random, 0);
    const SCleaned r = Clean(fragment);
    cases += fragment + "\n\x1f\n" + r.body + "\n\x1f\n" + r.removed + "\n\x1e\n";
  }
  nuvtest::CTempFolder folder;
  const std::string file = folder.File("cases.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, cases));
  const std::string output = folder.File("mismatches.txt");
  const int status =
      std::system(("python3 '" + oracle + "' '" + file + "' > '" + output + "'").c_str());
  std::string mismatches;
  platform::files::ReadFile(output, mismatches);
  EXPECT_EQ(status, 0) << mismatches;
}

TEST(HtmlClean, CleanedTextSetIntoTheViewReadsBackUnchanged) {
  auto repeat = [](std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
  };
  // Found by the fuzzer: a script's end tag cut off by the end of the input
  // was kept as script text, which closes the script when read back; past
  // the nesting cap an element's own end tag closed one of its ancestors.
  const std::string deep = repeat("<div>", 300);
  for (const std::string& fragment :
       {std::string("<TH><script></script"), std::string("<TH><script>a</script/"),
        std::string("<TH><script></script a=\"</script>"), deep + "x" + repeat("</div>", 300),
        deep + "<b>a</b>b<i>c</div>d", deep + "<span>a<span>b</span>c</span>d</div>e",
        repeat("<table><tr><td>", 120) + "x" + repeat("</td></tr></table>", 60) + "y",
        repeat("<b>", 260) + "<b><i><u>x</i>y</b>z"}) {
    const std::string cleaned = Clean(fragment).body;
    cHtmlDocument view;
    view.GetBody(true)->SetInnerHTML(cleaned);
    EXPECT_EQ(view.GetBody(false)->GetInnerHTML(), cleaned) << fragment;
  }
  std::mt19937 random(2026);
  for (int n = 0; n < 200; ++n) {
    const std::string fragment = RandomFragment(random, 0);
    const std::string cleaned = Clean(fragment).body;
    // Set as text, and as the ASCII stream the document is loaded from.
    cHtmlDocument view;
    view.GetBody(true)->SetInnerHTML(cleaned);
    EXPECT_EQ(view.GetBody(false)->GetInnerHTML(), cleaned) << fragment;
    view.GetBody(false)->SetInnerHTML(ToAsciiEntities(cleaned));
    EXPECT_EQ(view.GetBody(false)->GetInnerHTML(), cleaned) << fragment;
  }
}

}  // namespace
}  // namespace duvodi::htmledit
