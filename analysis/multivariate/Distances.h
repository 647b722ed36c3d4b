// The distances of the classification and typology engines. The chi-square
// distance is the squared one (no square root); the Euclidean distance is
// taken between standardised values.
#pragma once

#include <cmath>
#include <cstdint>

namespace zizuzoz {

// Between profile x of mass mx and profile y of mass my over p columns of
// masses c; a side of mass 0 drops out (one-sided form), columns of mass 0 add nothing.
template <class TX, class TY>
double ChiSquareDistance(const TX* x, double mx, const TY* y, double my, const double* c, std::int32_t p) {
  double d = 0;
  for (std::int32_t j = 0; j < p; ++j) {
    if (!(c[j] > 0)) continue;
    double px = mx != 0 ? static_cast<double>(x[j]) / mx : 0;
    double py = my != 0 ? static_cast<double>(y[j]) / my : 0;
    double diff = px - py;
    d += diff * diff / c[j];
  }
  return d;
}

// Euclidean distance between x and y standardised by the deviations s;
// a column of deviation 0 adds nothing.
template <class TX, class TY>
double StandardisedDistance(const TX* x, const TY* y, const double* s, std::int32_t p) {
  double d = 0;
  for (std::int32_t j = 0; j < p; ++j) {
    if (!(s[j] > 0)) continue;
    double diff = (static_cast<double>(x[j]) - static_cast<double>(y[j])) / s[j];
    d += diff * diff;
  }
  return std::sqrt(d);
}

}  // namespace zizuzoz
