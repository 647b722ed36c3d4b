// CLocalSurveyServer: the application's local survey web server. It owns
// the engine bridge and the test interviews, dispatches every page request
// the engine forwards, and answers each with one print or redirect. Pages
// of "DoInterview" are handed to the user-interface thread (the host posts
// them), which refreshes the test copy of the questionnaire first.
//
// Threads: the bridge's server thread runs the dispatch; the user-interface
// thread runs Start, HandleUiRequest and the window's calls. One lock (the
// server's) guards the interviews, the pending requests and the carried
// entry messages, and is held for the whole of a request's engine work.
// The server thread never touches a window nor the edited questionnaire:
// it works on the server's own test copies. A debugger it asks for opens on
// the user-interface thread while it waits (`CServerDebugRelay`); meanwhile
// the user-interface thread's calls do not wait for the lock: the lists
// answer what they last read, the interview work answers false, and a page
// request is served once the debugger has closed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "authoring/testrun/engine/PageResult.h"
#include "authoring/testrun/engine/ServerDebugRelay.h"
#include "authoring/testrun/engine/WebRender.h"

class CEngineBridge;
class CFiltre;
class CMasqueSaisie;
class CMasqueSaisieZelphi;
class CQuestionnaire;
class IMasqueDebugWindow;

namespace duvodi::testrun {

// What the server asks of the application.
class ITestServerHost {
 public:
  virtual ~ITestServerHost() = default;
  // User-interface thread: a copy of the questionnaire being edited, ready
  // for interviewing (the test questionnaire).
  virtual std::unique_ptr<CQuestionnaire> MakeTestQuestionnaire() = 0;
  // Any thread: the application's test-interview counter.
  virtual int GetNextTestInterviewNumber() = 0;
  // Any thread: the version a new test interview is walked in (0: none), the
  // one chosen when the test run started.
  virtual std::int32_t GetTestInterviewVersion() { return 0; }
  // Any thread: the main frame is to call HandleUiRequest on its own thread.
  virtual void PostUiRequest(int requestId, int interviewNumber) = 0;
  // Any thread: shown to the user from the user-interface thread.
  virtual void ReportError(const std::string& message) = 0;
  virtual bool GetEnforceMandatory() { return true; }
  virtual IMasqueDebugWindow* GetDebugWindow() { return nullptr; }
  // Any thread: `call` is to run on the user-interface thread. False when
  // this host has none; a debugger asked for on the server thread then
  // does not open.
  virtual bool PostUiCall(std::function<void()> call) {
    (void)call;
    return false;
  }
  // User-interface thread: the debugger changed the debug flags of a
  // routing of a test copy (`flags` holds them); the edited questionnaire
  // keeps them for the next pages.
  virtual void KeepRoutingDebugFlags(int routing, const CFiltre& flags) {
    (void)routing;
    (void)flags;
  }
};

struct SEngineSettings {
  std::string m_nodePath = "node";
  std::string m_scriptPath;
  int m_socketPort = 3000;
  int m_webPort = 3500;
  std::function<bool()> m_showOutput;
  int m_waitMilliseconds = 10200;  // for `ready`
  // The web side's address: loopback only unless the user opens the run
  // to the network ("0.0.0.0", every address).
  std::string m_webHost;
};

// What the test-run window lists of an interview.
struct SInterviewSummary {
  long m_number = 0;
  double m_startTime = 0;
  std::string m_browser;
  std::string m_capabilities;
  int m_position = 0;
  bool m_completed = false;
};

class CLocalSurveyServer {
 public:
  explicit CLocalSurveyServer(ITestServerHost& host);
  ~CLocalSurveyServer();
  CLocalSurveyServer(const CLocalSurveyServer&) = delete;
  CLocalSurveyServer& operator=(const CLocalSurveyServer&) = delete;

