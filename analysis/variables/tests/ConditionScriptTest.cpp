// The condition script: tokens, postfix code, error codes with their
// characters, results per interview, and scripts meant to exhaust it.
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <string>
#include <vector>

#include "analysis/variables/ConditionScript.h"
#include "analysis/variables/tests/MemoryStudy.h"

namespace zizuzoz {
namespace {

using test::CMemoryStudy;

// AGE numeric, SEXE single of 2, BUES multiple of 4, Q1 single of 3, D date,
// T text, O open, A:B numeric; four interviews.
CMemoryStudy MakeStudy() {
  CMemoryStudy s;
  s.interviews = 4;
  s.Add("AGE", CMemoryStudy::kNumeric).values = {25, 40, -999999.99, 30};
  s.Add("SEXE", CMemoryStudy::kSingle, 2).answers = {{1}, {0}, {1}, {-5}};
  s.Add("BUES", CMemoryStudy::kMultiple, 4).answers = {{0, 2}, {}, {1, 2, 3}, {2}};
  s.Add("Q1", CMemoryStudy::kSingle, 3).answers = {{1}, {2}, {0}, {1}};
  s.Add("D", CMemoryStudy::kDate);
  s.Add("T", CMemoryStudy::kText);
  s.Add("O", CMemoryStudy::kOpen);
  s.Add("A:B", CMemoryStudy::kNumeric).values = {1, 2, 3, 4};
  return s;
}

class ConditionScript : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C"); }
  CMemoryStudy study = MakeStudy();
};

std::string TokenText(std::string_view text) {
  CMemoryStudy study = MakeStudy();
  ScriptNodes tokens;
  SScriptError error;
  bool ok = TokenizeScript(text, tokens, error, study);
  std::string out;
  for (const auto& t : tokens) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d:%g", t->m_kind, t->m_code);
    out += buffer;
    if (!t->m_text.empty()) out += ":" + t->m_text;
    out += "@" + std::to_string(t->m_position) + "+" + std::to_string(t->m_length) + " ";
  }
  if (!ok)
    out += "E" + std::to_string(error.code) + "@" + std::to_string(error.position) + "+" +
           std::to_string(error.length);
  return out;
}

