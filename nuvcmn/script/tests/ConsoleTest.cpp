// Console lines over a stopped script's variables, and the token kind
// numbers each caller reads.
#include <gtest/gtest.h>

#include <map>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/ConsoleMasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"

namespace {

// Runs `script` to its end on `values` (allocated first when `allocate`).
bool RunAll(CNuvraLanguage& lang, const CPrecompiledScript& script, CPrecompiledScript::CGlobalValues& values,
            bool allocate) {
  std::string error;
  // Console lines pass false, so they run on the variables the stopped script left; allocating
  // again would set those up anew.
  if (allocate && !lang.AllocateValuesAndModules(script, values, error)) return false;
  int index = 0, code = 0;
  // RunToken moves index itself, which is how a jump can go elsewhere than the next token. The run
  // is over once index reaches the token count.
  while (index < script.GetTokenCount())
    if (!lang.RunToken(script, values, index, code)) return false;
  return true;
}

// Holds a script that has run to its end and the values it left, as the ground for console lines.
// GoogleTest builds a new fixture for each test, so a line that changes a variable does not affect
// the other tests.
struct ConsoleTest : ::testing::Test {
  CQuestionnaire q;
  CConsoleMasqueLanguage lang{&q, -1};
  CPrecompiledScript stopped;
  CPrecompiledScript::CGlobalValues values;

  void SetUp() override {
    int code = 0, start = 0, length = 0;
    // The declaration order gives the slots: price 0, Total 1, label 2. The mixed case of Total
    // lets the tests check names written otherwise.
    ASSERT_TRUE(lang.Compile("Dim price = 5\nDim Total = 7\nDim label = \"x\"\nprice", 1, stopped, false, code, start,
                             length))
        << code;
    ASSERT_TRUE(RunAll(lang, stopped, values, true));
  }
  // The stopped script's variables as the debugger lists them.
  std::vector<SConsoleVariable> Variables() const {
    std::vector<SConsoleVariable> out;
    // The second field becomes the token's m_attr16, 0 for a global, and the third its m_attr32,
    // the slot. A name's place in m_globalNames is its slot, so the order must be kept.
    for (std::size_t i = 0; i < stopped.m_globalNames.size(); ++i)
      out.push_back({stopped.m_globalNames[i], 0, static_cast<std::int32_t>(i), static_cast<int>(i)});
    return out;
  }
};

TEST_F(ConsoleTest, LinesReadTheStoppedScriptsVariablesWithoutCase) {
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {{"PRICE * total", "35"}, {"price + Total - 2", "10"}, {"LABEL + \"y\"", "xy"}, {"total > 6", "1"}};
  // With price 5 and Total 7, the lines give 5 * 7 = 35, 5 + 7 - 2 = 10, "x" + "y" = "xy" and 1
  // for a true comparison.
  for (const Case& c : cases) {
    CPrecompiledScript line;
    int code = 0, start = 0, length = 0;
    ASSERT_TRUE(lang.CompileWithVariables(Variables(), c.line, line, code, start, length)) << c.line << " " << code;
    for (const CToken& t : line.GetTokens()) {
      if (t.m_kind == kTokVariable) {
        // Names found in the console's list must end up as ordinary variable tokens with the scope
        // given there.
        EXPECT_EQ(t.m_attr16, 0);
      }
    }
    // Each line runs on its own copy, so the result or a change from one case cannot reach the
    // next.
    CPrecompiledScript::CGlobalValues run = values;
    ASSERT_TRUE(RunAll(lang, line, run, false)) << c.line;
    EXPECT_EQ(run.m_result.GetValueAsString(), c.value) << c.line;
  }
}

TEST_F(ConsoleTest, ALineMaySetAVariableInPlace) {
  CPrecompiledScript line;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.CompileWithVariables(Variables(), "total = total * 3", line, code, start, length));
  // Runs on the fixture's values and not on a copy, so that the assignment can be seen there: 7 *
  // 3 = 21 in slot 1, that of Total.
  ASSERT_TRUE(RunAll(lang, line, values, false));
  EXPECT_EQ(values.m_variables[1].GetValueAsString(), "21");
}

