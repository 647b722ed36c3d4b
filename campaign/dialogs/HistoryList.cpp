#include "campaign/dialogs/HistoryList.h"

#include <algorithm>

namespace tide {

int CHistoryList::Add(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return -1;
  const std::string trimmed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::erase(m_entries, trimmed);
  m_entries.insert(m_entries.begin(), trimmed);
  if (m_entries.size() > kMaxEntries) m_entries.resize(kMaxEntries);
  return 0;
}

}  // namespace tide
