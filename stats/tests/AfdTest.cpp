/*
 * Runs a two-step discriminant analysis on small hand-checked tables, on input it must refuse and
 * on random tables, and compares the latter with numpy, scipy and R's MASS. RunAfd makes both
 * library calls in order, since the blocks the first one yields are inputs of the second, and
 * copies the results into an SAfd that the tests index by hand. An axis is defined up to its sign,
 * so the comparisons settle the signs before they look at coordinates. Fixed seeds keep the random
 * tables repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/Afd.h"
#include "stats/tests/StatsTestData.h"

namespace stx {
namespace {

using namespace stx::testing;

// Flat row-major copies of the result blocks. `values` is p by p with the eigenvalues on its
// diagonal, hence the stride p + 1; `a` is p by p, variables in rows and axes in columns; `r` and
// `rb` are p by k; `scores` and `qualities` have a row per individual, supplementary ones last,
// and k columns.
struct SAfd {
  std::vector<double> pairs, groups, means, w, t, b, ti, values, a, r, rb, scores, qualities;
};

// Returns what the last call made returned: -1 on success, 0 on refusal. The first call does not
// receive k, so a bad k can be refused only by the second.
std::int16_t RunAfd(std::vector<double> table, const std::vector<std::int16_t>& codes,
                    std::int16_t p, std::int32_t nA, std::int32_t nS, std::int16_t G,
                    std::int16_t k, SAfd& out) {
  HGLOBAL x = Block(table), c = Block(codes), pairs = 0, groups = 0, means = 0, w = 0, t = 0, b = 0,
          ti = 0, e = 0, u = 0;
  std::int16_t ok =
      AFDTrouverValeurPropre(p, nA, nS, G, c, x, &pairs, &groups, &means, &w, &t, &b, &ti, &e, &u);
  if (ok) {
    // `w` and `ti` are still inputs of the next call, so they are peeked at and their blocks stay
    // alive; `groups` and `means` are finished with and can be taken now.
    out.w = Peek(w), out.ti = Peek(ti), out.groups = Take(groups), out.means = Take(means);
    HGLOBAL r = 0, rb = 0, s = 0, q = 0;
    ok = AFDCalculerCoordonnees(p, nA, nS, 0, k, x, pairs, w, t, b, ti, e, u, &r, &rb, &s, &q);
    // Taken whether or not the second call succeeded, because these blocks came from the first.
    // `pairs`, `w` and `ti` are not taken here: the live block count of zero in EdgeCases relies
    // on the second call releasing them, even when it refuses k.
    out.t = Take(t), out.b = Take(b), out.values = Take(e), out.a = Take(u);
    if (ok) out.r = Take(r), out.rb = Take(rb), out.scores = Take(s), out.qualities = Take(q);
  } else {
    // A refused first call must leave every output handle null. The bitwise or tests the nine
    // together, so one stray handle fails the check.
    EXPECT_EQ(pairs | groups | means | w | t | b | ti | e | u, 0u);
  }
  Take(x), Take(c);
  return ok;
}

TEST(Afd, EdgeCases) {
  SAfd r;
  // Two groups that differ by a shift of the first variable; an empty group
  // 2; a row of code 3 in no group; a supplementary row at the means.
  const std::vector<double> table = {0, 1, 1, 3, 2, 2, 10, 1, 11, 3, 12, 2, 6, 2, 6, 2};
  // Seven active rows, then one supplementary. With G = 3 the valid codes are 0 to 2, so code 3
  // joins no group, yet its row still counts in the overall means.
  const std::vector<std::int16_t> codes = {0, 0, 0, 1, 1, 1, 3, 0};
  ASSERT_EQ(RunAfd(table, codes, 2, 7, 1, 3, 2, r), -1);
  // About the first variable's mean the squares sum to 154, of which 150 lie between groups.
  // Allowing for the slight correlation with the second variable gives 150 / 153, about 0.98.
  EXPECT_GT(r.values[0], 0.9);
  EXPECT_LT(r.values[0], 1);
  // Index 3 is the second diagonal element of a 2 by 2 matrix. Both groups have mean 2 on the
  // second variable, so there is no second direction that separates them.
  EXPECT_NEAR(r.values[3], 0, 1e-12);
  // Group table: means in the variables' units, counts last; the empty group
  // has the overall means.
  EXPECT_NEAR(r.groups[0], 1, 1e-12);
  // A row per variable and a column per group: 0 to 2 hold the first variable, 3 to 5 the second,
  // 6 to 8 the counts.
  EXPECT_NEAR(r.groups[1], 11, 1e-12);
  EXPECT_NEAR(r.groups[2], r.means[0], 1e-12);
  EXPECT_NEAR(r.groups[5], r.means[1], 1e-12);
  EXPECT_EQ(r.groups[6], 3);
  EXPECT_EQ(r.groups[7], 3);
  EXPECT_EQ(r.groups[8], 0);
  // Dividing by 7 rather than 6 shows that the row outside the groups is included.
  EXPECT_NEAR(r.means[0], 42.0 / 7, 1e-12);
  // The supplementary row at the means: d² = 0, scores and qualities 0.
  EXPECT_EQ(r.scores[14], 0);
  // Row 7, second axis. The quality is score² / d², here 0 / 0, and must come out as 0 and not as
  // NaN.
  EXPECT_EQ(r.qualities[15], 0);

  struct SCase {
    const char* name;
    std::vector<double> table;
    std::int16_t p, G, k;
    std::int32_t nA;
  };
  const SCase cases[] = {
      {"a constant variable", {1, 5, 2, 5, 3, 5, 4, 5}, 2, 2, 1, 4},
      {"one variable 0.1 times another", {1, 0.1, 2, 0.2, 3, 0.3, 4, 0.4}, 2, 2, 1, 4},
      {"one individual", {1, 2}, 2, 2, 1, 1},
      {"not a number", {1, std::nan(""), 2, 3, 3, 1, 4, 0}, 2, 2, 1, 4},
      {"no group", {1, 2, 2, 3, 3, 1, 4, 0}, 2, 0, 1, 4},
      {"k of 0", {1, 2, 2, 3, 3, 1, 4, 0}, 2, 2, 0, 4},
      {"k past the variables", {1, 2, 2, 3, 3, 1, 4, 0}, 2, 2, 3, 4},
      {"rows past the block", {1, 2, 2, 3, 3, 1, 4, 0}, 2, 2, 1, 5},
  };
  // Five codes serve the case that asks for five rows, so there it is the table alone, with four
  // rows, that is too short.
  for (const SCase& c : cases) {
    SAfd out;
    EXPECT_EQ(RunAfd(c.table, {0, 1, 0, 1, 0}, c.p, c.nA, 0, c.G, c.k, out), 0) << c.name;
  }
  EXPECT_EQ(platform::memory::LiveBlocks(), 0u);
}

TEST(Afd, MatchesScipyAndMass) {
  const std::string python = nuvtest::FindPythonWithScipy(), rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(python, "python3 with numpy and scipy");
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(112);
  std::normal_distribution<double> normal;
  const std::int16_t p = 4, G = 3, k = 2;
  const std::int32_t nA = 90, nS = 3;
  std::vector<double> table((nA + nS) * p);
  std::vector<std::int16_t> codes(nA + nS);
  // The `common` term correlates the variables, so T is far from diagonal. Group 1 is shifted on
  // variable 0, group 2 on variables 1 and 2, which gives two real axes.
  for (std::int32_t i = 0; i < nA + nS; ++i) {
    const int g = static_cast<int>(random() % G);
    codes[i] = static_cast<std::int16_t>(g);
    const double common = normal(random);
    for (int j = 0; j < p; ++j)
      table[i * p + j] = 100 * j + (j + 1) * (common + normal(random)) +
                         (g == 1 ? 2.0 * (j == 0) : 0) +
                         (g == 2 ? 1.5 * (j == 2) - 1.0 * (j == 1) : 0);
  }
  // Both scripts parse this same text, so the order of header, codes and table must match their
  // indexing.
  const std::string input = IntText(std::vector<int>{p, nA, nS, G}) + IntText(codes) + Text(table);
  std::vector<double> py, mass;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(python, R"(
import sys
import numpy as np
from scipy.linalg import eigh
v = open(sys.argv[1]).read().split()
p, nA, nS, G = (int(x) for x in v[:4]); v = v[4:]
codes = np.array([int(x) for x in v[:nA + nS]]); v = v[nA + nS:]
x = np.array([float(t) for t in v]).reshape(nA + nS, p)
mean = x[:nA].mean(axis=0); sd = x[:nA].std(axis=0)
z = (x - mean) / sd
T = z[:nA].T @ z[:nA] / nA
B = np.zeros((p, p))
for g in range(G):
    m = z[:nA][codes[:nA] == g]
    if len(m): B += len(m) * np.outer(m.mean(axis=0), m.mean(axis=0)) / nA
lam, A = eigh(B, T)
order = np.argsort(-lam); lam = lam[order]; A = A[:, order]
k = G - 1
R = (T @ A)[:, :k] / np.sqrt(np.diag(T))[:, None]
Rb = (B @ A)[:, :k] / np.sqrt(np.outer(np.diag(B), lam[:k]))
scores = z @ A[:, :k]
d2 = np.einsum('ij,jk,ik->i', z, np.linalg.inv(T), z)
q = scores ** 2 / d2[:, None] * 100
print(' '.join(repr(float(t)) for t in np.concatenate([lam, A[:, :k].ravel(), R.ravel(), Rb.ravel(), scores.ravel(), q.ravel()])))
)",
                                 input, py, error))
      << error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, R"(
suppressMessages(library(MASS))
a <- as.numeric(scan(commandArgs(TRUE)[1], quiet = TRUE))
p <- a[1]; nA <- a[2]; nS <- a[3]; G <- a[4]
codes <- a[5:(4 + nA + nS)]
x <- matrix(a[-(1:(4 + nA + nS))], ncol = p, byrow = TRUE)
fit <- lda(x[1:nA, ], grouping = factor(codes[1:nA]))
cat(formatC(c(t(fit$scaling)), digits = 17, format = "g"), sep = "\n")
)",
                                 input, mass, error))
      << error;
  SAfd r;
  ASSERT_EQ(RunAfd(table, codes, p, nA, nS, G, k, r), -1);
  std::size_t at = 0;
  // Cuts the flat output in the order the script concatenates it; the size check after the cuts
  // catches a mismatch.
  auto next = [&](std::size_t count) {
    std::vector<double> part(py.begin() + at, py.begin() + at + count);
    at += count;
    return part;
  };
  std::vector<double> lam = next(p), A = next(p * k), R = next(p * k), Rb = next(p * k),
                      scores = next((nA + nS) * k), q = next((nA + nS) * k);
  ASSERT_EQ(at, py.size());
  // Three groups give B a rank of at most 2, so the last two eigenvalues are zero up to rounding
  // and need an absolute tolerance.
  for (int a = 0; a < p; ++a)
    EXPECT_NEAR(r.values[a * (p + 1)], lam[a], 1e-9) << "eigenvalue " << a;
  // Axes up to sign, fixed by the discriminant functions.
  std::vector<double> ours(p * k);
  // Keeps the first k of the p columns, to match the layout of the script's A.
  for (int j = 0; j < p; ++j)
    for (int a = 0; a < k; ++a) ours[j * k + a] = r.a[j * p + a];
  ExpectColumnsUpToSign(ours, k, A, k, p, k, "discriminant functions");
  std::vector<double> sign(k);
  // The sign is read from variable 0 and then applied to the correlations and scores. Qualities
  // are squares and need no flip.
  for (int a = 0; a < k; ++a) sign[a] = (ours[a] < 0) == (A[a] < 0) ? 1 : -1;
  auto flip = [&](std::vector<double> v) {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] *= sign[i % k];
    return v;
  };
  ExpectNear(flip(r.r), R, "correlations");
  ExpectNear(flip(r.rb), Rb, "between-group correlations");
  ExpectNear(flip(r.scores), scores, "scores");
  ExpectNear(r.qualities, q, "qualities");
  // MASS's directions are in the variables' units: A(j, a) / sd(j), up to scale.
  ASSERT_EQ(mass.size(), std::size_t(p * k));
  // `sd` accumulates a variance and its root is taken at use. Its divisor, nA or nA - 1, does not
  // matter, as a common factor cancels once both directions have unit length.
  for (int a = 0; a < k; ++a) {
    double ours2 = 0, theirs2 = 0, dot = 0;
    std::vector<double> raw(p);
    for (int j = 0; j < p; ++j) {
      double sd = 0, m = 0;
      for (int i = 0; i < nA; ++i) m += table[i * p + j] / nA;
      for (int i = 0; i < nA; ++i) sd += (table[i * p + j] - m) * (table[i * p + j] - m) / nA;
      raw[j] = r.a[j * p + a] / std::sqrt(sd);
      ours2 += raw[j] * raw[j];
      theirs2 += mass[j * k + a] * mass[j * k + a];
      dot += raw[j] * mass[j * k + a];
    }
    EXPECT_NEAR(std::fabs(dot) / std::sqrt(ours2 * theirs2), 1, 1e-9) << "MASS direction " << a;
    for (int j = 0; j < p; ++j)
      EXPECT_NEAR(raw[j] / std::sqrt(ours2) * (dot < 0 ? -1 : 1),
                  mass[j * k + a] / std::sqrt(theirs2), 1e-9)
          << "MASS direction " << a << " variable " << j;
  }
}

// MASS::lda at offsets on one column and on all, every table in one run:
// its directions, in the variables' units, and its eigenvalues, from the
// ratio of between- to within-group variances s²: λ = ρ / (1 + ρ) with
// ρ = s² (G - 1) / (nA - G). A spread of 1000 keeps 1e8 well posed.
TEST(Afd, MatchesMassAtOffsets) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(118);
  std::normal_distribution<double> normal;
  const std::int16_t p = 4, G = 3, k = 2;
  const std::int32_t nA = 90, nS = 3;
  std::vector<double> base((nA + nS) * p);
  std::vector<std::int16_t> codes(nA + nS);
  for (std::int32_t i = 0; i < nA + nS; ++i) {
    const int g = static_cast<int>(random() % G);
    codes[i] = static_cast<std::int16_t>(g);
    const double common = normal(random);
    for (int j = 0; j < p; ++j)
      base[i * p + j] = 1000 * ((j + 1) * (common + normal(random)) + (g == 1 ? 2.0 * (j == 0) : 0) +
                                (g == 2 ? 1.5 * (j == 2) - 1.0 * (j == 1) : 0));
  }
  std::vector<std::vector<double>> tables;
  std::string input;
  for (const SOffset& o : OffsetCases()) {
    // Each case starts from a fresh copy of the base, so offsets do not add up. A shift changes
    // neither T nor B, so the exact answer is the same for every table.
    tables.push_back(base);
    AddOffset(tables.back(), p, p, 2, o);
    input += IntText(std::vector<int>{p, nA, nS, G}) + IntText(codes) + Text(tables.back());
  }
  std::vector<double> mass;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, R"(
suppressMessages(library(MASS))
a <- as.numeric(scan(commandArgs(TRUE)[1], quiet = TRUE))
at <- 1
while (at <= length(a)) {
  p <- a[at]; nA <- a[at + 1]; nS <- a[at + 2]; G <- a[at + 3]
  codes <- a[(at + 4):(at + 3 + nA + nS)]
  x <- matrix(a[(at + 4 + nA + nS):(at + 3 + nA + nS + (nA + nS) * p)], ncol = p, byrow = TRUE)
  at <- at + 4 + nA + nS + (nA + nS) * p
  fit <- lda(x[1:nA, ], grouping = factor(codes[1:nA]))
  cat(formatC(c(t(fit$scaling), fit$svd), digits = 17, format = "g"), sep = "\n")
}
)",
                                 input, mass, error))
      << error;
  // Ten numbers per table: eight scalings, then two singular values. This needs k = G - 1, the
  // number of axes MASS can return here.
  ASSERT_EQ(mass.size(), tables.size() * (p * k + k));
  std::size_t at = 0;
  for (std::size_t c = 0; c < tables.size(); ++c) {
    SCOPED_TRACE(Describe(OffsetCases()[c]));
    SAfd r;
    ASSERT_EQ(RunAfd(tables[c], codes, p, nA, nS, G, k, r), -1);
    const std::vector<double> scaling(mass.begin() + static_cast<std::ptrdiff_t>(at),
                                      mass.begin() + static_cast<std::ptrdiff_t>(at + p * k)),
        svd(mass.begin() + static_cast<std::ptrdiff_t>(at + p * k),
            mass.begin() + static_cast<std::ptrdiff_t>(at + p * k + k));
    at += p * k + k;
    std::vector<double> lambda(k);
    for (int a = 0; a < k; ++a) {
      // For example s = 10 gives ρ = 100 * 2 / 87, about 2.30, and λ about 0.70. MASS compares
      // with the variance within groups, ours with the total, hence the conversion.
      const double rho = svd[a] * svd[a] * (G - 1) / (nA - G);
      lambda[a] = rho / (1 + rho);
    }
    for (int a = 0; a < k; ++a)
      EXPECT_TRUE(NearOnScale(r.values[a * (p + 1)], lambda[a], LargestMagnitude(lambda)))
          << "eigenvalue " << a << ": " << r.values[a * (p + 1)] << " vs " << lambda[a];
    // Our functions in the variables' units: A(j, a) / sd(j), the deviation
    // by long double two passes; both directions as unit vectors.
    std::vector<double> sd(p);
    // Subtracting the mean before squaring matters here: at an offset of 1e8 the raw squares are
    // near 1e16 and would swamp the variance.
    for (int j = 0; j < p; ++j) {
      long double m = 0, v = 0;
      for (int i = 0; i < nA; ++i) m += tables[c][i * p + j];
      m /= nA;
      for (int i = 0; i < nA; ++i) v += (tables[c][i * p + j] - m) * (tables[c][i * p + j] - m);
      sd[j] = static_cast<double>(std::sqrt(v / nA));
    }
    for (int a = 0; a < k; ++a) {
      double ours2 = 0, theirs2 = 0, dot = 0;
      std::vector<double> raw(p);
      for (int j = 0; j < p; ++j) {
        raw[j] = r.a[j * p + a] / sd[j];
        ours2 += raw[j] * raw[j];
        theirs2 += scaling[j * k + a] * scaling[j * k + a];
        dot += raw[j] * scaling[j * k + a];
      }
      // Components of unit vectors are at most 1 in size, so 1 is the scale; the sign of `dot`
      // aligns the two directions.
      for (int j = 0; j < p; ++j)
        EXPECT_TRUE(NearOnScale(raw[j] / std::sqrt(ours2) * (dot < 0 ? -1 : 1),
                                scaling[j * k + a] / std::sqrt(theirs2), 1))
            << "direction " << a << " variable " << j;
    }
  }
}

}  // namespace
}  // namespace stx
