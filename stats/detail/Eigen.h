// Stx32's use of the shared Jacobi routine: the stop is relative to the
// matrix's largest element (an absolute stop would end a matrix of small
// elements after one rotation), and a bound far above converging cases
// turns a matrix that never settles into a failure.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/MatrixCore.h"

namespace stx::detail {

inline constexpr double kRelativeStop = 1e-14;

inline std::int64_t RotationBound(std::int64_t d) { return 50 * d * d + 1000; }

// values and vectors get d x d each; false when the bound was reached or the
// matrix holds a value that is not finite.
inline bool Diagonaliser(const std::vector<double>& matrix, std::vector<double>& values,
                         std::vector<double>& vectors, std::int64_t d) {
  double largest = 0;
  for (double x : matrix) {
    if (!std::isfinite(x)) return false;
    largest = std::max(largest, std::fabs(x));
  }
  values.assign(static_cast<std::size_t>(d * d), 0.0);
  vectors.assign(static_cast<std::size_t>(d * d), 0.0);
  return core::Diagonalise(matrix.data(), values.data(), vectors.data(), d, kRelativeStop * largest,
                           RotationBound(d));
}

inline bool AllFinite(const double* values, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// The square root of an eigenvalue as a divisor: an axis whose eigenvalue
// rounds to 0 or below has none.
inline double RootOrZero(double lambda) { return lambda > 0 ? std::sqrt(lambda) : 0.0; }

}  // namespace stx::detail