  // Starts the bridge and waits for the engine's `ready`, calling `pump`
  // between short waits (the window repaints). False, with the bridge gone,
  // when the engine did not become ready.
  bool Start(const std::string& tempFolder, const std::string& scriptPath,
             const SEngineSettings& settings, const std::function<void()>& pump = {});
  // Whether the web side answers on every address of the machine.
  bool IsOpenToNetwork() const { return m_settings.m_webHost == kEveryAddress; }
  // Starts the engine again with its web side on every address, for the
  // rest of the run; the interviews stay. False when it does not come back.
  bool OpenToNetwork(const std::function<void()>& pump = {});
  static constexpr const char* kEveryAddress = "0.0.0.0";
  // Without a bridge (tests, benchmarks): the test questionnaire is taken
  // from the host and answers go to `send`.
  using Sender = std::function<void(int requestId, const PageResult& result)>;
  void StartDetached(Sender send);

  std::string GetSurveyName() const;
  int GetWebPort() const { return m_webPort; }
  bool IsReady() const { return m_ready; }
  std::string GetInterviewUrl(long number) const;
  // The start address other devices are given, and the test-run window's own.
  std::string GetStartUrl() const;
  std::string GetWindowStartUrl() const;
  std::vector<SInterviewSummary> ListInterviews() const;
  bool HasInterview(long number) const;
  // Runs `work` on the interview under the server's lock; false when none.
  bool WithInterview(long number, const std::function<void(CMasqueSaisie&)>& work);
  void SetPreviewIdentity(const std::string& identity, const std::string& resolution,
                          const std::string& capabilities);
  std::string GetScreenPreviewHtml(int screenIndex);
  CEngineBridge* GetBridge() const { return m_bridge.get(); }

  // The dispatch of one request (server thread); the answer goes to the sender
  // unless it is deferred to the user-interface thread.
  void OnBridgeRequest(int requestId, const std::string& method, const std::string& url,
                       const std::string& params);
  // The user-interface half of "DoInterview".
  void HandleUiRequest(int requestId, int interviewNumber);
  // Entry messages carried to an interview's next page.
  std::size_t CarriedMessageCount(long number) const;

  // Live interviews are bounded: beyond the cap "StartSurvey" answers a
  // status page (503) in the program's language. Completed ones and those
  // idle longer than the limit are freed, never the one the test-run window
  // shows. The window's own interviews (started from GetWindowStartUrl) are
  // not counted against the others' cap: beyond a cap of their own, their
  // oldest goes.
  static constexpr std::size_t kMaxLiveInterviews = 200;
  void SetIdleLimit(std::chrono::seconds limit) { m_idleLimit = limit; }
  void SetShownInterview(long number) { m_shownInterview = number; }
  std::size_t LiveInterviewCount() const;

 private:
  struct Interview;
  bool Dispatch(int requestId, const std::string& method, const std::string& url,
                const std::string& params, PageResult& result);
  PageResult StartSurvey(bool window);
  PageResult SetIdentity(const PendingRequest& request);
  void Send(int requestId, const PageResult& result);
  void RefreshQuestionnaire();
  // The server's lock for the user-interface thread; not owned when a
  // debugger is pending, which that thread must not wait for.
  std::unique_lock<std::mutex> UiLock() const;
  // Frees the ended and long-idle interviews (under the lock).
  void FreeEndedInterviews();

  ITestServerHost& m_host;
  mutable std::mutex m_mutex;
  // The survey's name, the preview's identity and the last list of the
  // interviews, which the user-interface thread reads without the server's lock.
  mutable std::mutex m_shownMutex;
  mutable std::vector<SInterviewSummary> m_lastList;
  CServerDebugRelay m_relay{m_host};
  SEngineSettings m_settings;
  std::chrono::seconds m_idleLimit{30 * 60};
  std::atomic<long> m_shownInterview{-1};
  std::string m_tempFolder, m_testScriptPath;
  std::unique_ptr<CEngineBridge> m_bridge;
  std::map<long, std::unique_ptr<Interview>> m_interviews;
  std::map<int, PendingRequest> m_pending;
  std::shared_ptr<CQuestionnaire> m_testQuestionnaire;  // the copy new interviews run over
  std::atomic<bool> m_ready{false};
  std::atomic<int> m_webPort{0};
  std::string m_surveyName = "TestSurvey";
  const std::string m_windowKey;
  std::string m_previewIdentity, m_previewResolution, m_previewCapabilities;
  Sender m_send;
};

}  // namespace duvodi::testrun
