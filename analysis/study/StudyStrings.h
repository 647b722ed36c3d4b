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
inline constexpr unsigned kStrDatabaseError = 63456;  // "Database error '%1' in %2"
inline constexpr unsigned kStrUnknownError = 63457;   // "Unkwnon error in %1"

// A message for the user as the headless layers give it: a string-table id
// and the arguments for its %1, %2 ...; the window that shows it formats it.
struct SMessage {
  unsigned id = 0;
  std::vector<std::string> args;
  bool Empty() const { return id == 0; }
};

// `text` with each %1 ... %9 replaced by its argument.
std::string FormatText(const std::string& text, const std::vector<std::string>& args);
// A database layer's own text, quoted after a sentence of the running
// language that names the file and what failed (`what`, a phrase's id);
// `operation` is the operation's name the English text gives.
std::string DatabaseErrorText(const std::string& layerText, const std::string& operation, const std::string& file,
                              unsigned what);

// Any other failure of that operation, which gives no text of its own.
std::string UnknownErrorText(const std::string& operation, const std::string& file, unsigned what);

inline std::string Tx(const SMessage& message) { return message.Empty() ? std::string() : FormatText(Tx(message.id), message.args); }
}  // namespace zizuzoz
