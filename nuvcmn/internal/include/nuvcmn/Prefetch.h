// Internal: asks the processor for an object's bytes ahead of time. Copying
// or destroying a long list of separately allocated objects is bound by the
// wait for each one's memory; asking for the one after next hides it.
#pragma once

#include <cstddef>

namespace nuv::detail {

template <class T>
inline void PrefetchObject(const T* object) {
#if defined(__GNUC__) || defined(__clang__)
  if (!object) return;
  const char* bytes = reinterpret_cast<const char*>(object);
  for (std::size_t offset = 0; offset < sizeof(T); offset += 64) __builtin_prefetch(bytes + offset);
#else
  (void)object;
#endif
}

// The object `ahead` places after `i` in a list of unique pointers, if any.
template <class List>
inline void PrefetchAhead(const List& list, std::size_t i, std::size_t ahead = 2) {
  if (i + ahead < list.size()) PrefetchObject(list[i + ahead].get());
}

}  // namespace nuv::detail
