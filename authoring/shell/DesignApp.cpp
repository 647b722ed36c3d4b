#include "authoring/shell/DesignApp.h"

#include "authoring/settings/IniFile.h"
#include "authoring/shell/MainFrame.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"

extern const char* const kStrings_duvodi_fr;
extern const char* const kStrings_duvodi_en;

namespace duvodi {

void CDesignApp::InitInstanceCore(CDesignApp* app) {
  // The version information comes first: its language is the program's.
  if (app && app->m_versionInfo.Read())
    app->m_language = app->m_versionInfo.GetTranslation().language;
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("Duvodi");
  platform::strings::ClearTables();
  platform::strings::RegisterTable(platform::strings::kLangFrench, kStrings_duvodi_fr);
  platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_duvodi_en);
  platform::ui::SetAppTitle("Duvodi");
  if (app) app->ReadSettings();
}

void CDesignApp::ReadSettings() {
  CIniFile ini;
  m_defaultLanguage = ini.GetLanguage(m_language);
  ini.GetGridSettings(m_gridWidth, m_gridHeight, m_gridSnap, m_gridShow);
  m_autoSaveDelay = ini.GetAutoSaveDelay();
  m_testInterview = ini.GetFirstSeed();
}

bool CDesignApp::OnInit() {
  InitInstanceCore(this);
  SetAppName("Duvodi");
  m_mainFrame = new CMainFrame();
  SetTopWindow(m_mainFrame);
  m_mainFrame->Show();
  return true;
}

int CDesignApp::OnExit() { return wxApp::OnExit(); }

}  // namespace duvodi
