/*
 * Finds and replaces %...% tokens in a text. SplitStructureTokens checks each stretch between two
 * % signs against the token grammar and stores the hits in parallel vectors, while ReplaceTokens
 * skips the grammar and looks the stretch up in a dictionary. Both ignore case and cut a note at
 * the first #, and both let a closing % that ended no token open the next one.
 */
#include "authoring/document/StructureTokens.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace duvodi {

std::string LowerTokenText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ParseWholeNumber(std::string_view text, int& value) {
  // from_chars would accept a leading minus and stop quietly at a letter, so the digits are
  // checked first. A number too big for int, such as 2147483648, fails below.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::string TokenCodeText(std::string_view token) {
  // The note is cut before the dot is looked for, so a dot inside a note does not count: 2.S#a.b
  // gives s.
  std::string text = LowerTokenText(token.substr(0, token.find('#')));
  if (const auto dot = text.find('.'); dot != std::string::npos) text.erase(0, dot + 1);
  return text;
}

namespace {

// The token between two % signs, or false when it fits none.
bool ParseToken(std::string_view inside, int& number, int& code) {
  std::string text = LowerTokenText(inside.substr(0, inside.find('#')));
  number = 1;
  std::string_view codeText = text;
  if (const auto dot = text.find('.'); dot != std::string::npos) {
    // 0 names the first question as 1 does.
    if (!ParseWholeNumber(std::string_view(text).substr(0, dot), number)) return false;
    number = std::max(number, 1);
    codeText = std::string_view(text).substr(dot + 1);
  }
  static constexpr std::pair<const char*, int> kCodes[] = {
      {"s", kTokenShortcut},      {"c", kTokenShortCaption}, {"l", kTokenLongCaption},
      {"n", kTokenEveryResponse}, {"z", kTokenLastResponse}, {"y", kTokenBeforeLastResponse}};
  for (const auto& [name, value] : kCodes)
    if (codeText == name) return code = value, true;
  // An empty code, as in %2.%, fails here, and so does 0; the named codes are negative and cannot
  // clash with a response number.
  return ParseWholeNumber(codeText, code) && code >= 1;
}

}  // namespace

void SplitStructureTokens(std::string_view text, CStructureText& out) {
  out = {};
  std::string literal;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('%', i);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    int number = 0, code = 0;
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    // In "50% of %2.s%" the stretch " of " fits nothing, so "50% of " becomes literal and the
    // second % opens 2.s, stored as number 1 with kTokenShortcut.
    if (ParseToken(inside, number, code)) {
      literal += text.substr(i, open - i);
      out.literals.push_back(std::exchange(literal, {}));
      out.tokens.emplace_back(inside);
      out.numbers.push_back(number - 1);
      out.codes.push_back(code);
      i = close + 1;
    } else {
      // The closing % may open the next token.
      literal += text.substr(i, close - i);
      i = close;
    }
  }
  literal += text.substr(std::min(i, text.size()));
  out.literals.push_back(std::move(literal));
}

std::string ReplaceTokens(std::string_view text, const CTokenDictionary& dictionary) {
  std::string out;
  while (true) {
    const std::size_t open = text.find('%');
    const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) {
      out += text;
      return out;
    }
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    out += text.substr(0, open);
    // The key is compared as written: %s% and %1.s% need an entry each.
    if (auto it = dictionary.find(LowerTokenText(inside.substr(0, inside.find('#'))));
        it != dictionary.end()) {
      out += it->second;
      text = text.substr(close + 1);
    } else {
      text = text.substr(open + 1);
    }
  }
}

}  // namespace duvodi
