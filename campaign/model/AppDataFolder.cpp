#include "campaign/model/AppDataFolder.h"

#include <cstdio>
#include <cstdlib>

namespace nuvra_wave {
namespace {

constexpr std::size_t kMaxPath = 260;
// The result code the lookup reports when the path does not fit
// (HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)).
constexpr int kInsufficientBuffer = static_cast<int>(0x8007007AU);

// The first absolute entry of XDG_DATA_DIRS; the XDG default otherwise.
std::string SystemDataFolder() {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dirs ? dirs : "";
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    if (!entry.empty() && entry.front() == '/') return entry;
    start = end + 1;
  }
  return "/usr/local/share";
}

}  // namespace

bool GetCommonAppDataFolder(std::string& path) {
  std::string folder = SystemDataFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.size() >= kMaxPath) {
    std::printf("Line %d. Problem getting application data directory path - return code %d\n", 21,
                kInsufficientBuffer);
    std::fflush(stdout);
    return false;
  }
  path = folder;
  return true;
}

}  // namespace nuvra_wave
