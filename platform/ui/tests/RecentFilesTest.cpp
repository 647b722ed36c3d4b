/*
 * Checks the recent files list through its own calls: paths go in with Add, are written to the
 * profile by Save, come back with Load and are shown as menu entries. The profile is shared
 * between lists and tests, so each test starts by pointing it at a test name and blanking what is
 * stored. Stored paths and command numbers are then compared with values worked out by hand.
 */
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <filesystem>
#include <string>

#include "platform/profile/AppProfile.h"
#include "platform/ui/Commands.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/testing/TestSupport.h"

using namespace platform::ui;

namespace {

void UseRecentFilesProfile() {
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("RecentFilesTest");
  // Blanks all kMostFiles entries, not just the three that a small list uses, so paths saved by a
  // longer list cannot turn up in a later Load.
  for (int i = 1; i <= CRecentFiles::kMostFiles; ++i)
    platform::profile::WriteProfileString("Recent", "File" + std::to_string(i), "");
}

}  // namespace

TEST(RecentFiles, KeepTheNewestFirstAndComeBackFromTheProfile) {
  UseRecentFilesProfile();
  CRecentFiles recent(3, "Recent");
  // After four paths the list of three holds /d, /c, /b, with /a pushed out. Adding /b again moves
  // it to the front instead of storing it twice: /b, /d, /c.
  for (const char* path : {"/a.qes", "/b.qes", "/c.qes", "/d.qes", "/b.qes"}) recent.Add(path);
  ASSERT_EQ(recent.GetFileCount(), 3);
  EXPECT_EQ(recent.GetPath(0), "/b.qes");
  EXPECT_EQ(recent.GetPath(1), "/d.qes");
  EXPECT_EQ(recent.GetPath(2), "/c.qes");
  recent.Save();
  EXPECT_EQ(platform::profile::GetProfileString("Recent", "File1"), "/b.qes");
  EXPECT_EQ(platform::profile::GetProfileString("Recent", "File3"), "/c.qes");

  CRecentFiles again(3, "Recent");
  again.Load();
  ASSERT_EQ(again.GetFileCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(again.GetPath(i), recent.GetPath(i));
  // Entries no longer used are emptied.
  again.Remove(0);
  // The two remaining paths move up to File1 and File2. If File3 kept its old value, /c.qes would
  // be stored twice.
  again.Save();
  EXPECT_EQ(platform::profile::GetProfileString("Recent", "File1"), "/d.qes");
  EXPECT_EQ(platform::profile::GetProfileString("Recent", "File3"), "");
}

TEST(RecentFiles, ARelativePathIsKeptAbsoluteSoAnotherFolderFindsIt) {
  UseRecentFilesProfile();
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back once Save is done.
  std::filesystem::current_path("/tmp");
  CRecentFiles recent(3, "Recent");
  recent.Add("cafe.qes");
  recent.Add("./sub/../the.qes");
  recent.Save();
  std::filesystem::current_path(before);
  EXPECT_EQ(platform::profile::GetProfileString("Recent", "File1"), "/tmp/the.qes");
  EXPECT_EQ(platform::profile::GetProfileString("Recent", "File2"), "/tmp/cafe.qes");
}

TEST(RecentFiles, MenuItemsCarryTheRecentFileCommands) {
  UseRecentFilesProfile();
  CRecentFiles recent(16, "Recent");
  EXPECT_EQ(CRecentFiles(40).GetMaxCount(), CRecentFiles::kMostFiles);
  for (int i = 0; i < 16; ++i) recent.Add("/q" + std::to_string(i) + ".qes");
  wxMenuBar first, second;
  first.Append(new wxMenu, "File");
  second.Append(new wxMenu, "Fichier");
  recent.FollowMenuBar(nullptr, first);
  // The first argument is the bar being left, null when there was none before.
  recent.FollowMenuBar(&first, second);
  for (int i = 0; i < 16; ++i) {
    const unsigned command = CRecentFiles::CommandOf(i);
    EXPECT_EQ(command, ID_FILE_MRU_FILE1 + static_cast<unsigned>(i));
    EXPECT_EQ(recent.IndexOfCommand(command), i);
    EXPECT_NE(second.FindItem(WxId(command)), nullptr) << i;
  }
  // Only the bar shown follows the list.
  recent.Add("/latest.qes");
  const wxString shown = second.FindItem(WxId(ID_FILE_MRU_FILE1))->GetItemLabelText();
  EXPECT_NE(shown.Find("latest"), wxNOT_FOUND) << shown;
  EXPECT_EQ(first.FindItem(WxId(ID_FILE_MRU_FILE1))->GetItemLabelText().Find("latest"), wxNOT_FOUND);
  EXPECT_EQ(CRecentFiles::CommandOf(15), ID_FILE_MRU_FILE16);
  EXPECT_EQ(recent.IndexOfCommand(ID_FILE_MRU_FILE16 + 1), -1);
  // The range follows the list's own size: a list of 4 knows the commands from ID_FILE_MRU_FILE1
  // to +3, so +4 gives -1 although a list of 16 accepts it.
  EXPECT_EQ(CRecentFiles(4).IndexOfCommand(ID_FILE_MRU_FILE1 + 4), -1);
}
