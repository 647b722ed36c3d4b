/*
 * Checks the distribution functions, confidence bounds, number formatting and sorting at their
 * edges, against closed forms and fixed values, then compares the distributions with R and SciPy.
 * For the comparison, Points draws seeded pairs of a value and its degrees of freedom, a script
 * computes four figures for each pair, and the test reads them back in the same order. Tolerances
 * differ by function, since some of them are approximations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/compute/Distributions.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "platform/random/RandomSequence.h"

namespace zizuzoz {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The tails are cut: at 4.9 and at -5 the result is exactly 1 or 0, so these checks use equality,
// while the centre allows for the approximation.
TEST(Distributions, NormalEdgeValues) {
  EXPECT_NEAR(NormalProbability(0), 0.5, 1e-9);
  EXPECT_EQ(NormalProbability(4.9), 1.0);
  EXPECT_EQ(NormalProbability(-5), 0.0);
  EXPECT_EQ(NormalProbability(std::numeric_limits<double>::infinity()), 1.0);
  EXPECT_EQ(NormalProbability(-std::numeric_limits<double>::infinity()), 0.0);
  EXPECT_TRUE(std::isnan(NormalProbability(kNaN)));
}

TEST(Distributions, InverseNormalEdgeValues) {
  // The result may fall short of the true quantile by up to 1e-5 but may not exceed it.
  double z = InverseNormalProbability(0.975);
  EXPECT_LE(z, 1.959964);
  EXPECT_GE(z, 1.959964 - 0.00001);
  // Probabilities up to one half give 0, not a negative quantile, so callers get upper quantiles
  // only.
  EXPECT_EQ(InverseNormalProbability(0.3), 0.0);
  EXPECT_EQ(InverseNormalProbability(0.5), 0.0);
  // The exact quantile of 1 is infinite; the function stops at a finite value near 6.25.
  EXPECT_NEAR(InverseNormalProbability(1), 6.25, 1e-5);
  EXPECT_TRUE(std::isnan(InverseNormalProbability(kNaN)));
}

TEST(Distributions, ChiSquareEdgeValues) {
  // One degree: P(|Z| <= sqrt(x)), exactly (the thresholds' polynomial is 1e-7 off).
  EXPECT_NEAR(ChiSquareProbability(3.84, 1), std::erf(std::sqrt(3.84 / 2)), 1e-15);
  EXPECT_NEAR(ChiSquareProbability(3.84, 1), 2 * NormalProbability(std::sqrt(3.84)) - 1, 1e-6);
  EXPECT_NEAR(ChiSquareProbability(3.84, 1), 0.94996, 1e-5);
  // With two degrees the distribution is 1 - exp(-x / 2), so 3.84 gives about 0.8534 with no
  // approximation on the expected side.
  EXPECT_NEAR(ChiSquareProbability(3.84, 2), 1 - std::exp(-1.92), 1e-15);
  // Without a positive number of degrees the result is 1, which leaves no upper tail.
  for (int df : {0, -2, -10}) EXPECT_EQ(ChiSquareProbability(3.84, df), 1.0) << df;
  EXPECT_EQ(ChiSquareProbability(0, 3), 0.0);
  EXPECT_EQ(ChiSquareProbability(-1, 3), 0.0);
  EXPECT_TRUE(std::isnan(ChiSquareProbability(kNaN, 4)));
  EXPECT_NEAR(ChiSquareUpperTail(3.84, 2), std::exp(-1.92), 1e-15);
}

TEST(Distributions, ChiSquareHugeValuesStayDefinedAndQuick) {
  auto start = std::chrono::steady_clock::now();
  // Around the mean of a huge chi-square the probability is near one half;
  // a plain product would underflow to 0 and give 1.
  EXPECT_NEAR(ChiSquareProbability(2000000, 2000000), 0.5, 0.01);
  EXPECT_NEAR(ChiSquareProbability(2000001, 2000001), 0.5, 0.01);
  EXPECT_EQ(ChiSquareProbability(1e300, 3), 1.0);
  EXPECT_NEAR(ChiSquareProbability(1, 2147483646), 0.0, 1e-300);
  EXPECT_NEAR(ChiSquareProbability(1, 2147483647), 0.0, 1e-300);
  // The limit covers all the calls above together, so the work must not grow freely with the
  // degrees, which go up to 2147483647 here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Distributions, StudentEdgeValues) {
  // One degree gives 1/2 + atan(t) / pi, so 0.75 at t = 1; two degrees give 1/2 + t / (2 * sqrt(2
  // + t * t)), so 1/2 + 1 / sqrt(6) at t = 2.
  EXPECT_NEAR(StudentProbability(1, 1), 0.75, 1e-15);
  EXPECT_NEAR(StudentProbability(2, 2), 0.5 + 1 / std::sqrt(6.0), 1e-15);
  EXPECT_NEAR(StudentProbability(-2, 2), 0.5 - 1 / std::sqrt(6.0), 1e-15);
  // Zero degrees give 0 whatever t is, unlike the chi-square function, which gives 1.
  for (double t : {-3.0, 0.0, 2.5}) EXPECT_EQ(StudentProbability(t, 0), 0.0);
  EXPECT_EQ(StudentProbability(1, -4), 0.0);
  EXPECT_TRUE(std::isnan(StudentProbability(kNaN, 5)));
  auto start = std::chrono::steady_clock::now();
  // With this many degrees Student's distribution has converged on the normal one, whose value at
  // 1.96 is expected.
  EXPECT_NEAR(StudentProbability(1.96, 2147483647), 0.9750021048517795, 1e-10);
  EXPECT_NEAR(StudentProbability(0.001, 9999999), 0.5003989422, 1e-9);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Distributions, ConfidenceBounds) {
  // For 50 percent of 100 the half width is 196 * sqrt(0.5 * 0.5 / 100) = 9.8. For 1 percent of 10
  // it is about 6.2, so the lower bound stops at 0; 99 percent stops at 100 in the same way. A
  // size of 0 returns the percentage itself for both bounds.
  struct Case {
    double percent, n, low, high;
  } cases[] = {
      {50, 100, 40.2, 59.8}, {1, 10, 0, 1 + 196 * std::sqrt(0.01 * 0.99 / 10)},
      {99, 10, 99 - 196 * std::sqrt(0.99 * 0.01 / 10), 100}, {37, 0, 37, 37}, {0, 5, 0, 0}, {100, 5, 100, 100},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ConfidenceLowerBound(c.percent, c.n, 1.96), c.low, 1e-9) << c.percent << " " << c.n;
    EXPECT_NEAR(ConfidenceUpperBound(c.percent, c.n, 1.96), c.high, 1e-9) << c.percent << " " << c.n;
  }
}

TEST(Distributions, FormatRealAndSort) {
  EXPECT_EQ(FormatReal(0.1), "0.1");
  // Fifteen significant digits are written, few enough for 0.1 to show no binary remainder.
  EXPECT_EQ(FormatReal(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(FormatReal(1e20), "1e+20");
  CRandomSequence random(11);
  for (int n : {0, 1, 2, 3, 17, 2000}) {
    std::vector<double> v;
    // Values come from a range of about 50, so the long vectors hold many duplicates.
    for (int i = 0; i < n; ++i) v.push_back(random.NextBelow(50) - 25);
    std::vector<double> expected = v;
    std::sort(expected.begin(), expected.end());
    SortValuesAscending(v);
    EXPECT_EQ(v, expected) << n;
  }
  // NaN compares false with everything, which breaks a plain less-than ordering; the sort has to
  // put it last and still order the rest.
  std::vector<double> withNaN = {3, kNaN, 1};
  SortValuesAscending(withNaN);
  EXPECT_EQ(withNaN[0], 1);
  EXPECT_EQ(withNaN[1], 3);
  EXPECT_TRUE(std::isnan(withNaN[2]));
  // Already sorted input of a large size stays quick.
  std::vector<double> sorted(200000);
  // A quicksort that takes the first element as pivot would need about 20 billion comparisons on
  // this input.
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = static_cast<double>(i);
  std::vector<double> copy = sorted;
  SortValuesAscending(copy);
  EXPECT_EQ(copy, sorted);
}

// Points where both sides are evaluated: seeded, with the classic df of tables.
struct SPoint {
  // The value is the chi-square argument as it stands; the tests derive the normal and Student
  // arguments from it.
  double x;
  int df;
};

// Every fourth point may have up to 200 degrees, the others up to 12. The value reaches up to 4 *
// (df + 3), so 32 for 5 degrees, which spans both tails around the chi-square mean of df. The same
// seed gives the same points.
std::vector<SPoint> Points(std::uint32_t seed, int count) {
  CRandomSequence random(seed);
  std::vector<SPoint> points;
  for (int i = 0; i < count; ++i) {
    int df = 1 + random.NextBelow(i % 4 == 0 ? 200 : 12);
    double x = random.NextUnit() * 4 * (df + 3);
    points.push_back({x, df});
  }
  return points;
}

TEST(DistributionsOracle, AgainstR) {
  std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript (r-base-core)");
  auto points = Points(5, 120);
  std::string input;
  for (const SPoint& p : points) input += nuvtest::ExactText(p.x) + " " + std::to_string(p.df) + "\n";
  const std::string script =
      "a <- as.matrix(read.table(commandArgs(TRUE)[1]))\n"
      "z <- (a[,1] / 4) - 3\n"
      "out <- cbind(pnorm(z), pchisq(a[,1], a[,2]), pt(z * 2, a[,2]), qnorm(pnorm(abs(z)) ))\n"
      "write.table(format(out, digits = 17), quote = FALSE, row.names = FALSE, col.names = FALSE)\n";
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(r, script, input, out, error)) << error;
  // Four figures a point, in script order: normal, chi-square, Student, inverse normal. Point i
  // starts at 4 * i.
  ASSERT_EQ(out.size(), points.size() * 4);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const SPoint& p = points[i];
    // The script derives z with the same formula: a value of 0 gives -3 and a value of 32 gives 5.
    // Both copies must stay equal.
    double z = p.x / 4 - 3;
    SCOPED_TRACE("seed 5, point " + std::to_string(i) + " x " + std::to_string(p.x) + " df " + std::to_string(p.df));
    // From 4.9 on the result is exactly 0 or 1, so the tail there is off by up to 4.8e-7.
    EXPECT_NEAR(NormalProbability(z), out[4 * i], std::fabs(z) < 4.9 ? 1e-7 : 4.8e-7);
    // Odd degrees carry twice the normal tail's 7.5e-8.
    EXPECT_NEAR(ChiSquareProbability(p.x, p.df), out[4 * i + 1], p.df % 2 ? 1.5e-7 : 1e-12);
    EXPECT_NEAR(StudentProbability(2 * z, p.df), out[4 * i + 2], 1e-12);
    double pz = NormalProbability(std::fabs(z));
    // At one half and below the inverse gives 0, and close to 1 the curve is so flat that a
    // probability no longer fixes z. Each side inverts its own normal value, so the error of the
    // approximation largely cancels.
    if (pz > 0.5 && pz < NormalProbability(4.8)) {
      EXPECT_NEAR(InverseNormalProbability(pz), out[4 * i + 3], 1e-5);
    }
  }
}

TEST(DistributionsOracle, AgainstScipy) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-scipy");
  // Another seed than in the R comparison, so the two tests cover different points.
  auto points = Points(9, 120);
  std::string input;
  for (const SPoint& p : points) input += nuvtest::ExactText(p.x) + " " + std::to_string(p.df) + "\n";
  const std::string script =
      "import sys, numpy as np\nfrom scipy import stats\n"
      "a = np.loadtxt(sys.argv[1], ndmin=2)\nx, df = a[:,0], a[:,1]\nz = x / 4 - 3\n"
      "for r in zip(stats.norm.cdf(z), stats.chi2.cdf(x, df), stats.t.cdf(2 * z, df),"
      " stats.norm.ppf(stats.norm.cdf(abs(z)))):\n  print(*[repr(float(v)) for v in r])\n";
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(py, script, input, out, error)) << error;
  ASSERT_EQ(out.size(), points.size() * 4);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const SPoint& p = points[i];
    // Must match z in the Python script, which also doubles it for the Student figure.
    double z = p.x / 4 - 3;
    SCOPED_TRACE("seed 9, point " + std::to_string(i));
    // From 4.9 on the result is exactly 0 or 1, so the tail there is off by up to 4.8e-7.
    EXPECT_NEAR(NormalProbability(z), out[4 * i], std::fabs(z) < 4.9 ? 1e-7 : 4.8e-7);
    // Odd degrees carry twice the normal tail's 7.5e-8.
    EXPECT_NEAR(ChiSquareProbability(p.x, p.df), out[4 * i + 1], p.df % 2 ? 1.5e-7 : 1e-12);
    EXPECT_NEAR(StudentProbability(2 * z, p.df), out[4 * i + 2], 1e-12);
    double pz = NormalProbability(std::fabs(z));
    if (pz > 0.5 && pz < NormalProbability(4.8)) {
      EXPECT_NEAR(InverseNormalProbability(pz), out[4 * i + 3], 1e-5);
    }
  }
}

}  // namespace
}  // namespace zizuzoz
