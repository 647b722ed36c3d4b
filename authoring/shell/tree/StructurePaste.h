// Structure paste: pasted questions as a pattern whose tokens %[N.]X[#note]%
// name the questions at the paste point (N = 1 the question there, 2 the
// next item in tree order, ...; X = s shortcut, c short caption, l long
// caption, n every response, z the last, y the one before, m the m-th).
// Headless: the tree is reached through a resolver of "k items after the
// paste point".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/shell/tree/QuestionnaireUtility.h"

class CQuestion;
class CQuestionnaire;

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

class CStructureMatch {
 public:
  // `itemAfter(k, question)`: the question index of the item k steps after
  // the paste point (0 the paste point); false when there is no such item or
  // it holds no question.
  using Resolver = std::function<bool(int steps, int& question)>;
  CStructureMatch(const CQuestionnaire& current, Resolver itemAfter);

  // Checks every pasted question's tokens and maps the ones that stand for
  // existing questions; false with the reason (the paste then does nothing).
  bool Match(const CQuestionnaire& pasted, std::string& error);
  // Adds the tokens of one text to the dictionary.
  bool BuildTokens(std::string_view text, bool responseText, std::string& error);
  bool ResolveQuestion(int number, int& question);

  // Number (N - 1) to existing question index; pasted index to existing index.
  const std::map<int, int>& NumberMap() const { return m_numbers; }
  const std::map<int, int>& QuestionMap() const { return m_questions; }
  const CTokenDictionary& Dictionary() const { return m_dictionary; }

 private:
  bool BuildQuestionTokens(const CQuestion& question, std::string& error);

  const CQuestionnaire& m_current;
  Resolver m_itemAfter;
  std::map<int, int> m_numbers;
  std::map<int, int> m_questions;
  CTokenDictionary m_dictionary;
};

// Appends the pasted questions that the match did not map onto existing
// ones, their texts' tokens replaced, with the routings, screens and
// resources that come with them (references to a mapped question become the
// existing one). `levels`: the appended questions' pasted levels, in order.
CAppendResult MergeStructure(CQuestionnaire& current, const CQuestionnaire& pasted, const CStructureMatch& match,
                             std::vector<int>& levels);

}  // namespace duvodi
