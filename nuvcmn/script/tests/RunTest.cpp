/*
 * Compiles small scripts and runs them against fixed questions and answers, checking the text of
 * the result, the error code and position, or what reached the host. RunText compiles and runs in
 * one go for the tables of cases; the other tests keep the compiled script themselves, because
 * they allocate its global values, alter its tokens or step through it. The tests that run a
 * script give the language its host first.
 */
#include <gtest/gtest.h>

#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/tests/ScriptTestUtil.h"

namespace {

struct SRunCase {
  const char* script;
  const char* result;  // GetValueAsString of the result
};

// Errors come back as text, so a failing table case shows its code in the comparison. runError is
// set by a run failure only; after a compile error it keeps the caller's value.
std::string RunText(const std::string& text, CTestHost& host, int* runError = nullptr) {
  CTestLanguage lang;
  lang.SetHost(&host);
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  if (!lang.Compile(text, 1, script, false, code, start, length)) return "compile error " + std::to_string(code);
  CTokenRunValue value;
  if (!lang.Run(script, value, code, start, length)) {
    if (runError) *runError = code;
    return "run error " + std::to_string(code);
  }
  return value.GetValueAsString();
}

// Dates are day first and count in days: 1 March minus 1 February 2020 is 29. A time is a fraction
// of a day, so &06:00& is 0.25 and four of them give 1. Set positions start at 1, so {4;7;9}[2] is
// 7. A For with Step -3 visits 10, 7, 4 and 1, which add up to 22. A script that ends in an
// assignment gives the empty text.
const SRunCase kRunCases[] = {
    // arithmetic and precedence
    {"1 + 2 * 3", "7"},
    {"(1 + 2) * 3", "9"},
    {"-2 + 10 / 4", "0.5"},
    {"7 Mod 3", "1"},
    {"\"ab\" + \"cd\"", "abcd"},
    {"#01/01/2020# + 1", "02/01/2020"},
    {"#01/03/2020# - #01/02/2020#", "29"},
    {"#01/01/2020 12:30#", "01/01/2020 12:30:00"},
    {"&06:00& * 4", "1"},
    // sets
    {"{1 ; 3 ; NR ; Autre } + {2}", "{1 ; 3 ; -1 ; -3 ; 2}"},
    {"{1;2;3} - {2}", "{1 ; 3}"},
    {"{1;2;3} Intersection {2;3;4}", "{2 ; 3}"},
    {"{1;2} Union {2;5}", "{1 ; 2 ; 5}"},
    {"2 To 5", "{2 ; 3 ; 4 ; 5}"},
    {"{4;7;9}[2]", "7"},
    {"{}", "{}"},
    // comparisons and logic
    {"3 >= 2 And 1 <> 1", "0"},
    {"Not (1 = 2)", "1"},
    {"(1 = 1 And 0) Or 1", "1"},
    {"\"b\" > \"a\"", "1"},
    {"{1;2} = {2;1}", "1"},
    {"{1;3} Has {3;4}", "1"},
    {"{1;3} HasNone {2}", "1"},
    {"{1;3;5} HasAll {1;5}", "1"},
    {"{1;3} HasAllAndNoOther {3;1}", "1"},
    {"{1;3} HasAndNoOther {1;3;4}", "1"},
    {"{3} In {1;3}", "1"},
    {"{} IsIncludedIn {1}", "1"},
    {"True And Not False", "1"},
    // questions through the host
    {"??Q1?? Has {3}", "1"},
    {"Q1", "{1 ; 3}"},
    {"??N1?? + 1", "43"},
    {"$$Q1$$", "1"},
    {"%%N1%%", "42"},
    {"??O1??", "bonjour"},
    {"??D1??", "01/01/2020"},
    {"??LQ|L=2??", "{20}"},
    {"^Q1^.Shortcut", "Q1"},
    // statements
    {"Dim x = 2\nx = x * 5\nx", "10"},
    {"Dim a[3]\na[2] = \"b\"\na[2]", "b"},
    {"Dim s = 0\nFor i = 1 To 4\ns = s + i\nNext\ns", "10"},
    {"Dim s = 0\nFor i = 10 To 1 Step -3\ns = s + i\nNext i\ns", "22"},
    {"Dim n = 0\nWhile n < 5\nn = n + 2\nEndWhile\nn", "6"},
    {"Dim n = 0\nWhile 1\nn = n + 1\nIf n = 3 Then Break\nEndWhile\nn", "3"},
    {"If 1 > 2 Then\n\"a\"\nElse\n\"b\"\nEndIf", "b"},
    {"If 1 Then \"yes\"", "yes"},
    {"Dim x = 1\nGoto skip\nx = 2\nskip:\nx", "1"},
    {"Function Twice(v As Number) As Number\nReturn v * 2\nEndFunction\nTwice(Twice(3))", "12"},
    {"Function Fact(v As Number) As Number\nIf v <= 1 Then Return 1\nReturn v * Fact(v - 1)\nEndFunction\nFact(5)", "120"},
    {"Module Tools\nExport Dim Rate\nFunction Add(a As Number, b As Number)\nReturn a + b\nEndFunction\nEndModule\nTools.Add(2, 3)", "5"},
    {"ForSum(\"i\", 4, i * i)", "30"},
    {"ForMax(\"k\", 3, 10 - k)", "9"},
    {"ForMin(\"k\", 3, 10 - k)", "7"},
    {"ForSet(\"i\", 3, i * 2)", "{2 ; 4 ; 6}"},
    {"' a comment\n1 ' trailing\n", "1"},
    {"Dim x\nx = 3", ""},
};

class RunCases : public ::testing::TestWithParam<SRunCase> {};

TEST_P(RunCases, GivesItsValue) {
  CTestHost host;
  EXPECT_EQ(RunText(GetParam().script, host), GetParam().result) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(Language, RunCases, ::testing::ValuesIn(kRunCases));

TEST(Run, RunTimeErrorsStopWithTheirCode) {
  // A loop that never ends and a function that calls itself for ever both stop with kErrRecursion.
  const std::pair<const char*, int> cases[] = {
      {"Dim z = 0\n1 / z", 117},
      {"Dim z = 0\n5 Mod z", 118},
      {"{1;2}[5]", 121},
      {"Dim n = 0\nWhile 1\nn = n + 1\nEndWhile", nuvscript::kErrRecursion},
      {"Function F(v As Number)\nReturn F(v)\nEndFunction\nF(1)", nuvscript::kErrRecursion},
      {"ResponseCount(\"Q\" + \"9\")", 161},
  };
  for (auto [text, code] : cases) {
    CTestHost host;
    // err stays 0 when the script runs through or fails to compile, so neither is mistaken for the
    // expected run error.
    int err = 0;
    RunText(text, host, &err);
    EXPECT_EQ(err, code) << text;
  }
}

TEST(Run, AScriptThatCannotBeSetUpIsRefusedBeforeItRuns) {
  CTestLanguage lang;
  CTestHost host;
  lang.SetHost(&host);
  // Compile accepts all five scripts; the array size is judged when the values are allocated.
  // 100000 elements are allowed, while 100001 and a size that is not whole are refused.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"Dim a[100000]\n1", true}, {"Dim a[100001]\n1", false}, {"Dim a[1000000000000]\n1", false},
               {"Dim a[2.5]\n1", false},   {"Dim a[3]\nDim b = 2\nb", true}};
  for (const Case& c : cases) {
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    ASSERT_TRUE(lang.Compile(c.text, 1, script, false, code, start, length)) << c.text << " " << code;
    CPrecompiledScript::CGlobalValues values;
    // Stale values must not survive: a success resizes the list to m_globalCount, a refusal
    // empties it.
    values.m_variables.resize(7);  // left from an earlier run
    std::string error;
    EXPECT_EQ(lang.AllocateValuesAndModules(script, values, error), c.ok) << c.text;
    EXPECT_EQ(error.empty(), c.ok) << c.text;
    EXPECT_EQ(values.m_variables.size(), c.ok ? static_cast<std::size_t>(script.m_globalCount) : 0u) << c.text;
    // Starting from a valid number lets the check below show that a refused run clears it.
    CTokenRunValue v = CTokenRunValue::Number(9);
    EXPECT_EQ(lang.Run(script, v, code, start, length), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(code, nuvscript::kErrAllocate) << c.text;
      EXPECT_FALSE(v.IsValid()) << c.text;
    }
  }
}

// The compiled script is altered by hand after a first allocation has succeeded, so the refusals
// come from the changed fields.
TEST(Run, ACallOfAFunctionWithoutCodeIsRefused) {
  CTestLanguage lang;
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.Compile("Module Tools\nFunction One()\nReturn 1\nEndFunction\nEndModule\nTools.One()", 1, script,
                           false, code, start, length));
  CPrecompiledScript::CGlobalValues values;
  std::string error;
  ASSERT_TRUE(lang.AllocateValuesAndModules(script, values, error)) << error;
  bool found = false;
  for (CToken& t : script.m_tokens)
    if (t.m_kind == kTokUserFunction) {
      t.m_target = -1;  // its module's code is gone
      found = true;
    }
  ASSERT_TRUE(found);
  EXPECT_FALSE(lang.AllocateValuesAndModules(script, values, error));
  EXPECT_FALSE(error.empty());
  // A negative count of globals must be refused too; the targets move off -1 so that the earlier
  // change is no longer the cause.
  script.m_globalCount = -1;
  for (CToken& t : script.m_tokens) t.m_target = 0;
  EXPECT_FALSE(lang.AllocateValuesAndModules(script, values, error));
}

