/*
 * Runs the typed profile functions and the store against a real file in a temporary folder. The
 * fixture gives each of its tests an empty store, and calling SetFolder again with the same folder
 * forces a read from disk. The last tests fork to show that processes sharing the file see each
 * other's values and do not lose them.
 */
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::profile;

namespace {

// The names set here put the section "Settings" at the key "Software\Quorlen\Duvodi\Settings",
// which the tests also address directly.
class ProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    CProfileStore::Instance().SetFolder(m_dir.Path());
    SetRegistryKey("Quorlen");
    SetProfileName("Duvodi");
  }
  nuvtest::CTempFolder m_dir;
};

}  // namespace

TEST_F(ProfileTest, TypedValuesRoundTripAndSurviveAReload) {
  ASSERT_TRUE(WriteProfileInt("Settings", "AutoSaveDelay", -7));
  // The backslash, quotes and line feed must be escaped in the file, and the accented letters pass
  // through as bytes.
  ASSERT_TRUE(WriteProfileString("Settings", "LibraryPath", "C:\\lib \"x\"\nété"));
  ASSERT_TRUE(WriteProfileBinary("K4", "Blob", {0, 1, 255}));
  ASSERT_TRUE(WriteProfileBinary("K4", "Empty", {}));

  CProfileStore::Instance().SetFolder(m_dir.Path());  // drops the cache
  EXPECT_EQ(GetProfileInt("Settings", "AutoSaveDelay", 5), -7);
  EXPECT_EQ(GetProfileString("Settings", "LibraryPath"), "C:\\lib \"x\"\nété");
  std::vector<std::uint8_t> blob;
  ASSERT_TRUE(GetProfileBinary("K4", "Blob", blob));
  EXPECT_EQ(blob, (std::vector<std::uint8_t>{0, 1, 255}));
  ASSERT_TRUE(GetProfileBinary("K4", "Empty", blob));
  EXPECT_TRUE(blob.empty());
}

TEST_F(ProfileTest, MissingOrWronglyTypedValuesReadAsTheDefault) {
  EXPECT_EQ(GetProfileInt("Settings", "Missing", 42), 42);
  EXPECT_EQ(GetProfileString("Nowhere", "Missing", "dflt"), "dflt");
  // A text of digits is not converted: an integer read of it gives the default, and so does a text
  // read of an integer.
  WriteProfileString("Settings", "Port", "3000");
  EXPECT_EQ(GetProfileInt("Settings", "Port", 1), 1);
  WriteProfileInt("Settings", "Name", 3);
  EXPECT_EQ(GetProfileString("Settings", "Name", "x"), "x");
  std::vector<std::uint8_t> blob;
  EXPECT_FALSE(GetProfileBinary("Settings", "Name", blob));
}

TEST_F(ProfileTest, NamesIgnoreCaseAndKeysNestUnderTheProgram) {
  WriteProfileInt("Settings", "FontSize", 14);
  EXPECT_EQ(GetProfileInt("settings", "FONTSIZE", 0), 14);
  auto& store = CProfileStore::Instance();
  EXPECT_TRUE(store.KeyExists("Software\\Quorlen\\Duvodi\\Settings"));
  EXPECT_TRUE(store.KeyExists("Software\\Quorlen"));
  // Settings is missing from the list because it lies one level further down.
  EXPECT_EQ(store.SubKeys("Software\\Quorlen"), std::vector<std::string>{"Duvodi"});
  EXPECT_EQ(store.ValueNames("Software\\Quorlen\\Duvodi\\Settings"),
            std::vector<std::string>{"FontSize"});
  // Another program's key reads through the same store.
  SetProfileName("Tide");
  // The section now belongs to another program's key, where no FontSize was written.
  EXPECT_EQ(GetProfileInt("Settings", "FontSize", 0), 0);
  ProfileValue v;
  EXPECT_TRUE(store.GetValue("Software\\Quorlen\\Duvodi\\Settings", "FontSize", v));
  EXPECT_TRUE(store.DeleteKey("Software\\Quorlen\\Duvodi"));
  EXPECT_FALSE(store.KeyExists("Software\\Quorlen\\Duvodi\\Settings"));
}

// A has no hex digits, the garbage line has no quote and C never closes its own. B reads 0000000c
// as 12, and D still belongs to the key although it follows the damage.
TEST_F(ProfileTest, ADamagedLineCostsOnlyThatLine) {
  std::string file = CProfileStore::Instance().FilePath();
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      file,
      "NuvraProfile 1\n[Software\\Quorlen\\Duvodi\\Settings]\n\"A\"=dword:zz\n\"B\"=dword:0000000c\n"
      "garbage\n\"C\"=\"unterminated\n\"D\"=\"ok\"\n"));
  CProfileStore::Instance().SetFolder(m_dir.Path());
  EXPECT_EQ(GetProfileInt("Settings", "A", -1), -1);
  EXPECT_EQ(GetProfileInt("Settings", "B", -1), 12);
  EXPECT_EQ(GetProfileString("Settings", "C", "dflt"), "dflt");
  EXPECT_EQ(GetProfileString("Settings", "D"), "ok");
}

TEST_F(ProfileTest, ChangesByAnotherProcessAreSeen) {
  WriteProfileInt("Settings", "X", 1);
  pid_t pid = ::fork();
  // The child leaves through _exit, so the test framework and the destructors inherited from the
  // parent do not run twice.
  if (pid == 0) {
    WriteProfileInt("Settings", "X", 2);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // There is no SetFolder call before this read: the parent has 1 in its cache and must notice by
  // itself that the file was replaced.
  EXPECT_EQ(GetProfileInt("Settings", "X", 0), 2);
}

// Each write replaces the whole file, so one based on an outdated copy would erase the other
// process's keys. All 300 values must be there at the end.
TEST_F(ProfileTest, TwoProcessesWritingDifferentKeysLoseNothing) {
  constexpr int kWrites = 150;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    if (children[c] == 0) {
      CProfileStore::Instance().SetFolder(m_dir.Path());
      for (int i = 0; i < kWrites; ++i)
        WriteProfileInt("Proc" + std::to_string(c), "Key" + std::to_string(i), i);
      ::_exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashed would otherwise show up only as missing values.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  CProfileStore::Instance().SetFolder(m_dir.Path());
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kWrites; ++i)
      ASSERT_EQ(GetProfileInt("Proc" + std::to_string(c), "Key" + std::to_string(i), -1), i)
          << "process " << c << " key " << i;
}

// Uses no fixture, since the empty registry key is the case under test; the fixture sets the key
// again for its own tests.
TEST(AppProfile, NothingIsReadOrWrittenBeforeTheKeyIsSet) {
  SetRegistryKey("");
  EXPECT_FALSE(WriteProfileInt("Settings", "X", 1));
  EXPECT_EQ(GetProfileInt("Settings", "X", 9), 9);
  EXPECT_EQ(ProfileRoot(), "");
}
