/*
 * Checks a quicksort of doubles, alone or with weights that follow their keys, through global
 * memory handles, a std::vector and raw pointers. Hand-worked cases pin the odd results for zeros
 * and not-a-numbers, and a Python replay of the same scheme supplies the expected order for 3000
 * seeded vectors. Block copies values into a handle, the sort works in place, and Read copies them
 * back and frees the handle, so a handle is read once, last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/multivariate/tests/Oracle.h"
#include "platform/memory/GlobalMemory.h"
#include "stats/Sorts.h"

namespace stx {
namespace {

using namespace platform::memory;

// The 8 spare bytes keep the request above zero for an empty vector. They also leave room for one
// more double, so a count must exceed the values by at least two to pass the block's end.
HGLOBAL Block(const std::vector<double>& values) {
  HGLOBAL h = GlobalAlloc(GHND, values.size() * sizeof(double) + 8);
  std::memcpy(GlobalLock(h), values.data(), values.size() * sizeof(double));
  GlobalUnlock(h);
  return h;
}

// Frees the handle as well, so it must not be used afterwards. The caller's n has to fit the
// block, since nothing here compares it with the size.
std::vector<double> Read(HGLOBAL h, std::size_t n) {
  std::vector<double> v(n);
  std::memcpy(v.data(), GlobalLock(h), n * sizeof(double));
  GlobalUnlock(h);
  GlobalFree(h);
  return v;
}

// Tells -0.0 from 0.0, which == would not, because the sort can rewrite the sign of a zero. Two
// not-a-numbers match whatever their payload.
bool SameBits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The count n is kept apart from the vectors' length so that zero and negative counts can be tried
// on real data.
struct SSortCase {
  const char* name;
  std::vector<double> keys, weights;
  std::int32_t n;
  std::vector<double> sortedKeys, sortedWeights;
};

TEST(Sorts, EdgeCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Keys equal to the first key are written back as copies of it: {-0.0, 1, 0.0, 0.0} ends with
  // three -0.0. A part of exactly two keys is only swapped or left, so the zeros in {1, 0.0, -0.0}
  // keep their own signs. A not-a-number is neither below nor equal to the first key and goes to
  // the high part: {2, nan, 1, 3} splits into {1}, {2} and {nan, 3}, and that last pair stays as
  // it is.
  const SSortCase cases[] = {
      {"three keys", {3, 1, 2}, {1, 2, 3}, 3, {1, 2, 3}, {2, 3, 1}},
      {"ties keep the weights' order",
       {2, 1, 2, 1},
       {10, 20, 30, 40},
       4,
       {1, 1, 2, 2},
       {20, 40, 10, 30}},
      {"one key", {5}, {1}, 1, {5}, {1}},
      {"n of 0", {2, 1}, {1, 2}, 0, {2, 1}, {1, 2}},
      {"negative n", {2, 1}, {1, 2}, -3, {2, 1}, {1, 2}},
      {"two equal keys", {4, 4}, {1, 2}, 2, {4, 4}, {1, 2}},
      {"two keys swapped", {4, 3}, {1, 2}, 2, {3, 4}, {2, 1}},
      {"zeros as the first",
       {-0.0, 1, 0.0, 0.0},
       {1, 2, 3, 4},
       4,
       {-0.0, -0.0, -0.0, 1},
       {1, 3, 4, 2}},
      {"a pair of zeros alone", {1, 0.0, -0.0}, {1, 2, 3}, 3, {0.0, -0.0, 1}, {2, 3, 1}},
      {"zeros with a third key", {0.0, -0.0, 1}, {1, 2, 3}, 3, {0.0, 0.0, 1}, {1, 2, 3}},
      {"not-a-number first", {nan, 2, 1}, {1, 2, 3}, 3, {nan, 1, 2}, {1, 3, 2}},
      {"not-a-number after a key", {2, nan, 1, 3}, {1, 2, 3, 4}, 4, {1, 2, nan, 3}, {3, 1, 2, 4}},
  };
  for (const SSortCase& c : cases) {
    HGLOBAL k = Block(c.keys), w = Block(c.weights), alone = Block(c.keys);
    VBQuickSortPoids(k, w, c.n);
    VBQuickSortVecteur(alone, c.n);
    std::vector<double> keys = Read(k, c.keys.size()), weights = Read(w, c.keys.size()),
                        keysAlone = Read(alone, c.keys.size());
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_TRUE(SameBits(keys[i], c.sortedKeys[i])) << c.name << " key " << i << ": " << keys[i];
      EXPECT_EQ(weights[i], c.sortedWeights[i]) << c.name << " weight " << i;
      EXPECT_TRUE(SameBits(keysAlone[i], c.sortedKeys[i])) << c.name << " alone " << i;
    }
  }
  std::vector<double> typed = {3, 1, 2, 0};
  // Only the first three values are sorted, so the trailing 0 stays last until the next call takes
  // in the whole vector.
  VBQuickSort(typed, 3);
  EXPECT_EQ(typed, (std::vector<double>{1, 2, 3, 0}));
  VBQuickSort(typed, 100);  // clamped to the array
  EXPECT_EQ(typed, (std::vector<double>{0, 1, 2, 3}));
}

// The scheme itself, recursing as written, replayed in Python.
constexpr const char* kReplay = R"(
import sys
sys.setrecursionlimit(10000)
def qs(v):
    n = len(v)
    if n <= 1:
        return v
    if n == 2:
        return [v[1], v[0]] if v[0][0] > v[1][0] else v
    p = v[0][0]
    low, eq, high = [], [v[0][1]], []
    for k, w in v[1:]:
        if k < p: low.append((k, w))
        elif k == p: eq.append(w)
        else: high.append((k, w))
    return qs(low) + [(p, w) for w in eq] + qs(high)
out = []
for line in open(sys.argv[1]):
    keys = [float(x) for x in line.split()]
    for k, w in qs([(k, i) for i, k in enumerate(keys)]):
        out.append(repr(k)); out.append(str(w))
print(' '.join(out))
)";

TEST(Sorts, MatchTheSchemeReplayedInPython) {
  const std::string python = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(python, "python3 with numpy and scipy");
  const double inf = std::numeric_limits<double>::infinity();
  const double pool[] = {-2,  -1,  -0.0, 0.0, 0.5, 1, 2, std::numeric_limits<double>::quiet_NaN(),
                         inf, -inf};
  std::mt19937 random(98);
  std::vector<std::vector<double>> vectors;
  std::string input;
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = 1 + trial % 23;
    // Some vectors draw from few values (long runs of ties and zeros).
    const int spread = trial % 3 == 0 ? 3 : 10;
    std::vector<double> v(static_cast<std::size_t>(n));
    // With a spread of 3 the index runs from 2 to 4, which gives -0.0, 0.0 and 0.5 only. With 10
    // it covers the whole pool.
    for (double& x : v) x = pool[(random() % spread + (spread == 3 ? 2 : 0)) % 10];
    if (trial % 5 == 0)
      for (double& x : v) x = pool[random() % 10];
    vectors.push_back(v);
    for (double x : v) input += nuvtest::ExactText(x) + ' ';
    input += '\n';
  }
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(python, kReplay, input, expected, error)) << error;
  std::size_t at = 0;
  for (std::size_t t = 0; t < vectors.size(); ++t) {
    std::vector<double> keys = vectors[t], weights(keys.size());
    // Each weight is its key's starting index, so the order of ties shows in the result.
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<double>(i);
    SortKeysAndWeights(keys.data(), weights.data(), static_cast<std::int64_t>(keys.size()));
    std::string shown;
    for (double x : vectors[t]) shown += nuvtest::ExactText(x) + ' ';
    // The oracle's answer is one flat list of key, weight, key, weight, hence the step of 2 across
    // vectors.
    for (std::size_t i = 0; i < keys.size(); ++i, at += 2) {
      ASSERT_LT(at + 1, expected.size());
      EXPECT_TRUE(SameBits(keys[i], expected[at])) << "vector " << shown << "at " << i;
      EXPECT_EQ(weights[i], expected[at + 1]) << "vector " << shown << "at " << i;
    }
  }
  // Catches an oracle that printed more pairs than were sorted.
  EXPECT_EQ(at, expected.size());
}

// With the first key as pivot, sorted input leaves n - 1 keys on one side at each step, so plain
// recursion would go about a million calls deep.
TEST(Sorts, LongSortedAndReversedVectorsNeedNoDeepRecursion) {
  const std::int32_t n = 1000000;
  std::vector<double> up(n), down(n), weights(n);
  for (std::int32_t i = 0; i < n; ++i) {
    up[i] = i;
    down[i] = n - i;
    weights[i] = i;
  }
  HGLOBAL k = Block(up), w = Block(weights), d = Block(down);
  VBQuickSortPoids(k, w, n);
  VBQuickSortVecteur(d, n);
  std::vector<double> keys = Read(k, n), moved = Read(w, n), reversed = Read(d, n);
  for (std::int32_t i = 0; i < n; ++i) {
    ASSERT_EQ(keys[i], i);
    ASSERT_EQ(moved[i], i);
    ASSERT_EQ(reversed[i], i + 1);
  }
}

TEST(Sorts, CountsPastTheBlockDoNothing) {
  // The key block has room for four doubles and the weight block for one. Both refused counts must
  // leave the keys untouched, and so must a null handle.
  HGLOBAL k = Block({3, 2, 1}), w = GlobalAlloc(GHND, 8);
  VBQuickSortVecteur(k, 1000);
  VBQuickSortPoids(k, w, 3);  // the weights block holds one value
  VBQuickSortVecteur(0, 3);
  GlobalFree(w);
  EXPECT_EQ(Read(k, 3), (std::vector<double>{3, 2, 1}));
}

}  // namespace
}  // namespace stx