TEST_F(ConsoleTest, TheLaterOfTwoNamesCountsAndAttributesAreKept) {
  // The two names differ only in case and so stand for one variable. The second entry must win
  // whole, with scope 1 and slot 4, not a mix of both.
  std::vector<SConsoleVariable> vars = {{"v", 0, 0, 0}, {"V", 1, 4, 9}};
  CPrecompiledScript line;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.CompileWithVariables(vars, "v + 1", line, code, start, length));
  // Operands come before their operator in the compiled tokens, so the variable is token 0.
  ASSERT_EQ(line.GetToken(0).m_kind, kTokVariable);
  EXPECT_EQ(line.GetToken(0).m_attr16, 1);
  EXPECT_EQ(line.GetToken(0).m_attr32, 4);
}

TEST_F(ConsoleTest, ErrorsLeaveNothingAndTheVariablesAreForgotten) {
  CPrecompiledScript line;
  // Gives the line two leftover tokens, so that the check for emptiness fails unless the refused
  // compile really clears them.
  line.m_tokens.resize(2);
  int code = 0, start = 0, length = 0;
  EXPECT_FALSE(lang.CompileWithVariables(Variables(), "price *", line, code, start, length));
  EXPECT_NE(code, 0);
  EXPECT_TRUE(line.IsEmpty());
  // A name in neither the console's list nor the script is an error, not a new variable.
  EXPECT_FALSE(lang.CompileWithVariables(Variables(), "nothing + 1", line, code, start, length));
  EXPECT_TRUE(line.IsEmpty());
  // A plain compile afterwards does not know the console's variables.
  EXPECT_FALSE(lang.Compile("price + 1", 1, line, false, code, start, length));
}

// The first line compiles to more tokens than the second, so tokens that were added to or only
// partly overwritten would show. A fresh object compiled from the same text serves as the measure.
TEST_F(ConsoleTest, ACompiledLineCompiledAgainKeepsNoneOfItsEarlierTokens) {
  CPrecompiledScript line, fresh;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.CompileWithVariables(Variables(), "price * total + 4", line, code, start, length));
  const int before = line.GetTokenCount();
  ASSERT_TRUE(lang.CompileWithVariables(Variables(), "label", line, code, start, length));
  ASSERT_TRUE(lang.CompileWithVariables(Variables(), "label", fresh, code, start, length));
  ASSERT_EQ(line.GetTokenCount(), fresh.GetTokenCount());
  // Makes sure the first line really was longer; without that the comparison could not reveal
  // leftovers.
  EXPECT_LT(line.GetTokenCount(), before);
  for (int i = 0; i < line.GetTokenCount(); ++i) {
    EXPECT_EQ(line.GetToken(i).m_kind, fresh.GetToken(i).m_kind) << i;
    // The second line has no operator, so an arithmetic token could only come from the first.
    EXPECT_NE(line.GetToken(i).m_kind, kTokArithmetic) << i;
  }
  // Running the line as well shows that the second compile left a usable script, giving the label
  // "x".
  CPrecompiledScript::CGlobalValues run = values;
  ASSERT_TRUE(RunAll(lang, line, run, false));
  EXPECT_EQ(run.m_result.GetValueAsString(), "x");
  // A failed compile over a compiled line leaves it empty, not half old.
  EXPECT_FALSE(lang.CompileWithVariables(Variables(), "label +", line, code, start, length));
  EXPECT_TRUE(line.IsEmpty());
}

