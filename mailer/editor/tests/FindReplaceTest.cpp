// The find and replace window's search, as a table of the user's steps.
#include <gtest/gtest.h>

#include <vector>

#include "mailer/editor/FindReplace.h"

using namespace postrel;

namespace {
struct Step {
  long long pos;    // the occurrence found, 0 none
  long long start;  // the start after the search
};
}  // namespace

TEST(FindReplaceTest, SuccessiveFindsMoveTheStartDownAndUpAsTheWindowDoes) {
  struct Case {
    const wchar_t *body, *word;
    bool up;
    std::vector<Step> steps;
  } cases[] = {
      {L"abab", L"ab", false, {{1, 3}, {3, 5}, {0, 2}, {3, 5}}},
      {L"abab", L"b", true, {{4, 3}, {2, 1}, {0, -1}, {4, 3}}},
      {L"abab", L"ab", true, {{3, 1}, {0, -2}, {0, -2}, {0, -2}}},
      {L"ABC abc Abc", L"abc", false, {{1, 4}, {5, 8}, {9, 12}, {0, 3}}},
  };
  for (const Case& c : cases) {
    SFindState s;
    s.searchStart = DirectionStart(c.body, c.up);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(FindNext(c.body, c.word, c.up, s), c.steps[i].pos)
          << c.body << " " << c.word << " step " << i;
      EXPECT_EQ(s.searchStart, c.steps[i].start) << c.body << " " << c.word << " step " << i;
    }
  }
}

TEST(FindReplaceTest, LetterCaseCountsOnlyWithTheOptionAndAnEmptyWordFindsNothing) {
  SFindState s;
  s.compareMode = 0;
  EXPECT_EQ(FindNext(L"abc Abc ABC", L"ABC", false, s), 9);
  s = SFindState{};
  EXPECT_EQ(FindNext(L"abc Abc ABC", L"ABC", false, s), 1);
  s = SFindState{};
  EXPECT_EQ(FindNext(L"abc", L"", false, s), 0);
  s = SFindState{};
  EXPECT_EQ(FindNext(L"Été", L"été", false, s), 1);
  s = SFindState{};
  EXPECT_EQ(FindNext(L"ŒUVRE", L"œuvre", false, s), 1);
  EXPECT_TRUE(SameIgnoringCase(L"Abc", L"aBC"));
  EXPECT_FALSE(SameIgnoringCase(L"Abc", L"abd"));
}

TEST(FindReplaceTest, ABodyOfAHundredThousandCharactersIsSearchedToItsEndBothWays) {
  std::wstring body(100000, L'x');
  body.replace(99990, 4, L"mark");
  body.replace(40000, 4, L"MARK");
  SFindState down;
  EXPECT_EQ(FindNext(body, L"mark", false, down), 40001);
  EXPECT_EQ(FindNext(body, L"mark", false, down), 99991);
  EXPECT_EQ(down.searchStart, 99995);
  SFindState up;
  up.searchStart = DirectionStart(body, true);
  EXPECT_EQ(up.searchStart, 100000);
  EXPECT_EQ(FindNext(body, L"mark", true, up), 99991);
  EXPECT_EQ(FindNext(body, L"mark", true, up), 40001);
  EXPECT_EQ(ReplaceAll(body, L"mark", L"m", 1).size(), 100000u - 6);
}

TEST(FindReplaceTest, ReplaceAllScansFromTheStartByTheCompareMode) {
  struct Case {
    const wchar_t *body, *word, *with;
    int mode;
    const wchar_t* out;
  } cases[] = {
      {L"a A a", L"a", L"bb", 1, L"bb bb bb"},
      {L"a A a", L"a", L"bb", 0, L"bb A bb"},
      {L"aaa", L"aa", L"b", 1, L"ba"},
      {L"abc", L"", L"x", 1, L"abc"},
      {L"x", L"x", L"", 1, L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceAll(c.body, c.word, c.with, c.mode), c.out) << c.body;
}
