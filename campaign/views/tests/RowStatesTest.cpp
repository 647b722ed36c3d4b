// Each row state's images, colours, bold-on-yellow and indicator.
#include <gtest/gtest.h>

#include "campaign/views/RowStates.h"

namespace {

using tide::ERowKind;

struct SLookCase {
  tide::SRowState state;
  int campaignImage, sourceImage;
  tide::Colour campaignText, sourceText;
  bool bold;
  int indicator;
};

void ExpectLook(const tide::SRowLook& look, const SLookCase& c, int index) {
  EXPECT_EQ(look.campaignImage, c.campaignImage) << index;
  EXPECT_EQ(look.sourceImage, c.sourceImage) << index;
  EXPECT_EQ(look.campaignText, c.campaignText) << index;
  EXPECT_EQ(look.sourceText, c.sourceText) << index;
  EXPECT_EQ(look.bold, c.bold) << index;
  EXPECT_EQ(look.background, c.bold ? tide::kYellow : tide::kDefaultColour) << index;
  EXPECT_EQ(look.indicator, c.indicator) << index;
}

constexpr tide::Colour D = tide::kDefaultColour;

TEST(RowStates, QuestionRows) {
  const SLookCase cases[] = {
      {{ERowKind::Matched, false}, 1, 1, D, D, false, 0},
      {{ERowKind::Matched, true}, 2, 1, D, tide::kGreen, false, 0},
      {{ERowKind::Matched, false, false, false, true}, 1, 1, D, D, true, 1},
      {{ERowKind::CampaignOnly, true}, 2, 0, D, tide::kRed, false, 2},
      {{ERowKind::CampaignOnly, false, true}, 4, 7, tide::kGrey, tide::kGrey, false, 3},
      {{ERowKind::SourceOnly}, 0, 1, tide::kRed, D, false, 2},
  };
  int i = 0;
  for (const auto& c : cases) ExpectLook(tide::QuestionRowLook(c.state), c, i++);
}

TEST(RowStates, ResponseRowsShowTheMergeBeforeTheDeletion) {
  const SLookCase cases[] = {
      {{ERowKind::Matched}, 1, 1, D, D, false, 0},
      {{ERowKind::Matched, true}, 2, 1, D, tide::kGreen, false, 0},
      {{ERowKind::Matched, false, true, true}, 5, 1, tide::kGrey, D, false, 0},
      {{ERowKind::Matched, false, true}, 4, 1, tide::kGrey, D, false, 0},
      {{ERowKind::Matched, false, false, false, true}, 1, 1, D, D, true, 1},
      {{ERowKind::CampaignOnly}, 1, 0, D, tide::kRed, false, 2},
      {{ERowKind::CampaignOnly, false, true}, 4, 7, tide::kGrey, tide::kGrey, false, 3},
      {{ERowKind::CampaignOnly, false, true, true}, 5, 7, tide::kGrey, tide::kGrey, false, 3},
      {{ERowKind::SourceOnly}, 0, 1, tide::kRed, D, false, 2},
  };
  int i = 0;
  for (const auto& c : cases) ExpectLook(tide::ResponseRowLook(c.state), c, i++);
}

}  // namespace
