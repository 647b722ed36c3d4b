// The response tables an interview write rewrites: table numbers from 1,
// each once, in order of first use. A type of its own, so that a question
// index map (or a list numbered from 0) cannot be passed in its place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class CResponseTableList {
 public:
  CResponseTableList() = default;
  explicit CResponseTableList(const std::vector<std::int16_t>& tables) {
    for (std::int16_t t : tables) Add(t);
  }

  // Table 0 (none) and repeats are left out.
  void Add(std::int16_t table) {
    if (table > 0 && !Contains(table)) m_tables.push_back(table);
  }
  bool Contains(int table) const {
    return std::find(m_tables.begin(), m_tables.end(), table) != m_tables.end();
  }
  const std::vector<std::int16_t>& Tables() const { return m_tables; }
  bool Empty() const { return m_tables.empty(); }
  bool operator==(const CResponseTableList& o) const = default;

 private:
  std::vector<std::int16_t> m_tables;
};
