// A routing's condition and action as short French sentences ("Si = 1, 2, "
// and "aller à 'Q12'"), for the word export and the question tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CFiltre;
class CQuestion;
class CQuestionnaire;

namespace duvodi {

// "Si " + the condition + ", ".
std::string FormatRoutingCondition(const CQuestionnaire& questionnaire, const CQuestion& start,
                                   const CFiltre& routing);
std::string FormatRoutingAction(const CQuestionnaire& questionnaire, const CQuestion& start,
                                const CFiltre& routing);
// "c1;c2" as the responses' positions in the question, ", " between.
std::string FormatCodeList(std::string_view codes, const CQuestion& question);
// "{Fin}" for -1, the shortcut, or "{Inconnu}".
std::string GetTargetShortcut(const CQuestionnaire& questionnaire, std::int32_t id);

}  // namespace duvodi
