// Zizuzoz, the analysis program: the string tables and menus in the user's
// language (English for an English locale, else French), then the
// application's start-up with the command line.
#include <wx/app.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "analysis/app/AnalyseApp.h"
#include "analysis/study/StudyStrings.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/WxPrompter.h"

// The command texts of the two languages, defined in another source file; OnInit parses them both,
// whichever language is chosen.
extern const char* const kCommands_zizuzoz_fr;
extern const char* const kCommands_zizuzoz_en;

namespace {

// The program speaks English where the user's locale says so, French otherwise.
int LanguageFromEnvironment() {
  // The first variable that is set and not empty decides alone: with LC_ALL=fr_FR and LANG=en_US
  // the answer is French, and LANG is not looked at.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    const std::string locale(v);
    // The third character must end the language code, so "en", "EN_us" and "en.UTF-8" count as
    // English while "eng" does not.
    const bool english = locale.size() >= 2 && std::tolower(static_cast<unsigned char>(locale[0])) == 'e' &&
                         std::tolower(static_cast<unsigned char>(locale[1])) == 'n' &&
                         (locale.size() == 2 || std::string("_.@-").find(locale[2]) != std::string::npos);
    return english ? platform::strings::kLangEnglish : platform::strings::kLangFrench;
  }
  return platform::strings::kLangFrench;
}

class CZizuzozApp : public wxApp {
 public:
  bool OnInit() override {
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("Zizuzoz");
    platform::ui::SetAppTitle("Zizuzoz");
    platform::ui::UseWxPrompterByDefault();
    platform::ui::InstallLockWaitWindow();
    zizuzoz::RegisterStudyStrings();
    platform::strings::SetLanguage(LanguageFromEnvironment());
    platform::strings::ClearCommandTables();
    platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_zizuzoz_fr);
    platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_zizuzoz_en);
    std::vector<std::string> arguments;
    // argv[0] is the program itself, so the list starts at 1; paths are passed on as UTF-8.
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i].utf8_string());
    m_app = std::make_unique<zizuzoz::CAnalyseApp>();
    return m_app->InitInstance(arguments);
  }
  // The application object goes before wxApp::OnExit, because its destructor still closes
  // documents and needs a working toolkit for that.
  int OnExit() override {
    m_app.reset();
    return wxApp::OnExit();
  }

 private:
  std::unique_ptr<zizuzoz::CAnalyseApp> m_app;
};

}  // namespace

wxIMPLEMENT_APP(CZizuzozApp);
