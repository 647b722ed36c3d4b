// CHtmlRunDlg: the test-run window. It runs the questionnaire as a web
// interview of the local survey web server in an embedded browser, lists
// the server's interviews, simulates device screens from Resolutions.txt
// and opens the interview in an outside browser. The interview it acts on
// is the one its own pages belong to (their "Intvw").
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/testrun/engine/LocalRun.h"
#include "nuvcmn/Questionnaire.h"

class wxChoice;
class wxComboBox;
class wxButton;

namespace duvodi::testrun {

class CHtmlEmulatorCtrl;
class CLocalSurveyServer;

// What the window asks of the application.
class ITestRunHost {
 public:
  virtual ~ITestRunHost() = default;
  // The application's server, started when needed; null when it cannot start.
  virtual CLocalSurveyServer* StartTestServer() = 0;
  virtual std::vector<std::string> GetExternalBrowsers() = 0;  // "name,command" entries
  virtual std::string GetScriptPath() = 0;  // folder of Resolutions.txt, with a separator
  virtual int GetMonitor() { return 0; }
  // Opens a file in its program and calls `edited` on this thread when it ends.
  virtual void EditFileAndNotify(const std::string& path, std::function<void()> edited) = 0;
  // The run without a server: its questionnaire, interview numbers and folders.
  virtual std::unique_ptr<CQuestionnaire> MakeTestQuestionnaire() { return nullptr; }
  virtual int GetNextTestInterviewNumber() { return 1; }
  virtual SLocalRunSettings GetLocalRunSettings() { return {}; }
  // Before a new interview of the window: the version of the interviews
  // that follow, asked over `parent` when the questionnaire has versions.
  virtual void ChooseTestVersion(wxWindow* parent) { (void)parent; }
};

class CHtmlRunDlg : public wxDialog {
 public:
  enum : int {
    kNewInterview = 1237,
    kPrevious = 1238,
    kNext = 1239,
    kGoTo = 1093,
    kDebug = 1094,
    kResolution = 1257,
    kEditResolutions = 1055,
    kBrowserList = 1258,
    kOpenBrowser = 1056,
    kInterviews = 1259,
    kHost = 101
  };
  CHtmlRunDlg(wxWindow* parent, ITestRunHost& host);
  ~CHtmlRunDlg() override;

  // The question the interview stood at when the window closed, -1 none.
  int GetQuestionToSelect() const { return m_questionToSelect; }
  long GetCurrentInterview() const { return m_currentInterview; }
  // Without a server the window runs the interview itself (null otherwise).
  CLocalInterviewRun* GetLocalRun() const { return m_local.get(); }
  // A page message of the page shown (a posted form in the run without a server).
  void OnPageMessage(const std::string& text);
  void PreviousScreen();
  // The go-to dialog over the current interview, then the interview moved there.
  void GoTo();
  CHtmlEmulatorCtrl* GetHost() const { return m_emulator; }
  const std::vector<std::string>& GetResolutions() const { return m_resolutions; }
  // The window's commands, as its buttons and lists run them. A new
  // interview asked for in the window asks its version first; the window's
  // first one runs in the version chosen as the test opened.
  void NewInterview();
  void AskVersionAndNewInterview();
  // "Debug": the script debugger on the interview at its position.
  void Debug();
  void ChooseResolution(const std::string& text);
  void ReloadResolutions();
  void RefreshInterviewList();
  void CloseWindow();
  bool EditResolutions();
  void OpenExternalBrowser();
  std::string ResolutionsPath() const;

 private:
  void OnPageLoaded(const std::string& address);
  void OnTimer(wxTimerEvent&);
  void Act(const SLocalAnswer& answer);
  ITestRunHost& m_host;
  CLocalSurveyServer* m_server = nullptr;
  CHtmlEmulatorCtrl* m_emulator = nullptr;
  wxComboBox* m_resolution = nullptr;
  wxChoice* m_browsers = nullptr;
  wxChoice* m_interviews = nullptr;
  wxTimer m_timer;
  long m_currentInterview = -1;
  int m_questionToSelect = -1;
  std::vector<std::string> m_browserCommands;
  std::vector<std::string> m_resolutions;
  std::vector<long> m_interviewIds;
  std::string m_detectedCapabilities;
  std::unique_ptr<CLocalInterviewRun> m_local;
};

}  // namespace duvodi::testrun
