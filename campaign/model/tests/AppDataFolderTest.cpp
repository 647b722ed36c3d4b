/*
 * Checks the common data folder taken from XDG_DATA_DIRS, both for accepted values and for a path
 * that is too long. Each case sets the variable through a scoped guard and captures standard
 * output, since success must print nothing and failure one exact line.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "campaign/model/AppDataFolder.h"

namespace nuvra_wave {
namespace {

// Sets XDG_DATA_DIRS for one test and puts the previous value back.
class CDataDirs {
 public:
  explicit CDataDirs(const char* value) {
    const char* old = std::getenv("XDG_DATA_DIRS");
    m_had = old != nullptr;
    // Copied at once, because setenv may invalidate the pointer getenv gave.
    if (old) m_old = old;
    if (value)
      setenv("XDG_DATA_DIRS", value, 1);
    else
      unsetenv("XDG_DATA_DIRS");
  }
  ~CDataDirs() {
    if (m_had)
      setenv("XDG_DATA_DIRS", m_old.c_str(), 1);
    else
      unsetenv("XDG_DATA_DIRS");
  }

 private:
  bool m_had = false;
  std::string m_old;
};

TEST(AppDataFolder, FirstAbsoluteSystemDataFolder) {
  // Unset and empty both give the default; otherwise the first absolute entry wins, so "relative"
  // is passed over for "/srv/data". A trailing slash is dropped unless the path is just "/".
  struct Case {
    const char* dirs;
    const char* folder;
  } cases[] = {{nullptr, "/usr/local/share"},
               {"", "/usr/local/share"},
               {"/opt/share/:/usr/share", "/opt/share"},
               {"relative:/srv/data", "/srv/data"},
               {"/", "/"}};
  for (const auto& c : cases) {
    CDataDirs dirs(c.dirs);
    std::string folder;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(GetCommonAppDataFolder(folder));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(folder, c.folder);
  }
}

TEST(AppDataFolder, PathBeyondTheLimitFailsWithALineOnStandardOutput) {
  std::string tooLong = "/" + std::string(300, 'd');
  CDataDirs dirs(tooLong.c_str());
  std::string folder = "unchanged";
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(GetCommonAppDataFolder(folder));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Line 21. Problem getting application data directory path - return code -2147024774\n");
  EXPECT_EQ(folder, "unchanged");
}

}  // namespace
}  // namespace nuvra_wave
