#include "authoring/document/DuvodiStrings.h"

#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"

#include <utility>

// The extern is needed because a const pointer at namespace scope is otherwise local to its file;
// the declarations stand outside duvodi to match global names.
extern const char* const kStrings_duvodi_fr;
extern const char* const kStrings_duvodi_en;
extern const char* const kCommands_duvodi_fr;
extern const char* const kCommands_duvodi_en;

namespace duvodi {

void RegisterDuvodiStrings() {
  // Clearing first lets a second call start from empty tables instead of adding to the earlier
  // ones.
  platform::strings::ClearTables();
  platform::strings::RegisterTable(platform::strings::kLangFrench, kStrings_duvodi_fr);
  platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_duvodi_en);
  // The menus' texts come from the questionnaire's menu first, then the
  // frame's, then the screen editor's.
  platform::strings::ClearCommandTables();
  for (const auto& [language, text] : {std::pair{platform::strings::kLangFrench, kCommands_duvodi_fr},
                                       std::pair{platform::strings::kLangEnglish, kCommands_duvodi_en}}) {
    platform::strings::CommandTable(language).Parse(text);
    platform::strings::CommandTable(language).SetTextOrder({140, 128, 129});
  }
}

}  // namespace duvodi