TEST(ScriptHelpers, ExtractVariableReadsTheNameAfterDim) {
  struct Case {
    const char* text;
    std::size_t from;
    const char* name;
    std::size_t after;
  } cases[] = {
      {"DIM TOTAL = 3", 4, "TOTAL", 9}, {"DIM   A_1, B", 4, "A_1", 9}, {"DIM 3X", 4, "", 4},
      {"DIM ", 4, "", 4},               {"Dim x", 3, "x", 5},
  };
  // The position is both input and output: it skips spaces and stops just after the name. In "DIM
  // A_1, B" it goes from 4 over two spaces to the name at 6 and ends at 9, on the comma. When no
  // name can start there, as with 3X or at the end of the text, the name is empty and the position
  // stays put.
  for (const Case& c : cases) {
    std::size_t p = c.from;
    EXPECT_EQ(CNuvraLanguage::ExtractVariable(c.text, p), c.name) << c.text;
    EXPECT_EQ(p, c.after) << c.text;
  }
  // Type names are read without case and compared here by content, not by address. Set becomes
  // "numberarray", and a name outside the known ones becomes "anything".
  EXPECT_STREQ(CNuvraLanguage::GetTypeFromParameter("Number"), "number");
  EXPECT_STREQ(CNuvraLanguage::GetTypeFromParameter("STRING"), "string");
  EXPECT_STREQ(CNuvraLanguage::GetTypeFromParameter("date"), "date");
  EXPECT_STREQ(CNuvraLanguage::GetTypeFromParameter("Set"), "numberarray");
  EXPECT_STREQ(CNuvraLanguage::GetTypeFromParameter("Variant"), "anything");
}

// An unknown or empty type name gives an invalid value rather than a number or text by default, so
// a caller can tell it apart.
TEST(ScriptHelpers, DeclaredTypesGiveValuesOfTheirKind) {
  struct Case {
    const char* declared;
    CTokenRunValue::EType type;
  } cases[] = {{"Number", CTokenRunValue::kNumber}, {"sTrInG", CTokenRunValue::kString},
               {"DATE", CTokenRunValue::kDate},     {"Set", CTokenRunValue::kSet},
               {"Variant", CTokenRunValue::kInvalid}, {"", CTokenRunValue::kInvalid}};
  for (const Case& c : cases) {
    CTokenRunValue v = CNuvraLanguage::SetValueFromObjectType(c.declared);
    EXPECT_EQ(v.GetType(), c.type) << c.declared;
    if (v.IsSet()) {
      // A declared set starts as a real set without codes, not as an invalid value.
      EXPECT_TRUE(v.GetSet().empty());
    }
  }
}

TEST(ScriptHelpers, VariablePositionsAreFoundWithoutCase) {
  using Lang = CNuvraLanguage;
  // A map needs a strict order: names equal but for case must compare false both ways, or it would
  // hold them as two keys. When one name begins the other, the shorter comes first, as "Z" before
  // "zz".
  Lang::CStringCompareNoCaseLessThan less;
  EXPECT_TRUE(less("abc", "ABD"));
  EXPECT_FALSE(less("ABC", "abc"));
  EXPECT_FALSE(less("abc", "ABC"));
  EXPECT_TRUE(less("Ab", "abc"));
  EXPECT_TRUE(less("Z", "zz"));
  std::map<std::string, Lang::CVariablePosition, Lang::CStringCompareNoCaseLessThan> positions;
  positions["Total"] = {0, Lang::CVariablePosition::kConsoleVariable};
  positions["TOTAL"] = {3, Lang::CVariablePosition::kConsoleVariable};  // the same name: the later counts
  positions["price"] = {1, Lang::CVariablePosition::kConsoleVariable};
  // The second assignment finds the existing key and replaces only its value, so the map holds two
  // names, and Total keeps the spelling of its first insertion with position 3.
  ASSERT_EQ(positions.size(), 2u);
  auto it = positions.find("total");
  ASSERT_NE(it, positions.end());
  EXPECT_EQ(it->second.position, 3);
  EXPECT_EQ(it->second.kind, 2);
  EXPECT_EQ(positions.begin()->first, "price");
}

