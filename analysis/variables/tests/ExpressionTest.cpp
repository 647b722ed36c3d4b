// The expression language of computed variables: tokens and colours, the
// check's messages with the characters they select, values per interview.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/study/StudyStrings.h"
#include "analysis/variables/Expression.h"
#include "analysis/variables/tests/MemoryStudy.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {
namespace {

using test::CMemoryStudy;

// AGE numeric, SEX single of 2, Q multiple of 3, A single of 3, O open; four interviews.
CMemoryStudy ExpressionStudy() {
  CMemoryStudy s;
  s.interviews = 4;
  s.Add("AGE", CMemoryStudy::kNumeric).values = {25, 40, -999999.99, -888888.88};
  s.Add("SEX", CMemoryStudy::kSingle, 2).answers = {{0}, {1}, {0}, {-5}};
  s.Add("Q", CMemoryStudy::kMultiple, 3).answers = {{0, 1}, {}, {2, -2, 7}, {0}};
  s.Add("A", CMemoryStudy::kSingle, 3).answers = {{0}, {1}, {2}, {0}};
  s.Add("O", CMemoryStudy::kOpen);
  return s;
}

class Expression : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C");
    RegisterStudyStrings();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }
  CMemoryStudy study = ExpressionStudy();
};

TEST_F(Expression, Tokens) {
  const std::pair<const char*, const char*> cases[] = {
      {"??AGE?? + 1", "21:0@0+7 10:7@8+1 6:1@10+1 "},
      {"( ) * + / = <> <= < > >= -",
       "1:0@0+1 2:0@2+1 10:9@4+1 10:7@6+1 10:10@8+1 9:1@10+1 9:2@12+2 9:3@15+2 "
       "9:4@18+1 9:5@20+1 9:6@22+2 10:8@25+1 "},
      {"-2 1,5 .5", "6:-2@0+2 6:1.5@3+3 6:0.5@7+2 "},
      {"vrai FAUX nr ni na dk autre other",
       "6:1@0+4 6:0@5+4 6:-999999.99@10+2 6:-888888.88@13+2 6:-888888.88@16+2 "
       "6:-999999.99@19+2 6:-3@22+5 6:-3@28+5 "},
      {"SI ALORS SINON SINONSI FINSI IF THEN ELSE ELSEIF ENDIF",
       "16:0@0+2 17:0@3+5 18:0@9+5 19:0@15+7 20:0@23+5 16:0@29+2 17:0@32+4 18:0@37+4 19:0@42+6 "
       "20:0@49+5 "},
      {"COS EXP LOG LN SQR RAC SIN SIZE TAILLE CVDKNA CVNRNI INT ENTIER ET OU",
       "15:1@0+3 15:2@4+3 15:3@8+3 15:4@12+2 15:5@15+3 15:5@19+3 15:6@23+3 15:7@27+4 15:7@32+6 "
       "15:8@39+6 "
       "15:8@46+6 15:9@53+3 15:9@57+6 11:1@64+2 11:2@67+2 "},
      {"??SEX?? ??Q?? é??A??", "22:1@0+7 23:2@8+5 E63187@15+1"},
      {"1..2", "E63186@1+4"},
      {"?x", "E63187@1+1"},
      {"??Q1", "E63188@1+2"},
      {"??XYZ??", "E63189@1+7:XYZ"},
      {"??O?? + 1", "E63190@1+5:O"},
      {"", "E63209@0+0"},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<CElementCompile> tokens;
    SExpressionError error;
    bool ok = TokenizeExpression(text, study, tokens, error);
    std::string out;
    for (const CElementCompile& t : tokens) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%d:%.10g@%d+%d ", t.m_kind, t.m_value, t.m_start,
                    t.m_length);
      out += buffer;
    }
    if (!ok) {
      out += "E" + std::to_string(error.message) + "@" + std::to_string(error.position) + "+" +
             std::to_string(error.length);
      if (!error.name.empty()) out += ":" + error.name;
    }
    EXPECT_EQ(out, expected) << text;
  }
}

