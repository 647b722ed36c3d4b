// Stx32's linear discriminant analysis: standardisation, total and
// between-group matrices and the eigen problem of the discriminant axes,
// then discriminant functions, correlations, scores and qualities. Results
// are 16-bit booleans: -1 success, 0 failure with no output block.
#pragma once

#include <cstdint>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

// Group codes (one 16-bit value per row) put an active row in group 0 to
// G - 1, any other code in none. The table is standardised in place. 0 when
// a count is out of range, a value is not finite, or T is singular (an
// eigenvalue at most 1e-12 of the largest: a constant variable, or one
// variable a multiple of another even through rounding); the table is then
// standardised only in the last case.
std::int16_t AFDTrouverValeurPropre(std::int16_t p, std::int32_t nA, std::int32_t nS,
                                    std::int16_t G, HGLOBAL groups, HGLOBAL table,
                                    HGLOBAL* meansAndDeviations, HGLOBAL* groupTable,
                                    HGLOBAL* means, HGLOBAL* w, HGLOBAL* t, HGLOBAL* b,
                                    HGLOBAL* tInverse, HGLOBAL* values, HGLOBAL* vectors);

// A = W · U is written over `vectors`; correlations of the variables and
// between-group correlations (p x k), scores and qualities of every row
// ((nA + nS) x k) on k axes (1 <= k <= p). The blocks `handedOver`, `w` and
// `tInverse` are the caller's no more: they are freed, whatever the result.
std::int16_t AFDCalculerCoordonnees(std::int16_t p, std::int32_t nA, std::int32_t nS,
                                    std::int32_t unused, std::int16_t k, HGLOBAL table,
                                    HGLOBAL handedOver, HGLOBAL w, HGLOBAL t, HGLOBAL b,
                                    HGLOBAL tInverse, HGLOBAL values, HGLOBAL vectors,
                                    HGLOBAL* correlations, HGLOBAL* groupCorrelations,
                                    HGLOBAL* scores, HGLOBAL* qualities);

}  // namespace stx
