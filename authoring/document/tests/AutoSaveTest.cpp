// The automatic save and its recovery after a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "DocumentTestUtil.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/AutoSave.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {

// Uses two folders: m_data becomes the user's data folder through the environment variable,
// m_folder holds the survey. Keeping them apart lets a test place a file outside the
// automatic-save folder.
class AutoSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", m_data.Path().c_str(), 1);
    // This setting holds the list of automatic saves, one path per line; clearing it keeps one
    // test's entries out of the exact comparisons of the next.
    CIniFile().SetAutoSavePath("");
    ASSERT_TRUE(test::WriteSample(m_folder.File("survey.qex")));
    ASSERT_TRUE(m_document.OpenQuestionnaire(m_folder.File("survey.qex"), true));
  }
  void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
  nuvtest::CTempFolder m_data;
  nuvtest::CTempFolder m_folder;
  CQuestionnaireDocument m_document;
};

}  // namespace

TEST_F(AutoSave, WritesAPrivateFileWithAnUnpredictableNameOnlyWhenDue) {
  CAutoSave autoSave;
  // The interval is in minutes and the clock in seconds: started at 0 with 5 minutes, a save is
  // due from 5 * 60 = 300, so 299 is refused and 300 accepted. An unchanged document or an
  // interval of 0 prevents it even at 600.
  autoSave.Start(0);
  EXPECT_FALSE(autoSave.SaveIfDue(m_document, 5, 600));  // nothing changed
  test::EditCaption(m_document, 1, "changé");
  EXPECT_FALSE(autoSave.SaveIfDue(m_document, 5, 299));  // not yet
  EXPECT_FALSE(autoSave.SaveIfDue(m_document, 0, 600));  // switched off
  ASSERT_TRUE(autoSave.SaveIfDue(m_document, 5, 300));
  EXPECT_FALSE(m_document.Flags().m_changedSinceAutoSave);
  const std::string path = autoSave.Path();
  // rfind with position 0 tests only the start of the string, so these two lines check that the
  // file lies in the save folder and that folder under the user's data folder.
  EXPECT_EQ(path.rfind(CAutoSave::Folder(), 0), 0u);
  EXPECT_EQ(CAutoSave::Folder().rfind(m_data.Path(), 0), 0u);
  EXPECT_NE(std::filesystem::path(path).filename().string(), "autosave-.qex");
  const auto perms = std::filesystem::status(CAutoSave::Folder()).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  EXPECT_EQ(CAutoSave::Entries(), std::vector<std::string>{path});
  CQuestionnaireDocument recovered;
  ASSERT_TRUE(recovered.OpenQuestionnaire(path, true));
  EXPECT_TRUE(test::SameContent(*recovered.GetMainQuestionnaire(), *m_document.GetMainQuestionnaire()));
}

TEST_F(AutoSave, TwoInstancesKeepTheirOwnEntriesAndANormalEndRemovesOnlyItsOwn) {
  // Held by pointer so that the test can end this instance early, while `second` lives on.
  auto first = std::make_unique<CAutoSave>();
  CAutoSave second;
  test::EditCaption(m_document, 1, "un");
  ASSERT_TRUE(first->SaveIfDue(m_document, 1, 60));
  // The first save cleared the document's changed-since-save flag, so without another edit the
  // second instance would find nothing to save.
  test::EditCaption(m_document, 1, "deux");
  ASSERT_TRUE(second.SaveIfDue(m_document, 1, 60));
  EXPECT_NE(first->Path(), second.Path());
  EXPECT_EQ(CAutoSave::Entries().size(), 2u);
  const std::string firstPath = first->Path();
  first.reset();
  EXPECT_EQ(CAutoSave::Entries(), std::vector<std::string>{second.Path()});
  EXPECT_FALSE(platform::files::PathExists(firstPath));
}

TEST_F(AutoSave, RecoversOnlyAFileWhoseOwnerEndedAndThatLiesInTheUsersFolder) {
  CAutoSave crashed;
  CAutoSave running;
  test::EditCaption(m_document, 1, "a");
  ASSERT_TRUE(crashed.SaveIfDue(m_document, 1, 60));
  test::EditCaption(m_document, 1, "b");
  ASSERT_TRUE(running.SaveIfDue(m_document, 1, 60));
  // A path planted in the profile, outside the user's automatic-save folder.
  const std::string planted = m_folder.File("planted.qex");
  ASSERT_TRUE(platform::files::WriteFileAtomic(planted, "x"));
  auto entries = CAutoSave::Entries();
  // Put at the front, so that a recovery taking the first entry without checking its folder would
  // return this path.
  entries.insert(entries.begin(), planted);
  std::string text;
  for (const auto& e : entries) text += (text.empty() ? "" : "\n") + e;
  CIniFile().SetAutoSavePath(text);

  // Plays the check for a live owner: true only for the file of `running`, so the file of
  // `crashed` counts as left behind although its object still exists here.
  const auto owner = [&](const std::string& path) { return path == running.Path(); };
  EXPECT_EQ(CAutoSave::TakeRecoverable(owner), crashed.Path());
  // One call drops both the planted path and the one it returned from the list and keeps the
  // running instance's entry, so a second call has nothing left to offer.
  EXPECT_EQ(CAutoSave::Entries(), std::vector<std::string>{running.Path()});
  EXPECT_EQ(CAutoSave::TakeRecoverable(owner), "");
  // The recovering run takes the file as its own: recoverable again after a
  // second crash, gone after a normal end.
  {
    CAutoSave recovering;
    recovering.Adopt(crashed.Path());
    // Adopt appends the path after the existing entries; the comparison depends on that order.
    EXPECT_EQ(CAutoSave::Entries(), (std::vector<std::string>{running.Path(), crashed.Path()}));
  }
  EXPECT_EQ(CAutoSave::Entries(), std::vector<std::string>{running.Path()});
}
