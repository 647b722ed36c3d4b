#include "authoring/settings/IniFile.h"

#include <climits>

#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"

namespace duvodi {

namespace {

using platform::profile::GetProfileInt;
using platform::profile::GetProfileString;
using platform::profile::WriteProfileInt;
using platform::profile::WriteProfileString;

constexpr const char* kSettings = "Settings";
constexpr const char* kTesting = "Testing";
constexpr const char* kZelphi = "Zelphi";
constexpr const char* kRTFExport = "RTFExport";
constexpr const char* kUserApps = "UserDefinedApps";

constexpr const char* kDefaultFontName = "Times New Roman";
constexpr double kDefaultFontSize = 10.0;
constexpr Colorref kDefaultBackColor = 16777215;  // white

// Slot n addresses the key numbered n + 1.
std::string Indexed(const char* key, int n) { return key + std::to_string(n + 1); }

}  // namespace

// --- generic access -------------------------------------------------------

bool CIniFile::GetBoolValue(const std::string& section, const std::string& key,
                            bool defaultValue) const {
  // Only 0 and 1 are booleans; any other number is a damaged value.
  switch (GetProfileInt(section, key, defaultValue ? 1 : 0)) {
    case 0:
      return false;
    case 1:
      return true;
    default:
      return defaultValue;
  }
}

int CIniFile::GetIntValue(const std::string& section, const std::string& key, int defaultValue,
                          int min, int max) const {
  int value = GetProfileInt(section, key, defaultValue);
  return value < min || value > max ? defaultValue : value;
}

double CIniFile::GetDoubleValue(const std::string& section, const std::string& key,
                                double defaultValue, double min, double max) const {
  std::string text = GetText(section, key);
  double value = 0;
  if (text.empty() || !CStaticTools::EstDouble(text, value, true)) return defaultValue;
  return value < min || value > max ? defaultValue : value;
}

std::string CIniFile::GetText(const std::string& section, const std::string& key,
                              const std::string& defaultValue) const {
  return GetProfileString(section, key, defaultValue);
}

// Setters ignore the profile's answer: a setting that cannot be stored
// simply reads as before.
void CIniFile::SetText(const std::string& section, const std::string& key,
                       const std::string& value) {
  WriteProfileString(section, key, value);
}

void CIniFile::SetInt(const std::string& section, const std::string& key, int value) {
  WriteProfileInt(section, key, value);
}

void CIniFile::SetBool(const std::string& section, const std::string& key, bool value) {
  WriteProfileInt(section, key, value ? 1 : 0);
}

CPolice CIniFile::GetFont(const std::string& section) const {
  CPolice font;
  font.SetFaceName(GetText(section, "FontName", kDefaultFontName));
  font.SetSize(GetDoubleValue(section, "FontSize", kDefaultFontSize, 5, 128));
  font.SetBold(GetBoolValue(section, "FontBold", false));
  font.SetItalic(GetBoolValue(section, "FontItalic", false));
  font.SetUnderline(GetBoolValue(section, "FontUnderline", false));
  font.SetCharSet(
      static_cast<std::int16_t>(GetIntValue(section, "FontCharSet", 0, INT_MIN, INT_MAX)));
  return font;
}

void CIniFile::SetFont(const std::string& section, const CPolice& font) {
  SetText(section, "FontName", font.GetFaceName());
  SetText(section, "FontSize", CStaticTools::FormatDoubleAsEnglish("%g", font.GetSize()));
  SetInt(section, "FontBold", font.IsBold() ? 1 : 0);
  SetInt(section, "FontItalic", font.IsItalic() ? 1 : 0);
  SetInt(section, "FontUnderline", font.IsUnderline() ? 1 : 0);
  SetInt(section, "FontCharSet", font.GetCharSet());
}

void CIniFile::GetRTFStyle(const std::string& section, CRTFFont& style) const {
  style.m_isExported = GetBoolValue(section, "IsExported", true) ? 1 : 0;
  if (GetText(section, "FontName").empty()) return;
  style.m_font = GetFont(section);
  style.m_frame = GetBoolValue(section, "FontFrame", false) ? 1 : 0;
  style.m_textColor = static_cast<Colorref>(GetIntValue(section, "FontColor", 0, INT_MIN, INT_MAX));
  style.m_backColor = static_cast<Colorref>(
      GetIntValue(section, "FontBackColor", static_cast<int>(kDefaultBackColor), INT_MIN, INT_MAX));
}

void CIniFile::SetRTFStyle(const std::string& section, const CRTFFont& style) {
  SetFont(section, style.m_font);
  SetBool(section, "IsExported", style.m_isExported != 0);
  SetBool(section, "FontFrame", style.m_frame != 0);
  SetInt(section, "FontColor", static_cast<int>(style.m_textColor));
  SetInt(section, "FontBackColor", static_cast<int>(style.m_backColor));
}

// --- Settings ---------------------------------------------------------------

int CIniFile::GetLanguage(int defaultLanguage) const {
  return GetIntValue(kSettings, "Language", defaultLanguage, INT_MIN, INT_MAX);
}
void CIniFile::SetLanguage(int language) { SetInt(kSettings, "Language", language); }

std::string CIniFile::GetLibraryPath() const { return GetText(kSettings, "LibraryPath"); }
void CIniFile::SetLibraryPath(const std::string& path) { SetText(kSettings, "LibraryPath", path); }

std::string CIniFile::GetGlobalLibraryPath() const {
  return GetText(kSettings, "GlobalLibraryPath");
}
void CIniFile::SetGlobalLibraryPath(const std::string& path) {
  SetText(kSettings, "GlobalLibraryPath", path);
}

std::string CIniFile::GetKvxLibraryPath() const { return GetText(kSettings, "KvxLibraryPath"); }
void CIniFile::SetKvxLibraryPath(const std::string& path) {
  SetText(kSettings, "KvxLibraryPath", path);
}

int CIniFile::GetAutoSaveDelay() const { return GetIntValue(kSettings, "AutoSaveDelay", 5, 0, 60); }
void CIniFile::SetAutoSaveDelay(int minutes) { SetInt(kSettings, "AutoSaveDelay", minutes); }

std::string CIniFile::GetAutoSavePath() const { return GetText(kSettings, "AutoSavePath"); }
void CIniFile::SetAutoSavePath(const std::string& path) {
  SetText(kSettings, "AutoSavePath", path);
}

bool CIniFile::GetAllowDK() const { return GetBoolValue(kSettings, "AllowDK", true); }
void CIniFile::SetAllowDK(bool allow) { SetBool(kSettings, "AllowDK", allow); }

bool CIniFile::GetUseHTMLControl() const {
  return GetBoolValue(kSettings, "UseHTMLControl", false);
}
void CIniFile::SetUseHTMLControl(bool use) { SetBool(kSettings, "UseHTMLControl", use); }

int CIniFile::GetFontSize() const { return GetIntValue(kSettings, "FontSize", 14, 8, 80); }
void CIniFile::SetFontSize(int size) { SetInt(kSettings, "FontSize", size); }

int CIniFile::GetDefaultMaxNumberOfResponses() const {
  return GetIntValue(kSettings, "DefaultMaxNumberOfResponses", 20, 2, 255);
}
void CIniFile::SetDefaultMaxNumberOfResponses(int count) {
  SetInt(kSettings, "DefaultMaxNumberOfResponses", count);
}

bool CIniFile::GetRankedByDefault() const {
  return GetBoolValue(kSettings, "RankedByDefault", false);
}
void CIniFile::SetRankedByDefault(bool ranked) { SetBool(kSettings, "RankedByDefault", ranked); }

bool CIniFile::GetDuplicateMCShortcuts() const {
  return GetBoolValue(kSettings, "DuplicateMCShortcuts", false);
}
void CIniFile::SetDuplicateMCShortcuts(bool allow) {
  SetBool(kSettings, "DuplicateMCShortcuts", allow);
}

bool CIniFile::GetDuplicateResponses() const {
  return GetBoolValue(kSettings, "DuplicateResponses", false);
}
void CIniFile::SetDuplicateResponses(bool allow) {
  SetBool(kSettings, "DuplicateResponses", allow);
}

bool CIniFile::GetVerifyShortcut() const { return GetBoolValue(kSettings, "VerifyShortcut", true); }
void CIniFile::SetVerifyShortcut(bool verify) { SetBool(kSettings, "VerifyShortcut", verify); }

std::int16_t CIniFile::GetVerifyScreen() const {
  return static_cast<std::int16_t>(GetIntValue(kSettings, "VerifyScreen", 0, 0, 2));
}
void CIniFile::SetVerifyScreen(std::int16_t verify) { SetInt(kSettings, "VerifyScreen", verify); }

bool CIniFile::GetEvenWhenSkipped() const {
  return GetBoolValue(kSettings, "EvenWhenSkipped", true);
}
void CIniFile::SetEvenWhenSkipped(bool even) { SetBool(kSettings, "EvenWhenSkipped", even); }

bool CIniFile::GetScriptUseQuestionObject() const {
  return GetBoolValue(kSettings, "ScriptUseQuestionObject", true);
}
void CIniFile::SetScriptUseQuestionObject(bool use) {
  SetBool(kSettings, "ScriptUseQuestionObject", use);
}

int CIniFile::GetScriptingDialog() const {
  return GetIntValue(kSettings, "ScriptingDialog", 1, 0, 2);
}
void CIniFile::SetScriptingDialog(int dialog) { SetInt(kSettings, "ScriptingDialog", dialog); }

// The Chromium script editor is not offered, so its readers fall back to the
// editor in the HTML control whatever the options dialog stored.
bool CIniFile::IsChromiumInstalled() const { return false; }
void CIniFile::SetChromiumInstalled(bool installed) {
  SetBool(kSettings, "ChromiumInstalled", installed);
}

std::string CIniFile::GetTempDirectory() const { return GetText(kSettings, "TempDirectory"); }
void CIniFile::SetTempDirectory(const std::string& path) {
  SetText(kSettings, "TempDirectory", path);
}

std::string CIniFile::GetScriptPath() const { return GetText(kSettings, "ScriptPath"); }
void CIniFile::SetScriptPath(const std::string& path) { SetText(kSettings, "ScriptPath", path); }

std::string CIniFile::GetAltBrowser(int n) const {
  return GetText(kSettings, Indexed("AltBrowser", n));
}
void CIniFile::SetAltBrowser(int n, const std::string& browser) {
  SetText(kSettings, Indexed("AltBrowser", n), browser);
}

std::string CIniFile::GetK4ServiceAddress() const { return GetText(kSettings, "K4ServiceAddress"); }
void CIniFile::SetK4ServiceAddress(const std::string& address) {
  SetText(kSettings, "K4ServiceAddress", address);
}

std::string CIniFile::GetDefaultInternet() const { return GetText(kSettings, "Default Internet"); }
void CIniFile::SetDefaultInternet(const std::string& entry) {
  SetText(kSettings, "Default Internet", entry);
}

std::string CIniFile::GetDefaultTemplates() const {
  return GetText(kSettings, "Default Templates");
}
void CIniFile::SetDefaultTemplates(const std::string& entry) {
  SetText(kSettings, "Default Templates", entry);
}

std::string CIniFile::GetAuthor() const { return GetText(kSettings, "Author"); }
void CIniFile::SetAuthor(const std::string& author) { SetText(kSettings, "Author", author); }

std::string CIniFile::GetNumbering() const { return GetText(kSettings, "Numbering"); }
void CIniFile::SetNumbering(const std::string& numbering) {
  SetText(kSettings, "Numbering", numbering);
}

int CIniFile::GetMinButtonSize() const { return GetIntValue(kSettings, "MinButtonSize", 5, 3, 48); }
int CIniFile::GetMaxButtonSize() const {
  return GetIntValue(kSettings, "MaxButtonSize", 20, 3, 48);
}

void CIniFile::GetGridSettings(int& width, int& height, bool& snap, bool& show) const {
  width = GetIntValue(kSettings, "GridWidth", 5, 2, 100);
  height = GetIntValue(kSettings, "GridHeight", 5, 2, 100);
  snap = GetBoolValue(kSettings, "GridSnap", true);
  show = GetBoolValue(kSettings, "GridShow", true);
}
void CIniFile::SetGridSettings(int width, int height, bool snap, bool show) {
  SetInt(kSettings, "GridWidth", width);
  SetInt(kSettings, "GridHeight", height);
  SetBool(kSettings, "GridSnap", snap);
  SetBool(kSettings, "GridShow", show);
}

bool CIniFile::GetIsFullScreen() const { return GetBoolValue(kSettings, "IsFullScreen", true); }

// --- Testing ----------------------------------------------------------------

int CIniFile::GetMonitor() const { return GetIntValue(kTesting, "Monitor", 0, 0, 5); }
void CIniFile::SetMonitor(int monitor) { SetInt(kTesting, "Monitor", monitor); }

bool CIniFile::GetEnforceMandatory() const {
  return GetBoolValue(kTesting, "EnforceMandatory", true);
}
void CIniFile::SetEnforceMandatory(bool enforce) { SetBool(kTesting, "EnforceMandatory", enforce); }

int CIniFile::GetFirstSeed() const {
  return GetIntValue(kTesting, "FirstSeed", 1, INT_MIN, INT_MAX);
}
void CIniFile::SetFirstSeed(int seed) { SetInt(kTesting, "FirstSeed", seed); }

// --- Zelphi -----------------------------------------------------------------

// A stored path that no longer names a file (an uninstalled engine) must not
// keep the test run from starting the engine shipped beside the program.
std::string CIniFile::GetEnginePath(const std::string& key, const char* fallbackName) const {
  std::string path = GetText(kZelphi, key);
  if (!path.empty() && platform::files::FileExists(path)) return path;
  return platform::files::ProgramFolder() + fallbackName;
}

std::string CIniFile::GetZelphiPath() const {
  return GetEnginePath("Path", "Zelphi/app/zelphi.js");
}
void CIniFile::SetZelphiPath(const std::string& path) { SetText(kZelphi, "Path", path); }

std::string CIniFile::GetNodeJSPath() const { return GetEnginePath("NodeJSPath", "node"); }
void CIniFile::SetNodeJSPath(const std::string& path) { SetText(kZelphi, "NodeJSPath", path); }

int CIniFile::GetSocketPort() const { return GetIntValue(kZelphi, "SocketPort", 3000, 1, 32768); }
void CIniFile::SetSocketPort(int port) { SetInt(kZelphi, "SocketPort", port); }

int CIniFile::GetWebPort() const { return GetIntValue(kZelphi, "WebPort", 3500, 1, 32768); }
void CIniFile::SetWebPort(int port) { SetInt(kZelphi, "WebPort", port); }

bool CIniFile::GetShowCmdWnd() const { return GetBoolValue(kZelphi, "ShowCmdWnd", false); }
void CIniFile::SetShowCmdWnd(bool show) { SetBool(kZelphi, "ShowCmdWnd", show); }

// --- RTFExport --------------------------------------------------------------

std::string CIniFile::GetRTFQuestionCaption() const {
  return GetText(kRTFExport, "QuestionCaption", "LongCaption");
}
void CIniFile::SetRTFQuestionCaption(const std::string& caption) {
  SetText(kRTFExport, "QuestionCaption", caption);
}

bool CIniFile::GetRTFRadioButton() const { return GetBoolValue(kRTFExport, "RadioButton", false); }
void CIniFile::SetRTFRadioButton(bool radio) { SetBool(kRTFExport, "RadioButton", radio); }

bool CIniFile::GetRTFAutoNumbering() const {
  return GetBoolValue(kRTFExport, "AutoNumbering", false);
}
void CIniFile::SetRTFAutoNumbering(bool numbering) {
  SetBool(kRTFExport, "AutoNumbering", numbering);
}

bool CIniFile::GetRTFResponseAutoNumbering() const {
  return GetBoolValue(kRTFExport, "ResponseAutoNumbering", false);
}
void CIniFile::SetRTFResponseAutoNumbering(bool numbering) {
  SetBool(kRTFExport, "ResponseAutoNumbering", numbering);
}

bool CIniFile::GetRTFResponseEntryCodes() const {
  return GetBoolValue(kRTFExport, "ResponseEntryCodes", false);
}
void CIniFile::SetRTFResponseEntryCodes(bool codes) {
  SetBool(kRTFExport, "ResponseEntryCodes", codes);
}

bool CIniFile::GetRTFIsInvisibleExported() const {
  return GetBoolValue(kRTFExport, "IsInvisibleExported", false);
}
void CIniFile::SetRTFIsInvisibleExported(bool exported) {
  SetBool(kRTFExport, "IsInvisibleExported", exported);
}

int CIniFile::GetRTFMaxColumns() const { return GetIntValue(kRTFExport, "MaxColumns", 10, 0, 100); }
void CIniFile::SetRTFMaxColumns(int columns) { SetInt(kRTFExport, "MaxColumns", columns); }

int CIniFile::GetRTFRoutingExport() const {
  return GetIntValue(kRTFExport, "RoutingExport", 3, 0, 3);
}
void CIniFile::SetRTFRoutingExport(int routing) { SetInt(kRTFExport, "RoutingExport", routing); }

bool CIniFile::GetRTFRotation() const { return GetBoolValue(kRTFExport, "Rotation", false); }
void CIniFile::SetRTFRotation(bool rotation) { SetBool(kRTFExport, "Rotation", rotation); }

bool CIniFile::GetRTFDatamap() const { return GetBoolValue(kRTFExport, "Datamap", false); }
void CIniFile::SetRTFDatamap(bool datamap) { SetBool(kRTFExport, "Datamap", datamap); }

// --- UserDefinedApps --------------------------------------------------------

std::string CIniFile::GetUserAppPath(int n) const { return GetText(kUserApps, Indexed("Path", n)); }
void CIniFile::SetUserAppPath(int n, const std::string& path) {
  SetText(kUserApps, Indexed("Path", n), path);
}

std::string CIniFile::GetUserAppTitle(int n) const {
  return GetText(kUserApps, Indexed("Title", n));
}
void CIniFile::SetUserAppTitle(int n, const std::string& title) {
  SetText(kUserApps, Indexed("Title", n), title);
}

// --- KVX, Vorcall, K4 -------------------------------------------------------

bool CIniFile::GetKvxShowAll() const { return GetBoolValue("KVX", "ShowAll", false); }
void CIniFile::SetKvxShowAll(bool showAll) { SetBool("KVX", "ShowAll", showAll); }

std::string CIniFile::GetVorcallDir() const { return GetText("Vorcall", "VorcallDir"); }
std::string CIniFile::GetVorcallExe() const { return GetText("Vorcall", "VorcallExe"); }

void CIniFile::GetK4DlgSize(int& width, int& height) const {
  width = GetIntValue("K4", "DlgWidth", 0, INT_MIN, INT_MAX);
  height = GetIntValue("K4", "DlgHeight", 0, INT_MIN, INT_MAX);
}
void CIniFile::SetK4DlgSize(int width, int height) {
  SetInt("K4", "DlgWidth", width);
  SetInt("K4", "DlgHeight", height);
}

}  // namespace duvodi
