#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/script/RunValue.h"

class IScriptHost;

// The functions and keywords of the script menu, and how the built-ins run.
struct SBuiltin {
  const char* name;
  int command;       // menu command id
  const char* insert;  // text inserted from the menu
  enum EKind { kFunction, kValue, kOperator } kind;
  int minArgs;
  int maxArgs;       // -1: any number
  const char* args;  // per argument: n number, s string, d date, S set, a any; last one repeats
  int result;        // CTokenRunValue::EType, kInvalid = depends on the arguments
};

const std::vector<SBuiltin>& ScriptBuiltins();
// Index in ScriptBuiltins(), -1 when the name is none of them (case-insensitive).
int FindBuiltin(std::string_view name);
// Runs built-in id; false with errorCode on a run-time error.
bool RunBuiltin(int id, std::vector<CTokenRunValue>& args, IScriptHost& host, CTokenRunValue& out, int& errorCode);

// One table of operand types for "+" and "-" (EArith kArAdd, kArSub), read
// by the compiler on static types and by the runner on the values': the
// result type (CTokenRunValue::EType), kTypeUnknown when an operand's type is
// not known before the run, or kTypeRefused with the error code in `error`.
inline constexpr int kTypeUnknown = -1;
inline constexpr int kTypeRefused = -2;
int AdditiveType(int code, int a, int b, int& error);

// UTF-8 texts by character, whatever the locale: a text that is not UTF-8
// counts its bytes as characters.
namespace nuvtext {
std::size_t Utf8Length(std::string_view text);
// The byte offset of character `index` (0-based); the size when past the end.
std::size_t Utf8Offset(std::string_view text, std::size_t index);
std::string Utf8Upper(std::string_view text);
std::string Utf8Lower(std::string_view text);
}  // namespace nuvtext
