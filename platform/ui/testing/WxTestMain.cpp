// The main of the test programs that use wxWidgets: starts it once, with the
// display when there is one.
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestEnvironment.h"
#include "platform/ui/testing/TestRun.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/toplevel.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>
#include <unistd.h>

namespace {

class CTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// A test that fails halfway may leave a dialog it opened on the screen; the
// next test would then meet it (its keys and clicks going there, its
// questions unanswered). Each dialog a test opened and left shown is named
// as a failure of that test and closed, so one failure stays one.
class CLeftOpenCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    m_before.clear();
    for (wxWindow* window : wxTopLevelWindows) m_before.insert(window);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    // Windows closed by the test go in the idle time after it.
    nuvtest::PumpRounds(3);
    if (wxTheApp) wxTheApp->ProcessIdle();
    std::vector<wxDialog*> left;
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsShown() && !m_before.count(window))
        left.push_back(dialog);
    for (wxDialog* dialog : left) {
      ADD_FAILURE() << "The test left a dialog open: " << wxString(dialog->GetClassInfo()->GetClassName()).utf8_str()
                    << " \"" << dialog->GetTitle().utf8_str() << "\" (closed)";
      if (dialog->IsModal())
        dialog->EndModal(wxID_CANCEL);
      else
        dialog->Destroy();
    }
    if (!left.empty()) {
      nuvtest::PumpRounds(3);
      if (wxTheApp) wxTheApp->ProcessIdle();
    }
    m_before.clear();
  }
  std::set<wxWindow*> m_before;
};

}  // namespace

int main(int argc, char** argv) {
  nuvtest::UseUtf8Locale();
  nuvtest::FindTestEnvironment();
  testing::InitGoogleTest(&argc, argv);

  // A picture saved into a folder that is not there would stop the run on
  // the toolkit's error box, which nobody answers.
  if (const char* pictures = std::getenv("NUV_SCREENSHOT_DIR"); pictures && *pictures) {
    std::error_code ec;
    std::filesystem::create_directories(pictures, ec);
  }

  // Tests never touch the user's own profile.
  char profileDir[] = "/tmp/nuvprofile.XXXXXX";
  if (::mkdtemp(profileDir)) ::setenv("NUV_PROFILE_DIR", profileDir, 1);

  // A display of its own: window test programs run side by side.
  nuvtest::StartOwnDisplay();
  // The same fonts and theme on any machine.
  const std::string look = nuvtest::UseOwnFontsAndTheme();
  // A window manager on it when NUV_TEST_WM names one: windows framed,
  // placed, stacked and focused by it, as on a desktop. Asked for and not
  // there, the program stops at once, saying why.
  if (!nuvtest::StartWindowManager()) {
    nuvtest::StopOwnDisplay();
    std::error_code ec;
    std::filesystem::remove_all(profileDir, ec);
    if (!look.empty()) std::filesystem::remove_all(look, ec);
    return 1;
  }

  bool hasDisplay = false;
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    wxApp::SetInstance(new CTestApp);
    hasDisplay = wxEntryStart(argc, argv) && wxTheApp && wxTheApp->CallOnInit();
    if (hasDisplay) nuvtest::FixToolkitSettings();
  }
  if (!hasDisplay) wxInitialize();

  // Ahead of the result printer's end (gtest ends listeners in reverse):
  // a dialog closed here, and a question it asks, fail the test that left it.
  if (hasDisplay) testing::UnitTest::GetInstance()->listeners().Append(new CLeftOpenCheck);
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
  if (!look.empty()) std::filesystem::remove_all(look, ec);
  return result;
}
