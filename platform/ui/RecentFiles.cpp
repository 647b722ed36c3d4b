/*
 * Keeps a list of recent paths, newest first, on top of wxFileHistory and carries it between the
 * profile and a menu. Load and Save work on entries numbered from File1, while indexes and
 * commands count from zero. A menu is served either by wxFileHistory itself once FollowMenuBar has
 * attached it, or by RebuildMenu, which writes the items anew from the current list at each call.
 * Changes to the list stay in memory until Save or Clear writes them.
 */
#include "platform/ui/RecentFiles.h"

#include <wx/menu.h>

#include <algorithm>
#include <filesystem>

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
      m_section(std::move(section)),
      m_largestCount(m_maxFiles) {}

void CRecentFiles::Add(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute =
      path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, ec);
  AddFileToHistory(
      wxString::FromUTF8(ec || path.empty() ? path : absolute.lexically_normal().string()));
}

void CRecentFiles::Load() {
  while (GetCount() > 0) RemoveFileFromHistory(0);
  // Added oldest first: each addition goes to the top.
  for (int i = m_maxFiles - 1; i >= 0; --i) {
    const std::string path = platform::profile::GetProfileString(m_section, Entry(i));
    if (!path.empty()) Add(path);
  }
}

void CRecentFiles::Save() const {
  // The loop runs to the largest size used, not the current one, so stale entries don't return.
  // After sizes 4, 8 and 3 it writes File1 to File3 and empties File4 to File8.
  for (int i = 0; i < m_largestCount; ++i)
    platform::profile::WriteProfileString(m_section, Entry(i), i < GetFileCount() ? GetPath(i) : std::string());
}

unsigned CRecentFiles::CommandOf(int i) { return ID_FILE_MRU_FILE1 + static_cast<unsigned>(i); }

int CRecentFiles::IndexOfCommand(unsigned command) const {
  if (command < ID_FILE_MRU_FILE1 || command >= ID_FILE_MRU_FILE1 + static_cast<unsigned>(m_maxFiles)) return -1;
  return static_cast<int>(command - ID_FILE_MRU_FILE1);
}

void CRecentFiles::FollowMenuBar(wxMenuBar* old, wxMenuBar& shown) {
  // The old menu is detached first, so that the history no longer updates it. The entries are then
  // added to the new menu alone, not to every attached menu.
  if (old && old->GetMenuCount() > 0) RemoveMenu(old->GetMenu(0));
  if (shown.GetMenuCount() == 0) return;
  UseMenu(shown.GetMenu(0));
  AddFilesToMenu(shown.GetMenu(0));
}

bool CRecentFiles::SetMaxCount(int count) {
  if (count < 1 || count > kMostFiles) return false;
  while (GetFileCount() > count) Remove(GetFileCount() - 1);
  m_maxFiles = count;
  // The base class trims additions by its own limit, which was set in its constructor, so it has
  // to change along with m_maxFiles.
  m_fileMaxFiles = static_cast<size_t>(count);
  m_largestCount = std::max(m_largestCount, count);
  return true;
}

void CRecentFiles::Clear() {
  while (GetFileCount() > 0) Remove(0);
  Save();
  Load();
}

std::string CRecentFiles::MenuLabel(int i, const std::string& displayName) {
  const int n = i % kMostFiles + 1;
  std::string label = n <= 9 ? "&" + std::to_string(n) + " " : n == 10 ? "1&0 " : std::to_string(n) + " ";
  for (char c : displayName) {
    label += c;
    if (c == '&') label += '&';
  }
  return label;
}

std::string CRecentFiles::DisplayName(const std::string& path, const std::string& currentFolder) const {
  std::string name = path;
  if (!currentFolder.empty() && name.rfind(currentFolder, 0) == 0) name = name.substr(currentFolder.size());
  const auto slash = name.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t most = static_cast<size_t>(std::max(m_maxDisplayLength, 0));
  if (name.size() <= most || name.size() == fileName.size()) return name;
  // The first whole folders that fit, "...", and the whole file name.
  const std::string tail = ".../" + fileName;
  // Past this test at least one byte of room is left, so room - 1 can't wrap around. With a limit
  // of 30, "/home/u/projects/alpha/readme.txt" (33 bytes) has a 14-byte tail and 16 bytes of room;
  // the last slash within them is at 7, which gives "/home/u/.../readme.txt".
  if (tail.size() >= most) return tail.size() <= most ? tail : fileName;
  const size_t room = most - tail.size();
  const size_t cut = name.rfind('/', room - 1);
  return (cut == std::string::npos ? std::string() : name.substr(0, cut + 1)) + tail;
}

bool CRecentFiles::RebuildMenu(wxMenu& menu, const std::string& currentFolder) {
  const unsigned first = CommandOf(0);
  const unsigned last = CommandOf(kMostFiles - 1);
  // Where the placeholder or the first entry stands.
  size_t position = menu.GetMenuItemCount();
  for (size_t i = 0; i < menu.GetMenuItemCount(); ++i) {
    const unsigned id = CommandId(menu.FindItemByPosition(i)->GetId());
    if (id >= first && id <= last) {
      position = i;
      break;
    }
  }
  if (position == menu.GetMenuItemCount()) return false;
  if (m_placeholderText.empty())
    if (wxMenuItem* item = menu.FindItem(WxId(first))) m_placeholderText = item->GetItemLabel().utf8_string();
  // All 16 commands are cleared, not just as many as the list holds now, because the menu may
  // still show entries from a larger size.
  for (unsigned id = first; id <= last; ++id)
    if (wxMenuItem* item = menu.FindItem(WxId(id))) menu.Destroy(item);
  if (GetFileCount() == 0) {
    menu.Insert(position, WxId(first), wxString::FromUTF8(m_placeholderText))->Enable(false);
    return true;
  }
  for (int i = 0; i < GetFileCount(); ++i) {
    const std::string path = GetPath(i);
    wxMenuItem* item = menu.Insert(position + static_cast<size_t>(i), WxId(CommandOf(i)),
                                   wxString::FromUTF8(MenuLabel(i, DisplayName(path, currentFolder))));
    // The status prompt of an entry is its full path.
    item->SetHelp(wxString::FromUTF8(path));
    item->Enable(true);
  }
  return true;
}

}  // namespace platform::ui
