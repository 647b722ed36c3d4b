// N-gram similarity of two short texts (the Dice coefficient of their gram
// multisets) and the best-pair selection that turns scores into one-to-one
// matchings. Headless.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // False only when the pair's score cannot be above `threshold`: a cheap
  // bound from gram counts per bucket, taken before the full comparison.
  bool MayScoreAbove(float threshold) const;
  // Occurrences of `gram` in the first (second) text's table.
  unsigned GramOccurrences(bool first, const std::u32string& gram) const;

  // A text's gram table built once, to be the second text of many pairs;
  // valid while the comparer's flags and length stay as they were.
  struct SPrepared;
  SPrepared Prepare(std::string_view text) const;
  // The prepared text must outlive its use as the second text.
  void SetSecondPrepared(const SPrepared& prepared);
  void SetFirstPrepared(const SPrepared& prepared);

  bool caseInsensitive = true;
  bool trimWhitespace = true;
  int gramLength = 2;
  unsigned firstGramCount = 0, secondGramCount = 0;

 private:
  // Grams of up to three characters are packed into one number (21 bits a
  // character), sorted, and compared by a merge; longer ones go by text.
  struct SSide {
    std::u32string text;      // as given
    std::u32string compared;  // trimmed and folded as the exact test needs
    std::vector<std::pair<std::uint64_t, unsigned>> packed;
    GramTable grams;
    unsigned count = 0;
    // Occurrences per bucket of packed grams; shared grams of two texts are
    // at most the sum of the bucket minima. Empty when not taken.
    std::array<std::uint16_t, 32> buckets{};
    bool bucketed = false;
  };
  void Build(SSide& side) const;
  SSide m_first, m_second;
  const SSide* m_secondSide = &m_second;

 public:
  struct SPrepared {
    SSide side;
    unsigned Count() const { return side.count; }
    // Grams of up to three characters with their occurrences, sorted.
    const std::vector<std::pair<std::uint64_t, unsigned>>& Packed() const { return side.packed; }
    // Equal for two texts exactly when their gram multisets are equal.
    std::string GramKey() const;
  };
};

// Finds the second texts a first one can pair with, so that not every pair
// has to be scored. Two texts score 1 exactly when their gram multisets are
// equal (below kMaxCount grams); a score above the threshold needs a gram
// count in reach and, by pigeonhole, one shared gram among the first text's
// rarest. Items are numbered in the order added.
class CPairIndex {
 public:
  static constexpr unsigned kMaxCount = 1u << 22;
  explicit CPairIndex(float threshold);
  void Add(const NGramComparer::SPrepared& side);
  // Items with the same grams as `first`, in order added; null when none.
  const std::vector<int>* SameGrams(const NGramComparer::SPrepared& first) const;
  // Items that may score above the threshold with `first`, in order added.
  void Reachable(const NGramComparer::SPrepared& first, std::vector<int>& out);
  // False when an item is too long for the exact test above: the caller
  // scores every pair then.
  bool Usable() const { return m_usable; }

 private:
  bool Above(unsigned shared, unsigned total) const;
  float m_threshold;
  bool m_usable = true;
  std::vector<unsigned> m_counts;
  std::unordered_map<std::string, std::vector<int>> m_same;
  std::unordered_map<std::uint64_t, std::vector<int>> m_postings;
  std::vector<unsigned> m_stamp;
  unsigned m_round = 0;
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
