/*
 * Pins the generator to known numbers, then checks that equal seeds or states give equal draws,
 * that bounded draws stay in range and that both ways of shuffling agree.
 */
#include "platform/random/RandomSequence.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(RandomSequence, FollowsTheClassicRunTimeSequence) {
  struct Case { std::uint32_t seed; int first, second, third; };
  // From seed 0 the first state is 2531011, and its upper bits, 2531011 / 65536, give 38.
  const Case cases[] = {{1, 41, 18467, 6334}, {0, 38, 7719, 21238}};
  for (const Case& c : cases) {
    CRandomSequence r(c.seed);
    EXPECT_EQ(r.Next(), c.first) << c.seed;
    EXPECT_EQ(r.Next(), c.second) << c.seed;
    EXPECT_EQ(r.Next(), c.third) << c.seed;
  }
  CRandomSequence r(5);
  r.Next();
  r.Seed(1);
  EXPECT_EQ(r.Next(), 41);
}

TEST(RandomSequence, AStateSetBackGoesOnWithTheSameDraws) {
  CRandomSequence a(7);
  for (int i = 0; i < 5; ++i) a.Next();
  CRandomSequence b(12345);
  b.SetState(a.GetState());
  EXPECT_EQ(b.GetState(), a.GetState());
  // Each side draws once per pass, so the two stay in step.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(b.NextBelow(1000), a.NextBelow(1000)) << i;
  EXPECT_NE(CRandomSequence(7).GetState(), a.GetState());
}

TEST(RandomSequence, BoundedDrawsStayInRangeAndRepeatForASeed) {
  CRandomSequence a(99), b(99);
  for (int i = 0; i < 1000; ++i) {
    int x = a.NextBelow(10);
    EXPECT_EQ(x, b.NextBelow(10));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 10);
    // The largest draw is 32767, and 32767 / 32768 is still below 1.
    double u = a.NextUnit();
    EXPECT_EQ(u, b.NextUnit());
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  EXPECT_EQ(a.NextBelow(0), 0);
  EXPECT_EQ(a.NextBelow(-3), 0);
  EXPECT_EQ(a.NextBelow(1), 0);
}

TEST(RandomSequence, PermutationIsAShuffleThatRepeatsForASeed) {
  for (int n : {0, 1, 2, 7, 50}) {
    CRandomSequence a(3), b(3);
    std::vector<int> p = a.Permutation(n);
    std::vector<int> items(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) items[static_cast<std::size_t>(i)] = i;
    // Both generators start from seed 3, so the orders match only if Permutation and Shuffle use
    // the same draws.
    b.Shuffle(items);
    EXPECT_EQ(p, items);
    std::vector<int> sorted = p;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
  }
  // Seed 1 over three items: draws 41*3/32768 = 0, then 18467*2/32768 = 1.
  CRandomSequence r(1);
  // The first draw swaps the last item with item 0, giving 2, 1, 0; the second picks the item
  // already in place.
  EXPECT_EQ(r.Permutation(3), (std::vector<int>{2, 1, 0}));
  // Different seeds give different orders of a long list.
  EXPECT_NE(CRandomSequence(1).Permutation(20), CRandomSequence(2).Permutation(20));
}
