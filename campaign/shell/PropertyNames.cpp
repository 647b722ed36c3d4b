/*
 * Maps property indices to string-table names and back. The two lookups search through the name
 * getters, so a name is matched against the texts the string table gives at that moment.
 */
#include "campaign/shell/PropertyNames.h"

#include <cctype>

#include "campaign/shell/TideStrings.h"
#include "platform/strings/StringTable.h"

namespace tide {

std::string GetQuestionPropertyName(int index) {
  if (index < 0 || index >= kQuestionPropertyCount) return {};
  // The table must hold the names under consecutive numbers in index order: index 3 reads base +
  // 3.
  return platform::strings::LoadString(IDS_QUESTION_PROPERTY_BASE + index);
}

std::string GetModalityPropertyName(int index) {
  if (index < 0 || index >= kModalityPropertyCount) return {};
  return platform::strings::LoadString(IDS_MODALITY_PROPERTY_BASE + index);
}

namespace {
// Folds case one byte at a time; the casts keep bytes above 127 from reaching tolower as negative
// values.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

int GetQuestionPropertyIndex(const std::string& name) {
  for (int i = 0; i < kQuestionPropertyCount; ++i)
    if (SameNoCase(GetQuestionPropertyName(i), name)) return i;
  return kQuestionPropertyCount;
}

int GetModalityPropertyIndex(const std::string& name) {
  for (int i = 0; i < kModalityPropertyCount; ++i)
    if (SameNoCase(GetModalityPropertyName(i), name)) return i;
  return kModalityPropertyCount;
}

}  // namespace tide
