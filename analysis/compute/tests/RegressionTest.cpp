/*
 * Checks CRegressionSolver against small data sets worked out by hand and against R's lm on seeded
 * random data. A test passes the solver a count of fitted rows, a count of rows that are only
 * predicted, the number of variables, and flat x and y arrays. Solve then fills one entry per row
 * and one per coefficient, the constant first, or gives an error code. The hand-made cases cover
 * exact fits, too few degrees of freedom, a singular matrix, and zero or missing observed values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/compute/Distributions.h"
#include "analysis/compute/RegressionSolver.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/study/Vecteur.h"
#include "platform/random/RandomSequence.h"

namespace zizuzoz {
namespace {

// x is stored row after row with p values to a row, so variable j of row i is x[i * p + j]. y has
// one value per row. The n fitted rows come before the m predicted ones.
struct SRegressionData {
  std::int32_t n = 0, m = 0, p = 0;
  std::vector<double> x, y;
};

// y = 2 + sum of (j + 1) x_j + noise, the x uniform in [-5, 5).
SRegressionData Generate(std::uint32_t seed, std::int32_t n, std::int32_t m, std::int32_t p) {
  CRandomSequence random(seed);
  SRegressionData d{n, m, p, {}, {}};
  for (std::int32_t i = 0; i < n + m; ++i) {
    double y = 2;
    for (std::int32_t j = 0; j < p; ++j) {
      // The p values of a row are drawn before its noise, so changing the order of the draws
      // changes the data a seed gives.
      double x = random.NextUnit() * 10 - 5;
      d.x.push_back(x);
      y += (j + 1) * x;
    }
    // The noise is centred on zero: a draw of 0 gives -3 and a draw of 0.5 gives 0.
    d.y.push_back(y + (random.NextUnit() - 0.5) * 6);
  }
  return d;
}

TEST(Regression, ExactFitRecoversTheCoefficients) {
  // y = 1 + 2 a - 3 b on five points, plus one extra point that is only predicted.
  std::vector<double> x = {0, 0, 1, 0, 0, 1, 2, 1, 3, 5, 10, 10};
  std::vector<double> y;
  // The sixth pass also fills the predicted row, with 1 + 20 - 30 = -9, before the next line
  // replaces it.
  for (int i = 0; i < 6; ++i) y.push_back(1 + 2 * x[2 * i] - 3 * x[2 * i + 1]);
  y[5] = 1000;  // the extra interview must not move the coefficients
  CRegressionSolver solver(5, 1, 2, x.data(), y.data());
  std::vector<CRegressionSolver::SInterview> rows;
  std::vector<CRegressionSolver::SCoefficient> coefficients;
  std::int16_t error = -1;
  ASSERT_TRUE(solver.Solve(rows, coefficients, error));
  ASSERT_EQ(coefficients.size(), 3u);
  EXPECT_NEAR(coefficients[0].coefficient, 1, 1e-10);
  EXPECT_NEAR(coefficients[1].coefficient, 2, 1e-10);
  EXPECT_NEAR(coefficients[2].coefficient, -3, 1e-10);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_NEAR(rows[5].fitted, 1 + 20 - 30, 1e-9);
  EXPECT_EQ(rows[5].observed, 1000);
  // The first interview's observed value is 1: relative deviation near 0.
  EXPECT_NEAR(rows[0].deviation, 0, 1e-8);
}

TEST(Regression, DegreesOfFreedomAreFitCountLessCoefficients) {
  // Four interviews, two variables: K = 3 coefficients leave one degree of
  // freedom, so deviations exist (one degree fewer would leave none).
  std::vector<double> x = {0, 1, 1, 0, 2, 3, 3, 1};
  std::vector<double> y = {1, 2, 6, 4};
  CRegressionSolver solver(4, 0, 2, x.data(), y.data());
  std::vector<CRegressionSolver::SInterview> rows;
  std::vector<CRegressionSolver::SCoefficient> c;
  std::int16_t error = -1;
  ASSERT_TRUE(solver.Solve(rows, c, error));
  double sse = 0;
  for (const auto& r : rows) sse += (r.observed - r.fitted) * (r.observed - r.fitted);
  // The plane through the first three points gives 6.25 at (3, 1), where 4 was observed. A
  // residual therefore remains, and the deviations below can be required to be positive.
  ASSERT_GT(sse, 0);
  for (const auto& coefficient : c) {
    EXPECT_NE(coefficient.deviation, kDontKnowValue);
    EXPECT_GT(coefficient.deviation, 0);
  }
  // Hand check of the slope of the first variable against sqrt(SSE / 1).
  double t = std::fabs(c[1].coefficient / c[1].deviation);
  // The probability is two-sided and in percent: twice the upper tail times 100, hence the factor
  // 200. The second argument is the single degree of freedom, 4 - 3.
  EXPECT_NEAR(c[1].probability, (1 - StudentProbability(t, 1)) * 200, 1e-9);
}

TEST(Regression, NoDegreeOfFreedomGivesNoValue) {
  std::vector<double> x = {0, 1, 1, 0, 2, 3};
  std::vector<double> y = {1, 2, 6};
  // Three rows less three coefficients leave nothing to estimate the noise from. Solve still
  // succeeds, but the deviations and probabilities hold the marker value.
  CRegressionSolver solver(3, 0, 2, x.data(), y.data());
  std::vector<CRegressionSolver::SInterview> rows;
  std::vector<CRegressionSolver::SCoefficient> c;
  std::int16_t error = -1;
  ASSERT_TRUE(solver.Solve(rows, c, error));
  for (const auto& coefficient : c) {
    EXPECT_EQ(coefficient.deviation, kDontKnowValue);
    EXPECT_EQ(coefficient.probability, kDontKnowValue);
  }
}

TEST(Regression, CopiedVariableIsSingular) {
  // Both variables have the same value in each row, so no unique pair of slopes exists.
  std::vector<double> x = {1, 1, 2, 2, 3, 3, 5, 5, 8, 8};
  std::vector<double> y = {1, 2, 3, 4, 5};
  CRegressionSolver solver(5, 0, 2, x.data(), y.data());
  std::vector<CRegressionSolver::SInterview> rows;
  std::vector<CRegressionSolver::SCoefficient> c;
  std::int16_t error = -1;
  EXPECT_FALSE(solver.Solve(rows, c, error));
  EXPECT_EQ(error, CRegressionSolver::kSingular);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(c.empty());
}

TEST(Regression, ZeroAndMissingObservedValues) {
  std::vector<double> x = {1, 2, 3, 4, 5, 6};
  // The two special values stand in the predicted rows, outside the four that are fitted. The
  // leading 0 is a real observation that takes part in the fit, but a deviation relative to it
  // would divide by zero.
  std::vector<double> y = {0, 2.1, 2.9, 4.2, kMissingValue, kDontKnowValue};
  CRegressionSolver solver(4, 2, 1, x.data(), y.data());
  std::vector<CRegressionSolver::SInterview> rows;
  std::vector<CRegressionSolver::SCoefficient> c;
  std::int16_t error = -1;
  ASSERT_TRUE(solver.Solve(rows, c, error));
  EXPECT_EQ(rows[0].deviation, kDontKnowValue);
  EXPECT_EQ(rows[0].observed, 0);
  // Both kinds of absent value come back as kDontKnowValue, while the fitted value is still
  // computed from x.
  for (int i : {4, 5}) {
    EXPECT_EQ(rows[i].observed, kDontKnowValue);
    EXPECT_EQ(rows[i].deviation, kDontKnowValue);
    EXPECT_NEAR(rows[i].fitted, c[0].coefficient + c[1].coefficient * x[i], 1e-12);
  }
}

TEST(RegressionOracle, AgainstRSummaryLm) {
  std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript (r-base-core)");
  struct Shape {
    std::uint32_t seed;
    // The last shape is the tightest: five rows and four coefficients leave one degree of freedom.
    std::int32_t n, p;
  } shapes[] = {{1, 6, 2}, {2, 12, 3}, {3, 40, 5}, {4, 200, 1}, {5, 5, 3}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE("seed " + std::to_string(s.seed));
    SRegressionData d = Generate(s.seed, s.n, 0, s.p);
    std::string input;
    for (std::int32_t i = 0; i < d.n; ++i) {
      // y goes first on the line because read.table names the first column V1, and the formula V1
      // ~ . regresses it on the remaining columns.
      input += nuvtest::ExactText(d.y[i]);
      for (std::int32_t j = 0; j < d.p; ++j) input += " " + nuvtest::ExactText(d.x[i * d.p + j]);
      input += "\n";
    }
    // Columns 1, 2 and 4 of the summary are the estimate, its standard error and the p-value. drop
    // = FALSE keeps the matrix form, so the output is three numbers per coefficient.
    const std::string script =
        "a <- read.table(commandArgs(TRUE)[1])\nfit <- lm(V1 ~ ., data = a)\n"
        "co <- summary(fit)$coefficients[, c(1, 2, 4), drop = FALSE]\n"
        "write.table(format(co, digits = 17), quote = FALSE, row.names = FALSE, col.names = FALSE)\n";
    std::vector<double> out;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle(r, script, input, out, error)) << error;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(3 * (d.p + 1)));
    CRegressionSolver solver(d.n, 0, d.p, d.x.data(), d.y.data());
    std::vector<CRegressionSolver::SInterview> rows;
    std::vector<CRegressionSolver::SCoefficient> c;
    std::int16_t code = -1;
    ASSERT_TRUE(solver.Solve(rows, c, code));
    for (std::int32_t k = 0; k <= d.p; ++k) {
      // The tolerance grows with the size of R's value and stays at least 1e-9 when that value is
      // near zero.
      EXPECT_NEAR(c[k].coefficient, out[3 * k], 1e-9 * (1 + std::fabs(out[3 * k])));
      EXPECT_NEAR(c[k].deviation, out[3 * k + 1], 1e-9 * (1 + out[3 * k + 1]));
      // The solver gives percent and R a fraction.
      EXPECT_NEAR(c[k].probability / 100, out[3 * k + 2], 1e-10);
    }
  }
}

}  // namespace
}  // namespace zizuzoz
