/*
 * Hands out memory by handle in the manner of the Windows Global functions, on top of mmap and
 * calloc. One process-wide table holds the blocks, and each public function takes its mutex before
 * touching it. A handle leads to a slot, the slot owns its bytes, and running totals of live
 * blocks and bytes serve the counters and an optional budget.
 */
#include "platform/memory/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace platform::memory {

namespace {

// Large blocks are mapped from the system: their pages come zeroed and
// cost no memory until written (a string array's first block is 32,000
// bytes however few labels it holds, one per question of a survey).
constexpr std::size_t kMapFrom = 16384;

struct Free {
  std::size_t mapped = 0;  // the mapping's length, 0 for the heap
  void operator()(std::uint8_t* p) const {
    if (mapped) ::munmap(p, mapped);
    else std::free(p);
  }
};
using Bytes = std::unique_ptr<std::uint8_t, Free>;

struct Block {
  Bytes data;
  std::size_t size = 0;
  int locks = 0;
  bool used = false;
};

// Handles are slot numbers + 1; a freed slot is given again, as Windows
// reuses handles.
struct Heap {
  std::mutex mutex;
  std::vector<Block> blocks;
  std::vector<std::uint32_t> freeSlots;
  std::size_t liveBytes = 0;
  std::size_t liveBlocks = 0;
  std::int64_t budget = -1;

  // Call with the mutex held. The pointer lasts only until blocks grows, which may move its
  // elements.
  Block* Find(HGLOBAL h) {
    if (h == 0 || h > blocks.size()) return nullptr;
    Block& b = blocks[h - 1];
    return b.used ? &b : nullptr;
  }
  // A negative budget means no limit, and testing it first keeps it from the unsigned cast. With a
  // budget of 100 and 60 live, 40 more fit and 41 do not.
  bool Fits(std::size_t more) const {
    return budget < 0 || liveBytes + more <= static_cast<std::uint64_t>(budget);
  }
};

Heap& TheHeap() {
  static Heap heap;
  return heap;
}

// One byte at least, so a block of size 0 still has an address.
Bytes NewBytes(std::size_t bytes) {
  if (bytes >= kMapFrom) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return Bytes(nullptr, Free{});
    return Bytes(static_cast<std::uint8_t*>(p), Free{bytes});
  }
  return Bytes(static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1)), Free{});
}

}  // namespace

HGLOBAL GlobalAlloc(unsigned, std::size_t bytes) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  if (bytes > 0x7FFFFFFF || !heap.Fits(bytes)) return 0;
  // Got before a slot is taken, so a failure leaves the table and the totals as they were.
  auto data = NewBytes(bytes);
  if (!data) return 0;
  std::uint32_t slot;
  if (!heap.freeSlots.empty()) {
    slot = heap.freeSlots.back();
    heap.freeSlots.pop_back();
  } else {
    if (heap.blocks.size() >= 0xFFFFFFFEu) return 0;
    heap.blocks.emplace_back();
    slot = static_cast<std::uint32_t>(heap.blocks.size() - 1);
  }
  Block& b = heap.blocks[slot];
  b.data = std::move(data);
  b.size = bytes;
  b.locks = 0;
  b.used = true;
  heap.liveBytes += bytes;
  ++heap.liveBlocks;
  return slot + 1;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, std::size_t bytes, unsigned) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* b = heap.Find(handle);
  if (!b || bytes > 0x7FFFFFFF) return 0;
  // Only growth is charged: from 100 to 150 needs room for 50. Shrinking passes even when the
  // budget is already exceeded.
  if (bytes > b->size && !heap.Fits(bytes - b->size)) return 0;
  auto data = NewBytes(bytes);
  if (!data) return 0;
  // The bytes always move, so a pointer from an earlier GlobalLock must be fetched again. The tail
  // of a grown block is zero, as NewBytes gives it.
  std::memcpy(data.get(), b->data.get(), bytes < b->size ? bytes : b->size);
  heap.liveBytes = heap.liveBytes - b->size + bytes;
  b->data = std::move(data);
  b->size = bytes;
  return handle;
}

void* GlobalLock(HGLOBAL handle) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* b = heap.Find(handle);
  if (!b) return nullptr;
  ++b->locks;
  return b->data.get();
}

bool GlobalUnlock(HGLOBAL handle) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* b = heap.Find(handle);
  if (!b || b->locks == 0) return false;
  // True means still locked. The last unlock returns false, just as a bad handle does.
  return --b->locks > 0;
}

std::size_t GlobalSize(HGLOBAL handle) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* b = heap.Find(handle);
  return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* b = heap.Find(handle);
  // Success is 0; a handle that is not live comes back unchanged.
  if (!b) return handle;
  // Read before the reset below, which clears the size and releases the bytes.
  heap.liveBytes -= b->size;
  --heap.liveBlocks;
  *b = Block{};
  heap.freeSlots.push_back(handle - 1);
  return 0;
}

std::size_t LiveBlocks() {
  std::lock_guard lock(TheHeap().mutex);
  return TheHeap().liveBlocks;
}

std::size_t LiveBytes() {
  std::lock_guard lock(TheHeap().mutex);
  return TheHeap().liveBytes;
}

// Blocks already live stay; the new limit only affects later requests.
void SetBudget(std::int64_t bytes) {
  std::lock_guard lock(TheHeap().mutex);
  TheHeap().budget = bytes;
}

}  // namespace platform::memory
