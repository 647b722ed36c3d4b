#include "authoring/settings/DesignOptions.h"

#include <filesystem>

#include "authoring/settings/IniFile.h"

namespace duvodi {

namespace {

struct CStyleDefault {
  double size;
  bool bold;
  bool italic;
  bool frame;
  Colorref back;
};

// RTFQuestion, RTFResponse, RTFChapter, RTFRouting, RTFComment, RTFEntryBox.
constexpr CStyleDefault kStyleDefaults[CRTFExportOptions::kStyleCount] = {
    {14.0, true, false, true, 6579300},   {12.0, false, false, false, 0x00FFFFFF},
    {12.0, false, false, false, 0x00FFFFFF}, {7.0, false, true, false, 0x00FFFFFF},
    {7.0, false, true, false, 0x00FFFFFF},  {12.0, false, false, true, 0x00FFFFFF}};

std::int32_t B(bool v) { return v ? 1 : 0; }

}  // namespace

CRTFExportOptions::CRTFExportOptions() {
  for (int i = 0; i < kStyleCount; ++i) {
    const CStyleDefault& d = kStyleDefaults[i];
    CRTFFont& style = m_styles[static_cast<std::size_t>(i)];
    style.m_font = CPolice("Times New Roman", d.size, d.bold, d.italic, false);
    style.m_frame = d.frame ? 1 : 0;
    style.m_backColor = d.back;
  }
}

bool CRTFExportOptions::GetStyleFont(int style, CRTFFont& font) const {
  if (style < 0 || style >= kStyleCount) return false;
  font = m_styles[static_cast<std::size_t>(style)];
  return true;
}

bool CRTFExportOptions::operator==(const CRTFExportOptions& o) const {
  return m_questionCaption == o.m_questionCaption && m_radioButton == o.m_radioButton &&
         m_autoNumbering == o.m_autoNumbering && m_responseAutoNumbering == o.m_responseAutoNumbering &&
         m_responseEntryCodes == o.m_responseEntryCodes && m_invisibleExported == o.m_invisibleExported &&
         m_maxColumns == o.m_maxColumns && m_routingExport == o.m_routingExport && m_datamap == o.m_datamap &&
         m_rotation == o.m_rotation && m_styles == o.m_styles;
}

std::string CDesignOptions::DefaultBrowserEntry() {
  // The Linux program of the same name, where the system installs programs.
  return "FireFox,/usr/bin/firefox %1";
}

std::string CDesignOptions::DerivedKvxLibraryPath(const std::string& scriptPath) {
  if (scriptPath.empty()) return {};
  return (std::filesystem::path(scriptPath) / "controls").string() + "/";
}

CDesignOptions::CDesignOptions(int uiLanguage) {
  const CIniFile ini;
  m_language = ini.GetLanguage(uiLanguage);
  m_libraryPath = ini.GetLibraryPath();
  m_globalLibraryPath = ini.GetGlobalLibraryPath();
  m_scriptPath = ini.GetScriptPath();
  m_kvxLibraryPath = ini.GetKvxLibraryPath();
  if (m_kvxLibraryPath.empty()) m_kvxLibraryPath = DerivedKvxLibraryPath(m_scriptPath);
  m_autoSaveDelay = ini.GetAutoSaveDelay();
  m_allowDK = B(ini.GetAllowDK());
  m_useHTMLControl = B(ini.GetUseHTMLControl());
  m_tempDirectory = ini.GetTempDirectory();
  m_fontSize = ini.GetFontSize();
  m_kvxShowAll = B(ini.GetKvxShowAll());
  m_defaultMaxNumberOfResponses = ini.GetDefaultMaxNumberOfResponses();
  m_rankedByDefault = B(ini.GetRankedByDefault());
  m_duplicateResponses = B(ini.GetDuplicateResponses());
  m_duplicateMCShortcuts = B(ini.GetDuplicateMCShortcuts());
  m_verifyShortcut = B(ini.GetVerifyShortcut());
  m_verifyScreen = ini.GetVerifyScreen();
  m_evenWhenSkipped = B(ini.GetEvenWhenSkipped());
  m_scriptUseQuestionObject = B(ini.GetScriptUseQuestionObject());
  m_scriptingDialog = static_cast<std::int16_t>(ini.GetScriptingDialog());
  m_chromiumInstalled = B(ini.IsChromiumInstalled());
  for (int i = 0; i < 5; ++i) m_altBrowsers[i] = ini.GetAltBrowser(i);
  if (m_altBrowsers[0].empty()) m_altBrowsers[0] = DefaultBrowserEntry();
  m_monitor = static_cast<std::int16_t>(ini.GetMonitor());
  m_enforceMandatory = B(ini.GetEnforceMandatory());
  m_firstSeed = ini.GetFirstSeed();
  m_k4ServiceAddress = ini.GetK4ServiceAddress();
  for (int i = 0; i < 3; ++i) {
    m_userAppPaths[i] = ini.GetUserAppPath(i);
    m_userAppTitles[i] = ini.GetUserAppTitle(i);
  }
  m_zelphiPath = ini.GetZelphiPath();
  m_socketPort = ini.GetSocketPort();
  m_webPort = ini.GetWebPort();
  m_nodeJSPath = ini.GetNodeJSPath();
  m_showCmdWnd = B(ini.GetShowCmdWnd());

  m_questionCaption = ini.GetRTFQuestionCaption();
  m_radioButton = B(ini.GetRTFRadioButton());
  m_autoNumbering = B(ini.GetRTFAutoNumbering());
  m_responseAutoNumbering = B(ini.GetRTFResponseAutoNumbering());
  m_responseEntryCodes = B(ini.GetRTFResponseEntryCodes());
  m_invisibleExported = B(ini.GetRTFIsInvisibleExported());
  m_maxColumns = ini.GetRTFMaxColumns();
  m_routingExport = ini.GetRTFRoutingExport();
  m_datamap = B(ini.GetRTFDatamap());
  m_rotation = B(ini.GetRTFRotation());

  for (int i = 0; i < kStyleCount; ++i) {
    // The built-in style of the base record, replaced by what the settings hold.
    CRTFFont style;
    GetStyleFont(i, style);
    ini.GetRTFStyle(kRTFStyleSections[i], style);
    // The export's style has no character set: the font's default is written.
    style.m_font.SetCharSet(CPolice().GetCharSet());
    m_styles[i] = style;
  }
}

CDesignOptions::~CDesignOptions() = default;

void CDesignOptions::Save() const {
  CIniFile ini;
  ini.SetLanguage(m_language);
  ini.SetLibraryPath(m_libraryPath);
  ini.SetGlobalLibraryPath(m_globalLibraryPath);
  ini.SetAutoSaveDelay(m_autoSaveDelay);
  ini.SetAllowDK(m_allowDK != 0);
  ini.SetKvxShowAll(m_kvxShowAll != 0);
  ini.SetDefaultMaxNumberOfResponses(m_defaultMaxNumberOfResponses);
  ini.SetRankedByDefault(m_rankedByDefault != 0);
  ini.SetDuplicateResponses(m_duplicateResponses != 0);
  ini.SetDuplicateMCShortcuts(m_duplicateMCShortcuts != 0);
  ini.SetVerifyShortcut(m_verifyShortcut != 0);
  ini.SetVerifyScreen(m_verifyScreen);
  ini.SetUseHTMLControl(m_useHTMLControl != 0);
  ini.SetFontSize(m_fontSize);
  ini.SetScriptUseQuestionObject(m_scriptUseQuestionObject != 0);
  ini.SetEvenWhenSkipped(m_evenWhenSkipped != 0);
  ini.SetTempDirectory(m_tempDirectory);
  ini.SetScriptPath(m_scriptPath);
  ini.SetScriptingDialog(m_scriptingDialog);
  ini.SetChromiumInstalled(m_chromiumInstalled != 0);
  ini.SetMonitor(m_monitor);
  ini.SetEnforceMandatory(m_enforceMandatory != 0);
  ini.SetFirstSeed(m_firstSeed);
  ini.SetK4ServiceAddress(m_k4ServiceAddress);
  // The derived value is never stored, so it follows the script path.
  ini.SetKvxLibraryPath(m_kvxLibraryPath == DerivedKvxLibraryPath(m_scriptPath) ? std::string()
                                                                               : m_kvxLibraryPath);
  for (int i = 0; i < 3; ++i) {
    ini.SetUserAppPath(i, m_userAppPaths[i]);
    ini.SetUserAppTitle(i, m_userAppTitles[i]);
  }
  ini.SetZelphiPath(m_zelphiPath);
  ini.SetSocketPort(m_socketPort);
  ini.SetWebPort(m_webPort);
  ini.SetNodeJSPath(m_nodeJSPath);
  ini.SetShowCmdWnd(m_showCmdWnd != 0);
  for (int i = 0; i < 5; ++i) ini.SetAltBrowser(i, m_altBrowsers[i]);

  ini.SetRTFQuestionCaption(m_questionCaption);
  ini.SetRTFRadioButton(m_radioButton != 0);
  ini.SetRTFAutoNumbering(m_autoNumbering != 0);
  ini.SetRTFResponseAutoNumbering(m_responseAutoNumbering != 0);
  ini.SetRTFResponseEntryCodes(m_responseEntryCodes != 0);
  ini.SetRTFIsInvisibleExported(m_invisibleExported != 0);
  ini.SetRTFMaxColumns(m_maxColumns);
  ini.SetRTFRoutingExport(m_routingExport);
  ini.SetRTFRotation(m_rotation != 0);
  ini.SetRTFDatamap(m_datamap != 0);
  for (int i = 0; i < kStyleCount; ++i) ini.SetRTFStyle(kRTFStyleSections[i], m_styles[i]);
}

}  // namespace duvodi
