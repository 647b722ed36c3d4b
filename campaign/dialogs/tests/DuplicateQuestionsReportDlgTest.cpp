// The duplicate-questions report before a save: its buttons' answers, and
// Open in Browser writing numbered files named after the campaign.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "campaign/dialogs/DuplicateQuestionsReportDlg.h"
#include "campaign/shell/FileUtils.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using tide::CDuplicateQuestionsReportDlg;

TEST(DuplicateQuestionsReportDlg, TheButtonsAnswerAndOpenInBrowserWritesNumberedFiles) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // XDG_CACHE_HOME points into this temporary folder until the end of the test, so the reports do
  // not land in the user's own cache.
  nuvtest::CTempFolder folder;
  ::setenv("XDG_CACHE_HOME", folder.File("cache").c_str(), 1);
  struct SCase {
    const char* campaignName;
    int button;
    int opens;
    std::vector<std::string> files;
  };
  // The first name shows the cleaning of file names: the quotes, angle brackets and bar are
  // dropped, leaving "Coffee 2026 final". An empty name becomes "Unknown". Numbering starts at 1
  // and goes up with each opening.
  const std::vector<SCase> cases{
      {"Coffee \"2026\" <final>|", IDOK, 2,
       {"Campaign 'Coffee 2026 final' Duplicate Questions Report - 1.htm",
        "Campaign 'Coffee 2026 final' Duplicate Questions Report - 2.htm"}},
      {"", IDCANCEL, 1, {"Campaign 'Unknown' Duplicate Questions Report - 1.htm"}},
      {"Tea", IDCANCEL, 0, {}},
  };
  for (const SCase& c : cases) {
    CDuplicateQuestionsReportDlg dialog(nullptr, c.campaignName);
    dialog.SetReportHtml("<p>AGE twice</p>");
    std::vector<std::string> opened;
    // Replaces the opener, so no browser starts; the paths are recorded in click order and success
    // is reported.
    dialog.openFile = [&](std::string&, const std::string& path) {
      opened.push_back(path);
      return true;
    };
    // The answer must be registered before DoModal, which returns only once the dialog is closed.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          if (c.button == IDOK) {
            nuvtest::PumpRounds(20);  // the page drawn
            nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-duplicate-questions-dialog");
          }
          // Opening the report leaves the dialog up, so the button can be pressed twice before the
          // closing button.
          for (int i = 0; i < c.opens; ++i) ASSERT_TRUE(user.Click(CDuplicateQuestionsReportDlg::IDC_OPEN_IN_BROWSER));
          ASSERT_TRUE(user.Click(c.button));
          EXPECT_TRUE(user.WaitClosed());
        },
        CDuplicateQuestionsReportDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), c.button) << c.campaignName;
    std::vector<std::string> expected;
    // The folder is asked for while XDG_CACHE_HOME is still set, since the paths must equal those
    // the dialog used.
    for (const std::string& file : c.files) expected.push_back(tide::ReportPagesFolder() + file);
    EXPECT_EQ(opened, expected) << c.campaignName;
    for (const std::string& path : expected) {
      std::string page;
      ASSERT_TRUE(platform::files::ReadFile(path, page)) << path;
      EXPECT_EQ(page, "<p>AGE twice</p>");
    }
  }
  ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
