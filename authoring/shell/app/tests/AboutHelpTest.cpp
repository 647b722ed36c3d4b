// The About box and the help requests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <wx/stattext.h>

#include <clocale>
#include <ctime>
#include <string>
#include <vector>

#include "authoring/settings/VersionInfo.h"
#include "authoring/shell/frame/AboutDlg.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::testing::CAppScope;

namespace {

// Version information of a file dated 4 March 2021, noon local time.
duvodi::CVersionInfo MakeVersion(const std::string& file) {
  std::tm date{};
  // tm_year counts from 1900 and tm_mon from 0, so 121 and 2 give March 2021.
  date.tm_year = 121;
  date.tm_mon = 2;
  date.tm_mday = 4;
  date.tm_hour = 12;
  // -1 lets mktime work out whether summer time applies, so the hour stays noon in whatever zone
  // the test runs.
  date.tm_isdst = -1;
  const std::time_t when = std::mktime(&date);
  utimbuf times{when, when};
  // EXPECT rather than ASSERT here and below: a fatal assertion returns without a value, which a
  // function with a result cannot do.
  EXPECT_EQ(::utime(file.c_str(), &times), 0);
  duvodi::CVersionResource resource;
  resource.fixed.dwSignature = duvodi::CFixedFileInfo::kSignature;
  // The pair spells the same eight hex digits as the block in the string keys below, 040c04e4.
  resource.translations.push_back({0x040c, 0x04e4});
  resource.strings["\\StringFileInfo\\040c04e4\\ProductName"] = "Nuvra Duvodi";
  resource.strings["\\StringFileInfo\\040c04e4\\FileVersion"] = "7.2.0.15";
  resource.strings["\\StringFileInfo\\040c04e4\\LegalCopyRight"] = "Copyright (C) Quorlen";
  duvodi::CVersionInfo info;
  EXPECT_TRUE(info.Read(file, resource));
  return info;
}

}  // namespace

TEST(AboutBox, TextsComeFromTheVersionInformation) {
  nuvtest::CTempFolder folder;
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("Duvodi"), "program"));
  // Copied into a string because the next setlocale call may overwrite the text that the returned
  // pointer leads to.
  const std::string previous = std::setlocale(LC_TIME, nullptr);
  // The expected date has the C locale's month/day/year order; under another locale 4 March could
  // come out as 04/03/2021.
  std::setlocale(LC_TIME, "C");
  const duvodi::CAboutTexts texts = duvodi::CAboutDlg::MakeTexts(MakeVersion(folder.File("Duvodi")));
  std::setlocale(LC_TIME, previous.c_str());
  EXPECT_EQ(texts.m_product, "Nuvra Duvodi 7.2.0.15");
  EXPECT_EQ(texts.m_copyright, "Copyright (C) Quorlen");
  EXPECT_EQ(texts.m_date, "03/04/21");

  // Without a file date the date stays empty.
  duvodi::CVersionInfo none;
  EXPECT_EQ(duvodi::CAboutDlg::MakeTexts(none).m_date, "");
  // Product name and version are joined by one space, which is all that remains when both are
  // empty.
  EXPECT_EQ(duvodi::CAboutDlg::MakeTexts(none).m_product, " ");
}

TEST(AboutBox, TheAboutCommandShowsTheThreeTextsAndEnterClosesIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CAppScope app;
  app->InitApplicationState();
  std::vector<std::string> shown;
  std::string caption;
  bool closedByEnter = false;
  // The answer is set up before the command because the box is modal: OnAppAbout comes back only
  // after the lambda has closed it. The locals captured by reference are still alive then.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        // A failed ASSERT leaves only the lambda, not the test; closedByEnter then stays false and
        // the check after the command fails.
        ASSERT_TRUE(user.Ready());
        caption = window.Title();
        for (int id : {duvodi::CAboutDlg::IDC_PRODUCT, duvodi::CAboutDlg::IDC_COPYRIGHT, duvodi::CAboutDlg::IDC_DATE}) {
          auto* text = user.Dialog().Item<wxStaticText>(id);
          // A missing control adds a marker instead of nothing, so the texts keep their places in
          // the comparison.
          shown.push_back(text ? std::string(text->GetLabel().utf8_str()) : "<none>");
        }
        EXPECT_EQ(user.FocusId(), IDOK);
        user.Key(WXK_RETURN);
        closedByEnter = user.WaitClosed();
      },
      duvodi::CAboutDlg::IDD);
  app->OnAppAbout();
  EXPECT_TRUE(closedByEnter);
  EXPECT_EQ(caption, "A propos de Duvodi");
  // The expected texts come from the application's own version information, so the test holds for
  // whatever version is running.
  const duvodi::CAboutTexts expected = duvodi::CAboutDlg::MakeTexts(app->GetVersionInfo());
  EXPECT_EQ(shown, (std::vector<std::string>{expected.m_product, expected.m_copyright, expected.m_date}));
  EXPECT_FALSE(expected.m_date.empty());
  // rfind from position 0 can match only at the start: it gives 0 when the text begins with the
  // product name and a space, npos otherwise.
  EXPECT_EQ(expected.m_product.rfind(app->GetVersionInfo().GetProductName() + " ", 0), 0u);
}

// Gives each test a help folder with no pages in it and puts a recorder in place of the browser,
// so a request is judged by the URLs it would have opened.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's strings, as its start loads them: the messages are
    // compared by their text, whichever tests ran before.
    duvodi::CDesignApp::InitInstanceCore();
    app->SetHelpFolder(folder.Path());
    app->m_openBrowser = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }
  void WritePage(const std::string& name) { ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File(name), "<html/>")); }
  std::string Url(const std::string& name) const { return "file://" + folder.File(name); }

  // Declared before the application, so the folder is still there while the application is being
  // destroyed.
  nuvtest::CTempFolder folder;
  CAppScope app;
  std::vector<std::string> opened;
};

TEST_F(HelpTest, WithoutTheHelpPagesTheCommandSaysSoAndContextRequestsDoNothing) {
  nuvtest::Prompter().AnswerMessage(IDOK, "L'aide de Duvodi n'est pas installée.");
  app->ShowHelp();
  // No answer left over means that the message did come up.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  app->WinHelp(5, 1);
  app->WinHelp(0, 11);
  EXPECT_TRUE(opened.empty());
  // The one message is that of ShowHelp; the two WinHelp calls added none.
  EXPECT_EQ(nuvtest::Prompter().History().size(), 1u);
}

TEST_F(HelpTest, RequestsOpenTheirPageInTheBrowser) {
  WritePage("index.html");
  WritePage("868933.html");  // context 5
  struct Case {
    unsigned long data;
    unsigned command;
    std::vector<std::string> pages;
  };
  // Context 5 has its own page, context 6 has none here and falls back to the index, command 11
  // opens the index, and command 2 opens nothing even though context 5 has a page.
  for (const Case& c : {Case{5, 1, {"868933.html"}}, Case{6, 1, {"index.html"}}, Case{0, 11, {"index.html"}},
                        Case{5, 2, {}}}) {
    opened.clear();
    app->WinHelp(c.data, c.command);
    std::vector<std::string> expected;
    for (const std::string& page : c.pages) expected.push_back(Url(page));
    EXPECT_EQ(opened, expected) << c.data << "/" << c.command;
  }
  opened.clear();
  app->ShowHelp();
  EXPECT_EQ(opened, std::vector<std::string>{Url("index.html")});
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
}
