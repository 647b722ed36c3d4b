// The word-list rule of dictionary variables and the categories each
// interview falls into.
#include "analysis/variables/Dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace zizuzoz;

namespace {

// Words are split at spaces: a line break inside the text stays in its word, while a tab or line
// break at either end is dropped. A quoted part is lifted out whole and what stood on its two
// sides joins up, so ab"x y"cd gives the word abcd. An unclosed quote runs to the end.
TEST(DictionaryWordList, WordsAndSegmentsSplitAsTyped) {
  struct Case {
    std::string text;
    std::vector<std::string> words, segments;
  } cases[] = {
      {"prix  goût", {"prix", "goût"}, {}},
      {"   ", {}, {}},
      {"a\nb c", {"a\nb", "c"}, {}},
      {"\tprix\n", {"prix"}, {}},
      {"\"la pause\" matin", {"matin"}, {"la pause"}},
      {"ab\"x y\"cd", {"abcd"}, {"x y"}},
      {"\"\"", {}, {""}},
      {"\" kept as typed \"", {}, {" kept as typed "}},
      {"mot \"sans fin", {"mot"}, {"sans fin"}},
  };
  for (const Case& c : cases) {
    const SDictionaryTerms terms = SplitWordList(c.text);
    EXPECT_EQ(terms.words, c.words) << c.text;
    EXPECT_EQ(terms.segments, c.segments) << c.text;
  }
  // A closing bar adds no empty text, but an empty text between two bars is kept.
  EXPECT_EQ(SplitBarTexts("A|B|"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(SplitBarTexts("A||C"), (std::vector<std::string>{"A", "", "C"}));
  EXPECT_TRUE(SplitBarTexts("").empty());
}

TEST(DictionaryWordList, InterviewsTakeEveryMatchingCategoryInOrder) {
  // Interview 0 says "prix", 1 says nothing known, 2 says "prix" and "la pause".
  const std::map<std::string, std::vector<std::int32_t>> words = {{"prix", {0, 2}}, {"pause", {2}}};
  const std::map<std::string, std::vector<std::int32_t>> segments = {{"la pause", {2}}};
  auto lookup = [](const std::map<std::string, std::vector<std::int32_t>>& known) {
    return [&known](const std::string& text, std::vector<std::int32_t>& answers) {
      const auto at = known.find(text);
      if (at == known.end()) return false;
      answers = at->second;
      return true;
    };
  };
  int width = 0;
  // Three interviews by two columns, -2 filling the unused ones: interview 2 holds 0 and 2. The
  // unknown list matches nobody yet still uses up number 1.
  std::vector<std::int16_t> block =
      DictionaryData({"prix", "inconnu \"rien ici\"", "\"la pause\"", "   "}, 3, lookup(words), lookup(segments), width);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(block, (std::vector<std::int16_t>{0, -2, -2, -2, 0, 2}));
  // Without a match one column remains, so each interview still has its -2.
  block = DictionaryData({"inconnu"}, 2, lookup(words), lookup(segments), width);
  EXPECT_EQ(width, 1);
  EXPECT_EQ(block, (std::vector<std::int16_t>{-2, -2}));
}

}  // namespace
