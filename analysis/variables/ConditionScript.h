// The condition script of complex sub-populations: TokenizeScript cuts the
// text into tokens, ParseScript turns them into flat postfix code with the
// type of every value, RunScript runs the code once per interview and
// CompileAndRunScript does the three. Positions and lengths count the
// characters of the UTF-8 text, from 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/variables/ScriptStudy.h"

namespace zizuzoz {

enum EScriptTokenKind : std::int32_t {
  kTokBracket = 0,
  kTokComparison = 1,
  kTokOperator = 2,
  kTokNumber = 3,
  kTokQuestion = 4,
  kTokResponse = 6,
  kTokDate = 7,
  kTokSet = 8,
  kTokIndex = 9,
  kTokText = 10,
  kTokFunction = 11,
  kTokLogic = 12,
  kTokSeparator = 16
};

enum EScriptFunction : std::int32_t {
  kFnSize = 0,
  kFnNot = 2,
  kFnIsDate = 4,
  kFnInt = 5,
  kFnWeekday = 7,
  kFnYear = 8,
  kFnMonth = 9,
  kFnDay = 10,
  kFnHour = 11,
  kFnMinute = 12,
  kFnSecond = 13,
  kFnWeekdayAsString = 15,
  kFnMonthAsString = 16,
  kFnSum = 17,
  kFnAvg = 18,
  kFnCvDkNa = 19,
  kFnIsEmail = 20,
  kFnLen = 21,
  kFnGetParameter = 24,
  kFnVal = 25,
  kFnOn = 26,
  kFnFormat = 27
};

// Error codes of a run that could not read a question, and of nesting too deep.
inline constexpr std::int32_t kScriptErrorNesting = 128;
inline constexpr std::int32_t kScriptErrorRead = 129;
// The largest set literal, and how deep brackets and indexes may nest.
inline constexpr std::size_t kScriptMaxSetElements = 65535;
inline constexpr int kScriptMaxDepth = 256;

// One token, then one item of the compiled code, then that item's value.
class CScriptNode {
 public:
  CScriptNode() = default;
  CScriptNode(const CScriptNode& other);
  CScriptNode& operator=(const CScriptNode& other);
  virtual ~CScriptNode() = default;

  bool IsSingle(std::int32_t type) const { return m_setDepth == 0 && m_valueType == type; }

  std::int32_t m_kind = 0;
  double m_code = 0;
  std::string m_text;
  std::int32_t m_position = 0;
  std::int32_t m_length = 0;
  std::int32_t m_codeIndex = -1;
  std::vector<std::int32_t> m_arguments;
  std::int16_t m_setDepth = 0;
  std::int32_t m_valueType = kScriptNumber;
  double m_number = 0;
  std::string m_valueText;
  std::vector<double> m_elements;  // a set's numbers, in order
};

using ScriptNodes = std::vector<std::unique_ptr<CScriptNode>>;

struct SScriptError {
  std::int32_t code = 0;
  std::int32_t position = 0;
  std::int32_t length = 0;
};

bool TokenizeScript(std::string_view text, ScriptNodes& tokens, SScriptError& error,
                    const IScriptStudy& study);

// The compiled code: items in postfix order, pointing into the token list
// (which also owns the items the parser adds); the values left on the type stack.
struct SScriptCode {
  ScriptNodes nodes;
  std::vector<CScriptNode*> code;
  std::vector<CScriptNode*> stack;
};

// Parses every token of `program.nodes`.
bool ParseScript(SScriptCode& program, SScriptError& error, const IScriptStudy& study);

// One result text per interview; false (no results) when a question cannot be read.
bool RunScript(SScriptCode& program, IScriptStudy& study, std::vector<std::string>& results,
               std::string& readError);

// The text of a value as the results hold it.
std::string ScriptValueText(const CScriptNode& value);

// False with the error set when the text does not compile, or with code 129
// and the reader's text in `readError` when its questions cannot be read.
bool CompileAndRunScript(std::string_view text, SScriptError& error, IScriptStudy& study,
                         std::vector<std::string>& results, std::string* readError = nullptr);

// The characters of UTF-8 text (continuation bytes not counted).
std::int32_t CountCharacters(std::string_view text);

}  // namespace zizuzoz
