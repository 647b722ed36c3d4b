// The main window's watch on the SMTP server: a TCP connection is tried,
// watched for three ticks, closed, and tried again after two more; each
// watched tick sets the status panel's picture and tool tip.
#pragma once

#include "platform/net/TcpProbe.h"

#include <functional>
#include <string>

namespace postrel {

inline constexpr int kPictureResting = 103, kPictureConnected = 104, kPictureNotConnected = 105;

// The picture and tool tip of a socket state; false for a state that changes nothing.
bool WatchPanelFor(int state, int& picture, std::string& tip);

class CConnectionWatch {
 public:
  struct Socket {
    std::function<void()> connect, close;
    std::function<int()> state;
  };
  // Without a socket, a TCP probe of host:port.
  CConnectionWatch(std::string host, int port, Socket socket = {});

  void Start();  // the connection asked for at start
  void Tick();
  int Picture() const { return m_picture; }  // 0 before any state
  const std::string& Tip() const { return m_tip; }
  bool Resting() const { return m_closed; }

 private:
  std::string m_host;
  int m_port;
  platform::net::CTcpProbe m_probe;
  Socket m_socket;
  bool m_closed = false;
  int m_tick = 0;
  int m_picture = 0;
  std::string m_tip;
};

}  // namespace postrel
