// The addresses offered to other devices are the machine's own, reachable
// ones: a port listening on every IPv4 interface answers through each.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "authoring/testrun/engine/DeviceAddresses.h"

using duvodi::testrun::ListLocalAddresses;
using duvodi::testrun::StartUrlsForHosts;

TEST(DeviceAddresses, EveryListedAddressIsANonLoopbackIpv4AddressOfThisMachine) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(listen(listener, 8), 0);
  socklen_t length = sizeof any;
  getsockname(listener, reinterpret_cast<sockaddr*>(&any), &length);
  for (const std::string& address : ListLocalAddresses()) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = any.sin_port;
    ASSERT_EQ(inet_pton(AF_INET, address.c_str(), &to.sin_addr), 1) << address;
    EXPECT_NE(ntohl(to.sin_addr.s_addr) >> 24, 127u) << address;
    int client = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0) << address;
    close(client);
  }
  close(listener);
}

TEST(DeviceAddresses, OneStartAddressPerHostJoinedByCrLf) {
  struct Case {
    std::vector<std::string> hosts;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{"192.0.2.7"}, "http://192.0.2.7:3500/design/cgi-bin/NuvraExt.dll?Action=StartSurvey&Survey=s"},
      {{"10.0.0.1", "172.16.4.2"},
       "http://10.0.0.1:3500/design/cgi-bin/NuvraExt.dll?Action=StartSurvey&Survey=s\r\n"
       "http://172.16.4.2:3500/design/cgi-bin/NuvraExt.dll?Action=StartSurvey&Survey=s"},
  };
  for (const auto& c : cases) EXPECT_EQ(StartUrlsForHosts(c.hosts, 3500, "s"), c.text);
}
