/*
 * Checks the two grouping functions of the typology module, one on tables of counts and one on
 * numeric tables, first on small tables whose results can be worked out by hand and then against
 * R's kmeans. RunCounts and RunNumeric carry the tables through global memory blocks and hand back
 * plain vectors. Success is -1 and refusal is 0, and a refusal must leave the output handles at 0.
 * The edge-case tests end by counting live blocks, so a handle left behind by a helper or by the
 * library fails them. The last test drives the stopping rule alone, without any table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/Typologie.h"
#include "stats/detail/MovingCentres.h"
#include "stats/tests/StatsTestData.h"

namespace stx {
namespace {

using namespace stx::testing;

// Runs the count typology once. On success assignments holds two values per individual, the group
// from 1 and the distance times 1000, and groups holds four per group followed by four for the
// whole. On failure both vectors keep what they held before.
std::int16_t RunCounts(const std::vector<std::int16_t>& table, std::int32_t nA, std::int32_t nS,
                       std::int16_t pA, std::int16_t pS, std::int16_t k,
                       std::vector<double>& assignments, std::vector<double>& groups) {
  // The output handles start at 0 so that the check after the call can tell whether a refused call
  // wrote to them.
  HGLOBAL x = Block(table), a = 0, g = 0;
  const std::int16_t ok = TYPFaireGroupe(x, nA, nS, pA, pS, k, &a, &g);
  if (ok) assignments = Take(a), groups = Take(g);
  EXPECT_TRUE(ok || (a == 0 && g == 0));
  // The input block still belongs to the caller after the call, whether it succeeded or not; its
  // contents are of no more use here and are dropped.
  Take(x);
  return ok;
}

// Numeric counterpart of RunCounts with a third result: centres holds k + 1 values per variable,
// the group means first and the mean over the active individuals last.
std::int16_t RunNumeric(std::vector<double> table, std::int32_t nA, std::int32_t nS,
                        std::int16_t pA, std::int16_t pS, std::int16_t k,
                        std::vector<double>& centres, std::vector<double>& assignments,
                        std::vector<double>& groups) {
  HGLOBAL x = Block(table), c = 0, a = 0, g = 0;
  const std::int16_t ok = TYPNFaireGroupe(nA, nS, pA, pS, k, x, &c, &a, &g);
  if (ok) centres = Take(c), assignments = Take(a), groups = Take(g);
  EXPECT_TRUE(ok || (c == 0 && a == 0 && g == 0));
  Take(x);
  return ok;
}

TEST(Typologie, CountEdgeCases) {
  std::vector<double> a, g;
  // Two distinct patterns among five individuals: no three groups.
  EXPECT_EQ(RunCounts({1, 0, 0, 1, 1, 0, 1, 0, 0, 1}, 5, 0, 2, 0, 3, a, g), 0);
  // An active individual without a response goes to group 1 at distance 0
  // and counts there without moving its centre; a supplementary one is
  // assigned and counted but adds nothing to the mean distances.
  const std::vector<std::int16_t> t = {2, 0, 0, 0, 3, 0, 2, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
  // The active rows are {2,0,0}, {0,3,0}, {2,1,0}, {0,0,0} and {1,0,0}, the supplementary one
  // {1,0,1}. Rows 0 and 4 have the same profile, since 2/2 equals 1/1, so row 4 follows row 0 into
  // group 1 while row 1 opens group 2.
  ASSERT_EQ(RunCounts(t, 5, 1, 3, 0, 2, a, g), -1);
  EXPECT_EQ(a[3 * 2], 1);
  EXPECT_EQ(a[3 * 2 + 1], 0);
  EXPECT_EQ(a[1 * 2], 2);
  EXPECT_EQ(a[4 * 2], 1);
  // Each group record has four values, so g[0] and g[4] are the two counts and g[8] begins the
  // record for the whole.
  EXPECT_EQ(g[0] + g[4], 6);
  EXPECT_EQ(g[8], 6);
  EXPECT_EQ(g[9], 100);
  EXPECT_EQ(g[3], -999999.99);
  // Its characterisation: a column every scanned individual gives (P = 1),
  // one none gives (P = 0), and a group without members.
  HGLOBAL x = Block(std::vector<std::int16_t>{1, 0, 1, 1, 0, 0, 1, 0, 1}),
          assigned = Block(std::vector<double>{1, 0, 2, 0, 1, 0});
  // The first argument counts groups from 0 while the assignments count from 1, so 0 picks
  // individuals 0 and 2. Four values come back per column: the test value, the count in the group,
  // then percentages.
  HGLOBAL specificity = TYPCalculerSpecificite(0, x, 3, 0, 2, 1, 0, assigned);
  std::vector<double> s = Take(specificity);
  // A share of 1 or 0 over everyone leaves no variance to divide by; the expected test value is
  // then 0, not a NaN.
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(s[2], 100);
  EXPECT_EQ(s[3], 100);
  EXPECT_EQ(s[4], 0);
  // Both members of the group give column 2, against 2 of the 3 individuals overall: (1 - 2/3) /
  // sqrt((1/3) / 2 * (2/3)) = (1/3) / (1/3) = 1.
  EXPECT_NEAR(s[8], (1 - 2.0 / 3) / std::sqrt((1 - 2.0 / 3) / 2 * (2.0 / 3)), 1e-12);
  HGLOBAL none = TYPCalculerSpecificite(7, x, 3, 0, 2, 1, 0, assigned);
  s = Take(none);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(s[j * 4], 0);
    EXPECT_EQ(s[j * 4 + 2], 0);
  }
  EXPECT_EQ(TYPCalculerSpecificite(0, x, 4, 0, 2, 1, 0, assigned), 0u);  // past the blocks
  Take(x), Take(assigned);

  struct SCase {
    const char* name;
    std::vector<std::int16_t> table;
    std::int32_t nA;
    std::int16_t k;
  };
  const SCase cases[] = {
      {"k of 0", {1, 0, 0, 1}, 2, 0},
      {"k above the individuals", {1, 0, 0, 1}, 2, 3},
      {"a zero total", {0, 0, 0, 0}, 2, 1},
      {"a negative count", {1, -1, 0, 1}, 2, 1},
      {"no active individual", {1, 0, 0, 1}, 0, 1},
      {"rows past the block", {1, 0, 0, 1}, 3, 1},
  };
  // There are two active columns and no supplementary rows, so the last case asks for 6 cells from
  // a block of 4.
  for (const SCase& c : cases) EXPECT_EQ(RunCounts(c.table, c.nA, 0, 2, 0, c.k, a, g), 0) << c.name;
  EXPECT_EQ(platform::memory::LiveBlocks(), 0u);
}

TEST(Typologie, NumericEdgeCases) {
  std::vector<double> c, a, g;
  // Two tight, distant pairs, the first two individuals in different pairs;
  // a supplementary individual half-way goes to group 1; a constant
  // variable and a supplementary one.
  const std::vector<double> t = {0, 5, 1, 20, 5, 3, 2, 5, 2, 22, 5, 4, 11, 5, 9};
  // Individual 4 sits at 11, exactly 10 from the centres at 1 and 21, so the tie goes to the lower
  // group. The second variable has a standard deviation of 0, which standardising has to survive.
  // On the first, the distances to the mean 11 are 11, 9, 9 and 11, 40 in all, against 4 within
  // the groups: (40 - 4) / 40 is the 90 %.
  ASSERT_EQ(RunNumeric(t, 4, 1, 2, 1, 2, c, a, g), -1);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[2], 2);
  EXPECT_EQ(a[4], 1);
  EXPECT_EQ(a[6], 2);
  EXPECT_EQ(a[8], 1);
  // Distances of 1 around centres at 10 from the middle: 90 % explained.
  EXPECT_NEAR(g[8 + 3], 90, 1e-9);
  // The centre table divides by the active members: group 1's first
  // variable is the mean of 0 and 2, with the supplementary member aside.
  EXPECT_NEAR(c[0], 1, 1e-12);
  EXPECT_NEAR(c[1], 21, 1e-12);
  EXPECT_NEAR(c[2], 11, 1e-12);
  for (int col = 0; col < 3; ++col) EXPECT_NEAR(c[3 + col], 5, 1e-12);
  // A supplementary variable gets means as well: (1 + 2) / 2 and (3 + 4) / 2. Taking in individual
  // 4 would make the first one (1 + 2 + 9) / 3 = 4.
  EXPECT_NEAR(c[6], 1.5, 1e-12);
  EXPECT_NEAR(c[7], 3.5, 1e-12);
  // Unlike the means, the counts include the supplementary individual: 3 of 5 is 60 %.
  EXPECT_EQ(g[0], 3);
  EXPECT_NEAR(g[1], 60, 1e-12);

  struct SCase {
    const char* name;
    std::vector<double> table;
    std::int32_t nA;
    std::int16_t k;
  };
  const SCase cases[] = {
      {"fewer distinct individuals than groups", {1, 1, 1}, 3, 2},
      {"k above the individuals", {1, 2}, 2, 3},
      {"k of 0", {1, 2}, 2, 0},
      {"not a number", {1, std::nan("")}, 2, 1},
      {"infinite", {1, std::numeric_limits<double>::infinity()}, 2, 1},
      {"no active individual", {1, 2}, 0, 1},
      {"rows past the block", {1, 2}, 3, 1},
  };
  for (const SCase& s : cases)
    EXPECT_EQ(RunNumeric(s.table, s.nA, 0, 1, 0, s.k, c, a, g), 0) << s.name;
  EXPECT_EQ(platform::memory::LiveBlocks(), 0u);
}

// R's kmeans (Lloyd) from the first k distinct active rows, then every
// individual to its nearest centre and the group records.
constexpr const char* kKmeans = R"(
a <- as.numeric(scan(commandArgs(TRUE)[1], quiet = TRUE))
kind <- a[1]; nA <- a[2]; nS <- a[3]; pA <- a[4]; pS <- a[5]; k <- a[6]
x <- matrix(a[-(1:6)], ncol = pA + pS, byrow = TRUE)
act <- x[, 1:pA, drop = FALSE]
init <- which(!duplicated(act[1:nA, , drop = FALSE]))[1:k]
if (kind == 0) {
  cs <- colSums(act[1:nA, , drop = FALSE])
  y <- sweep(act / rowSums(act), 2, sqrt(cs), "/")
  avg <- cs / sum(cs) / sqrt(cs)
  dist <- function(m, v) sum((m - v)^2)
} else {
  mu <- colMeans(x[1:nA, ]); sdv <- sqrt(colMeans(sweep(x[1:nA, ], 2, mu)^2))
  z <- sweep(sweep(x, 2, mu), 2, sdv, "/")
  y <- z[, 1:pA, drop = FALSE]
  avg <- colMeans(y[1:nA, , drop = FALSE])
  dist <- function(m, v) sqrt(sum((m - v)^2))
}
km <- kmeans(y[1:nA, ], centers = y[init, ], algorithm = "Lloyd", iter.max = 1000)
d <- t(apply(y, 1, function(v) apply(km$centers, 1, function(m) dist(m, v))))
g <- max.col(-d, ties.method = "first")
stopifnot(all(g[1:nA] == km$cluster))
dmin <- d[cbind(seq_along(g), g)]
cnt <- tabulate(g, k); W <- sapply(1:k, function(j) sum(dmin[1:nA][g[1:nA] == j]))
D <- sum(apply(y[1:nA, , drop = FALSE], 1, function(v) dist(avg, v)))
groups <- c(rbind(cnt, cnt / (nA + nS) * 100, ifelse(cnt > 0, W / cnt, W) * 1000, -999999.99),
            nA + nS, 100, D / nA * 1000, (D - sum(W)) / D * 100)
out <- c(rbind(g, dmin * 1000), groups)
if (kind == 1) {
  cen <- sapply(1:k, function(j) colMeans(x[1:nA, , drop = FALSE][g[1:nA] == j, , drop = FALSE]))
  out <- c(out, t(cbind(cen, mu)))
}
cat(formatC(out, digits = 17, format = "g"), sep = "\n")
)";

// The script gets six header numbers, the first 0 for counts, then the table row by row. It
// divides each row by its total and each column by the square root of its active sum, and measures
// squared distances. Both sides must start from the same k distinct rows: Lloyd's iteration ends
// in a local optimum that depends on the start, and the group numbers follow the order of the
// starting rows.
TEST(Typologie, CountsMatchRsKmeansOnScaledProfiles) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(113);
  // The four active questions have 3 + 4 + 2 + 3 = 12 responses, which must equal pA; a fifth
  // question with 3 responses fills the pS columns.
  const std::vector<int> responses = {3, 4, 2, 3};
  const std::int32_t nA = 300, nS = 10;
  const std::int16_t pA = 12, pS = 3, k = 4;
  std::vector<std::int16_t> table((nA + nS) * (pA + pS), 0);
  for (std::int32_t i = 0; i < nA + nS; ++i) {
    int first = 0;
    const int kind = static_cast<int>(random() % 3);
    for (int q = 0; q < 5; ++q) {
      const int n = q < 4 ? responses[q] : 3;
      // About half the answers follow the individual's kind and the rest are drawn freely, so
      // there are groups to find. With one answer per question no active row sums to 0.
      const int answer =
          static_cast<int>((random() % 2 ? random() : static_cast<unsigned>(kind)) % n);
      table[i * (pA + pS) + first + answer] = 1;
      first += n;
    }
  }
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, kKmeans,
                                 IntText(std::vector<int>{0, nA, nS, pA, pS, k}) + IntText(table),
                                 expected, error))
      << error;
  std::vector<double> a, g;
  ASSERT_EQ(RunCounts(table, nA, nS, pA, pS, k, a, g), -1);
  std::vector<double> ours = a;
  ours.insert(ours.end(), g.begin(), g.end());
  ExpectNear(ours, expected, "count typology");
}

// A first header number of 1 makes the script standardise by the mean and standard deviation of
// the active individuals, with divisor nA and not nA - 1, and use plain instead of squared
// distances.
TEST(Typologie, NumericMatchesRsKmeansOnStandardisedData) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(114);
  std::normal_distribution<double> normal;
  const std::int32_t nA = 200, nS = 7;
  const std::int16_t pA = 4, pS = 2, k = 3;
  std::vector<double> table((nA + nS) * (pA + pS));
  for (std::int32_t i = 0; i < nA + nS; ++i) {
    // An individual is shifted by three standard deviations on the variables whose index modulo 3
    // equals its kind, for example kind 1 on variables 1 and 4.
    const int kind = static_cast<int>(random() % 3);
    for (int j = 0; j < pA + pS; ++j)
      table[i * (pA + pS) + j] = 50 * j + (j + 1) * (normal(random) + 3 * (kind == j % 3));
  }
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, kKmeans,
                                 IntText(std::vector<int>{1, nA, nS, pA, pS, k}) + Text(table),
                                 expected, error))
      << error;
  std::vector<double> c, a, g;
  ASSERT_EQ(RunNumeric(table, nA, nS, pA, pS, k, c, a, g), -1);
  std::vector<double> ours = a;
  ours.insert(ours.end(), g.begin(), g.end());
  // The centres come last because the script appends them after the groups, variable by variable.
  ours.insert(ours.end(), c.begin(), c.end());
  ExpectNear(ours, expected, "numeric typology");
}

// The same comparison at offsets on one column and on all; a spread of
// 1000 keeps 1e8 well posed.
TEST(Typologie, NumericMatchesRsKmeansAtOffsets) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(119);
  std::normal_distribution<double> normal;
  const std::int32_t nA = 200, nS = 7;
  const std::int16_t pA = 4, pS = 2, k = 3;
  std::vector<double> base((nA + nS) * (pA + pS));
  for (std::int32_t i = 0; i < nA + nS; ++i) {
    const int kind = static_cast<int>(random() % 3);
    for (int j = 0; j < pA + pS; ++j)
      base[i * (pA + pS) + j] = 1000 * (j + 1) * (normal(random) + 3 * (kind == j % 3));
  }
  for (const SOffset& o : OffsetCases()) {
    SCOPED_TRACE(Describe(o));
    std::vector<double> table = base;
    AddOffset(table, pA + pS, pA + pS, 0, o);
    std::vector<double> expected;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle(rscript, kKmeans,
                                   IntText(std::vector<int>{1, nA, nS, pA, pS, k}) + Text(table),
                                   expected, error))
        << error;
    std::vector<double> c, a, g;
    ASSERT_EQ(RunNumeric(table, nA, nS, pA, pS, k, c, a, g), -1);
    std::vector<double> ours = a;
    ours.insert(ours.end(), g.begin(), g.end());
    // Checked before the iterators below are formed, as they must not run past the end of
    // expected. Here 2 * 207 + 4 * 4 = 430 values precede 6 * 4 = 24 centres.
    ASSERT_EQ(ours.size() + c.size(), expected.size());
    ExpectNear(ours, std::vector<double>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(ours.size())),
               "numeric typology");
    // The centre table in the variables' units, each variable on its own
    // spread: an offset is no scale for a group mean's digits.
    for (std::size_t j = 0; j < static_cast<std::size_t>(pA + pS); ++j)
      for (std::size_t gr = 0; gr <= static_cast<std::size_t>(k); ++gr) {
        const double theirs = expected[ours.size() + j * (k + 1) + gr],
                     mine = c[j * (k + 1) + gr];
        // The allowance grows with the variable's spread: 5e-6 for the first variable and 3e-5 for
        // the sixth.
        EXPECT_LE(std::fabs(mine - theirs), 1e-9 * 1000 * (j + 1) * 5)
            << "centre of variable " << j << " group " << gr << ": " << mine << " vs " << theirs;
      }
  }
}

// Pins down the decision taken after a pass. For numeric data a criterion that is not above the
// previous one is enough from pass 1002 on, even if it is far from settled; counts have no such
// way out. A NaN needs an outcome of its own, because comparisons with it are false and it would
// never count as settled.
TEST(Typologie, WhenTheMovingCentresStop) {
  using detail::AfterPass;
  using detail::EPass;
  struct SCase {
    const char* name;
    std::int64_t pass;
    double criterion, previous;
    bool numeric;
    EPass expected;
  };
  const SCase cases[] = {
      {"settled within 1e-8", 7, 5 + 1e-9, 5, false, EPass::kSettled},
      {"still moving", 7, 5.1, 5, false, EPass::kGoOn},
      {"the first pass against 0", 1, 1e-9, 0, true, EPass::kSettled},
      {"numeric, pass 1001, falling", 1001, 4, 5, true, EPass::kGoOn},
      {"numeric, pass 1002, falling", 1002, 4, 5, true, EPass::kSettled},
      {"numeric, pass 1002, equal but far", 1500, 5, 5, true, EPass::kSettled},
      {"numeric, pass 1002, growing", 1002, 6, 5, true, EPass::kGoOn},
      {"counts never stop on a fall", 1002, 4, 5, false, EPass::kGoOn},
      {"past the bound", detail::kPassBound, 6, 5, true, EPass::kUnsettled},
      {"not a number", 3, std::nan(""), 5, false, EPass::kUnsettled},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(AfterPass(c.pass, c.criterion, c.previous, c.numeric), c.expected) << c.name;
}

}  // namespace
}  // namespace stx
