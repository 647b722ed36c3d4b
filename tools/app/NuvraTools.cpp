// NuvraTools: with a verb after the survey path, one data operation from a
// script, ended with an exit code, without a window or a display;
// otherwise the program's window, with the survey named (if any) open.
#include <wx/app.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/profile/AppProfile.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/WxPrompter.h"
#include "tools/app/BatchVerbs.h"
#include "tools/app/ToolsFrame.h"

extern const char* const kCommands_nuvratools_fr;
extern const char* const kCommands_nuvratools_en;

namespace {

class CToolsWxApp : public wxApp {
 public:
  bool OnInit() override {
    platform::ui::SetAppTitle("NuvraTools");
    platform::ui::UseWxPrompterByDefault();
    platform::ui::InstallLockWaitWindow();
    platform::strings::ClearCommandTables();
    platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_nuvratools_fr);
    platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_nuvratools_en);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i].utf8_string());
    m_app = std::make_unique<nuvratools::CNuvraToolsApp>();
    return m_app->InitInstance(arguments);
  }

 private:
  std::unique_ptr<nuvratools::CNuvraToolsApp> m_app;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CToolsWxApp);

int main(int argc, char** argv) {
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraTools");
  const std::vector<std::string> args(argv, argv + argc);
  const auto outcome =
      nuvratools::RunBatchCommand(args, nuvratools::StandardBatchOperations(), std::cerr);
  if (outcome.handled) return nuvratools::ProcessExitStatus(outcome.exitCode);
  // No verb: the interactive program, which needs the display.
  return wxEntry(argc, argv);
}
