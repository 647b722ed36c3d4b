// The defaults the settings name in a question library: a new screen group
// takes the default generation template, a new questionnaire (File > New)
// the default web template; every other setting leaves the built-in defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "authoring/library/DBLibrary.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/files/Files.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::testing::CAppScope;

namespace {

// Starts each test with a library holding one template of each kind, whose values differ from the
// built-in ones, so a result tells where it came from. The folder is declared before the app and
// so outlives it.
class DefaultTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    library = folder.File("local.bib");
    {
      // The inner scope destroys the library object before the application starts and before the
      // settings name the file.
      CDBLibrary database(library);
      ASSERT_TRUE(database.Create()) << database.GetLastError();
      CGenerationSettings paper;
      paper.SetTemplateName("Papier seul");
      paper.SetInternetScreens(false);
      paper.SetWindowsScreens(false);
      paper.SetPaperScreens(true);
      ASSERT_TRUE(database.SaveGenerationSettingsTemplate(paper)) << database.GetLastError();
      generation = paper.GetID();
      CInternetOptions web;
      web.Name = "Panel";
      web.CookieDays = 7;
      ASSERT_TRUE(database.SaveInternetTemplate(web)) << database.GetLastError();
      internet = web.TemplateId;
      // A new questionnaire is later expected to carry TemplateId 0; that check tells something
      // only if the record's own id is not 0.
      ASSERT_NE(internet, 0);
    }
    ASSERT_TRUE(app->InitInstance());
    duvodi::CIniFile().SetLibraryPath(library);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp has skipped, and then the application was not
    // started.
    if (!nuvtest::HasDisplay()) return;
    duvodi::CIniFile ini;
    // Settings outlast the CIniFile object that writes them, so they are blanked here, or a later
    // test would find a library whose folder is gone.
    ini.SetLibraryPath("");
    ini.SetDefaultTemplates("");
    ini.SetDefaultInternet("");
    wxWindow* frame = app->GetMainFrame();
    app->ExitInstance();
    if (frame) frame->Destroy();
  }

  nuvtest::CTempFolder folder;
  std::string library;
  std::int32_t generation = 0, internet = 0;
  CAppScope app;
};

}  // namespace

// A setting reads as place=id, with blanks around either part ignored. Place 1 is the library set
// in SetUp. Only the first item counts: "2=1;1=5" looks at place 2, finds no library there and
// does not go on to the 1=5 behind it.
TEST_F(DefaultTemplatesTest, OnlyAWellFormedSettingNamingARecordGivesItsTemplate) {
  const std::string g = std::to_string(generation), w = std::to_string(internet);
  struct Case {
    std::string templates, internet;
    bool applied;
  } cases[] = {
      {"", "", false},
      {"1=" + g, "1=" + w, true},
      {"1=" + g + ";2=1", "1=" + w + ";2=1", true},  // the first item only
      {" 1 = " + g + " ", " 1 = " + w + " ", true},
      {"2=" + g, "2=" + w, false},                    // no global library set
      {"3=" + g, "3=" + w, false},
      {"1=" + g + "=1", "1=" + w + "=1", false},
      {"1", "1", false},
      {"1=x", "1=x", false},
      {"1=99999", "1=99999", false},                  // no such record
      {"2=1;1=" + g, "2=1;1=" + w, false},
  };
  // Each round queues a No for the question that the next File > New asks. The first New has
  // nothing to ask about, and the last answer goes to the New after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.templates + "\"");
    duvodi::CIniFile ini;
    ini.SetDefaultTemplates(c.templates);
    ini.SetDefaultInternet(c.internet);
    // File > New: the web template, then a screen group of the new questionnaire.
    ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*app->GetMainFrame(), platform::ui::WxId(platform::ui::ID_FILE_NEW)));
    CQuestionnaire& q = *app->GetMainQuestionnaire();
    EXPECT_EQ(q.GetInternetOptions().CookieDays, c.applied ? 7 : 30);
    EXPECT_EQ(q.GetInternetOptions().Name, c.applied ? "Panel" : "");
    EXPECT_EQ(q.GetInternetOptions().TemplateId, 0) << "the library's record is never the questionnaire's";
    EXPECT_EQ(q.GetLanguageCount(), 1);
    const int index = app->AddScreenGroup();
    ASSERT_GE(index, 0);
    const CScreenGroup& group = q.GetScreenGroup(index);
    EXPECT_EQ(group.GetName(), c.applied ? "Papier seul" : "Ecrans");
    // The record turns all three outputs round: paper alone when it is applied, internet and
    // Windows without paper otherwise.
    EXPECT_EQ(group.GetGenerationSettings().IsInternetScreens(), !c.applied);
    EXPECT_EQ(group.GetGenerationSettings().IsWindowsScreens(), !c.applied);
    EXPECT_EQ(group.GetGenerationSettings().IsPaperScreens(), c.applied);
    // The group changed the questionnaire: the next New asks first.
    nuvtest::Prompter().AnswerMessage(IDNO, "Enregistrer les modifications");
  }
  // A library file that is no database gives the defaults.
  ASSERT_TRUE(platform::files::WriteFileAtomic(library, "not a library"));
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*app->GetMainFrame(), platform::ui::WxId(platform::ui::ID_FILE_NEW)));
  EXPECT_EQ(app->GetMainQuestionnaire()->GetInternetOptions().CookieDays, 30);
  const int index = app->AddScreenGroup();
  EXPECT_EQ(app->GetMainQuestionnaire()->GetScreenGroup(index).GetName(), "Ecrans");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The group just added counts as an unsaved change and no answer is left in the queue, so the
  // flags are reset before TearDown ends the application.
  app->GetDocument().Flags() = duvodi::CModifiedFlags();
}
