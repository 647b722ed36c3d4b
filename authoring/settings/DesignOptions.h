// CDesignOptions: every option of the designer in one record, read from the
// settings store in one go at construction and written back by Save. Each
// user builds its own; the record keeps no link to the store in between.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "authoring/settings/RTFExportOptions.h"

namespace duvodi {

class CDesignOptions : public CRTFExportOptions {
 public:
  // `uiLanguage`: the program's language, the fallback of Settings/Language.
  explicit CDesignOptions(int uiLanguage = 0);
  ~CDesignOptions() override;

  void Save() const;

  // The first browser entry when none is stored.
  static std::string DefaultBrowserEntry();
  // The extension library path derived from the script path.
  static std::string DerivedKvxLibraryPath(const std::string& scriptPath);

  std::int32_t m_language = 0;
  std::string m_libraryPath;
  std::string m_globalLibraryPath;
  std::string m_kvxLibraryPath;
  std::int32_t m_autoSaveDelay = 0;
  std::int32_t m_allowDK = 0;
  std::int32_t m_useHTMLControl = 0;
  std::string m_tempDirectory;
  std::string m_scriptPath;
  std::int32_t m_fontSize = 0;
  std::int32_t m_kvxShowAll = 0;
  std::int32_t m_defaultMaxNumberOfResponses = 0;
  std::int32_t m_rankedByDefault = 0;
  std::int32_t m_duplicateResponses = 0;
  std::int32_t m_duplicateMCShortcuts = 0;
  std::int32_t m_verifyShortcut = 0;
  std::int16_t m_verifyScreen = 0;
  std::int32_t m_evenWhenSkipped = 0;
  std::int32_t m_scriptUseQuestionObject = 0;
  std::int16_t m_scriptingDialog = 0;
  std::int32_t m_chromiumInstalled = 0;
  std::array<std::string, 5> m_altBrowsers;
  std::int16_t m_monitor = 0;
  std::int32_t m_enforceMandatory = 0;
  std::int32_t m_firstSeed = 0;
  std::string m_k4ServiceAddress;
  std::array<std::string, 3> m_userAppPaths;
  std::array<std::string, 3> m_userAppTitles;
  std::string m_zelphiPath;
  std::int32_t m_socketPort = 0;
  std::int32_t m_webPort = 0;
  std::string m_nodeJSPath;
  std::int32_t m_showCmdWnd = 0;
};

}  // namespace duvodi
