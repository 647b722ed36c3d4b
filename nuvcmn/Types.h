// Small types and constants the whole common library shares.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A 32-bit unsigned array (version ids, language ids): the framework's CDWordArray.
using CDWordArray = std::vector<std::uint32_t>;

// An owning array of model objects. Collections own their items; the add
// operations take ownership, the get operations hand out borrowed pointers.
template <class T>
using ObArray = std::vector<std::unique_ptr<T>>;

namespace nuv {

// A bad index given to a Get accessor: debug builds stop here naming it;
// release builds go on with a shared empty object (no exception crosses the
// library).
inline void BadIndex(const char* what, long long index, std::size_t count) {
#ifndef NDEBUG
  std::fprintf(stderr, "%s: index %lld out of range (count %zu)\n", what, index, count);
  std::abort();
#else
  (void)what, (void)index, (void)count;
#endif
}

template <class T>
const T& ItemAt(const std::vector<std::unique_ptr<T>>& list, int i, const char* what) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size() || !list[static_cast<std::size_t>(i)]) {
    BadIndex(what, i, list.size());
    static const T empty{};
    return empty;
  }
  return *list[static_cast<std::size_t>(i)];
}

template <class T>
const T& ItemAt(const std::vector<T>& list, int i, const char* what) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
    BadIndex(what, i, list.size());
    static const T empty{};
    return empty;
  }
  return list[static_cast<std::size_t>(i)];
}

}  // namespace nuv

// Captions per language: Windows language id -> UTF-8 text, in language order.
// Language 0 is the neutral slot that texts set without a language on a
// detached object use. A map's interface over a sorted array whose first two
// entries live inline: nearly every object has one or two captions, so copying
// a model allocates nothing for them. Unlike std::map, an insertion or erasure
// moves the entries (iterators and references to them no longer hold).
class CCaptionMap {
 public:
  using key_type = std::uint32_t;
  using mapped_type = std::string;
  using value_type = std::pair<std::uint32_t, std::string>;
  using size_type = std::size_t;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  CCaptionMap() = default;
  CCaptionMap(std::initializer_list<value_type> items) {
    for (const auto& item : items) emplace(item.first, item.second);
  }
  CCaptionMap(const CCaptionMap&) = default;
  CCaptionMap& operator=(const CCaptionMap&) = default;
  CCaptionMap(CCaptionMap&& o) noexcept
      : m_inline(std::move(o.m_inline)), m_many(std::move(o.m_many)), m_size(std::exchange(o.m_size, 0)) {
    o.m_many.clear();
  }
  CCaptionMap& operator=(CCaptionMap&& o) noexcept {
    m_inline = std::move(o.m_inline);
    m_many = std::move(o.m_many);
    o.m_many.clear();
    m_size = std::exchange(o.m_size, 0);
    return *this;
  }

