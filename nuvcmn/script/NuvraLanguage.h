#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/script/PrecompiledScript.h"

class IScriptHost;

// What the compiler needs to know of a question named in a script.
struct SScriptQuestion {
  int index = -1;
  int element = 1;  // 0 chapter, 1 question, 2 loop
  int type = -1;    // question or loop type
  std::vector<int> loops;  // enclosing loops, innermost first
  std::string shortcut;    // its current shortcut, when the context knows it
};

// A variable of a stopped script that a console line may name: its name,
// its scope (0 global, 1 local) and its slot, as the script's own variable
// tokens carry them, and where the debugger lists it.
struct SConsoleVariable {
  std::string name;
  std::int16_t attr16 = 0;
  std::int32_t attr32 = 0;
  int tokenPosition = -1;
};

// The script language: compiles a text once into tokens and runs them.
// Question names are resolved by the context (CMasqueLanguage); values at
// run time come from the host.
class CNuvraLanguage {
 public:
  CNuvraLanguage();
  virtual ~CNuvraLanguage();

  // Orders names as the language compares them: without case.
  struct CStringCompareNoCaseLessThan {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // Where a variable is known: its place in the token list and its kind
  // (kConsoleVariable for a stopped script's variable seen by a console line).
  struct CVariablePosition {
    static constexpr int kConsoleVariable = 2;
    int position = -1;
    int kind = 0;
  };

  // type is 1 at every call site; inLine marks in-line page scripts.
  bool Compile(const std::string& text, int type, CPrecompiledScript& out, bool inLine, int& errorCode,
               int& errorStart, int& errorLength);
  // Compiles and gives the result's kind (kTokNumber, kTokSet, kTokString, kTokDate; 0 unknown).
  // Code 0 on failure means the script is empty.
  bool VerifyScript(const std::string& text, CPrecompiledScript& out, int& errorCode, int& errorPosition,
                    int& errorLength, std::unique_ptr<CToken>& result);

  bool AllocateValuesAndModules(const CPrecompiledScript& script, CPrecompiledScript::CGlobalValues& values,
                                std::string& error);
  // Executes one token and advances index; false on a run-time error (or at the end, with code -1).
  bool RunToken(const CPrecompiledScript& script, CPrecompiledScript::CGlobalValues& values, int& index,
                int& errorCode);
  bool Run(const CPrecompiledScript& script, CTokenRunValue& result, int& errorCode, int& errorStart,
           int& errorLength);
  bool Run(const CPrecompiledScript& script, CTokenRunValue& result) {
    int c = 0, s = 0, l = 0;
    return Run(script, result, c, s, l);
  }

  // Between the stored form (mode 0 → written) and the written form (mode 1 →
  // stored). The stored form names questions by id (??#17??, @17 for a bare
  // name) and the responses of a set compared with a question by response
  // code; the written form by shortcut and entry code. Only those parts of the
  // text change. False, with the reason and the text kept, when the text does
  // not tokenize or names a question or response the questionnaire lacks.
  bool TranslateScript(std::string& text, std::int16_t mode);
  bool TranslateScript(std::string& text, std::int16_t mode, std::string& error);
  // Calls sink(kind, start, length) per token, kinds numbered for display
  // (1 operator, 3 number, 4 question, 7 string, 9 function, 10 date,
  // 16 keyword, 18 name); start is 0-based in characters. False on a lexical error.
  using ColorSink = void (*)(void* context, int kind, int start, int length);
  bool ColorizeScript(const std::string& text, ColorSink sink, void* context);

  // A shortcut that can be written bare in a script.
  static bool IsValidKeyword(std::string_view shortcut);
  // The name is a keyword, operator or function of the language.
  static bool IsRegisteredKeyword(std::string_view name);

  void SetHost(IScriptHost* host) { m_host = host; }
  // The commonest routing condition, one answer or value compared with a
  // literal (`??Q?? Has {1 ; 3}`, `$$N$$ < 20`), run straight on `host`: true
  // with its result; false (nothing run) for any other script, which `Run` runs.
  // `scratch` holds the answer; given back between runs, it keeps its room.
  static bool RunAnswerComparison(const CPrecompiledScript& script, IScriptHost& host, CTokenRunValue& result,
                                  CTokenRunValue& scratch);
  // The same, its truth: 1 or 0, -1 when the script is not of that form.
  static int AnswerComparison(const CPrecompiledScript& script, IScriptHost& host, CTokenRunValue& scratch);
  // What a comparison of `codes` (an answer, in entry order) with a set
  // literal gives, for the set comparisons (code 0, 1, 6 and above).
  static bool CompareCodesWithLiteral(int code, const std::int32_t* codes, std::size_t count,
                                      const std::vector<double>& set);
  IScriptHost& Host();
  // Longest run of tokens before a script is stopped as endless.
  void SetStepLimit(long steps) { m_stepLimit = steps; }

  // Name of the script type of a value kind, for the editor.
  static const char* TypeName(int valueType, bool set);
  // The editor's type name of a declared type ("Number", "Set" ...), "anything" when unknown.
  static const char* GetTypeFromParameter(std::string_view declaredType);
  // An empty value of a declared type ("Number", "String", "Date", "Set");
  // invalid for "Variant" and unknown names.
  static CTokenRunValue SetValueFromObjectType(std::string_view declaredType);
  // The variable name at `position` (blanks skipped), which then moves past
  // it; "" (position kept) when no name starts there.
  static std::string ExtractVariable(const std::string& text, std::size_t& position);

 protected:
  virtual bool LookupQuestion(std::string_view shortcut, SScriptQuestion& info) const;
  virtual int GetContextQuestion() const { return -1; }
  // The enclosing loops of the context question, innermost first.
  virtual std::vector<int> GetContextLoops() const { return {}; }
  virtual bool IsReadWrite() const { return false; }
  // A question's name (a shortcut, or "#id") in the stored form ("#id") or
  // the written one (its shortcut), and its index; false when no question has
  // that name. The base keeps names as they are.
  virtual bool TranslateQuestionName(std::string_view name, bool toStored, std::string& out, int& index) const;
  // A response of a question in a set: its code (stored) or entry code (written).
  virtual bool TranslateResponse(int questionIndex, std::string_view response, bool toStored, std::string& out,
                                 std::string& error) const;
  // The texts of the extended scripts whose modules a script may use
  // without declaring them.
  virtual std::vector<std::string> GetExtendedScripts() const { return {}; }

 private:
  friend class CScriptCompiler;
  friend class CConsoleMasqueLanguage;
  IScriptHost* m_host = nullptr;
  std::vector<SConsoleVariable> m_consoleVariables;  // set while a console line compiles
  struct SOutsideModule {
    std::string text;
    std::size_t useStart, useLength;  // the first use in the script, for errors
  };
  std::vector<SOutsideModule> OutsideModules(const std::string& text) const;
  std::vector<SOutsideModule> m_outsideModules;  // set while a script compiles
  bool m_compilingInLine = false;                // an in-line page script compiles
  std::unique_ptr<IScriptHost> m_defaultHost;
  long m_stepLimit = 20000000;
};
