// The long runs of the classification and typology engines: what they tell
// their progress, and a cancel at any step leaving no results.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/multivariate/MoteurClassification.h"
#include "analysis/multivariate/MoteurTypologie.h"
#include "analysis/multivariate/MoteursFactoriels.h"
#include "analysis/multivariate/RunProgress.h"
#include "platform/random/RandomSequence.h"

namespace zizuzoz {
namespace {

// Records the shares told and answers false from call `stopAt` on (never when negative).
class CStopper : public IRunProgress {
 public:
  explicit CStopper(int stopAt) : m_stopAt(stopAt) {}
  bool Continue(double done) override {
    shares.push_back(done);
    return m_stopAt < 0 || static_cast<int>(shares.size()) <= m_stopAt;
  }
  std::vector<double> shares;

 private:
  int m_stopAt;
};

std::vector<double> GroupedRows(std::uint32_t seed, int n, int p) {
  CRandomSequence random(seed);
  std::vector<double> m(static_cast<std::size_t>(n) * p);
  for (int i = 0; i < n; ++i) {
    const int group = random.NextBelow(4);
    for (int j = 0; j < p; ++j) m[static_cast<std::size_t>(i) * p + j] = group * (j + 2) + random.NextUnit();
  }
  return m;
}

void ExpectRising(const std::vector<double>& shares) {
  for (std::size_t i = 0; i < shares.size(); ++i) {
    EXPECT_GE(shares[i], 0);
    EXPECT_LE(shares[i], 1);
    if (i > 0) EXPECT_GE(shares[i], shares[i - 1]) << i;
  }
}

TEST(RunProgress, ClassificationCancelledAtAnyStepLeavesNoMerges) {
  const int n = 60, p = 3;
  const std::vector<double> data = GroupedRows(71, n, p);
  CStopper whole(-1);
  CMoteurClassificationNumerique full(n, p, 0, data.data());
  full.SetProgress(&whole);
  ASSERT_TRUE(full.Run(false, 0, 0));
  EXPECT_FALSE(full.Cancelled());
  EXPECT_EQ(full.GetMerges().size(), static_cast<std::size_t>(n - 1));
  // A row of distances, then a merge, per call: the first half, then the second.
  ASSERT_EQ(whole.shares.size(), static_cast<std::size_t>(n + n - 1));
  ExpectRising(whole.shares);
  EXPECT_LT(whole.shares[n - 1], 0.5 + 1e-12);
  for (int stop : {0, 1, n / 2, n, n + 20, 2 * n - 2}) {
    SCOPED_TRACE("stopped after " + std::to_string(stop));
    CStopper stopper(stop);
    CMoteurClassificationNumerique engine(n, p, 0, data.data());
    engine.SetProgress(&stopper);
    EXPECT_FALSE(engine.Run(false, 0, 0));
    EXPECT_TRUE(engine.Cancelled());
    EXPECT_TRUE(engine.GetError().empty());
    EXPECT_TRUE(engine.GetMerges().empty());
    EXPECT_TRUE(engine.GetShares().empty());
    EXPECT_EQ(stopper.shares.size(), static_cast<std::size_t>(stop + 1));
  }
  // The same engine runs again to the end once nobody stops it.
  CStopper none(-1);
  CMoteurClassificationNumerique again(n, p, 0, data.data());
  CStopper first(3);
  again.SetProgress(&first);
  EXPECT_FALSE(again.Run(false, 0, 0));
  again.SetProgress(&none);
  ASSERT_TRUE(again.Run(false, 0, 0));
  EXPECT_EQ(again.GetMerges(), full.GetMerges());
}

TEST(RunProgress, TypologyCancelledBetweenIterations) {
  const int n = 400, p = 4;
  const std::vector<double> data = GroupedRows(73, n, p);
  for (bool stability : {false, true}) {
    SCOPED_TRACE(stability ? "stability" : "one run");
    CStopper whole(-1);
    CMoteurTypologieNumerique full(n, 0, p, 0, data.data());
    full.SetProgress(&whole);
    std::vector<CMoteurTypologie::SRowResult> rows;
    std::vector<CMoteurTypologie::SGroupResult> groups;
    ASSERT_TRUE(full.Run(4, rows, groups, stability, 3));
    ASSERT_FALSE(whole.shares.empty());
    ExpectRising(whole.shares);
    CStopper stopper(0);
    CMoteurTypologieNumerique engine(n, 0, p, 0, data.data());
    engine.SetProgress(&stopper);
    EXPECT_FALSE(engine.Run(4, rows, groups, stability, 3));
    EXPECT_TRUE(engine.Cancelled());
    EXPECT_TRUE(engine.GetError().empty());
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(groups.empty());
  }
}

}  // namespace
}  // namespace zizuzoz

namespace zizuzoz {
namespace {

// The factorial engines: a stop while the matrix is built or while it is
// diagonalised ends the run with Cancelled(); a later run goes to the end.
TEST(RunProgress, FactorialRunsCancelledWhileBuildingOrDiagonalising) {
  const int n = 2000, p = 30;
  const std::vector<double> data = GroupedRows(79, n, p);
  std::vector<std::uint8_t> table(static_cast<std::size_t>(n) * 12, 0);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) table[static_cast<std::size_t>(i) * 12 + k * 4 + (i * (k + 1) + i / 7) % 4] = 1;
  CStopper count(-1);
  CAcp whole(n, 0, p, 0, data.data());
  whole.SetProgress(&count);
  ASSERT_TRUE(whole.Run());
  ExpectRising(count.shares);
  ASSERT_GT(count.shares.size(), 8u);
  const std::size_t building = static_cast<std::size_t>((n + 255) / 256);
  for (std::size_t stop : {std::size_t{0}, building - 1, building, count.shares.size() - 1}) {
    SCOPED_TRACE("stopped after " + std::to_string(stop));
    CStopper stopper(static_cast<int>(stop));
    CAcp acp(n, 0, p, 0, data.data());
    acp.SetProgress(&stopper);
    EXPECT_FALSE(acp.Run());
    EXPECT_TRUE(acp.Cancelled());
    acp.SetProgress(nullptr);
    ASSERT_TRUE(acp.Run());
    EXPECT_FALSE(acp.Cancelled());
    EXPECT_EQ(acp.GetDiagonal(), whole.GetDiagonal());
  }
  CStopper stopper(0);
  CAfcd mca(n, 0, 12, 0, table.data());
  mca.SetProgress(&stopper);
  EXPECT_FALSE(mca.Run());
  EXPECT_TRUE(mca.Cancelled());
}

}  // namespace
}  // namespace zizuzoz
