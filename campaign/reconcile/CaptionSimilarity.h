// N-gram similarity of two short texts (the Dice coefficient of their gram
// multisets) and the best-pair selection that turns scores into one-to-one
// matchings. Headless.
#pragma once

#include <cstddef>
#include <cstdint>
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

  NGramComparer() = default;
  // A copy's second text is its own unless it was a prepared one.
  NGramComparer(const NGramComparer& other) { *this = other; }
  NGramComparer& operator=(const NGramComparer& other) {
    if (this == &other) return *this;
    caseInsensitive = other.caseInsensitive;
    trimWhitespace = other.trimWhitespace;
    gramLength = other.gramLength;
    firstGramCount = other.firstGramCount;
    secondGramCount = other.secondGramCount;
    m_first = other.m_first;
    m_second = other.m_second;
    m_secondSide = other.m_secondSide == &other.m_second ? &m_second : other.m_secondSide;
    return *this;
  }

  // Both answer the number of grams taken from the text (UTF-8).
  unsigned SetFirstText(std::string_view text);
  unsigned SetSecondText(std::string_view text);
  // Rebuilds both tables when the length changes.
  void SetGramLength(int n);
  float Score(bool bothEmptyScore) const;
  // Occurrences of `gram` in the first (second) text's table.
  unsigned GramOccurrences(bool first, const std::u32string& gram) const;

  // A text's gram table built once, to be the second text of many pairs;
  // valid while the comparer's flags and length stay as they were.
  struct SPrepared;
  SPrepared Prepare(std::string_view text) const;
  // The prepared text must outlive its use as the second text.
  void SetSecondPrepared(const SPrepared& prepared);

  bool caseInsensitive = true;
  bool trimWhitespace = true;
  int gramLength = 2;
  unsigned firstGramCount = 0, secondGramCount = 0;

 private:
  // Grams of up to three characters are packed into one number (21 bits a
  // character), sorted, and compared by a merge; longer ones go by text.
  struct SSide {
    std::u32string text;     // as given
    std::u32string compared;  // trimmed and folded as the exact test needs
    std::vector<std::pair<std::uint64_t, unsigned>> packed;
    GramTable grams;
    unsigned count = 0;
  };
  void Build(SSide& side) const;
  SSide m_first, m_second;
  const SSide* m_secondSide = &m_second;

 public:
  struct SPrepared {
    SSide side;
  };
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
