// Stx32's ascending sorts of doubles: a typed array of the caller, a vector
// in a block, and keys in a block with a parallel block of weights that
// travel with them. The order is that of a three-way quicksort on the first
// element with stable partitions: stable, a run of +0 and -0 written as
// whichever stood first (except where two zeros are left alone in a pair),
// not-a-number keys where that scheme's comparisons put them. Computed
// without recursion in O(n log n), whatever the input's order.
#pragma once

#include <cstdint>
#include <span>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

// Sorts elements 0 to n - 1 of the caller's array (n is clamped to its size).
void VBQuickSort(std::span<double> array, std::int32_t n);
// Sorts the first n doubles of the block in place; n past the block's size
// or a handle naming no block does nothing.
void VBQuickSortVecteur(HGLOBAL keys, std::int32_t n);
// Sorts the first n keys and moves each weight with its key.
void VBQuickSortPoids(HGLOBAL keys, HGLOBAL weights, std::int32_t n);

// The sort itself on plain memory (weights may be null).
void SortKeysAndWeights(double* keys, double* weights, std::int64_t n);

}  // namespace stx
