// N-gram similarity of two short texts (the Dice coefficient of their gram
// multisets) and the best-pair selection that turns scores into one-to-one
// matchings. Headless.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tide {

// The "NGram" settings the matching reads.
struct SNGramSettings {
  int enableNGramAnalysis = 1;
  int nGramLength = 2;
  int nGramThreshold = 95;
  int ignoreWhitespace = 1;
};

class NGramComparer {
 public:
  using GramTable = std::map<std::u32string, unsigned>;

  // Both answer the number of grams taken from the text (UTF-8).
  unsigned SetFirstText(std::string_view text);
  unsigned SetSecondText(std::string_view text);
  // Rebuilds both tables when the length changes.
  void SetGramLength(int n);
  float Score(bool bothEmptyScore) const;

  bool caseInsensitive = true;
  bool trimWhitespace = true;
  int gramLength = 2;
  std::u32string firstText, secondText;
  GramTable firstGrams, secondGrams;
  unsigned firstGramCount = 0, secondGramCount = 0;

 private:
  unsigned Build(const std::u32string& text, GramTable& table) const;
};

float GetNGramThreshold(const SNGramSettings& settings);
bool NGramSimilar(std::string_view left, std::string_view right, bool caseInsensitive,
                  bool bothEmptyScore, const SNGramSettings& settings);

// Positions into the caller's left and right lists; the sets keep the
// caller's order and lose the items that get matched.
struct SBestPairInput {
  std::vector<std::size_t> left, right;
  std::function<std::string(std::size_t)> leftText, rightText;
  std::function<bool(std::size_t, std::size_t)> filter;  // empty: every pair
  std::function<void(std::size_t, std::size_t)> commit;
  bool caseInsensitive = true;
};
void SelectBestPairs(SBestPairInput& input, const SNGramSettings& settings);

}  // namespace tide
