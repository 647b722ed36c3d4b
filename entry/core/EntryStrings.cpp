#include "entry/core/EntryStrings.h"

#include <clocale>

#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

extern const char* const kStrings_nuvraentry_en;

namespace nuvraentry {

void RegisterEntryStrings() {
  platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_nuvraentry_en);
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  // The library's messages in English from the start, as a survey's read
  // in English sets them, and not only once a survey is open.
  CQuestionnaire::SetMessageLanguage(2057);
}

void UseUserLocale() {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_MESSAGES, "C");
}

}  // namespace nuvraentry
