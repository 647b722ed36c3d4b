// Blocks, seeded tables and comparisons for the tests of the analyses.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/multivariate/tests/Oracle.h"
#include "platform/memory/GlobalMemory.h"

namespace stx::testing {

using platform::memory::HGLOBAL;

template <class T>
HGLOBAL Block(const std::vector<T>& values) {
  HGLOBAL h = platform::memory::GlobalAlloc(platform::memory::GHND, values.size() * sizeof(T) + 1);
  if (!values.empty())
    std::memcpy(platform::memory::GlobalLock(h), values.data(), values.size() * sizeof(T));
  platform::memory::GlobalUnlock(h);
  return h;
}

// The block's values as T; the block is freed.
template <class T = double>
std::vector<T> Take(HGLOBAL& h) {
  std::vector<T> v(platform::memory::GlobalSize(h) / sizeof(T));
  if (!v.empty()) std::memcpy(v.data(), platform::memory::GlobalLock(h), v.size() * sizeof(T));
  platform::memory::GlobalUnlock(h);
  platform::memory::GlobalFree(h);
  h = 0;
  return v;
}

template <class T = double>
std::vector<T> Peek(HGLOBAL h) {
  std::vector<T> v(platform::memory::GlobalSize(h) / sizeof(T));
  if (!v.empty()) std::memcpy(v.data(), platform::memory::GlobalLock(h), v.size() * sizeof(T));
  platform::memory::GlobalUnlock(h);
  return v;
}

inline std::string Text(const std::vector<double>& values) {
  std::string s;
  for (double x : values) s += nuvtest::ExactText(x) + ' ';
  return s + '\n';
}

template <class T>
std::string IntText(const std::vector<T>& values) {
  std::string s;
  for (T x : values) s += std::to_string(x) + ' ';
  return s + '\n';
}

inline bool Near(double a, double b, double tolerance = 1e-9) {
  return std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b));
}

// Near, and also within `tolerance` of the quantity's own scale (its largest
// magnitude): below 1, Near alone is absolute and lets a small quantity lose
// its digits unseen.
inline bool NearOnScale(double a, double b, double scale, double tolerance = 1e-9) {
  return Near(a, b, tolerance) && (scale == 0 || std::fabs(a - b) <= tolerance * scale);
}

inline double LargestMagnitude(const std::vector<double>& v, std::size_t stride = 1,
                               std::size_t column = 0, std::size_t rows = SIZE_MAX) {
  double m = 0;
  for (std::size_t r = 0; r < rows && r * stride + column < v.size(); ++r)
    m = std::max(m, std::fabs(v[r * stride + column]));
  return m;
}

// Compares `rows` x `k` values of ours (stride `ourStride`) with the oracle's
// (stride `theirStride`), each axis up to its sign, which the first
// clearly non-zero value of the oracle's column fixes.
inline void ExpectColumnsUpToSign(const std::vector<double>& ours, std::size_t ourStride,
                                  const std::vector<double>& theirs, std::size_t theirStride,
                                  std::size_t rows, std::size_t k, const char* what,
                                  double tolerance = 1e-9) {
  for (std::size_t a = 0; a < k; ++a) {
    const double scale = LargestMagnitude(theirs, theirStride, a, rows);
    double sign = 1;
    for (std::size_t r = 0; r < rows; ++r)
      if (std::fabs(theirs[r * theirStride + a]) > 1e-3) {
        sign = (ours[r * ourStride + a] < 0) == (theirs[r * theirStride + a] < 0) ? 1 : -1;
        break;
      }
    for (std::size_t r = 0; r < rows; ++r)
      EXPECT_TRUE(
          NearOnScale(sign * ours[r * ourStride + a], theirs[r * theirStride + a], scale, tolerance))
          << what << " row " << r << " axis " << a << ": " << sign * ours[r * ourStride + a]
          << " vs " << theirs[r * theirStride + a];
  }
}

inline void ExpectNear(const std::vector<double>& ours, const std::vector<double>& theirs,
                       const char* what, double tolerance = 1e-9) {
  ASSERT_EQ(ours.size(), theirs.size()) << what;
  const double scale = LargestMagnitude(theirs);
  for (std::size_t i = 0; i < ours.size(); ++i)
    EXPECT_TRUE(NearOnScale(ours[i], theirs[i], scale, tolerance))
        << what << " " << i << ": " << ours[i] << " vs " << theirs[i];
}

// An offset that dwarfs the spread, on one column or on all: where a
// variance from raw sums loses its digits (years, postal codes, timestamps).
struct SOffset {
  double offset;
  bool all;
};

inline std::vector<SOffset> OffsetCases() {
  return {{1e4, false}, {1e4, true}, {1e6, false}, {1e6, true}, {1e8, false}, {1e8, true}};
}

inline std::string Describe(const SOffset& o) {
  return "offset " + nuvtest::ExactText(o.offset) + (o.all ? " on every column" : " on one column");
}

// Adds the offset to column `one`, or to every column below `columns`, of
// each row of `stride` values.
inline void AddOffset(std::vector<double>& table, std::size_t stride, std::size_t columns,
                      std::size_t one, const SOffset& o) {
  for (std::size_t r = 0; r * stride < table.size(); ++r)
    for (std::size_t j = 0; j < columns; ++j)
      if (o.all || j == one) table[r * stride + j] += o.offset;
}

}  // namespace stx::testing
