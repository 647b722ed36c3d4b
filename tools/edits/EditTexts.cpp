/*
 * Loads a numbered text, shortens each "%ld" to "%d" by erasing the "l", and has FillArguments put
 * the arguments in.
 */
#include "tools/edits/EditTexts.h"

#include "platform/strings/StringTable.h"
#include "tools/app/ToolsDocument.h"

namespace nuvratools {

std::string EditText(unsigned id, const std::vector<std::string>& args) {
  RegisterToolsStrings();
  std::string text = platform::strings::LoadString(id);
  for (std::size_t at = text.find("%ld"); at != std::string::npos; at = text.find("%ld", at)) text.erase(at + 1, 1);
  return FillArguments(text, args);
}

}  // namespace nuvratools
