// The texts of the analysis windows' controls, from the program's string
// tables (ids 63700 to 63759) in the language the program runs in.
#pragma once

#include <wx/string.h>

#include "platform/strings/StringTable.h"

namespace zizuzoz {

inline wxString WindowText(unsigned id) {
  return wxString::FromUTF8(platform::strings::LoadString(id));
}

}  // namespace zizuzoz
