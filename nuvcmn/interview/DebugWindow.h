#pragma once

#include <string>

class CMasqueSaisie;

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
  // The record of message 1110: the page script stopped for the debugger, the
  // interview it runs in, the slot and the page's state when it stopped.
  struct SInLineScriptDebug {
    std::string script;
    const CMasqueSaisie* interview = nullptr;
    int position = 0;
    int pageState = 0;
  };
  virtual ~IMasqueDebugWindow() = default;
  // wparam / text as each message defines them; the result is 0.
  virtual long PostDebugMessage(int message, long wparam, const std::string& text) = 0;
  virtual long PostScriptError(const SScriptError& error) = 0;
  // 1117: a routing with a debug flag runs `script` on `interview`. By
  // default posted as (routing, script).
  virtual long PostRoutingScriptDebug(CMasqueSaisie& interview, int routing, const std::string& script) {
    (void)interview;
    return PostDebugMessage(kRoutingScriptDebug, routing, script);
  }
  // 1110. By default posted as (position, script).
  virtual long PostInLineScriptDebug(const SInLineScriptDebug& record) {
    return PostDebugMessage(kInLineScriptDebug, record.position, record.script);
  }
  // 1122 (import) and 1123 (query): the error text and the query text. By
  // default posted as the text the frame shows.
  virtual long PostOdbcError(int message, const std::string& error, const std::string& query) {
    return PostDebugMessage(message, 0, MessageText(message, query, error));
  }

  // The text the frame shows for a message: `first` is the language or
  // shortcut (1111 with wparam 0, 1114, 1119, 1120) or the query (1122,
  // 1123, then `second` is the error); empty for the other messages.
  static std::string MessageText(int message, const std::string& first, const std::string& second = {});
};
