/*
 * Checks weighted counts of coded responses, for one question and for two crossed, where each
 * individual has a fixed number of slots per question. Small worked cases settle how empty,
 * excluded, repeated and out-of-range codes count, and what happens when arrays are too small. A
 * seeded run then compares both counts with a plain Python loop over the same data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/multivariate/tests/Oracle.h"
#include "platform/memory/GlobalMemory.h"
#include "stats/Counts.h"

namespace stx {
namespace {

using namespace platform::memory;

template <class T>
HGLOBAL Block(const std::vector<T>& values) {
  // The spare byte keeps the size above zero for an empty vector. It cannot hold another value, so
  // overstated counts still meet a block that is too short.
  HGLOBAL h = GlobalAlloc(GHND, values.size() * sizeof(T) + 1);
  std::memcpy(GlobalLock(h), values.data(), values.size() * sizeof(T));
  GlobalUnlock(h);
  return h;
}

struct SCrossCase {
  const char* name;
  std::vector<double> weights;
  std::vector<std::int16_t> a, b;  // two slots each
  std::vector<std::int16_t> excludedB;
  // Rows follow A and columns follow B, margins last: response 0 to A with response 1 to B lands
  // in table[1].
  std::vector<double> table;  // 3 x 3: responses 0 and 1 of each, margins
  double total;
};

TEST(Counts, CrossTableEdgeCases) {
  // An individual counts only if a valid response remains for both questions. In the third case
  // weight 5 enters both rows of A, yet the B margin and the total take it once, giving 5 and not
  // 10.
  const SCrossCase cases[] = {
      {"empty and excluded slots add nothing",
       {2, 3},
       {0, -2, -2, -2},
       {1, -2, 0, -2},
       {0, 0},
       {0, 2, 2, 0, 0, 0, 0, 2, 2},
       2},
      {"B all excluded: no margin", {2}, {0, 1}, {1, -2}, {0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"two responses to A, one to B",
       {5},
       {0, 1},
       {1, -2},
       {0, 0},
       {0, 5, 5, 0, 5, 5, 0, 5, 5},
       5},
      {"codes out of range count nowhere",
       {4},
       {7, -1},
       {0, 32000},
       {0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       0},
  };
  for (const SCrossCase& c : cases) {
    const std::int32_t n = static_cast<std::int32_t>(c.weights.size());
    HGLOBAL w = Block(c.weights), a = Block(c.a), b = Block(c.b);
    std::vector<std::int16_t> excludedA = {0, 0};
    // Starting from -1 shows that cells with no count are really set to 0.
    std::vector<double> table(9, -1);
    double total = -1;
    STXTcModaliteModalite(w, n, a, 2, excludedA, 2, b, 2, c.excludedB, 2, &total, table);
    EXPECT_EQ(table, c.table) << c.name;
    EXPECT_EQ(total, c.total) << c.name;
    GlobalFree(w), GlobalFree(a), GlobalFree(b);
  }
}

TEST(Counts, FlatCountEdgeCases) {
  // Individual 0 gives response 1 twice, 1 only empty or excluded slots, 2 a
  // code past the responses.
  HGLOBAL w = Block(std::vector<double>{1.5, 2, 4}),
          x = Block(std::vector<std::int16_t>{1, 1, -2, 2, 9, -2});
  std::vector<std::int16_t> excluded = {0, 0, 1};
  std::vector<double> counts(3, -1);
  double total = -1;
  STXTriPlat(w, x, 3, 3, excluded, 2, &total, counts);
  // Response 1 was given twice, so it gets 1.5 + 1.5 = 3, while the total counts the individual
  // once.
  EXPECT_EQ(counts, (std::vector<double>{0, 3, 0}));
  EXPECT_EQ(total, 1.5);
  // Arrays or blocks smaller than the counts claim: nothing read or written.
  std::vector<double> small(2, -1);
  // In turn: two cells for three responses, four individuals where the blocks hold three, and five
  // slots where they hold two.
  STXTriPlat(w, x, 3, 3, excluded, 2, &total, small);
  STXTriPlat(w, x, 4, 3, excluded, 2, &total, counts);
  STXTriPlat(w, x, 3, 3, excluded, 5, &total, counts);
  EXPECT_EQ(small, (std::vector<double>{-1, -1}));
  EXPECT_EQ(counts, (std::vector<double>{0, 3, 0}));
  GlobalFree(w), GlobalFree(x);
}

// The reading order must match how the test builds input, and the printing order how it builds
// got. Any nonzero flag excludes a response.
constexpr const char* kLoop = R"(
import sys
v = [float(t) for t in open(sys.argv[1]).read().split()]
n, RA, RB, mA, mB = (int(t) for t in v[:5]); v = v[5:]
w = v[:n]; v = v[n:]
A = [int(t) for t in v[:n * mA]]; v = v[n * mA:]
B = [int(t) for t in v[:n * mB]]; v = v[n * mB:]
exA = [int(t) for t in v[:RA]]; exB = [int(t) for t in v[RA:RA + RB]]
flat = [0.0] * RA; flatTotal = 0.0
cross = [[0.0] * (RB + 1) for _ in range(RA + 1)]; total = 0.0
for i in range(n):
    a = [c for c in A[i * mA:(i + 1) * mA] if 0 <= c < RA and exA[c] == 0]
    b = [c for c in B[i * mB:(i + 1) * mB] if 0 <= c < RB and exB[c] == 0]
    for c in a: flat[c] += w[i]
    if a: flatTotal += w[i]
    if a and b:
        for x in a:
            for y in b: cross[x][y] += w[i]
        for x in a: cross[x][RB] += w[i]
        for y in b: cross[RA][y] += w[i]
        total += w[i]
cross[RA][RB] = total
print(' '.join(repr(x) for x in flat + [flatTotal] + [c for row in cross for c in row] + [total]))
)";

TEST(Counts, MatchAPlainLoopInPython) {
  const std::string python = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(python, "python3 with numpy and scipy");
  std::mt19937 random(116);
  const std::int32_t n = 2000;
  const std::int16_t RA = 7, RB = 5, mA = 3, mB = 2;
  std::vector<double> w(n);
  std::vector<std::int16_t> a(n * mA), b(n * mB), exA(RA), exB(RB);
  for (double& x : w) x = (random() % 1000) / 7.0;
  // Valid codes are 0 to 6 for A and 0 to 4 for B, so both draws also go below and above the
  // range.
  for (auto& c : a) c = static_cast<std::int16_t>(static_cast<int>(random() % 11) - 2);  // -2 to 8
  for (auto& c : b) c = static_cast<std::int16_t>(static_cast<int>(random() % 9) - 3);   // -3 to 5
  // The flags are -1 here and 1 for B, since either sign must exclude.
  for (auto& e : exA) e = random() % 4 == 0 ? -1 : 0;
  for (auto& e : exB) e = random() % 4 == 0 ? 1 : 0;
  std::string input = std::to_string(n) + ' ' + std::to_string(RA) + ' ' + std::to_string(RB) +
                      ' ' + std::to_string(mA) + ' ' + std::to_string(mB) + '\n';
  for (double x : w) input += nuvtest::ExactText(x) + ' ';
  for (auto c : a) input += std::to_string(c) + ' ';
  for (auto c : b) input += std::to_string(c) + ' ';
  for (auto e : exA) input += std::to_string(e) + ' ';
  for (auto e : exB) input += std::to_string(e) + ' ';
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(python, kLoop, input, expected, error)) << error;
  // With these sizes, 7 + 1 + 8 * 6 + 1 = 57 values.
  ASSERT_EQ(expected.size(), std::size_t(RA + 1 + (RA + 1) * (RB + 1) + 1));
  HGLOBAL hw = Block(w), ha = Block(a), hb = Block(b);
  std::vector<double> flat(RA), cross((RA + 1) * (RB + 1));
  double flatTotal = 0, total = 0;
  STXTriPlat(hw, ha, n, RA, exA, mA, &flatTotal, flat);
  STXTcModaliteModalite(hw, n, ha, RA, exA, mA, hb, RB, exB, mB, &total, cross);
  std::vector<double> got = flat;
  got.push_back(flatTotal);
  got.insert(got.end(), cross.begin(), cross.end());
  got.push_back(total);
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], 1e-9 * (1 + std::abs(expected[i])));
  GlobalFree(hw), GlobalFree(ha), GlobalFree(hb);
}

}  // namespace
}  // namespace stx
