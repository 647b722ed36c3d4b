// Structure paste: pasted questions as a pattern whose tokens
// (StructureTokens.h) name the questions at the paste point (N = 1 the
// question there, 2 the next item in tree order, ...). Headless: the tree is
// reached through a resolver of "k items after the paste point".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/document/QuestionnaireUtility.h"
#include "authoring/document/StructureTokens.h"

class CQuestion;
class CQuestionnaire;

namespace duvodi {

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
  // The most responses one structure question may make.
  static constexpr std::int64_t kMaxStructureResponses = 32767;

  // Number (N - 1) to existing question index; pasted index to existing index.
  const std::map<int, int>& NumberMap() const { return m_numbers; }
  const std::map<int, int>& QuestionMap() const { return m_questions; }
  const CTokenDictionary& Dictionary() const { return m_dictionary; }

 private:
  bool BuildQuestionTokens(const CQuestion& question, std::string& error);
  std::int64_t CountResponses(const CQuestion& question, std::int64_t cap);

  const CQuestionnaire& m_current;
  Resolver m_itemAfter;
  std::map<int, int> m_numbers;
  std::map<int, int> m_questions;
  CTokenDictionary m_dictionary;
};

// A text with its tokens put in, per language: the target's current language
// first, then each other language one of the inserted captions has, in the
// order met. `numbers`: token number (N - 1) to target question index;
// `current` (optional): token number to the response index an "n" token takes.
using CLanguageTexts = std::vector<std::pair<std::uint32_t, std::string>>;
CLanguageTexts ExpandStructureText(std::string_view text, const std::map<int, int>& numbers,
                                   const CQuestionnaire& target,
                                   const std::map<int, int>* current = nullptr);

// Removes, from the last to the first, each response whose caption in some
// language holds the expansion's text in that language after its first
// character (the "-" of a stand-in alternative).
void RemoveMarkedResponses(CQuestion& question, const CLanguageTexts& expansion);

// Appends the pasted questions that the match did not map onto existing
// ones, their texts expanded in every language (a response caption gives one
// response per "|" alternative, per response of an "n" token's question and
// per combination of several, and a "-" alternative removes the responses it
// names), with the routings, screens and
// resources that come with them (references to a mapped question become the
// existing one). `levels`: the appended questions' pasted levels, in order.
CAppendResult MergeStructure(CQuestionnaire& current, const CQuestionnaire& pasted,
                             const CStructureMatch& match, std::vector<int>& levels);

}  // namespace duvodi
