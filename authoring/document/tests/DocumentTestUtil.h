// Helpers of the document tests: the sample written in each format, and a
// comparison of what the formats keep.
#pragma once

#include <memory>
#include <string>

#include "authoring/document/QuestionnaireFiles.h"

class CQuestionnaire;
namespace duvodi {
class CQuestionnaireDocument;
}

namespace duvodi::test {

// Writes the sample questionnaire to `path` in the format of its extension.
bool WriteSample(const std::string& path);
// Questions (with their responses) and languages are the same.
bool SameContent(const CQuestionnaire& a, const CQuestionnaire& b);
// What a campaign file keeps of the questions is the same.
bool SameCampaignContent(const CQuestionnaire& a, const CQuestionnaire& b);
// Edits the long caption of question `index` of the document's main
// questionnaire through an undo record.
void EditCaption(CQuestionnaireDocument& document, int index, const std::string& caption, int detail = 0);

}  // namespace duvodi::test
