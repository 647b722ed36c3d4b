/*
 * Looks texts up by number and fills their placeholders from left to right, registering both
 * language tables before the first lookup.
 */
#include "tools/shell/ToolsStrings.h"

#include <mutex>

#include "platform/strings/StringTable.h"

extern const char* const kStrings_nuvratools_fr;
extern const char* const kStrings_nuvratools_en;

namespace nuvratools {

void RegisterToolsStrings() {
  // Every ToolsText call comes through here, so the flag keeps the tables from being registered
  // again, from whichever thread.
  static std::once_flag once;
  std::call_once(once, [] {
    platform::strings::RegisterTable(platform::strings::kLangFrench, kStrings_nuvratools_fr);
    platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_nuvratools_en);
  });
}

std::string ToolsText(unsigned id, const std::vector<std::string>& args) {
  RegisterToolsStrings();
  return FillArguments(platform::strings::LoadString(id), args);
}

std::string FillArguments(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) {
      // A placeholder without an argument left is dropped: "%s of %d" with only "3" gives "3 of ".
      if (next < args.size()) out += args[next++];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace nuvratools
