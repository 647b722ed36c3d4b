// An identifier -> list position index in one flat table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace nuvra_wave {

// Asks for the cache line of `p` ahead of its use. GCC takes a helper whose
// only work is __builtin_prefetch for one without effects and drops its
// calls at -O2, so the bare builtin in a helper was never emitted; the empty
// asm that reads the address keeps it.
inline void PrefetchLine(const void* p) {
  __builtin_prefetch(p);
  asm volatile("" : : "r"(p));
}

// Open addressing with linear probing, entries taken out by shifting the
// following ones back, so a lookup never meets a tombstone. A node-based map
// allocated and freed one node per item whenever the campaign's lists were
// indexed again, which at study size scattered the heap and cost more than
// the work itself. Iteration order is the table's, not the ids'. The lowest
// int32_t marks a free slot and is never an id.
class CIdIndex {
 public:
  using key_type = std::int32_t;
  using mapped_type = int;
  using value_type = std::pair<std::int32_t, int>;

  template <class Entry, class Table>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CIdIndex::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = Entry*;
    using reference = Entry&;

    Iterator() = default;
    Iterator(Table* table, std::size_t at) : m_table(table), m_at(at) { Skip(); }
    reference operator*() const { return (*m_table)[m_at]; }
    pointer operator->() const { return &(*m_table)[m_at]; }
    Iterator& operator++() {
      ++m_at;
      Skip();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return m_at == other.m_at; }
    std::size_t Slot() const { return m_at; }

   private:
    void Skip() {
      while (m_table && m_at < m_table->size() && (*m_table)[m_at].first == kFree) ++m_at;
    }
    Table* m_table = nullptr;
    std::size_t m_at = 0;
  };
  using iterator = Iterator<value_type, std::vector<value_type>>;
  using const_iterator = Iterator<const value_type, const std::vector<value_type>>;

  iterator begin() { return iterator(&m_slots, 0); }
  iterator end() { return iterator(&m_slots, m_slots.size()); }
  const_iterator begin() const { return const_iterator(&m_slots, 0); }
  const_iterator end() const { return const_iterator(&m_slots, m_slots.size()); }

  std::size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  // Room for `count` ids without growing on the way.
  void reserve(std::size_t count) {
    while (m_slots.size() < 2 * count) Grow();
  }
  void clear() {
    for (auto& slot : m_slots) slot.first = kFree;
    m_count = 0;
  }

  iterator find(key_type id) {
    const std::size_t at = Locate(id);
    return iterator(&m_slots, at == kNone ? m_slots.size() : at);
  }
  const_iterator find(key_type id) const {
    const std::size_t at = Locate(id);
    return const_iterator(&m_slots, at == kNone ? m_slots.size() : at);
  }
  std::size_t count(key_type id) const { return Locate(id) == kNone ? 0 : 1; }
  // Asks for the line where the id's lookup starts, for a walk that knows
  // the ids it will look up next: at study size the table is no longer in
  // the caches, and each lookup waited for memory in turn.
  void Prefetch(key_type id) const {
    if (!m_slots.empty()) PrefetchLine(&m_slots[Home(id)]);
  }

  // As a map's: an id already held keeps its position.
  std::pair<iterator, bool> emplace(key_type id, mapped_type position) {
    if (const std::size_t at = Locate(id); at != kNone) return {iterator(&m_slots, at), false};
    return {iterator(&m_slots, Insert(id, position)), true};
  }
  mapped_type& operator[](key_type id) {
    std::size_t at = Locate(id);
    if (at == kNone) at = Insert(id, 0);
    return m_slots[at].second;
  }

  // Unlike a map's, an erase moves later entries back: iterators are not
  // kept across it.
  void erase(iterator it) { Remove(it.Slot()); }
  std::size_t erase(key_type id) {
    const std::size_t at = Locate(id);
    if (at == kNone) return 0;
    Remove(at);
    return 1;
  }

  template <class Pred>
  friend std::size_t erase_if(CIdIndex& index, Pred pred) {
    std::vector<key_type> gone;
    for (const auto& entry : index)
      if (pred(entry)) gone.push_back(entry.first);
    for (key_type id : gone) index.erase(id);
    return gone.size();
  }

 private:
  static constexpr key_type kFree = std::numeric_limits<key_type>::min();
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Eight ids in a row share their home's cache line, the runs scattered:
  // a wave's new items have ids in a row, and Undo and Redo index tens of
  // thousands of them at once, each in a line of its own from memory before.
  std::size_t Home(key_type id) const {
    const auto bits = static_cast<std::uint32_t>(id);
    const std::uint64_t h = (bits >> 3) * 0x9E3779B97F4A7C15ull;
    return ((static_cast<std::size_t>(h >> 32) << 3) | (bits & 7)) & (m_slots.size() - 1);
  }
  std::size_t Locate(key_type id) const {
    if (m_slots.empty()) return kNone;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = Home(id);; at = (at + 1) & mask) {
      if (m_slots[at].first == id) return at;
      if (m_slots[at].first == kFree) return kNone;
    }
  }
  std::size_t Insert(key_type id, mapped_type position) {
    if ((m_count + 1) * 2 > m_slots.size()) Grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = Home(id);
    while (m_slots[at].first != kFree) at = (at + 1) & mask;
    m_slots[at] = {id, position};
    ++m_count;
    return at;
  }
  void Grow() {
    std::vector<value_type> old(m_slots.empty() ? 16 : m_slots.size() * 2, value_type(kFree, 0));
    old.swap(m_slots);
    m_count = 0;
    for (const auto& entry : old)
      if (entry.first != kFree) Insert(entry.first, entry.second);
  }
  void Remove(std::size_t hole) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t next = (hole + 1) & mask; m_slots[next].first != kFree; next = (next + 1) & mask) {
      const std::size_t home = Home(m_slots[next].first);
      // An entry whose home lies after the hole, up to where it sits, stays.
      const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (stays) continue;
      m_slots[hole] = m_slots[next];
      hole = next;
    }
    m_slots[hole].first = kFree;
    --m_count;
  }

  std::vector<value_type> m_slots;  // size 0 or a power of two
  std::size_t m_count = 0;
};

}  // namespace nuvra_wave
