/*
 * Looks a dialog text up by its string-table id.
 */
#include "analysis/dialogs/DialogStrings.h"

#include "platform/strings/StringTable.h"

namespace zizuzoz {

std::string DlgStr(unsigned id) { return platform::strings::LoadString(id); }

}  // namespace zizuzoz
