// Stx32's normed principal component analysis: preparation of the table
// (active and supplementary individuals, missing values), the correlation
// matrix and its eigen decomposition, then coordinates, qualities and
// contributions. Matrices are blocks of doubles, row after row; outputs are
// new blocks the caller frees. Results are 16-bit booleans: -1 success, 0
// failure with no output block.
#pragma once

#include <cstdint>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

// Missing-value markers of the analyses' tables, compared exactly.
inline constexpr double kManquant = -999999.99;
inline constexpr double kManquant2 = -888888.88;

// Keeps the rows of status 0 (active) then 1 (supplementary); a marker value
// drops its row when its flag is set, else becomes its column's active mean.
// 0 when a column has no valid active value, fewer than 3 active rows
// remain, or a kept row holds a value that is not finite.
std::int16_t ACPConstruireMatrice(HGLOBAL raw, std::int32_t n, std::int16_t p, HGLOBAL status,
                                  std::int16_t dropMissing, std::int16_t dropMissing2,
                                  HGLOBAL* prepared, HGLOBAL* rowNumbers, std::int32_t* nA,
                                  std::int32_t* nS);

// Standardises the (nA + nS) x (pA + pS) table in place over the active rows
// and diagonalises the pA x pA correlation matrix. 0 (table unchanged) when a
// count is out of range, a value is not finite or the rotations do not settle.
std::int16_t ACPTrouverValeurPropre(std::int16_t pA, std::int16_t pS, std::int32_t nA,
                                    std::int32_t nS, HGLOBAL table, HGLOBAL* correlations,
                                    HGLOBAL* vectors, HGLOBAL* values, HGLOBAL* means);

// Row coordinates and qualities (all rows), contributions (active rows) and
// variable coordinates on the first k axes (1 <= k <= pA). An axis whose
// eigenvalue is not positive gives 0 where the formulas divide by it.
std::int16_t ACPCalculerCoordonnees(std::int16_t pA, std::int16_t pS, std::int32_t nA,
                                    std::int32_t nS, std::int16_t k, HGLOBAL table,
                                    std::int32_t unused, HGLOBAL vectors, HGLOBAL values,
                                    HGLOBAL* rowCoordinates, HGLOBAL* rowQualities,
                                    HGLOBAL* rowContributions, HGLOBAL* variableCoordinates);

}  // namespace stx
