// A plain TCP connection attempt that the caller polls: it tells whether a
// server's port can be reached, without speaking to it. Never blocks: the
// host is resolved in the background (state resolving) and the connection
// made without waiting.
#pragma once

#include <string>

struct addrinfo;

namespace platform::net {

// Socket states as the mailer's watch shows them.
enum class ESocketState { closed = 0, resolving = 4, connecting = 6, connected = 7, error = 9 };

class CTcpProbe {
 public:
  CTcpProbe() = default;
  ~CTcpProbe() { Close(); }
  CTcpProbe(const CTcpProbe&) = delete;
  CTcpProbe& operator=(const CTcpProbe&) = delete;

  // Starts a connection; the state then follows through State().
  void Connect(const std::string& host, int port);
  // Polls the attempt without waiting.
  ESocketState State();
  void Close();
  const std::string& Error() const { return m_error; }
  struct Lookup;

 private:
  void ConnectResolved(const ::addrinfo* found);
  Lookup* m_lookup = nullptr;
  int m_port = 0;
  int m_fd = -1;
  ESocketState m_state = ESocketState::closed;
  std::string m_error;
};

}  // namespace platform::net
