// The questions a batch verb acts on, chosen by the `questions`,
// `excludequestions`, `regex` and `excluderegex` switches.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CQuestionnaire;

namespace nuvratools {

// Appends the indexes `list` names: without ';' every question whose
// shortcut begins with it (or every open question for "open*"); with ';'
// each item exactly. Unknown names add nothing; indexes may repeat.
void ParseQuestionList(const std::string& list, const CQuestionnaire& q,
                       std::vector<std::int32_t>& indexes);

// The chosen exportable questions in choice order and their shortcuts.
// False, with `error` naming the switch, when a pattern does not compile
// (the batch refuses such a pattern before this is reached).
bool ExpandQuestionList(const CQuestionnaire& q, const std::string& questions,
                        const std::string& excludeQuestions, const std::string& regex,
                        const std::string& excludeRegex, std::vector<std::int32_t>& indexes,
                        std::set<std::string>& shortcuts, std::string& error);

}  // namespace nuvratools
