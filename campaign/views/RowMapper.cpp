/*
 * Keeps keys and rows one-to-one in a single container with two unique indexes, so removing by
 * either side drops the whole pair. Lookups that find nothing return the invalid key or row given
 * at construction.
 */
#include "campaign/views/RowMapper.h"

namespace tide {

bool CRowMapper::AddMapping(long key, int row) {
  if (m_pairs.get<ByKey>().count(key) || m_pairs.get<ByRow>().count(row)) return false;
  return m_pairs.insert(SPair{key, row}).second;
}

int CRowMapper::RemoveKey(long key) { return static_cast<int>(m_pairs.get<ByKey>().erase(key)); }

int CRowMapper::RemoveRow(int row) { return static_cast<int>(m_pairs.get<ByRow>().erase(row)); }

long CRowMapper::GetKeyOfRow(int row) const {
  const auto& index = m_pairs.get<ByRow>();
  auto it = index.find(row);
  return it == index.end() ? m_invalidKey : it->key;
}

int CRowMapper::GetRowOfKey(long key) const {
  const auto& index = m_pairs.get<ByKey>();
  auto it = index.find(key);
  return it == index.end() ? m_invalidRow : it->row;
}

void CloseRowMapperGap(CRowMapper& mapper, int deleted, int rowCount) {
  // Goes upwards so that row i is already vacated when the next key is added to it. The pair of
  // row `deleted` must be gone beforehand, or AddMapping refuses the first move and that key loses
  // its row.
  for (int i = deleted; i <= rowCount; ++i) {
    const long key = mapper.GetKeyOfRow(i + 1);
    int removed = mapper.RemoveKey(key);
    if (removed == 0) removed = mapper.RemoveRow(i + 1);
    if (removed > 0 && key != mapper.GetInvalidKey()) mapper.AddMapping(key, i);
  }
}

}  // namespace tide