  iterator begin() { return Data(); }
  iterator end() { return Data() + m_size; }
  const_iterator begin() const { return Data(); }
  const_iterator end() const { return Data() + m_size; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  bool empty() const { return m_size == 0; }
  size_type size() const { return m_size; }

  iterator lower_bound(std::uint32_t language) {
    return std::lower_bound(begin(), end(), language, [](const value_type& v, std::uint32_t l) { return v.first < l; });
  }
  const_iterator lower_bound(std::uint32_t language) const { return const_cast<CCaptionMap*>(this)->lower_bound(language); }
  iterator find(std::uint32_t language) {
    iterator it = lower_bound(language);
    return it != end() && it->first == language ? it : end();
  }
  const_iterator find(std::uint32_t language) const { return const_cast<CCaptionMap*>(this)->find(language); }
  bool contains(std::uint32_t language) const { return find(language) != end(); }
  size_type count(std::uint32_t language) const { return contains(language) ? 1 : 0; }
  std::string& at(std::uint32_t language) {
    iterator it = find(language);
    if (it == end()) throw std::out_of_range("CCaptionMap::at");
    return it->second;
  }
  const std::string& at(std::uint32_t language) const { return const_cast<CCaptionMap*>(this)->at(language); }
  std::string& operator[](std::uint32_t language) { return emplace(language, std::string()).first->second; }

  // Inserts when the language is absent; the entry and whether it is new.
  std::pair<iterator, bool> emplace(std::uint32_t language, std::string text) {
    iterator it = lower_bound(language);
    if (it != end() && it->first == language) return {it, false};
    std::size_t index = static_cast<std::size_t>(it - begin());
    if (m_size < kInline) {
      for (std::size_t i = m_size; i > index; --i) m_inline[i] = std::move(m_inline[i - 1]);
      m_inline[index] = value_type(language, std::move(text));
      ++m_size;
      return {&m_inline[index], true};
    }
    if (m_size == kInline) {
      m_many.reserve(2 * kInline);
      for (auto& item : m_inline) {
        m_many.push_back(std::move(item));
        item = value_type();
      }
    }
    auto at = m_many.insert(m_many.begin() + static_cast<std::ptrdiff_t>(index), value_type(language, std::move(text)));
    ++m_size;
    return {&*at, true};
  }
  std::pair<iterator, bool> insert(value_type item) { return emplace(item.first, std::move(item.second)); }

  size_type erase(std::uint32_t language) {
    iterator it = find(language);
    if (it == end()) return 0;
    std::size_t index = static_cast<std::size_t>(it - begin());
    if (m_size <= kInline) {
      for (std::size_t i = index; i + 1 < m_size; ++i) m_inline[i] = std::move(m_inline[i + 1]);
      m_inline[m_size - 1] = value_type();
    } else {
      m_many.erase(m_many.begin() + static_cast<std::ptrdiff_t>(index));
      if (m_many.size() == kInline) {
        for (std::size_t i = 0; i < kInline; ++i) m_inline[i] = std::move(m_many[i]);
        m_many.clear();
      }
    }
    --m_size;
    return 1;
  }
  void clear() {
    for (auto& item : m_inline) item = value_type();
    m_many.clear();
    m_size = 0;
  }

  friend bool operator==(const CCaptionMap& a, const CCaptionMap& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr std::size_t kInline = 2;
  value_type* Data() { return m_size <= kInline ? m_inline.data() : m_many.data(); }
  const value_type* Data() const { return m_size <= kInline ? m_inline.data() : m_many.data(); }

  std::array<value_type, kInline> m_inline;  // the entries while they fit
  std::vector<value_type> m_many;            // every entry when they do not
  std::uint32_t m_size = 0;
};

namespace nuv {

// Sentinels used across the suite.
inline constexpr double kNotSet = -999999.99;    // real: not set / no value / no answer
inline constexpr double kNotAsked = -888888.88;  // real: not asked

// Special response codes.
inline constexpr std::int32_t kCodeNoAnswer = -1;     // don't know
inline constexpr std::int32_t kCodeEmpty = -2;        // empty box / not answered
inline constexpr std::int32_t kCodeOtherSpecify = -3; // other (specify); below: semi-open answers
inline constexpr std::int32_t kCodeTotal = -4;        // Total line (analysis)

// Element kinds (CQuestion::GetTypeElement).
inline constexpr std::int16_t kElementChapter = 0;
inline constexpr std::int16_t kElementQuestion = 1;
inline constexpr std::int16_t kElementLoop = 2;

// Question types (CQuestion::GetTypeQuestion) of kind 1.
inline constexpr std::int16_t kTypeUnknown = -1;
inline constexpr std::int16_t kTypeClosed = 1;
inline constexpr std::int16_t kTypeNoData = 2;
inline constexpr std::int16_t kTypeDate = 3;
inline constexpr std::int16_t kTypeOpen = 4;
inline constexpr std::int16_t kTypeNumeric = 5;
inline constexpr std::int16_t kTypeClosedNumbers = 6;  // importers only
inline constexpr std::int16_t kTypeClosedDates = 7;    // importers only

// Loop types (CQuestion::GetTypeQuestion) of kind 2.
inline constexpr std::int16_t kLoopTable = 1;
inline constexpr std::int16_t kLoopIteration = 2;
inline constexpr std::int16_t kLoopPreliminary = 3;
inline constexpr std::int16_t kLoopCounter = 4;

}  // namespace nuv
