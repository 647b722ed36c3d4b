#include "tools/edits/EditTexts.h"

#include "platform/strings/StringTable.h"
#include "tools/app/ToolsDocument.h"

namespace nuvratools {

std::string EditText(unsigned id, const std::vector<std::string>& args) {
  RegisterToolsStrings();
  std::string text = platform::strings::LoadString(id);
  for (std::size_t at = text.find("%ld"); at != std::string::npos; at = text.find("%ld", at)) text.erase(at + 1, 1);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) {
      if (next < args.size()) out += args[next++];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace nuvratools