TEST(TokenNumbering, EachCallerGetsTheNumbersItReads) {
  using N = ETokenNumbering;
  // The engine column also serves the console, which reads the same numbers. A 0 means that the
  // reader has none: verification drops only kTokWrite, and the debugger has no number for
  // kTokAssert.
  struct Case {
    int kind;
    int engine, verification, sql, debugger;
  } cases[] = {
      {kTokComparison, 1, 1, 1, 1},        {kTokArithmetic, 2, 2, 0, 2},    {kTokNumber, 3, 3, 3, 3},
      {kTokQuestion, 5, 5, 5, 4},          {kTokQuestionResponse, 7, 7, 7, 6}, {kTokString, 8, 8, 0, 7},
      {kTokSet, 9, 9, 9, 8},               {kTokFunction, 10, 10, 0, 9},    {kTokDate, 12, 12, 0, 10},
      {kTokLogical, 14, 14, 14, 12},       {kTokDynamic, 15, 15, 0, 13},    {kTokOther, 19, 19, 0, 16},
      {kTokVariable, 21, 21, 0, 18},       {kTokInitFor, 22, 22, 0, 19},    {kTokJump, 23, 23, 0, 20},
      {kTokQuestionValue, 26, 26, 0, 23},  {kTokQuestionEntry, 27, 27, 0, 24}, {kTokQuestionObject, 30, 30, 30, 27},
      {kTokProperty, 31, 31, 31, 28},      {kTokDim, 32, 32, 0, 29},        {kTokSetVariable, 33, 33, 0, 30},
      {kTokWrite, 42, 0, 0, 39},           {kTokAssert, 48, 48, 0, 0},      {kTokUserFunction, 58, 58, 0, 54},
      {kTokModule, 59, 59, 0, 55},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TokenKindFor(N::kEngine, c.kind), c.engine) << c.kind;
    EXPECT_EQ(TokenKindFor(N::kConsole, c.kind), c.engine) << c.kind;
    EXPECT_EQ(TokenKindFor(N::kVerification, c.kind), c.verification) << c.kind;
    EXPECT_EQ(TokenKindFor(N::kFilterSql, c.kind), c.sql) << c.kind;
    EXPECT_EQ(TokenKindFor(N::kDebugger, c.kind), c.debugger) << c.kind;
  }
  // The comparison codes the SQL translation reads are the engine's.
  EXPECT_EQ(kCmpEqual, 0);
  // ECompare numbers its codes by their place in the list, so a code inserted before one of these
  // would shift it and fail here.
  EXPECT_EQ(kCmpGreaterOrEqual, 5);
  EXPECT_EQ(kCmpHas, 6);
  EXPECT_EQ(kCmpHasNone, 7);
  EXPECT_EQ(kCmpHasAndNoOther, 10);
}

TEST(TokenNumbering, CompiledComparisonsCarryTheirCodes) {
  CQuestionnaire q;
  CMasqueLanguage lang(&q, -1);
  // Listed in the order of ECompare, so the loop index is also the expected code: "<=" at index 3
  // is kCmpLessOrEqual.
  const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
  for (int i = 0; i < 6; ++i) {
    CPrecompiledScript s;
    int code = 0, start = 0, length = 0;
    ASSERT_TRUE(lang.Compile(std::string("1 ") + ops[i] + " 2", 1, s, false, code, start, length));
    // Both operands precede the operator, so "1 < 2" needs three tokens and the comparison is
    // token 2.
    ASSERT_GE(s.GetTokenCount(), 3);
    EXPECT_EQ(s.GetToken(2).m_kind, kTokComparison);
    EXPECT_EQ(s.GetToken(2).m_value, i) << ops[i];
  }
  const char* setOps[] = {"Has", "HasNone", "HasAll", "HasAllAndNoOther", "HasAndNoOther", "In", "IsIncludedIn"};
  for (int i = 0; i < 7; ++i) {
    CPrecompiledScript s;
    int code = 0, start = 0, length = 0;
    ASSERT_TRUE(lang.Compile(std::string("{1} ") + setOps[i] + " {1 ; 2}", 1, s, false, code, start, length))
        << setOps[i] << " " << code;
    // The set operators follow on from kCmpHas, 6, so the last, IsIncludedIn at index 6, must
    // carry 12.
    EXPECT_EQ(s.GetToken(2).m_value, kCmpHas + i) << setOps[i];
  }
}

}  // namespace
