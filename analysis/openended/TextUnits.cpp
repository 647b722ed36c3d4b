/*
 * Turns the raw text of answers into lower-cased word forms and orders such forms without asking
 * the machine's locale. Both jobs rest on one strict UTF-8 decoder and one table of accented
 * letters: the tokeniser decodes, classifies, lowers and re-encodes code points, while the
 * comparison decodes two strings in step and compares sort weights. The segment methods work on
 * word positions instead of characters, and derive a segment's text and its count from them.
 */
#include "analysis/openended/TextUnits.h"

#include <algorithm>

#include "nuvcmn/StaticTools.h"

namespace zizuzoz {

namespace {

struct Accent {
  char32_t lower, upper;
  char base;
  int rank;
};
// The twelve letters, with their place after the base letter.
constexpr Accent kAccents[] = {
    {U'\u00E0', U'\u00C0', 'a', 1}, {U'\u00E2', U'\u00C2', 'a', 2}, {U'\u00E7', U'\u00C7', 'c', 1},
    {U'\u00E9', U'\u00C9', 'e', 1}, {U'\u00E8', U'\u00C8', 'e', 2}, {U'\u00EA', U'\u00CA', 'e', 3},
    {U'\u00EE', U'\u00CE', 'i', 1}, {U'\u00EF', U'\u00CF', 'i', 2}, {U'\u00F4', U'\u00D4', 'o', 1},
    {U'\u00F9', U'\u00D9', 'u', 1}, {U'\u00FC', U'\u00DC', 'u', 2}, {U'\u00FB', U'\u00DB', 'u', 3},
};

const Accent* FindAccent(char32_t c) {
  for (const Accent& a : kAccents)
    if (a.lower == c || a.upper == c) return &a;
  return nullptr;
}

// Decodes one UTF-8 sequence at text[i]; false on a malformed one.
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& cp) {
  auto b = static_cast<unsigned char>(text[i]);
  // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation
  // byte such as 0xA9 matches no pattern and gives 0.
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > text.size()) return false;
  cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    if ((c >> 6) != 2) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
  // below 0x80, and is refused as overlong.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  // i moves only on success, so a caller that goes on after a failure must step over the byte
  // itself or loop forever.
  i += len;
  return true;
}

bool IsValidUtf8(std::string_view text) {
  char32_t cp;
  for (std::size_t i = 0; i < text.size();)
    if (!DecodeUtf8(text, i, cp)) return false;
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Sort weight of a code point: punctuation and digits before letters, the
// accented letters right after their base letter, other characters last.
std::uint32_t Weight(char32_t c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') return 0x1000 + (c - 'a') * 16;
  // Letters lie 16 apart, which leaves room for the ranks: e is 0x1040, its rank 1 accent 0x1041
  // and f 0x1050.
  if (const Accent* a = FindAccent(c)) return 0x1000 + (a->base - 'a') * 16 + a->rank;
  if (c < 0x80) return c;
  return 0x10000 + c;
}

}  // namespace

bool IsWordCharacter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         FindAccent(c) != nullptr;
}

char32_t LowerWordCharacter(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
  if (const Accent* a = FindAccent(c)) return a->lower;
  return c;
}

std::vector<std::string> TokenizeAnswer(std::string_view text) {
  // Declared outside the branch because text becomes a view of it and is read until the function
  // ends.
  std::string converted;
  if (!IsValidUtf8(text)) {
    converted = CStaticTools::FromAnsi(text);
    text = converted;
  }
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    if (!DecodeUtf8(text, i, cp)) {
      ++i;
      cp = U' ';
    }
    if (IsWordCharacter(cp)) {
      AppendUtf8(word, LowerWordCharacter(cp));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is emptied before the next word.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

int CompareForms(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t ca, cb;
    // A malformed byte is taken alone and lifted above 0x10FFFF, so it sorts after every decodable
    // character.
    if (!DecodeUtf8(a, i, ca)) ca = static_cast<unsigned char>(a[i++]) + 0x200000u;
    if (!DecodeUtf8(b, j, cb)) cb = static_cast<unsigned char>(b[j++]) + 0x200000u;
    std::uint32_t wa = Weight(ca), wb = Weight(cb);
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // With all shared positions equal, the longer form comes last: "cher" before "chers".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool COuvSegment::IsContainedIn(const COuvSegment& other) const {
  if (words.size() > other.words.size()) return false;
  return std::search(other.words.begin(), other.words.end(), words.begin(), words.end()) !=
         other.words.end();
}

bool COuvSegment::IsPrefixOf(const COuvSegment& other) const {
  // The size test must come first, or std::equal could read past the end of other.words.
  return words.size() <= other.words.size() &&
         std::equal(words.begin(), words.end(), other.words.begin());
}

void COuvSegment::BuildText(const std::vector<const COuvForme*>& entries) {
  text.clear();
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k) text += ' ';
    auto w = static_cast<std::size_t>(words[k]);
    // A position outside entries adds no text but keeps its space; a negative one becomes huge in
    // the cast and fails the same test.
    if (w < entries.size()) text += entries[w]->text;
  }
}

void COuvSegment::CountInSubPopulation(const std::vector<double>& values) {
  // Counts occurrences, not answers: a segment found twice in a chosen answer adds 2.
  frequency = 0;
  for (std::int32_t r : occurrences)
    if (r >= 0 && static_cast<std::size_t>(r) < values.size() && values[r] > 0) ++frequency;
}

}  // namespace zizuzoz
