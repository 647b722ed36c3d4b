// Stx32's correspondence analyses: of a contingency table of reals (centred
// matrix) and of a table of 16-bit counts such as a complete disjunctive
// table (uncentred matrix whose trivial axis is removed afterwards). Both
// give coordinates, qualities and contributions of rows and columns, with
// supplementary rows and columns projected. Results are 16-bit booleans: -1
// success, 0 failure with no output block: a count out of range, an active
// value negative or not finite, a zero total, rotations that do not settle,
// or k of 0 or past the meaningful axes.
#pragma once

#include <cstdint>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

// The pA x pA matrix S, its unit eigenvectors and its eigenvalues.
std::int16_t AFCTrouverValeurPropre(std::int16_t nA, std::int16_t nS, std::int16_t pA,
                                    std::int16_t pS, HGLOBAL table, HGLOBAL* matrix,
                                    HGLOBAL* vectors, HGLOBAL* values);

// Row coordinates and qualities for all rows, column coordinates and
// qualities for all columns, contributions of the active ones, on k axes
// (1 <= k <= pA).
std::int16_t AFCCalculerCoordonnees(std::int16_t nA, std::int16_t nS, std::int16_t pA,
                                    std::int16_t pS, std::int16_t k, HGLOBAL table,
                                    std::int32_t unused, HGLOBAL vectors, HGLOBAL values,
                                    HGLOBAL* rowCoordinates, HGLOBAL* columnCoordinates,
                                    HGLOBAL* rowQualities, HGLOBAL* columnQualities,
                                    HGLOBAL* rowContributions, HGLOBAL* columnContributions);

// The uncentred S of a 16-bit table, then Φ: columns 0 to pA - 2 hold the
// column standard coordinates of the non-trivial axes, whose eigenvalues
// fill diagonal positions 0 to pA - 2.
std::int16_t AFCDTrouverValeurPropre(std::int32_t nA, std::int32_t nS, std::int16_t pA,
                                     std::int16_t pS, HGLOBAL table, HGLOBAL* matrix, HGLOBAL* phi,
                                     HGLOBAL* values);

// As AFCCalculerCoordonnees, on k axes (1 <= k <= pA - 1).
std::int16_t AFCDCalculerCoordonnees(std::int32_t nA, std::int32_t nS, std::int16_t pA,
                                     std::int16_t pS, std::int16_t k, HGLOBAL table, HGLOBAL phi,
                                     HGLOBAL values, HGLOBAL* rowCoordinates,
                                     HGLOBAL* columnCoordinates, HGLOBAL* rowQualities,
                                     HGLOBAL* columnQualities, HGLOBAL* rowContributions,
                                     HGLOBAL* columnContributions);

}  // namespace stx
