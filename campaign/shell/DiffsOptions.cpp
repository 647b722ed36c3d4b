#include "campaign/shell/DiffsOptions.h"

namespace tide {

int CDiffsOptions::IsPropertyEnabled(int index) const {
  auto it = m_entries.find(index);
  return it == m_entries.end() ? 1 : it->second;
}

int CDiffsOptions::SetPropertyEnabled(int index, int flag) {
  m_entries[index] = flag;
  return 1;
}

void CDiffsOptions::AssignFrom(const CDiffsOptions& other) {
  if (&other == this) return;
  m_entries = other.m_entries;
}

int CModalityDiffsOptions::IsPropertyEnabled(int index) const {
  auto it = m_entries.find(index);
  return it == m_entries.end() ? 0 : it->second;
}

}  // namespace tide
