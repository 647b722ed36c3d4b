// The entries of a history combo box: a text added is trimmed, put first,
// an older equal entry dropped, and at most ten are kept.
#pragma once

#include <string>
#include <vector>

namespace tide {

class CHistoryList {
 public:
  static constexpr std::size_t kMaxEntries = 10;
  // The new entry's index (always 0); -1 for a text that trims to nothing.
  int Add(const std::string& text);
  const std::vector<std::string>& Entries() const { return m_entries; }
  void Clear() { m_entries.clear(); }

 private:
  std::vector<std::string> m_entries;
};

}  // namespace tide
