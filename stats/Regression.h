// Stx32's multiple linear regression with a constant term (ordinary least
// squares on the active observations), with the Student test of each
// coefficient and the fitted value of every observation.
#pragma once

#include <cstdint>

#include "platform/memory/GlobalMemory.h"

namespace stx {

using platform::memory::HGLOBAL;

// The table holds nA active then nS supplementary rows of p reals: y in
// column 0, the explanatory variables after it; column 0 becomes the constant
// 1. Out: p coefficient records (b, standard error, two-sided probability in
// percent) and nA + nS observation records (y, fitted value, relative error
// in percent or -999999.99 when y is 0). The residual degrees of freedom are
// nA - p; with none left the standard errors and probabilities are
// -999999.99. -1 on success; 0 with no output when XᵀX is singular (a pivot
// at most 1e-12 of the largest once the centred variables are brought to one
// scale, so a column 0.1 times another fails as an exact copy does), when an
// active value is not finite, or when the counts do not fit the table.
std::int16_t RLMCalculer(std::int16_t p, std::int32_t nA, std::int32_t nS, HGLOBAL table,
                         HGLOBAL* coefficients, HGLOBAL* observations);

// The Student distribution function at t for nu degrees of freedom (series of
// Abramowitz and Stegun 26.7.3 and 26.7.4); 0 when nu is not positive.
double LoiStudent(double t, std::int32_t nu);

}  // namespace stx
