/*
 * Keeps a most-recent-first list of paths in a set number of slots, the used ones in front and
 * empty strings behind. Apart from Clear, changes stay in memory until WriteList stores them, and
 * ReadList replaces the list in memory with the profile's. Menu labels are built on request from
 * the filled slots.
 */
#include "campaign/shell/RecentFileList.h"

#include <cstdio>

#include "platform/profile/AppProfile.h"

namespace tide {

// The size is clamped here (0 becomes 1, 20 becomes 16), whereas SetSize ignores such values.
CRecentFileListEx::CRecentFileListEx(unsigned start, std::string section, std::string entryFormat,
                                     int size, int maxDisplayLength)
    : m_start(start),
      m_section(std::move(section)),
      m_entryFormat(std::move(entryFormat)),
      m_paths(static_cast<std::size_t>(size < 1    ? 1
                                       : size > 16 ? 16
                                                   : size)),
      m_maxDisplayLength(maxDisplayLength) {}

void CRecentFileListEx::SetSize(int count) {
  if (count > 16 || count < 1) return;
  m_paths.resize(static_cast<std::size_t>(count));
}

// The slot count stays the same: with A, B and an empty slot, adding B takes it out, pads the end,
// puts B first and drops the last slot, leaving B, A, empty. A new path on a full list pushes out
// the last one.
void CRecentFileListEx::Add(const std::string& path) {
  if (path.empty()) return;
  for (std::size_t i = 0; i < m_paths.size(); ++i)
    if (m_paths[i] == path) {
      m_paths.erase(m_paths.begin() + static_cast<long>(i));
      m_paths.emplace_back();
      break;
    }
  m_paths.insert(m_paths.begin(), path);
  m_paths.pop_back();
}

void CRecentFileListEx::Remove(int index) {
  if (index < 0 || index >= GetSize()) return;
  m_paths.erase(m_paths.begin() + index);
  m_paths.emplace_back();
}

void CRecentFileListEx::Clear() {
  // The count is taken once, because each Remove lowers GetEntryCount.
  for (int n = GetEntryCount(); n > 0; --n) Remove(0);
  WriteList();
  ReadList();
}

void CRecentFileListEx::ReadList() {
  for (std::size_t i = 0; i < m_paths.size(); ++i) {
    char entry[64];
    std::snprintf(entry, sizeof entry, m_entryFormat.c_str(), static_cast<int>(i + 1));
    m_paths[i] = platform::profile::GetProfileString(m_section, entry, "");
  }
  // Entries are kept packed: a gap in the profile closes up.
  std::vector<std::string> packed;
  for (const auto& path : m_paths)
    if (!path.empty()) packed.push_back(path);
  packed.resize(m_paths.size());
  m_paths = std::move(packed);
}

// Goes over all 16 names, not just the current slots, so entries left from a larger size are
// blanked. An empty value is written only over a non-empty one.
void CRecentFileListEx::WriteList() const {
  for (std::size_t i = 0; i < 16; ++i) {
    char entry[64];
    std::snprintf(entry, sizeof entry, m_entryFormat.c_str(), static_cast<int>(i + 1));
    const std::string path = i < m_paths.size() ? m_paths[i] : std::string();
    if (!path.empty() || !platform::profile::GetProfileString(m_section, entry, "").empty())
      platform::profile::WriteProfileString(m_section, entry, path);
  }
}

std::string CRecentFileListEx::GetPath(int index) const {
  return index >= 0 && index < GetSize() ? m_paths[static_cast<std::size_t>(index)] : std::string();
}

int CRecentFileListEx::GetEntryCount() const {
  int count = 0;
  while (count < GetSize() && !m_paths[static_cast<std::size_t>(count)].empty()) ++count;
  return count;
}

std::string CRecentFileListEx::DisplayName(const std::string& path,
                                           const std::string& currentFolder) const {
  std::string name = path;
  if (!currentFolder.empty() && name.rfind(currentFolder, 0) == 0)
    name = name.substr(currentFolder.size());
  const auto slash = name.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
  // With a limit of 20 and the file name "q.tide" (6), room is 20 - 6 - 4 = 10, and 10 + 4 + 6
  // makes 20 again. Without room the file name stands alone, even if longer than the limit.
  if (static_cast<int>(name.size()) > m_maxDisplayLength && name.size() > fileName.size()) {
    // Keep the start of the path and the whole file name.
    const int room = m_maxDisplayLength - static_cast<int>(fileName.size()) - 4;
    name = room > 0 ? name.substr(0, static_cast<std::size_t>(room)) + ".../" + fileName : fileName;
  }
  return name;
}

std::vector<std::string> CRecentFileListEx::MenuLabels(const std::string& currentFolder) const {
  std::vector<std::string> labels;
  for (int i = 0; i < GetEntryCount(); ++i) {
    std::string name;
    // Doubling comes after shortening, so the added "&" do not count towards the display length.
    for (char c : DisplayName(m_paths[static_cast<std::size_t>(i)], currentFolder)) {
      name += c;
      if (c == '&') name += '&';
    }
    // Numbers wrap after 16: a start of 15 gives 16, then 1.
    const int n = static_cast<int>((m_start + static_cast<unsigned>(i)) % 16) + 1;
    std::string prefix = n <= 9    ? "&" + std::to_string(n) + " "
                         : n == 10 ? "1&0 "
                                   : std::to_string(n) + " ";
    labels.push_back(prefix + name);
  }
  return labels;
}

}  // namespace tide
