// Taking many objects out of an owning list in one pass.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace nuvra_wave {

// Takes every one of `items` out of `list` in one pass, the others keeping
// their sequence; the objects come back in the order of `items`, null for
// one the list does not hold (or named twice). The caller indexes the list
// again once.
template <class T>
std::vector<std::unique_ptr<T>> DetachMany(std::vector<std::unique_ptr<T>>& list,
                                           const std::vector<T*>& items) {
  std::vector<std::unique_ptr<T>> out(items.size());
  if (items.empty()) return out;
  std::unordered_map<const T*, std::size_t> wanted;
  wanted.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) wanted.emplace(items[i], i);
  std::size_t kept = 0;
  for (auto& object : list) {
    if (auto it = wanted.find(object.get()); it != wanted.end())
      out[it->second] = std::move(object);
    else
      list[kept++] = std::move(object);
  }
  list.resize(kept);
  return out;
}

}  // namespace nuvra_wave
