// Zizuzoz, the analysis program: the string tables and menus in the user's
// language, then the application's start-up with the command line.
#include <wx/app.h>

#include "analysis/app/AnalyseApp.h"
#include "analysis/study/StudyStrings.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WxPrompter.h"

extern const char* const kCommands_zizuzoz_fr;
extern const char* const kCommands_zizuzoz_en;

namespace {

class CZizuzozApp : public wxApp {
 public:
  bool OnInit() override {
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("Zizuzoz");
    platform::ui::SetAppTitle("Zizuzoz");
    platform::ui::UseWxPrompterByDefault();
    zizuzoz::RegisterStudyStrings();
    platform::strings::ClearCommandTables();
    platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_zizuzoz_fr);
    platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_zizuzoz_en);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i].utf8_string());
    m_app = std::make_unique<zizuzoz::CAnalyseApp>();
    return m_app->InitInstance(arguments);
  }
  int OnExit() override {
    m_app.reset();
    return wxApp::OnExit();
  }

 private:
  std::unique_ptr<zizuzoz::CAnalyseApp> m_app;
};

}  // namespace

wxIMPLEMENT_APP(CZizuzozApp);
