/*
 * Checks the matrix helpers on small matrices: two eigenvalue solvers, the eigenvalue table,
 * means, deviations and margins, and inversion. Where the answer is known by hand it is compared
 * directly; random matrices are judged by properties a right result must have, through the shared
 * ExpectEigenDecomposition. The Jacobi solver is also compared with numpy and R, and serves in
 * turn as the reference for the tridiagonal one.
 */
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

// Draws one triangle and assigns each value to both places, so the symmetry is exact to the last
// bit.
std::vector<double> RandomSymmetric(CRandomSequence& random, std::int32_t n) {
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (std::int32_t i = 0; i < n; ++i)
    for (std::int32_t j = 0; j <= i; ++j) a[j + i * n] = a[i + j * n] = random.NextUnit() * 2 - 1;
  return a;
}

// A v = lambda v for every column, the columns orthonormal, the values descending.
void ExpectEigenDecomposition(const std::vector<double>& a, const std::vector<double>& diagonal,
                              const std::vector<double>& v, std::int32_t n, double tolerance) {
  // Component r of vector j is v[j + r * n], and eigenvalue j sits on the diagonal at j * (n + 1):
  // 0, 4 and 8 for n = 3.
  for (std::int32_t j = 0; j < n; ++j) {
    double lambda = diagonal[j * (n + 1)];
    // Equal neighbours are allowed, since repeated eigenvalues are legitimate.
    if (j > 0) {
      EXPECT_LE(lambda, diagonal[(j - 1) * (n + 1)]);
    }
    for (std::int32_t r = 0; r < n; ++r) {
      double av = 0;
      for (std::int32_t k = 0; k < n; ++k) av += a[k + r * n] * v[j + k * n];
      EXPECT_NEAR(av, lambda * v[j + r * n], tolerance) << "vector " << j << " row " << r;
    }
    // Includes i == j, which tests the unit length as well as the right angles.
    for (std::int32_t i = 0; i <= j; ++i) {
      double dot = 0;
      for (std::int32_t k = 0; k < n; ++k) dot += v[i + k * n] * v[j + k * n];
      EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-13);
    }
  }
}

// Eigenvalues close together and repeated ones: the vectors stay exact.
TEST(Jacobi, CloseAndRepeatedEigenvaluesKeepExactVectors) {
  CRandomSequence random(31);
  for (std::int32_t n : {2, 5, 16, 40}) {
    SCOPED_TRACE("n " + std::to_string(n));
    std::vector<double> a = RandomSymmetric(random, n), d, v;
    // Repeated values make ties between elements.
    for (double& x : a) x = std::round(x * 4) / 4;
    // The matrix is read again by the check that follows, so the solver has to leave its input
    // intact.
    ASSERT_TRUE(DiagonaliseJacobi(a, d, v, n));
    ExpectEigenDecomposition(a, d, v, n, 1e-13);
    // Q diag(1, 1 + 1e-7, 2, ...) Q': values 1e-7 apart.
    std::vector<double> q = RandomSymmetric(random, n), qd, qv;
    // Only the eigenvectors of this second matrix matter: they supply a random orthogonal basis
    // for building a matrix with chosen eigenvalues.
    ASSERT_TRUE(DiagonaliseJacobi(q, qd, qv, n));
    std::vector<double> lambda(static_cast<std::size_t>(n));
    // For n = 5 the values are 1, 1 + 1e-7, 3, 4, 5.
    for (std::int32_t i = 0; i < n; ++i) lambda[i] = i == 1 ? 1 + 1e-7 : 1 + i;
    std::vector<double> m(static_cast<std::size_t>(n) * n, 0.0);
    for (std::int32_t i = 0; i < n; ++i)
      for (std::int32_t j = 0; j < n; ++j)
        for (std::int32_t k = 0; k < n; ++k) m[j + i * n] += qv[k + i * n] * lambda[k] * qv[k + j * n];
    ASSERT_TRUE(DiagonaliseJacobi(m, d, v, n));
    ExpectEigenDecomposition(m, d, v, n, 1e-12);
    // The reverse iterators sort in descending order, the order in which the solver returns its
    // values.
    std::sort(lambda.rbegin(), lambda.rend());
    for (std::int32_t i = 0; i < n; ++i) EXPECT_NEAR(d[i * (n + 1)], lambda[i], 1e-13 * n) << i;
  }
}

