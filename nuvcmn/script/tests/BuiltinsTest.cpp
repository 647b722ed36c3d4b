/*
 * Checks the built-in functions and values of the script language, both as a table and by running
 * them. Each row of kCases is compiled and run by BuiltinCases on a fresh CTestHost and
 * CTestLanguage, and its result is compared as text. The host plays the interview, so expected
 * values such as that of AgentName must agree with what CTestHost answers. A further test walks
 * ScriptBuiltins() and fails when a function or value has no row, so the table and the rows must
 * grow together.
 */
#include <gtest/gtest.h>

#include <set>

#include "nuvcmn/script/Builtins.h"
#include "nuvcmn/script/tests/ScriptTestUtil.h"

namespace {

// The number is pinned twice, as 88 rows and as 88 distinct command numbers, so two items sharing
// a command fail even when the size is right. Adding an item means changing both.
TEST(Builtins, TheMenuHoldsEightyEightItems) {
  const auto& all = ScriptBuiltins();
  EXPECT_EQ(all.size(), 88u);
  std::set<int> commands;
  for (const SBuiltin& b : all) {
    commands.insert(b.command);
    // FindBuiltin gives a position in the table, worked out here from the row's address. Two rows
    // with the same name would fail, because one name can have only one position.
    EXPECT_EQ(FindBuiltin(b.name), &b - all.data()) << b.name;
    EXPECT_TRUE(CNuvraLanguage::IsRegisteredKeyword(b.name)) << b.name;
  }
  EXPECT_EQ(commands.size(), 88u);
  EXPECT_EQ(FindBuiltin("ucase"), FindBuiltin("UCase"));
  // Unknown names give -1, as 0 is the position of the first item.
  EXPECT_EQ(FindBuiltin("NoSuch"), -1);
}

// A row may join two calls to check both in one run: GetParameter finds "fr" for "lang" and falls
// back to "en" for "x", giving "fren". Functions with a random result are checked by what does not
// depend on the draw: any shuffle of {1;2;3} has size 3 and sum 6, hence 9.
struct SCase {
  const char* name;  // the item this case covers
  const char* script;
  const char* result;
};

// One case per function or value of the menu (operators and keywords are run by the language cases).
const SCase kCases[] = {
    {"Abs", "Abs(-2.5)", "2.5"},
    {"AgentName", "AgentName", "Alice"},
    {"Avg", "Avg({2;4}, 6)", "4"},
    {"Browser", "Browser", "Firefox"},
    {"CallID", "CallID", "77"},
    {"CI", "CI(1)", "4"},
    {"CDate", "CDate(\"14/07/2021\")", "14/07/2021"},
    {"CurrentItem", "CurrentItem(1)", "4"},
    {"CvDKNA", "CvDKNA(-1) + CvDKNA(5)", "5"},
    {"Day", "Day(#14/07/2021#)", "14"},
    {"Format", "Format(3.14159, \"0.00\") + Format(#14/07/2021#, \" yyyy-mm-dd\")", "3.14 2021-07-14"},
    {"ForMax", "ForMax(\"i\", 3, i)", "3"},
    {"ForMin", "ForMin(\"i\", 3, i)", "1"},
    {"ForSet", "ForSet(\"i\", 2, i)", "{1 ; 2}"},
    {"ForSum", "ForSum(\"i\", 3, i)", "6"},
    {"AvailableQuota", "AvailableQuota(\"H\")", "3"},
    {"GetParameter", "GetParameter(\"lang\", \"en\") + GetParameter(\"x\", \"en\")", "fren"},
    {"Hour", "Hour(#01/01/2020 13:45#)", "13"},
    {"IndexOfMax", "IndexOfMax(3, 9, 2)", "2"},
    {"IndexOfMin", "IndexOfMin({3;9;2})", "3"},
    {"Instr", "Instr(\"c\", \"abcd\")", "3"},
    {"Int", "Int(-2.5)", "-3"},
    {"IntvwId", "IntvwId", "12"},
    {"IPAddress", "IPAddress", "10.0.0.1"},
    {"IsDate", "IsDate(\"31/02/2020\") + IsDate(\"29/02/2020\")", "1"},
    {"IsEmail", "IsEmail(\"a@b.fr\") + IsEmail(\"a@b\")", "1"},
    {"IsQuotaFullFor", "IsQuotaFullFor(\"F\")", "1"},
    {"IsQuotaReached", "IsQuotaReached()", "1"},
    {"LCase", "LCase(\"AbC\")", "abc"},
    {"Len", "Len(\"abcd\")", "4"},
    {"GUID", "GUID", "G-1"},
    {"InterviewTime", "InterviewTime(\"Start\", \"End\")", "90"},
    {"IsUKPostCode", "IsUKPostCode(\"SW1A 1AA\") + IsUKPostCode(\"75001\")", "1"},
    {"Max", "Max(3, {8;1})", "8"},
    {"Minute", "Minute(#01/01/2020 13:45#)", "45"},
    {"Mid", "Mid(\"abcdef\", 2, 3)", "bcd"},
    {"Min", "Min(3, {8;1})", "1"},
    {"Mode", "Mode", "1"},
    {"Month", "Month(#14/07/2021#)", "7"},
    {"MonthAsString", "MonthAsString(#14/07/2021#)", "juillet"},
    {"Now", "Now", "01/01/2020 18:00:00"},
    {"On", "On(2, \"a\", \"b\", \"c\")", "b"},
    {"OrderOf", "OrderOf(\"N1\")", "2"},
    {"Pow", "Pow(2, 10)", "1024"},
    {"PrctDone", "PrctDone", "50"},
    {"QuotaToDo", "QuotaToDo", "9"},
    {"Password", "Password", "pw"},
    {"Random", "Random(6)", "1"},
    {"Range", "Range(3, 5)", "{3 ; 4 ; 5}"},
    {"ReadBinaryFile", "ReadBinaryFile(\"a.txt\")", "AAEC"},
    {"ReadTextFile", "ReadTextFile(\"a.txt\") + ReadTextFile(\"none\")", "texte"},
    {"ResolutionX", "ResolutionX", "1024"},
    {"ResolutionY", "ResolutionY", "768"},
    {"ResponseCount", "ResponseCount(\"Q1\")", "2"},
    {"ResponseText", "ResponseText(\"Q1\")", "R1, R3"},
    {"Second", "Second(#01/01/2020 13:45:07#)", "7"},
    {"Seed", "Seed", "5"},
    {"SelectRandom", "Size(SelectRandom({1;2;3;4}, 2))", "2"},
    {"Size", "Size({5;6;7})", "3"},
    {"StartInterview", "StartInterview", "01/01/2020 12:00:00"},
    {"Sum", "Sum(1, {2;3})", "6"},
    {"UCase", "UCase(\"abC\")", "ABC"},
    {"Val", "Val(\"12.5\") + 1", "13.5"},
    // A decimal comma after a whole number reads as the point; elsewhere the number ends there.
    {"Val", "Val(\"3,5\")", "3.5"},
    {"Val", "Val(\" -2,25 kg\")", "-2.25"},
    {"Val", "Val(\"1,2,3\")", "1.2"},
    {"Val", "Val(\"3,\")", "3"},
    {"Val", "Val(\"3.5,2\")", "3.5"},
    {"Val", "Val(\"1e2,5\")", "100"},
    {"Val", "Val(\"douze\")", "0"},
    {"Weekday", "Weekday(#14/07/2021#)", "4"},
    {"WeekDayAsString", "WeekDayAsString(#14/07/2021#)", "mercredi"},
    {"Year", "Year(#14/07/2021#)", "2021"},
    {"Shuffle", "Size(Shuffle({1;2;3})) + Sum(Shuffle({1;2;3}))", "9"},
    {"Replace", "Replace(\"a-b-c\", \"-\", \"+\")", "a+b+c"},
    {"ResponseCodeN", "ResponseCodeN(\"Q1\")", "1"},
    {"RC", "RC(\"Q1\")", "{1 ; 3}"},
    {"RCN", "RCN(\"N1\")", "42"},
    {"ResponseCode", "ResponseCode(\"Q1\")", "{1 ; 3}"},
};

class BuiltinCases : public ::testing::TestWithParam<SCase> {};

// The result is read through GetValueAsString, so a row fixes the text of a value and not its
// type: a number 4 and a string "4" would both pass.
TEST_P(BuiltinCases, Evaluates) {
  CTestHost host;
  // Declared before the language that keeps a pointer to it, so it is destroyed after it.
  CTestLanguage lang;
  lang.m_contextLoops = {5};
  lang.SetHost(&host);
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  // A fatal assertion, so a script that did not compile is never run and the message shows the
  // compiler's code.
  ASSERT_TRUE(lang.Compile(GetParam().script, 1, script, false, code, start, length))
      << GetParam().script << " code " << code;
  CTokenRunValue v;
  ASSERT_TRUE(lang.Run(script, v, code, start, length)) << GetParam().script << " code " << code;
  EXPECT_EQ(v.GetValueAsString(), GetParam().result) << GetParam().script;
}

// Makes one test of each row, so a new row in kCases needs no other code.
INSTANTIATE_TEST_SUITE_P(Menu, BuiltinCases, ::testing::ValuesIn(kCases));

TEST(Builtins, EveryFunctionAndValueHasACase) {
  // Several rows may bear one name, as those of Val do, and count once here. The names are
  // compared with their case, so a row must spell its item as the table does.
  std::set<std::string> covered;
  for (const SCase& c : kCases) covered.insert(c.name);
  for (const SBuiltin& b : ScriptBuiltins()) {
    if (b.kind != SBuiltin::kOperator) {
      EXPECT_TRUE(covered.count(b.name)) << b.name;
    }
  }
}

// Each draw builds its own host and language, so nothing but the seed can carry over between
// calls.
TEST(Builtins, RandomFollowsTheSeed) {
  auto draw = [](std::uint32_t seed) {
    CTestHost host;
    // The host's sequence must be seeded before Run, which is where Shuffle draws from it.
    host.m_random.Seed(seed);
    CTestLanguage lang;
    lang.SetHost(&host);
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    lang.Compile("Shuffle({1;2;3;4;5;6})", 1, script, false, code, start, length);
    CTokenRunValue v;
    lang.Run(script, v);
    return v.GetValueAsString();
  };
  EXPECT_EQ(draw(3), draw(3));
  // Keeps a run that ignores the seed from passing. Six items have 720 orders, so two seeds could
  // meet by chance; a change to the generator may call for another pair.
  EXPECT_NE(draw(3), draw(4));
}

}  // namespace
