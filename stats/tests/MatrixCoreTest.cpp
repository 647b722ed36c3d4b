/*
 * Checks the matrix routines on small inputs worked out by hand, and on random symmetric matrices
 * through MV = λV. Matrices are flat row-major vectors; eigenvalues come back on the diagonal of a
 * d x d matrix, eigenvectors as columns. Diagonalisation and inversion report failure by returning
 * false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "stats/MatrixCore.h"
#include "stats/detail/Eigen.h"

namespace stx {
namespace {

struct SEigenCase {
  const char* name;
  std::int64_t d;
  std::vector<double> matrix, values;
  std::vector<double> vectors;  // expected up to the sign of each column
};

TEST(MatrixCore, DiagonalisationEdgeCases) {
  const double h = 1 / std::sqrt(2.0);
  const SEigenCase cases[] = {
      {"order 1", 1, {4}, {4}, {1}},
      {"diag(1, 3, 2)", 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}, {3, 2, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {"[[2, 1], [1, 2]]", 2, {2, 1, 1, 2}, {3, 1}, {h, h, h, -h}},
  };
  for (const SEigenCase& c : cases) {
    std::vector<double> values, vectors;
    ASSERT_TRUE(detail::Diagonaliser(c.matrix, values, vectors, c.d)) << c.name;
    for (std::int64_t a = 0; a < c.d; ++a) {
      // Eigenvalue a sits at a * d + a: indices 0, 4 and 8 for d = 3. The expected lists also fix
      // the order, largest first, so diag(1, 3, 2) must give 3, 2, 1.
      EXPECT_NEAR(values[a * (c.d + 1)], c.values[a], 1e-12) << c.name;
      // An eigenvector is defined up to its sign, so the column is flipped when its first entry
      // disagrees with the expected one, or its second when the first should be 0. At order 1 the
      // expected entry is 1, so && stops before the second row, which does not exist.
      const double sign = vectors[a] * c.vectors[a] < 0 ||
                                  (c.vectors[a] == 0 && vectors[c.d + a] * c.vectors[c.d + a] < 0)
                              ? -1
                              : 1;
      for (std::int64_t j = 0; j < c.d; ++j)
        EXPECT_NEAR(sign * vectors[j * c.d + a], c.vectors[j * c.d + a], 1e-12)
            << c.name << " axis " << a;
    }
  }
  // The identity: one rotation by the fixed angle, eigenvalues 1, V orthonormal.
  std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1}, values, vectors;
  ASSERT_TRUE(detail::Diagonaliser(identity, values, vectors, 3));
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(values[a * 4], 1, 1e-12);
  EXPECT_NEAR(vectors[0], std::cos(core::kEqualDiagonalAngle), 1e-15);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double dot = 0;
      for (int j = 0; j < 3; ++j) dot += vectors[j * 3 + a] * vectors[j * 3 + b];
      EXPECT_NEAR(dot, a == b, 1e-12);
    }
}

TEST(MatrixCore, TheStopFollowsTheMatrixScaleAndTheBoundStopsALoop) {
  std::mt19937 random(108);
  std::uniform_real_distribution<double> u(-1, 1);
  const std::int64_t d = 12;
  for (const double scale : {1.0, 1e-9, 1e9}) {
    std::vector<double> m(d * d), values, vectors;
    for (std::int64_t i = 0; i < d; ++i)
      for (std::int64_t j = 0; j <= i; ++j) m[i * d + j] = m[j * d + i] = u(random) * scale;
    // m is read again below for the residual, so the call has to leave it unchanged.
    ASSERT_TRUE(detail::Diagonaliser(m, values, vectors, d));
    for (std::int64_t a = 0; a < d; ++a)
      for (std::int64_t i = 0; i < d; ++i) {
        double mv = 0;
        for (std::int64_t j = 0; j < d; ++j) mv += m[i * d + j] * vectors[j * d + a];
        EXPECT_NEAR(mv, values[a * (d + 1)] * vectors[i * d + a], 1e-12 * scale)
            << "scale " << scale;
      }
    // Too few rotations: the routine says so.
    std::vector<double> v2(d * d), w2(d * d);
    // Order 12 has 66 pairs off the diagonal, far more than five rotations can clear.
    EXPECT_FALSE(
        core::Diagonalise(m.data(), v2.data(), w2.data(), d, 1e-14 * scale, std::int64_t(5)));
  }
  std::vector<double> bad = {1, std::nan(""), std::nan(""), 1}, values, vectors;
  EXPECT_FALSE(detail::Diagonaliser(bad, values, vectors, 2));
}

TEST(MatrixCore, InversionEdgeCases) {
  // The 0 in the first pivot place calls for an exchange; this matrix is its own inverse.
  std::vector<double> swap = {0, 1, 1, 0}, inverse(4);
  ASSERT_TRUE(core::Invert(swap.data(), inverse.data(), std::int64_t(2), 0.0));
  EXPECT_EQ(inverse, (std::vector<double>{0, 1, 1, 0}));
  std::vector<double> singular = {1, 2, 2, 4};
  EXPECT_FALSE(core::Invert(singular.data(), inverse.data(), std::int64_t(2), 0.0));
  // Singular but for rounding: passes the exact test, fails a tolerance.
  std::vector<double> nearly = {1, 0.1, 0.1, std::nextafter(std::nextafter(0.1 * 0.1, 1.0), 1.0)},
                      copy = nearly;
  // Elimination leaves a second pivot of about 3.5e-18: above 0, far below 1e-12. The copy lets
  // both calls start from the same matrix.
  EXPECT_TRUE(core::Invert(copy.data(), inverse.data(), std::int64_t(2), 0.0));
  EXPECT_FALSE(core::Invert(nearly.data(), inverse.data(), std::int64_t(2), 1e-12));
}

TEST(MatrixCore, StandardisationAndMargins) {
  // Column 0 constant (0.1 does not add up exactly), column 1 varies.
  std::vector<double> t = {0.1, 1, 0.1, 3, 0.1, 5, 7, 9};
  std::vector<double> mean(2), sd(2);
  // Three active rows, one supplementary, two columns. Column 1 has mean 3 and variance (4 + 0 +
  // 4) / 3; the supplementary 9 is scaled by these without entering them.
  core::Standardise(t.data(), 3, 1, 2, mean.data(), sd.data());
  EXPECT_NEAR(mean[0], 0.1, 1e-15);
  EXPECT_EQ(sd[0], 0);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(t[r * 2], 0);
  EXPECT_NEAR(sd[1], std::sqrt(8.0 / 3), 1e-12);
  EXPECT_NEAR(t[7], (9 - 3) / std::sqrt(8.0 / 3), 1e-12);
  // Margins: the supplementary row has a row sum but adds to no column sum.
  const std::int16_t counts[] = {1, 2, 9, 3, 4, 9, 5, 6, 9};
  double r[3], c[3], total = 0;
  // Two active rows and columns give the total 1 + 2 + 3 + 4 = 10. Row 2 sums 5 + 6, and column 2
  // sums 9 + 9 over the active rows.
  core::Margins(counts, 2, 1, 2, 1, r, c, total);
  EXPECT_EQ(r[2], 11);
  EXPECT_EQ(c[0], 4);
  EXPECT_EQ(c[2], 18);
  EXPECT_EQ(total, 10);
}

}  // namespace
}  // namespace stx