TEST(Jacobi, RandomSymmetricMatrices) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    CRandomSequence random(seed);
    for (std::int32_t n : {2, 3, 7, 20}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " n " + std::to_string(n));
      std::vector<double> a = RandomSymmetric(random, n), d, v;
      ASSERT_TRUE(DiagonaliseJacobi(a, d, v, n));
      ExpectEigenDecomposition(a, d, v, n, 1e-13);
      // A change of orthonormal basis preserves the trace, so the eigenvalues must add up to the
      // original diagonal.
      double trace = 0, sum = 0;
      for (std::int32_t i = 0; i < n; ++i) {
        trace += a[i * (n + 1)];
        sum += d[i * (n + 1)];
      }
      EXPECT_NEAR(trace, sum, 1e-9);
    }
  }
}

// The eigenvalues of a 2 x 2 correlation matrix are 1 + r and 1 - r. The larger comes first
// whatever the sign: r = -0.3 gives 1.3, then 0.7.
TEST(Jacobi, TwoByTwoCorrelation) {
  for (double r : {0.6, -0.3}) {
    std::vector<double> a = {1, r, r, 1}, d, v;
    ASSERT_TRUE(DiagonaliseJacobi(a, d, v, 2));
    EXPECT_NEAR(d[0], 1 + std::fabs(r), 1e-15);
    EXPECT_NEAR(d[3], 1 - std::fabs(r), 1e-15);
    EXPECT_EQ(d[1], 0);
  }
}

// There is nothing to rotate, so the values come out exact and only their order changes; the
// vectors have to be moved along with them.
TEST(Jacobi, DiagonalMatrixIsSorted) {
  std::vector<double> a = {1, 0, 0, 0, 3, 0, 0, 0, 2}, d, v;
  ASSERT_TRUE(DiagonaliseJacobi(a, d, v, 3));
  EXPECT_EQ(d[0], 3);
  EXPECT_EQ(d[4], 2);
  EXPECT_EQ(d[8], 1);
  ExpectEigenDecomposition(a, d, v, 3, 1e-12);
}

// Both calls must return false: one is capped at a single step with three pairs still to clear,
// the other holds NaN, which no amount of rotation brings down to zero.
TEST(Jacobi, StepCapEndsARunThatCannotConverge) {
  std::vector<double> a = {1, 0.5, 0.2, 0.5, 2, 0.1, 0.2, 0.1, 3}, d, v;
  EXPECT_FALSE(DiagonaliseJacobi(a, d, v, 3, 1));
  std::vector<double> nan = {1, std::nan(""), std::nan(""), 1};
  EXPECT_FALSE(DiagonaliseJacobi(nan, d, v, 2));
}

