/*
 * Checks the typology engines against figures recomputed by hand, against their own other runs and
 * against scipy's kmeans2. A test builds synthetic rows, passes their raw pointer to an engine,
 * and reads back one result per row plus one per group. Group numbers in the rows start at 1,
 * while the groups vector starts at 0 and carries one more entry after the k groups, holding the
 * totals. Runs are repeatable for a given seed, and several tests lean on this by comparing two
 * runs directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/multivariate/MoteurTypologie.h"
#include "analysis/multivariate/tests/EngineData.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/study/Vecteur.h"
#include "platform/random/RandomSequence.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {
namespace {

using Rows = std::vector<CMoteurTypologie::SRowResult>;
using Groups = std::vector<CMoteurTypologie::SGroupResult>;

// The string tables are global to the process, so they are cleared and registered again before
// each test. The error text compared in one of the tests depends on this.
class Typology : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::strings::ClearTables();
    RegisterStudyStrings();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }
};

TEST_F(Typology, ChiSquareInertiasAreSizeTimesSquaredDistance) {
  const std::int32_t n = 60, Q = 3, A = 4, p = Q * A;
  auto t = enginetest::Disjunctive(3, n, Q, A);
  CMoteurTypologieKhi2 engine(n, 0, p, 0, t.data());
  Rows rows;
  Groups groups;
  ASSERT_TRUE(engine.Run(3, rows, groups, false, 7)) << engine.GetError();
  std::vector<std::int32_t> all(n);
  std::iota(all.begin(), all.end(), 0);
  // The column totals serve twice: as the overall centre and as the weights of the chi-square
  // distance.
  std::vector<double> c = enginetest::SumOfRows(t, p, all);
  double total = 0, within = 0;
  for (std::int32_t i = 0; i < n; ++i)
    total += enginetest::ChiSquare(c, enginetest::SumOfRows(t, p, {i}), c);
  for (std::int32_t g = 0; g < 3; ++g) {
    std::vector<std::int32_t> members;
    for (std::int32_t i = 0; i < n; ++i)
      if (rows[i].group == g + 1) members.push_back(i);
    // The centre of a group is given as the sum of its members' rows, the same form as the single
    // row it is compared with.
    std::vector<double> centre = enginetest::SumOfRows(t, p, members);
    double inertia = 0;
    for (std::int32_t i : members) {
      double d = enginetest::ChiSquare(centre, enginetest::SumOfRows(t, p, {i}), c);
      // The engine reports distances and inertias multiplied by 1000, hence the factor here and
      // below.
      EXPECT_NEAR(rows[i].distance, d * 1000, 1e-9);
      inertia += d;
    }
    EXPECT_EQ(groups[g].size, static_cast<double>(members.size()));
    EXPECT_NEAR(groups[g].inertia, inertia * 1000, 1e-9);
    // The explained share has a meaning for the whole partition only, so the group entries hold
    // the "don't know" value.
    EXPECT_EQ(groups[g].explained, kDontKnowValue);
    within += inertia;
  }
  // Entry 3 follows the three groups and describes the whole: total inertia, and the percentage of
  // it lying between groups. With a total of 10 and 4 left within the groups, explained is 100 *
  // (10 - 4) / 10 = 60.
  EXPECT_NEAR(groups[3].inertia, total * 1000, 1e-9);
  EXPECT_NEAR(groups[3].explained, 100 * (total - within) / total, 1e-9);
  EXPECT_GT(groups[3].explained, 0);
}

TEST_F(Typology, OneGroupConvergesAtOnceAndExplainsNothing) {
  // One group: its centre is the centre of gravity, both criteria are 0.
  const std::int32_t n = 30;
  auto t = enginetest::Disjunctive(5, n, 2, 3);
  CMoteurTypologieKhi2 khi2(n, 0, 6, 0, t.data());
  Rows rows;
  Groups groups;
  ASSERT_TRUE(khi2.Run(1, rows, groups, false, 0));
  EXPECT_FALSE(khi2.CapReached());
  // With k = 1 the totals are in entry 1. The inertia within the group equals the total, which
  // leaves 0 percent explained.
  EXPECT_NEAR(groups[1].explained, 0, 1e-9);
  auto m = enginetest::Blobs(5, n, 2, 2);
  CMoteurTypologieNumerique numeric(n, 0, 2, 0, m.data());
  ASSERT_TRUE(numeric.Run(1, rows, groups, true, 3));
  EXPECT_FALSE(numeric.CapReached());
  EXPECT_NEAR(groups[1].explained, 0, 1e-9);
}

TEST_F(Typology, IterationCapIsReported) {
  const std::int32_t n = 400;
  auto m = enginetest::Blobs(8, n, 3, 6);
  CMoteurTypologieNumerique engine(n, 0, 3, 0, m.data());
  // One iteration is not enough for six groups on this data. The second run on the same engine
  // shows that the flag belongs to the latest run and does not stick.
  engine.SetIterationCap(1);
  Rows rows;
  Groups groups;
  ASSERT_TRUE(engine.Run(6, rows, groups, false, 2));
  EXPECT_TRUE(engine.CapReached());
  engine.SetIterationCap(CMoteurTypologie::kDefaultIterationCap);
  ASSERT_TRUE(engine.Run(6, rows, groups, false, 2));
  EXPECT_FALSE(engine.CapReached());
}

TEST_F(Typology, TooFewDistinctRowsForTheSeeds) {
  // Four rows of two columns: three identical active rows (1, 2) and an illustrative row (5, 5).
  // Two groups need two distinct seeds among the active rows, so the different illustrative row
  // does not help.
  std::vector<double> m = {1, 2, 1, 2, 1, 2, 5, 5};
  CMoteurTypologieNumerique engine(3, 1, 2, 0, m.data());
  Rows rows;
  Groups groups;
  EXPECT_FALSE(engine.Run(2, rows, groups, false, 0));
  EXPECT_EQ(engine.GetError(), platform::strings::LoadString(63307));
  EXPECT_TRUE(rows.empty());
}

TEST_F(Typology, IllustrativeRowsCountInSizesNotInInertia) {
  const std::int32_t n = 50, m = 10;
  // Both engines read the same block, and the first n rows are the active ones of each. The same
  // seed must therefore lead to the same partition, with the m extra rows merely assigned to it.
  auto data = enginetest::Blobs(12, n + m, 2, 3);
  CMoteurTypologieNumerique withExtra(n, m, 2, 0, data.data());
  CMoteurTypologieNumerique alone(n, 0, 2, 0, data.data());
  Rows r1, r2;
  Groups g1, g2;
  ASSERT_TRUE(withExtra.Run(3, r1, g1, false, 4));
  ASSERT_TRUE(alone.Run(3, r2, g2, false, 4));
  ASSERT_EQ(r1.size(), static_cast<std::size_t>(n + m));
  double sizes = 0;
  for (int g = 0; g < 3; ++g) {
    sizes += g1[g].size;
    // Inertias agree with the run without extra rows, whereas sizes and percentages are taken over
    // n + m = 60 rows.
    EXPECT_NEAR(g1[g].inertia, g2[g].inertia, 1e-9);
    EXPECT_NEAR(g1[g].percent, g1[g].size * 100 / (n + m), 1e-12);
  }
  EXPECT_EQ(sizes, n + m);
  EXPECT_NEAR(g1[3].inertia, g2[3].inertia, 1e-9);
  EXPECT_EQ(g1[3].size, n + m);
}

TEST_F(Typology, StabilityKeepsTheBestSeed) {
  const std::int32_t n = 120;
  auto data = enginetest::Blobs(14, n, 2, 4);
  CMoteurTypologieNumerique engine(n, 0, 2, 0, data.data());
  Rows rows;
  Groups best;
  ASSERT_TRUE(engine.Run(4, rows, best, true, 5));
  double bestSingle = -1;
  // With stability on, the last argument is the highest seed to try: 5 stands for the six single
  // runs with seeds 0 to 5. Equality is exact because the winning run repeats the same arithmetic.
  for (int seed = 0; seed <= 5; ++seed) {
    Groups g;
    ASSERT_TRUE(engine.Run(4, rows, g, false, seed));
    bestSingle = std::max(bestSingle, g[4].explained);
  }
  EXPECT_EQ(best[4].explained, bestSingle);
}

TEST_F(Typology, NumericAgainstScipyKmeans2) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-scipy");
  // kmeans2 keeps an emptied cluster's centre where the engine sets it to 0:
  // seeds that empty a cluster are left out of the comparison.
  int compared = 0;
  // Both the data and the draw change with the seed. Up to twelve are tried, stopping once four
  // have been compared.
  for (std::uint32_t seed = 1; seed <= 12 && compared < 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::int32_t n = 300, p = 3, k = 4;
    auto data = enginetest::Blobs(20 + seed, n, p, k);
    // The seeds the engine draws: positions in the shrinking pool.
    std::vector<std::int32_t> pool(n), seeds;
    std::iota(pool.begin(), pool.end(), 0);
    CRandomSequence random(seed);
    while (static_cast<std::int32_t>(seeds.size()) < k) {
      // This must follow the engine's own draw step by step, or scipy would start from other
      // centres. With 300 rows left, a draw of 16000 gives 146.48, so position 146; a draw of
      // 32767 would give 300 and is brought back to 299.
      std::size_t at = std::min(static_cast<std::size_t>(static_cast<double>(random.Next()) * pool.size() / 32767),
                                pool.size() - 1);
      seeds.push_back(pool[at]);
      // Erasing keeps the order of the remaining rows and prevents a row from being drawn twice.
      pool.erase(pool.begin() + static_cast<long>(at));
    }
    // The first line holds k and then the 0-based seed rows, which the script takes as head[1:];
    // the data rows follow, one per line.
    std::string input = std::to_string(k);
    for (std::int32_t s : seeds) input += " " + std::to_string(s);
    input += "\n";
    for (std::int32_t i = 0; i < n; ++i) {
      for (std::int32_t j = 0; j < p; ++j) input += nuvtest::ExactText(data[i * p + j]) + " ";
      input += "\n";
    }
    // The script standardises the columns with numpy's default population deviation, starts from
    // the seed rows as centres, and adds 1 to the labels to match the engine's numbering. An
    // emptied cluster raises ClusterError and prints a single -1.
    const std::string script =
        "import sys, numpy as np\nfrom scipy.cluster.vq import kmeans2\n"
        "lines = open(sys.argv[1]).read().split('\\n')\nhead = [int(v) for v in lines[0].split()]\n"
        "x = np.array([[float(v) for v in l.split()] for l in lines[1:] if l.strip()])\n"
        "z = (x - x.mean(axis=0)) / x.std(axis=0)\n"
        "from scipy.cluster.vq import ClusterError\n"
        "try:\n  _, labels = kmeans2(z, z[head[1:]].copy(), iter=200, minit='matrix', missing='raise')\n"
        "  print(*[int(v) + 1 for v in labels])\n"
        "except ClusterError:\n  print(-1)\n";
    std::vector<double> out;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle(py, script, input, out, error)) << error;
    // A lone -1 cannot be mistaken for labels, since those start at 1 and there are n of them.
    if (out.size() == 1 && out[0] == -1) continue;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(n));
    ++compared;
    CMoteurTypologieNumerique engine(n, 0, p, 0, data.data());
    Rows rows;
    Groups groups;
    ASSERT_TRUE(engine.Run(k, rows, groups, false, static_cast<std::int32_t>(seed)));
    for (std::int32_t i = 0; i < n; ++i) EXPECT_EQ(rows[i].group, out[i]) << "row " << i;
  }
  // Guards against a test that passes because nearly all seeds were left out.
  EXPECT_GE(compared, 2);
}

}  // namespace
}  // namespace zizuzoz
