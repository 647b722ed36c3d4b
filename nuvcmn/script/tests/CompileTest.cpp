/*
 * Checks what the script compiler accepts, which code and position it reports when it refuses, and
 * how scripts are coloured and verified. CompileErrors runs one faulty script per code, and a
 * second test makes sure that no code up to 179 with a text lacks such a script. The string-table
 * test registers the error texts in tables shared by the whole program, so it clears them before
 * and after. Random and deeply nested texts then check that compilation comes to an end with a
 * known code. Most tests use CTestLanguage as it stands; a flag is set only where writing is being
 * checked.
 */
#include <gtest/gtest.h>

#include "platform/strings/StringTable.h"

#include <algorithm>
#include <array>
#include <set>

#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/tests/ScriptTestUtil.h"

namespace {

// Pairs a code with a short script that must be refused with exactly that code. A script with a
// second fault could report the other one, so each should hold a single fault.
struct SErrorCase {
  int code;
  const char* script;
};

// One script per error code of the compiler.
const SErrorCase kErrorCases[] = {
    {0, "  \r\n "},
    {1, "1.2.3"},
    {2, "1 @ 2"},
    {3, "??Q1 = 1"},
    {4, "?\?Nope??"},
    {5, "??CH??"},
    {6, "#01/02/2020"},
    {7, "#32/01/2020#"},
    {8, "&10:30"},
    {9, "&25:00&"},
    {10, "\"abc"},
    {11, "{1 ; 2"},
    {12, "{1 ; x}"},
    {13, "3x"},
    {14, "$$Q1"},
    {15, "%%Q1"},
    {101, "1 + * 2"},
    {102, "1 )"},
    {103, "(1 + 2"},
    {104, "()"},
    {105, "1 And 0 Or 1"},
    {106, "1 2"},
    {107, "1 ]"},
    {108, "{1;2}[1"},
    {109, "1 +"},
    {110, "-\"a\""},
    {111, "Assert 1, 2"},
    {112, "Day(\"x\")"},
    {113, "1 + \"a\""},
    {114, "\"a\" - 1"},
    {115, "\"a\" Intersection {1}"},
    {116, "\"a\" * 2"},
    {117, "\"a\" / 2"},
    {118, "\"a\" Mod 2"},
    {119, "\"a\" = 1"},
    {120, "\"a\" And 1"},
    {121, "{1;2}[\"a\"]"},
    {122, "\"abc\"[1]"},
    {123, "1, 2"},
    {124, "Abs()"},
    {125, "Max(1, \"a\")"},
    {126, "Dim 3"},
    {127, "Dim Abs"},
    {128, "Dim x\nDim x"},
    {129, "y = 1"},
    {130, "Size(\"a\")"},
    {131, "Dim x\nx[1] = 2"},
    {132, "Abs(1, 2)"},
    {133, "Avg(??O1?\?)"},
    {134, "\"a\".Caption"},
    {135, "Caption"},
    {136, "^Q1^.Colour"},
    {137, "^Q1"},
    {138, "If 1 Then\nDim x\nEndIf"},
    {139, "Dim x\nx 5"},
    {140, "Dim x\nx + 1"},
    {141, "Dim x = 1\nx = \"a\""},
    {143, "For i = 1\nNext"},
    {144, "If 1\nEndIf"},
    {145, "If 1 Then\n1"},
    {146, "If 1 Then\n1\nElse\n2\nElse\n3\nEndIf"},
    {147, "1\n\"a\""},
    {148, "??LQ|L2=1??"},
    {149, "??Q1|L=1??"},
    {150, "??LQ|L=1|L=2??"},
    {151, "??LQ|Q1=1??"},
    {152, "ResponseCount(\"N1\")"},
    {153, "^L^.Item"},
    {154, "CurrentKVC"},
    {155, "Goto 3"},
    {156, "here:\n1\nGoto here"},
    {157, "Goto nowhere"},
    {158, "a:\na:"},
    {159, "Function f(x As Number)\nReturn x\nEndFunction\nf(\"a\")"},
    {160, "GetParameter(\"p\", {1;2})"},
    {161, "ResponseCount(\"Nope\")"},
    {162, "Break"},
    {163, "While\nEndWhile"},
    {164, "$$L$$"},
    {165, "Function 3()"},
    {166, "Function f\nEndFunction"},
    {167, "Function f(3 As Number)"},
    {168, "Function f(a As Number, a As Number)"},
    {169, "Function f(a)"},
    {170, "Function f(a As Blob)"},
    {171, "Function f()\nFunction g()"},
    {172, "Module"},
    {173, "Module m\nModule n"},
    {174, "Module 3"},
    {175, "If 1 Then\nModule m"},
    {176, "Module m\nEndModule\nm.x"},
    {177, "Export Dim x"},
    {178, "EndModule"},
    {179, "Zorg.f"},
};

class CompileErrors : public ::testing::TestWithParam<SErrorCase> {};

TEST_P(CompileErrors, ScriptGivesItsCodeAndText) {
  CTestLanguage lang;
  CPrecompiledScript script;
  // Starts at -1 because 0 is a real code, that of an empty script; starting at 0 would let that
  // row pass even if Compile never set the code.
  int code = -1, start = 0, length = 0;
  EXPECT_FALSE(lang.Compile(GetParam().script, 1, script, false, code, start, length));
  EXPECT_EQ(code, GetParam().code) << GetParam().script;
  // A refused script must leave no tokens behind that a caller could run.
  EXPECT_TRUE(script.IsEmpty());
  EXPECT_FALSE(ScriptErrorText(code).empty());
}

INSTANTIATE_TEST_SUITE_P(AllCodes, CompileErrors, ::testing::ValuesIn(kErrorCases));

TEST(CompileErrors, EveryCodeWithATextHasAScript) {
  std::set<int> covered;
  for (const auto& c : kErrorCases) covered.insert(c.code);
  // Codes without a text, such as 142, are passed over. The bound is the last compile code, so a
  // code added after 179 is checked only once this number is raised; the run-time codes 200 and
  // 201 lie beyond it.
  for (int code = 0; code <= 179; ++code) {
    if (ScriptErrorHasMessage(code)) {
      EXPECT_TRUE(covered.count(code)) << code;
    }
  }
  EXPECT_FALSE(ScriptErrorHasMessage(142));
  EXPECT_EQ(ScriptErrorText(142), "");
  EXPECT_EQ(ScriptErrorText(0), "Condition vide");
  // The backslash changes nothing in the text; it keeps two question marks and a closing
  // parenthesis from being read as a trigraph for a square bracket.
  EXPECT_EQ(ScriptErrorText(3), "Marqueur de question manquant (?\?)");
  EXPECT_EQ(ScriptErrorText(157), "Destination inconnue pour le Goto (utiliser étiquette :) ");
}

TEST(ScriptErrors, MessageIdsReachTheirTextsThroughTheStringTable) {
  // The tables are shared state, so entries left by another test could answer in place of those
  // registered here.
  platform::strings::ClearTables();
  std::string error;
  const std::string table = ScriptErrorStringTable();
  // Every entry of the table ends with a line feed, so the number registered must equal the number
  // of line feeds; a lower one would mean that a line was refused.
  ASSERT_EQ(platform::strings::RegisterTable(platform::strings::kLangFrench, table, &error),
            std::count(table.begin(), table.end(), '\n'))
      << error;
  EXPECT_EQ(error, "");
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  for (int code : {0, 3, 12, 104, 157, 179, nuvscript::kErrRecursion}) {
    unsigned id = ScriptErrorMessageId(code);
    // Code 157 should give 52000 + 157 = 52157. An id of 0 means no text, so it stops the test
    // before the lookup.
    ASSERT_NE(id, 0u) << code;
    EXPECT_EQ(platform::strings::LoadString(id), ScriptErrorText(code)) << code;
  }
  // Covers a negative code, the gap at 142 and two numbers past the last code, 999 and 1201.
  for (int code : {-1, 142, 999, nuvscript::kErrAllocate + 1000}) EXPECT_EQ(ScriptErrorMessageId(code), 0u) << code;
  platform::strings::ClearTables();
}

struct SPositionCase {
  const char* script;
  int start;
  int length;
};

// Positions are 1-based characters; CR LF counts as two, accents as one.
TEST(CompileErrors, PositionAndLengthOfTheFault) {
  // In the third text the first line takes 1, CR and LF take 2 and 3, and the quoted letter 4 to
  // 6, so the open marker stands at 10 with length 2. Counting UTF-8 bytes would give 11. In the
  // last, the date is 10 characters plus its two marks, hence 12.
  const SPositionCase cases[] = {
      {"1 + * 2", 5, 1},
      {"?\?Nope??", 1, 8},
      {"1\r\n\"é\" + ??Q", 10, 2},
      {"é + #32/01/2020#", 5, 12},
  };
  // One language serves all the cases, so a refused script must not disturb the positions of the
  // next.
  CTestLanguage lang;
  for (const auto& c : cases) {
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    ASSERT_FALSE(lang.Compile(c.script, 1, script, false, code, start, length)) << c.script;
    EXPECT_EQ(start, c.start) << c.script;
    EXPECT_EQ(length, c.length) << c.script;
  }
}

TEST(Compile, ReadWriteLanguageAcceptsCurrentKvcAndQuestionAssignment) {
  CTestLanguage lang;
  // With the flag left as it is, CurrentKVC is refused with code 154, as the error cases show.
  lang.m_readWrite = true;
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  EXPECT_TRUE(lang.Compile("??N1?? = 3\nCurrentKVC", 1, script, false, code, start, length)) << code;
}

// The kind is that of the value the script ends in: a comparison gives a number and a date plus a
// number stays a date. A script ending in an assignment leaves no value and gives 0.
TEST(Compile, VerifyGivesTheResultKind) {
  const std::pair<const char*, int> cases[] = {
      {"??Q1?? Has {1}", kTokNumber}, {"{1;2} + {3}", kTokSet}, {"\"a\" + \"b\"", kTokString},
      {"#01/01/2020# + 1", kTokDate}, {"Dim x\nx = 1", 0},
  };
  CTestLanguage lang;
  for (auto [text, kind] : cases) {
    CPrecompiledScript script;
    std::unique_ptr<CToken> result;
    int code = 0, pos = 0, len = 0;
    // Must stop the test on failure, since result is dereferenced next. VerifyScript therefore has
    // to supply a token even when the script has no value.
    ASSERT_TRUE(lang.VerifyScript(text, script, code, pos, len, result)) << text << " " << code;
    EXPECT_EQ(result->m_kind, kind) << text;
  }
}

TEST(Compile, QuestionTokensNameTheirQuestion) {
  CTestLanguage lang;
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.Compile("Q1 Has {1} And ^N1^.Count > 2 And $$D1$$ > 0", 1, script, false, code, start, length));
  // The script names three questions in three notations: bare, between ^ and between $$. A set
  // ignores order and repeats, so only the indexes count.
  std::set<int> questions;
  for (const CToken& t : script.GetTokens())
    if (t.IsQuestion()) questions.insert(t.m_question);
  EXPECT_EQ(questions, (std::set<int>{0, 1, 3}));
}

