#include "analysis/study/StudyStrings.h"

#include "platform/strings/StringTable.h"

extern const char* const kStrings_zizuzoz_fr;
extern const char* const kStrings_zizuzoz_en;

namespace zizuzoz {

void RegisterStudyStrings() {
  platform::strings::RegisterTable(platform::strings::kLangFrench, kStrings_zizuzoz_fr);
  platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_zizuzoz_en);
}

}  // namespace zizuzoz
