// Taking many objects out of an owning list in one pass.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "campaign/model/IdIndex.h"

namespace nuvra_wave {

// Takes every one of `items` out of `list` in one pass, the others keeping
// their sequence; the objects come back in the order of `items`, null for
// one the list does not hold (or named twice). The caller indexes the list
// again once.
template <class T>
std::vector<std::unique_ptr<T>> DetachMany(std::vector<std::unique_ptr<T>>& list,
                                           const std::vector<T*>& items,
                                           std::size_t* firstChanged = nullptr) {
  std::vector<std::unique_ptr<T>> out(items.size());
  if (firstChanged) *firstChanged = list.size();
  if (items.empty()) return out;
  // A sorted array, not a hash map: one allocation whatever the count, where
  // a node a wanted item fragmented the heap the undo then allocates from.
  std::vector<std::pair<const T*, std::size_t>> wanted;
  wanted.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) wanted.emplace_back(items[i], i);
  std::sort(wanted.begin(), wanted.end());
  std::size_t kept = 0;
  for (auto& object : list) {
    const T* p = object.get();
    auto it = std::lower_bound(wanted.begin(), wanted.end(), p,
                               [](const auto& entry, const T* key) { return entry.first < key; });
    if (it != wanted.end() && it->first == p) {
      if (firstChanged && kept < *firstChanged) *firstChanged = kept;
      out[it->second] = std::move(object);
    } else {
      list[kept++] = std::move(object);
    }
  }
  list.resize(kept);
  return out;
}

// The same as DetachMany, the items placed through the list's id -> position
// index rather than looked up in a sorted array as the list is walked: the
// list is then read only from the first item that leaves, and items that
// come in the list's order are met in one walk. When the index does not
// place every item (one not held, or an id held twice), it falls back to
// DetachMany.
template <class T, class Index, class Key>
std::vector<std::unique_ptr<T>> DetachManyIndexed(std::vector<std::unique_ptr<T>>& list,
                                                  const std::vector<T*>& items, const Index& index, Key key,
                                                  std::size_t* firstChanged = nullptr) {
  constexpr std::size_t kTwice = static_cast<std::size_t>(-1);
  if (items.empty()) return DetachMany(list, items, firstChanged);
  // Most often the items come in the list's order: placed by the first one,
  // the rest are met walking on, with no lookup.
  if (const T* first = items.front()) {
    auto it = index.find(key(*first));
    const auto start = it == index.end() ? list.size() : static_cast<std::size_t>(it->second);
    if (start < list.size() && list[start].get() == first) {
      std::size_t next = 0, j = start;
      for (; j < list.size() && next < items.size(); ++j)
        if (list[j].get() == items[next]) ++next;
      if (next == items.size()) {
        std::vector<std::unique_ptr<T>> out(items.size());
        std::size_t kept = start;
        next = 0;
        for (std::size_t k = start; k < list.size(); ++k) {
          if (next < items.size() && list[k].get() == items[next])
            out[next++] = std::move(list[k]);
          else
            list[kept++] = std::move(list[k]);
        }
        list.resize(kept);
        if (firstChanged) *firstChanged = start;
        return out;
      }
    }
  }
  std::vector<std::size_t> at(items.size());
  std::vector<char> taken(list.size(), 0);
  std::size_t from = list.size(), count = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const T* item = items[i];
    auto it = item ? index.find(key(*item)) : index.end();
    if (it == index.end()) return DetachMany(list, items, firstChanged);
    const auto position = static_cast<std::size_t>(it->second);
    if (position >= list.size() || list[position].get() != item) return DetachMany(list, items, firstChanged);
    if (taken[position]) {
      at[i] = kTwice;
      continue;
    }
    taken[position] = 1;
    at[i] = position;
    from = std::min(from, position);
    ++count;
  }
  std::vector<std::unique_ptr<T>> out(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    if (at[i] != kTwice) out[i] = std::move(list[at[i]]);
  if (firstChanged) *firstChanged = from;
  if (count == list.size() - from) {
    list.resize(from);
  } else {
    std::size_t kept = from;
    for (std::size_t j = from; j < list.size(); ++j)
      if (!taken[j]) list[kept++] = std::move(list[j]);
    list.resize(kept);
  }
  return out;
}

// Points an id -> position index at `list` again after items left it or
// moved, keeping the nodes of the ids that stay: clearing and refilling it
// freed and allocated one node an item, which at study size cost more than
// the rest of the work. An id held twice keeps its first position, or its
// last with `lastWins`, as the index refilled by emplace or by [] did.
template <class Index, class T, class Key>
void Reindex(Index& index, const std::vector<std::unique_ptr<T>>& list, Key key, bool lastWins = false) {
  // The objects lie anywhere in memory: each is asked for some places
  // before it is read, in the direction of the walk.
  constexpr std::size_t kAhead = 8;
  const auto point = [&](std::size_t i) {
    const auto id = key(*list[i]);
    if (auto it = index.find(id); it != index.end())
      it->second = static_cast<typename Index::mapped_type>(i);
    else
      index.emplace(id, static_cast<typename Index::mapped_type>(i));
  };
  if (lastWins) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i + kAhead < list.size()) PrefetchLine(list[i + kAhead].get());
      point(i);
    }
  } else {
    for (std::size_t i = list.size(); i-- > 0;) {
      if (i >= kAhead) PrefetchLine(list[i - kAhead].get());
      point(i);
    }
  }
  if (index.size() != list.size()) {
    using std::erase_if;
    erase_if(index, [&](const auto& entry) {
      const auto at = static_cast<std::size_t>(entry.second);
      return at >= list.size() || key(*list[at]) != entry.first;
    });
  }
}

}  // namespace nuvra_wave

