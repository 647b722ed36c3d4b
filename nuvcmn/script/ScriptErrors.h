#pragma once

#include <string>

// Compile and run-time error codes of the script language.
namespace nuvscript {
inline constexpr int kErrEmpty = 0;
inline constexpr int kErrRecursion = 200;  // run time: endless recursion or loop (text of message 1114)
inline constexpr int kErrNoMessage = 142;
inline constexpr int kErrAllocate = 201;  // run time: the script's values or modules could not be set up
// Largest array a script may declare (as for ranges "a To b").
inline constexpr long kMaxArraySize = 100000;
}  // namespace nuvscript

// French text of an error code; empty for codes without a message.
const std::string& ScriptErrorText(int code);
// True when the code has a text to show.
bool ScriptErrorHasMessage(int code);
