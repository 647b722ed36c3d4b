#include "platform/net/TcpProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::net {

void CTcpProbe::Connect(const std::string& host, int port) {
  Close();
  m_error.clear();
  if (port <= 0 || port > 65535 || host.empty()) {
    m_state = ESocketState::error;
    m_error = "No server or port.";
    return;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0 || !found) {
    m_state = ESocketState::error;
    m_error = ::gai_strerror(rc);
    return;
  }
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
  ::freeaddrinfo(found);
}

ESocketState CTcpProbe::State() {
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
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_state = ESocketState::closed;
}

}  // namespace platform::net
