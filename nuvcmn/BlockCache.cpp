#include "nuvcmn/BlockCache.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NUV_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define NUV_BLOCK_CACHE 0
#endif
#endif
#ifndef NUV_BLOCK_CACHE
#define NUV_BLOCK_CACHE 1
#endif

namespace nuv::detail {

#if NUV_BLOCK_CACHE

namespace {

constexpr std::size_t kKinds = static_cast<std::size_t>(BlockKind::count);
// What one thread keeps of one kind at most.
constexpr std::size_t kMaxBytes = std::size_t{32} << 20;

// The free blocks in an array, not linked through the blocks: taking one
// then reads the array in order instead of waiting on each cold block.
struct FreeList {
  void** slots;
  std::size_t capacity;
  std::size_t first, last;  // the cached blocks are slots[first, last)
  std::size_t limit;        // blocks, set with the first one
  bool registered;
  bool closed;  // the thread is ending: blocks go straight back
};

// Trivially destructible, so usable until the thread's storage goes, after
// the drain below has run (objects freed by later destructors go back at once).
thread_local FreeList t_lists[kKinds];

struct Drain {
  ~Drain() {
    for (FreeList& list : t_lists) {
      for (std::size_t i = list.first; i < list.last; ++i) ::operator delete(list.slots[i]);
      std::free(list.slots);
      list.slots = nullptr;
      list.capacity = list.first = list.last = 0;
      list.closed = true;
    }
  }
};

void Register() {
  thread_local Drain drain;
  (void)drain;
}

// Room for one more slot; false when none can be had.
bool MakeRoom(FreeList& list) {
  if (list.last < list.capacity) return true;
  if (list.first > 0) {
    std::memmove(list.slots, list.slots + list.first, (list.last - list.first) * sizeof(void*));
    list.last -= list.first;
    list.first = 0;
    return true;
  }
  std::size_t capacity = list.capacity ? 2 * list.capacity : 1024;
  void* grown = std::realloc(list.slots, capacity * sizeof(void*));
  if (!grown) return false;
  list.slots = static_cast<void**>(grown);
  list.capacity = capacity;
  return true;
}

}  // namespace

void* TakeBlock(BlockKind kind, std::size_t size) {
  FreeList& list = t_lists[static_cast<std::size_t>(kind)];
  if (list.first < list.last) {
    void* block = list.slots[list.first++];
#if defined(__GNUC__) || defined(__clang__)
    // The constructor writes the block: ask for the one after next now.
    if (list.first + 2 < list.last) __builtin_prefetch(list.slots[list.first + 2], 1);
#endif
    if (list.first == list.last) list.first = list.last = 0;
    return block;
  }
  if (!list.registered && !list.closed) {
    list.registered = true;
    list.limit = kMaxBytes / (size < sizeof(void*) ? sizeof(void*) : size);
    Register();
  }
  return ::operator new(size);
}

void GiveBlock(BlockKind kind, void* block) noexcept {
  if (!block) return;
  FreeList& list = t_lists[static_cast<std::size_t>(kind)];
  if (list.closed || !list.registered || list.last - list.first >= list.limit || !MakeRoom(list)) {
    ::operator delete(block);
    return;
  }
  list.slots[list.last++] = block;
}

bool BlockCacheEnabled() { return true; }

#else

bool BlockCacheEnabled() { return false; }
void* TakeBlock(BlockKind, std::size_t size) { return ::operator new(size); }
void GiveBlock(BlockKind, void* block) noexcept { ::operator delete(block); }

#endif

}  // namespace nuv::detail
