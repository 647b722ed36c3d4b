#include "authoring/shell/RecentFiles.h"

#include <wx/defs.h>

#include "platform/profile/AppProfile.h"

namespace duvodi {

namespace {
constexpr const char* kSection = "Recent File List";

std::string Entry(int i) { return "File" + std::to_string(i + 1); }
}  // namespace

CRecentFiles::CRecentFiles() : wxFileHistory(kMaxFiles, wxID_FILE1) {}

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
