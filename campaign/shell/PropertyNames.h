// Display names of the compared question properties (0 to 29) and response
// properties (0 to 12), from the string table; they also name the settings
// values and the "tag" attributes of the options files.
#pragma once

#include <string>

namespace tide {

inline constexpr int kQuestionPropertyCount = 30;
inline constexpr int kModalityPropertyCount = 13;

// Empty for an index without a name.
std::string GetQuestionPropertyName(int index);
std::string GetModalityPropertyName(int index);
// The first index whose name equals `name` ignoring case; 30 (13) when none.
int GetQuestionPropertyIndex(const std::string& name);
int GetModalityPropertyIndex(const std::string& name);
inline int FindQuestionPropertyByName(const std::string& name) {
  return GetQuestionPropertyIndex(name);
}
inline int FindModalityPropertyByName(const std::string& name) {
  return GetModalityPropertyIndex(name);
}

}  // namespace tide