TEST_F(Expression, Colours) {
  std::vector<CElementCompile> tokens;
  SExpressionError error;
  std::vector<SExpressionColour> colours;
  EXPECT_FALSE(TokenizeExpression("??AGE?? + 1 ZZ SQR(2)", study, tokens, error, &colours));
  EXPECT_TRUE(tokens.empty());
  std::string out;
  for (const SExpressionColour& c : colours) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d+%d:%06X ", c.start, c.length, c.rgb);
    out += buffer;
  }
  EXPECT_EQ(out,
            "0+7:00007F 8+1:000000 10+1:7800C8 12+1:FF0000 13+1:FF0000 15+3:0000FF 18+1:000000 "
            "19+1:7800C8 20+1:000000 ");
}

std::string CheckText(CMemoryStudy& study, std::string_view text) {
  std::vector<CElementCompile> tokens;
  SExpressionError error;
  if (CompileExpressionText(text, study, tokens, error)) return "ok";
  return std::to_string(error.message) + "@" + std::to_string(error.position) + "+" +
         std::to_string(error.length);
}

TEST_F(Expression, CheckMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 + 2 * 3", "63199@7+1"},
      {"1 + (2 * 3)", "ok"},
      {"1 + 2 + 3", "ok"},
      {"??AGE?? > 30 AND ??SEX?? = 1", "ok"},
      {"??AGE?? > 30 AND ??SEX?? = 1 OR ??A?? = 2", "63199@30+2"},
      {"1 < 2 < 3", "63199@7+1"},
      {"2 + IF 1 THEN 1 ENDIF", "63194@5+2"},
      {"IF ??A?? = 1 THEN 10 ELSEIF ??A?? = 2 THEN 20 ENDIF", "ok"},
      {"SI ??A?? = 1 ALORS 1 SINON 0 FINSI", "ok"},
      {"IF 1 THEN 2", "63195@1+2"},
      {"IF 1 ENDIF", "63196@1+2"},
      {"IF 1 THEN 2 ELSE 3 ELSE 4 ENDIF", "63197@20+4"},
      {"IF 1 THEN 2 THEN 3 ENDIF", "63198@13+4"},
      {"IF IF 1 THEN 1 ENDIF THEN 2 ENDIF", "63194@4+2"},
      {"IF 1 THEN IF 2 THEN 3 ENDIF ENDIF", "ok"},
      {"IF 1 THEN ENDIF", "63187@6+4"},
      {"()", "63187@1+1"},
      {"(1", "63192@1+1"},
      {")", "63193@1+1"},
      {"1 (", "63193@3+1"},
      {"= 1", "63200@1+1"},
      {"* 1", "63201@1+1"},
      {"1 +", "63201@3+1"},
      {"AND 1", "63202@1+3"},
      {"THEN", "63198@1+4"},
      {"1 2", "63198@3+1"},
      {"10-2", "63198@3+2"},
      {"SQR COS 1", "63199@5+3"},
      {"SQR(COS(1))", "ok"},
      {"??Q?? * 2", "63205@7+1"},
      {"2 / ??Q??", "63206@3+1"},
      {"??Q?? + 1 = ??Q?? - {}", "63187@21+1"},
      {"??Q?? AND 1", "63208@7+3"},
      {"SIZE ??Q?? AND 1", "ok"},
      {"??Q?? = 1", "ok"},
      {"", "63209@0+0"},
      {"   ", "63209@0+0"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CheckText(study, text), expected) << text;
}

TEST_F(Expression, MessageTexts) {
  SExpressionError error;
  std::vector<CElementCompile> tokens;
  EXPECT_FALSE(CompileExpressionText("??XYZ??", study, tokens, error));
  EXPECT_EQ(ExpressionMessageText(error), "Question 'XYZ' doesn't exist");
  error.message = kMsgCannotSubtract;
  EXPECT_EQ(ExpressionMessageText(error), "You cannot subtract those two values");
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  error.message = kMsgTooDeep;
  EXPECT_EQ(ExpressionMessageText(error), "Trop de parenthèses ou de SI imbriqués");
}

std::string Values(CMemoryStudy& study, std::string_view text) {
  std::vector<double> values;
  SExpressionError error;
  if (!ComputeExpressionValues(text, study, values, error))
    return "E" + std::to_string(error.message);
  std::string out;
  for (double v : values) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g|", v);
    out += buffer;
  }
  return out;
}

