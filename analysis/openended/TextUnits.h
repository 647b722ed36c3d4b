// Word forms, lemmas and repeated segments of an open-ended corpus, the
// tokeniser of answers and the locale-free comparison of forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zizuzoz {

// A word form; also the base of lemmas and segments.
struct COuvForme {
  enum Kind { plain = 0, lemma = 1, segment = 2 };
  COuvForme() = default;
  COuvForme(std::int32_t id, std::string txt) : identifier(id), text(std::move(txt)) {}
  virtual ~COuvForme() = default;
  virtual Kind GetKind() const { return plain; }
  void Increment() { ++frequency; }

  std::int32_t identifier = 0;
  std::string text;
  std::int32_t frequency = 0;
  bool inUse = true;
  bool toolWord = false;
};

// A lemma: forms the user grouped; members are entry positions, never identifiers.
struct COuvFormeLemmatisee : COuvForme {
  using COuvForme::COuvForme;
  Kind GetKind() const override { return lemma; }
  std::vector<std::int32_t> members;
};

// A repeated segment: two or more consecutive plain forms.
struct COuvSegment : COuvForme {
  COuvSegment() = default;
  explicit COuvSegment(std::vector<std::int32_t> w) : words(std::move(w)) {}
  Kind GetKind() const override { return segment; }
  // True when this segment's words are a contiguous run of other's words.
  bool IsContainedIn(const COuvSegment& other) const;
  // True when other starts with this segment's words.
  bool IsPrefixOf(const COuvSegment& other) const;
  void BuildText(const std::vector<const COuvForme*>& entries);
  // Occurrences whose answer's value is above 0.
  void CountInSubPopulation(const std::vector<double>& values);

  std::vector<std::int32_t> words;
  std::vector<std::int32_t> occurrences;  // answer number of each occurrence
};

// True for the code points that belong to words: ASCII letters and digits and
// the twelve French accented letters in either case.
bool IsWordCharacter(char32_t c);
// Lower-cases a word character (ASCII and the twelve accented capitals).
char32_t LowerWordCharacter(char32_t c);
// The words of one answer, lower-cased, in UTF-8. A text that is not valid
// UTF-8 is read as Windows-1252.
std::vector<std::string> TokenizeAnswer(std::string_view text);
// Case-insensitive order of ours, the same on every machine: an accented
// letter sorts right after its base letter. <0, 0, >0.
int CompareForms(std::string_view a, std::string_view b);

}  // namespace zizuzoz
