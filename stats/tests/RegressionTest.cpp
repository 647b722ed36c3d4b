/*
 * Tests a least-squares regression and the Student distribution function it draws its
 * probabilities from, first on hand-worked cases, then against scipy and R's lm. A table goes in
 * as a global memory block, row by row with y in column 0, active rows before supplementary ones.
 * RLMCalculer answers -1 for success and 0 for refusal, and on success hands back two blocks:
 * coefficient, standard error and percent probability per coefficient, and y, fitted value and
 * percent error per row. The caller releases the table and both results, which the tests do
 * through Take.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/Regression.h"
#include "stats/tests/StatsTestData.h"

namespace stx {
namespace {

using namespace stx::testing;

TEST(Regression, EdgeCases) {
  // (x, y) = (1, 2), (2, 4), (3, 6), (4, 9), then a supplementary (5, 0).
  HGLOBAL table = Block(std::vector<double>{2, 1, 4, 2, 6, 3, 9, 4, 0, 5}), coef = 0, obs = 0;
  // Here p = 2 counts the constant and x. The active means are 2.5 and 5.25, so the slope is 11.5
  // / 5 = 2.3 and the constant 5.25 - 2.3 * 2.5 = -0.5. Coefficient j starts at index 3j.
  ASSERT_EQ(RLMCalculer(2, 4, 1, table, &coef, &obs), -1);
  std::vector<double> c = Take(coef), o = Take(obs), x = Take(table);
  EXPECT_NEAR(c[0], -0.5, 1e-12);
  EXPECT_NEAR(c[3], 2.3, 1e-12);
  // Two degrees of freedom: SSE = 0.3, s² = 0.15, (XᵀX)⁻¹ = [[1.5, -0.5], [-0.5, 0.2]].
  EXPECT_NEAR(c[1], std::sqrt(1.5 * 0.15), 1e-12);
  EXPECT_NEAR(c[4], std::sqrt(0.2 * 0.15), 1e-12);
  const double t = 2.3 / std::sqrt(0.2 * 0.15);
  // The probability is two-sided and in percent: t is about 13.3, which leaves about 0.56.
  EXPECT_NEAR(c[5], (1 - LoiStudent(t, 2)) * 200, 1e-12);
  // With 2 degrees of freedom the distribution has a closed form, so this line checks the value
  // without relying on LoiStudent.
  EXPECT_NEAR(c[5], (1 - (0.5 + 0.5 * t / std::sqrt(2 + t * t))) * 200, 1e-12);
  // The supplementary row is fitted but fits nothing; its y of 0 has no relative error.
  EXPECT_NEAR(o[13], -0.5 + 2.3 * 5, 1e-12);
  // The error is relative to y, so y = 0 gets the marker -999999.99 instead of a division by zero.
  // The row before it has a fit of 8.7 for y = 9, hence about -3.33 percent.
  EXPECT_EQ(o[14], -999999.99);
  EXPECT_NEAR(o[11], (4 * 2.3 - 0.5 - 9) / 9 * 100, 1e-12);
  // The routine works in the caller's block: the y column has been overwritten with the ones of
  // the constant term. Code that needs y afterwards must take it from the observation block or
  // keep its own copy.
  for (int r = 0; r < 5; ++r) EXPECT_EQ(x[r * 2], 1);

  struct SCase {
    const char* name;
    std::int16_t p;
    std::int32_t nA;
    std::vector<double> table;
    std::int16_t result;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SCase cases[] = {
      {"identical columns", 3, 4, {1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 4, 4}, 0},
      {"a column 0.1 times another", 3, 4, {1, 1, 0.1, 2, 2, 0.2, 3, 3, 0.3, 5, 4, 0.4}, 0},
      {"a constant column beside the constant", 3, 4, {1, 1, 7, 2, 2, 7, 3, 3, 7, 5, 4, 7}, 0},
      {"not a number", 2, 4, {2, 1, nan, 2, 6, 3, 9, 4}, 0},
      {"infinite", 2, 4, {2, 1, 4, std::numeric_limits<double>::infinity(), 6, 3, 9, 4}, 0},
      {"no active row", 2, 0, {2, 1}, 0},
      {"more rows than the block", 2, 5, {2, 1, 4, 2, 6, 3, 9, 4}, 0},
      {"one observation", 1, 1, {3}, -1},
      {"no degree of freedom", 2, 2, {1, 1, 3, 2}, -1},
      {"a perfect fit", 2, 3, {3, 1, 5, 2, 7, 3}, -1},
  };
  // Dependent columns, values that are not finite and row counts that do not suit the block are
  // refused with 0. Too few degrees of freedom is no refusal: the fit is returned, with markers in
  // place of the standard errors and probabilities.
  for (const SCase& k : cases) {
    HGLOBAL h = Block(k.table), cc = 0, oo = 0;
    EXPECT_EQ(RLMCalculer(k.p, k.nA, 0, h, &cc, &oo), k.result) << k.name;
    if (k.result == 0) {
      // A refusal must leave both handles at 0, so the caller has nothing to release but its own
      // table.
      EXPECT_EQ(cc, 0u) << k.name;
      EXPECT_EQ(oo, 0u) << k.name;
    } else {
      std::vector<double> got = Take(cc);
      // Called for its release of the block; the values are not looked at here.
      Take(oo);
      for (std::size_t j = 0; j < got.size() / 3; ++j) {
        if (std::string(k.name) == "a perfect fit") {
          // No residual: standard errors 0, probabilities 0 where b is not 0.
          EXPECT_NEAR(got[j * 3 + 1], 0, 1e-12) << k.name;
          // The points lie on y = 2x + 1, but rounding may leave a tiny residual. The probability
          // is therefore checked only when the standard error came out as exactly 0.
          if (got[j * 3 + 1] == 0) EXPECT_EQ(got[j * 3 + 2], 0) << k.name;
        } else {
          EXPECT_EQ(got[j * 3 + 1], -999999.99) << k.name;
          EXPECT_EQ(got[j * 3 + 2], -999999.99) << k.name;
        }
      }
    }
    Take(h);
  }
  // Every block of the cases, refused ones included, must be gone by now; a result block kept on
  // an error path would show up here.
  EXPECT_EQ(platform::memory::LiveBlocks(), 0u);
}

TEST(Regression, StudentFunctionEdgeCases) {
  // Symmetry makes the value at 0 exactly one half for odd and even degrees alike. For one degree
  // it is 1/2 + atan(t) / π, so t = 1 gives 0.75; degrees of 0 or less yield 0.
  for (int nu : {1, 2, 3, 10, 101}) EXPECT_EQ(LoiStudent(0, nu), 0.5);
  EXPECT_NEAR(LoiStudent(1, 1), 0.75, 1e-15);
  EXPECT_NEAR(LoiStudent(2, 2), 0.5 + 0.5 * 2 / std::sqrt(6), 1e-15);
  EXPECT_EQ(LoiStudent(1, 0), 0);
  EXPECT_EQ(LoiStudent(1, -3), 0);
}

TEST(Regression, StudentFunctionMatchesScipy) {
  const std::string python = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(python, "python3 with numpy and scipy");
  std::vector<double> ts = {-7.5, -2, -0.3, 0, 0.01, 0.7, 1.96, 3, 12, 40};
  std::vector<int> nus = {1, 2, 3, 4, 5, 7, 12, 29, 30, 99, 250, 1001};
  // The script takes the t values from the first line and the degrees from the second, so the two
  // texts must stay in this order.
  std::string input = Text(ts) + IntText(nus);
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(python, R"(
import sys
from scipy.stats import t
lines = open(sys.argv[1]).read().split('\n')
ts = [float(x) for x in lines[0].split()]; nus = [int(x) for x in lines[1].split()]
print(' '.join(repr(float(t.cdf(x, n))) for n in nus for x in ts))
)",
                                 input, expected, error))
      << error;
  // The script prints degrees in its outer loop and t values in its inner one; these loops must
  // nest the same way, since i only counts along.
  std::size_t i = 0;
  for (int nu : nus)
    for (double x : ts) {
      EXPECT_NEAR(LoiStudent(x, nu), expected[i], 1e-12) << "t " << x << " nu " << nu;
      ++i;
    }
}

TEST(Regression, MatchesRsLm) {
  const std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript");
  std::mt19937 random(115);
  std::normal_distribution<double> normal;
  for (const double scale : {1.0, 1e-7, 1e6}) {
    const std::int16_t p = 4;
    const std::int32_t nA = 37, nS = 5;
    std::vector<double> table((nA + nS) * p);
    for (std::int32_t i = 0; i < nA + nS; ++i) {
      double* row = &table[i * p];
      // Column j has mean 3 * scale and deviation j * scale. Multiplying the whole problem by 1e-7
      // or 1e6 would trip a singularity test that used a fixed threshold.
      for (int j = 1; j < p; ++j) row[j] = normal(random) * scale * j + 3 * scale;
      row[0] = 1.5 + 0.8 * row[1] - 0.3 * row[2] + normal(random) * scale;
    }
    std::vector<double> expected;
    std::string error;
    // The input is nA, nS and p, then the table. R stores matrices by column, so t() is what
    // yields coefficient, standard error and probability in turn; the fits for all rows follow
    // from index 3p. Seventeen digits carry a double through text without loss.
    ASSERT_TRUE(nuvtest::RunOracle(r, R"(
a <- as.numeric(scan(commandArgs(TRUE)[1], quiet = TRUE))
nA <- a[1]; nS <- a[2]; p <- a[3]
m <- matrix(a[-(1:3)], ncol = p, byrow = TRUE)
d <- as.data.frame(m)
fit <- lm(V1 ~ ., data = d[1:nA, ])
s <- summary(fit)$coefficients
out <- c(t(cbind(s[, 1], s[, 2], s[, 4] * 100)), predict(fit, newdata = d))
cat(formatC(out, digits = 17, format = "g"), sep = "\n")
)",
                                   std::to_string(nA) + ' ' + std::to_string(nS) + ' ' +
                                       std::to_string(p) + '\n' + Text(table),
                                   expected, error))
        << error;
    HGLOBAL h = Block(table), coef = 0, obs = 0;
    ASSERT_EQ(RLMCalculer(p, nA, nS, h, &coef, &obs), -1);
    std::vector<double> c = Take(coef), o = Take(obs);
    Take(h);
    for (int j = 0; j < p; ++j) {
      EXPECT_TRUE(Near(c[j * 3], expected[j * 3]))
          << "b " << j << " scale " << scale << ": " << c[j * 3] << " vs " << expected[j * 3];
      EXPECT_TRUE(Near(c[j * 3 + 1], expected[j * 3 + 1])) << "se " << j << " scale " << scale;
      EXPECT_TRUE(Near(c[j * 3 + 2], expected[j * 3 + 2])) << "prob " << j << " scale " << scale;
    }
    for (int i = 0; i < nA + nS; ++i) {
      // Compared with the test's own vector, because the y column inside the block no longer holds
      // y after the call.
      EXPECT_EQ(o[i * 3], table[i * p]);
      EXPECT_TRUE(Near(o[i * 3 + 1], expected[3 * p + i], 1e-9))
          << "fit " << i << " scale " << scale;
    }
  }
}

// lm at offsets (on one explanatory column, on every column with y) and
// with explanatory columns from 1e-6 to 1e6 that lean on one another:
// coefficients and standard errors relative to their own size, fitted
// values to y's spread.
TEST(Regression, MatchesRsLmAtOffsetsAndMixedScales) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(120);
  std::normal_distribution<double> normal;
  const std::int16_t p = 4;
  const std::int32_t nA = 37, nS = 5;
  struct SCase {
    std::string name;
    std::vector<double> table;
  };
  std::vector<SCase> cases;
  // Draws a table from three independent normals. scale[0] applies to y, the others to the
  // columns, and leaning sets how strongly columns 2 and 3 follow the earlier ones: 3 gives
  // columns 1 and 2 a correlation of about 0.95. Each call advances the shared generator, so
  // reordering the cases changes their data.
  auto table = [&](const double (&scale)[4], double leaning) {
    std::vector<double> t((nA + nS) * p);
    for (std::int32_t i = 0; i < nA + nS; ++i) {
      const double z1 = normal(random), z2 = normal(random), z3 = normal(random);
      double* row = &t[i * p];
      row[1] = scale[1] * z1;
      row[2] = scale[2] * (leaning * z1 + z2);
      row[3] = scale[3] * (leaning * (z1 + z2) + 0.2 * z3);
      // y is built from the normals and not from the columns, so its size stays independent of
      // column scales that differ by 1e12.
      row[0] = scale[0] * (2 + 3 * z1 - 4 * z2 + 5 * z3 + normal(random));
    }
    return t;
  };
  for (const SOffset& o : OffsetCases()) {
    std::vector<double> t = table({1000, 1000, 1000, 1000}, 0.5);
    AddOffset(t, p, p, 1, o);
    cases.push_back({Describe(o), t});
  }
  cases.push_back({"scales 1e-6 to 1e6", table({1, 1e-6, 1, 1e6}, 0.5)});
  cases.push_back({"scales 1e-6 to 1e6, close dependence", table({1e3, 1e6, 1e-6, 1}, 3)});
  // Correlations of 0.9995: the normal equations lose 1e-8 here.
  cases.push_back({"scales 1e-6 to 1e6, closer dependence", table({1e3, 1e6, 1e-6, 1}, 30)});
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> expected;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle(rscript, R"(
a <- as.numeric(scan(commandArgs(TRUE)[1], quiet = TRUE))
nA <- a[1]; nS <- a[2]; p <- a[3]
m <- matrix(a[-(1:3)], ncol = p, byrow = TRUE)
d <- as.data.frame(m)
fit <- lm(V1 ~ ., data = d[1:nA, ])
s <- summary(fit)$coefficients
out <- c(t(cbind(s[, 1], s[, 2], s[, 4] * 100)), predict(fit, newdata = d))
cat(formatC(out, digits = 17, format = "g"), sep = "\n")
)",
                                   std::to_string(nA) + ' ' + std::to_string(nS) + ' ' +
                                       std::to_string(p) + '\n' + Text(c.table),
                                   expected, error))
        << error;
    // Three numbers for each of 4 coefficients and one fit for each of 42 rows: 54. The check
    // comes before any indexing into the output.
    ASSERT_EQ(expected.size(), std::size_t(3 * p + nA + nS));
    HGLOBAL h = Block(c.table), coef = 0, obs = 0;
    ASSERT_EQ(RLMCalculer(p, nA, nS, h, &coef, &obs), -1);
    std::vector<double> co = Take(coef), o = Take(obs);
    Take(h);
    for (int j = 0; j < p; ++j) {
      // Coefficients range over many powers of ten here, so each is judged against its own size.
      EXPECT_TRUE(NearOnScale(co[j * 3], expected[j * 3], std::fabs(expected[j * 3])))
          << "b " << j << ": " << co[j * 3] << " vs " << expected[j * 3];
      EXPECT_TRUE(NearOnScale(co[j * 3 + 1], expected[j * 3 + 1], expected[j * 3 + 1]))
          << "se " << j << ": " << co[j * 3 + 1] << " vs " << expected[j * 3 + 1];
      EXPECT_TRUE(Near(co[j * 3 + 2], expected[j * 3 + 2])) << "prob " << j;
    }
    // The spread is the largest distance of an active y from the active mean. Measuring fits
    // against it keeps the test strict when y carries a large offset, where a tolerance relative
    // to y itself would hide errors as big as the variation.
    double mean = 0, spread = 0;
    for (int i = 0; i < nA; ++i) mean += c.table[i * p] / nA;
    for (int i = 0; i < nA; ++i) spread = std::max(spread, std::fabs(c.table[i * p] - mean));
    for (int i = 0; i < nA + nS; ++i)
      EXPECT_TRUE(NearOnScale(o[i * 3 + 1], expected[3 * p + i], spread))
          << "fit " << i << ": " << o[i * 3 + 1] << " vs " << expected[3 * p + i];
  }
}

}  // namespace
}  // namespace stx
