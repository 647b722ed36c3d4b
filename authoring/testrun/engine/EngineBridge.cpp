#include "authoring/testrun/engine/EngineBridge.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <cerrno>
#include <cstring>
#include <deque>
#include <set>

#include "authoring/testrun/engine/BridgeStream.h"
#include "nuvcmn/DataObject.h"

extern char** environ;

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Ports passed over when the probe calls them free but the bind refuses.
constexpr int kBindAttempts = 64;

std::string MakeToken() {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

// Comparison whose time does not tell how much of the token matched.
bool SameToken(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string Frame(const CDataObject& object) {
  std::string text = object.ToJson();
  text.push_back('\0');
  return text;
}

}  // namespace

struct CEngineBridge::Impl {
  struct Session : std::enable_shared_from_this<Session> {
    explicit Session(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::unique_ptr<CBridgeStream> stream;
    bool proven = false;
    bool closed = false;
    std::array<char, 4096> buffer{};
    std::deque<std::string> writes;
  };
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer reaper{io};
  std::set<std::shared_ptr<Session>> sessions;  // the watch list
  std::shared_ptr<Session> engine;              // the proven connection accepted last

  // One write at a time per connection, in the order queued.
  static void Write(const std::shared_ptr<Session>& session, std::string bytes) {
    if (!session || session->closed) return;
    session->writes.push_back(std::move(bytes));
    if (session->writes.size() == 1) WriteNext(session);
  }
  static void WriteNext(const std::shared_ptr<Session>& session) {
    asio::async_write(session->socket, asio::buffer(session->writes.front()),
                      [session](boost::system::error_code ec, std::size_t) {
                        if (session->writes.empty()) return;
                        session->writes.pop_front();
                        if (ec) session->writes.clear();
                        if (!session->writes.empty()) WriteNext(session);
                      });
  }
};

CEngineBridge::CEngineBridge(std::string surveyName, std::vector<std::string> resourcePaths,
                             std::vector<std::string> scriptPaths, std::string nodePath,
                             std::string scriptPath, int socketPort, int webPort,
                             std::string urlPath)
    : m_surveyName(std::move(surveyName)),
      m_resourcePaths(std::move(resourcePaths)),
      m_scriptPaths(std::move(scriptPaths)),
      m_nodePath(std::move(nodePath)),
      m_scriptPath(std::move(scriptPath)),
      m_urlPath(std::move(urlPath)),
      m_socketPort(socketPort),
      m_webPort(webPort),
      m_token(MakeToken()),
      m_impl(std::make_unique<Impl>()) {}

CEngineBridge::~CEngineBridge() {
  m_impl->io.stop();
  if (m_thread.joinable()) m_thread.join();
  boost::system::error_code ignored;
  for (const auto& s : m_impl->sessions) s->socket.close(ignored);
  m_impl->sessions.clear();
  m_impl->engine.reset();
  m_impl->acceptor.close(ignored);
  EndEngine();
}

int CEngineBridge::FindFreePort(int start) {
  if (start < 1) start = 1;
  asio::io_context io;
  for (int port = start; port <= 65534; ++port) {
    tcp::socket probe(io);
    boost::system::error_code ec;
    probe.connect(
        tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)), ec);
    probe.close();
    if (ec) return port;
  }
  return -1;
}

void CEngineBridge::Start(ErrorCallback onError, ReadyCallback onReady, RequestCallback onRequest) {
  if (m_running) return;
  m_onError = std::move(onError);
  m_onReady = std::move(onReady);
  m_onRequest = std::move(onRequest);
  m_running = true;
  m_thread = std::thread([this] { Run(); });
}

bool CEngineBridge::SendPrint(int requestId, const std::string& contentType,
                              const std::string& message, int statusCode) {
  if (!m_running) return false;
  CDataObject o = CDataObject::MakeObject();
  o.SetMember("command", "print");
  o.SetMember("id", requestId);
  o.SetMember("contentType", contentType);
  o.SetMember("message", message);
  o.SetMember("statusCode", statusCode);
  std::string bytes = Frame(o);
  // The sends of both threads go through the server thread's queue, so the
  // bytes of two messages never interleave.
  asio::post(m_impl->io, [this, bytes = std::move(bytes)]() mutable {
    Impl::Write(m_impl->engine, std::move(bytes));
  });
  return true;
}

bool CEngineBridge::SendRedirect(int requestId, const std::string& url) {
  if (!m_running) return false;
  CDataObject o = CDataObject::MakeObject();
  o.SetMember("command", "redirect");
  o.SetMember("id", requestId);
  o.SetMember("url", url);
  std::string bytes = Frame(o);
  asio::post(m_impl->io, [this, bytes = std::move(bytes)]() mutable {
    Impl::Write(m_impl->engine, std::move(bytes));
  });
  return true;
}

