/*
 * Checks the version comparisons from a table in which exactly one of lower, equal and greater
 * holds per row, first through the free functions and then through a CTideVersionUtils built from
 * the left text.
 */
#include <gtest/gtest.h>

#include "campaign/database/VersionUtils.h"

namespace {

using namespace tide;

struct SCompare {
  const char* a;
  const char* b;
  bool lower, equal, greater;
};

TEST(VersionTexts, CompareNumberByNumberWithMissingPartsZero) {
  const SCompare cases[] = {
      {"5.2", "5.2.1.1", true, false, false},
      {"5.2", "5.2.0.0", false, true, false},
      {"5,4,9,0", "5.4.9.0", false, true, false},
      {"5.10.0.0", "5.9.9.9", false, false, true},
      {"5.1.6.14", "5.1.6.15", true, false, false},
      {"5.3.5.1", "5.3.5.1", false, true, false},
      {"", "0.0.0.0", false, true, false},
      {"6", "5.99.99.99", false, false, true},
  };
  for (const SCompare& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareVersionStrings(c.a, c.b), c.lower);
    EXPECT_EQ(IsVersionEqual(c.a, c.b), c.equal);
    EXPECT_EQ(IsVersionGreater(c.a, c.b), c.greater);
    CTideVersionUtils held(c.a);
    EXPECT_EQ(held.IsLowerThan(c.b), c.lower);
    EXPECT_EQ(held.IsEqual(c.b), c.equal);
    EXPECT_EQ(held.IsGreaterThan(c.b), c.greater);
  }
}

TEST(VersionTexts, OnlyFilesBelowTheLastThresholdNeedAnUpgrade) {
  EXPECT_TRUE(IsLowerThanDatabaseVersion("5.3.4.6"));
  EXPECT_FALSE(IsLowerThanDatabaseVersion("5.3.5.1"));
  EXPECT_FALSE(IsLowerThanDatabaseVersion("5,4,9,0"));
}

}  // namespace
