#include "authoring/shell/RecentFiles.h"

#include <wx/defs.h>

#include "platform/profile/AppProfile.h"
#include "platform/ui/Commands.h"

namespace duvodi {

namespace {
constexpr const char* kSection = "Recent File List";

std::string Entry(int i) { return "File" + std::to_string(i + 1); }
}  // namespace

// The menu items carry the program's own recent-file commands, which the
// application binds.
CRecentFiles::CRecentFiles() : wxFileHistory(kMaxFiles, platform::ui::WxId(platform::ui::ID_FILE_MRU_FILE1)) {}

void CRecentFiles::Load() {
  while (GetCount() > 0) RemoveFileFromHistory(0);
  // Added oldest first: each addition goes to the top.
  for (int i = kMaxFiles - 1; i >= 0; --i) {
    const std::string path = platform::profile::GetProfileString(kSection, Entry(i));
    if (!path.empty()) Add(path);
  }
}

void CRecentFiles::Save() const {
  for (int i = 0; i < kMaxFiles; ++i)
    platform::profile::WriteProfileString(kSection, Entry(i), i < GetFileCount() ? GetPath(i) : std::string());
}

}  // namespace duvodi
