/*
 * Checks the recent-file list, kept in the settings and read back after a series of saves, and the
 * removal of dated preview files, run on real files under m_root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "mailer/editor/MainCommands.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/files/Files.h"

using namespace postrel;
using MainCommandsTest = MailerTest;

TEST_F(MainCommandsTest, TheRecentListKeepsAPathAtItsHeadOnceAndMayHoldItTwiceFurtherDown) {
  struct Case {
    std::vector<std::string> saves;
    std::vector<std::string> expected;
  };
  // Only the head is compared with a new path: A after A changes nothing, A after B enters again,
  // and a fifth path pushes out the oldest.
  const Case cases[] = {
      {{"A", "A"}, {"A", "", "", ""}},
      {{"A", "B", "A"}, {"A", "B", "A", ""}},
      {{"A", "B", "C", "D", "E"}, {"E", "D", "C", "B"}},
  };
  for (const Case& c : cases) {
    // Settings outlive a case, so the four slots are blanked to keep earlier paths out.
    for (int n = 1; n <= 4; ++n) WriteSetting("Recent File List", "File" + std::to_string(n), "");
    for (const std::string& s : c.saves) AddRecentMailFile(s);
    EXPECT_EQ(RecentMailFiles(), c.expected) << c.saves.size();
  }
}

TEST_F(MainCommandsTest, OldPreviewFilesGoAndTodaysAndOthersStay) {
  const std::string folder = m_root + "/TempHtmFile";
  std::filesystem::create_directories(folder);
  for (const char* name :
       {"temp~1217.htm", "temp~1216.htm", "temp~0101_2.eml", "keep.htm", "Temp~0101.htm"})
    platform::files::WriteFileAtomic(folder + "/" + name, "x");
  ::chmod((folder + "/temp~1216.htm").c_str(), S_IRUSR);
  // A read-only file still goes, since unlinking needs write permission on the folder, not the
  // file.
  DeleteOldTempFiles(folder, "1217");
  for (const auto& [name, kept] : {std::pair{"temp~1217.htm", true},
                                   {"temp~1216.htm", false},
                                   {"temp~0101_2.eml", false},
                                   {"keep.htm", true},
                                   {"Temp~0101.htm", true}})
    EXPECT_EQ(std::filesystem::exists(folder + "/" + name), kept) << name;
  DeleteOldTempFiles(m_root + "/missing", "1217");  // nothing to do, no failure
}
