#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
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

// FactoMineR's CA of one or more tables, each preceded by nA nS pA pS k.
constexpr const char* kFactoMineRCa = R"(
suppressMessages(library(FactoMineR))
a <- as.numeric(scan(commandArgs(TRUE)[1], quiet = TRUE))
tt <- function(x) if (is.null(x)) NULL else t(x)
at <- 1
while (at <= length(a)) {
  nA <- a[at]; nS <- a[at + 1]; pA <- a[at + 2]; pS <- a[at + 3]; k <- a[at + 4]
  size <- (nA + nS) * (pA + pS)
  m <- as.data.frame(matrix(a[(at + 5):(at + 4 + size)], ncol = pA + pS, byrow = TRUE))
  at <- at + 5 + size
  res <- CA(m, row.sup = if (nS > 0) (nA + 1):(nA + nS), col.sup = if (pS > 0) (pA + 1):(pA + pS),
            ncp = k, graph = FALSE)
  out <- c(res$eig[1:k, 1], t(res$row$coord), tt(res$row.sup$coord), t(res$col$coord),
           tt(res$col.sup$coord), t(res$row$cos2), tt(res$row.sup$cos2), t(res$col$cos2),
           tt(res$col.sup$cos2), t(res$row$contrib), t(res$col$contrib))
  cat(formatC(out, digits = 17, format = "g"), sep = "\n")
}
)";

// Our results against FactoMineR's, each axis up to the sign its row
// coordinates fix.
void ExpectSameAsFactoMineR(const SCaResults& r, const std::vector<double>& expected,
                            std::int64_t nA, std::int64_t nS, std::int64_t pA, std::int64_t pS,
                            std::int64_t k, std::int64_t valueStride, std::size_t* from = nullptr,
                            double tolerance = 1e-9) {
  std::size_t at = from ? *from : 0;
  const std::size_t size =
      static_cast<std::size_t>(k + 2 * (nA + nS) * k + 2 * (pA + pS) * k + nA * k + pA * k);
  ASSERT_LE(at + size, expected.size());
  auto next = [&](std::int64_t count) {
    std::vector<double> part(expected.begin() + static_cast<std::ptrdiff_t>(at),
                             expected.begin() + static_cast<std::ptrdiff_t>(at) + count);
    at += count;
    for (double& x : part) x = std::isnan(x) ? 0 : x;
    return part;
  };
  std::vector<double> eig = next(k), f = next((nA + nS) * k), g = next((pA + pS) * k),
                      qf = next((nA + nS) * k), qg = next((pA + pS) * k), cf = next(nA * k),
                      cg = next(pA * k);
  if (from)
    *from = at;
  else
    EXPECT_EQ(at, expected.size());
  for (std::int64_t a = 0; a < k; ++a)
    EXPECT_TRUE(NearOnScale(r.values[a * valueStride], eig[a], LargestMagnitude(eig), tolerance))
        << "eigenvalue " << a;
  std::vector<double> ours = r.f, cols = r.g;
  for (std::int64_t a = 0; a < k; ++a)
    if ((ours[a] < 0) != (f[a] < 0))
      for (double* v : {ours.data(), cols.data()}) {
        const std::int64_t rows = v == ours.data() ? nA + nS : pA + pS;
        for (std::int64_t i = 0; i < rows; ++i) v[i * k + a] = -v[i * k + a];
      }
  // Each axis on its own scale.
  auto expectAxes = [&](const std::vector<double>& mine, const std::vector<double>& theirs,
                        const char* what) {
    ASSERT_EQ(mine.size(), theirs.size()) << what;
    for (std::int64_t a = 0; a < k; ++a) {
      const double scale = LargestMagnitude(theirs, k, a);
      for (std::size_t i = a; i < mine.size(); i += k)
        EXPECT_TRUE(NearOnScale(mine[i], theirs[i], scale, tolerance))
            << what << " " << i / k << " axis " << a << ": " << mine[i] << " vs " << theirs[i];
    }
  };
  expectAxes(ours, f, "row coordinates");
  expectAxes(cols, g, "column coordinates");
  for (auto* v : {&qf, &qg})
    for (double& x : *v) x *= 100;
  ExpectNear(r.qf, qf, "row qualities", tolerance);
  ExpectNear(r.qg, qg, "column qualities", tolerance);
  ExpectNear(r.cf, cf, "row contributions", tolerance);
  ExpectNear(r.cg, cg, "column contributions", tolerance);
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

// Scales and offsets (on one column, on all) of a real table against
// FactoMineR in one run. An offset on every column makes the association
// weak, where FactoMineR projects supplementary rows through uncentred
// profiles and loses their digits: those tables have none. At 1e8 on every
// column (an association of 2e-7) FactoMineR's own qualities are 3e-8 away
// from a 50-digit computation of the table (ours 1e-13): that table is left
// to the closed forms of weak tables below; on one column its supplementary
// rows are 1e-8 away (ours 1e-15), and that table compares to 1e-8.
TEST(Afc, MatchesFactoMineRAtScalesAndOffsets) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(116);
  const std::int16_t nA = 8, nS = 2, pA = 6, pS = 2, k = 4;
  struct SCase {
    std::string name;
    std::vector<double> table;
    std::int16_t nS, pS;
    double tolerance = 1e-9;
  };
  std::vector<double> base((nA + nS) * (pA + pS));
  for (std::size_t i = 0; i < base.size(); ++i)
    base[i] = static_cast<double>(random() % 40) + static_cast<double>(i % (pA + pS));
  std::vector<SCase> cases;
  for (const double scale : {1e-6, 1e6}) {
    std::vector<double> t = base;
    for (double& x : t) x *= scale;
    cases.push_back({"scale " + nuvtest::ExactText(scale), t, nS, pS});
  }
  for (const SOffset& o : OffsetCases()) {
    std::vector<double> t = base;
    AddOffset(t, pA + pS, pA + pS, 2, o);
    if (!o.all) {
      cases.push_back({Describe(o), t, nS, pS, o.offset < 1e8 ? 1e-9 : 1e-8});
      continue;
    }
    if (o.offset >= 1e8) continue;
    std::vector<double> active;
    for (std::int64_t i = 0; i < nA; ++i)
      for (std::int64_t j = 0; j < pA; ++j) active.push_back(t[i * (pA + pS) + j]);
    cases.push_back({Describe(o), active, 0, 0});
  }
  std::string input;
  for (const SCase& c : cases)
    input += IntText(std::vector<int>{nA, c.nS, pA, c.pS, k}) + Text(c.table);
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, kFactoMineRCa, input, expected, error)) << error;
  std::size_t at = 0;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SCaResults r;
    ASSERT_EQ(RunAfc(c.table, nA, c.nS, pA, c.pS, k, r), -1);
    ExpectSameAsFactoMineR(r, expected, nA, c.nS, pA, c.pS, k, pA + 1, &at, c.tolerance);
  }
  EXPECT_EQ(at, expected.size());
}

