#include "platform/ui/RecentFiles.h"

#include <wx/menu.h>

#include <algorithm>

#include "platform/profile/AppProfile.h"
#include "platform/ui/Commands.h"

namespace platform::ui {

namespace {
std::string Entry(int i) { return "File" + std::to_string(i + 1); }
}  // namespace

// The menu items carry the program's own recent-file commands, which the
// application binds.
CRecentFiles::CRecentFiles(int maxFiles, std::string section)
    : wxFileHistory(static_cast<size_t>(std::clamp(maxFiles, 1, kMostFiles)), WxId(ID_FILE_MRU_FILE1)),
      m_maxFiles(std::clamp(maxFiles, 1, kMostFiles)),
      m_section(std::move(section)) {}

void CRecentFiles::Load() {
  while (GetCount() > 0) RemoveFileFromHistory(0);
  // Added oldest first: each addition goes to the top.
  for (int i = m_maxFiles - 1; i >= 0; --i) {
    const std::string path = platform::profile::GetProfileString(m_section, Entry(i));
    if (!path.empty()) Add(path);
  }
}

void CRecentFiles::Save() const {
  for (int i = 0; i < m_maxFiles; ++i)
    platform::profile::WriteProfileString(m_section, Entry(i), i < GetFileCount() ? GetPath(i) : std::string());
}

unsigned CRecentFiles::CommandOf(int i) { return ID_FILE_MRU_FILE1 + static_cast<unsigned>(i); }

int CRecentFiles::IndexOfCommand(unsigned command) const {
  if (command < ID_FILE_MRU_FILE1 || command >= ID_FILE_MRU_FILE1 + static_cast<unsigned>(m_maxFiles)) return -1;
  return static_cast<int>(command - ID_FILE_MRU_FILE1);
}

void CRecentFiles::FollowMenuBar(wxMenuBar* old, wxMenuBar& shown) {
  if (old && old->GetMenuCount() > 0) RemoveMenu(old->GetMenu(0));
  if (shown.GetMenuCount() == 0) return;
  UseMenu(shown.GetMenu(0));
  AddFilesToMenu(shown.GetMenu(0));
}

}  // namespace platform::ui
