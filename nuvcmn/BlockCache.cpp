#include "nuvcmn/BlockCache.h"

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

struct FreeList {
  void* head;
  void* tail;
  std::size_t count;
  std::size_t limit;  // blocks, set with the first one
  bool registered;
  bool closed;  // the thread is ending: blocks go straight back
};

// Trivially destructible, so usable until the thread's storage goes, after
// the drain below has run (objects freed by later destructors go back at once).
thread_local FreeList t_lists[kKinds];

void*& Next(void* block) { return *static_cast<void**>(block); }

struct Drain {
  ~Drain() {
    for (FreeList& list : t_lists) {
      while (list.head) {
        void* block = list.head;
        list.head = Next(block);
        ::operator delete(block);
      }
      list.tail = nullptr;
      list.count = 0;
      list.closed = true;
    }
  }
};

void Register() {
  thread_local Drain drain;
  (void)drain;
}

}  // namespace

void* TakeBlock(BlockKind kind, std::size_t size) {
  FreeList& list = t_lists[static_cast<std::size_t>(kind)];
  if (void* block = list.head) {
    list.head = Next(block);
    if (!list.head) list.tail = nullptr;
    --list.count;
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
  if (list.closed || !list.registered || list.count >= list.limit) {
    ::operator delete(block);
    return;
  }
  Next(block) = nullptr;
  if (list.tail) Next(list.tail) = block;
  else list.head = block;
  list.tail = block;
  ++list.count;
}

bool BlockCacheEnabled() { return true; }

#else

bool BlockCacheEnabled() { return false; }
void* TakeBlock(BlockKind, std::size_t size) { return ::operator new(size); }
void GiveBlock(BlockKind, void* block) noexcept { ::operator delete(block); }

#endif

}  // namespace nuv::detail
