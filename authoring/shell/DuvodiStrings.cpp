/*
 * Clears the shared string tables, then registers French and English; clearing comes first because
 * afterwards it would drop both again.
 */
#include "authoring/shell/DuvodiStrings.h"

#include "platform/strings/StringTable.h"

extern const char* const kStrings_duvodi_fr;
extern const char* const kStrings_duvodi_en;

namespace duvodi {

void RegisterDuvodiStrings() {
  platform::strings::ClearTables();
  platform::strings::RegisterTable(platform::strings::kLangFrench, kStrings_duvodi_fr);
  platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_duvodi_en);
}

}  // namespace duvodi