TEST(Compile, AnyTextEndsInAResultOrAnError) {
  // Random texts over the language's characters, and very deep nesting.
  const std::string alphabet = "()[]{};,.:+-*/=<>?$%^#&\"'\r\n 0123456789 Q1 N1 If Then EndIf For To Next Dim x";
  // The fixed seed gives the same 3000 texts on every run, so a failure can be repeated.
  CRandomSequence r(11);
  CTestLanguage lang;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    int n = r.NextBelow(40);
    // Draws single characters, not words, so keywords appear only by chance and most texts are
    // broken. Letters that occur often in the alphabet are drawn more often.
    for (int k = 0; k < n; ++k) text += alphabet[static_cast<std::size_t>(r.NextBelow(static_cast<int>(alphabet.size())))];
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    if (!lang.Compile(text, 1, script, false, code, start, length)) {
      EXPECT_TRUE(code == 0 || ScriptErrorHasMessage(code)) << text << " " << code;
      // An empty text has no place to point at and may report 0; any other fault must give a
      // 1-based position.
      EXPECT_GE(start, code == 0 ? 0 : 1);
    }
  }
  // A parser that recursed once per sign without a limit could run out of stack on these. They
  // nest 100000 parentheses, 50000 minus signs and 20000 Nots, each closed off by an operand.
  std::vector<std::string> deepTexts;
  deepTexts.emplace_back(100000, '(');
  deepTexts.emplace_back(50000, '-');
  for (std::string& t : deepTexts) t.push_back('1');
  std::string nots;
  for (int i = 0; i < 20000; ++i) nots += "Not ";
  deepTexts.push_back(nots + "1");
  for (const std::string& deep : deepTexts) {
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    EXPECT_FALSE(lang.Compile(deep, 1, script, false, code, start, length));
    // Nesting that is too deep shares its code with the empty parentheses "()" of the error cases.
    EXPECT_EQ(code, 104);
  }
}

