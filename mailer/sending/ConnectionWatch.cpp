#include "mailer/sending/ConnectionWatch.h"

#include "mailer/sending/Texts.h"

namespace postrel {

bool WatchPanelFor(int state, int& picture, std::string& tip) {
  auto two = [](unsigned a, unsigned b) { return LoadResString(a) + "\r\n" + LoadResString(b); };
  picture = kPictureNotConnected;
  switch (state) {
    case 0: tip = two(254, 255); break;
    case 1: tip = LoadResString(256); break;
    case 2: tip = LoadResString(257); break;
    case 3: tip = LoadResString(258); break;
    case 4: tip = two(259, 260); break;
    case 5: tip = two(261, 262); break;
    case 6: tip = two(263, 260); break;
    case 7:
      picture = kPictureConnected;
      tip = LoadResString(264);
      break;
    case 8: tip = LoadResString(265); break;
    case 9: tip = two(266, 267); break;
    default: return false;
  }
  return true;
}

CConnectionWatch::CConnectionWatch(std::string host, int port, Socket socket)
    : m_host(std::move(host)), m_port(port), m_socket(std::move(socket)) {
  if (!m_socket.connect) {
    m_socket.connect = [this] { m_probe.Connect(m_host, m_port); };
    m_socket.close = [this] { m_probe.Close(); };
    m_socket.state = [this] { return static_cast<int>(m_probe.State()); };
  }
}

void CConnectionWatch::Start() {
  m_socket.connect();
  m_closed = false;
  m_tick = 0;
}

void CConnectionWatch::Tick() {
  if (m_closed && m_tick == 2) {
    m_socket.connect();
    m_closed = false;
    m_tick = 0;
  }
  if (!m_closed) {
    int picture;
    std::string tip;
    if (WatchPanelFor(m_socket.state(), picture, tip)) {
      m_picture = picture;
      m_tip = tip;
    }
  }
  const int before = m_tick++;
  if (before == 2 && !m_closed) {
    m_socket.close();
    m_picture = kPictureResting;  // the tool tip keeps its last text
    m_closed = true;
    m_tick = 0;
  }
}

}  // namespace postrel
