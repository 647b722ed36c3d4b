// The main of the test programs that use wxWidgets: starts it once, with the
// display when there is one.
#include "platform/ui/testing/TestEnvironment.h"
#include "platform/ui/testing/TestRun.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

class CTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  nuvtest::UseUtf8Locale();
  nuvtest::FindTestEnvironment();
  testing::InitGoogleTest(&argc, argv);

  // Tests never touch the user's own profile.
  char profileDir[] = "/tmp/nuvprofile.XXXXXX";
  if (::mkdtemp(profileDir)) ::setenv("NUV_PROFILE_DIR", profileDir, 1);

  // A display of its own: window test programs run side by side.
  nuvtest::StartOwnDisplay();

  bool hasDisplay = false;
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    wxApp::SetInstance(new CTestApp);
    hasDisplay = wxEntryStart(argc, argv) && wxTheApp && wxTheApp->CallOnInit();
  }
  if (!hasDisplay) wxInitialize();

  int result = nuvtest::RunAllTests(hasDisplay);

  if (hasDisplay) {
    wxTheApp->OnExit();
    wxEntryCleanup();
  } else {
    wxUninitialize();
  }
  nuvtest::StopOwnDisplay();
  std::error_code ec;
  std::filesystem::remove_all(profileDir, ec);
  return result;
}
