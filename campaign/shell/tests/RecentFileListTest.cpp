// The recent-file list: sizes that change, clearing, the menu labels.
#include <gtest/gtest.h>

#include "campaign/shell/RecentFileList.h"
#include "campaign/shell/tests/CoreTestUtil.h"

namespace {
tide::CRecentFileListEx MakeList(int size) {
  return tide::CRecentFileListEx(0, "Recent File List", "File%d", size, 30);
}
}  // namespace

TEST(RecentFileList, SixteenEntriesAreNumberedAsTheMenuShowsThem) {
  tidecore::CTideProfile profile;
  auto list = MakeList(16);
  for (int i = 16; i >= 1; --i) list.Add("/data/c" + std::to_string(i) + ".vad");
  const auto labels = list.MenuLabels("/data/");
  ASSERT_EQ(labels.size(), 16u);
  EXPECT_EQ(labels[0], "&1 c1.vad");
  EXPECT_EQ(labels[8], "&9 c9.vad");
  EXPECT_EQ(labels[9], "1&0 c10.vad");
  EXPECT_EQ(labels[10], "11 c11.vad");
  EXPECT_EQ(labels[15], "16 c16.vad");
  EXPECT_EQ(list.MenuLabels("/data/"), labels) << "the same entries again, never more";
  EXPECT_EQ(list.FirstCommand(), 57616u);
}

TEST(RecentFileList, SizeChangesClearingAndAmpersands) {
  tidecore::CTideProfile profile;
  auto list = MakeList(10);
  for (int i = 1; i <= 10; ++i) list.Add("/d/f" + std::to_string(i) + ".vad");
  list.SetSize(4);
  EXPECT_EQ(list.MenuLabels("/d/").size(), 4u);
  EXPECT_EQ(list.GetPath(0), "/d/f10.vad");
  list.SetSize(17);
  EXPECT_EQ(list.GetSize(), 4) << "17 leaves the list as it was";
  list.Add("/d/R&D.vad");
  EXPECT_EQ(list.MenuLabels("/d/")[0], "&1 R&&D.vad");
  list.Add("/d/f9.vad");
  EXPECT_EQ(list.GetEntryCount(), 4);
  EXPECT_EQ(list.GetPath(0), "/d/f9.vad") << "an entry added again moves first";
  list.WriteList();
  auto read = MakeList(4);
  read.ReadList();
  EXPECT_EQ(read.GetPath(1), "/d/R&D.vad");
  read.Clear();
  EXPECT_EQ(read.GetEntryCount(), 0);
  EXPECT_TRUE(read.MenuLabels("/d/").empty());
  auto again = MakeList(4);
  again.ReadList();
  EXPECT_EQ(again.GetEntryCount(), 0) << "the empty list was written";
}

TEST(RecentFileList, LongPathsAreShortenedToTheDisplayLength) {
  tidecore::CTideProfile profile;
  auto list = MakeList(4);
  list.Add("/a/very/long/folder/name/that/goes/on/campaign.vad");
  const std::string label = list.MenuLabels("/")[0];
  EXPECT_LE(label.size(), 3u + 30u);
  EXPECT_NE(label.find("campaign.vad"), std::string::npos);
}
