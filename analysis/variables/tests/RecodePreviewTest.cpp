// The previews of the value and interval regroup dialogs: counts per class,
// captions as the recoded question's responses, percentile boundaries, the
// distinct values and the checks of the list, as tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/RecodePreview.h"
#include "analysis/variables/Recodages.h"

using namespace zizuzoz;

namespace {

class RecodePreviewTest : public test::SmallStudyTest {};

// Keeps the order of the preview lines, so that a whole preview compares as one list.
std::vector<long> Counts(const std::vector<SPreviewLine>& lines) {
  std::vector<long> counts;
  for (const SPreviewLine& l : lines) counts.push_back(l.count);
  return counts;
}

// With the values 1, 2, 5 the data 3, 4 and 9 match nothing exactly; by nearest value 3 goes to 2,
// and 4 and 9 go to 5, which turns the counts {2, 0, 0} into {2, 1, 2}.
TEST_F(RecodePreviewTest, DiscreteCountsExactOrNearestValues) {
  struct SCase {
    const char* name;
    std::vector<double> values, data;
    bool nearest;
    std::vector<long> counts;
  } cases[] = {
      {"exact values", {1, 2, 5}, {1, 1, 3, 4, 9}, false, {2, 0, 0}},
      {"nearest values", {1, 2, 5}, {1, 1, 3, 4, 9}, true, {2, 1, 2}},
      {"a tie goes to the lower value", {1, 3}, {2}, true, {1, 0}},
      {"no data", {1, 3}, {}, true, {0, 0}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecodageDiscrete r(&m_study);
    r.m_values = c.values;
    r.m_nearest = c.nearest;
    r.m_unit = "cups";
    const auto lines = DiscretePreview(r, PrepareRecodeData(c.data, -1));
    EXPECT_EQ(Counts(lines), c.counts);
    // The first value in each case is a whole number, so its integer text is the expected caption,
    // as in "1 cups".
    if (!lines.empty()) EXPECT_EQ(lines[0].text, std::to_string(static_cast<int>(c.values[0])) + " cups");
  }
}

// Side 0 puts a value equal to a boundary in the class above, side 1 in the class below. Of 5, 10,
// 15, 20, 25 side 0 therefore counts {5}, {10, 15}, {20, 25} and side 1 counts {5, 10}, {15, 20},
// {25}.
TEST_F(RecodePreviewTest, IntervalCountsFollowTheSideAndOpenClasses) {
  struct SCase {
    const char* name;
    int side;
    bool lower, upper, integer;
    std::vector<long> counts;
    std::string middle;  // numbers the middle class shows
  } cases[] = {
      {"[a, b[ with both open classes", 0, true, true, false, {1, 2, 2}, "10 20"},
      {"]a, b] with both open classes", 1, true, true, false, {2, 2, 1}, "10 20"},
      {"integer [a, b[", 0, true, true, true, {1, 2, 2}, "10 19"},
      {"integer ]a, b]", 1, true, true, true, {2, 2, 1}, "11 20"},
      {"closed classes only", 0, false, false, false, {2}, "10 20"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecodageIntervalle r(&m_study);
    r.m_bounds = {10, 20};
    r.m_side = static_cast<std::int16_t>(c.side);
    r.m_lower = c.lower;
    r.m_upper = c.upper;
    r.m_integer = c.integer;
    // The data come unsorted, and the missing-value code -999999.99 must not turn up in any class,
    // not even the open lower one.
    const auto lines = IntervalPreview(r, PrepareRecodeData({25, 5, 10, 15, 20, -999999.99}, -1));
    EXPECT_EQ(Counts(lines), c.counts);
    // The class from 10 to 20 is the second line when an open lower class stands before it,
    // otherwise the first.
    const std::string& text = lines[c.lower ? 1 : 0].text;
    const std::size_t low = c.middle.find(' ');
    // Only the two numbers are looked for, so the words between them may change.
    EXPECT_NE(text.find(c.middle.substr(0, low)), std::string::npos) << text;
    EXPECT_NE(text.find(c.middle.substr(low + 1)), std::string::npos) << text;
  }
}

TEST_F(RecodePreviewTest, PercentilesTakeTheFirstPositionPastEachShare) {
  std::vector<double> data;
  for (int i = 0; i < 10; ++i) data.push_back(100 + i);
  // Ten values in four shares give 2.5, 5 and 7.5, so the boundaries are the values at positions
  // 3, 5 and 8, counted from 0.
  EXPECT_EQ(PercentileBounds(data, 4), (std::vector<double>{103, 105, 108}));
  CRecodageIntervalle r(&m_study);
  r.m_bounds = PercentileBounds(data, 4);
  r.m_lower = r.m_upper = true;
  // The open classes at both ends take in the values outside the boundaries: 100 to 102, 103 and
  // 104, 105 to 107, 108 and 109, ten in all.
  EXPECT_EQ(Counts(IntervalPreview(r, data)), (std::vector<long>{3, 2, 3, 2}));
  EXPECT_EQ(PercentileBounds(data, 2), (std::vector<double>{105}));
  EXPECT_TRUE(PercentileBounds({}, 4).empty());
  // A single class has no boundary to place.
  EXPECT_TRUE(PercentileBounds(data, 1).empty());
}

TEST_F(RecodePreviewTest, DataDistinctValuesAndDates) {
  // The code -888888.88 is dropped like a missing value, and the distinct values come out
  // ascending.
  EXPECT_EQ(DistinctValues(PrepareRecodeData({3, 1, -888888.88, 3, 2, 1}, -1)), (std::vector<double>{1, 2, 3}));
  // Date only compares day numbers, time only the time of day.
  EXPECT_EQ(PrepareRecodeData({45000.75, 45000.25, 44999.5}, 1), (std::vector<double>{44999, 45000, 45000}));
  // Only the fraction of the day is kept, and the order follows it rather than the day.
  EXPECT_EQ(PrepareRecodeData({45000.75, 45001.25}, 2), (std::vector<double>{0.25, 0.75}));
}

TEST_F(RecodePreviewTest, ChecksAndTypedValues) {
  struct SCase {
    const char* name;
    std::vector<double> values;
    unsigned message;
  } cases[] = {
      {"empty", {}, 63231},
      {"distinct", {3, 1, 2}, 0},
      {"equal boundaries", {1, 2, 2}, 63232},
      {"the missing-value code", {-999999.99, 4}, 63232},
  };
  // A result of 0 means the list is accepted; it need not be sorted, but equal values are refused
  // wherever they make a boundary useless.
  for (const SCase& c : cases) EXPECT_EQ(CheckRecodeValues(c.values), c.message) << c.name;
  double v = 7;
  EXPECT_TRUE(ParseRecodeValue("12.5", -1, v));
  EXPECT_EQ(v, 12.5);
  EXPECT_FALSE(ParseRecodeValue("twelve", -1, v));
  // A text that cannot be read leaves the earlier value in place.
  EXPECT_EQ(v, 12.5);
  EXPECT_FALSE(ParseRecodeValue("", -1, v));
  EXPECT_TRUE(ParseRecodeValue("12:30", 2, v));
  // Half past twelve is 12.5 / 24 of a day.
  EXPECT_DOUBLE_EQ(v, 0.5208333333333334);
  EXPECT_TRUE(ParseRecodeValue("2023-03-01", 1, v));
  EXPECT_FALSE(ParseRecodeValue("2023-13-01", 1, v));
  // The last argument chooses between nine significant digits and six.
  EXPECT_EQ(RecodeValueText(0.123456789012, -1, true), "0.123456789");
  EXPECT_EQ(RecodeValueText(0.123456789012, -1, false), "0.123457");
  EXPECT_EQ(RecodeValueText(0.5, 2, false), "12:00:00");
}

}  // namespace
