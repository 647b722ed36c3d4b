/*
 * Reads, writes and increments single elements of raw 16-bit, 32-bit and double vectors, copies a
 * global memory block and tests two rectangles for overlap. The element functions go through Put
 * and Get, which count from 0 and do not know the vector's length, so the caller must keep the
 * index within it.
 */
#include "stats/Vectors.h"

#include <algorithm>
#include <cstring>

namespace stx {

using namespace platform::memory;

namespace {

// memcpy keeps the accesses valid whatever the address's alignment.
template <class T>
void Put(void* address, std::int32_t i, T value) {
  // The index is widened before it is multiplied, so a large one does not overflow 32 bits.
  std::memcpy(static_cast<char*>(address) + std::ptrdiff_t(i) * std::ptrdiff_t(sizeof(T)), &value, sizeof(T));
}

template <class T>
T Get(const void* address, std::int32_t i) {
  T value;
  std::memcpy(&value, static_cast<const char*>(address) + std::ptrdiff_t(i) * std::ptrdiff_t(sizeof(T)),
              sizeof(T));
  return value;
}

}  // namespace

void* VBRemplirVecteurLong(void* address, std::int32_t i, std::int32_t value) {
  // T is deduced from value, so the parameter's type sets the element width: 4 bytes here, 2 in
  // VBRemplirVecteurEntier.
  Put(address, i, value);
  return address;
}

void* VBRemplirVecteurEntier(void* address, std::int32_t i, std::int16_t value) {
  Put(address, i, value);
  return address;
}

void VBRemplirVecteurDouble(void* address, std::int32_t i, double value) { Put(address, i, value); }

double VBDonnerVecteurDouble(const void* address, std::int32_t i) { return Get<double>(address, i); }
std::int32_t VBDonnerVecteurLong(const void* address, std::int32_t i) { return Get<std::int32_t>(address, i); }
std::int16_t VBDonnerVecteurEntier(const void* address, std::int32_t i) {
  return Get<std::int16_t>(address, i);
}

void VBIncrementerVecteurEntier(void* address, std::int32_t i) {
  // Unsigned arithmetic makes the count wrap: 32767 becomes -32768.
  const auto bits = static_cast<std::uint16_t>(Get<std::int16_t>(address, i));
  Put(address, i, static_cast<std::int16_t>(static_cast<std::uint16_t>(bits + 1u)));
}

// A source that cannot be locked gives 0; otherwise the new block is the caller's to free.
HGLOBAL VBCopierHMem(HGLOBAL source) {
  const void* from = GlobalLock(source);
  if (!from) return 0;
  const std::size_t size = GlobalSize(source);
  HGLOBAL copy = GlobalAlloc(GHND, size);
  if (void* to = copy ? GlobalLock(copy) : nullptr) {
    std::memcpy(to, from, size);
    GlobalUnlock(copy);
  }
  GlobalUnlock(source);
  return copy;
}

std::int16_t EstRectIntersect(const RECT* a, const RECT* b) {
  const std::int32_t left = std::max(a->left, b->left), right = std::min(a->right, b->right);
  const std::int32_t top = std::max(a->top, b->top), bottom = std::min(a->bottom, b->bottom);
  // Strict comparisons: rectangles that only share an edge, such as 0 to 10 and 10 to 20, do not
  // intersect, nor does one of zero width or height.
  return left < right && top < bottom ? -1 : 0;
}

}  // namespace stx
