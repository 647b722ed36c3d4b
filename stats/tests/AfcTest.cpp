#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/Afc.h"
#include "stats/tests/StatsTestData.h"

namespace stx {
namespace {

using namespace stx::testing;

struct SCaResults {
  std::vector<double> values, f, g, qf, qg, cf, cg;
};

std::int16_t RunAfc(const std::vector<double>& table, std::int16_t nA, std::int16_t nS,
                    std::int16_t pA, std::int16_t pS, std::int16_t k, SCaResults& out) {
  HGLOBAL x = Block(table), s = 0, u = 0, e = 0, f = 0, g = 0, qf = 0, qg = 0, cf = 0, cg = 0;
  std::int16_t ok = AFCTrouverValeurPropre(nA, nS, pA, pS, x, &s, &u, &e);
  if (ok) {
    ok = AFCCalculerCoordonnees(nA, nS, pA, pS, k, x, 0, u, e, &f, &g, &qf, &qg, &cf, &cg);
    out.values = Take(e);
    Take(s), Take(u);
  }
  if (ok) {
    out.f = Take(f), out.g = Take(g), out.qf = Take(qf), out.qg = Take(qg), out.cf = Take(cf),
    out.cg = Take(cg);
  }
  Take(x);
  return ok;
}

std::int16_t RunAfcd(const std::vector<std::int16_t>& table, std::int32_t nA, std::int32_t nS,
                     std::int16_t pA, std::int16_t pS, std::int16_t k, SCaResults& out,
                     std::vector<double>* phiOut = nullptr) {
  HGLOBAL x = Block(table), s = 0, phi = 0, e = 0, f = 0, g = 0, qf = 0, qg = 0, cf = 0, cg = 0;
  std::int16_t ok = AFCDTrouverValeurPropre(nA, nS, pA, pS, x, &s, &phi, &e);
  if (ok) {
    if (phiOut) *phiOut = Peek(phi);
    ok = AFCDCalculerCoordonnees(nA, nS, pA, pS, k, x, phi, e, &f, &g, &qf, &qg, &cf, &cg);
    out.values = Take(e);
    Take(s), Take(phi);
  }
  if (ok) {
    out.f = Take(f), out.g = Take(g), out.qf = Take(qf), out.qg = Take(qg), out.cf = Take(cf),
    out.cg = Take(cg);
  }
  Take(x);
  return ok;
}

TEST(Afc, EdgeCases) {
  SCaResults r;
  // [[10, 0], [0, 10]] and a supplementary row of zeros.
  ASSERT_EQ(RunAfc({10, 0, 0, 10, 0, 0}, 2, 1, 2, 0, 1, r), -1);
  EXPECT_NEAR(r.values[0], 1, 1e-12);
  EXPECT_NEAR(r.values[3], 0, 1e-12);
  EXPECT_NEAR(std::fabs(r.f[0]), 1, 1e-12);
  EXPECT_NEAR(r.f[0], -r.f[1], 1e-12);
  EXPECT_NEAR(r.qf[0], 100, 1e-9);
  EXPECT_EQ(r.f[2], 0);
  EXPECT_EQ(r.qf[2], 0);
  EXPECT_NEAR(r.cf[0] + r.cf[1], 100, 1e-9);
  // Independence: eigenvalues 0. An active column of zeros has nothing.
  ASSERT_EQ(RunAfc({1, 2, 0, 2, 4, 0, 3, 6, 0}, 3, 0, 3, 0, 2, r), -1);
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(r.values[a * 4], 0, 1e-12);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r.g[2 * 2 + i], 0);
    EXPECT_EQ(r.qg[2 * 2 + i], 0);
    EXPECT_EQ(r.cg[2 * 2 + i], 0);
  }
  // A weakly associated table: every element of S is far below 1e-5, and
  // the decomposition is still exact to the scale of S (one rotation and an
  // absolute stop would leave residuals of the eigenvalues' own size).
  {
    std::mt19937 random(5);
    std::vector<double> weak(5 * 4);
    for (double& x : weak)
      x = 1000 * (1 + 1e-4 * (static_cast<double>(random() % 2001) / 1000 - 1));
    HGLOBAL x = Block(weak), s = 0, u = 0, e = 0;
    ASSERT_EQ(AFCTrouverValeurPropre(5, 0, 4, 0, x, &s, &u, &e), -1);
    std::vector<double> S = Take(s), U = Take(u), E = Take(e);
    Take(x);
    double largest = 0;
    for (double v : S) largest = std::max(largest, std::fabs(v));
    ASSERT_LT(largest, 1e-6);
    ASSERT_GT(E[0], 1e-12);
    for (int a = 0; a < 4; ++a)
      for (int i = 0; i < 4; ++i) {
        double su = 0;
        for (int j = 0; j < 4; ++j) su += S[i * 4 + j] * U[j * 4 + a];
        EXPECT_NEAR(su, E[a * 5] * U[i * 4 + a], 1e-12 * largest) << "axis " << a;
      }
  }