bool CEngineBridge::StartEngine(std::string& error) {
  bool show = m_showOutput ? m_showOutput() : false;
  std::string port = std::to_string(m_socketPort.load());
  std::vector<std::string> args = {m_nodePath, m_scriptPath, "--port", port};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string tokenEntry = std::string(kTokenVariable) + "=" + m_token;
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, kTokenVariable, std::strlen(kTokenVariable)) != 0) envp.push_back(*e);
  envp.push_back(tokenEntry.data());
  envp.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    error = std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // ends with the bridge's thread, so with Duvodi
    if (getppid() != parent) _exit(1);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      if (!show) {
        dup2(null, 1);
        dup2(null, 2);
      }
      if (null > 2) close(null);
    }
    execve(m_nodePath.c_str(), argv.data(), envp.data());
    // A bare name ("node") is looked up on the search path, still without a shell.
    if (std::strchr(m_nodePath.c_str(), '/') == nullptr)
      execvpe(m_nodePath.c_str(), argv.data(), envp.data());
    int code = errno;
    ssize_t w = write(report[1], &code, sizeof code);
    (void)w;
    _exit(127);
  }
  close(report[1]);
  int code = 0;
  ssize_t n;
  do n = read(report[0], &code, sizeof code);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof code)) {
    waitpid(pid, nullptr, 0);
    error = std::strerror(code);
    return false;
  }
  setpgid(pid, pid);
  m_enginePid = pid;
  ++m_engineStarts;
  return true;
}

