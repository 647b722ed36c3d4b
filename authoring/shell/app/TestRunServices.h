// What the application gives the test run: the one local survey web server
// (started on demand, answered on this thread for "DoInterview"), the
// readying of web settings for a test, the monitors, and a file edited in
// its own program with a call back when that program ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "platform/ui/Dialog.h"

class CInternetOptions;
class CQuestionnaire;
class wxWindow;

namespace duvodi {

class CDesignApp;

class CTestRunServices : public testrun::ITestServerHost, public testrun::ITestRunHost {
 public:
  explicit CTestRunServices(CDesignApp& app);
  ~CTestRunServices() override;

  // ITestRunHost
  testrun::CLocalSurveyServer* StartTestServer() override;
  std::vector<std::string> GetExternalBrowsers() override;
  std::string GetScriptPath() override;
  int GetMonitor() override;
  void EditFileAndNotify(const std::string& path, std::function<void()> edited) override;
  testrun::SLocalRunSettings GetLocalRunSettings() override;
  // ITestServerHost
  std::unique_ptr<CQuestionnaire> MakeTestQuestionnaire() override;
  int GetNextTestInterviewNumber() override;
  std::int32_t GetTestInterviewVersion() override { return m_testVersion; }
  // User-interface thread, as the web test opens and at each new interview
  // of its window: asks the version of the interviews that follow when the
  // questionnaire has versions, the last choice selected. Annuler: without
  // a version.
  void ChooseTestVersion(wxWindow* parent) override;
  void PostUiRequest(int requestId, int interviewNumber) override;
  void ReportError(const std::string& message) override;
  bool GetEnforceMandatory() override;
  // The main frame: the test engines' run-time errors and debug requests.
  IMasqueDebugWindow* GetDebugWindow() override;
  bool PostUiCall(std::function<void()> call) override;
  void KeepRoutingDebugFlags(int routing, const CFiltre& flags) override;

  // WM_TEST_SERVER_REQUEST on the main frame.
  void OnTestServerRequest(int requestId, int interviewNumber);
  testrun::CLocalSurveyServer* GetServer() const { return m_server.get(); }
  // The server goes with the questionnaire it tests.
  void StopTestServer();

 private:
  CDesignApp& m_app;
  std::unique_ptr<testrun::CLocalSurveyServer> m_server;
  // While the engine starts the windows are served; a window that asks for
  // the server then gets none rather than a second engine.
  bool m_starting = false;
  std::mutex m_counterMutex;
  std::atomic<std::int32_t> m_testVersion{0};
};

// The web settings of a test: scripts from the script folder (else the
// program's "scripts/"), resources from the temporary folder, a UTF-8 page.
void PrepareInternetOptionsForTest(CInternetOptions& options, const std::string& scriptPath,
                                   const std::string& programFolder, const std::string& tempFolder);

// The monitors of the system in their enumeration order.
struct CMonitor {
  int m_left = 0, m_top = 0, m_width = 0, m_height = 0;  // work area
  bool m_primary = false;
};
class CMonitors {
 public:
  CMonitors();
  int GetCount() const { return static_cast<int>(m_monitors.size()); }
  const CMonitor& Get(int i) const { return m_monitors.at(static_cast<std::size_t>(i)); }
  const CMonitor& GetPrimary() const;

 private:
  std::vector<CMonitor> m_monitors;
};

// Opens `path` in the program the desktop associates with it, without a
// shell; `edited` runs on the user-interface thread when that program ends
// or the file changes.
void EditFileAndNotify(const std::string& path, std::function<void()> edited);

}  // namespace duvodi
