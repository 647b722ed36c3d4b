// Grid rows tied to keys where one key may fill several rows (a campaign
// question matched in several volumes, a source item shown once per volume).
#pragma once

#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tide {

template <class K>
class CMultiRowMapper {
 public:
  CMultiRowMapper(K invalidKey, int invalidRow)
      : m_invalidKey(std::move(invalidKey)), m_invalidRow(invalidRow) {
    m_walk = m_rowsByKey.end();
  }
  virtual ~CMultiRowMapper() = default;

  // Callers keep one key per row; a multimap keeps a key's rows in the order added.
  bool AddMapping(const K& key, int row) {
    m_rowsByKey.emplace(key, row);
    m_keysByRow.emplace(row, key);
    return true;
  }

  bool RemoveMapping(const K& key, int row) {
    bool found = false;
    auto [first, last] = m_rowsByKey.equal_range(key);
    for (auto it = first; it != last; ++it)
      if (it->second == row) {
        if (it == m_walk) m_walk = m_rowsByKey.end();
        m_rowsByKey.erase(it);
        found = true;
        break;
      }
    auto [rowFirst, rowLast] = m_keysByRow.equal_range(row);
    for (auto it = rowFirst; it != rowLast; ++it)
      if (it->second == key) {
        m_keysByRow.erase(it);
        break;
      }
    return found;
  }

  K GetKeyOfRow(int row) const {
    auto it = m_keysByRow.find(row);
    return it == m_keysByRow.end() ? m_invalidKey : it->second;
  }

  int GetFirstRowOfKey(const K& key) {
    m_walk = m_rowsByKey.find(key);
    return m_walk == m_rowsByKey.end() ? m_invalidRow : m_walk->second;
  }

  // The walk stops at the key's last row even when other keys follow.
  int GetNextRowOfKey(const K& key) {
    if (m_walk == m_rowsByKey.end() || m_walk->first != key) return m_invalidRow;
    ++m_walk;
    if (m_walk == m_rowsByKey.end() || m_walk->first != key) {
      m_walk = m_rowsByKey.end();
      return m_invalidRow;
    }
    return m_walk->second;
  }

  void RemoveAll() {
    m_rowsByKey.clear();
    m_keysByRow.clear();
    m_walk = m_rowsByKey.end();
  }

  // Every pair at row `first` or below moves `delta` rows, its nodes kept:
  // no pair is made or freed. With a negative delta the rows it moves
  // onto must hold no pair.
  void ShiftRows(int first, int delta) {
    if (delta == 0) return;
    for (auto& pair : m_rowsByKey)
      if (pair.second >= first) pair.second += delta;
    std::vector<typename std::multimap<int, K>::node_type> moved;
    for (auto it = m_keysByRow.lower_bound(first); it != m_keysByRow.end();) {
      auto next = std::next(it);
      moved.push_back(m_keysByRow.extract(it));
      it = next;
    }
    for (auto& node : moved) {
      node.key() += delta;
      m_keysByRow.insert(m_keysByRow.end(), std::move(node));
    }
  }

  const K& GetInvalidKey() const { return m_invalidKey; }
  int GetInvalidRow() const { return m_invalidRow; }
  std::size_t GetCount() const { return m_rowsByKey.size(); }

 private:
  K m_invalidKey;
  int m_invalidRow;
  std::multimap<K, int> m_rowsByKey;
  std::multimap<int, K> m_keysByRow;
  typename std::multimap<K, int>::iterator m_walk;
};

class CQuestionRowMultiMapper : public CMultiRowMapper<long> {
 public:
  using CMultiRowMapper<long>::CMultiRowMapper;
};
class CQuestionSourceRowMultiMapper : public CMultiRowMapper<std::string> {
 public:
  using CMultiRowMapper<std::string>::CMultiRowMapper;
};
class CModalitySourceRowMultiMapper : public CMultiRowMapper<std::string> {
 public:
  using CMultiRowMapper<std::string>::CMultiRowMapper;
};

// After row `deleted` went (its own pairs already removed), the pairs below
// move up one row; `rowCount` is the grid's new row count.
template <class K>
void CloseMultiMapperGap(CMultiRowMapper<K>& mapper, int deleted, int rowCount) {
  for (int i = deleted; i <= rowCount; ++i) {
    const K key = mapper.GetKeyOfRow(i + 1);
    if (key == mapper.GetInvalidKey()) continue;
    if (mapper.RemoveMapping(key, i + 1)) mapper.AddMapping(key, i);
  }
}

}  // namespace tide
