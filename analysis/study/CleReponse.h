// CCleReponse: the key of a response record, the values of its key fields
// 1 .. k (the interview's key, then one number per enclosing loop).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zizuzoz {

class CCleReponse {
 public:
  CCleReponse() = default;
  CCleReponse(std::initializer_list<std::int32_t> values) : m_values(values) {}

  void Add(std::int32_t value) { m_values.push_back(value); }
  int GetSize() const { return static_cast<int>(m_values.size()); }
  std::int32_t GetAt(int i) const { return m_values[static_cast<std::size_t>(i)]; }
  const std::vector<std::int32_t>& Values() const { return m_values; }

  // Value by value over the shorter key: a key equal to the start of a longer
  // one compares equal to it (the keys of one level all have the same length).
  static int Compare(const CCleReponse& a, const CCleReponse& b, std::size_t length) {
    std::size_t n = std::min({length, a.m_values.size(), b.m_values.size()});
    for (std::size_t i = 0; i < n; ++i) {
      if (a.m_values[i] < b.m_values[i]) return -1;
      if (a.m_values[i] > b.m_values[i]) return 1;
    }
    return 0;
  }
  bool operator<(const CCleReponse& o) const { return Compare(*this, o, SIZE_MAX) < 0; }

 private:
  std::vector<std::int32_t> m_values;
};

}  // namespace zizuzoz