TEST(Colorize, OneCallPerTokenWithItsKind) {
  CTestLanguage lang;
  std::vector<std::array<int, 3>> calls;
  // Captures nothing, so it can be passed as a plain function pointer; the vector travels through
  // the untyped context argument instead.
  auto sink = [](void* c, int kind, int start, int length) {
    static_cast<std::vector<std::array<int, 3>>*>(c)->push_back({kind, start, length});
  };
  ASSERT_TRUE(lang.ColorizeScript("If Abs(x) > 1 Then \"é\"", sink, &calls));
  // Starts count from 0 here, unlike the compiler's, and kinds are the debugger's: Abs is 9, not
  // kTokFunction's 10. Parentheses get no call, and x is coloured as a variable though it is never
  // declared. The quoted letter counts as 3 characters.
  const std::vector<std::array<int, 3>> expected = {{16, 0, 2}, {9, 3, 3}, {18, 7, 1}, {1, 10, 1}, {3, 12, 1},
                                                    {16, 14, 4}, {7, 19, 3}};
  EXPECT_EQ(calls, expected);
  EXPECT_FALSE(lang.ColorizeScript("\"open", sink, &calls));
  // TranslateScript works on the caller's string, so the text is compared after the call in both
  // cases; a refused script must keep its text too.
  std::string text = "??Q1?? + 1", bad = "??Q1 + 1";
  EXPECT_TRUE(lang.TranslateScript(text, 0));
  EXPECT_EQ(text, "??Q1?? + 1");
  EXPECT_FALSE(lang.TranslateScript(bad, 1));
  EXPECT_EQ(bad, "??Q1 + 1");
}

TEST(Keywords, ValidAndRegistered) {
  EXPECT_TRUE(CNuvraLanguage::IsValidKeyword("Q_12"));
  for (const char* bad : {"", "1Q", "Q.1", "Q-1", "Q*", "Q[1]", "Q 1"}) EXPECT_FALSE(CNuvraLanguage::IsValidKeyword(bad)) << bad;
  for (const char* kw : {"If", "next", "HasAll", "Abs", "AgentName", "union"})
    EXPECT_TRUE(CNuvraLanguage::IsRegisteredKeyword(kw)) << kw;
  // A question's name is valid as a keyword without being one of the language's own.
  EXPECT_FALSE(CNuvraLanguage::IsRegisteredKeyword("Q1"));
}

}  // namespace
