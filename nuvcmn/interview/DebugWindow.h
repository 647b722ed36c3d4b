#pragma once

#include <string>

// The window that receives the engine's debug messages (numbers 1110 to
// 1123). The authoring program posts them to its frame; tests record them.
class IMasqueDebugWindow {
 public:
  enum : int {
    kInLineScriptDebug = 1110, kUnknownLanguageOrText = 1111, kInfiniteRecursion = 1114, kRoutingScriptDebug = 1117,
    kReportAllErrors = 1118, kUnknownShortcutInCaption = 1119, kUnknownShortcutInScript = 1120,
    kScriptRunTimeError = 1121, kOdbcImportError = 1122, kOdbcQueryError = 1123
  };
  // A run-time error record (message 1121): position is 1-based, CR LF counting as two.
  struct SScriptError {
    std::string script;
    int code = 0;
    int position = 0;
    int length = 0;
  };
  virtual ~IMasqueDebugWindow() = default;
  // wparam / text as each message defines them; the result is 0.
  virtual long PostDebugMessage(int message, long wparam, const std::string& text) = 0;
  virtual long PostScriptError(const SScriptError& error) = 0;
};
