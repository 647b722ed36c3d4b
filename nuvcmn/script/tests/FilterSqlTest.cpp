// Interview filters turned into SQL, and the compiled scripts a routing keeps.
#include <gtest/gtest.h>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/FilterSql.h"
#include "nuvcmn/script/PrecompiledScript.h"

namespace {

// S single (codes 1, 2, 3), M multiple, N numeric, O open in table 1;
// S2 single (codes 7, 8) in table 2; N2 numeric in table 3.
std::unique_ptr<CQuestionnaire> MakeQuestionnaire() {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  // Position follows the order of these calls, from 0: S 0, M 1, N 2, O 3, S2 4, N2 5. Tests below
  // compare m_question with those positions, while SQL column names come from the id (10 gives
  // Q10). Inserting a question in the middle therefore shifts the expected positions and leaves
  // the expected SQL alone.
  auto add = [&](int id, std::int16_t type, const char* shortcut, std::vector<int> codes, int table) {
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, type, shortcut);
    e->SetCodeQuestion(id);
    for (int c : codes) e->AddModalite(std::make_unique<CModalite>(c, "r" + std::to_string(c)));
    e->m_responseTable = static_cast<std::int16_t>(table);
    // Taken before the move, which leaves e empty. The questionnaire holds the question from then
    // on; the returned pointer is for setting further fields, as the call for M does.
    CQuestion* raw = e.get();
    q->AddQuestion(std::move(e));
    return raw;
  };
  add(10, nuv::kTypeClosed, "S", {1, 2, 3}, 1);
  add(11, nuv::kTypeClosed, "M", {1, 2}, 1)->m_multiple = true;
  add(12, nuv::kTypeNumeric, "N", {}, 1);
  add(13, nuv::kTypeOpen, "O", {}, 1);
  // Id 15 goes in before id 14, so id order and position order differ for these two, and mixing
  // the two numbers up would show.
  add(15, nuv::kTypeClosed, "S2", {7, 8}, 2);
  add(14, nuv::kTypeNumeric, "N2", {}, 3);
  return q;
}

// A fixed naming scheme, so that the expected SQL can be written out by hand: S, id 10 in table 1,
// becomes [R1].[Q10], and S2, id 15 in table 2, becomes [R2].[Q15]. kind is a plain member because
// tests switch the store between translations.
struct CLayout : IFilterSqlLayout {
  int kind = kSurveyFile;
  int GetSourceKind() const override { return kind; }
  std::string GetTableName(int n) const override { return "R" + std::to_string(n); }
  std::string GetKeyName(int) const override { return "Key"; }
  std::string GetQuestionTableName(const CQuestion& q) const override { return GetTableName(q.m_responseTable); }
  std::string GetFieldName(const CQuestion& q) const override { return "Q" + std::to_string(q.GetCodeQuestion()); }
  std::string GetSingleTableName() const override { return "Nuvra0042Data"; }
};

struct FilterSqlTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = MakeQuestionnaire();
  CLayout layout;

  // The SQL of a filter, "-" when it does not translate.
  std::string Sql(const std::string& filter) {
    CPrecompiledScript compiled;
    int code = 0, start = 0, length = 0;
    // The filter has to compile even where "-" is expected; otherwise a misspelt filter could pass
    // for one that the translator refuses. As an EXPECT it reports the failure and still lets the
    // translation run.
    EXPECT_TRUE(CFiltre::GetCompiledStackFromExpression(filter, compiled, *q, 0, true, true, code, start, length))
        << filter << " (error " << code << ")";
    std::string sql;
    return CFilterSql::TranslateFilterToSql(compiled, *q, layout, sql) ? sql : "-";
  }
};

