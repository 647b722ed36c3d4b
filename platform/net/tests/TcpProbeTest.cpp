// The TCP probe against a listening loopback socket and a closed port.
#include "platform/net/TcpProbe.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

using platform::net::CTcpProbe;
using platform::net::ESocketState;

namespace {

// A listening socket on a free loopback port.
int Listen(int& port, bool listen) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  if (listen) ::listen(fd, 4);
  return fd;
}

ESocketState Settled(CTcpProbe& p) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  ESocketState s = p.State();
  while ((s == ESocketState::connecting || s == ESocketState::resolving) && std::chrono::steady_clock::now() < end)
    s = p.State();
  return s;
}

}  // namespace

TEST(TcpProbeTest, AListeningPortConnectsAndAClosedOneFails) {
  int port = 0;
  int fd = Listen(port, true);
  ASSERT_GE(fd, 0);
  CTcpProbe probe;
  EXPECT_EQ(probe.State(), ESocketState::closed);
  probe.Connect("127.0.0.1", port);
  EXPECT_EQ(Settled(probe), ESocketState::connected);
  probe.Close();
  EXPECT_EQ(probe.State(), ESocketState::closed);
  ::close(fd);

  // bound but not listening: the connection is refused
  fd = Listen(port, false);
  ASSERT_GE(fd, 0);
  probe.Connect("127.0.0.1", port);
  EXPECT_EQ(Settled(probe), ESocketState::error);
  EXPECT_NE(probe.Error(), "");
  ::close(fd);
}

TEST(TcpProbeTest, NoHostOrABadPortIsAnErrorAtOnceAndAnUnknownHostAfterItsLookup) {
  CTcpProbe probe;
  for (auto [host, port] : {std::pair<const char*, int>{"", 25}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}}) {
    probe.Connect(host, port);
    EXPECT_EQ(probe.State(), ESocketState::error) << host << ":" << port;
  }
  probe.Connect("no-such-host.invalid", 25);
  EXPECT_EQ(Settled(probe), ESocketState::error);
  // a lookup given up half way does not hold the probe
  probe.Connect("no-such-host.invalid", 25);
  probe.Close();
  EXPECT_EQ(probe.State(), ESocketState::closed);
}
