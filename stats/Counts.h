// Stx32's weighted counts of questions with several response slots: the flat
// count of one question and the cross table of two, with margins. Weights
// (n doubles) and response codes (n rows of m 16-bit slots: a response from 0,
// or -2 for an empty slot) are blocks; the exclusion flags and the results
// are the caller's arrays (its safe arrays), of the sizes given below.
#pragma once

#include <cstdint>
#include <span>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

// counts[c] = the weight of the individuals giving response c in a slot
// (once per slot), for the R responses whose flag is 0; total = the weight of
// the individuals with at least one counted slot. A code outside 0 to R - 1
// (other than -2) counts nowhere. Blocks or arrays too small for the counts
// leave the results untouched.
void STXTriPlat(HGLOBAL weights, HGLOBAL codes, std::int32_t n, std::int16_t R,
                std::span<const std::int16_t> excluded, std::int16_t m, double* total,
                std::span<double> counts);

// The (RA + 1) x (RB + 1) cross table, row-major (element [i, j] at
// i * (RB + 1) + j): cell (a, b) gains w for every counted pair of slots; the
// last column holds the row margins, the last row the column margins, the
// last element the total weight.
void STXTcModaliteModalite(HGLOBAL weights, std::int32_t n, HGLOBAL codesA, std::int16_t RA,
                           std::span<const std::int16_t> excludedA, std::int16_t mA, HGLOBAL codesB,
                           std::int16_t RB, std::span<const std::int16_t> excludedB,
                           std::int16_t mB, double* total, std::span<double> table);

}  // namespace stx
