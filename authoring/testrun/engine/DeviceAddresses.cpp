/*
 * Walks the system's interface list to collect IPv4 addresses as text, and builds one survey start
 * URL for each host given.
 */
#include "authoring/testrun/engine/DeviceAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace duvodi::testrun {

std::vector<std::string> ListLocalAddresses() {
  std::vector<std::string> list;
  ifaddrs* all = nullptr;
  // A failed query looks to the caller like a machine with no usable address: an empty list.
  if (getifaddrs(&all) != 0) return list;
  for (ifaddrs* a = all; a; a = a->ifa_next) {
    // ifa_addr can be null for an interface without an address, so it is tested before the family
    // is read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    // A loopback address on another interface is no use to another device.
    if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
    if (std::find(list.begin(), list.end(), text) == list.end()) list.emplace_back(text);
  }
  freeifaddrs(all);
  return list;
}

std::string StartUrlsForHosts(const std::vector<std::string>& hosts, int webPort,
                              const std::string& surveyName) {
  std::string text;
  for (const auto& host : hosts) {
    // The separator goes only between entries, so an empty host list gives an empty string.
    if (!text.empty()) text += "\r\n";
    text += "http://" + host + ":" + std::to_string(webPort) +
            "/design/cgi-bin/NuvraExt.dll?Action=StartSurvey&Survey=" + surveyName;
  }
  return text;
}

}  // namespace duvodi::testrun
