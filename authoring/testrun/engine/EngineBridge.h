// CEngineBridge: the local JSON bridge to the companion engine. It listens
// on 127.0.0.1, starts the engine (node, the engine script, --port N; no
// shell, its own process group, a fresh token in its environment), sends
// `init` to the connection that proves itself with the token, turns the
// engine's `request` events into request callbacks and sends the owner's
// `print` and `redirect` answers. Everything network runs on its own thread;
// the callbacks are called there.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CEngineBridge {
 public:
  using ErrorCallback = std::function<void(int code, const std::string& message)>;
  using ReadyCallback = std::function<void(int code, int webPort)>;
  using RequestCallback = std::function<void(int requestId, const std::string& method,
                                             const std::string& url, const std::string& params)>;
  // The environment variable that carries the token to the engine.
  static constexpr const char* kTokenVariable = "NUVRA_ENGINE_TOKEN";
  static constexpr int kMaxConnections = 64;  // the listening socket included
  // Connections that have not yet given the token: they hold no slot of the
  // above, are closed after this long, and beyond this many at once the
  // oldest of them is closed.
  static constexpr int kProveWithinMs = 1000;
  static constexpr int kMaxUnproven = 32;
  using LogCallback = std::function<void(const std::string& line)>;

  CEngineBridge(std::string surveyName, std::vector<std::string> resourcePaths,
                std::vector<std::string> scriptPaths, std::string nodePath, std::string scriptPath,
                int socketPort, int webPort, std::string urlPath = "design/cgi-bin/NuvraExt.dll");
  CEngineBridge(const CEngineBridge&) = delete;
  CEngineBridge& operator=(const CEngineBridge&) = delete;
  // Stops the thread and joins it, closes the sockets and ends the engine's
  // process group.
  ~CEngineBridge();

  // Read each time the engine starts: whether its output is kept (shown on
  // the program's own output) or discarded.
  void SetShowOutput(std::function<bool()> showOutput) { m_showOutput = std::move(showOutput); }
  // The address the engine's web side listens on, read at each start:
  // empty for loopback only, "0.0.0.0" for every address (phones and
  // tablets of the network), as the user asks.
  void SetWebHost(std::string host) { m_webHost = std::move(host); }
  const std::string& GetWebHost() const { return m_webHost; }
  // Where the lines about dropped peers go (standard error by default);
  // called on the bridge's thread.
  void SetLog(LogCallback log) { m_log = std::move(log); }
  // A crash-looping engine is restarted at most `count` times within `window`.
  void SetRestartLimit(int count, std::chrono::milliseconds window) {
    m_restartLimit = count;
    m_restartWindow = window;
  }

  // Does nothing when running; otherwise starts the server thread.
  void Start(ErrorCallback onError, ReadyCallback onReady, RequestCallback onRequest);
  // False when not running; otherwise the message is queued for the engine
  // connection and the result is true.
  bool SendPrint(int requestId, const std::string& contentType, const std::string& message,
                 int statusCode);
  bool SendRedirect(int requestId, const std::string& url);

  bool IsRunning() const { return m_running; }
  int GetSocketPort() const { return m_socketPort; }
  int GetWebPort() const { return m_webPort; }
  pid_t GetEnginePid() const { return m_enginePid; }
  int GetEngineStarts() const { return m_engineStarts; }
  const std::string& GetToken() const { return m_token; }

  // The first port from `start` up to 65534 on which nothing accepts
  // connections on 127.0.0.1, or -1.
  static int FindFreePort(int start);

 private:
  struct Impl;
  void Run();
  bool StartEngine(std::string& error);
  void EndEngine();

  LogCallback m_log;
  std::string m_webHost;
  std::string m_surveyName;
  std::vector<std::string> m_resourcePaths, m_scriptPaths;
  std::string m_nodePath, m_scriptPath, m_urlPath;
  std::atomic<int> m_socketPort, m_webPort;
  std::string m_token;
  std::function<bool()> m_showOutput;
  int m_restartLimit = 3;
  std::chrono::milliseconds m_restartWindow{60000};
  std::vector<std::chrono::steady_clock::time_point> m_restarts;

  ErrorCallback m_onError;
  ReadyCallback m_onReady;
  RequestCallback m_onRequest;
  std::atomic<bool> m_running{false};
  std::atomic<pid_t> m_enginePid{0};
  std::atomic<int> m_engineStarts{0};
  std::unique_ptr<Impl> m_impl;
  std::thread m_thread;
};
