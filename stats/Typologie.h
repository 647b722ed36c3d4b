// Stx32's typologies by moving centres: of individuals described by 16-bit
// counts (chi-square distance between response profiles), with the
// characterisation of one group by every column, and of individuals
// described by numeric variables (Euclidean distance on standardised
// values). Results are 16-bit booleans: -1 success, 0 failure with no output
// block: a count out of range (k of 0 or above the active individuals), a
// value negative or not finite, a zero total, fewer than k distinct active
// individuals, or passes that do not settle within a bound far above
// converging cases.
#pragma once

#include <cstdint>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

// Out: nA + nS assignment records (group from 1, distance x 1000) and k + 1
// group records (count, percent, mean distance x 1000, -999999.99; the last
// for the whole).
std::int16_t TYPFaireGroupe(HGLOBAL table, std::int32_t nA, std::int32_t nS, std::int16_t pA,
                            std::int16_t pS, std::int16_t k, HGLOBAL* assignments, HGLOBAL* groups);

// A new block of pA + pS records (test value, sum over the group, its mean x
// 100, the mean over all x 100) for group g (from 0) over the first n
// individuals; 0 when the arguments do not fit the blocks.
HGLOBAL TYPCalculerSpecificite(std::int16_t g, HGLOBAL table, std::int32_t n, std::int32_t unused,
                               std::int16_t pA, std::int16_t pS, std::int32_t unused2,
                               HGLOBAL assignments);

// The table is standardised in place over the active individuals. Out: the
// centre table ((pA + pS) x (k + 1): each group's means in the variables'
// units over its active members, then the active mean), the assignment
// records and the group records.
std::int16_t TYPNFaireGroupe(std::int32_t nA, std::int32_t nS, std::int16_t pA, std::int16_t pS,
                             std::int16_t k, HGLOBAL table, HGLOBAL* centres, HGLOBAL* assignments,
                             HGLOBAL* groups);

}  // namespace stx
