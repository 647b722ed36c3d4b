// The authoring program's settings: one getter and one setter per key of the
// profile (Software\Quorlen\Duvodi), so each key's section, type, default and
// range live here only. Values are checked when read, never when written: an
// integer out of its range, or a boolean other than 0 or 1, reads as the
// key's default. Nothing is cached; every call is one profile access.
#pragma once

#include <cstdint>
#include <string>

#include "authoring/settings/RTFFont.h"

namespace duvodi {

// The six word-export style sections, in the order of the options record.
inline constexpr const char* kRTFStyleSections[] = {"RTFQuestion", "RTFResponse", "RTFChapter",
                                                    "RTFRouting",  "RTFComment",  "RTFEntryBox"};

class CIniFile {
 public:
  CIniFile() = default;
  virtual ~CIniFile() = default;

  // Generic readers.
  bool GetBoolValue(const std::string& section, const std::string& key, bool defaultValue) const;
  int GetIntValue(const std::string& section, const std::string& key, int defaultValue, int min,
                  int max) const;
  double GetDoubleValue(const std::string& section, const std::string& key, double defaultValue,
                        double min, double max) const;
  CPolice GetFont(const std::string& section) const;
  // Reads the exported flag; the rest only when the section holds a FontName,
  // so a style never saved keeps what the caller put in `style`.
  void GetRTFStyle(const std::string& section, CRTFFont& style) const;
  void SetFont(const std::string& section, const CPolice& font);
  void SetRTFStyle(const std::string& section, const CRTFFont& style);

  // Settings
  int GetLanguage(int defaultLanguage) const;
  void SetLanguage(int language);
  std::string GetLibraryPath() const;
  void SetLibraryPath(const std::string& path);
  std::string GetGlobalLibraryPath() const;
  void SetGlobalLibraryPath(const std::string& path);
  std::string GetKvxLibraryPath() const;
  void SetKvxLibraryPath(const std::string& path);
  int GetAutoSaveDelay() const;
  void SetAutoSaveDelay(int minutes);
  std::string GetAutoSavePath() const;
  void SetAutoSavePath(const std::string& path);
  bool GetAllowDK() const;
  void SetAllowDK(bool allow);
  bool GetUseHTMLControl() const;
  void SetUseHTMLControl(bool use);
  int GetFontSize() const;
  void SetFontSize(int size);
  int GetDefaultMaxNumberOfResponses() const;
  void SetDefaultMaxNumberOfResponses(int count);
  bool GetRankedByDefault() const;
  void SetRankedByDefault(bool ranked);
  bool GetDuplicateMCShortcuts() const;
  void SetDuplicateMCShortcuts(bool allow);
  bool GetDuplicateResponses() const;
  void SetDuplicateResponses(bool allow);
  bool GetVerifyShortcut() const;
  void SetVerifyShortcut(bool verify);
  std::int16_t GetVerifyScreen() const;  // 0 no, 1 yes, 2 ask
  void SetVerifyScreen(std::int16_t verify);
  bool GetEvenWhenSkipped() const;
  void SetEvenWhenSkipped(bool even);
  bool GetScriptUseQuestionObject() const;
  void SetScriptUseQuestionObject(bool use);
  int GetScriptingDialog() const;
  void SetScriptingDialog(int dialog);
  // Always false: the Chromium editor is never offered, whatever was stored.
  bool IsChromiumInstalled() const;
  void SetChromiumInstalled(bool installed);
  std::string GetTempDirectory() const;
  void SetTempDirectory(const std::string& path);
  std::string GetScriptPath() const;
  void SetScriptPath(const std::string& path);
  std::string GetAltBrowser(int n) const;  // slot 0..4, key AltBrowser1..5
  void SetAltBrowser(int n, const std::string& browser);
  std::string GetK4ServiceAddress() const;
  void SetK4ServiceAddress(const std::string& address);
  std::string GetDefaultInternet() const;
  void SetDefaultInternet(const std::string& entry);
  std::string GetDefaultTemplates() const;
  void SetDefaultTemplates(const std::string& entry);
  std::string GetAuthor() const;
  void SetAuthor(const std::string& author);
  std::string GetNumbering() const;
  void SetNumbering(const std::string& numbering);
  int GetMinButtonSize() const;
  int GetMaxButtonSize() const;
  void GetGridSettings(int& width, int& height, bool& snap, bool& show) const;
  void SetGridSettings(int width, int height, bool snap, bool show);
  bool GetIsFullScreen() const;

  // Testing
  int GetMonitor() const;
  void SetMonitor(int monitor);
  bool GetEnforceMandatory() const;
  void SetEnforceMandatory(bool enforce);
  int GetFirstSeed() const;
  void SetFirstSeed(int seed);

  // Zelphi (the companion engine). An empty path, or one naming no file,
  // reads as the file of that name in the program folder.
  std::string GetZelphiPath() const;
  void SetZelphiPath(const std::string& path);
  std::string GetNodeJSPath() const;
  void SetNodeJSPath(const std::string& path);
  int GetSocketPort() const;
  void SetSocketPort(int port);
  int GetWebPort() const;
  void SetWebPort(int port);
  bool GetShowCmdWnd() const;
  void SetShowCmdWnd(bool show);

  // RTFExport
  std::string GetRTFQuestionCaption() const;
  void SetRTFQuestionCaption(const std::string& caption);
  bool GetRTFRadioButton() const;
  void SetRTFRadioButton(bool radio);
  bool GetRTFAutoNumbering() const;
  void SetRTFAutoNumbering(bool numbering);
  bool GetRTFResponseAutoNumbering() const;
  void SetRTFResponseAutoNumbering(bool numbering);
  bool GetRTFResponseEntryCodes() const;
  void SetRTFResponseEntryCodes(bool codes);
  bool GetRTFIsInvisibleExported() const;
  void SetRTFIsInvisibleExported(bool exported);
  int GetRTFMaxColumns() const;
  void SetRTFMaxColumns(int columns);
  int GetRTFRoutingExport() const;  // 0 none, 1 code, 2 description, 3 description or code
  void SetRTFRoutingExport(int routing);
  bool GetRTFRotation() const;
  void SetRTFRotation(bool rotation);
  bool GetRTFDatamap() const;
  void SetRTFDatamap(bool datamap);

  // UserDefinedApps, slot 0..4, keys Path1..5 and Title1..5
  std::string GetUserAppPath(int n) const;
  void SetUserAppPath(int n, const std::string& path);
  std::string GetUserAppTitle(int n) const;
  void SetUserAppTitle(int n, const std::string& title);

  // KVX, Vorcall, K4
  bool GetKvxShowAll() const;
  void SetKvxShowAll(bool showAll);
  std::string GetVorcallDir() const;
  std::string GetVorcallExe() const;
  void GetK4DlgSize(int& width, int& height) const;  // 0 when never stored
  void SetK4DlgSize(int width, int height);

 private:
  std::string GetText(const std::string& section, const std::string& key,
                      const std::string& defaultValue = {}) const;
  void SetText(const std::string& section, const std::string& key, const std::string& value);
  void SetInt(const std::string& section, const std::string& key, int value);
  void SetBool(const std::string& section, const std::string& key, bool value);
  std::string GetEnginePath(const std::string& key, const char* fallbackName) const;
};

}  // namespace duvodi
