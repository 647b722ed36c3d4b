// The tokens of a structure text, %[N.]X[#note]%: N (from 1) the question
// counted from the paste point (0 or none also the first), X s shortcut, c short caption, l long
// caption, n every response, z the last, y the one before, m the m-th.
// No dependencies: the structure paste and its fuzz target share it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace duvodi {

// Token codes: a response number (1 or more) or one of these.
enum : int {
  kTokenShortcut = -1,
  kTokenShortCaption = -2,
  kTokenLongCaption = -3,
  kTokenEveryResponse = -4,
  kTokenLastResponse = -5,
  kTokenBeforeLastResponse = -6,
};

// A text split at its tokens: literals[i] comes before token i, and the last
// literal after the last token. A %...% that fits no token stays literal.
struct CStructureText {
  std::vector<std::string> literals;
  std::vector<std::string> tokens;   // the text between the two % signs
  std::vector<int> numbers;          // N - 1
  std::vector<int> codes;
};
void SplitStructureTokens(std::string_view text, CStructureText& out);

using CTokenDictionary = std::map<std::string, std::string>;
// The text with each %key% the dictionary holds (key in lower case, a note
// after # ignored) replaced by its value; a % that opens no known key is
// dropped and the search goes on after it (so %% gives %).
std::string ReplaceTokens(std::string_view text, const CTokenDictionary& dictionary);

// Helpers of the token grammar: the text in lower case; a whole number of
// digits only; a token's code as a key writes it.
std::string LowerTokenText(std::string_view text);
bool ParseWholeNumber(std::string_view text, int& value);
std::string TokenCodeText(std::string_view token);

}  // namespace duvodi
