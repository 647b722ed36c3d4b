#include "entry/core/EntryStrings.h"

#include <clocale>

#include "platform/strings/StringTable.h"

extern const char* const kStrings_nuvraentry_en;

namespace nuvraentry {

void RegisterEntryStrings() {
  platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_nuvraentry_en);
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
}

void UseUserLocale() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_MESSAGES, "C");
}

}  // namespace nuvraentry
