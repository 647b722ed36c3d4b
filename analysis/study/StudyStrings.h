// Registers the program's string tables (French and English); Tx reads one
// text in the language the program runs in.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/strings/StringTable.h"

class CArchiveException;

namespace zizuzoz {
void RegisterStudyStrings();

inline std::string Tx(unsigned id) { return platform::strings::LoadString(id); }

inline constexpr unsigned kStrCannotOpenFile = 63143;  // "Cannot open '%1'..."
inline constexpr unsigned kStrUnknownError = 63457;   // "Could not %2 in %1: unknown error"

inline constexpr unsigned kStrLayerText = 64457;   // "%1": a text a lower layer worded itself
inline constexpr unsigned kStrTwoLines = 64485;    // "%1\n%2": two messages, one per line

// A message for the user as the headless layers give it: a string-table id
// and the arguments for its %1, %2 ...; the window that shows it formats it.
// The inner messages are worded in the same language and fill the
// arguments after `args` (a reason quoted in the sentence that names the file).
struct SMessage {
  unsigned id = 0;
  std::vector<std::string> args = {};
  std::vector<SMessage> inner = {};
  bool Empty() const { return id == 0; }
};

// A text worded by a layer that speaks for itself (the database's, the
// system's), shown as it stands.
inline SMessage LayerText(std::string text) { return {kStrLayerText, {std::move(text)}, {}}; }

// `text` with each %1 ... %9 replaced by its argument.
std::string FormatText(const std::string& text, const std::vector<std::string>& args);
// A failure of an operation on `file` that gives no text of its own: the
// sentence names the file and what failed (`what`, a phrase's id).
SMessage UnknownError(const std::string& file, unsigned what);
std::string UnknownErrorText(const std::string& file, unsigned what);

// The reason of an archive's failure, from its cause alone: the archive
// layer's own text is English.
SMessage ArchiveFailure(const CArchiveException& e);

// The message worded in the running language.
std::string Tx(const SMessage& message);
// The same, for a test's failure text.
std::ostream& operator<<(std::ostream& out, const SMessage& message);
}  // namespace zizuzoz
