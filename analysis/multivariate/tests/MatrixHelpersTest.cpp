#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/multivariate/MatrixHelpers.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "platform/random/RandomSequence.h"

namespace zizuzoz {
namespace {

std::vector<double> RandomSymmetric(CRandomSequence& random, std::int32_t n) {
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (std::int32_t i = 0; i < n; ++i)
    for (std::int32_t j = 0; j <= i; ++j) a[j + i * n] = a[i + j * n] = random.NextUnit() * 2 - 1;
  return a;
}

// A v = lambda v for every column, the columns orthonormal, the values descending.
void ExpectEigenDecomposition(const std::vector<double>& a, const std::vector<double>& diagonal,
                              const std::vector<double>& v, std::int32_t n, double tolerance) {
  for (std::int32_t j = 0; j < n; ++j) {
    double lambda = diagonal[j * (n + 1)];
    if (j > 0) {
      EXPECT_LE(lambda, diagonal[(j - 1) * (n + 1)]);
    }
    for (std::int32_t r = 0; r < n; ++r) {
      double av = 0;
      for (std::int32_t k = 0; k < n; ++k) av += a[k + r * n] * v[j + k * n];
      EXPECT_NEAR(av, lambda * v[j + r * n], tolerance) << "vector " << j << " row " << r;
    }
    for (std::int32_t i = 0; i <= j; ++i) {
      double dot = 0;
      for (std::int32_t k = 0; k < n; ++k) dot += v[i + k * n] * v[j + k * n];
      EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-9);
    }
  }
}

// The rotations with a full scan of the lower triangle for every pivot:
// what the engine's row maxima must reproduce exactly.
void ReferenceJacobi(std::vector<double> A, std::vector<double>& diagonal, std::int32_t n) {
  std::vector<double> V(static_cast<std::size_t>(n) * n, 0.0);
  for (;;) {
    double d = -0.1;
    std::int32_t c = 1, a = 0;
    for (std::int32_t j = 1; j < n; ++j)
      for (std::int32_t k = 0; k < j; ++k)
        if (std::fabs(A[k + j * n]) > d) {
          d = std::fabs(A[k + j * n]);
          c = j;
          a = k;
        }
    double aa = A[a + a * n], cc = A[c + c * n];
    double theta = aa != cc ? 0.5 * std::atan(-2 * A[a + c * n] / (aa - cc)) : 0.78539382;
    double co = std::cos(theta), s = std::sin(theta);
    for (std::int32_t j = 0; j < n; ++j) {
      double rc = A[j + c * n], ra = A[j + a * n];
      A[j + c * n] = co * rc + s * ra;
      A[j + a * n] = co * ra - s * rc;
    }
    for (std::int32_t j = 0; j < n; ++j) {
      double rc = A[c + j * n], ra = A[a + j * n];
      A[c + j * n] = co * rc + s * ra;
      A[a + j * n] = co * ra - s * rc;
    }
    if (!(d > 1e-5)) break;
  }
  diagonal = A;
}

TEST(Jacobi, SamePivotsAsAFullScan) {
  CRandomSequence random(31);
  for (std::int32_t n : {2, 5, 16, 40}) {
    std::vector<double> a = RandomSymmetric(random, n), d, v, reference;
    // Repeated values make ties between pivots.
    for (double& x : a) x = std::round(x * 4) / 4;
    ASSERT_TRUE(DiagonaliseJacobi(a, d, v, n));
    ReferenceJacobi(a, reference, n);
    std::vector<double> sorted;
    for (std::int32_t i = 0; i < n; ++i) sorted.push_back(reference[i * (n + 1)]);
    std::sort(sorted.rbegin(), sorted.rend());
    for (std::int32_t i = 0; i < n; ++i) EXPECT_EQ(d[i * (n + 1)], sorted[i]) << "n " << n << " value " << i;
  }
}

TEST(Jacobi, RandomSymmetricMatrices) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    CRandomSequence random(seed);
    for (std::int32_t n : {2, 3, 7, 20}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " n " + std::to_string(n));
      std::vector<double> a = RandomSymmetric(random, n), d, v;
      ASSERT_TRUE(DiagonaliseJacobi(a, d, v, n));
      ExpectEigenDecomposition(a, d, v, n, 1e-4);
      double trace = 0, sum = 0;
      for (std::int32_t i = 0; i < n; ++i) {
        trace += a[i * (n + 1)];
        sum += d[i * (n + 1)];
      }
      EXPECT_NEAR(trace, sum, 1e-9);
    }
  }
}

TEST(Jacobi, TwoByTwoCorrelationTakesTheFixedAngleFirst) {
  for (double r : {0.6, -0.3}) {
    std::vector<double> a = {1, r, r, 1}, d, v;
    ASSERT_TRUE(DiagonaliseJacobi(a, d, v, 2));
    EXPECT_NEAR(d[0], 1 + std::fabs(r), 1e-9);
    EXPECT_NEAR(d[3], 1 - std::fabs(r), 1e-9);
  }
}

