#include "platform/net/TcpProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::net {

// A background name lookup; it must outlive its request even when the probe
// gives it up before it ends.
struct CTcpProbe::Lookup {
  std::string host, service;
  ::addrinfo hints{};
  gaicb request{};
  gaicb* list[1] = {&request};
};

namespace {

// Lookups given up while the resolver still held them: freed once they end.
std::mutex g_abandonedMutex;
std::vector<CTcpProbe::Lookup*>* g_abandoned = nullptr;

}  // namespace

void CTcpProbe::Connect(const std::string& host, int port) {
  Close();
  m_error.clear();
  if (port <= 0 || port > 65535 || host.empty()) {
    m_state = ESocketState::error;
    m_error = "No server or port.";
    return;
  }
  m_port = port;
  auto* l = new Lookup;
  l->host = host;
  l->service = std::to_string(port);
  l->hints.ai_family = AF_UNSPEC;
  l->hints.ai_socktype = SOCK_STREAM;
  l->request.ar_name = l->host.c_str();
  l->request.ar_service = l->service.c_str();
  l->request.ar_request = &l->hints;
  int rc = ::getaddrinfo_a(GAI_NOWAIT, l->list, 1, nullptr);
  if (rc != 0) {
    delete l;
    m_state = ESocketState::error;
    m_error = ::gai_strerror(rc);
    return;
  }
  m_lookup = l;
  m_state = ESocketState::resolving;
}

void CTcpProbe::ConnectResolved(const ::addrinfo* found) {
  m_fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
  if (m_fd < 0) {
    m_error = std::strerror(errno);
    m_state = ESocketState::error;
  } else if (::connect(m_fd, found->ai_addr, found->ai_addrlen) == 0) {
    m_state = ESocketState::connected;
  } else if (errno == EINPROGRESS) {
    m_state = ESocketState::connecting;
  } else {
    m_error = std::strerror(errno);
    m_state = ESocketState::error;
  }
}

ESocketState CTcpProbe::State() {
  if (m_state == ESocketState::resolving && m_lookup) {
    int rc = ::gai_error(&m_lookup->request);
    if (rc == EAI_INPROGRESS) return m_state;
    ::addrinfo* found = m_lookup->request.ar_result;
    if (rc == 0 && found) {
      ConnectResolved(found);
    } else {
      m_state = ESocketState::error;
      m_error = ::gai_strerror(rc ? rc : EAI_NONAME);
    }
    if (found) ::freeaddrinfo(found);
    delete m_lookup;
    m_lookup = nullptr;
  }
  if (m_state != ESocketState::connecting || m_fd < 0) return m_state;
  pollfd p{m_fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return m_state;
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err == 0) {
    m_state = ESocketState::connected;
  } else {
    m_error = std::strerror(err);
    m_state = ESocketState::error;
  }
  return m_state;
}

void CTcpProbe::Close() {
  if (m_lookup) {
    std::lock_guard<std::mutex> lock(g_abandonedMutex);
    if (!g_abandoned) g_abandoned = new std::vector<Lookup*>;
    // free the ones that have ended since
    for (auto it = g_abandoned->begin(); it != g_abandoned->end();) {
      if (::gai_error(&(*it)->request) != EAI_INPROGRESS) {
        if ((*it)->request.ar_result) ::freeaddrinfo((*it)->request.ar_result);
        delete *it;
        it = g_abandoned->erase(it);
      } else {
        ++it;
      }
    }
    int rc = ::gai_cancel(&m_lookup->request);
    if (rc == EAI_CANCELED || rc == EAI_ALLDONE) {
      if (rc == EAI_ALLDONE && m_lookup->request.ar_result) ::freeaddrinfo(m_lookup->request.ar_result);
      delete m_lookup;
    } else {
      g_abandoned->push_back(m_lookup);
    }
    m_lookup = nullptr;
  }
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_state = ESocketState::closed;
}

}  // namespace platform::net
