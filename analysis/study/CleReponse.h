// CCleReponse: the key of a response record, the values of its key fields
// 1 .. k (the interview's key, then one number per enclosing loop).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zizuzoz {

class CCleReponse {
 public:
  CCleReponse() = default;
  CCleReponse(std::initializer_list<std::int32_t> values) {
    for (std::int32_t v : values) Add(v);
  }
  CCleReponse(const CCleReponse& other)
      : m_size(other.m_size),
        m_inline(other.m_inline),
        m_more(other.m_more ? std::make_unique<std::vector<std::int32_t>>(*other.m_more) : nullptr) {}
  CCleReponse(CCleReponse&&) noexcept = default;
  CCleReponse& operator=(const CCleReponse& other) {
    if (this != &other) *this = CCleReponse(other);
    return *this;
  }
  CCleReponse& operator=(CCleReponse&&) noexcept = default;

  void Add(std::int32_t value) {
    if (!m_more && m_size < kInline) {
      m_inline[m_size++] = value;
      return;
    }
    if (!m_more) m_more = std::make_unique<std::vector<std::int32_t>>(m_inline.begin(), m_inline.begin() + m_size);
    m_more->push_back(value);
    ++m_size;
  }
  int GetSize() const { return static_cast<int>(m_size); }
  std::int32_t GetAt(int i) const { return Data()[i]; }
  std::vector<std::int32_t> Values() const { return {Data(), Data() + m_size}; }

  // Value by value over the shorter key: a key equal to the start of a longer
  // one compares equal to it (the keys of one level all have the same length).
  static int Compare(const CCleReponse& a, const CCleReponse& b, std::size_t length) {
    const std::size_t n = std::min({length, static_cast<std::size_t>(a.m_size), static_cast<std::size_t>(b.m_size)});
    const std::int32_t *x = a.Data(), *y = b.Data();
    for (std::size_t i = 0; i < n; ++i) {
      if (x[i] < y[i]) return -1;
      if (x[i] > y[i]) return 1;
    }
    return 0;
  }
  bool operator<(const CCleReponse& o) const { return Compare(*this, o, SIZE_MAX) < 0; }

 private:
  // The keys of the interview level and of two nested loops are held in
  // place: a level's key map makes no allocation per key.
  static constexpr std::uint32_t kInline = 3;
  const std::int32_t* Data() const { return m_more ? m_more->data() : m_inline.data(); }

  std::uint32_t m_size = 0;
  std::array<std::int32_t, kInline> m_inline{};
  std::unique_ptr<std::vector<std::int32_t>> m_more;
};

}  // namespace zizuzoz
