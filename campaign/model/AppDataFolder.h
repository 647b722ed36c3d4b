// The computer-wide application-data folder, where the installation places
// shared folders such as the tutorial campaigns.
#pragma once

#include <string>

namespace nuvra_wave {

// The first folder of XDG_DATA_DIRS (by default /usr/local/share), without a
// trailing separator. False when no folder fits the 260-character path
// limit; a line on standard output then gives the reason.
bool GetCommonAppDataFolder(std::string& path);

}  // namespace nuvra_wave
