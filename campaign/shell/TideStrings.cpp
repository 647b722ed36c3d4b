/*
 * Installs the English string and command tables. Both kinds are cleared before they are filled,
 * so a repeated call replaces the tables and does not add to them.
 */
#include "campaign/shell/TideStrings.h"

#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"

extern const char* const kStrings_tide_en;
extern const char* const kCommands_tide_en;

namespace tide {

void RegisterTideStrings() {
  platform::strings::ClearTables();
  platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_tide_en);
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  platform::strings::ClearCommandTables();
  platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_tide_en);
}

}  // namespace tide