  struct SCase {
    const char* name;
    std::vector<double> table;
    std::int16_t nA, pA, k;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SCase cases[] = {
      {"a zero total", {0, 0, 0, 0}, 2, 2, 1},        {"a negative count", {1, -2, 3, 4}, 2, 2, 1},
      {"not a number", {1, nan, 3, 4}, 2, 2, 1},      {"k of 0", {1, 2, 3, 4}, 2, 2, 0},
      {"k past the axes", {1, 2, 3, 4}, 2, 2, 3},     {"no active row", {1, 2, 3, 4}, 0, 2, 1},
      {"rows past the block", {1, 2, 3, 4}, 3, 2, 1},
  };
  for (const SCase& c : cases) EXPECT_EQ(RunAfc(c.table, c.nA, 0, c.pA, 0, c.k, r), 0) << c.name;
  EXPECT_EQ(platform::memory::LiveBlocks(), 0u);
}

TEST(Afcd, EdgeCases) {
  SCaResults r;
  std::vector<double> phi;
  // Two questions of two responses, the four combinations once each; a third
  // response never given, a supplementary individual with no response.
  const std::vector<std::int16_t> four = {1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1,
                                          0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(RunAfcd(four, 4, 1, 5, 0, 2, r, &phi), -1);
  EXPECT_NEAR(r.values[0], 0.5, 1e-12);
  EXPECT_NEAR(r.values[6], 0.5, 1e-12);
  EXPECT_NEAR(r.values[12], 0, 1e-12);
  EXPECT_NEAR(r.values[18], 0, 1e-12);
  for (int a = 0; a < 4; ++a) EXPECT_EQ(phi[4 * 5 + a], 0);
  for (int a = 0; a < 2; ++a) {
    EXPECT_EQ(r.g[4 * 2 + a], 0);
    EXPECT_EQ(r.cg[4 * 2 + a], 0);
    EXPECT_EQ(r.f[4 * 2 + a], 0);
    EXPECT_EQ(r.qf[4 * 2 + a], 0);
  }
  struct SCase {
    const char* name;
    std::vector<std::int16_t> table;
    std::int32_t nA;
    std::int16_t pA, k;
  };
  const SCase cases[] = {
      {"no response at all", {0, 0, 0, 0}, 2, 2, 1},
      {"a negative count", {1, 0, -1, 1}, 2, 2, 1},
      {"k past the non-trivial axes", {1, 0, 0, 1}, 2, 2, 2},
      {"k of 0", {1, 0, 0, 1}, 2, 2, 0},
      {"rows past the block", {1, 0, 0, 1}, 3, 2, 1},
  };
  for (const SCase& c : cases) EXPECT_EQ(RunAfcd(c.table, c.nA, 0, c.pA, 0, c.k, r), 0) << c.name;
  EXPECT_EQ(platform::memory::LiveBlocks(), 0u);
}

constexpr const char* kFactoMineRCa = R"(
suppressMessages(library(FactoMineR))
a <- as.numeric(scan(commandArgs(TRUE)[1], quiet = TRUE))
nA <- a[1]; nS <- a[2]; pA <- a[3]; pS <- a[4]; k <- a[5]
m <- as.data.frame(matrix(a[-(1:5)], ncol = pA + pS, byrow = TRUE))
res <- CA(m, row.sup = (nA + 1):(nA + nS), col.sup = (pA + 1):(pA + pS), ncp = k, graph = FALSE)
out <- c(res$eig[1:k, 1], t(res$row$coord), t(res$row.sup$coord), t(res$col$coord), t(res$col.sup$coord),
         t(res$row$cos2), t(res$row.sup$cos2), t(res$col$cos2), t(res$col.sup$cos2), t(res$row$contrib),
         t(res$col$contrib))
cat(formatC(out, digits = 17, format = "g"), sep = "\n")
)";

// Our results against FactoMineR's, each axis up to the sign its row
// coordinates fix.
void ExpectSameAsFactoMineR(const SCaResults& r, const std::vector<double>& expected,
                            std::int64_t nA, std::int64_t nS, std::int64_t pA, std::int64_t pS,
                            std::int64_t k, std::int64_t valueStride) {
  std::size_t at = 0;
  auto next = [&](std::int64_t count) {
    std::vector<double> part(expected.begin() + at, expected.begin() + at + count);
    at += count;
    for (double& x : part) x = std::isnan(x) ? 0 : x;
    return part;
  };
  std::vector<double> eig = next(k), f = next((nA + nS) * k), g = next((pA + pS) * k),
                      qf = next((nA + nS) * k), qg = next((pA + pS) * k), cf = next(nA * k),
                      cg = next(pA * k);
  ASSERT_EQ(at, expected.size());
  for (std::int64_t a = 0; a < k; ++a)
    EXPECT_TRUE(Near(r.values[a * valueStride], eig[a])) << "eigenvalue " << a;
  std::vector<double> ours = r.f, cols = r.g;
  for (std::int64_t a = 0; a < k; ++a)
    if ((ours[a] < 0) != (f[a] < 0))
      for (double* v : {ours.data(), cols.data()}) {
        const std::int64_t rows = v == ours.data() ? nA + nS : pA + pS;
        for (std::int64_t i = 0; i < rows; ++i) v[i * k + a] = -v[i * k + a];
      }
  ExpectNear(ours, f, "row coordinates");
  ExpectNear(cols, g, "column coordinates");
  for (auto* v : {&qf, &qg})
    for (double& x : *v) x *= 100;
  ExpectNear(r.qf, qf, "row qualities");
  ExpectNear(r.qg, qg, "column qualities");
  ExpectNear(r.cf, cf, "row contributions");
  ExpectNear(r.cg, cg, "column contributions");
}

TEST(Afc, MatchesFactoMineR) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(110);
  const std::int16_t nA = 8, nS = 2, pA = 6, pS = 2, k = 4;
  std::vector<double> table((nA + nS) * (pA + pS));
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<double>(random() % 40) + (i % 7 == 0 ? 0.5 : 0) +
               static_cast<double>(i % (pA + pS));
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, kFactoMineRCa,
                                 IntText(std::vector<int>{nA, nS, pA, pS, k}) + Text(table),
                                 expected, error))
      << error;
  SCaResults r;
  ASSERT_EQ(RunAfc(table, nA, nS, pA, pS, k, r), -1);
  ExpectSameAsFactoMineR(r, expected, nA, nS, pA, pS, k, pA + 1);
}

