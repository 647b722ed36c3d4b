// Library fragments that ask for values when pasted: "##name=a;b|prompt##"
// texts, "&&name=a;b&&" conditions (shortcuts, response short captions,
// routing descriptions), "@@name@@" response lists and "~~label|prompt~~"
// media resources. Headless: the designer's wizard answers through
// TemplateAnswers.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Modalite.h"

class CQuestionnaire;

namespace nuv::library {

enum TemplateParameterKind : int {
  kTemplateText = 0,
  kTemplateResponses = 1,
  kTemplateResource = 2
};

// One response the user entered for a response-list parameter, with the full
// path of its picture file ("" for none).
struct TemplateResponse {
  CModalite response;
  std::string picturePath;
};

struct TemplateParameter {
  std::string name;    // compared without regard to case; "Res_<index>" for a resource
  std::string prompt;  // the text the wizard page shows
  std::string label;   // a resource's marker name part; "" otherwise
  int kind = kTemplateText;
  std::set<std::string> choices;            // the values offered ("=" lists)
  std::string value;                        // kind 0: the text; kind 2: the chosen file's full path
  std::vector<TemplateResponse> responses;  // kind 1, in order
};

struct TemplateToken {
  std::string name;
  std::vector<std::string> values;
  std::string prompt;
};

// Splits a marker's text at its first "|" (prompt after it), the part before
// at its first "=" (values after it, ";" separated).
TemplateToken ParseTemplateToken(std::string_view marker);

// Appends the parameters `questionnaire` asks for. True when at least one was
// found and no "##" or "&&" marker holds "<" or ">" (it would span markup).
bool CollectTemplateParameters(const CQuestionnaire& questionnaire,
                               std::vector<TemplateParameter>& parameters);

// The first "&&" marker of `text` decides: true to keep the item. A known
// marker is removed from `text`; values are compared with case counting.
bool EvaluateConditionalText(std::string& text, const std::vector<TemplateParameter>& parameters);

// Fills the empty `target` with `source` as the answers in `parameters` make it.
// Values go in as XML text, so "&", "<" or "##" in a value stay text. A chosen
// media file is copied into `folder` under a name no file there has; a copy
// that fails leaves its resource as it was, with a line in `problems`. False
// when the filled-in text does not read back (target then unspecified).
bool InstantiateTemplate(const CQuestionnaire& source, CQuestionnaire& target,
                         const std::vector<TemplateParameter>& parameters,
                         const std::string& folder, std::vector<std::string>* problems = nullptr);

// What the designer's parameter wizard provides: fills in each parameter's
// value or responses; false when the user cancels.
class TemplateAnswers {
 public:
  virtual ~TemplateAnswers() = default;
  virtual bool Answer(std::vector<TemplateParameter>& parameters) = 0;
};

enum class TemplateFill { kNoTemplate, kFilled, kCancelled, kUnfilled };

// The paste's road: no parameters (or markers that span markup) gives
// kNoTemplate and the fragment is pasted as it is; a cancelled wizard cancels
// the paste; kFilled leaves the fragment to paste in `filled`; kUnfilled when the
// filled text did not read back (`problems` says so), the fragment as it is.
TemplateFill FillTemplate(const CQuestionnaire& source, TemplateAnswers& answers,
                          const std::string& folder, CQuestionnaire& filled,
                          std::vector<std::string>* problems = nullptr);

}  // namespace nuv::library
