#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CTokenRunValue;

// Token kinds of compiled scripts. This is the engine's one numbering;
// the debugger and colouriser map it to their own through TokenKindForDisplay.
enum ETokenKind : int {
  kTokComparison = 1,       // value: 0 = 1 <> 2 < 3 <= 4 > 5 >=, 6 Has 7 HasNone 8 HasAll 9 HasAllAndNoOther 10 HasAndNoOther 11 In 12 IsIncludedIn
  kTokArithmetic = 2,       // value: EArith
  kTokNumber = 3,
  kTokQuestion = 5,         // ??Q??: the answer
  kTokQuestionResponse = 7,
  kTokString = 8,
  kTokSet = 9,
  kTokFunction = 10,        // built-in: m_attr32 = function id, m_attr16 = argument count
  kTokDate = 12,
  kTokLogical = 14,         // value 0 And, 1 Or, 2 Not
  kTokDynamic = 15,         // built-in value without arguments (AgentName, Now ...)
  kTokOther = 19,           // value: EOther
  kTokVariable = 21,        // m_attr16: 0 global, 1 local; m_attr32: slot
  kTokInitFor = 22,         // pops the start value into the loop variable
  kTokJump = 23,            // value: 0 exit For?, 2 increment variable, 3 go to, 4 if not true go to
  kTokQuestionValue = 26,   // $$Q$$
  kTokQuestionEntry = 27,   // %%Q%%
  kTokQuestionObject = 30,  // ^Q^
  kTokProperty = 31,        // m_text: property name
  kTokDim = 32,             // m_text: variable name; m_value: array size (0 = scalar)
  kTokSetVariable = 33,
  kTokWrite = 42,           // value 0 Write, 1 WriteEncoded
  kTokAssert = 48,          // m_attr32: assert index
  kTokUserFunction = 58,    // m_target: entry; m_attr16: argument count; m_attr32: local count
  kTokModule = 59,
};

// Comparison codes (the value of kTokComparison tokens).
enum ECompare : int {
  kCmpEqual = 0, kCmpNotEqual, kCmpLess, kCmpLessOrEqual, kCmpGreater, kCmpGreaterOrEqual, kCmpHas, kCmpHasNone,
  kCmpHasAll, kCmpHasAllAndNoOther, kCmpHasAndNoOther, kCmpIn, kCmpIsIncludedIn
};
// Values of kTokLogical tokens.
enum ELogical : int { kLogAnd = 0, kLogOr = 1, kLogNot = 2 };
// A variable of a stopped script named in a console line, before it is resolved.
inline constexpr int kTokConsoleVariable = 57;

enum EArith : int { kArAdd = 0, kArSub, kArMul, kArDiv, kArMod, kArNeg, kArUnion, kArIntersection, kArTo };
enum EOther : int {
  kOtStoreResult = 0, kOtIndex = 1, kOtIndexAssign = 2, kOtDiscard = 3, kOtAssignQuestion = 4,
  kOtReturn = 5, kOtEndFunction = 6, kOtForAccumulate = 7
};

class CToken {
 public:
  int m_kind = 0;
  double m_value = 0;
  int m_question = -1;  // question index for question tokens
  std::string m_text;
  int m_start = 0;   // 1-based, in characters of the script text (CR LF counts as two)
  int m_length = 0;
  std::int16_t m_attr16 = 0;
  std::int32_t m_attr32 = 0;
  int m_target = -1;                            // jump target (token index)
  std::vector<double> m_set;                    // set literal
  std::vector<std::pair<int, long>> m_loopItems;  // (loop question index, item code)

  bool IsQuestion() const {
    return m_kind == kTokQuestion || m_kind == kTokQuestionResponse || m_kind == kTokQuestionValue ||
           m_kind == kTokQuestionEntry || m_kind == kTokQuestionObject;
  }
  void SetString(std::string text) { m_text = std::move(text); }
  void RunSet(CTokenRunValue& out) const;

  static void DeleteVector(std::vector<CToken*>& tokens);
  static void DeleteVectorNotInStack(const std::vector<CToken*>& scriptTokens, std::vector<CToken*>& tokens);
};

// Kind numbers shown by the debugger and the colouriser, which count them differently.
int TokenKindForDisplay(int kind);

// The kind numbers each caller reads: the engine's own (also those of the
// verification runs, the SQL translation of filters and the console), or
// the debugger's and colouriser's. 0 when the caller has no number for it.
enum class ETokenNumbering { kEngine, kVerification, kFilterSql, kConsole, kDebugger };
int TokenKindFor(ETokenNumbering numbering, int kind);
