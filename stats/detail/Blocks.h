// Blocks of the statistical exports: an input block locked for one call with
// its size checked against the count the caller claims, and new output
// blocks that reach the caller's handles only once everything succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/memory/GlobalMemory.h"

namespace stx::detail {

// A block locked as `count` elements of T; false when the handle names no
// block or the block is smaller than the count (the caller's counts are
// outside input: they never read past a block).
template <class T>
class CLocked {
 public:
  CLocked(platform::memory::HGLOBAL handle, std::int64_t count) : m_handle(handle) {
    if (count < 0 ||
        static_cast<std::uint64_t>(count) > std::numeric_limits<std::size_t>::max() / sizeof(T))
      return;
    if (platform::memory::GlobalSize(handle) < static_cast<std::size_t>(count) * sizeof(T)) return;
    m_data = static_cast<T*>(platform::memory::GlobalLock(handle));
  }
  ~CLocked() {
    if (m_data) platform::memory::GlobalUnlock(m_handle);
  }
  CLocked(const CLocked&) = delete;
  CLocked& operator=(const CLocked&) = delete;
  explicit operator bool() const { return m_data != nullptr; }
  T* data() const { return m_data; }
  T& operator[](std::int64_t i) const { return m_data[i]; }

 private:
  platform::memory::HGLOBAL m_handle;
  T* m_data = nullptr;
};

// Results prepared in memory, handed out as new zero-filled blocks together:
// either every output handle is set or none is (and nothing leaks).
class COutputs {
 public:
  // Adds an output; its values are copied at Publish.
  void Add(platform::memory::HGLOBAL* target, const void* bytes, std::size_t size) {
    m_items.push_back({target, bytes, size});
  }
  template <class T>
  void Add(platform::memory::HGLOBAL* target, const std::vector<T>& values) {
    Add(target, values.data(), values.size() * sizeof(T));
  }
  bool Publish() {
    std::vector<platform::memory::HGLOBAL> made;
    for (const SItem& item : m_items) {
      platform::memory::HGLOBAL h =
          platform::memory::GlobalAlloc(platform::memory::GHND, item.size ? item.size : 1);
      void* p = h ? platform::memory::GlobalLock(h) : nullptr;
      if (!p) {
        if (h) platform::memory::GlobalFree(h);
        for (platform::memory::HGLOBAL m : made) platform::memory::GlobalFree(m);
        return false;
      }
      if (item.size) std::memcpy(p, item.bytes, item.size);
      platform::memory::GlobalUnlock(h);
      made.push_back(h);
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) *m_items[i].target = made[i];
    return true;
  }

 private:
  struct SItem {
    platform::memory::HGLOBAL* target;
    const void* bytes;
    std::size_t size;
  };
  std::vector<SItem> m_items;
};

// The 16-bit booleans of the exports.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

}  // namespace stx::detail
