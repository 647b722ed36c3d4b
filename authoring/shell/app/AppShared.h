#pragma once
// What the application's files share: the messages and commands more than
// one of them names, the routing list and a comparison of names.
#include <strings.h>

#include <string>

namespace duvodi {

class CDesignApp;
namespace routing {
class CRightTopRoutingView;
}

// The list of routing mode, null in the other modes.
routing::CRightTopRoutingView* RoutingList(const CDesignApp& app);

// Names of files and packages compare without regard to case.
inline bool SameText(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

inline constexpr unsigned kFileNotFound = 64982;
// Affichage's three routing displays.
inline constexpr unsigned kIdNoRoutings = 33089;
inline constexpr unsigned kIdRoutingsAtStart = 33087;
inline constexpr unsigned kIdRoutingsAtTarget = 33088;

}  // namespace duvodi