TEST(Jacobi, DiagonalMatrixIsSorted) {
  std::vector<double> a = {1, 0, 0, 0, 3, 0, 0, 0, 2}, d, v;
  ASSERT_TRUE(DiagonaliseJacobi(a, d, v, 3));
  EXPECT_EQ(d[0], 3);
  EXPECT_EQ(d[4], 2);
  EXPECT_EQ(d[8], 1);
  ExpectEigenDecomposition(a, d, v, 3, 1e-12);
}

TEST(Jacobi, StepCapEndsARunThatCannotConverge) {
  std::vector<double> a = {1, 0.5, 0.2, 0.5, 2, 0.1, 0.2, 0.1, 3}, d, v;
  EXPECT_FALSE(DiagonaliseJacobi(a, d, v, 3, 1));
  std::vector<double> nan = {1, std::nan(""), std::nan(""), 1};
  DiagonaliseJacobi(nan, d, v, 2);  // ends: a NaN is never a pivot above the threshold
}

TEST(EigenvalueTable, PercentsAndCumulative) {
  std::vector<double> d = {3, 9, 9, 1};
  auto table = BuildEigenvalueTable(d, 2, 2);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_DOUBLE_EQ(table[0].percent, 75);
  EXPECT_DOUBLE_EQ(table[1].percent, 25);
  EXPECT_DOUBLE_EQ(table[1].cumulative, 100);
}

TEST(Moments, MeansDeviationsAndMargins) {
  std::vector<double> m = {1, 5, 3, 5, 5, 5};
  std::vector<double> means, devs;
  ComputeMeansAndDeviations(means, devs, m.data(), 3, 2);
  EXPECT_DOUBLE_EQ(means[0], 3);
  EXPECT_DOUBLE_EQ(devs[0], std::sqrt(8.0 / 3));
  EXPECT_EQ(devs[1], 0);
  ComputeMeansAndDeviations(means, devs, m.data(), 0, 2);
  EXPECT_EQ(means[0], 0);
  // Two active rows, one illustrative; two active columns, one illustrative.
  std::vector<std::uint8_t> t = {1, 0, 1, 0, 1, 1, 1, 1, 0};
  std::vector<double> rows, cols;
  double total = 0;
  ComputeTableMargins(rows, cols, total, t.data(), 2, 1, 2, 1);
  EXPECT_EQ(rows, (std::vector<double>{1, 1, 2}));
  EXPECT_EQ(cols, (std::vector<double>{1, 1, 2}));
  EXPECT_EQ(total, 2);
}

TEST(Inversion, IdentitySingularAndRandom) {
  std::vector<double> id = {1, 0, 0, 1}, inv;
  ASSERT_TRUE(InvertMatrix(inv, id, 2));
  EXPECT_EQ(inv, (std::vector<double>{1, 0, 0, 1}));
  std::vector<double> zeroColumn = {1, 0, 2, 0};
  EXPECT_FALSE(InvertMatrix(inv, zeroColumn, 2));
  EXPECT_TRUE(inv.empty());
  CRandomSequence random(4);
  for (std::int32_t n : {1, 3, 10}) {
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (double& x : a) x = random.NextUnit() * 2 - 1;
    std::vector<double> copy = a;
    ASSERT_TRUE(InvertMatrix(inv, copy, n));
    for (std::int32_t i = 0; i < n; ++i)
      for (std::int32_t j = 0; j < n; ++j) {
        double s = 0;
        for (std::int32_t k = 0; k < n; ++k) s += a[k + i * n] * inv[j + k * n];
        EXPECT_NEAR(s, i == j ? 1 : 0, 1e-9);
      }
  }
}

TEST(JacobiOracle, EigenvaluesAgainstNumpyAndR) {
  CRandomSequence random(21);
  const std::int32_t n = 12;
  std::vector<double> a = RandomSymmetric(random, n), d, v;
  ASSERT_TRUE(DiagonaliseJacobi(a, d, v, n));
  std::string input;
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t j = 0; j < n; ++j) input += nuvtest::ExactText(a[j + i * n]) + " ";
    input += "\n";
  }
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-numpy");
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(py,
                                 "import sys, numpy as np\nw = np.linalg.eigvalsh(np.loadtxt(sys.argv[1]))[::-1]\n"
                                 "print(*[repr(float(x)) for x in w])\n",
                                 input, out, error))
      << error;
  ASSERT_EQ(out.size(), static_cast<std::size_t>(n));
  for (std::int32_t j = 0; j < n; ++j) EXPECT_NEAR(d[j * (n + 1)], out[j], 1e-5) << j;
  std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript (r-base-core)");
  ASSERT_TRUE(nuvtest::RunOracle(r,
                                 "a <- as.matrix(read.table(commandArgs(TRUE)[1]))\n"
                                 "cat(format(eigen(a, symmetric = TRUE)$values, digits = 17))\n",
                                 input, out, error))
      << error;
  ASSERT_EQ(out.size(), static_cast<std::size_t>(n));
  for (std::int32_t j = 0; j < n; ++j) EXPECT_NEAR(d[j * (n + 1)], out[j], 1e-5) << j;
}

}  // namespace
}  // namespace zizuzoz
