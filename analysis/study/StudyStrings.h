// Registers the program's string tables (French and English); Tx reads one
// text in the language the program runs in.
#pragma once

#include <string>
#include <vector>

#include "platform/strings/StringTable.h"

namespace zizuzoz {
void RegisterStudyStrings();

inline std::string Tx(unsigned id) { return platform::strings::LoadString(id); }

inline constexpr unsigned kStrCannotOpenFile = 63143;  // "Cannot open '%1'..."

// A message for the user as the headless layers give it: a string-table id
// and the arguments for its %1, %2 ...; the window that shows it formats it.
struct SMessage {
  unsigned id = 0;
  std::vector<std::string> args;
  bool Empty() const { return id == 0; }
};

// `text` with each %1 ... %9 replaced by its argument.
std::string FormatText(const std::string& text, const std::vector<std::string>& args);
inline std::string Tx(const SMessage& message) { return message.Empty() ? std::string() : FormatText(Tx(message.id), message.args); }
}  // namespace zizuzoz
