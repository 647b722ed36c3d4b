// The server's fixed texts: status pages byte for byte, the name escapes,
// the identity page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "TestRunFixture.h"
#include "authoring/testrun/engine/FixedPages.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi::testrun;

using testrun_test::NodeAccepts;
using testrun_test::PageScripts;

TEST(FixedPages, StatusPagesAreExact) {
  struct Case {
    int status;
    const char* line;
  } cases[] = {{404, "404 Not Found"},
               {400, "400 Bad Request"},
               {500, "500 Internal Server Error"},
               {501, "501 Not Implemented"}};
  // The whole body is compared, so a trailing newline or any other added byte fails the case. The
  // code and reason appear twice, in the title and in the heading.
  for (const auto& c : cases) {
    PageResult r = StatusPage(c.status);
    EXPECT_EQ(r.m_status, c.status);
    EXPECT_EQ(r.m_contentType, "text/html; charset=utf-8");
    EXPECT_EQ(r.m_message, std::string("<html><head><title>") + c.line +
                               "</title></head><body><h1>" + c.line + "</h1></body></html>");
  }
}

TEST(FixedPages, SurveyNamesAreEscapedForAddresses) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Test Survey", "Test%20Survey"},
               {"a\\b", "a%5Cb"},
               {"50%", "50%"},
               {"^&`{}|[]\"<>", "%5E%26%60%7B%7D%7C%5B%5D%22%3C%3E"},
               {"Caf\xC3\xA9", "Caf\xC3\xA9"}};
  // Percent signs and bytes outside ASCII pass through unchanged, so "50%" stays "50%" while a
  // space becomes %20 and a backslash %5C.
  for (const auto& c : cases) EXPECT_EQ(EscapeSurveyName(c.in), c.out) << c.in;
  // Here the hyphen is encoded too, and each UTF-8 byte separately: the two bytes of "é" give
  // %C3%A9.
  EXPECT_EQ(PercentEncodeAll("a b-\xC3\xA9"), "a%20b%2D%C3%A9");
  // The name goes in as given, so the caller escapes it first; S%20x is not escaped again.
  EXPECT_EQ(InterviewAddress("S%20x", 7), "NuvraExt.dll?Action=DoInterview&Survey=S%20x&Intvw=7");
}

TEST(FixedPages, TheIdentityPagePostsSetIdentityAndFallsBackAfterASecond) {
  std::string page = IdentityPage("My%20S", 12);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n<html>\r\n\t<head>\r\n", 0), 0u);
  // The already escaped name is encoded once more: the percent sign of My%20S becomes %25, giving
  // My%2520S, and one decoding returns My%20S. Ampersands are written as &amp; because the address
  // sits inside an attribute.
  EXPECT_NE(page.find("\t\t<meta http-equiv=\"refresh\" content=\"1; "
                      "url=NuvraExt.dll?Action=SetIdentity&amp;Survey="
                      "My%2520S&amp;Intvw=12&amp;nuvraidentity=false\" />\r\n"),
            std::string::npos);
  // An outside HTML parser reads it without a complaint.
  {
    nuvtest::CTempFolder folder;
    const std::string file = folder.Path() + "/identity.html";
    ASSERT_TRUE(platform::files::WriteFileAtomic(file, page));
    // With --noout the parsed page is not printed, and stderr joins the pipe, so whatever is read
    // counts as a complaint. A missing xmllint fails the test, unlike a missing node below.
    const std::string command = "xmllint --html --noout '" + file + "' 2>&1";
    std::string said;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
      EXPECT_EQ(pclose(pipe), 0) << said;
    }
    EXPECT_EQ(said, "");
  }
  for (const char* line :
       {"<input type=\"hidden\" name=\"Action\" value=\"SetIdentity\" />",
        "<input type=\"hidden\" name=\"Intvw\" value=\"12\" />",
        "name=\"nuvraidentity\" id=\"identity\"", "name=\"nuvraresolution\" id=\"resolution\"",
        "name=\"nuvracapabilities\" id=\"capabilities\"", "name=\"nuvratime\" id=\"time\"",
        "<script src=\"../Scripts/detection.js\"></script>"})
    EXPECT_NE(page.find(line), std::string::npos) << line;
  // The skip leaves the test at once, so the checks that need no node come before it.
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no node";
  nuvtest::CTempFolder temp;
  for (const auto& s : PageScripts(page)) EXPECT_TRUE(NodeAccepts(s, temp.Path())) << s;
}
