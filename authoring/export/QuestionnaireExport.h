// ExportToRTF: a questionnaire laid out as a printable RTF document: each
// chapter a heading, each question its number, caption, responses as check
// boxes or an entry box, its limits and rotation as notes, its routings as
// sentences, and, from the questionnaire file's data map, the data-file
// columns of its answers. Loops come out as one table (loop responses down,
// sub-question responses across) or by repeating their questions.
#pragma once

#include <string>

#include "nuvcmn/Types.h"

class CQuestion;
class CQuestionnaire;

namespace duvodi {

class CRTFExportOptions;

// `versions`: the ids chosen (empty = all); `questionnairePath`: the file
// the questionnaire came from (a .qes gives the data map). False when the
// document could not be written, with the reason in `error` (empty when the
// message has been shown already); the previous file at `path` is then left
// as it was.
bool ExportToRTF(const std::string& path, const CQuestionnaire& questionnaire,
                 const CRTFExportOptions& options, const CDWordArray& versions,
                 const std::string& questionnairePath, std::string* error = nullptr);

// The caption template ("LongCaption", "Shortcut - LongCaption", ...) applied.
std::string ApplyCaptionTemplate(const std::string& caption, const CQuestion& question);
// The number after `number` at the same level ("0" -> "1", "2.3" -> "2.4").
std::string NextNumber(const std::string& number);

}  // namespace duvodi
