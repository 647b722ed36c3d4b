// The report page frame: tidy reads it as HTML5 without errors, and the
// download link gives the table as comma-separated text, formulas defused.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "campaign/reconcile/ReportPage.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// The shell's own lookup decides: its exit status is zero only when the name resolves, and its
// output is thrown away so that the test log stays readable.
bool HasCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns what the command wrote to its standard output; error text is included only if the
// command redirects it, as both callers do with 2>&1. The status is the exit code, or -1 when the
// pipe did not open or the command did not exit normally.
std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // Closing waits for the command and yields its wait status, so the output is read to its end
  // first.
  int rc = ::pclose(pipe);
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The cells are chosen for the download test: quotes, markup, a leading equals or at sign,
// surrounding blanks, and texts that only resemble numbers. The first header cell spans two
// columns.
std::string SamplePage(bool pageable) {
  using tide::ReportCell;
  std::string header = "<tr>" + ReportCell("Campaign \"Question\"", "header", true, 2) +
                       ReportCell("Reason", "header", true) + "</tr>\r\n";
  header += "<tr>" + ReportCell("Shortcut", "h") + ReportCell("ID", "h") +
            ReportCell("=why", "h") + "</tr>\r\n";
  std::string body;
  struct Row {
    const char *a, *b, *c;
  } rows[] = {{"Q1", "-0.5", "=HYPERLINK(\"x\")"},
              {" +33 1 ", "12", "@SUM(A1)"},
              {"-", "-3.", "a \"quoted\" <b>"}};
  for (const Row& r : rows)
    body += "<tr>" + ReportCell(r.a, "shortcut") + ReportCell(r.b, "id") +
            ReportCell(r.c, "reason") + "</tr>\r\n";
  return tide::BuildReportPage("Report <of> \"wave\"",
                               tide::ReportSection("Broken matchings", header, body, pageable));
}

}  // namespace

TEST(ReportPage, FrameHoldsTheResources) {
  EXPECT_EQ(tide::LoadReportResourceText(292).substr(0, 3), "/*!");
  EXPECT_NE(tide::LoadReportResourceText(293).find("datatableToCSVLink"), std::string::npos);
  EXPECT_NE(tide::LoadReportResourceText(294).find("dataTables_paginate"), std::string::npos);
  const std::string page = SamplePage(false);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<h1 class=\"title\">Report &lt;of&gt; &quot;wave&quot;</h1>"),
            std::string::npos);
  // The closing tags with their tab and line ends are exactly 19 characters, so nothing may follow
  // them.
  EXPECT_EQ(page.substr(page.size() - 19), "\t</body>\r\n</html>\r\n");
}

TEST(ReportPage, TidyFindsNoError) {
  if (!HasCommand("tidy")) GTEST_SKIP() << "tidy is not installed";
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("page.html");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, SamplePage(true)));
  int status = 0;
  std::string out = RunCommand("tidy -q -e '" + path + "' 2>&1", status);
  EXPECT_LT(status, 2) << out;  // 1: warnings only
}

TEST(ReportPage, DownloadGivesCommaSeparatedTextWithFormulasDefused) {
  if (!HasCommand("node") || !platform::files::FolderExists("/usr/share/nodejs/jsdom"))
    GTEST_SKIP() << "node with jsdom is not installed";
  nuvtest::CTempFolder folder;
  // The spanning header cell fills its second column with an empty field. Plain numbers such as
  // -0.5 and 12 stay bare, while "-" and "-3." are quoted and get an apostrophe in front, as
  // "=why" does. " +33 1 " loses its outer blanks first, and inner quotes are doubled.
  const std::string expected =
      "\"Campaign \"\"Question\"\"\",,\"Reason\"\n"
      "\"Shortcut\",\"ID\",\"'=why\"\n"
      "\"Q1\",-0.5,\"'=HYPERLINK(\"\"x\"\")\"\n"
      "\"'+33 1\",12,\"'@SUM(A1)\"\n"
      "\"'-\",\"'-3.\",\"a \"\"quoted\"\" <b>\"";
  // Paging must not change the download: both pages are held to the same text.
  for (bool pageable : {false, true}) {
    const std::string path = folder.File(pageable ? "paged.html" : "plain.html");
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, SamplePage(pageable)));
    int status = 0;
    std::string out = RunCommand("NODE_PATH=/usr/share/nodejs node '" + nuvtest::TestDir() + "csv-download.js" +
                              "' '" + path + "' 1 2>&1",
                          status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, expected) << (pageable ? "pageable" : "plain");
  }
}
