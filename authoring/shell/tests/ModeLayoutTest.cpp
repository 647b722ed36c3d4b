// Start-up with the main window, opening into the mode layouts, and the
// window finders.
#include <gtest/gtest.h>
#include <wx/debug.h>

#include <cstdio>
#include <string>

#include "authoring/shell/ChildFrameSDI.h"
#include "authoring/shell/ImageContainer.h"
#include "authoring/shell/MainFrame.h"
#include "authoring/shell/QuestionnaireDocument.h"
#include "authoring/shell/RecentFiles.h"
#include "authoring/shell/SampleQuestionnaire.h"
#include "authoring/shell/tests/AppScope.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::testing::CAppScope;

namespace {

// A failed check inside the windows is told, not shown as a box that would
// wait for a click.
void TellAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                const wxString& message) {
  std::fprintf(stderr, "wx check failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
               function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
}

}  // namespace

// Each test gets a freshly started application and a sample questionnaire saved in a temporary
// folder. The application is a member, so it outlives TearDown, which closes the main window and
// leaves the start-up state.
class ModeLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // Set before the application starts, so that checks which fail while the main window is being
    // built are printed too.
    previousAssert = wxSetAssertHandler(TellAssert);
    sample = folder.File("cafe.qex");
    ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->GetMainFrame(), nullptr);
  }
  void TearDown() override {
    // SetUp stopped at the same test, so there is neither a started application nor a handler to
    // restore.
    if (!nuvtest::HasDisplay()) return;
    // The frame is fetched before ExitInstance and destroyed after it, so the pointer is at hand
    // whatever the application forgets on the way out.
    wxWindow* frame = app->GetMainFrame();
    app->ExitInstance();
    if (frame) frame->Destroy();
    // Put back last, so that checks failing while the windows close still go to the error output.
    wxSetAssertHandler(previousAssert);
  }

  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  wxAssertHandler_t previousAssert = nullptr;
};

TEST_F(ModeLayoutTest, StartUpWithoutAFileShowsANewQuestionnaireInQuestionMode) {
  EXPECT_TRUE(app->GetDocument().IsOpen());
  EXPECT_EQ(app->GetMode(), 0);
  ASSERT_NE(app->GetDesignFrame(), nullptr);
  EXPECT_NE(app->GetLeftView(false), nullptr);
  EXPECT_NE(app->GetRightView(), nullptr);
  EXPECT_FALSE(app->GetMainFrame()->IsPaneBarShown());
}

TEST_F(ModeLayoutTest, OpeningShowsTheQuestionnaireAndAddsItToTheRecentFiles) {
  // Something is kept on purpose before opening, to show that opening another questionnaire drops
  // it.
  app->SetKeptInterview(std::make_unique<std::string>("kept"));
  const duvodi::CImageContainer* before = app->GetAppImageContainer();
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  EXPECT_EQ(app->GetKeptInterview(), nullptr);
  ASSERT_NE(app->GetAppImageContainer(), nullptr);
  // The old pointer is only compared, never followed, as the container it named may be gone by
  // now.
  EXPECT_NE(app->GetAppImageContainer(), before);
  EXPECT_EQ(app->GetAppImageContainer()->GetQuestionnaire(), app->GetMainQuestionnaire());
  EXPECT_EQ(app->GetRecentFiles().GetPath(0), sample);
  EXPECT_EQ(app->GetCurrentQuestionnaire(), app->GetMainQuestionnaire());
  ASSERT_NE(app->GetDesignFrame(), nullptr);
  EXPECT_NE(app->GetLeftView(false), nullptr);

  // A file that cannot be read: the open fails and says why.
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(app->OpenQuestionnaire(folder.File("missing.qex"), false));
  // No answer left over means that the message box really came up and took the one prepared above.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(ModeLayoutTest, ScreenModeReplacesTheQuestionnaireWindowByThePanes) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  app->GetDocument().SwitchMode(2);
  // The document's mode is switched first and the layout follows; the panes then work on the
  // working copy, no longer on the main questionnaire.
  app->ShowScreenMode(-1, {});
  EXPECT_EQ(app->GetDesignFrame(), nullptr);
  EXPECT_EQ(app->GetLeftView(false), nullptr);
  EXPECT_EQ(app->GetRightView(), nullptr);
  EXPECT_TRUE(app->GetMainFrame()->IsPaneBarShown());
  EXPECT_EQ(app->GetAppImageContainer()->GetQuestionnaire(), app->GetWorkingCopy());
  EXPECT_EQ(app->GetCurrentQuestionnaire(), app->GetWorkingCopy());

  // Asked for the tree with create, the questionnaire window comes back.
  app->GetDocument().SwitchMode(0);
  // The argument asks for the view to be made when there is none. In the calls with false above, a
  // missing view gives null.
  EXPECT_NE(app->GetLeftView(true), nullptr);
  EXPECT_NE(app->GetDesignFrame(), nullptr);
  EXPECT_FALSE(app->GetMainFrame()->IsPaneBarShown());
}

TEST_F(ModeLayoutTest, RecentFileCommandsOpenTheirFile) {
  duvodi::CRecentFiles& recent = app->GetRecentFiles();
  while (recent.GetFileCount() > 0) recent.RemoveFileFromHistory(0);
  // The list was emptied just before, so the sample is its only entry and the first recent-file
  // command must open it.
  recent.Add(sample);
  EXPECT_TRUE(platform::ui::SendCommand(*app->GetMainFrame(), platform::ui::ID_FILE_MRU_FILE1));
  EXPECT_EQ(app->GetDocument().GetFilePath(), sample);

  // An entry whose file is gone leaves the list.
  const std::string gone = folder.File("gone.qex");
  // The newest entry goes to the front: the missing file is at 0 and the sample at 1. Once the
  // missing one is dropped, the sample is back at 0 and alone.
  app->GetRecentFiles().Add(gone);
  nuvtest::Prompter().AnswerMessage(IDOK);
  app->OnOpenRecentFile(0);
  EXPECT_EQ(app->GetRecentFiles().GetPath(0), sample);
  EXPECT_EQ(app->GetRecentFiles().GetFileCount(), 1);
}

TEST_F(ModeLayoutTest, TheWorkingCopyFollowsTheCurrentLanguage) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  // Set once on the application, the language must reach both questionnaires; a copy left in
  // another language would show other texts than the main one.
  app->SetCurrentLanguage(0x0409);
  EXPECT_EQ(app->GetMainQuestionnaire()->GetCurrentLanguage(), 0x0409u);
  EXPECT_EQ(app->GetWorkingCopy()->GetCurrentLanguage(), 0x0409u);
}
