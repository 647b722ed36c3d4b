// Generated data and direct formulas shared by the typology and
// classification tests: the obviously-right side of the comparisons.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/random/RandomSequence.h"

namespace zizuzoz::enginetest {

// Complete disjunctive table: `questions` closed questions of `answers`
// responses each, one row per interview.
inline std::vector<std::uint8_t> Disjunctive(std::uint32_t seed, std::int32_t rows, std::int32_t questions,
                                             std::int32_t answers) {
  CRandomSequence random(seed);
  std::vector<std::uint8_t> t(static_cast<std::size_t>(rows) * questions * answers, 0);
  for (std::int32_t i = 0; i < rows; ++i)
    for (std::int32_t q = 0; q < questions; ++q)
      t[static_cast<std::size_t>(i) * questions * answers + q * answers + random.NextBelow(answers)] = 1;
  return t;
}

// Rows around `groups` well-apart centres in `columns` dimensions.
inline std::vector<double> Blobs(std::uint32_t seed, std::int32_t rows, std::int32_t columns, std::int32_t groups) {
  CRandomSequence random(seed);
  std::vector<double> centres(static_cast<std::size_t>(groups) * columns);
  for (double& c : centres) c = random.NextUnit() * 40;
  std::vector<double> m(static_cast<std::size_t>(rows) * columns);
  for (std::int32_t i = 0; i < rows; ++i) {
    std::int32_t g = random.NextBelow(groups);
    for (std::int32_t j = 0; j < columns; ++j)
      m[static_cast<std::size_t>(i) * columns + j] = centres[g * columns + j] + random.NextUnit() * 4 - 2;
  }
  return m;
}

// Squared chi-square distance between two profiles given as sums.
inline double ChiSquare(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& c) {
  double mx = 0, my = 0, d = 0;
  for (double v : x) mx += v;
  for (double v : y) my += v;
  for (std::size_t j = 0; j < c.size(); ++j) {
    if (c[j] <= 0) continue;
    double diff = (mx ? x[j] / mx : 0) - (my ? y[j] / my : 0);
    d += diff * diff / c[j];
  }
  return d;
}

inline std::vector<double> SumOfRows(const std::vector<std::uint8_t>& t, std::int32_t p,
                                     const std::vector<std::int32_t>& rows) {
  std::vector<double> s(static_cast<std::size_t>(p), 0.0);
  for (std::int32_t i : rows)
    for (std::int32_t j = 0; j < p; ++j) s[j] += t[static_cast<std::size_t>(i) * p + j];
  return s;
}

}  // namespace zizuzoz::enginetest