// The tridiagonal reduction against Jacobi on the same matrices: the same
// eigenvalues, the same axes up to their sign, and its own sign rule.
TEST(TridiagonalReduction, AgreesWithJacobiOnEveryKindOfMatrix) {
  CRandomSequence random(57);
  struct SCase {
    const char* name;
    std::int32_t n;
    int kind;  // 0 random, 1 repeated values, 2 diagonal, 3 rank one, 4 zero
  };
  const SCase cases[] = {{"random", 2, 0},   {"random", 3, 0},   {"random", 20, 0},  {"random", 65, 0},
                         {"random", 150, 0}, {"repeated", 40, 1}, {"diagonal", 9, 2}, {"rank one", 30, 3},
                         {"zero", 5, 4}};
  for (const SCase& c : cases) {
    const std::int32_t n = c.n;
    SCOPED_TRACE(std::string(c.name) + " n " + std::to_string(n));
    // Drawn for every case, even when the loops below overwrite it, so a case's kind does not
    // alter the random numbers of later cases.
    std::vector<double> a = RandomSymmetric(random, n);
    if (c.kind == 1)
      for (double& x : a) x = std::round(x * 4) / 4;
    // The rank one matrix for n = 30 has a single non-zero eigenvalue, the sum of (i + 1)^2 over
    // 30, about 315.2; the other 29 are all zero and thus tied.
    for (std::int32_t i = 0; i < n; ++i)
      for (std::int32_t j = 0; j < n; ++j) {
        if (c.kind == 2 && i != j) a[j + i * n] = 0;
        if (c.kind == 3) a[j + i * n] = (i + 1.0) * (j + 1.0) / n;
        if (c.kind == 4) a[j + i * n] = 0;
      }
    std::vector<double> d, v, jd, jv;
    ASSERT_TRUE(DiagonaliseSymmetric(a, d, v, n));
    // The integer division keeps 1e-12 below n = 20 and allows 15 times that at n = 150.
    ExpectEigenDecomposition(a, d, v, n, 1e-12 * std::max(1, n / 10));
    DiagonaliseJacobi(a, jd, jv, n);
    for (std::int32_t j = 0; j < n; ++j) {
      EXPECT_NEAR(d[j * (n + 1)], jd[j * (n + 1)], 1e-12 * n) << "value " << j;
      // Finds the component of largest magnitude, the first one on a tie, which this solver must
      // return as non-negative.
      std::int32_t largest = 0;
      for (std::int32_t r = 1; r < n; ++r)
        if (std::fabs(v[j + r * n]) > std::fabs(v[j + largest * n])) largest = r;
      EXPECT_GE(v[j + largest * n], 0) << "vector " << j;
      for (std::int32_t r = 0; r < n; ++r)
        if (r != j) EXPECT_EQ(d[r + j * n], 0);
    }
    // An axis standing apart from the next is Jacobi's, up to its sign.
    for (std::int32_t j = 0; j + 1 < n && c.kind == 0; ++j) {
      // An axis is compared only if it lies at least 1e-3 from both neighbours. Nearly equal
      // eigenvalues share a plane in which either solver may pick any pair of directions.
      if (jd[j * (n + 1)] - jd[(j + 1) * (n + 1)] < 1e-3 || (j > 0 && jd[(j - 1) * (n + 1)] - jd[j * (n + 1)] < 1e-3))
        continue;
      // Both vectors have unit length, so a product of 1 in magnitude means the same direction or
      // its opposite.
      double dot = 0;
      for (std::int32_t r = 0; r < n; ++r) dot += v[j + r * n] * jv[j + r * n];
      EXPECT_NEAR(std::fabs(dot), 1, 1e-9) << "vector " << j;
    }
  }
}

TEST(TridiagonalReduction, RefusesValuesThatAreNotFiniteAndStopsWhenAsked) {
  std::vector<double> d, v;
  std::vector<double> nan = {1, std::nan(""), std::nan(""), 1};
  EXPECT_FALSE(DiagonaliseSymmetric(nan, d, v, 2));
  struct SStop : IRunProgress {
    int asked = 0;
    // Agrees twice and refuses the third time. The count of exactly 3 afterwards shows that the
    // solver does not ask again once refused.
    bool Continue(double) override { return ++asked < 3; }
  } stop;
  CRandomSequence random(58);
  EXPECT_FALSE(DiagonaliseSymmetric(RandomSymmetric(random, 100), d, v, 100, &stop));
  EXPECT_EQ(stop.asked, 3);
}

