// What the script editors compute without a window: colours of token kinds,
// offsets to lines, the faulty part a check selects, the text a question
// inserts, the debugger's token kinds and the functions menu.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CNuvraLanguage;

namespace duvodi::scripts {

// The text colour (0xRRGGBB) of a colouriser token kind.
std::uint32_t ColourOfKind(int kind);
// The colour group of a kind (0 black .. 7), the view's style number.
int StyleOfKind(int kind);
inline constexpr int kStyleCount = 8;

// A character offset of a LF text as a line (the LF before it) and a column
// (characters since the last LF); an offset at or past the end gives the
// place after the last character.
struct SLineColumn {
  int line = 0;
  int column = 0;
  bool operator==(const SLineColumn&) const = default;
};
SLineColumn OffsetToLineColumn(std::string_view text, int offset);

// The characters [first, last) a check or run error selects from the
// library's 1-based position and length: exactly the faulty part.
struct SCharRange {
  int first = 0;
  int last = 0;
  bool operator==(const SCharRange&) const = default;
};
SCharRange FaultyPart(int position, int length);
// A run-time error's position counts CR LF as two; the view counts one.
int PositionWithoutReturns(std::string_view script, int position);

// Characters of UTF-8 text and their bytes.
int CharCount(std::string_view text);
int ByteOfChar(std::string_view text, int chars);
int CharOfByte(std::string_view text, int byte);

// CR LF and lone CR to LF.
std::string ToLf(std::string_view text);

// The text a question inserts in a script: ??Q?? without question objects;
// with them the bare shortcut when the language may write it bare, else ^Q^.
std::string QuestionInsertText(const std::string& shortcut, bool useQuestionObject);

// The debugger's "Type" column for a display kind and a token value.
std::string DebuggerTypeText(int displayKind, double value);

// The outcome of a check in a dialog: accepted, or the message and the
// faulty part (first == last when nothing is selected).
struct SCheckOutcome {
  bool ok = false;
  std::string message;
  bool selects = false;
  SCharRange part;
};
// Checks `text` (LF lines) with `language`: a number required and sets
// allowed as the caller asks; an empty script passes unless a number is required.
SCheckOutcome CheckScriptText(CNuvraLanguage& language, const std::string& text,
                              bool numberRequired, bool setsAllowed);

// Menu 203: the functions by alphabetical range and by type.
struct SFunctionMenuGroup {
  std::string title;
  std::vector<int> commands;
};
struct SFunctionMenu {
  std::vector<SFunctionMenuGroup> alphabetical;  // "A-F" .. "R-Z"
  std::vector<SFunctionMenuGroup> byType;
};
const SFunctionMenu& FunctionMenu();
// The text a command of the menu inserts; "" when none.
std::string FunctionInsertText(int command);

}  // namespace duvodi::scripts
