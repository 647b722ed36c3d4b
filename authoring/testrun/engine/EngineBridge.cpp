#include "authoring/testrun/engine/EngineBridge.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>

#include "authoring/testrun/engine/BridgeStream.h"
#include "nuvcmn/DataObject.h"
#include "platform/process/Process.h"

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

// Sockets are opened close-on-exec (asio opens them inheritable): a child
// the program starts some other way than platform/process keeps none.
template <typename Socket>
void OpenClosedOnExec(Socket& socket, boost::system::error_code& ec) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    ec.assign(errno, boost::system::system_category());
    return;
  }
  socket.assign(tcp::v4(), fd, ec);
  if (ec) ::close(fd);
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
    std::unique_ptr<asio::steady_timer> deadline;  // until proven
    std::uint64_t order = 0;                       // of acceptance
    std::array<char, 4096> buffer{};
    std::deque<std::string> writes;
  };
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer reaper{io};
  std::set<std::shared_ptr<Session>> sessions;  // the watch list
  std::shared_ptr<Session> engine;              // the proven connection accepted last
  std::uint64_t accepted = 0;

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
    OpenClosedOnExec(probe, ec);
    if (ec) return -1;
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
  const bool show = m_showOutput ? m_showOutput() : false;
  platform::process::CSpawnOptions options;
  options.environment = {std::string(kTokenVariable) + "=" + m_token};
  // The child holds nothing of Duvodi's: not this listening socket, not the
  // peers' connections, not the autosave lock files.
  if (!show) options.output = "/dev/null";
  std::vector<std::string> args = {m_nodePath, m_scriptPath, "--port",
                                   std::to_string(m_socketPort.load())};
  if (!m_webHost.empty()) args.insert(args.end(), {"--host", m_webHost});
  pid_t pid = -1;
  int code = 0;
  if (!platform::process::SpawnChild(args, options, pid, code)) {
    error = std::strerror(code);
    return false;
  }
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
  OpenClosedOnExec(acceptor, ec);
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
  // Connections are taken with accept4 once the listener is readable; one
  // gone before it is taken must not block the loop.
  if (!ec) acceptor.native_non_blocking(true, ec);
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

  auto log = [this](const std::string& line) {
    if (m_log)
      m_log(line);
    else
      std::fprintf(stderr, "engine bridge: %s\n", line.c_str());
  };
  using SessionPtr = std::shared_ptr<Impl::Session>;
  auto unproven = [this] {
    return static_cast<int>(std::count_if(m_impl->sessions.begin(), m_impl->sessions.end(),
                                          [](const SessionPtr& s) { return !s->proven; }));
  };
  auto closeSession = [this, engineLost](const SessionPtr& s) {
    if (s->closed) return;
    s->closed = true;
    boost::system::error_code ignored;
    s->socket.close(ignored);
    if (s->deadline) s->deadline->cancel();
    m_impl->sessions.erase(s);
    if (m_impl->engine == s) {
      m_impl->engine.reset();
      engineLost();
    }
  };

  // A peer that has not proven itself is nobody the user needs to hear of.
  auto drop = [log, closeSession](const SessionPtr& s, const std::string& why) {
    if (s->closed) return;
    log("a local connection was closed: " + why);
    closeSession(s);
  };
  auto onObject = [this, fail, closeSession, drop](const SessionPtr& s, const CDataObject& o) {
    if (s->closed) return;
    const CDataObject* eventMember = o.GetMember("event");
    std::string event =
        eventMember && eventMember->IsString() ? eventMember->AsString() : std::string();
    if (!s->proven) {
      // Only the engine this bridge started knows the token; anything else
      // is closed before it learns the survey.
      if (event != "hello" || !SameToken(o.GetString("token"), m_token)) {
        drop(s, "it did not give the token");
        return;
      }
      int web = FindFreePort(m_webPort);
      if (web < 0) {
        fail(4, "No More Port Available As WebPort");
        closeSession(s);
        return;
      }
      s->proven = true;
      if (s->deadline) s->deadline->cancel();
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
            if (s->proven && e != asio::error::eof && e != asio::error::connection_reset &&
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
  *accept = [this, accept, read, onObject, fail, drop, log, unproven]() {
    auto onAccepted = [this, accept, read, onObject, fail, drop, log, unproven](
                          boost::system::error_code e, tcp::socket sock) {
      if (e) {
        fail(5, "Could Not Accept Connection");
      } else {
        boost::system::error_code pe;
        auto peer = sock.remote_endpoint(pe);
        if (pe || !peer.address().is_loopback()) {
          sock.close(pe);
        } else if (static_cast<int>(m_impl->sessions.size()) - unproven() + 1 >= kMaxConnections) {
          fail(7, "Too Many Connection");
          sock.close(pe);
        } else {
          auto s = std::make_shared<Impl::Session>(std::move(sock));
          std::weak_ptr<Impl::Session> weak = s;
          s->stream = std::make_unique<CBridgeStream>(
              [weak, onObject](const CDataObject& o) {
                if (auto locked = weak.lock()) onObject(locked, o);
              },
              [weak, fail, drop](const std::string&) {
                auto locked = weak.lock();
                if (locked && !locked->proven)
                  drop(locked, "it sent what is not a message");
                else
                  fail(10, "Zelphi Sent An Invalid Request");
              });
          // Proven within the limit, or closed: a silent peer holds nothing for long.
          s->order = ++m_impl->accepted;
          // A flood makes room by closing its oldest, so the engine's own
          // connection, which gives the token at once, still gets in.
          if (unproven() >= kMaxUnproven) {
            SessionPtr oldest;
            for (const SessionPtr& other : m_impl->sessions)
              if (!other->proven && (!oldest || other->order < oldest->order)) oldest = other;
            if (oldest) drop(oldest, "too many connections without the token");
          }
          s->deadline = std::make_unique<asio::steady_timer>(m_impl->io);
          s->deadline->expires_after(std::chrono::milliseconds(kProveWithinMs));
          s->deadline->async_wait([weak, drop](boost::system::error_code te) {
            auto locked = weak.lock();
            if (!te && locked && !locked->proven) drop(locked, "it did not give the token in time");
          });
          m_impl->sessions.insert(s);
          (*read)(s);
        }
      }
      (*accept)();
    };
    m_impl->acceptor.async_wait(
        tcp::acceptor::wait_read, [this, accept, onAccepted](boost::system::error_code e) {
          if (e == asio::error::operation_aborted) return;
          tcp::socket sock(m_impl->io);
          if (!e) {
            const int fd = ::accept4(m_impl->acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
              if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR) {
                (*accept)();
                return;
              }
              e.assign(errno, boost::system::system_category());
            } else {
              sock.assign(tcp::v4(), fd, e);
              if (e) ::close(fd);
            }
          }
          onAccepted(e, std::move(sock));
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