TEST_F(ConditionScript, Tokens) {
  const std::pair<const char*, const char*> cases[] = {
      {"5-3", "3:5@1+1 3:-3@2+2 "},
      {"5 - 3", "3:5@1+1 2:1@3+1 3:3@5+1 "},
      {"( ) [ ] , * + / | = <> < <= > >=",
       "0:0@1+1 0:1@3+1 9:0@5+1 9:1@7+1 16:0@9+1 2:2@11+1 2:0@13+1 2:3@15+1 2:4@17+1 1:0@19+1 "
       "1:1@21+2 "
       "1:2@24+1 1:3@26+2 1:4@29+1 1:5@31+2 "},
      {"??Q1:2??", "6:3:2@1+8 "},
      {"??A:B??", "4:7@1+7 "},
      {"{2to4;7}", "8:0:2;3;4;7@1+8 "},
      {"{0TO2}", "8:0:0;1;2@1+6 "},
      {"true AND faux", "3:1@1+4 12:0@6+3 3:0@10+4 "},
      {"ORDER", "12:1@1+2 E13@3+1"},
      {"INTERSECTION INT IN ISINCLUDEDIN union mod",
       "2:4@1+12 11:5@14+3 1:2@18+2 1:2@21+12 2:0@34+5 2:5@40+3 "},
      {"\"é\" + ??AGE??", "10:0:é@1+3 2:0@5+1 4:0@7+7 "},
      {"#31/12/2009#", "7:40178@1+12 "},
      {"&12:00&", "7:0.5@1+7 "},
      {"x", "E13@1+1"},
      {"xyz 1 % 2", "3:1@5+1 3:2@9+1 E13@1+1"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(TokenText(text), expected) << text;
}

SScriptError Compile(CMemoryStudy& study, std::string_view text,
                     std::vector<std::string>* results = nullptr) {
  SScriptError error;
  std::vector<std::string> out;
  CompileAndRunScript(text, error, study, out);
  if (results) *results = out;
  return error;
}

std::string ErrorText(const SScriptError& e) {
  return std::to_string(e.code) + "@" + std::to_string(e.position) + "+" + std::to_string(e.length);
}

TEST_F(ConditionScript, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      // Lexical.
      {"1..2", "1@1+4"},
      {"1 ? 2", "2@3+1"},
      {"??AGE", "3@1+2"},
      {"??NOPE?? = 1", "4@1+8"},
      {"#1/2/2003", "6@1+1"},
      {"#hello#", "7@1+1"},
      {"&12:00", "8@1+1"},
      {"&25:00&", "9@1+1"},
      {"\"abc", "10@1+1"},
      {"{1;2", "11@1+1"},
      {"{0}", "12@1+3"},
      {"{5TO3}", "12@1+6"},
      {"{1;;2}", "12@1+6"},
      {"{1 TO 2000000000}", "12@1+17"},
      {"é", "13@1+1"},
      {"??AGE:1??", "126@1+9"},
      {"??Q1:4?? = 1", "127@1+8"},
      {"??Q1:0??", "127@1+8"},
      // Parse.
      {"(1, 2)", "104@1+1"},
      {"1 2", "106@3+1"},
      {"1 +", "109@3+1"},
      {"", "0@0+0"},
      {"   ", "0@0+3"},
      {"YEAR 5", "112@1+4"},
      {"\"a\" < 3", "119@5+1"},
      {"5[1]", "122@2+1"},
      {"{1;2}[\"x\"]", "121@6+1"},
      {"ON(2, \"a\", 3)", "125@7+3"},
      {"= 1", "101@1+1"},
      {")", "102@1+1"},
      {"1 (", "102@3+1"},
      {"(1", "103@1+1"},
      {"NOT NOT 1", "105@5+3"},
      {", 1", "106@1+1"},
      {"1 ]", "107@3+1"},
      {"{1}[1", "108@4+1"},
      {"NOT \"a\"", "110@1+3"},
      {"LEN 1", "111@1+3"},
      {"#1/1/2000# + #1/1/2000#", "113@12+1"},
      {"\"a\" = 1 - #1/1/2000# * 2", "116@22+1"},
      {"1 | 2", "115@3+1"},
      {"{1} * 2", "116@5+1"},
      {"{1} / 2", "117@5+1"},
      {"{1} MOD 2", "118@5+3"},
      {"1 AND \"a\"", "120@3+3"},
      {"1, 2", "123@0+4"},
      {"GETPARAMETER(\"5,6\")", "124@1+12"},
      {"GETPARAMETER(\"5,6\", \"x\")", "110@21+3"},
      {"GETPARAMETER(5, 2)", "111@14+1"},
      {"FORMAT(\"a\", 2)", "110@8+3"},
      {"??O?? = 1", "126@1+5"},
      {"??AGE?? < 35 AND ??SEXE?? = 2 AND {1;3} IN ??BUES??", "0@0+0"},
      {"YEAR #1/2/2003#", "0@0+0"},
      {"YEAR (#1/2/2003#)", "0@0+0"},
      {"ON(2, \"a\", \"b\")", "0@0+0"},
      {"\"a\" * 2", "0@0+0"},
      {"??AGE?? IN {1;2}", "0@0+0"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ErrorText(Compile(study, text)), expected) << text;
}

std::string Postfix(std::string_view text) {
  static const char* const kOps[] = {"+", "-", "*", "/", "|", "MOD"};
  static const char* const kCmp[] = {"=", "<>", "<", "<=", ">", ">="};
  CMemoryStudy study = MakeStudy();
  SScriptCode program;
  SScriptError error;
  if (!TokenizeScript(text, program.nodes, error, study) || !ParseScript(program, error, study))
    return "E" + std::to_string(error.code);
  std::string out;
  for (const CScriptNode* item : program.code) {
    char buffer[64];
    switch (item->m_kind) {
      case kTokNumber:
        std::snprintf(buffer, sizeof buffer, "%g", item->m_code);
        out += buffer;
        break;
      case kTokOperator:
        out += kOps[static_cast<int>(item->m_code)];
        break;
      case kTokComparison:
        out += kCmp[static_cast<int>(item->m_code)];
        break;
      case kTokLogic:
        out += item->m_code == 0 ? "AND" : "OR";
        break;
      case kTokIndex:
        out += "[]";
        break;
      case kTokSeparator:
        out += ",";
        break;
      case kTokFunction:
        out += "F" + std::to_string(static_cast<int>(item->m_code));
        break;
      case kTokSet:
        out += "{" + item->m_text + "}";
        break;
      default:
        out += "#" + std::to_string(item->m_kind);
        break;
    }
    out += '/' + std::to_string(item->m_valueType) + (item->m_setDepth ? "s" : "") + ' ';
  }
  return out;
}

TEST_F(ConditionScript, PostfixCode) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 + 2 * 3", "1/0 2/0 3/0 */0 +/0 "},
      {"1 - 2 - 3", "1/0 2/0 -/0 3/0 -/0 "},
      {"1 AND 0 OR 1", "1/0 0/0 AND/0 1/0 OR/0 "},
      {"1 OR 0 AND 1", "1/0 0/0 OR/0 1/0 AND/0 "},
      {"2-1", "2/0 1/0 -/0 "},
      {"2*-1", "2/0 -1/0 */0 "},
      {"1 = 2 AND 3 < 4 + 5", "1/0 2/0 =/0 3/0 4/0 5/0 +/0 </0 AND/0 "},
      {"NOT 1 = 0", "1/0 F2/0 0/0 =/0 "},
      {"{1;2}[3]", "{1;2}/0s 3/0 []/0 "},
      {"{1;2} + 3 | {3}", "{1;2}/0s 3/0 +/0s {3}/0s |/0s "},
      {"ON(2, \"a\", \"b\")", "2/0 ,/4s #10/1 ,/4s #10/1 F26/1 "},
      {"??BUES?? + 1", "#4/0s 1/0 +/0s "},
      {"#1/1/2000# - 1", "#7/2 1/0 -/2 "},
      {"\"a\" * 2", "#10/1 2/0 */1 "},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Postfix(text), expected) << text;
}

