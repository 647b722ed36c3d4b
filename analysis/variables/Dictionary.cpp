/*
 * Sorts interviews into categories described by word lists. DictionaryData splits each list with
 * SplitWordList, asks the caller's two lookups which interviews hold each word or segment, and
 * gathers the hits as flags before laying them out in rows of equal width. A category's number is
 * its list's place in the input.
 */
#include "analysis/variables/Dictionary.h"

#include <algorithm>


namespace zizuzoz {

namespace {

std::string Trimmed(const std::string& word) {
  const char* blanks = " \t\r\n";
  const auto first = word.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return word.substr(first, word.find_last_not_of(blanks) - first + 1);
}

// Called at each space and at the end of the text, so runs of spaces add nothing. Tabs and line
// breaks do not split a word; they are only trimmed from its ends.
void AddWord(std::string& word, SDictionaryTerms& terms) {
  if (!word.empty()) {
    std::string trimmed = Trimmed(word);
    if (!trimmed.empty()) terms.words.push_back(std::move(trimmed));
  }
  word.clear();
}

void Mark(const std::vector<std::int32_t>& answers, std::vector<char>& marked) {
  // Interview numbers outside the flags are ignored, and a flag set twice still counts once.
  for (std::int32_t a : answers)
    if (a >= 0 && static_cast<std::size_t>(a) < marked.size()) marked[static_cast<std::size_t>(a)] = 1;
}

}  // namespace

SDictionaryTerms SplitWordList(std::string_view text) {
  SDictionaryTerms terms;
  std::string word;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') {
      AddWord(word, terms);
    } else if (c == '"') {
      const std::size_t end = text.find('"', i + 1);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      terms.segments.emplace_back(text.substr(i + 1, stop - i - 1));
      // Jumps to the closing quote, which the loop's increment then passes. For an unclosed
      // segment stop is the text's size and the loop ends.
      i = stop;
    } else {
      word += c;
    }
  }
  AddWord(word, terms);
  return terms;
}

std::vector<std::string> SplitBarTexts(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  // "a|b|" gives a and b with no empty piece after the last bar, whereas "a||b" gives an empty
  // middle piece.
  while (from < text.size()) {
    const std::size_t bar = text.find('|', from);
    if (bar == std::string::npos) {
      pieces.push_back(text.substr(from));
      break;
    }
    pieces.push_back(text.substr(from, bar - from));
    from = bar + 1;
  }
  return pieces;
}

std::vector<std::int16_t> DictionaryData(const std::vector<std::string>& wordLists, int interviews,
                                         const DictionaryLookup& word, const DictionaryLookup& segment, int& width) {
  const std::size_t n = static_cast<std::size_t>(std::max(0, interviews));
  std::vector<std::vector<std::int16_t>> categories(n);
  std::vector<std::int32_t> answers;
  for (std::size_t c = 0; c < wordLists.size(); ++c) {
    std::vector<char> marked(n, 0);
    const SDictionaryTerms terms = SplitWordList(wordLists[c]);
    for (const std::string& w : terms.words)
      if (word(w, answers)) Mark(answers, marked);
    for (const std::string& s : terms.segments)
      if (segment(s, answers)) Mark(answers, marked);
    // Categories are handled in order, so each interview's list is ascending without a sort.
    for (std::size_t i = 0; i < n; ++i)
      if (marked[i]) categories[i].push_back(static_cast<std::int16_t>(c));
  }
  width = 1;
  for (const auto& row : categories) width = std::max(width, static_cast<int>(row.size()));
  std::vector<std::int16_t> block(n * static_cast<std::size_t>(width), -2);
  for (std::size_t i = 0; i < n; ++i)
    std::copy(categories[i].begin(), categories[i].end(), block.begin() + static_cast<std::ptrdiff_t>(i * width));
  return block;
}

}  // namespace zizuzoz
