// The main of every test program.
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

platform::ui::CTestPrompter* g_prompter = nullptr;
bool g_hasDisplay = false;

class CTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// Every test starts with no answers waiting and nothing recorded.
class CPrompterReset : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { g_prompter->Reset(); }
};

}  // namespace

namespace nuvtest {
platform::ui::CTestPrompter& Prompter() { return *g_prompter; }
bool HasDisplay() { return g_hasDisplay; }
}  // namespace nuvtest

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);

  // Tests never touch the user's own profile.
  char profileDir[] = "/tmp/nuvprofile.XXXXXX";
  if (::mkdtemp(profileDir)) ::setenv("NUV_PROFILE_DIR", profileDir, 1);

  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    wxApp::SetInstance(new CTestApp);
    g_hasDisplay = wxEntryStart(argc, argv) && wxTheApp && wxTheApp->CallOnInit();
  }
  if (!g_hasDisplay) wxInitialize();

  auto prompter = std::make_unique<platform::ui::CTestPrompter>();
  prompter->SetUnansweredHandler([](const std::string& what) {
    ADD_FAILURE() << "A dialog was raised that no test answered: " << what;
  });
  g_prompter = prompter.get();
  platform::ui::SetPrompter(std::move(prompter));
  testing::UnitTest::GetInstance()->listeners().Append(new CPrompterReset);

  int result = RUN_ALL_TESTS();

  platform::ui::SetPrompter(nullptr);
  if (g_hasDisplay) {
    wxTheApp->OnExit();
    wxEntryCleanup();
  } else {
    wxUninitialize();
  }
  std::error_code ec;
  std::filesystem::remove_all(profileDir, ec);
  return result;
}
