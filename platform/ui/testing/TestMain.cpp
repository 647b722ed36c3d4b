// The main of the headless test programs: no wxWidgets, no display.
#include "platform/ui/testing/TestEnvironment.h"
#include "platform/ui/testing/TestRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv) {
  nuvtest::UseUtf8Locale();
  nuvtest::FindTestEnvironment();
  testing::InitGoogleTest(&argc, argv);

  // Tests never touch the user's own profile.
  char profileDir[] = "/tmp/nuvprofile.XXXXXX";
  if (::mkdtemp(profileDir)) ::setenv("NUV_PROFILE_DIR", profileDir, 1);

  int result = nuvtest::RunAllTests(false);

  std::error_code ec;
  std::filesystem::remove_all(profileDir, ec);
  return result;
}
