/*
 * Supplies the error text of a command, falling back to a string-table message when the command
 * stored none.
 */
#include "campaign/commands/CmdVirtual.h"

#include "campaign/commands/CommandStrings.h"
#include "platform/strings/StringTable.h"

namespace tide {

std::string CCmdVirtual::GetErrorText() const {
  if (!m_errorText.empty()) return m_errorText;
  return platform::strings::LoadString(IDS_NO_ERROR_INFORMATION);
}

CValue::CValue(int value) : text(std::to_string(value)) {}

}  // namespace tide
