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
