// Sub-populations on a study in memory: the rules of the conditions, how the
// four conditions join, the complex condition and the failures.
#include <gtest/gtest.h>

#include "analysis/study/ChampEtude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/StudyFixture.h"
#include "analysis/variables/SousPopulation.h"

namespace zizuzoz {
namespace {

using namespace nuv;

// Marks an unused slot in a row of closed answers. The other entries are zero-based response
// positions, so a negative value cannot be mistaken for one.
constexpr std::int16_t E = -5;

// The columns are the kind, the selected positions, a row of three slots and the expected verdict.
// Kind 0 asks for at least one selected response, 1 for none, 2 for all, 3 for no other, 4 for all
// and no other.
TEST(SubPopulationRules, ClosedKinds) {
  struct Case {
    std::int16_t kind;
    std::vector<std::int32_t> selection;
    std::vector<std::int16_t> row;
    bool holds;
  };
  // The empty cases differ by kind. Kind 2 with nothing selected holds even on an empty row, while
  // kind 3 fails on an empty row although no other response is there. With {0, 1} selected, row
  // {1, E, E} meets kind 3 but {1, 2, E} does not, because of the 2. Kind 7 is none of the closed
  // kinds and holds for nobody, even when the selected response is present.
  const Case cases[] = {
      {0, {1}, {0, 1, E}, true},     {0, {2}, {0, 1, E}, false},    {1, {2}, {0, 1, E}, true},
      {1, {1}, {1, E, E}, false},    {2, {}, {E, E, E}, true},      {2, {0, 1}, {1, 0, E}, true},
      {2, {0, 2}, {0, 1, E}, false}, {3, {}, {0, E, E}, false},     {3, {0, 1}, {E, E, E}, false},
      {3, {0, 1}, {1, E, E}, true},  {3, {0, 1}, {1, 2, E}, false}, {4, {0, 1}, {0, 1, E}, true},
      {4, {0, 1}, {0, E, E}, false}, {4, {0, 1}, {0, 1, 2}, false}, {7, {0}, {0, E, E}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClosedConditionHolds(c.kind, c.row.data(), 3, c.selection), c.holds)
        << "kind " << c.kind << " row " << c.row[0] << "," << c.row[1] << "," << c.row[2];
}

TEST(SubPopulationRules, NumericKinds) {
  // The two reserved answers: dk is what kind 0 looks for (don't know) and na what kind 1 looks
  // for (not asked).
  const double dk = -999999.99, na = -888888.88;
  struct Case {
    std::int16_t kind;
    // x is the answer; a is the value compared with, or the lower bound of kinds 8 and 9, whose
    // upper bound is b.
    double x, a, b;
    bool holds;
  };
  // A reserved answer never meets a comparison here: dk is not equal to dk under kind 2, nor
  // different from 5 under kind 3, nor outside 10 to 20 under kind 9, though as a plain number it
  // lies below 10. Kind 8 includes both bounds, so 10 and 20 hold and 20.5 does not; kind 9 is its
  // strict complement among real answers, so 9.5 holds and 10 does not. The unknown kind 12 holds
  // for nobody.
  const Case cases[] = {
      {0, dk, 0, 0, true},      {0, na, 0, 0, false},   {1, na, 0, 0, true},
      {1, 3, 0, 0, false},      {2, 5, 5, 0, true},     {2, dk, dk, 0, false},
      {3, dk, 5, 0, false},     {3, na, 5, 0, false},   {3, 6, 5, 0, true},
      {3, 5, 5, 0, false},      {4, 4.5, 5, 0, true},   {4, 5, 5, 0, false},
      {5, 5, 5, 0, true},       {6, 5, 5, 0, false},    {6, 5.5, 5, 0, true},
      {7, 5, 5, 0, true},       {8, 10, 10, 20, true},  {8, 20, 10, 20, true},
      {8, 20.5, 10, 20, false}, {9, 10, 10, 20, false}, {9, 20, 10, 20, false},
      {9, 9.5, 10, 20, true},   {9, dk, 10, 20, false}, {12, 1, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumericConditionHolds(c.kind, c.x, c.a, c.b), c.holds)
        << "kind " << c.kind << " x " << c.x;
}

// Five interviews: SEX (Man, Woman), BRANDS (A, B, C, several answers), AGE
// (numeric, whose answers this study cannot read).
class SubPopulationStudy : public test::StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    RegisterStudyStrings();
    // The failure tests look for English fragments in the messages, so the language is fixed here
    // rather than left to the machine.
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
    CQuestionnaire& q = m_study.questionnaire;
    AddLanguages(q);
    CQuestion* sex = test::AddElement(q, 1, kElementQuestion, kTypeClosed, 1, "SEX");
    test::AddResponse(*sex, 1, "Man");
    test::AddResponse(*sex, 2, "Woman");
    CQuestion* brands = test::AddElement(q, 2, kElementQuestion, kTypeClosed, 1, "BRANDS");
    // The response code is the count before the addition plus one, which gives A = 1, B = 2, C =
    // 3. Codes start at 1 but the answer matrices and the condition selections use positions from
    // 0: A is {1} in a script and {0} in a selection.
    for (const char* b : {"A", "B", "C"})
      test::AddResponse(*brands, brands->GetNbreModalite() + 1, b);
    brands->m_multiple = true;
    // No answers are set for AGE below. The failure test relies on that to get a question that
    // exists but cannot be read.
    test::AddElement(q, 3, kElementQuestion, kTypeNumeric, 1, "AGE");
    // One key per interview, in the order of the matrix rows below and of the weights in the
    // tests.
    m_study.levelKeys[0] = {{1}, {2}, {3}, {4}, {5}};
    CMatriceReponses s(1);
    s.SetRowCount(5);
    // Positions, not codes: interviews 1 and 4 are men, 2, 3 and 5 women.
    const std::int16_t sexes[] = {0, 1, 1, 0, 1};
    for (int i = 0; i < 5; ++i) s.SetAt(i, 0, sexes[i]);
    m_study.closedAnswers["SEX"] = s;
    // {A, B}, {A}, {A, B, C}, {}, {C}
    CMatriceReponses b(3);
    b.SetRowCount(5);
    // The whole matrix is blanked first, since the assignments below touch only the slots that
    // hold an answer; interview 4 keeps three blanks and so has no brand.
    for (int i = 0; i < 5; ++i)
      for (int c = 0; c < 3; ++c) b.SetAt(i, c, E);
    b.SetAt(0, 0, 0), b.SetAt(0, 1, 1), b.SetAt(1, 0, 0), b.SetAt(2, 0, 0), b.SetAt(2, 1, 1),
        b.SetAt(2, 2, 2);
    b.SetAt(4, 0, 2);
    m_study.closedAnswers["BRANDS"] = b;
    // Comes after the questionnaire, keys and answers are in place. A fatal failure in SetUp makes
    // the test framework skip the test body.
    ASSERT_TRUE(m_study.Load());
  }
  // Looks a question up by its shortcut. ASSERT macros need a void function, so a wrong name is
  // recorded with ADD_FAILURE and null is returned.
  CQuestionAna* Q(const char* name) {
    for (int i = 0; i < m_study.GetQuestionCount(); ++i)
      if (m_study.GetQuestionAt(i)->GetShortcut() == name) return m_study.GetQuestionAt(i);
    ADD_FAILURE() << name;
    return nullptr;
  }
  // Builds a condition whose selection holds response positions. Bounds are not taken; a test that
  // needs them sets them afterwards.
  CChampCondition Condition(const char* name, std::int16_t kind,
                            std::vector<std::int32_t> selection) {
    CChampCondition c;
    c.m_question = Q(name);
    c.m_kind = kind;
    c.m_responses = std::move(selection);
    // The keys are derived from m_question, so the pointer has to be set first.
    m_study.EncodeQuestionKeys(c.m_question, c.m_keys.m_code, c.m_keys.m_keys,
                               c.m_keys.m_regroupingCode);
    return c;
  }
  // The weights after the sub-population, from 1.5, 2.5, ...; false with the error.
  bool Apply(const CChampEtude& s, std::vector<double>& weights, SMessage& error) {
    // ApplySubPopulation receives only a code, so the definition must be in the study before the
    // call.
    m_study.StoreSubPopulation(s);
    CVecteur w(5);
    // The starting weights are distinct and not zero, so a 0 in the result can only mean an
    // excluded interview, and a value in the wrong place shows.
    for (int i = 0; i < 5; ++i) w.SetAt(i, 1.5 + i);
    const bool ok = ApplySubPopulation(s.m_code, 0, w, m_study, error);
    // The weights are copied out on failure too, which lets the failure test check that they were
    // left alone.
    weights.clear();
    for (int i = 0; i < 5; ++i) weights.push_back(w.GetAt(i));
    return ok;
  }
};

TEST_F(SubPopulationStudy, ConditionsJoinInTwoPairs) {
  const std::vector<double> all{1.5, 2.5, 3.5, 4.5, 5.5};
  struct Case {
    const char* what;
    // 1 is AND, 0 is OR. The first operator joins C1 and C2, the second joins C3 and C4, and the
    // third joins the two pairs.
    std::array<std::int16_t, 3> operators;
    std::vector<std::pair<int, CChampCondition>> conditions;
    std::vector<double> weights;
  };
  // An empty condition holds for everybody, so "C1 OR empty" keeps all five while "C1 AND empty"
  // keeps what C1 keeps. In the case with four conditions, interview 3 fails C1 but passes C2,
  // then passes C3 and C4, and keeps 3.5; interview 5 passes C2 and C3 but lacks A and B for C4,
  // and drops to 0. In "pair 2 alone", C1 holds for nobody, so the OR between the pairs leaves the
  // decision to C3.
  const std::vector<Case> cases = {
      {"four empty conditions", {1, 0, 1}, {}, all},
      {"C1 OR empty", {0, 1, 1}, {{0, Condition("SEX", 0, {1})}}, all},
      {"C1 AND empty", {1, 1, 1}, {{0, Condition("SEX", 0, {1})}}, {0, 2.5, 3.5, 0, 5.5}},
      // Interview 1 (a man with A and B): C1 and C4 hold, C2 and C3 do not;
      // interview 3 (a woman with A, B and C) meets all four.
      {"(T OR F) AND (F AND T)",
       {0, 1, 1},
       {{0, Condition("SEX", 0, {0})},
        {1, Condition("BRANDS", 0, {2})},
        {2, Condition("SEX", 0, {1})},
        {3, Condition("BRANDS", 2, {0, 1})}},
       {0, 0, 3.5, 0, 0}},
      {"pair 2 alone",
       {1, 1, 0},
       {{0, Condition("SEX", 1, {0, 1})}, {2, Condition("BRANDS", 0, {2})}},
       {0, 0, 3.5, 0, 5.5}},
      {"all of an empty selection", {1, 1, 1}, {{0, Condition("BRANDS", 2, {})}}, all},
      {"no other of an empty selection",
       {1, 1, 1},
       {{0, Condition("BRANDS", 3, {})}},
       {0, 0, 0, 0, 0}},
      {"no other than A, B", {1, 1, 1}, {{0, Condition("BRANDS", 3, {0, 1})}}, {1.5, 2.5, 0, 0, 0}},
      {"all of A, B and no other",
       {1, 1, 1},
       {{0, Condition("BRANDS", 4, {0, 1})}},
       {1.5, 0, 0, 0, 0}},
  };
  std::int32_t code = 20;
  for (const Case& c : cases) {
    CChampEtude s;
    s.m_code = ++code;
    s.m_name = c.what;
    for (int k = 0; k < 3; ++k)
      s.m_operators[static_cast<std::size_t>(k)] = c.operators[static_cast<std::size_t>(k)];
    // Only the listed places are filled; the others keep a default condition, which counts as
    // empty.
    for (const auto& [k, condition] : c.conditions)
      s.m_conditions[static_cast<std::size_t>(k)] = condition;
    std::vector<double> weights;
    SMessage error;
    ASSERT_TRUE(Apply(s, weights, error)) << c.what << ": " << error;
    EXPECT_EQ(weights, c.weights) << c.what;
  }
  // An unknown code keeps everybody.
  CVecteur w(5);
  w.Fill(1);
  SMessage error;
  // A code missing from a list that can be read is not an error: the call succeeds and the weights
  // stay at 1.
  ASSERT_TRUE(ApplySubPopulation(999, 0, w, m_study, error));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.GetAt(i), 1);
}

TEST_F(SubPopulationStudy, TheComplexConditionAloneDecides) {
  CChampEtude s;
  s.m_code = 40;
  s.m_operators = {1, 1, 1};
  s.m_conditions[0] = Condition("SEX", 0, {0});  // ignored
  s.m_complex = true;
  // Responses are given by code here: 2 is Woman and 1 is brand A. Women are interviews 2, 3 and
  // 5, A was named by 1, 2 and 3, so 2 and 3 remain. Joined with the condition on men above, the
  // result would be empty.
  s.m_complexText = "??SEX?? = 2 AND {1} IN ??BRANDS??";
  std::vector<double> weights;
  SMessage error;
  ASSERT_TRUE(Apply(s, weights, error)) << error;
  EXPECT_EQ(weights, (std::vector<double>{0, 2.5, 3.5, 0, 0}));
  // Entries for which the results hold no text are left out, never read past them.
  CVecteur longer(7);
  // Seven weights over five interviews: the last two entries have no result to read and must come
  // out as 0.
  longer.Fill(1);
  ASSERT_TRUE(ApplySubPopulation(40, 0, longer, m_study, error)) << error;
  const double expected[] = {0, 1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(longer.GetAt(i), expected[i]) << i;
}

TEST_F(SubPopulationStudy, FailuresKeepTheWeightsAndSayWhy) {
  struct Case {
    const char* what;
    bool complex;
    std::string text;
    unsigned id;  // the message the window words
    std::string message;
  };
  // The first script stops at compilation for want of a right operand, the second compiles but
  // fails when AGE is read, and the third case uses the plain conditions, so each gives its own
  // message number.
  const Case cases[] = {
      {"a script that does not compile", true, "??SEX?? = ", 64305, "is not valid (error 109"},
      {"a script whose question cannot be read", true, "??AGE?? > 30", 64304, "'broken' cannot be run: "},
      {"a condition whose question cannot be read", false, "", 64462, "'AGE' cannot be read: "},
  };
  std::int32_t code = 50;
  for (const Case& c : cases) {
    CChampEtude s;
    s.m_code = ++code;
    s.m_name = "broken";
    s.m_operators = {1, 1, 1};
    s.m_conditions[0] = Condition("SEX", 0, {0});
    // The unreadable condition comes after a readable one that would have set the women's weights
    // to 0. The unchanged weights checked below therefore show that nothing is written before all
    // conditions are known.
    s.m_conditions[1] = Condition("AGE", 7, {});
    s.m_complex = c.complex;
    s.m_complexText = c.text;
    std::vector<double> weights;
    SMessage error;
    EXPECT_FALSE(Apply(s, weights, error)) << c.what;
    EXPECT_EQ(error.id, c.id) << c.what;
    EXPECT_NE(Tx(error).find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(weights, (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5})) << c.what;
  }
}

// Every closed and numeric kind in both languages, from the string tables.
TEST_F(SubPopulationStudy, ConditionTexts) {
  CChampCondition none;
  EXPECT_EQ(none.GetText(m_study), "");
  // Position 7 does not exist in BRANDS, which has three responses. It stays in the selection text
  // and in the count, but the worded condition below leaves it out and shows only 'A' and 'C'.
  CChampCondition brands = Condition("BRANDS", 4, {0, 2, 7});
  EXPECT_EQ(brands.GetSelectionText(), "0;2;7;");
  EXPECT_EQ(brands.GetSelectionCount(), 3);
  struct Case {
    const char* question;
    std::int16_t kind;
    std::vector<std::int32_t> selection;
    double a, b;
    const char* english;
    const char* french;
  };
  // The comparison is exact, down to the blank that ends the numeric texts. The wording changes
  // with the language, but question names and response captions do not. Bounds appear in short
  // form: 0.1 stays 0.1 and 1e20 becomes 1e+20.
  const Case cases[] = {
      {"SEX", 0, {1}, 0, 0, "if 'SEX' = (At least one) {'Woman' }", "si 'SEX' = (au moins une) {'Woman' }"},
      {"SEX", 1, {}, 0, 0, "if 'SEX' <> (none) {}", "si 'SEX' <> (aucune) {}"},
      {"BRANDS", 2, {0, 1}, 0, 0, "if 'BRANDS' = (all) {'A' 'B' }", "si 'BRANDS' = (toutes) {'A' 'B' }"},
      {"BRANDS", 3, {2}, 0, 0, "if 'BRANDS' = (no other) {'C' }", "si 'BRANDS' = (aucune autre) {'C' }"},
      {"BRANDS", 4, {0, 2, 7}, 0, 0, "if 'BRANDS' = {all and no other) {'A' 'C' }",
       "si 'BRANDS' = {toutes et aucune autre) {'A' 'C' }"},
      {"AGE", 0, {}, 0, 0, "if 'AGE' is a Don't Know ", "si 'AGE' est un Ne sait pas "},
      {"AGE", 1, {}, 0, 0, "if 'AGE' hasn't been asked ", "si 'AGE' n'a pas été posée "},
      {"AGE", 2, {}, 0.1, 0, "if 'AGE' = 0.1 ", "si 'AGE' = 0.1 "},
      {"AGE", 3, {}, -2, 0, "if 'AGE' <> -2 ", "si 'AGE' <> -2 "},
      {"AGE", 4, {}, 7, 0, "if 'AGE' < 7 ", "si 'AGE' < 7 "},
      {"AGE", 5, {}, 1e20, 0, "if 'AGE' <= 1e+20 ", "si 'AGE' <= 1e+20 "},
      {"AGE", 6, {}, 3, 0, "if 'AGE' > 3 ", "si 'AGE' > 3 "},
      {"AGE", 7, {}, 3, 0, "if 'AGE' >= 3 ", "si 'AGE' >= 3 "},
      {"AGE", 8, {}, 10, 20.5, "if 'AGE' >= 10 and <= 20.5 ", "si 'AGE' >= 10 et <= 20.5 "},
      {"AGE", 9, {}, 10, 20, "if 'AGE' < 10 or > 20 ", "si 'AGE' < 10 ou > 20 "},
  };
  for (int language : {platform::strings::kLangEnglish, platform::strings::kLangFrench}) {
    platform::strings::SetLanguage(language);
    for (const Case& c : cases) {
      CChampCondition condition = Condition(c.question, c.kind, c.selection);
      condition.m_lower = c.a;
      condition.m_upper = c.b;
      EXPECT_EQ(condition.GetText(m_study), language == platform::strings::kLangEnglish ? c.english : c.french)
          << c.question << " kind " << c.kind << " language " << language;
    }
  }
  // Puts back the language that SetUp chose, after the loop ended on French.
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  CChampCondition bounds;
  bounds.m_lower = 0.1;
  bounds.m_upper = -123456789012345.6;
  // Numbers are written with 15 significant digits, so 123456789012345.6 rounds to
  // 123456789012346. The bounds are separated by a semicolon with none at the end, unlike the
  // selection text.
  EXPECT_EQ(bounds.GetBoundsText(), "0.1;-123456789012346");
}

}  // namespace
}  // namespace zizuzoz
