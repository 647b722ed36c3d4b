#include "platform/memory/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::memory;

TEST(GlobalMemory, BlocksAreZeroFilledAndKeepTheirBytesThroughAResize) {
  const std::size_t before = LiveBlocks();
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0) << i;
  std::memcpy(p, "0123456789abcdef", 16);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalReAlloc(h, 32, GHND), h);
  p = static_cast<std::uint8_t*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(p[i], 0) << i;
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0u);
  EXPECT_EQ(LiveBlocks(), before);
  // A freed handle names nothing.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalLock(0), nullptr);
}

TEST(GlobalMemory, ABudgetMakesAllocationAndGrowthFailLeavingTheBlock) {
  HGLOBAL h = GlobalAlloc(GHND, 100);
  ASSERT_NE(h, 0u);
  SetBudget(static_cast<std::int64_t>(LiveBytes()) + 50);
  EXPECT_EQ(GlobalAlloc(GHND, 51), 0u);
  EXPECT_EQ(GlobalReAlloc(h, 200, GHND), 0u);
  EXPECT_EQ(GlobalSize(h), 100u);
  HGLOBAL small = GlobalAlloc(GHND, 50);
  EXPECT_NE(small, 0u);
  SetBudget(-1);
  EXPECT_EQ(GlobalReAlloc(h, 200, GHND), h);
  GlobalFree(small);
  GlobalFree(h);
  // A lying size is refused, not attempted.
  EXPECT_EQ(GlobalAlloc(GHND, std::size_t(1) << 40), 0u);
}

TEST(GlobalMemory, AZeroSizedBlockHasAnAddress) {
  HGLOBAL h = GlobalAlloc(GHND, 0);
  ASSERT_NE(h, 0u);
  EXPECT_NE(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  GlobalUnlock(h);
  GlobalFree(h);
}
