// The recent-file list as Tide keeps it: sizes that change while the program
// runs, clearing, the menu labels and the names shown.
#include <gtest/gtest.h>

#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/RecentFiles.h"

namespace {
// Each label joins the entry's index with its name as shown for `folder`, so comparing one vector
// checks order, numbering and naming together. Index 0 is the entry added last.
std::vector<std::string> Labels(const platform::ui::CRecentFiles& list, const std::string& folder) {
  std::vector<std::string> labels;
  for (int i = 0; i < list.GetFileCount(); ++i)
    labels.push_back(
        platform::ui::CRecentFiles::MenuLabel(i, list.DisplayName(list.GetPath(i), folder)));
  return labels;
}
}  // namespace

TEST(RecentFileList, SixteenEntriesAreNumberedAsTheMenuShowsThem) {
  tidecore::CTideProfile profile;
  platform::ui::CRecentFiles list(16, "Recent File List");
  // Each Add puts its entry in front, so counting down from 16 leaves c1 at index 0 and c16 at
  // index 15.
  for (int i = 16; i >= 1; --i) list.Add("/data/c" + std::to_string(i) + ".vad");
  const auto labels = Labels(list, "/data/");
  ASSERT_EQ(labels.size(), 16u);
  EXPECT_EQ(labels[0], "&1 c1.vad");
  EXPECT_EQ(labels[8], "&9 c9.vad");
  // The ampersand marks the access key: 1 to 9 mark their only digit, the tenth marks its 0, and
  // from the eleventh on no digit is marked.
  EXPECT_EQ(labels[9], "1&0 c10.vad");
  EXPECT_EQ(labels[10], "11 c11.vad");
  EXPECT_EQ(labels[15], "16 c16.vad");
  EXPECT_EQ(Labels(list, "/data/"), labels) << "the same entries again, never more";
  EXPECT_EQ(platform::ui::CRecentFiles::CommandOf(0), 57616u);
}

TEST(RecentFileList, SizeChangesClearingAndAmpersands) {
  tidecore::CTideProfile profile;
  platform::ui::CRecentFiles list(10, "Recent File List");
  for (int i = 1; i <= 10; ++i) list.Add("/d/f" + std::to_string(i) + ".vad");
  list.Save();
  // Shrinking drops the oldest entries: f10 was added last, so f10 to f7 stay and f6 to f1 go.
  EXPECT_TRUE(list.SetMaxCount(4));
  EXPECT_EQ(list.GetFileCount(), 4);
  EXPECT_EQ(list.GetPath(0), "/d/f10.vad");
  EXPECT_EQ(list.GetPath(3), "/d/f7.vad");
  for (int bad : {17, 0, -1}) {
    EXPECT_FALSE(list.SetMaxCount(bad)) << bad;
    EXPECT_EQ(list.GetMaxCount(), 4) << bad << " leaves the list as it was";
  }
  list.Add("/d/R&D.vad");
  // In a menu label a single ampersand would mark an access key, so one in the file name is
  // doubled.
  EXPECT_EQ(Labels(list, "/d/")[0], "&1 R&&D.vad");
  // The list holds R&D, f10, f9, f8 at this point, so f9 moves from index 2 to the front and the
  // count stays 4.
  list.Add("/d/f9.vad");
  EXPECT_EQ(list.GetFileCount(), 4);
  EXPECT_EQ(list.GetPath(0), "/d/f9.vad") << "an entry added again moves first";
  list.Save();
  // The Save made with ten entries filled this slot, so the Save after the shrink has to blank it.
  EXPECT_EQ(platform::profile::GetProfileString("Recent File List", "File5", "x"), "")
      << "the entries of the larger size are emptied";
  platform::ui::CRecentFiles read(4, "Recent File List");
  read.Load();
  // The stored path carries a single ampersand; the doubling belongs to the label alone.
  EXPECT_EQ(read.GetPath(1), "/d/R&D.vad");
  read.Clear();
  EXPECT_EQ(read.GetFileCount(), 0);
  // No Save follows the Clear, so a third list that loads nothing shows that Clear writes by
  // itself.
  platform::ui::CRecentFiles again(4, "Recent File List");
  again.Load();
  EXPECT_EQ(again.GetFileCount(), 0) << "the empty list was written";
}

TEST(RecentFileList, LongPathsAreShortenedToTheDisplayLength) {
  tidecore::CTideProfile profile;
  platform::ui::CRecentFiles list(4, "Recent File List");
  list.SetMaxDisplayLength(30);
  const std::string path = "/a/very/long/folder/name/that/goes/on/campaign.vad";
  struct SCase {
    std::string folder, expected;
  };
  // The folder is taken off first and the rest shortened. Without its leading slash the path
  // becomes "a/very/long/.../campaign.vad", 28 characters; keeping "folder/" as well would make
  // 35, over the limit of 30.
  const SCase cases[] = {
      {"/a/very/long/folder/name/that/goes/on/", "campaign.vad"},
      {"/", "a/very/long/.../campaign.vad"},
      {"", "/a/very/long/.../campaign.vad"},
      {"/elsewhere/", "/a/very/long/.../campaign.vad"},
  };
  for (const SCase& c : cases) {
    const std::string shown = list.DisplayName(path, c.folder);
    EXPECT_EQ(shown, c.expected) << c.folder;
    EXPECT_LE(shown.size(), 30u) << c.folder;
  }
  list.SetMaxDisplayLength(8);
  // The file name has 12 characters, more than the limit of 8, and is still shown whole.
  EXPECT_EQ(list.DisplayName(path, "/"), "campaign.vad") << "at least the file name";
}