TEST(EigenvalueTable, PercentsAndCumulative) {
  // The 9s lie off the diagonal and must not enter the total: 3 / (3 + 1) is 75 percent.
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
  // The column holds 1, 3, 5: squared deviations 4 + 0 + 4 divided by 3 rows, not by 2.
  EXPECT_DOUBLE_EQ(devs[0], std::sqrt(8.0 / 3));
  EXPECT_EQ(devs[1], 0);
  // Without rows the mean is defined as 0 instead of 0 / 0.
  ComputeMeansAndDeviations(means, devs, m.data(), 0, 2);
  EXPECT_EQ(means[0], 0);
  // Two active rows, one illustrative; two active columns, one illustrative.
  std::vector<std::uint8_t> t = {1, 0, 1, 0, 1, 1, 1, 1, 0};
  std::vector<double> rows, cols;
  double total = 0;
  // The rows are (1, 0, 1), (0, 1, 1) and (1, 1, 0). Row sums use only the active columns and
  // column sums only the active rows, so the illustrative row gives 1 + 1 = 2 and the total covers
  // just the 2 x 2 active block.
  ComputeTableMargins(rows, cols, total, t.data(), 2, 1, 2, 1);
  EXPECT_EQ(rows, (std::vector<double>{1, 1, 2}));
  EXPECT_EQ(cols, (std::vector<double>{1, 1, 2}));
  EXPECT_EQ(total, 2);
}

// Offsets that dwarf the spread: the raw sums of squares of offset + x hold
// 16 digits, of which the variance needs the last; the deviations from the
// mean keep them all.
TEST(Moments, DeviationsAtOffsets) {
  for (const double offset : {1e4, 1e6, 1e8, 1e12}) {
    SCOPED_TRACE(offset);
    std::vector<double> m;
    // 1000 rows hold whole periods of 10 and of 4, so the variances are exactly 8.25 and 0.25 *
    // 1.25 = 0.3125. The third column is constant, and its deviation must be 0 at every offset.
    for (int i = 0; i < 1000; ++i) m.insert(m.end(), {offset + i % 10, 0.5 * (i % 4), offset});
    std::vector<double> means, devs;
    ComputeMeansAndDeviations(means, devs, m.data(), 1000, 3);
    // Exact equality is possible because even at 1e12 the sum, about 1e15, stays below 2^53.
    EXPECT_EQ(means[0], offset + 4.5);
    EXPECT_NEAR(devs[0], std::sqrt(8.25), 1e-15 * 8.25);
    EXPECT_NEAR(devs[1], std::sqrt(0.3125), 1e-15);
    EXPECT_EQ(means[2], offset);
    EXPECT_EQ(devs[2], 0);
  }
}

TEST(Inversion, IdentitySingularAndRandom) {
  std::vector<double> id = {1, 0, 0, 1}, inv;
  ASSERT_TRUE(InvertMatrix(inv, id, 2));
  EXPECT_EQ(inv, (std::vector<double>{1, 0, 0, 1}));
  std::vector<double> zeroColumn = {1, 0, 2, 0};
  EXPECT_FALSE(InvertMatrix(inv, zeroColumn, 2));
  // The failure must clear the identity left there by the previous call, so a stale inverse cannot
  // be mistaken for a result.
  EXPECT_TRUE(inv.empty());
  CRandomSequence random(4);
  for (std::int32_t n : {1, 3, 10}) {
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (double& x : a) x = random.NextUnit() * 2 - 1;
    // The product below needs the original, whatever the inversion does to its argument.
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
  // Bare rows without a dimension line, as np.loadtxt and read.table expect.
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
  // eigvalsh returns ascending values, which the script reverses to match the solver; R's eigen
  // already lists them in descending order.
  for (std::int32_t j = 0; j < n; ++j) EXPECT_NEAR(d[j * (n + 1)], out[j], 1e-12) << j;
  std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript (r-base-core)");
  ASSERT_TRUE(nuvtest::RunOracle(r,
                                 "a <- as.matrix(read.table(commandArgs(TRUE)[1]))\n"
                                 "cat(format(eigen(a, symmetric = TRUE)$values, digits = 17))\n",
                                 input, out, error))
      << error;
  // `out` held the numpy values before, so the size also shows that the R values replaced them and
  // were not appended.
  ASSERT_EQ(out.size(), static_cast<std::size_t>(n));
  for (std::int32_t j = 0; j < n; ++j) EXPECT_NEAR(d[j * (n + 1)], out[j], 1e-12) << j;
}

}  // namespace
}  // namespace zizuzoz
