// Internal: freed model objects kept for the next ones. A questionnaire
// holds its responses, questions, screens and elements as separate objects;
// copying, reading or dropping a large one spends about half its
// instructions in the allocator's general path. Blocks of those few sizes
// are kept per thread (bounded, oldest handed out first, so a list freed in
// order is reused in order) and given back when the thread ends. Under a
// sanitizer every block goes to the allocator, so the tools see each one.
#pragma once

#include <cstddef>

namespace nuv::detail {

enum class BlockKind { response, question, screen, element, count };

void* TakeBlock(BlockKind kind, std::size_t size);
void GiveBlock(BlockKind kind, void* block) noexcept;
// False in sanitizer builds, where every block goes to the allocator.
bool BlockCacheEnabled();

}  // namespace nuv::detail

// The class-specific allocation of a model class (its header declares
// `static void* operator new(std::size_t)` and
// `static void operator delete(void*, std::size_t) noexcept`): blocks of
// exactly its size are cached, a derived class of another size goes to the
// allocator.
#define NUV_CACHED_ALLOCATION_IMPL(Class, Kind)                                                        \
  void* Class::operator new(std::size_t size) {                                                        \
    return size == sizeof(Class) ? nuv::detail::TakeBlock(Kind, size) : ::operator new(size);          \
  }                                                                                                    \
  void Class::operator delete(void* block, std::size_t size) noexcept {                                \
    if (size == sizeof(Class)) nuv::detail::GiveBlock(Kind, block);                                    \
    else ::operator delete(block);                                                                     \
  }
