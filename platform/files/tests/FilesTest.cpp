#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

using namespace platform::files;

TEST(Files, AtomicWriteReplacesWholeFileAndKeepsPermissions) {
  nuvtest::CTempFolder dir;
  std::string target = dir.File("a.txt");
  ASSERT_TRUE(WriteFileAtomic(target, "first"));
  ::chmod(target.c_str(), 0600);
  ASSERT_TRUE(WriteFileAtomic(target, "second, longer"));
  std::string content;
  ASSERT_TRUE(ReadFile(target, content));
  EXPECT_EQ(content, "second, longer");
  struct stat st{};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(FileSize(target), 14);
}

TEST(Files, AtomicWriteIntoMissingFolderFailsAndSaysWhy) {
  nuvtest::CTempFolder dir;
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(dir.File("no/such/a.txt"), "x", &error));
  EXPECT_NE(error.find("no/such"), std::string::npos);
}

TEST(Files, ExistenceAndSizeChecks) {
  nuvtest::CTempFolder dir;
  EXPECT_TRUE(FolderExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_EQ(FileSize(dir.File("missing")), -1);
  EXPECT_EQ(FileSize(dir.Path()), -1);
  EXPECT_FALSE(FileExists(""));
}

TEST(Files, TempNamesAreNewEachTime) {
  nuvtest::CTempFolder dir;
  std::string a = CreateTempFile("QES", ".tmp", dir.Path());
  std::string b = CreateTempFile("QES", ".tmp", dir.Path());
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(FileExists(a));
  EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
  std::string folder = CreateTempFolder("work", dir.Path());
  EXPECT_TRUE(FolderExists(folder));
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(RemoveFolder(folder));
}

TEST(Files, ProgramFolderHoldsTheRunningProgram) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(FileExists(ProgramPath()));
  EXPECT_EQ(FolderOf(ProgramPath()), folder);
}

TEST(Files, TheAssociatedProgramOpenerCanBeReplaced) {
  std::vector<std::string> opened;
  auto previous = platform::files::SetAssociatedProgramOpener([&](const std::string& path, std::string*) {
    opened.push_back(path);
    return true;
  });
  EXPECT_TRUE(platform::files::OpenWithAssociatedProgram("/tmp/x.rtf"));
  EXPECT_EQ(opened, std::vector<std::string>{"/tmp/x.rtf"});
  platform::files::SetAssociatedProgramOpener(std::move(previous));
}
