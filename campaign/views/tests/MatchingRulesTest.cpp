// The cell rules, the re-match flags and their message, and the
// confirmation texts.
#include <gtest/gtest.h>

#include <map>

#include "campaign/views/MatchingRules.h"

namespace {

std::string LoadTestText(unsigned id) {
  static const std::map<unsigned, std::string> texts = {
      {tide::IDS_REMATCH_REASONS, "R:\t\n"},
      {tide::IDS_REMATCH_LOOPS, "  • loops\n"},
      {tide::IDS_REMATCH_REMOVED, "  • removed\n"},
      {tide::IDS_REMATCH_VARIABLES, "  • variables\n"},
      {tide::IDS_REMATCH_TYPES, "  • types\n"},
      {tide::IDS_CONFIRM_BREAK_RESPONSE, "• Break \"%s\" \"%s\"\n"},
      {tide::IDS_CONFIRM_MERGE, "• Merge \"%s\" into \"%s\"\n"},
      {tide::IDS_CONFIRM_ADD_RESPONSE, "• Add \"%s\" \"%s\"\n"},
      {tide::IDS_CONFIRM_CLOSING, "Sure?"},
  };
  auto it = texts.find(id);
  return it == texts.end() ? "?" : it->second;
}

// Each rule needs both a column in its range and a real key: the same columns answer false for a
// placeholder's -1 or for the invalid source key.
TEST(MatchingRules, CellRules) {
  EXPECT_TRUE(tide::IsCampaignResponseCell(3, 2));
  EXPECT_TRUE(tide::IsCampaignResponseCell(3, 4));
  EXPECT_FALSE(tide::IsCampaignResponseCell(3, 5));
  EXPECT_FALSE(tide::IsCampaignResponseCell(-1, 3));  // placeholder
  EXPECT_TRUE(tide::IsSourceResponseCell("7", 6));
  EXPECT_FALSE(tide::IsSourceResponseCell("7", 9));
  EXPECT_FALSE(tide::IsSourceResponseCell(tide::kInvalidSourceKey, 7));
  EXPECT_TRUE(tide::IsSourceQuestionCell("7", 12));
  EXPECT_FALSE(tide::IsSourceQuestionCell("7", 13));
}

// The flags add up: loops 1, removed 2, variables 4, types 8, and 16 for a source column. The
// fourth case gives 1 + 2 = 3 and lists both reasons in that order; the last gives 16 + 1 = 17,
// and there the 16 silences the message although the loops flag is set.
TEST(MatchingRules, RematchFlagsAndTheirMessage) {
  using F = tide::SQuestionRematchFacts;
  struct {
    F facts;
    int flags;
    const char* message;
  } cases[] = {
      {F{}, 0, ""},
      {F{false}, -1, ""},
      {F{true, false}, -1, ""},
      {F{true, true, false, true}, 3, "R:\t\n  • loops\n  • removed\n"},
      {F{true, true, true, false, true, false, false}, 12, "R:\t\n  • variables\n  • types\n"},
      // The type checks are off: no type flag.
      {F{true, true, true, false, false, false, false}, 0, ""},
      // Dropped on a source column: flag 16 and no message.
      {F{true, true, true, false, true, true, true, 7}, 16, ""},
      {F{true, true, false, false, true, true, true, 9}, 17, ""},
  };
  for (const auto& c : cases) {
    const int flags = tide::QuestionRematchFlags(c.facts);
    EXPECT_EQ(flags, c.flags);
    // -1 refuses the re-match and is no sum of flags, so no message is asked for it.
    if (flags != -1) {
      EXPECT_EQ(tide::QuestionRematchMessage(flags, LoadTestText), c.message) << flags;
    }
  }
}

// Each bullet text brings its own line end, so one more gives the empty line before the question.
// An argument's own "%s" stays as it is and takes no later argument: "x" goes to the second place
// of the format and not into the inserted "%s%n".
TEST(MatchingRules, ConfirmationsAreBulletsAnEmptyLineAndTheQuestion) {
  // A merge of a response without a source response has one bullet line.
  EXPECT_EQ(tide::BuildConfirmation({{tide::IDS_CONFIRM_MERGE, {"a", "b"}}},
                                    tide::IDS_CONFIRM_CLOSING, LoadTestText),
            "• Merge \"a\" into \"b\"\n\nSure?");
  // Arguments are never read as formats.
  EXPECT_EQ(tide::BuildConfirmation({{tide::IDS_CONFIRM_BREAK_RESPONSE, {"%s%n", "x"}},
                                     {tide::IDS_CONFIRM_ADD_RESPONSE, {"y", "z"}}},
                                    tide::IDS_CONFIRM_CLOSING, LoadTestText),
            "• Break \"%s%n\" \"x\"\n• Add \"y\" \"z\"\n\nSure?");
}

}  // namespace
