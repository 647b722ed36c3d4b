// The expression language of computed variables by script: the tokens (the
// same scan colours the editor page), the syntax and type check that
// "Compile" runs, and the evaluation of one number per interview. Token
// starts count characters from 0; error positions count them from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/variables/ScriptStudy.h"

namespace zizuzoz {

enum EExpressionKind : std::int32_t {
  kExOpen = 1,
  kExClose = 2,
  kExConstant = 6,
  kExComparator = 9,
  kExOperator = 10,
  kExLogic = 11,
  kExFunction = 15,
  kExIf = 16,
  kExThen = 17,
  kExElse = 18,
  kExElseIf = 19,
  kExEndIf = 20,
  kExNumeric = 21,
  kExSingle = 22,
  kExMultiple = 23
};

// Message ids of the string tables.
enum EExpressionMessage : std::int32_t {
  kMsgBadNumber = 63186,
  kMsgUnexpectedSymbol = 63187,
  kMsgSeparatorMissing = 63188,
  kMsgNoQuestion = 63189,
  kMsgUnusable = 63190,
  kMsgTooDeep = 63191,
  kMsgBracketMissing = 63192,
  kMsgUnexpectedBracket = 63193,
  kMsgUnexpectedIf = 63194,
  kMsgEndIfExpected = 63195,
  kMsgThenExpected = 63196,
  kMsgOneElse = 63197,
  kMsgSyntax = 63198,
  kMsgHazardous = 63199,
  kMsgUnexpectedComparator = 63200,
  kMsgUnexpectedOperator = 63201,
  kMsgUnexpectedLogic = 63202,
  kMsgCannotAdd = 63203,
  kMsgCannotSubtract = 63204,
  kMsgCannotMultiply = 63205,
  kMsgCannotDivide = 63206,
  kMsgCannotCompare = 63207,
  kMsgLogicNumbers = 63208,
  kMsgEmpty = 63209,
  kMsgNoMistake = 63335
};

// How deep brackets and IF blocks may nest.
inline constexpr int kExpressionMaxDepth = 200;
inline constexpr double kExpressionMissing = -999999.99;
inline constexpr double kExpressionNotAsked = -888888.88;

struct CElementCompile {
  std::int32_t m_kind = 0;
  double m_value = 0;
  std::int32_t m_start = 0;   // characters from the text's start
  std::int32_t m_length = 0;  // characters
};

struct SExpressionError {
  std::int32_t message = 0;
  std::int32_t position = 0;  // from 1; 0 for the empty text
  std::int32_t length = 0;
  std::string name;         // the question of 63189 and 63190
  std::int32_t token = -1;  // the token at which the check stopped
};

// The message's text with its question name in place.
std::string ExpressionMessageText(const SExpressionError& error);

// A coloured run of the text, for the editor page.
struct SExpressionColour {
  std::int32_t start = 0;  // characters from 0
  std::int32_t length = 0;
  std::uint32_t rgb = 0;  // 0xRRGGBB
};

inline constexpr std::uint32_t kColourConstant = 0x7800C8;
inline constexpr std::uint32_t kColourKeyword = 0x0000FF;
inline constexpr std::uint32_t kColourQuestion = 0x00007F;
inline constexpr std::uint32_t kColourPlain = 0x000000;
inline constexpr std::uint32_t kColourError = 0xFF0000;

// Checking mode: stops at the first error. With `colours`, colouring mode:
// every token coloured, erroneous ones red, the scan goes on.
bool TokenizeExpression(std::string_view text, const IScriptStudy& study,
                        std::vector<CElementCompile>& tokens, SExpressionError& error,
                        std::vector<SExpressionColour>* colours = nullptr);

// The whole token list with IF allowed; `error.token` is the token to select.
bool CheckExpression(const std::vector<CElementCompile>& tokens, SExpressionError& error);

// Tokenize and check; false with the first error.
bool CompileExpressionText(std::string_view text, const IScriptStudy& study,
                           std::vector<CElementCompile>& tokens, SExpressionError& error);

// A value of the evaluation: no value, a number or a set of numbers.
struct CCalcValue {
  bool valid = false;
  bool set = false;
  double number = 0;
  std::vector<double> elements;
};

// One number per interview, or false (nothing given) when the text does not
// compile or a question cannot be read; `readError` gets the reader's text.
bool ComputeExpressionValues(std::string_view text, IScriptStudy& study,
                             std::vector<double>& values, SExpressionError& error,
                             std::string* readError = nullptr);

}  // namespace zizuzoz
