// The application object of the authoring program.
#pragma once

#include <wx/app.h>

#include <cstdint>

#include "authoring/settings/VersionInfo.h"

namespace duvodi {

class CMainFrame;

class CDesignApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

  // Start-up without windows: the vendor key, the string tables and, given
  // the application object, its version information and settings. Shared by
  // OnInit and the tests.
  static void InitInstanceCore(CDesignApp* app = nullptr);

  CMainFrame* GetMainFrame() const { return m_mainFrame; }
  const CVersionInfo& GetVersionInfo() const { return m_versionInfo; }
  // The language of the program's own texts, passed to questionnaire reads.
  std::uint16_t GetLanguage() const { return m_language; }
  // The language new questionnaires start with (Settings/Language).
  int GetDefaultLanguage() const { return m_defaultLanguage; }
  bool IsGridShown() const { return m_gridShow; }
  bool IsGridSnapping() const { return m_gridSnap; }
  int GetGridWidth() const { return m_gridWidth; }
  int GetGridHeight() const { return m_gridHeight; }
  int GetAutoSaveDelay() const { return m_autoSaveDelay; }
  int PeekNextTestInterviewNumber() const { return m_testInterview + 1; }

 private:
  void ReadSettings();

  CMainFrame* m_mainFrame = nullptr;  // owned by wxWidgets once shown
  CVersionInfo m_versionInfo;
  std::uint16_t m_language = 0;
  int m_defaultLanguage = 0;
  bool m_gridShow = true;
  bool m_gridSnap = true;
  int m_gridWidth = 5;
  int m_gridHeight = 5;
  int m_autoSaveDelay = 0;  // minutes
  int m_testInterview = 0;  // number of the last test interview
};

}  // namespace duvodi

wxDECLARE_APP(duvodi::CDesignApp);
