/*
 * Frees lists of tokens and translates the engine's token kinds into the numbers other readers
 * use. Both delete functions empty the list they are given, so no dangling pointer stays in it.
 * TokenKindFor chooses the mapping by caller and leaves the debugger's to TokenKindForDisplay.
 */
#include "nuvcmn/script/Token.h"

#include <algorithm>

#include "nuvcmn/script/RunValue.h"

void CToken::RunSet(CTokenRunValue& out) const { out = CTokenRunValue::Set(m_set); }

void CToken::DeleteVector(std::vector<CToken*>& tokens) {
  for (CToken* t : tokens) delete t;
  tokens.clear();
}

// Tokens that scriptTokens also holds, compared by address, stay alive; the others are deleted. A
// pointer must not stand twice in tokens, or it would be deleted twice. Each lookup walks
// scriptTokens, so the time grows with the product of both sizes.
void CToken::DeleteVectorNotInStack(const std::vector<CToken*>& scriptTokens, std::vector<CToken*>& tokens) {
  for (CToken* t : tokens)
    if (std::find(scriptTokens.begin(), scriptTokens.end(), t) == scriptTokens.end()) delete t;
  tokens.clear();
}

// No fixed offset links the two numberings: kTokQuestion goes from 5 to 4, kTokWrite from 42 to
// 39. A new kind shows as 0 until it has a case here.
int TokenKindForDisplay(int kind) {
  switch (kind) {
    case kTokComparison: return 1;
    case kTokArithmetic: return 2;
    case kTokNumber: return 3;
    case kTokQuestion: return 4;
    case kTokQuestionResponse: return 6;
    case kTokString: return 7;
    case kTokSet: return 8;
    case kTokFunction: return 9;
    case kTokDate: return 10;
    case kTokLogical: return 12;
    case kTokDynamic: return 13;
    case kTokOther: return 16;
    case kTokVariable: return 18;
    case kTokInitFor: return 19;
    case kTokJump: return 20;
    case kTokQuestionValue: return 23;
    case kTokQuestionEntry: return 24;
    case kTokQuestionObject: return 27;
    case kTokProperty: return 28;
    case kTokDim: return 29;
    case kTokSetVariable: return 30;
    case kTokWrite: return 39;
    case kTokUserFunction: return 54;
    case kTokModule: return 55;
    default: return 0;
  }
}

int TokenKindFor(ETokenNumbering numbering, int kind) {
  switch (numbering) {
    case ETokenNumbering::kDebugger: return TokenKindForDisplay(kind);
    case ETokenNumbering::kFilterSql:
      // The translation reads comparisons, numbers, questions, sets,
      // connectors and question objects with their members only.
      switch (kind) {
        case kTokComparison: case kTokNumber: case kTokQuestion: case kTokQuestionResponse: case kTokSet:
        case kTokLogical: case kTokQuestionObject: case kTokProperty: return kind;
        default: return 0;
      }
    case ETokenNumbering::kVerification: return kind == kTokWrite ? 0 : kind;
    case ETokenNumbering::kConsole: case ETokenNumbering::kEngine: return kind;
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return 0;
}
