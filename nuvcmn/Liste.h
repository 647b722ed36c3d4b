// CListe: a list of 32-bit integers (the loop lists of IsQuestionInLoop,
// visited positions). CListeTriee: a sorted list without duplicates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Adds the list's own method names to a vector and keeps values in the order they were added,
// repeats included. The whole vector interface stays public, so both styles can be mixed.
class CListe : public std::vector<std::int32_t> {
 public:
  using std::vector<std::int32_t>::vector;
  // The inherited constructors keep vector's meaning: CListe(3) holds three zeros, CListe{3} holds
  // the single value 3.
  CListe() = default;

  int GetSize() const { return static_cast<int>(size()); }
  // There is no range check: i must lie between 0 and GetSize() - 1.
  std::int32_t GetAt(int i) const { return (*this)[static_cast<std::size_t>(i)]; }
  void Add(std::int32_t v) { push_back(v); }
  void RemoveAll() { clear(); }
  bool EstElement(std::int32_t v) const { return std::find(begin(), end(), v) != end(); }
  // Index of the first occurrence, or -1.
  int Find(std::int32_t v) const {
    auto it = std::find(begin(), end(), v);
    return it == end() ? -1 : static_cast<int>(it - begin());
  }
};

// m_values is kept ascending and free of repeats by Add and Remove; the binary searches depend on
// that, and callers get only const access to it.
class CListeTriee {
 public:
  CListeTriee() = default;
  CListeTriee(std::initializer_list<std::int32_t> values) { for (auto v : values) Add(v); }

  // Inserts in order; false when already there.
  bool Add(std::int32_t v) {
    // Finds the first value not less than v, which is either v itself or its place: adding 5 to 3,
    // 7 inserts before 7.
    auto it = std::lower_bound(m_values.begin(), m_values.end(), v);
    if (it != m_values.end() && *it == v) return false;
    m_values.insert(it, v);
    return true;
  }
  bool Remove(std::int32_t v) {
    auto it = std::lower_bound(m_values.begin(), m_values.end(), v);
    if (it == m_values.end() || *it != v) return false;
    m_values.erase(it);
    return true;
  }
  bool EstElement(std::int32_t v) const { return std::binary_search(m_values.begin(), m_values.end(), v); }
  int GetSize() const { return static_cast<int>(m_values.size()); }
  std::int32_t GetAt(int i) const { return m_values[static_cast<std::size_t>(i)]; }
  std::int32_t operator[](int i) const { return GetAt(i); }
  void RemoveAll() { m_values.clear(); }
  bool empty() const { return m_values.empty(); }
  auto begin() const { return m_values.begin(); }
  auto end() const { return m_values.end(); }
  const std::vector<std::int32_t>& Values() const { return m_values; }
  bool operator==(const CListeTriee&) const = default;

 private:
  std::vector<std::int32_t> m_values;
};