namespace nuvra_wave {

// Points the index at `list` again after DetachMany took `detached` out of
// it, positions before `from` unmoved. While every id was held once (the
// index as long as the list), only the ids that left and the positions that
// moved are touched: the objects that stay are not read, so the cost follows
// what left and not the campaign's size. Otherwise the whole list is walked.
// `goneKey(i)` is the id of the i-th detached object, which a caller that
// kept the ids gives without the object being read again.
template <class Index, class T, class Key, class GoneKey>
void ReindexAfterDetachBy(Index& index, const std::vector<std::unique_ptr<T>>& list, Key key,
                          const std::vector<std::unique_ptr<T>>& detached, std::size_t from, GoneKey goneKey,
                          bool lastWins = false) {
  std::size_t gone = 0;
  for (const auto& object : detached)
    if (object) ++gone;
  if (gone == 0) return;
  // The objects that stay are read for their ids some places ahead.
  constexpr std::size_t kAhead = 8;
  if (index.size() == list.size() + gone && gone > list.size()) {
    // Most of it left: filling the index again with what stays costs less
    // than taking out each id that left.
    index.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i + kAhead < list.size()) PrefetchLine(list[i + kAhead].get());
      index.emplace(key(*list[i]), static_cast<typename Index::mapped_type>(i));
    }
    if (index.size() == list.size()) return;
  } else if (index.size() == list.size() + gone) {
    for (std::size_t i = 0; i < detached.size(); ++i)
      if (detached[i]) index.erase(goneKey(i));
    for (std::size_t i = from; i < list.size(); ++i) {
      if (i + kAhead < list.size()) PrefetchLine(list[i + kAhead].get());
      index[key(*list[i])] = static_cast<typename Index::mapped_type>(i);
    }
    if (index.size() == list.size()) return;
  }
  Reindex(index, list, key, lastWins);
}

// The same, the ids that left read from the objects.
template <class Index, class T, class Key>
void ReindexAfterDetach(Index& index, const std::vector<std::unique_ptr<T>>& list, Key key,
                        const std::vector<std::unique_ptr<T>>& detached, std::size_t from,
                        bool lastWins = false) {
  ReindexAfterDetachBy(
      index, list, key, detached, from, [&](std::size_t i) { return key(*detached[i]); }, lastWins);
}

// Asks for the object some places on while a walk reads one object of the
// list after another: at study size they are no longer in the caches, and
// each read waited for memory in turn.
template <class T>
inline void PrefetchAhead(const std::vector<T*>& items, std::size_t i) {
  constexpr std::size_t kAhead = 8;
  if (i + kAhead < items.size()) PrefetchLine(items[i + kAhead]);
}

// A set of ids: a bitmap over their span when they lie close together, as a
// wave's new items do, otherwise a flat table.
class CIdSet {
 public:
  // The items are read once, their ids copied out: at study size each
  // item read is one from memory, and a second walk read them all again.
  template <class T, class Key>
  CIdSet(const std::vector<T*>& items, Key key) {
    if (items.empty()) return;
    std::vector<std::int32_t> ids;
    ids.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      PrefetchAhead(items, i);
      ids.push_back(key(items[i]));
    }
    Fill(ids);
  }
  explicit CIdSet(const std::vector<std::int32_t>& ids) {
    if (!ids.empty()) Fill(ids);
  }
  bool Holds(std::int32_t id) const {
    if (m_bits.empty()) return m_spread.count(id) != 0;
    const std::int64_t at = std::int64_t{id} - m_first;
    if (at < 0 || at >= static_cast<std::int64_t>(m_bits.size()) * 64) return false;
    return (m_bits[static_cast<std::size_t>(at) / 64] >> (at % 64)) & 1;
  }

 private:
  void Fill(const std::vector<std::int32_t>& ids) {
    const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
    const std::int64_t low = *lowest, high = *highest;
    if (high - low < 16 * static_cast<std::int64_t>(ids.size()) + 64) {
      m_first = low;
      m_bits.assign(static_cast<std::size_t>(high - low) / 64 + 1, 0);
      for (const std::int32_t id : ids) {
        const auto at = static_cast<std::size_t>(id - low);
        m_bits[at / 64] |= std::uint64_t{1} << (at % 64);
      }
    } else {
      m_spread.reserve(ids.size());
      for (const std::int32_t id : ids) m_spread.emplace(id, 0);
    }
  }

  std::int64_t m_first = 0;
  std::vector<std::uint64_t> m_bits;
  CIdIndex m_spread;
};

}  // namespace nuvra_wave
