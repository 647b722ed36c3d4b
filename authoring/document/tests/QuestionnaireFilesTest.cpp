// Temporary folders and gathered resources.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocumentTestUtil.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/QuestionnaireFiles.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

// The cases set the dot of a folder name against that of a file name. In "/home/j.smith/survey"
// the only dot belongs to the folder, so the result is empty. In "x.qes.bak" only the last
// extension is replaced, which gives "x.qes.tmp/".
TEST(TempFolder, IsDerivedFromTheFileNamesExtensionOnly) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {{"/home/j.smith/survey.qes", "/home/j.smith/survey.tmp/"},
               {"/home/j.smith/survey", ""},
               {"/data/x.qes.bak", "/data/x.qes.tmp/"},
               {"rel/a.b/c.QEX", "rel/a.b/c.tmp/"}};
  for (const auto& c : cases) EXPECT_EQ(TempFolderBesideFile(c.path), c.folder) << c.path;
}

TEST(TempFolder, OnlyAFolderTheDocumentMadeIsDeleted) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("survey.qex");
  ASSERT_TRUE(test::WriteSample(path));
  {
    // The inner block ends this document before the second part sets up the folder by hand.
    // Closing is what deletes the temporary folder, so its name is kept in a variable to look for
    // afterwards.
    CQuestionnaireDocument document;
    ASSERT_TRUE(document.OpenQuestionnaire(path, false));
    const std::string temp = document.GetTempFolder();
    EXPECT_EQ(temp, folder.File("survey.tmp/"));
    EXPECT_TRUE(platform::files::FolderExists(temp));
    document.CloseQuestionnaire();
    EXPECT_FALSE(platform::files::FolderExists(temp));
  }
  // A survey.tmp folder the user keeps: the document works beside it and
  // leaves it alone.
  ASSERT_TRUE(platform::files::CreateFolders(folder.File("survey.tmp")));
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("survey.tmp/keep.txt"), "mine"));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  const std::string temp = document.GetTempFolder();
  // The name is taken, so the document has to pick another. Sharing the folder would put keep.txt
  // at risk when the document deletes its own on closing.
  EXPECT_NE(temp, folder.File("survey.tmp/"));
  // The last slash is cut off first, so that FolderOf gives the parent and not the folder itself.
  EXPECT_EQ(platform::files::FolderOf(temp.substr(0, temp.size() - 1)), folder.Path());
  document.CloseQuestionnaire();
  EXPECT_FALSE(platform::files::FolderExists(temp));
  EXPECT_TRUE(platform::files::FileExists(folder.File("survey.tmp/keep.txt")));
}

TEST(TempFolder, AnUntitledQuestionnaireWorksInTheConfiguredFolder) {
  nuvtest::CTempFolder base;
  // This CIniFile is gone at the end of the line, so the setting has to live outside the object
  // for the document to find it. It is made before the document needs a temporary folder.
  CIniFile().SetTempDirectory(base.Path());
  CQuestionnaireDocument document;
  document.NewQuestionnaire();
  const std::string temp = document.GetTempFolder();
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // temp begins with the configured folder.
  EXPECT_EQ(temp.rfind(base.Path(), 0), 0u) << temp;
  EXPECT_NE(temp.find("_"), std::string::npos);
  document.CloseQuestionnaire();
  EXPECT_FALSE(platform::files::FolderExists(temp));
  CIniFile().SetTempDirectory("");
}

TEST(GatherResources, CopiesOnlyTheQuestionnairesOwnFilesAndRefusesOthers) {
  nuvtest::CTempFolder folder;
  nuvtest::CTempFolder outside;
  const std::string own = folder.File("logo.png");
  const std::string foreign = outside.File("secret.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(own, "png"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(foreign, "secret"));
  CMediaResource logo, secret, sneaky, deleted;
  logo.SetPath(own);
  secret.SetPath(foreign);
  // Begins with the allowed folder but climbs out of it: with "/tmp/a/" and "/tmp/b/" it reads
  // "/tmp/a/../b/secret.txt". A check on the first letters alone would let it through. The path
  // ends in a slash, so parent_path() strips that before filename() can give "b".
  sneaky.SetPath(folder.Path() + "../" + std::filesystem::path(outside.Path()).parent_path().filename().string() +
                 "/secret.txt");
  deleted.SetPath(own);
  deleted.SetDeleted();
  const std::string target = folder.File("target/");
  ASSERT_TRUE(platform::files::CreateFolders(target));
  std::vector<std::string> refused;
  // The resources are passed by pointer because a copied one has its path changed to the new
  // place.
  GatherResourceFiles(target, {&logo, &secret, &sneaky, &deleted}, {folder.Path()}, refused);
  EXPECT_EQ(logo.GetPath(), target + "logo.png");
  EXPECT_TRUE(platform::files::FileExists(target + "logo.png"));
  EXPECT_EQ(secret.GetPath(), foreign);
  EXPECT_FALSE(platform::files::FileExists(target + "secret.txt"));
  // The two are secret and sneaky. The deleted resource is passed over without being listed, and
  // keeps its path.
  EXPECT_EQ(refused.size(), 2u);
  EXPECT_EQ(deleted.GetPath(), own);
}

// The order of the list decides the names: the first takes logo.png, the second has other bytes
// and becomes logo_2.png, the third equals the first and shares its file, and the last differs
// from both and becomes logo_3.png.
TEST(QuestionnaireFiles, SameNamedResourcesMergeOnlyWithTheSameBytes) {
  nuvtest::CTempFolder folder;
  for (const char* sub : {"a", "b", "c", "target"}) ASSERT_TRUE(platform::files::CreateFolders(folder.File(sub)));
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("a/logo.png"), "first logo"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("b/logo.png"), "second logo"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("c/logo.png"), "first logo"));
  CMediaResource first, second, same, held;
  first.SetPath(folder.File("a/logo.png"));
  second.SetPath(folder.File("b/logo.png"));
  same.SetPath(folder.File("c/logo.png"));
  held.SetPath(folder.File("gone/logo.png"));
  // The folder "gone" is not among those created above, so the bytes can come only from memory.
  held.SetMemory("held logo");
  const std::string target = folder.File("target/");
  std::vector<std::string> refused;
  GatherResourceFiles(target, {&first, &second, &same, &held}, {folder.Path()}, refused);
  EXPECT_TRUE(refused.empty());
  EXPECT_EQ(first.GetPath(), target + "logo.png");
  EXPECT_EQ(second.GetPath(), target + "logo_2.png");
  EXPECT_EQ(same.GetPath(), target + "logo.png");
  EXPECT_EQ(held.GetPath(), target + "logo_3.png");
  std::string bytes;
  // The files are read back because right names do not prove right contents: a later copy could
  // have overwritten logo.png.
  ASSERT_TRUE(platform::files::ReadFile(target + "logo.png", bytes));
  EXPECT_EQ(bytes, "first logo");
  ASSERT_TRUE(platform::files::ReadFile(target + "logo_2.png", bytes));
  EXPECT_EQ(bytes, "second logo");
  ASSERT_TRUE(platform::files::ReadFile(target + "logo_3.png", bytes));
  EXPECT_EQ(bytes, "held logo");
}
