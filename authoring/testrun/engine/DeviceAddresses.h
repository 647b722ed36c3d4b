// The addresses other devices on the network can reach the test run's web
// port by: every IPv4 address of the machine's interfaces that are up and
// not loopback, in interface order.
#pragma once

#include <string>
#include <vector>

namespace duvodi::testrun {

std::vector<std::string> ListLocalAddresses();
// One "StartSurvey" address per host, joined by CR LF.
std::string StartUrlsForHosts(const std::vector<std::string>& hosts, int webPort,
                              const std::string& surveyName);

}  // namespace duvodi::testrun
