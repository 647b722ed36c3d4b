#include "mailer/editor/MainCommands.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "mailer/sending/Registry.h"
#include "mailer/sending/Settings.h"

namespace postrel {

namespace {
constexpr const char* kRecentSection = "Recent File List";
std::string RecentValue(int n) { return ReadSetting(kRecentSection, "File" + std::to_string(n)); }
}  // namespace

std::vector<std::string> RecentMailFiles() {
  std::vector<std::string> files;
  for (int n = 1; n <= 4; ++n) files.push_back(RecentValue(n));
  return files;
}

void AddRecentMailFile(const std::string& path) {
  if (RecentValue(1) == path) return;
  for (int n = 3; n >= 1; --n)
    WriteSetting(kRecentSection, "File" + std::to_string(n + 1), RecentValue(n));
  WriteSetting(kRecentSection, "File1", path);
}

void DeleteOldTempFiles(const std::string& folder, const std::string& monthDay) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("temp~", 0) != 0 || name.substr(5, 4) == monthDay) continue;
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    // A read-only file goes too, as the clean-up always did.
    ::chmod(it->path().c_str(), S_IRUSR | S_IWUSR);
    fs::remove(it->path(), ignored);
  }
}

void TurnNoticeOff(const std::string& registryKey, int variableBoolean) {
  WriteSetting("Settings", registryKey, "0");
  if (variableBoolean == 1) g_isMsgForFormat = false;
  if (variableBoolean == 0) g_isMsgForPic = false;
}

}  // namespace postrel
