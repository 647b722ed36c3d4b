/*
 * Runs the principal component analysis on small tables with known answers, on arguments it must
 * refuse, and against FactoMineR. ACPConstruireMatrice prepares the table, ACPTrouverValeurPropre
 * finds the eigenvalues and vectors, and ACPCalculerCoordonnees needs both of these for its
 * figures. Success is -1; a refusal is 0 and leaves the output handles at 0. Data travels in
 * global blocks: Block makes one, Peek reads it, and Take reads and frees it. The two edge-case
 * tests end by checking that no block is left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/Acp.h"
#include "stats/tests/StatsTestData.h"

namespace stx {
namespace {

using namespace stx::testing;

// One call of ACPConstruireMatrice with what it must give back. In status, 0 marks an active row,
// 1 a supplementary one and 2 a row to leave out.
struct SPrepareCase {
  const char* name;
  std::vector<double> raw;  // 2 columns
  std::vector<std::int16_t> status;
  // drop removes the rows that hold kManquant, drop2 those that hold kManquant2. At 0 the marker
  // is replaced by the column's mean over the active rows.
  std::int16_t drop, drop2;
  std::int16_t result;
  // Active rows come first, then supplementary ones. Rows removed for a marker still count in the
  // size of the blocks and leave zeros at the end, so nA + nS, not the block size, tells how many
  // rows are filled.
  std::vector<double> prepared;
  std::vector<std::int32_t> rows;
  std::int32_t nA, nS;
};

// In the second case the active rows are 0, 1 and 2. The first column's mean is (1 + 3) / 2 = 2
// and the second's (4 + 6) / 2 = 5. Row 4, supplementary and made of two markers, becomes 2, 5
// without taking part in the means.
TEST(Acp, PreparationEdgeCases) {
  const double M = kManquant, M2 = kManquant2;
  const SPrepareCase cases[] = {
      {"status 2 is left out",
       {1, 2, 3, 4, 5, 6, 100, 100, 7, 8},
       {0, 0, 0, 2, 1},
       0,
       0,
       -1,
       {1, 2, 3, 4, 5, 6, 7, 8},
       {0, 1, 2, 4},
       3,
       1},
      {"markers become active means",
       {1, M, 3, 4, M2, 6, 9, 10, M, M2},
       {0, 0, 0, 2, 1},
       0,
       0,
       -1,
       {1, 5, 3, 4, 2, 6, 2, 5},
       {0, 1, 2, 4},
       3,
       1},
      {"a marker in the last column drops the row",
       {1, 2, 3, 4, 5, 6, 7, M, 9, 10},
       {0, 0, 0, 0, 0},
       1,
       0,
       -1,
       {1, 2, 3, 4, 5, 6, 9, 10, 0, 0},
       {0, 1, 2, 4, 0},
       4,
       0},
      {"two active rows are too few", {1, 2, 3, 4, 5, M2}, {0, 0, 0}, 0, 1, 0, {}, {}, -7, -7},
      {"a column without a valid value", {M, 2, M, 4, M, 6}, {0, 0, 0}, 0, 0, 0, {}, {}, -7, -7},
      {"not a number", {1, 2, std::nan(""), 4, 5, 6}, {0, 0, 0}, 0, 0, 0, {}, {}, -7, -7},
  };
  for (const SPrepareCase& c : cases) {
    HGLOBAL raw = Block(c.raw), status = Block(c.status), prepared = 0, rows = 0;
    // The cases that fail expect -7 again, which shows that a refusal leaves the counts untouched.
    std::int32_t nA = -7, nS = -7;
    const std::int32_t n = static_cast<std::int32_t>(c.status.size());
    EXPECT_EQ(ACPConstruireMatrice(raw, n, 2, status, c.drop, c.drop2, &prepared, &rows, &nA, &nS),
              c.result)
        << c.name;
    EXPECT_EQ(nA, c.nA) << c.name;
    EXPECT_EQ(nS, c.nS) << c.name;
    if (c.result) {
      EXPECT_EQ(Take(prepared), c.prepared) << c.name;
      EXPECT_EQ(Take<std::int32_t>(rows), c.rows) << c.name;
    } else {
      EXPECT_EQ(prepared, 0u) << c.name;
      EXPECT_EQ(rows, 0u) << c.name;
    }
    Take(raw), Take(status);
  }
  EXPECT_EQ(platform::memory::LiveBlocks(), 0u);
}

TEST(Acp, EdgeCases) {
  // Two perfectly correlated variables: eigenvalues 2 and 0. The
  // supplementary row at the active means has coordinates and qualities 0.
  HGLOBAL t = Block(std::vector<double>{1, 2, 2, 4, 3, 6, 4, 8, 2.5, 5}), r = 0, u = 0, e = 0,
          m = 0;
  ASSERT_EQ(ACPTrouverValeurPropre(2, 0, 4, 1, t, &r, &u, &e, &m), -1);
  // The eigenvalues are on the diagonal of a 2 x 2 matrix, at indexes 0 and 3. Peek keeps the
  // block, which the next call needs.
  std::vector<double> values = Peek(e);
  EXPECT_NEAR(values[0], 2, 1e-12);
  EXPECT_NEAR(values[3], 0, 1e-12);
  EXPECT_EQ(Take(m), (std::vector<double>{2.5, 5}));
  HGLOBAL f = 0, q = 0, c = 0, g = 0;
  ASSERT_EQ(ACPCalculerCoordonnees(2, 0, 4, 1, 2, t, 0, u, e, &f, &q, &c, &g), -1);
  std::vector<double> coords = Take(f), qualities = Take(q);
  // Five rows of two axes: index 8 is the fifth row, the supplementary one. It lies at the centre,
  // so its quality would be 0 divided by 0; the expected answer is 0.
  EXPECT_EQ(coords[8], 0);
  EXPECT_EQ(qualities[8], 0);
  EXPECT_EQ(qualities[9], 0);
  // The second axis has eigenvalue 0 (or a rounding of it): contributions 0.
  std::vector<double> contributions = Take(c);
  // Rounding may leave the second eigenvalue slightly above 0, and its contributions are then not
  // checked. Only the four active rows have contributions.
  if (values[3] <= 0)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(contributions[i * 2 + 1], 0);
  Take(g), Take(r);

  // Hostile arguments: nothing out.
  struct SCase {
    const char* name;
    std::int16_t pA, k;
    std::int32_t nA;
  };
  // Each case spoils one argument of a call that is otherwise valid. In the last, 9 + 1 rows of 2
  // columns need 20 values while the block holds 10.
  for (const SCase& k : {SCase{"no active row", 2, 1, 0}, SCase{"no active variable", 0, 1, 4},
                         SCase{"k of 0", 2, 0, 4}, SCase{"k past the axes", 2, 3, 4},
                         SCase{"rows past the block", 2, 1, 9}}) {
    HGLOBAL f2 = 0, q2 = 0, c2 = 0, g2 = 0;
    EXPECT_EQ(ACPCalculerCoordonnees(k.pA, 0, k.nA, 1, k.k, t, 0, u, e, &f2, &q2, &c2, &g2), 0)
        << k.name;
    EXPECT_EQ(f2 | q2 | c2 | g2, 0u) << k.name;
    HGLOBAL r2 = 0, u2 = 0, e2 = 0, m2 = 0;
    // ACPTrouverValeurPropre takes no k, so it would accept the two cases where only k is wrong.
    if (k.k == 1)
      EXPECT_EQ(ACPTrouverValeurPropre(k.pA, 0, k.nA, 1, t, &r2, &u2, &e2, &m2), 0) << k.name;
    EXPECT_EQ(r2 | u2 | e2 | m2, 0u) << k.name;
  }
  Take(t), Take(u), Take(e);
  // A single infinite value makes the whole table refused.
  HGLOBAL bad = Block(std::vector<double>{1, 2, std::numeric_limits<double>::infinity(), 4, 3, 6}),
          r3 = 0, u3 = 0, e3 = 0, m3 = 0;
  EXPECT_EQ(ACPTrouverValeurPropre(2, 0, 3, 0, bad, &r3, &u3, &e3, &m3), 0);
  EXPECT_EQ(Take(bad)[0], 1);  // the table is left as it was
  EXPECT_EQ(platform::memory::LiveBlocks(), 0u);
}

// FactoMineR's PCA of several tables in one run: each table is preceded by
// nA nS pA pS k, and its figures follow one another in the output.
constexpr const char* kFactoMineRPca = R"(
suppressMessages(library(FactoMineR))
a <- as.numeric(scan(commandArgs(TRUE)[1], quiet = TRUE))
at <- 1
while (at <= length(a)) {
  nA <- a[at]; nS <- a[at + 1]; pA <- a[at + 2]; pS <- a[at + 3]; k <- a[at + 4]
  size <- (nA + nS) * (pA + pS)
  m <- matrix(a[(at + 5):(at + 4 + size)], ncol = pA + pS, byrow = TRUE)
  at <- at + 5 + size
  res <- PCA(m, ind.sup = (nA + 1):(nA + nS), quanti.sup = (pA + 1):(pA + pS), ncp = k, graph = FALSE)
  out <- c(res$eig[1:pA, 1], t(res$ind$coord), t(res$ind$cos2), t(res$ind$contrib), t(res$ind.sup$coord),
           t(res$ind.sup$cos2), t(res$var$coord), t(res$quanti.sup$coord))
  cat(formatC(out, digits = 17, format = "g"), sep = "\n")
}
)";

// The table is stored row by row, active rows before supplementary ones and active columns before
// supplementary ones.
struct SPcaCase {
  std::string name;
  std::vector<double> table;
};

// Ours against FactoMineR's figures from `at` on, each axis up to the sign
// of the individuals' coordinates.
void ExpectAsFactoMineR(const std::vector<double>& table, std::int32_t nA, std::int32_t nS,
                        std::int16_t pA, std::int16_t pS, std::int16_t k,
                        const std::vector<double>& expected, std::size_t& at) {
  HGLOBAL t = Block(table), r = 0, u = 0, e = 0, m = 0, f = 0, q = 0, ct = 0, g = 0;
  ASSERT_EQ(ACPTrouverValeurPropre(pA, pS, nA, nS, t, &r, &u, &e, &m), -1);
  ASSERT_EQ(ACPCalculerCoordonnees(pA, pS, nA, nS, k, t, 0, u, e, &f, &q, &ct, &g), -1);
  std::vector<double> values = Take(e), coords = Take(f), qualities = Take(q),
                      contributions = Take(ct), variables = Take(g);
  Take(t), Take(r), Take(u), Take(m);
  // Cuts the next figures from the R output and moves at, which belongs to the caller, so the next
  // table starts where this one ends.
  auto next = [&](std::size_t count) {
    std::vector<double> part(expected.begin() + static_cast<std::ptrdiff_t>(at),
                             expected.begin() + static_cast<std::ptrdiff_t>(at + count));
    at += count;
    return part;
  };
  // Checked before anything is cut, so that next cannot read past the end. With 40 and 4 rows, 5
  // and 2 columns and 4 axes, a table takes 5 + 128 * 4 + 7 * 4 = 545 figures.
  ASSERT_LE(at + pA + std::size_t(3 * nA + 2 * nS) * k + std::size_t(pA + pS) * k, expected.size());
  std::vector<double> eig = next(pA);
  for (int a = 0; a < pA; ++a)
    EXPECT_TRUE(NearOnScale(values[a * (pA + 1)], eig[a], LargestMagnitude(eig)))
        << "eigenvalue " << a;
  // The order follows the script's output. Declarators are initialised from left to right, so each
  // call to next gets its own part; reordering them would mix up the figures.
  std::vector<double> indCoord = next(nA * k), indCos2 = next(nA * k), indContrib = next(nA * k),
                      supCoord = next(nS * k), supCos2 = next(nS * k), varCoord = next(pA * k),
                      supVar = next(pS * k);
  std::vector<double> ours(coords.begin(), coords.begin() + nA * k);
  ExpectColumnsUpToSign(ours, k, indCoord, k, nA, k, "individuals");
  ExpectNear(
      std::vector<double>(qualities.begin(), qualities.begin() + nA * k),
      [&] {
        for (double& x : indCos2) x *= 100;
        return indCos2;
      }(),
      "qualities");
  ExpectNear(contributions, indContrib, "contributions");
  ExpectColumnsUpToSign(std::vector<double>(coords.begin() + nA * k, coords.end()), k, supCoord, k,
                        nS, k, "supplementary individuals");
  // FactoMineR gives cos2 as a fraction, ours is a percentage. Contributions are percentages on
  // both sides and are not scaled.
  for (double& x : supCos2) x *= 100;
  ExpectNear(std::vector<double>(qualities.begin() + nA * k, qualities.end()), supCos2,
             "supplementary qualities");
  // Signs follow the individuals' axes: the variables' must agree with them.
  std::vector<double> allVar = varCoord;
  allVar.insert(allVar.end(), supVar.begin(), supVar.end());
  // An eigenvector's sign is arbitrary. For each axis the first individual decides: when its
  // coordinate has opposite signs in the two results, all our variables are flipped on that axis.
  // A variable whose sign disagrees with the individuals still fails.
  std::vector<double> signed_ = variables;
  for (int a = 0; a < k; ++a) {
    const double s = (coords[a] < 0) == (indCoord[a] < 0) ? 1 : -1;
    for (int j = 0; j < pA + pS; ++j) signed_[j * k + a] *= s;
  }
  ExpectNear(signed_, allVar, "variables");
}

// Scales, and offsets on one column or on all. At 1e8 a double holds only
// 8 digits of a spread of 1, and a mean one unit in the last place apart
// moves a quality near the centre by 1e-9: a spread of 1000 keeps the
// problem well posed.
TEST(Acp, MatchesFactoMineR) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  // The fixed seed gives the same tables on each run with the same library. They are drawn from
  // one generator, so adding or moving a case changes the data of those after it.
  std::mt19937 random(109);
  std::normal_distribution<double> normal;
  const std::int32_t nA = 40, nS = 4;
  const std::int16_t pA = 5, pS = 2, k = 4;
  const std::int64_t c = pA + pS;
  // Two factors shared by the columns make them correlated, and noise that grows with the column
  // number keeps them from being exact combinations of each other. The term 10 * j gives each
  // column another mean.
  auto table = [&](double scale) {
    std::vector<double> t((nA + nS) * c);
    for (std::int32_t r = 0; r < nA + nS; ++r) {
      const double f1 = normal(random), f2 = normal(random);
      for (std::int64_t j = 0; j < c; ++j)
        t[r * c + j] =
            scale * ((j + 1) * f1 + (j % 3) * f2 + normal(random) * (1 + 0.3 * j) + 10 * j);
    }
    return t;
  };
  std::vector<SPcaCase> cases;
  for (const double scale : {1.0, 1e-6, 1e7}) cases.push_back({"scale " + nuvtest::ExactText(scale), table(scale)});
  for (const SOffset& o : OffsetCases()) {
    std::vector<double> t = table(1000);
    AddOffset(t, c, c, 1, o);
    cases.push_back({Describe(o), t});
  }
  std::string input;
  // Each table is preceded by the five numbers the script reads to know its shape.
  for (const SPcaCase& one : cases)
    input += IntText(std::vector<int>{nA, nS, pA, pS, k}) + Text(one.table);
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, kFactoMineRPca, input, expected, error)) << error;
  std::size_t at = 0;
  for (const SPcaCase& one : cases) {
    SCOPED_TRACE(one.name);
    ExpectAsFactoMineR(one.table, nA, nS, pA, pS, k, expected, at);
  }
  // Figures left over would mean that the script and the reading above disagree about the layout.
  EXPECT_EQ(at, expected.size());
}

}  // namespace
}  // namespace stx
