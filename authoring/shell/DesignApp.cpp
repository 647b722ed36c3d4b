#include "authoring/shell/DesignApp.h"

#include "authoring/shell/MainFrame.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"

extern const char* const kStrings_duvodi_fr;
extern const char* const kStrings_duvodi_en;

namespace duvodi {

void CDesignApp::InitInstanceCore() {
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("Duvodi");
  platform::strings::ClearTables();
  platform::strings::RegisterTable(platform::strings::kLangFrench, kStrings_duvodi_fr);
  platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_duvodi_en);
  platform::ui::SetAppTitle("Duvodi");
}

bool CDesignApp::OnInit() {
  InitInstanceCore();
  SetAppName("Duvodi");
  m_mainFrame = new CMainFrame();
  SetTopWindow(m_mainFrame);
  m_mainFrame->Show();
  return true;
}

int CDesignApp::OnExit() { return wxApp::OnExit(); }

}  // namespace duvodi
