#pragma once

#include <cstddef>
#include <string>

// Compile and run-time error codes of the script language.
namespace nuvscript {
inline constexpr int kErrEmpty = 0;
inline constexpr int kErrRecursion = 200;  // run time: endless recursion or loop (text of message 1114)
inline constexpr int kErrNoMessage = 142;
inline constexpr int kErrAllocate = 201;  // run time: the script's values or modules could not be set up
// Largest array a script may declare (as for ranges "a To b").
inline constexpr long kMaxArraySize = 100000;
// What one run may hold: a text's bytes, a set's codes, and the array
// elements and function locals of the whole run.
inline constexpr std::size_t kMaxTextSize = 16u << 20;
inline constexpr std::size_t kMaxSetSize = 1000000;
inline constexpr std::size_t kMaxRunCells = 4000000;
// String-table ids of the error texts: this base plus the code.
inline constexpr unsigned kErrorStringBase = 52000;
}  // namespace nuvscript

// French text of an error code; empty for codes without a message.
const std::string& ScriptErrorText(int code);
// True when the code has a text to show.
bool ScriptErrorHasMessage(int code);
// The string-table id of a code's text; 0 for a code without a text.
unsigned ScriptErrorMessageId(int code);
// The texts as a string table ("<id>\t<text>" lines) a program registers so
// that LoadString(ScriptErrorMessageId(code)) gives them.
std::string ScriptErrorStringTable();