TEST(Run, ErrorPositionIsTheFailingToken) {
  CTestHost host;
  CTestLanguage lang;
  lang.SetHost(&host);
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.Compile("Dim z = 0\r\n2 / z", 1, script, false, code, start, length));
  CTokenRunValue v;
  EXPECT_FALSE(lang.Run(script, v, code, start, length));
  EXPECT_EQ(code, 117);
  // Counted from 1, line ends included: the first line takes 9 characters, CR and LF are 10 and
  // 11, the 2 is 12, the space 13 and the division sign 14.
  EXPECT_EQ(start, 14);
  EXPECT_EQ(length, 1);
}

TEST(Run, AssertsWriteAndQuestionAssignmentReachTheHost) {
  CTestHost host;
  CTestLanguage lang;
  lang.m_readWrite = true;
  lang.SetHost(&host);
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.Compile("Assert 1 = 1, \"ok\"\nAssert ??N1?? < 0\nWrite \"a\" + \"b\"\n??N1?? = 7", 1, script,
                           false, code, start, length))
      << code;
  ASSERT_EQ(script.m_asserts.size(), 2u);
  EXPECT_EQ(script.GetAssertToken(1)->m_kind, kTokAssert);
  CTokenRunValue v;
  ASSERT_TRUE(lang.Run(script, v));
  // The second assert fails because N1 is 42, yet the run goes on: the Write and the assignment
  // after it still take effect.
  EXPECT_EQ(host.m_asserts, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));
  EXPECT_EQ(host.m_written, "ab");
  EXPECT_EQ(host.m_answers[1].GetNumber(), 7);
}

TEST(Run, StepByStepReachesTheSameResult) {
  CTestHost host;
  CTestLanguage lang;
  lang.SetHost(&host);
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.Compile("Dim s = 0\nFor i = 1 To 3\ns = s + i\nNext\ns", 1, script, false, code, start, length));
  CPrecompiledScript::CGlobalValues values;
  std::string error;
  ASSERT_TRUE(lang.AllocateValuesAndModules(script, values, error));
  int index = 0, steps = 0;
  while (index < script.GetTokenCount()) {
    // RunToken moves index itself, also back to the start of the For body, so the loop ends once
    // index passes the last token.
    ASSERT_TRUE(lang.RunToken(script, values, index, code));
    ++steps;
  }
  EXPECT_GT(steps, script.GetTokenCount());
  EXPECT_EQ(values.m_result.GetValueAsString(), "6");
}

}  // namespace