void CEngineBridge::EndEngine() {
  pid_t pid = m_enginePid.exchange(0);
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      kill(-pid, SIGKILL);  // what the engine itself started
      return;
    }
    usleep(10000);
  }
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void CEngineBridge::Run() {
  // Whatever ends the thread, the bridge no longer runs: sends are refused
  // and the owner stops waiting for `ready`.
  struct Ended {
    std::atomic<bool>& running;
    ~Ended() { running = false; }
  } ended{m_running};
  auto& io = m_impl->io;
  auto fail = [this](int code, const std::string& message) {
    if (m_onError) m_onError(code, message);
  };
  boost::system::error_code ec;
  auto& acceptor = m_impl->acceptor;
  acceptor.open(tcp::v4(), ec);
  if (ec) {
    fail(2, "Could Not Create a Socket");
    return;
  }
  // A port whose last connection is still in TIME_WAIT can be listened on again.
  acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  // The connect probe sees only listeners: a port bound by another socket
  // (the local end of some loopback connection) looks free and then refuses
  // the bind. Such a port is passed over and the search goes on.
  int port = m_socketPort;
  for (int attempt = 0;; ++attempt) {
    port = FindFreePort(port);
    if (port < 0) {
      fail(4, "No More Port Available");
      return;
    }
    m_socketPort = port;
    acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)),
                  ec);
    if (ec != asio::error::address_in_use || attempt == kBindAttempts - 1) break;
    ++port;
  }
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    fail(5, "Could Not Bind the Socket");
    return;
  }
  std::string error;
  if (!StartEngine(error)) {
    fail(3, error);
    return;
  }

  // The engine is lost (its connection closed, or its process ended before
  // it connected): started again, unless it keeps stopping.
  std::function<void()> engineLost = [this, fail]() {
    EndEngine();
    auto now = std::chrono::steady_clock::now();
    std::erase_if(m_restarts, [&](auto t) { return now - t > m_restartWindow; });
    if (static_cast<int>(m_restarts.size()) >= m_restartLimit) {
      m_running = false;
      fail(9, "The engine stopped " + std::to_string(m_restarts.size() + 1) +
                  " times in a short while");
      m_impl->io.stop();
      return;
    }
    m_restarts.push_back(now);
    std::string why;
    if (!StartEngine(why)) {
      m_running = false;
      fail(9, why);
      m_impl->io.stop();
    }
  };

  using SessionPtr = std::shared_ptr<Impl::Session>;
  auto closeSession = [this, engineLost](const SessionPtr& s) {
    if (s->closed) return;
    s->closed = true;
    boost::system::error_code ignored;
    s->socket.close(ignored);
    m_impl->sessions.erase(s);
    if (m_impl->engine == s) {
      m_impl->engine.reset();
      engineLost();
    }
  };

  auto onObject = [this, fail, closeSession](const SessionPtr& s, const CDataObject& o) {
    if (s->closed) return;
    const CDataObject* eventMember = o.GetMember("event");
    std::string event =
        eventMember && eventMember->IsString() ? eventMember->AsString() : std::string();
    if (!s->proven) {
      // Only the engine this bridge started knows the token; anything else
      // is closed before it learns the survey.
      if (event != "hello" || !SameToken(o.GetString("token"), m_token)) {
        closeSession(s);
        return;
      }
      int web = FindFreePort(m_webPort);
      if (web < 0) {
        fail(4, "No More Port Available As WebPort");
        closeSession(s);
        return;
      }
      s->proven = true;
      m_webPort = web;
      m_impl->engine = s;
      CDataObject init = CDataObject::MakeObject();
      init.SetMember("command", "init");
      init.SetMember("surveyName", m_surveyName);
      init.SetMember("webport", web);
      CDataObject resources = CDataObject::MakeArray(), scripts = CDataObject::MakeArray();
      for (const auto& p : m_resourcePaths) resources.Append(p);
      for (const auto& p : m_scriptPaths) scripts.Append(p);
      init.SetMember("resourcesPaths", resources);
      init.SetMember("scriptsPaths", scripts);
      init.SetMember("baseUrl", "http://localhost:" + std::to_string(web) + "/" + m_urlPath);
      Impl::Write(s, Frame(init));
      return;
    }
    if (!eventMember) return;
    if (event == "ready") {
      if (m_onReady) m_onReady(1, m_webPort);
    } else if (event == "request") {
      const CDataObject* id = o.GetMember("id");
      const CDataObject* method = o.GetMember("method");
      const CDataObject* url = o.GetMember("url");
      const CDataObject* params = o.GetMember("params");
      if (!id || !method || !url || !params) {
        fail(10, "Zelphi Sent An Invalid Request");
        return;
      }
      auto text = [](const CDataObject* v) {
        return v->IsString() ? v->AsString() : std::string();
      };
      if (m_onRequest)
        m_onRequest(id->IsInteger() ? static_cast<int>(id->AsInteger()) : 0, text(method),
                    text(url), text(params));
    }
  };

  auto read = std::make_shared<std::function<void(SessionPtr)>>();
  *read = [read, closeSession, fail](SessionPtr s) {
    s->socket.async_read_some(
        asio::buffer(s->buffer),
        [read, s, closeSession, fail](boost::system::error_code e, std::size_t n) {
          if (s->closed) return;
          if (e) {
            if (e != asio::error::eof && e != asio::error::connection_reset &&
                e != asio::error::operation_aborted)
              fail(8, "Could Not Read Data On Socket");
            closeSession(s);
            return;
          }
          s->stream->Feed(std::string_view(s->buffer.data(), n));
          if (!s->closed) (*read)(s);
        });
  };

  auto accept = std::make_shared<std::function<void()>>();
  *accept = [this, accept, read, onObject, fail]() {
    m_impl->acceptor.async_accept(
        [this, accept, read, onObject, fail](boost::system::error_code e, tcp::socket sock) {
          if (e == asio::error::operation_aborted) return;
          if (e) {
            fail(5, "Could Not Accept Connection");
          } else {
            boost::system::error_code pe;
            auto peer = sock.remote_endpoint(pe);
            if (pe || !peer.address().is_loopback()) {
              sock.close(pe);
            } else if (static_cast<int>(m_impl->sessions.size()) + 1 >= kMaxConnections) {
              fail(7, "Too Many Connection");
              sock.close(pe);
            } else {
              auto s = std::make_shared<Impl::Session>(std::move(sock));
              std::weak_ptr<Impl::Session> weak = s;
              s->stream = std::make_unique<CBridgeStream>(
                  [weak, onObject](const CDataObject& o) {
                    if (auto locked = weak.lock()) onObject(locked, o);
                  },
                  [fail](const std::string&) { fail(10, "Zelphi Sent An Invalid Request"); });
              m_impl->sessions.insert(s);
              (*read)(s);
            }
          }
          (*accept)();
        });
  };
  (*accept)();

  // An engine that ends before it connects (a broken script) has no
  // connection to close: its end is noticed here.
  auto reap = std::make_shared<std::function<void()>>();
  *reap = [this, reap, engineLost]() {
    m_impl->reaper.expires_after(std::chrono::milliseconds(200));
    m_impl->reaper.async_wait([this, reap, engineLost](boost::system::error_code e) {
      if (e) return;
      pid_t pid = m_enginePid;
      if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) {
        m_enginePid = 0;
        kill(-pid, SIGKILL);
        if (!m_impl->engine) engineLost();
      }
      if (m_running) (*reap)();
    });
  };
  (*reap)();

  io.run();
  // Handlers hold the function objects through shared pointers that point
  // to themselves; dropping them here ends those cycles.
  *accept = nullptr;
  *read = nullptr;
  *reap = nullptr;
}
