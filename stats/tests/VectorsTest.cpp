/*
 * Tests small helpers on fixed values: elements are written and read at indices from 0, a memory
 * block is copied, and rectangles are compared. Neighbouring elements are checked too, so a wrong
 * element width or offset shows up.
 */
#include "stats/Vectors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/memory/GlobalMemory.h"

using namespace stx;
namespace mem = platform::memory;

TEST(Vectors, ALongWrittenAtAnIndexReadsBackAndLeavesItsNeighbours) {
  std::int32_t v[4] = {10, 11, 12, 13};
  EXPECT_EQ(VBRemplirVecteurLong(v, 2, 7), v);
  EXPECT_EQ(VBDonnerVecteurLong(v, 2), 7);
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(v[1], 11);
  EXPECT_EQ(v[3], 13);
  std::int16_t w[3] = {0, 0, 0};
  VBRemplirVecteurEntier(w, 1, -5);
  EXPECT_EQ(VBDonnerVecteurEntier(w, 1), -5);
  EXPECT_EQ(w[0], 0);
}

TEST(Vectors, IncrementWrapsAndDoublesKeepEveryBit) {
  std::int16_t w[2] = {32767, 4};
  VBIncrementerVecteurEntier(w, 0);
  VBIncrementerVecteurEntier(w, 1);
  EXPECT_EQ(w[0], -32768);
  EXPECT_EQ(w[1], 5);
  double d[2] = {};
  // -0.0 equals 0.0 and a NaN does not even equal itself, so only a comparison of the bits proves
  // that the value came back unchanged.
  for (double value : {-0.0, 1.0 / 3, -1e308, std::nan("")}) {
    VBRemplirVecteurDouble(d, 1, value);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(VBDonnerVecteurDouble(d, 1)), std::bit_cast<std::uint64_t>(value));
  }
  EXPECT_EQ(VBDonnerAdresse(d[1]), static_cast<void*>(&d[1]));
}

TEST(Vectors, ACopiedBlockHasTheSameSizeAndBytes) {
  // Twelve bytes hold the 11 characters and their terminating zero.
  mem::HGLOBAL h = mem::GlobalAlloc(mem::GHND, 12);
  std::memcpy(mem::GlobalLock(h), "hello world", 12);
  mem::GlobalUnlock(h);
  mem::HGLOBAL copy = VBCopierHMem(h);
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, h);
  EXPECT_EQ(mem::GlobalSize(copy), 12u);
  EXPECT_STREQ(static_cast<const char*>(mem::GlobalLock(copy)), "hello world");
  mem::GlobalUnlock(copy);
  EXPECT_EQ(VBCopierHMem(0), 0u);
  mem::GlobalFree(copy);
  mem::GlobalFree(h);
}

TEST(Vectors, RectanglesThatShareOnlyAnEdgeDoNotIntersect) {
  struct Case { RECT a, b; std::int16_t expected; };
  // Right and bottom edges are exclusive: ending at 10 and starting at 10 share nothing, while
  // starting at 9 overlaps by one unit. The last rectangle has no width, so it does not intersect
  // even itself.
  const Case cases[] = {{{0, 0, 10, 10}, {10, 0, 20, 10}, 0},
                        {{0, 0, 10, 10}, {0, 10, 10, 20}, 0},
                        {{0, 0, 10, 10}, {0, 0, 10, 10}, -1},
                        {{0, 0, 10, 10}, {9, 9, 20, 20}, -1},
                        {{5, 5, 5, 9}, {5, 5, 5, 9}, 0}};
  for (const Case& c : cases) EXPECT_EQ(EstRectIntersect(&c.a, &c.b), c.expected) << c.b.left << "," << c.b.top;
}
