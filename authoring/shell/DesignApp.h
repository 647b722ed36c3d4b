// The application object of the authoring program.
#pragma once

#include <wx/app.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "authoring/settings/VersionInfo.h"

class wxSingleInstanceChecker;
class wxTimer;
class wxTimerEvent;

namespace duvodi {

class CAutoSave;
class CDesignOptions;
class CMainFrame;
class CQuestionnaireDocument;

class CDesignApp : public wxApp {
 public:
  CDesignApp();
  ~CDesignApp() override;

  bool OnInit() override;
  int OnExit() override;

  // Start-up without windows: the vendor key, the string tables, the .qes
  // reader and, given the application object, its version information and
  // settings. Shared by OnInit and the tests.
  static void InitInstanceCore(CDesignApp* app = nullptr);

  CMainFrame* GetMainFrame() const { return m_mainFrame; }
  CQuestionnaireDocument& GetDocument() { return *m_document; }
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
  const std::vector<std::string>& GetUserAppPaths() const { return m_userAppPaths; }
  const std::vector<std::string>& GetUserAppTitles() const { return m_userAppTitles; }

  void LoadUserDefinedApps();
  // The options dialog was confirmed: every option is written and takes effect.
  void ApplyOptions(const CDesignOptions& options);
  // The help command: the program's HTML help, or a message when it is missing.
  void ShowHelp();

  // Asks whether to save a modified questionnaire; false when cancelled.
  bool SaveAllModified();
  // Commands of the main frame.
  void OnOpen();
  void OnSave();
  void OnSaveAs();
  void OnUndo();
  void OnRedo();

  // Start-up's upgrade of the local, then the global question library.
  static void CheckLibraries();

 private:
  void ReadSettings();
  bool IsAutoSaveOwnerRunning(const std::string& path) const;
  void OnAutoSaveTimer(wxTimerEvent& event);
  void StartAutoSaveTimer();
  void UpdateTitle();

  CMainFrame* m_mainFrame = nullptr;  // owned by wxWidgets once shown
  std::unique_ptr<CQuestionnaireDocument> m_document;
  std::unique_ptr<CAutoSave> m_autoSave;
  // The first running designer holds it; only that one recovers.
  std::unique_ptr<wxSingleInstanceChecker> m_instanceLock;
  // Marks this run's automatic-save file as in use.
  std::unique_ptr<wxSingleInstanceChecker> m_autoSaveLock;
  std::unique_ptr<wxTimer> m_autoSaveTimer;
  CVersionInfo m_versionInfo;
  std::uint16_t m_language = 0;
  int m_defaultLanguage = 0;
  bool m_gridShow = true;
  bool m_gridSnap = true;
  int m_gridWidth = 5;
  int m_gridHeight = 5;
  int m_autoSaveDelay = 0;  // minutes
  std::vector<std::string> m_userAppPaths;
  std::vector<std::string> m_userAppTitles;
};

}  // namespace duvodi

wxDECLARE_APP(duvodi::CDesignApp);