std::string Results(CMemoryStudy& study, std::string_view text) {
  std::vector<std::string> results;
  SScriptError error = Compile(study, text, &results);
  if (error.code) return "E" + std::to_string(error.code);
  std::string out;
  for (const std::string& r : results) out += r + "|";
  return out;
}

TEST_F(ConditionScript, Results) {
  const std::pair<const char*, const char*> cases[] = {
      {"??SEXE?? = 2", "1|0|1|0|"},
      {"??SEXE:2??", "1|0|1|0|"},
      {"??SEXE??", "2|1|2|-4|"},
      {"??AGE?? < 35 AND ??SEXE?? = 2 AND {1;3} IN ??BUES??", "1|0|0|0|"},
      {"??BUES??", "{1 3 }|{}|{2 3 4 }|{3 }|"},
      {"??BUES:3??", "1|0|1|1|"},
      {"??BUES?? = {3;1}", "1|0|0|0|"},
      {"{1} IN ??BUES??", "1|0|0|0|"},
      {"SIZE(??BUES??)", "2|0|3|1|"},
      {"??BUES??[2]", "3||3||"},
      {"??BUES??[5]", "||||"},
      {"??D?? = ??D??", "0|0|0|0|"},
      {"YEAR(??D??)", "||||"},
      {"??AGE?? + 1", "26|41|-999999|31|"},
      {"??A:B?? * 2", "2|4|6|8|"},
      {"{1;2;3} | {2;3;4}", "{2 3 }|{2 3 }|{2 3 }|{2 3 }|"},
      {"{1;2} + {2;5}", "{1 2 5 }|{1 2 5 }|{1 2 5 }|{1 2 5 }|"},
      {"{1;2;2} - {2}", "{1 2 }|{1 2 }|{1 2 }|{1 2 }|"},
      {"{1;2;2} - {2;2}", "{1 }|{1 }|{1 }|{1 }|"},
      {"3 IN 5", "1|1|1|1|"},
      {"5 IN 3", "0|0|0|0|"},
      {"1 / 0", "||||"},
      {"5 MOD 0.5", "||||"},
      {"-7 MOD 3", "-1|-1|-1|-1|"},
      {"(1 / 0) = 1", "0|0|0|0|"},
      {"(1 / 0) <> 1", "1|1|1|1|"},
      {"SUM({1;2}) + SUM(-999999.99) + 1", "4|4|4|4|"},
      {"AVG(-999999.99)", "0|0|0|0|"},
      {"CVDKNA(-999999.99)", "0|0|0|0|"},
      {"CVDKNA(-888888.88)", "-888889|-888889|-888889|-888889|"},
      {"GETPARAMETER(\"5,6,7\", 2)", "6|6|6|6|"},
      {"GETPARAMETER(\"5,6,7\", 4)", "0|0|0|0|"},
      {"ON(2, \"a\", \"b\", \"c\")", "b|b|b|b|"},
      {"ON(9, \"a\", \"b\")", "b|b|b|b|"},
      {"ON(??SEXE??, \"m\", \"f\")", "f|m|f|f|"},
      {"FORMAT(3.14159, 2)", "3.14|3.14|3.14|3.14|"},
      {"\"a\" + 1", "a1|a1|a1|a1|"},
      {"\"a\" - 1", "||||"},
      {"#1/1/2000# + 1", "02/01/2000|02/01/2000|02/01/2000|02/01/2000|"},
      {"#1/2/2000# - #1/1/2000#", "31|31|31|31|"},
      {"1 - #1/1/2000#", "||||"},
      {"&18:30& + 0",
       "30/12/1899 18:30:00|30/12/1899 18:30:00|30/12/1899 18:30:00|30/12/1899 18:30:00|"},
      {"WEEKDAY #1/1/2000# * 10 + MONTH #3/5/2001#", "75|75|75|75|"},
      {"WEEKDAYASSTRING #1/1/2000# + MONTHASSTRING #1/1/2000#",
       "SaturdayJanuary|SaturdayJanuary|SaturdayJanuary|SaturdayJanuary|"},
      {"ISEMAIL \"a@b.c\" + ISEMAIL \"a@b\" * 2 + ISDATE \"31/12/2009\" * 4", "5|5|5|5|"},
      {"LEN \"été\" + VAL \"2.5x\" + INT -2.7", "5.5|5.5|5.5|5.5|"},
      {"\"abc\" < \"abd\" AND \"B\" < \"a\" AND \"a\" = \"a\"", "1|1|1|1|"},
      {"TRUE AND 2 OR FAUX", "1|1|1|1|"},
      {"1 AND (1 / 0)", "||||"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Results(study, text), expected) << text;
}

TEST_F(ConditionScript, ReadFailureReportsItsOwnCode) {
  study.questions[0].failRead = true;
  std::vector<std::string> results;
  SScriptError error;
  std::string message;
  EXPECT_FALSE(
      CompileAndRunScript("??SEXE?? = 2 AND ??AGE?? > 3", error, study, results, &message));
  EXPECT_EQ(error.code, kScriptErrorRead);
  EXPECT_EQ(message, "cannot read AGE");
  EXPECT_TRUE(results.empty());
}

TEST_F(ConditionScript, QuestionsAreReadOncePerRun) {
  EXPECT_EQ(Results(study, "??SEXE?? = 1 OR ??SEXE?? = 2 OR ??SEXE:1?? = 1"), "1|1|1|0|");
  EXPECT_EQ(study.reads, 1);
}

// Scripts meant to exhaust time or memory end with an error or results.
TEST_F(ConditionScript, HostileScripts) {
  auto repeat = [](std::string_view piece, std::size_t n) {
    std::string s;
    s.reserve(piece.size() * n);
    for (std::size_t k = 0; k < n; ++k) s += piece;
    return s;
  };
  const std::string tokens = repeat("1 + ", 333333) + "1";
  const std::string references = repeat("??AGE?? + ", 1000000) + "1";
  const std::pair<std::string, std::string> cases[] = {
      {repeat("(", 100000) + "1" + repeat(")", 100000), "128@257+1"},
      {repeat("[", 100000), "101@1+1"},
      {"{1} " + repeat("[1]", 100000), "122@8+1"},
      {"{1 TO 2000000000}", "12@1+17"},
      {"\"" + std::string(16 << 20, 'x') + "\" = \"x\"", "0@0+0"},
      {tokens, "0@0+0"},
      {references, "0@0+0"},
      {repeat("NOT ", 100000) + "1", "105@5+3"},
      {repeat("x", 1 << 20), "13@1+1"},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<std::string> results;
    EXPECT_EQ(ErrorText(Compile(study, text, &results)), expected) << text.substr(0, 40);
  }
  std::vector<std::string> results;
  Compile(study, tokens, &results);
  EXPECT_EQ(results, std::vector<std::string>(4, "333334"));
}

}  // namespace
}  // namespace zizuzoz
