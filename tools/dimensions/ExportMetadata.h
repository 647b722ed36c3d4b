// The metadata document of a Dimensions export: one field per chapter,
// question and loop, labels in the current language, the categories of
// closed questions and loops; saved, read back, and the values the saved
// document gave the categories collected for the case rows.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "tools/dimensions/MdmDocument.h"

namespace nuvratools::dimensions {

struct SExportMetadata {
  std::vector<std::string> names;  // the variable name of each question index ("" for none)
  // Question id -> (category position -> value in the saved document).
  std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> categoryValues;
  // Question id -> the name of its other (specify) category, whose text
  // goes to the helper field of that name.
  std::map<std::int32_t, std::string> otherNames;
};

// True when every response's entry code is non-empty, at most 50 characters,
// does not start with a digit, and none repeats.
bool AreEntryCodesUsableAsNames(const std::vector<const CModalite*>& responses);

// The category names of a loop's iterations by response code: "C" and the
// zero-padded number for a counter loop, else entry codes or "C" + the
// standard entry code.
std::map<std::int32_t, std::string> LoopCategoryNames(const CQuestion& loop);

// Builds the document from the questionnaire, saves it at `path` and reads
// the category values back. False with the reason when saving or reading fails.
bool BuildExportMetadata(const std::string& path, const CQuestionnaire& q, bool keepUnderscores,
                         SExportMetadata& out, std::string& error);
// The document alone (before the values are given).
SMdmDocument BuildExportDocument(const CQuestionnaire& q, bool keepUnderscores, std::vector<std::string>& names);

}  // namespace nuvratools::dimensions