// x(i, j) = K u(i) v(j) + a(i) b(j) with Σa = Σb = 0 keeps the margins of
// K u vᵀ and is of rank one beside independence, of strength 1 / K: with
// p = u / Σu, q = v / Σv, α = a / u, β = b / v, A = Σ p α² and B = Σ q β²,
// the one eigenvalue is AB / K², the rows lie at α √B / K and the columns
// at β √A / K (one sign for both), every row's and column's quality is 100
// and the contributions are p α² / A and q β² / B.
struct SRankOne {
  std::vector<double> u, v, a, b;
  double K;
  std::vector<double> Table() const {
    std::vector<double> x;
    for (std::size_t i = 0; i < u.size(); ++i)
      for (std::size_t j = 0; j < v.size(); ++j) x.push_back(K * u[i] * v[j] + a[i] * b[j]);
    return x;
  }
};

void ExpectClosedForm(const SRankOne& t, const SCaResults& r, std::size_t valueStride) {
  const std::size_t n = t.u.size(), p = t.v.size();
  double su = 0, sv = 0, A = 0, B = 0;
  for (double x : t.u) su += x;
  for (double x : t.v) sv += x;
  for (std::size_t i = 0; i < n; ++i) A += t.u[i] / su * (t.a[i] / t.u[i]) * (t.a[i] / t.u[i]);
  for (std::size_t j = 0; j < p; ++j) B += t.v[j] / sv * (t.b[j] / t.v[j]) * (t.b[j] / t.v[j]);
  const double lambda = A * B / (t.K * t.K), tolerance = 1e-8;
  EXPECT_NEAR(r.values[0], lambda, tolerance * lambda) << "eigenvalue";
  for (std::size_t a = 1; a < p - 1; ++a)
    EXPECT_LE(std::fabs(r.values[a * valueStride]), tolerance * lambda) << "eigenvalue " << a;
  const double sign = (r.f[0] < 0) == (t.a[0] < 0) ? 1 : -1;
  double fScale = 0, gScale = 0;
  for (std::size_t i = 0; i < n; ++i) fScale = std::max(fScale, std::fabs(t.a[i] / t.u[i]) * std::sqrt(B) / t.K);
  for (std::size_t j = 0; j < p; ++j) gScale = std::max(gScale, std::fabs(t.b[j] / t.v[j]) * std::sqrt(A) / t.K);
  for (std::size_t i = 0; i < n; ++i) {
    const double alpha = t.a[i] / t.u[i];
    EXPECT_NEAR(sign * r.f[i], alpha * std::sqrt(B) / t.K, tolerance * fScale) << "row " << i;
    EXPECT_NEAR(r.cf[i], t.u[i] / su * alpha * alpha / A * 100, tolerance * 100) << "row " << i;
    if (alpha != 0) EXPECT_NEAR(r.qf[i], 100, tolerance * 100) << "row " << i;
  }
  for (std::size_t j = 0; j < p; ++j) {
    const double beta = t.b[j] / t.v[j];
    EXPECT_NEAR(sign * r.g[j], beta * std::sqrt(A) / t.K, tolerance * gScale) << "column " << j;
    EXPECT_NEAR(r.cg[j], t.v[j] / sv * beta * beta / B * 100, tolerance * 100) << "column " << j;
    EXPECT_NEAR(r.qg[j], 100, tolerance * 100) << "column " << j;
  }
}

