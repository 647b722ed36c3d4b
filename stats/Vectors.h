// Stx32's vector and handle helpers: elements of vectors at an address,
// read and written without bounds checks (the caller keeps indexes inside),
// a copy of a global-memory block, and the rectangle test.
#pragma once

#include <cstdint>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

void* VBRemplirVecteurLong(void* address, std::int32_t i, std::int32_t value);
void* VBRemplirVecteurEntier(void* address, std::int32_t i, std::int16_t value);
void VBRemplirVecteurDouble(void* address, std::int32_t i, double value);
double VBDonnerVecteurDouble(const void* address, std::int32_t i);
std::int32_t VBDonnerVecteurLong(const void* address, std::int32_t i);
std::int16_t VBDonnerVecteurEntier(const void* address, std::int32_t i);
// Adds 1, going from 32767 to -32768.
void VBIncrementerVecteurEntier(void* address, std::int32_t i);
// The address of the caller's variable.
template <class T>
void* VBDonnerAdresse(T& variable) {
  return &variable;
}
// A new zero-filled block of the same size holding a copy; 0 when the
// source names no block or the copy cannot be allocated.
HGLOBAL VBCopierHMem(HGLOBAL source);

struct RECT {
  std::int32_t left, top, right, bottom;
};
// True (-1) when the two rectangles overlap (an empty rectangle overlaps
// nothing; rectangles that only share an edge do not overlap).
std::int16_t EstRectIntersect(const RECT* a, const RECT* b);

}  // namespace stx