// R1 takes part in every statement because the key is selected from it. "S2 = 8 And N2 > 0" reads
// only tables 2 and 3, yet both are joined to R1 on Key.
TEST_F(FilterSqlTest, ComparisonsJoinedByAndOrTranslate) {
  const std::string base = "Select [R1].[Key], ";
  // Columns are listed in sorted order, conditions in filter order: "S2 = 7 And S = 1" selects Q10
  // before Q15 but tests Q15 first. Has becomes equalities joined by "or", HasNone becomes <>
  // joined by "and", and a code the question lacks is dropped, so {1 ; 3 ; 99} leaves two tests.
  // Numbers keep 16 significant digits, which rounds 0.12345678901234567 to 0.1234567890123457.
  struct Case {
    const char* filter;
    std::string sql;
  } cases[] = {
      {"S = 2", base + "[R1].[Q10] FROM [R1] WHERE ([R1].[Q10] = 2)"},
      {"??S?? <> 3", base + "[R1].[Q10] FROM [R1] WHERE ([R1].[Q10] <> 3)"},
      {"S = 2 And N >= 12.5", base + "[R1].[Q10], [R1].[Q12] FROM [R1] WHERE ([R1].[Q10] = 2) and ([R1].[Q12] >= 12.5)"},
      {"S = 1 Or S = 3 Or N < 4",
       base + "[R1].[Q10], [R1].[Q12] FROM [R1] WHERE ([R1].[Q10] = 1) or ([R1].[Q10] = 3) or ([R1].[Q12] < 4)"},
      {"(S = 1 Or S = 3) And N < 4",
       base + "[R1].[Q10], [R1].[Q12] FROM [R1] WHERE (([R1].[Q10] = 1) or ([R1].[Q10] = 3)) and ([R1].[Q12] < 4)"},
      {"S Has {1 ; 3 ; 99}", base + "[R1].[Q10] FROM [R1] WHERE (([R1].[Q10] = 1) or ([R1].[Q10] = 3))"},
      {"S HasNone {1 ; 3}", base + "[R1].[Q10] FROM [R1] WHERE (([R1].[Q10] <> 1) and ([R1].[Q10] <> 3))"},
      {"S HasAll {2}", base + "[R1].[Q10] FROM [R1] WHERE (([R1].[Q10] = 2))"},
      {"S Has {99}", base + "[R1].[Q10] FROM [R1] WHERE ()"},
      {"^S^.Value = 2", base + "[R1].[Q10] FROM [R1] WHERE ([R1].[Q10] = 2)"},
      {"N = 0.12345678901234567", base + "[R1].[Q12] FROM [R1] WHERE ([R1].[Q12] = 0.1234567890123457)"},
      {"N <> -3", base + "[R1].[Q12] FROM [R1] WHERE ([R1].[Q12] <> -3)"},
      {"S2 = 8 And N2 > 0",
       base + "[R2].[Q15], [R3].[Q14] FROM [R3] INNER JOIN ([R2] INNER JOIN [R1] ON [R2].Key = [R1].Key) ON "
              "[R3].Key = [R1].Key WHERE ([R2].[Q15] = 8) and ([R3].[Q14] > 0)"},
      {"S2 = 7 And S = 1",
       base + "[R1].[Q10], [R2].[Q15] FROM [R2] INNER JOIN [R1] ON [R2].Key = [R1].Key WHERE ([R2].[Q15] = 7) and "
              "([R1].[Q10] = 1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sql(c.filter), c.sql) << c.filter;
}

// These filters are valid scripts, so a refusal has to come from the translator. Two sit close to
// accepted shapes: "S = 99" is refused although Has merely drops an unknown code, and a group
// after Or is refused although "(S = 1 Or S = 3) And N < 4" translates.
TEST_F(FilterSqlTest, OtherShapesDoNotTranslate) {
  const char* filters[] = {
      "M = 1",                       // multiple answers
      "O = \"abc\"",                 // open question
      "Not S = 1",                   // negation
      "Abs(N) > 1",                  // inside a function
      "S = 99",                      // not a response of the question
      "S In {1 ; 2}",                // no equality sense
      "N In {1 ; 2}",                // not a numeric comparison
      "N = Abs(1)",                  // value is not a number
      "S = 1 Or (S = 2 And N > 1)",  // nested group
      "$$S$$ = 1",                   // the value form of a question
      "S",                           // no comparison
      "2 = S",                       // the value first
  };
  for (const char* f : filters) EXPECT_EQ(Sql(f), "-") << f;
}

// In this store a row is picked by QuestionID and its value read from ClosedData or NumericData,
// so two questions can't be tested on one row. Or therefore becomes a UNION of selects, and the
// right side of And a select inside InterviewID IN( ).
TEST_F(FilterSqlTest, SingleTableStoresNestFromTheRight) {
  layout.kind = IFilterSqlLayout::kSingleTable;
  // Ends with an open parenthesis that the expected text has to close. In the last case the final
  // "))" closes first the inner WHERE, then the IN.
  const std::string sel = "Select [InterviewID] FROM Nuvra0042Data WHERE (";
  struct Case {
    const char* filter;
    std::string sql;
  } cases[] = {
      {"S = 2", sel + "(QuestionID = 10) AND (ClosedData = 2) )"},
      {"N > 1.5", sel + "(QuestionID = 12)  and  (NumericData > 1.5))"},
      {"S Has {1 ; 3}", sel + "(QuestionID = 10)  and  (ClosedData IN (1,3)))"},
      {"S HasNone {1 ; 99}", sel + "(QuestionID = 10)  and  (ClosedData NOT IN (1)))"},
      {"(S = 2 Or N > 1) And S2 <> 7",
       sel + "(QuestionID = 10) AND (ClosedData = 2) ) UNION " + sel + "(QuestionID = 12)  and  (NumericData > 1)) AND " +
           "InterviewID IN(" + sel + "(QuestionID = 15) AND (ClosedData <> 7) ))"},
  };
  // The comparison is exact, spacing included: a single closed comparison is written with "AND"
  // and a space before the last parenthesis, numeric and list conditions with a lower-case "and"
  // between double spaces.
  for (const Case& c : cases) EXPECT_EQ(Sql(c.filter), c.sql) << c.filter;
  EXPECT_EQ(Sql("M = 1"), "-");
}

// "S = 2" translates for both other kinds of store, so "-" here can only come from the kind.
TEST_F(FilterSqlTest, InvertedAndWebStoresNeverTranslate) {
  for (int kind : {IFilterSqlLayout::kInverted, IFilterSqlLayout::kWebInterviews}) {
    layout.kind = kind;
    EXPECT_EQ(Sql("S = 2"), "-") << kind;
  }
}

TEST_F(FilterSqlTest, QuestionResponseTokensNameAResponsePosition) {
  // Tokens of a question and one of its responses, as other compilers write them.
  CPrecompiledScript filter;
  CToken t;
  t.m_kind = kTokQuestionResponse;
  // Position 0 is S, whose three responses carry codes 1, 2 and 3. Positions in m_text count from
  // 1: "3" is the last response and gives code 3, while "4" names none.
  t.m_question = 0;
  t.m_text = "3";
  filter.m_tokens.push_back(t);
  std::set<std::string> tables, columns;
  std::string condition;
  // Both the reading position and a result: a translated condition leaves it just past its tokens,
  // here 1, and a refused one leaves it where it was.
  int p = 0;
  ASSERT_TRUE(CFilterSql::TranslateCondition(tables, columns, condition, filter, p, *q, layout, false));
  EXPECT_EQ(condition, "([R1].[Q10] = 3)");
  EXPECT_EQ(p, 1);
  EXPECT_EQ(tables, (std::set<std::string>{"R1"}));
  filter.m_tokens[0].m_text = "4";  // past the last response
  // Back to the only token, since the successful call above moved p past it.
  p = 0;
  EXPECT_FALSE(CFilterSql::TranslateCondition(tables, columns, condition, filter, p, *q, layout, false));
  EXPECT_EQ(p, 0);
}

TEST(FilterExpression, AFilterThatDoesNotCompileIsEmpty) {
  auto q = MakeQuestionnaire();
  CPrecompiledScript compiled;
  // Filled beforehand, so that the IsEmpty check shows that a failed compilation clears what the
  // script held, and not merely that nothing was added.
  compiled.m_tokens.resize(3);
  int code = 0, start = 0, length = 0;
  EXPECT_FALSE(CFiltre::GetCompiledStackFromExpression("S = ", compiled, *q, 0, true, true, code, start, length));
  EXPECT_TRUE(compiled.IsEmpty());
  EXPECT_NE(code, 0);
  EXPECT_FALSE(CFiltre::GetCompiledStackFromExpression("Unknown > 1", compiled, *q, -1, true, true, code, start, length));
  EXPECT_EQ(code, 4);
}

TEST(RoutingScripts, CompiledOnceAndAgainWhenEdited) {
  auto q = MakeQuestionnaire();
  CFiltre f;
  f.SetCodeQuestionDepart(10);
  f.SetTypeFiltre(CFiltre::kSpecifierValeur);
  f.m_conditionKind = 11;
  f.SetCondition("S = 2");
  f.SetValueIfTrue("N + 1");
  f.SetValueIfFalse("N +");
  std::shared_ptr<const CPrecompiledScript> first = f.GetConditionSafeCompiledStack(*q);
  ASSERT_FALSE(first->IsEmpty());
  // first keeps this script alive for the whole test, so its address can't be reused by a newly
  // compiled one; equal addresses therefore do mean the same script.
  const CToken* firstToken = &first->GetToken(0);
  EXPECT_EQ(firstToken, &f.GetConditionSafeCompiledStack(*q)->GetToken(0)) << "kept, not compiled again";
  EXPECT_FALSE(f.GetValueTrueSafeCompiledStack(*q)->IsEmpty());
  EXPECT_TRUE(f.GetValueFalseSafeCompiledStack(*q)->IsEmpty()) << "does not compile: refers to nothing";

  f.SetCondition("N > 3");
  EXPECT_EQ(f.GetConditionSafeCompiledStack(*q)->GetToken(0).m_question, 2);
  // No setter runs here, so the getter itself has to notice that the text differs from what it
  // last compiled.
  f.m_condition = "O = \"x\"";  // written directly, as editors do
  EXPECT_EQ(f.GetConditionSafeCompiledStack(*q)->GetToken(0).m_question, 3);

  CFiltre copy = f;
  copy.SetCondition("S2 = 7");
  EXPECT_EQ(copy.GetConditionSafeCompiledStack(*q)->GetToken(0).m_question, 4);
  EXPECT_EQ(f.GetConditionSafeCompiledStack(*q)->GetToken(0).m_question, 3) << "a copy has its own scripts";

  // It has no questions, so "S = 1" can't compile against it. Asking for q first makes sure a
  // usable script is already kept, which must not be handed out for the other questionnaire.
  auto other = std::make_unique<CQuestionnaire>();
  f.SetCondition("S = 1");
  EXPECT_FALSE(f.GetConditionSafeCompiledStack(*q)->IsEmpty());
  EXPECT_TRUE(f.GetConditionSafeCompiledStack(*other)->IsEmpty()) << "compiled for each questionnaire";
}

TEST(RoutingScripts, PreparerChecksTheScriptsTheRoutingUses) {
  auto q = MakeQuestionnaire();
  // The pairs differ in what the routing uses. "S = " fails with condition kind 11 but passes with
  // kind 10, and "N +" fails as a value of kSpecifierValeur but passes for kAllerA. An empty value
  // for the false case is accepted.
  struct Case {
    std::int16_t type;
    std::int16_t kind;
    const char* condition;
    const char* ifTrue;
    const char* ifFalse;
    bool ok;
  } cases[] = {
      {CFiltre::kSpecifierValeur, 11, "S = 1", "N + 1", "", true},
      {CFiltre::kSpecifierValeur, 11, "S = 1", "N + 1", "N +", false},
      {CFiltre::kSpecifierValeur, 10, "S = ", "1", "2", true},  // the condition is not a script here
      {CFiltre::kAllerA, 11, "S = ", "", "", false},
      {CFiltre::kAllerA, 12, "", "N +", "", true},                 // no value script for a jump
      {CFiltre::kScriptNuvra, 10, "", "S = {1}", "", true},       // read-write: may set answers
      {CFiltre::kScriptNuvra, 10, "", "CurrentKVC", "", true},
      {CFiltre::kSpecifierValeur, 10, "", "CurrentKVC", "", false},  // only the read-write script may
  };
  for (const Case& c : cases) {
    // A new routing for each case, so that no script kept from the previous one can affect the
    // answer.
    CFiltre f;
    f.SetCodeQuestionDepart(10);
    f.SetTypeFiltre(c.type);
    f.m_conditionKind = c.kind;
    f.SetCondition(c.condition);
    f.SetValueIfTrue(c.ifTrue);
    f.SetValueIfFalse(c.ifFalse);
    EXPECT_EQ(f.Preparer(*q), c.ok) << c.type << " " << c.condition << " " << c.ifTrue << " " << c.ifFalse;
  }
}

}  // namespace
