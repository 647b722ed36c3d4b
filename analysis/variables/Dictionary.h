// Dictionary variables: categories of an open question, each a list of words
// and quoted segments; an interview falls into every category one of whose
// words or segments its answer holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zizuzoz {

struct SDictionaryTerms {
  std::vector<std::string> words;
  std::vector<std::string> segments;
};

// Spaces end words; a double quote opens a segment up to the next one (to the
// end of the text when none closes it), taken as typed. Words are trimmed.
SDictionaryTerms SplitWordList(std::string_view text);

// Texts stored as "a|b|": the pieces before each bar (a last piece without a
// bar counts too).
std::vector<std::string> SplitBarTexts(const std::string& text);

// The 0-based interviews whose answer holds a word or a segment; false when
// the dictionary does not know it (it then matches nobody).
using DictionaryLookup = std::function<bool(const std::string&, std::vector<std::int32_t>&)>;

// Per interview the 0-based categories it falls into, in category order, -2
// for the empty slots; `width` is at least 1.
std::vector<std::int16_t> DictionaryData(const std::vector<std::string>& wordLists, int interviews,
                                         const DictionaryLookup& word, const DictionaryLookup& segment, int& width);

}  // namespace zizuzoz