// Associations of 1e-6 and 1e-8, exact in doubles: eigenvalues 3e-12 and
// 3e-16.
TEST(Afc, WeakRankOneTablesAgreeWithTheirClosedForms) {
  for (const double K : {1e6, 1e8}) {
    SCOPED_TRACE(K);
    const SRankOne t{{1, 2, 3, 1, 2}, {2, 1, 3, 2}, {1, -2, 2, 3, -4}, {1, -1, 2, -2}, K};
    SCaResults r;
    ASSERT_EQ(RunAfc(t.Table(), 5, 0, 4, 0, 1, r), -1);
    ExpectClosedForm(t, r, 5);
  }
}

// In 16-bit counts the strength is 1 / 8000 and a thousand rows at the
// average profile weaken it further: eigenvalue 1.4e-11 beside the trivial 1.
TEST(Afcd, WeakRankOneTableAgreesWithItsClosedForm) {
  SRankOne t{{}, {3, 1, 2, 4}, {}, {1, -1, 2, -2}, 8000};
  for (int i = 0; i < 1002; ++i) {
    t.u.push_back(1);
    t.a.push_back(i == 0 ? 1 : i == 1 ? -1 : 0);
  }
  std::vector<std::int16_t> counts;
  for (double x : t.Table()) counts.push_back(static_cast<std::int16_t>(x));
  SCaResults r;
  ASSERT_EQ(RunAfcd(counts, 1002, 0, 4, 0, 1, r), -1);
  ExpectClosedForm(t, r, 5);
}

// Counts with an offset of 1e4 (16-bit counts hold no more) on one column
// and on all (a weak association, so no supplementary rows or columns, as
// for the real table), against FactoMineR's CA of the same table.
TEST(Afcd, MatchesFactoMineRAtAnOffset) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::mt19937 random(117);
  const std::int32_t nA = 30, nS = 3;
  const std::int16_t pA = 6, pS = 2, k = 3;
  std::vector<double> base((nA + nS) * (pA + pS));
  for (double& x : base) x = static_cast<double>(random() % 30);
  struct SCase {
    std::string name;
    std::vector<std::int16_t> table;
    std::int32_t nS;
    std::int16_t pS;
  };
  std::vector<SCase> cases;
  for (const bool all : {false, true}) {
    std::vector<double> t = base;
    AddOffset(t, pA + pS, pA + pS, 1, {1e4, all});
    std::vector<std::int16_t> counts;
    for (std::int64_t i = 0; i < (all ? nA : nA + nS); ++i)
      for (std::int64_t j = 0; j < (all ? pA : pA + pS); ++j)
        counts.push_back(static_cast<std::int16_t>(t[i * (pA + pS) + j]));
    cases.push_back({Describe({1e4, all}), counts, all ? 0 : nS,
                     static_cast<std::int16_t>(all ? 0 : pS)});
  }
  std::string input;
  for (const SCase& c : cases)
    input += IntText(std::vector<int>{nA, c.nS, pA, c.pS, k}) + IntText(c.table);
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript, kFactoMineRCa, input, expected, error)) << error;
  std::size_t at = 0;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SCaResults r;
    ASSERT_EQ(RunAfcd(c.table, nA, c.nS, pA, c.pS, k, r), -1);
    ExpectSameAsFactoMineR(r, expected, nA, c.nS, pA, c.pS, k, pA + 1, &at);
  }
  EXPECT_EQ(at, expected.size());
}

}  // namespace
}  // namespace stx