TEST(Afcd, MatchesFactoMineRsCaOfTheDisjunctiveTable) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(111);
  // Four active questions (3, 4, 2 and 3 responses) and a supplementary one (3).
  const std::vector<int> responses = {3, 4, 2, 3, 3};
  const std::int32_t nA = 60, nS = 5;
  const std::int16_t pA = 12, pS = 3, k = 3;
  std::vector<std::int16_t> table((nA + nS) * (pA + pS), 0);
  for (std::int32_t i = 0; i < nA + nS; ++i) {
    int first = 0, previous = 0;
    for (int q : responses) {
      // Answers lean on the previous question's, so the axes separate.
      const int answer =
          static_cast<int>((random() % 3 == 0 ? random() : static_cast<unsigned>(previous)) % q);
      table[i * (pA + pS) + first + answer] = 1;
      previous = answer;
      first += q;
    }
  }
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, kFactoMineRCa,
                                 IntText(std::vector<int>{nA, nS, pA, pS, k}) + IntText(table),
                                 expected, error))
      << error;
  SCaResults r;
  ASSERT_EQ(RunAfcd(table, nA, nS, pA, pS, k, r), -1);
  ExpectSameAsFactoMineR(r, expected, nA, nS, pA, pS, k, pA + 1);
}

}  // namespace
}  // namespace stx
