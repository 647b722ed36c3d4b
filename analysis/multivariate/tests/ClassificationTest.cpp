/*
 * Runs the ascending classification engines for numeric and 0/1 tables and checks their merges,
 * shares and distances against hand-worked cases, a direct recount, scipy and stored digests. A
 * merge (a, b) puts element b into a, and a keeps the group's name from then on, so a test can
 * rebuild the partition after step k by replaying the first k + 1 pairs in order. Shares are the
 * percentage of the starting inertia still between groups after each merge. A run starts either
 * from single rows or from the groups of a typology.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/multivariate/MoteurClassification.h"
#include "analysis/multivariate/tests/EngineData.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/study/StudyStrings.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {
namespace {

using Merges = std::vector<std::pair<std::int32_t, std::int32_t>>;

class Classification : public ::testing::Test {
 protected:
  // Error texts are compared with the string table, so each test starts from the study strings
  // alone, in English, whatever ran before it.
  void SetUp() override {
    platform::strings::ClearTables();
    RegisterStudyStrings();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }
};

TEST_F(Classification, DistanceTriangleUnranksEveryPosition) {
  CMatriceDistances m;
  m.Allocate(7);
  std::int64_t position = 0;
  // Seven elements give 21 pairs, numbered row by row: (0, 1) to (0, 6) take positions 0 to 5,
  // then (1, 2) takes 6. Position and Unrank must be exact inverses over that order.
  for (std::int32_t a = 0; a < 7; ++a)
    for (std::int32_t b = a + 1; b < 7; ++b, ++position) {
      EXPECT_EQ(m.Position(a, b), position);
      EXPECT_EQ(m.Unrank(position), std::make_pair(a, b));
    }
}

TEST_F(Classification, TiedPairsMergeInOnePass) {
  struct Case {
    std::vector<double> values;
    Merges merges;
  } cases[] = {
      {{0, 1, 10, 11}, {{0, 1}, {2, 3}, {0, 2}}},
      // (0, 1) and (1, 2) tie: 1 is absorbed by the first, so the second is skipped.
      {{0, 1, 2}, {{0, 1}, {0, 2}}},
      // Identical interviews merge first, at distance 0.
      {{5, 3, 5, 9}, {{0, 2}, {0, 1}, {0, 3}}},
  };
  // In the last case the twins at 5 merge first; their centre stays at 5, which is 2 from row 1
  // and 4 from row 3, so row 1 joins before row 3.
  for (const Case& c : cases) {
    CMoteurClassificationNumerique engine(static_cast<std::int32_t>(c.values.size()), 1, 0, c.values.data());
    ASSERT_TRUE(engine.Run(false, 0, 0)) << engine.GetError();
    EXPECT_EQ(engine.GetMerges(), c.merges);
    EXPECT_EQ(engine.GetShares().size(), c.values.size() - 1);
    // The last merge leaves one group, centred on the overall mean, so nothing remains between
    // groups.
    EXPECT_NEAR(engine.GetShares().back(), 0, 1e-9);
  }
}

TEST_F(Classification, AllIdenticalInterviewsStoreZeroShares) {
  std::vector<double> values = {2, 7, 2, 7, 2, 7};
  CMoteurClassificationNumerique engine(3, 2, 0, values.data());
  // The total inertia is 0 here, so a plain percentage would be 0 / 0. Comparing with exact zeros
  // also rules out a NaN, which equals nothing.
  ASSERT_TRUE(engine.Run(false, 0, 0));
  EXPECT_EQ(engine.GetShares(), (std::vector<double>{0, 0}));
  EXPECT_EQ(engine.GetTotalInertia(), 0);
}

// Shares from the partition after each merge, counted directly.
std::vector<double> DirectChiSquareShares(const std::vector<std::uint8_t>& t, std::int32_t n, std::int32_t p,
                                          const Merges& merges) {
  std::vector<std::vector<std::int32_t>> members(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) members[i] = {i};
  std::vector<std::int32_t> all(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) all[i] = i;
  std::vector<double> c = enginetest::SumOfRows(t, p, all);
  // Each group counts its size times its squared distance to the overall profile. The column sums
  // serve both as that profile and as unscaled weights; the missing scale factor is the same in
  // every term and cancels when divided by the total.
  auto between = [&] {
    double b = 0;
    for (const auto& m : members)
      if (!m.empty()) b += m.size() * enginetest::ChiSquare(enginetest::SumOfRows(t, p, m), c, c);
    return b;
  };
  // Taken before any merge, while each row is its own group, so it stands for 100 percent.
  double total = between();
  std::vector<double> shares;
  for (auto [a, b] : merges) {
    members[a].insert(members[a].end(), members[b].begin(), members[b].end());
    // An emptied list is skipped by the sum above, so the absorbed element is not counted twice.
    members[b].clear();
    shares.push_back(100 * between() / total);
  }
  return shares;
}

TEST_F(Classification, ChiSquareSharesUseSizeTimesSquaredDistance) {
  const std::int32_t n = 40, p = 9;
  auto t = enginetest::Disjunctive(17, n, 3, 3);
  CMoteurClassificationKhi2 engine(n, p, 0, t.data());
  ASSERT_TRUE(engine.Run(false, 0, 0)) << engine.GetError();
  ASSERT_EQ(engine.GetMerges().size(), static_cast<std::size_t>(n - 1));
  auto expected = DirectChiSquareShares(t, n, p, engine.GetMerges());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(engine.GetShares()[i], std::max(expected[i], 0.0), 1e-7) << "merge " << i;
  EXPECT_NEAR(engine.GetShares().back(), 0, 1e-7);
  // The lower element of a pair survives, so row 0 is never absorbed and ends up holding all rows.
  EXPECT_EQ(engine.GetSizes()[0], n);
}

TEST_F(Classification, StartFromATypology) {
  const std::int32_t n = 60, p = 9;
  auto t = enginetest::Disjunctive(23, n, 3, 3);
  CMoteurClassificationKhi2 engine(n, p, 0, t.data());
  ASSERT_TRUE(engine.Run(true, 6, 2)) << engine.GetError();
  EXPECT_EQ(engine.GetElementCount(), 6);
  ASSERT_EQ(engine.GetStartGroups().size(), 6u);
  std::vector<std::int32_t> counted;
  for (const auto& g : engine.GetStartGroups()) counted.insert(counted.end(), g.begin(), g.end());
  EXPECT_EQ(counted.size(), static_cast<std::size_t>(n));
  // Grouping 60 rows into 6 has already lost some inertia inside the groups, so the share before
  // the first merge lies strictly between the two limits.
  EXPECT_GT(engine.GetStartShare(), 0);
  EXPECT_LT(engine.GetStartShare(), 100);
  EXPECT_EQ(engine.GetShares().size(), 5u);
  EXPECT_NEAR(engine.GetShares().back(), 0, 1e-7);
  // Fewer distinct rows than groups: the typology's seed message.
  std::vector<std::uint8_t> same = {1, 0, 1, 0, 1, 0};
  CMoteurClassificationKhi2 few(3, 2, 0, same.data());
  EXPECT_FALSE(few.Run(true, 2, 0));
  EXPECT_EQ(few.GetError(), platform::strings::LoadString(63307));
}

TEST_F(Classification, NumericMergesAgainstScipyCentroidLinkage) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-scipy");
  for (std::uint32_t seed : {3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::int32_t n = 80, p = 3;
    auto data = enginetest::Blobs(seed, n, p, 5);
    std::string input;
    for (std::int32_t i = 0; i < n; ++i) {
      for (std::int32_t j = 0; j < p; ++j) input += nuvtest::ExactText(data[i * p + j]) + " ";
      input += "\n";
    }
    // numpy's std divides by n by default, so the distances agree only if the engine standardises
    // with the population deviation too.
    const std::string script =
        "import sys, numpy as np\nfrom scipy.cluster.hierarchy import linkage\n"
        "x = np.loadtxt(sys.argv[1])\nz = (x - x.mean(axis=0)) / x.std(axis=0)\n"
        "for a, b, d, s in linkage(z, method='centroid'):\n  print(int(a), int(b), repr(float(d)))\n";
    std::vector<double> out;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle(py, script, input, out, error)) << error;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(3 * (n - 1)));
    CMoteurClassificationNumerique engine(n, p, 0, data.data());
    ASSERT_TRUE(engine.Run(false, 0, 0));
    // scipy names a merged cluster n + step; the engine keeps its lower element.
    std::map<std::int32_t, std::set<std::int32_t>> scipyClusters;
    for (std::int32_t i = 0; i < n; ++i) scipyClusters[i] = {i};
    std::vector<std::set<std::int32_t>> engineGroups(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) engineGroups[i] = {i};
    for (std::int32_t step = 0; step < n - 1; ++step) {
      // References into a std::map survive later insertions, so adding the merged cluster below
      // leaves both operands valid.
      auto& left = scipyClusters[static_cast<std::int32_t>(out[3 * step])];
      auto& right = scipyClusters[static_cast<std::int32_t>(out[3 * step + 1])];
      std::set<std::int32_t> merged = left;
      merged.insert(right.begin(), right.end());
      scipyClusters[n + step] = merged;
      auto [a, b] = engine.GetMerges()[step];
      engineGroups[a].insert(engineGroups[b].begin(), engineGroups[b].end());
      engineGroups[b].clear();
      // Comparing members instead of labels makes the two naming schemes irrelevant.
      EXPECT_EQ(engineGroups[a], merged) << "step " << step;
      EXPECT_NEAR(engine.GetMergeDistances()[step], out[3 * step + 2], 1e-9) << "step " << step;
    }
  }
}

// Everything a numeric run gives, bit for bit, folded into one number: the
// values below were taken before the distances were computed in batches, so
// any change of the arithmetic or of the merge order shows.
std::uint64_t RunDigest(const CMoteurClassificationNumerique& engine) {
  std::uint64_t h = 1469598103934665603ull;
  // Feeds the eight bytes in, lowest first; the multiplication after each one makes the result
  // depend on their order as well as their values.
  const auto add = [&h](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  };
  // Copies the bit pattern, so a change in the last bit of a double alters the digest, where a
  // tolerance would hide it.
  const auto bits = [](double d) {
    std::uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
  };
  // The pair is packed with a in the high 32 bits and b in the low ones. Adding, dropping or
  // reordering any field from here on changes the digests expected below.
  for (auto [a, b] : engine.GetMerges())
    add(static_cast<std::uint64_t>(a) << 32 | static_cast<std::uint32_t>(b));
  for (double d : engine.GetMergeDistances()) add(bits(d));
  for (double s : engine.GetShares()) add(bits(s));
  for (std::int32_t s : engine.GetSizes()) add(static_cast<std::uint32_t>(s));
  add(bits(engine.GetTotalInertia()));
  add(bits(engine.GetStartShare()));
  return h;
}

TEST_F(Classification, NumericRunsKeepEveryMergeAndDistance) {
  // Seven active numerics (one constant, so of deviation 0) and two more
  // columns the rows carry; copies and rounded values give ties and zeros.
  const std::int32_t n = 400, p = 7, q = 2;
  auto data = enginetest::Blobs(11, n, p + q, 6);
  for (std::int32_t i = 0; i < n; ++i) {
    data[static_cast<std::size_t>(i) * (p + q) + 3] = 5;
    if (i % 7 == 0)
      data[static_cast<std::size_t>(i) * (p + q) + 1] = std::round(data[i * (p + q) + 1]);
  }
  // Rows 0, 37, up to 370 overwrite their successors, giving eleven pairs at distance 0. This
  // comes after the column edits, so both rows of a pair match in all nine columns.
  for (std::int32_t i = 0; i + 1 < n; i += 37)
    std::copy_n(data.begin() + i * (p + q), p + q, data.begin() + (i + 1) * (p + q));
  const struct {
    bool typology;
    std::int32_t groups;
    std::uint64_t digest;
  } cases[] = {{false, 0, 0xb92fc5e2073c9d33ull}, {true, 60, 0xce64ddc20639ef3full}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typology ? "from a typology" : "from the rows");
    CMoteurClassificationNumerique engine(n, p, q, data.data());
    ASSERT_TRUE(engine.Run(c.typology, c.groups, 5));
    // That is 399 merges from the rows and 59 from the typology.
    ASSERT_EQ(engine.GetMerges().size(), static_cast<std::size_t>((c.typology ? c.groups : n) - 1));
    EXPECT_EQ(RunDigest(engine), c.digest) << std::hex << RunDigest(engine);
  }
}

}  // namespace
}  // namespace zizuzoz
