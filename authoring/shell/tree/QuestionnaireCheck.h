// The questionnaire check run before a save, a mode switch or a test: the
// questions in tree order, stopping at the first error. On its way it tidies
// the model: captions missing in the default language come from another
// language, link settings that cannot apply are cleared, date bounds are
// rounded and maximum response counts brought in line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CQuestionnaire;

namespace duvodi {

struct CQuestionnaireCheckOptions {
  bool duplicateMCShortcuts = false;  // shortcuts differing in case are different
  bool duplicateResponses = false;    // two responses may share a caption
  // Shortcuts a script cannot name bare, or that a script already uses as a
  // word, are warned about; the designer may ignore such warnings for the
  // rest of the session (`ignoreSimilar`, kept by the caller).
  bool verifyShortcut = false;
  bool* ignoreSimilar = nullptr;
  enum class Answer { kYes, kNo, kCancel };
  // Asks whether to ignore similar warnings; the question's text is given.
  std::function<Answer(const std::string&)> askIgnoreSimilar;
};

struct CQuestionnaireCheckResult {
  unsigned message = 0;  // the string of the first error; 0 when none
  std::string text;      // its text
  int question = -1;     // index in the main questionnaire
  int response = -1;
};

// `ordered` is the questionnaire in tree order (prepared for interviewing),
// `map[i]` the main index of its position i (empty: the same indexes). Fixes
// are made on `main`'s questions, and on `ordered`'s so later steps see them.
bool CheckQuestionnaire(CQuestionnaire& ordered, const std::vector<int>& map, CQuestionnaire& main,
                        const CQuestionnaireCheckOptions& options, CQuestionnaireCheckResult& result);

// True when question `target` may be the link source of question `question`
// (indexes in `q`): it comes first, and their first common ancestor is not a
// chapter in rotation.
bool IsLinkTargetBefore(int target, int question, const CQuestionnaire& q);
// False when following link sources from question `id` comes back to a question met.
bool IsLinkChainOpen(std::int32_t id, std::vector<std::int32_t> met, const CQuestionnaire& q);

}  // namespace duvodi