TEST_F(Expression, Values) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 + (2 * 3)", "7|7|7|7|"},
      {"10 - 2 - 3", "5|5|5|5|"},
      {"??AGE?? > 30 AND ??SEX?? = 1", "0|0|0|0|"},
      {"??AGE?? > 30 AND ??SEX?? = 2", "0|1|0|0|"},
      {"??AGE?? + 1", "26|41|-999999.99|-999999.99|"},
      {"CVDKNA (??AGE??)", "25|40|0|0|"},
      {"NR AND 1", "1|1|1|1|"},
      {"SQR (-4) + LOG(0)", "-999999.99|-999999.99|-999999.99|-999999.99|"},
      {"INT (-2.7)", "-2|-2|-2|-2|"},
      {"1 / 0", "-999999.99|-999999.99|-999999.99|-999999.99|"},
      {"IF ??A?? = 1 THEN 10 ELSEIF ??A?? = 2 THEN 20 ENDIF", "10|20|-999999.99|10|"},
      {"SI ??A?? = 1 ALORS 1 SINON 0 FINSI", "1|0|0|1|"},
      {"IF 1 / 0 THEN 1 ELSE 2 ENDIF", "2|2|2|2|"},
      {"SIZE (??Q??)", "2|0|1|1|"},
      {"??Q?? = 1", "0|0|0|1|"},
      {"(SIZE(??Q?? + 3) * 10) + SIZE(??Q?? - 1)", "31|10|11|20|"},
      {"??SEX??", "1|2|1|-4|"},
      {"EXP (1000)", "-999999.99|-999999.99|-999999.99|-999999.99|"},
      {"1e300 * 1e300", "E63187"},
      {"100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * "
       "100000 * 100000 * "
       "100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * "
       "100000 * 100000 * "
       "100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * "
       "100000 * 100000 * "
       "100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * "
       "100000 * 100000 * "
       "100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * 100000 * "
       "100000 * 100000 * "
       "100000 * 100000 * 100000 * 100000",
       "-999999.99|-999999.99|-999999.99|-999999.99|"},
      {"SQR(??Q??)", "-999999.99|-999999.99|-999999.99|-999999.99|"},
      {"COS 0 + SIN 0 + LN 1 + LOG 100", "3|3|3|3|"},
      {"(??AGE?? >= 25) + (??AGE?? <= 25) * 0 + 0", "E63199"},
      {"TRUE OR FALSE", "1|1|1|1|"},
      {"1 + 2 * 3", "E63199"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Values(study, text), expected) << text;
}

TEST_F(Expression, NothingIsComputedFromATextThatDoesNotCompile) {
  std::vector<double> values = {1, 2};
  SExpressionError error;
  EXPECT_FALSE(ComputeExpressionValues("??AGE?? + ??XYZ??", study, values, error));
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(error.message, kMsgNoQuestion);
  EXPECT_EQ(study.reads, 0);
}

TEST_F(Expression, ReadFailureGivesNothing) {
  study.questions[3].failRead = true;
  std::vector<double> values;
  SExpressionError error;
  std::string message;
  EXPECT_FALSE(ComputeExpressionValues("??AGE?? + ??A??", study, values, error, &message));
  EXPECT_EQ(message, "cannot read A");
  EXPECT_TRUE(values.empty());
}

TEST_F(Expression, HostileTexts) {
  auto repeat = [](std::string_view piece, std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += piece;
    return s;
  };
  const std::pair<std::string, std::string> cases[] = {
      {repeat("(", 100000) + "1" + repeat(")", 100000), "63191@201+1"},
      {repeat("IF 1 THEN ", 10000) + "1" + repeat(" ENDIF", 10000), "63191@2001+2"},
      {repeat("(", 100000), "63192@1+1"},
      {repeat("1 + ", 333333) + "1", "ok"},
      {repeat("??AGE?? + ", 1000000) + "1", "ok"},
      {std::string(16 << 20, 'x'), "63187@1+1"},
      {repeat("IF 1 THEN 1 ELSE ", 3000) + "1" + repeat(" ENDIF", 3000), "63191@3401+2"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(CheckText(study, text), expected) << text.substr(0, 30);
  EXPECT_EQ(Values(study, repeat("1 + ", 333333) + "1"), "333334|333334|333334|333334|");
}

}  // namespace
}  // namespace zizuzoz
