// The made-up entry codes: widths from the code count with the don't-know
// and semi-open places, and the source column's fallbacks.
#include <gtest/gtest.h>

#include "campaign/views/EntryCodes.h"

namespace {

// The width is the number of digits in the count plus one for each extra place: 9 with a
// don't-know makes 10, so two digits, and 99 with a semi-open makes 100, so three. Both columns
// pad alike; only the campaign's code is put in brackets.
TEST(EntryCodes, GeneratedCodesArePaddedToTheLargestCode) {
  struct {
    int count;
    bool dontKnow, semiOpen;
    int position;
    const char* campaign;
    const char* source;
  } cases[] = {
      {12, false, false, 3, "[03]", "03"},  {9, true, false, 1, "[01]", "01"},
      {9, true, false, 9, "[09]", "09"},    {9, false, false, 9, "[9]", "9"},
      {8, true, true, 2, "[02]", "02"},     {0, false, false, 1, "[1]", "1"},
      {99, false, true, 7, "[007]", "007"}, {1000, false, false, 12, "[0012]", "0012"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tide::CampaignGeneratedEntryCode(c.count, c.dontKnow, c.semiOpen, c.position),
              c.campaign)
        << c.count;
    EXPECT_EQ(tide::SourceGeneratedEntryCode(c.count, c.dontKnow, c.semiOpen, c.position), c.source)
        << c.count;
  }
  // A count below one still gets one digit, and the largest int its full ten.
  EXPECT_EQ(tide::EntryCodeWidth(-5), 1);
  EXPECT_EQ(tide::EntryCodeWidth(2147483647), 10);
}

TEST(EntryCodes, SourceColumnTakesTheOwnCodeThenTheStoredOneThenNothing) {
  const std::string stored = "04";
  EXPECT_EQ(tide::SourceEntryCodeText("A", &stored), "A");
  EXPECT_EQ(tide::SourceEntryCodeText("", &stored), "[04]");
  EXPECT_EQ(tide::SourceEntryCodeText("", nullptr), "");
  // An empty stored code counts as none, so the cell stays blank and does not show "[]".
  const std::string empty;
  EXPECT_EQ(tide::SourceEntryCodeText("", &empty), "");
}

}  // namespace
