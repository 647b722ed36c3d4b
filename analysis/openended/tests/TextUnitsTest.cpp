// Words of answers and the order of forms.
#include <gtest/gtest.h>

#include "analysis/openended/TextUnits.h"

using namespace zizuzoz;

// Of the accented letters, \xC3\xAB and \xC3\xB1 act as separators here, while \xC3\xA9 or
// \xC3\xAF stay inside a word; apostrophes, hyphens and commas separate too. The literals are
// split after an escape where the next letter, such as "c" or "a", would be read as another hex
// digit.
TEST(OuvTokens, TableOfAnswers) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"L'\xC3\x89" "cole, c'est 25 euros", {"l", "\xC3\xA9" "cole", "c", "est", "25", "euros"}},
      {"l'\xC3\xA9" "cole", {"l", "\xC3\xA9" "cole"}},
      {"No\xC3\xABl", {"no", "l"}},
      {"na\xC3\xAFve", {"na\xC3\xAFve"}},
      {"3,5", {"3", "5"}},
      {"peut-\xC3\xAAtre", {"peut", "\xC3\xAAtre"}},
      {"\xC3\x80 \xC3\x87" "A \xC3\x94" "TER", {"\xC3\xA0", "\xC3\xA7" "a", "\xC3\xB4" "ter"}},
      {"Espa\xC3\xB1" "a", {"espa", "a"}},
      {"", {}},
      {"  ...  ", {}},
      // Not UTF-8: read as Windows-1252 (0xE9 is é, 0xC9 É).
      {"\xC9t\xE9", {"\xC3\xA9t\xC3\xA9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TokenizeAnswer(c.text), c.words) << c.text;
}

// An accented letter sorts as a letter of its own, right after its base letter, and the first
// difference decides: \xC3\xA9t\xC3\xA9 comes after "etf" although t, \xC3\xA9 would precede t, f.
TEST(OuvTokens, OrderIsCaseFreeAndAccentsFollowTheirLetter) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"bon", "Bon", 0},
      {"e", "\xC3\xA9", -1},
      {"\xC3\xA9", "f", -1},
      {"\xC3\xA9t\xC3\xA9", "ete", 1},
      {"\xC3\xA9t\xC3\xA9", "etf", 1},
      {"\xC3\xA9t\xC3\xA9", "f", -1},
      {"\xC3\xA9", "\xC3\xA8", -1},
      {"\xC3\xA8", "\xC3\xAA", -1},
      {"\xC3\x89", "\xC3\xA9", 0},
      {"25", "a", -1},
      {"ab", "abc", -1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    int r = CompareForms(c.a, c.b);
    // Only the sign of the result is compared, and swapping the arguments must reverse it.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    int s = CompareForms(c.b, c.a);
    EXPECT_EQ((s > 0) - (s < 0), -c.sign) << c.b << " " << c.a;
  }
}
