/*
 * Checks how opening a study turns a questionnaire tree into the flat lists of analysis questions
 * and levels. The fixtures fill the test study's questionnaire, interview keys, computed variables
 * and recodes; Open or Load then builds the lists from them, and the tests find entries by name or
 * position. Whatever a test adds must therefore be in place before that call. The later tests
 * cover computed variables and their stored profiles, and finally nesting that is too deep or
 * multiplies too far.
 */
#include <gtest/gtest.h>

#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Profil.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/tests/StudyFixture.h"
#include "platform/profile/AppProfile.h"

using namespace zizuzoz;
using namespace zizuzoz::test;
using namespace nuv;

namespace {

// Holds one questionnaire with a case for each rule of the expansion. SetUp only prepares the
// input; each test opens the study itself, so it can still add elements or change options first.
class StructureTest : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    BuildQuestionnaire(m_study.questionnaire);
    // Two interviews, with keys 1 and 2; GetInterviewCount returns 2 because of them.
    m_study.levelKeys[0] = {{1}, {2}};
    CQuestionCalculee score;
    score.m_code = 5;
    score.m_caption = "Score";
    score.m_kind = 3;
    CQuestionCalculee cross;
    cross.m_code = 7;
    cross.m_caption = "Cross";
    cross.m_kind = 1;
    cross.m_themes = "Low|High";
    cross.m_maxResponses = 1;
    m_study.computed = {score, cross};
    // The first recode is on Q1 and gives one entry. The second is on DQ, code 201, inside the
    // developed loop D, and gives three: one in the loop, one for Tea and one for Coffee.
    CTestRecodage grouped(&m_study);
    grouped.m_id = 1;
    grouped.m_questionCode = 2;
    grouped.m_label = "grouped";
    CTestRecodage regrouped(&m_study);
    regrouped.m_id = 2;
    regrouped.m_questionCode = 201;
    regrouped.m_label = "regrouped";
    m_study.recodes = {grouped, regrouped};
  }

  // Elements are added in reading order and the depth argument makes the tree: an element lies
  // inside the nearest earlier one with a smaller depth. E at depth 2 follows D at depth 1 and so
  // is a loop within D. Moving a line can change its parent.
  static void BuildQuestionnaire(CQuestionnaire& q) {
    AddLanguages(q);
    AddElement(q, 1, kElementChapter, kTypeUnknown, 1, "C1");
    CQuestion* q1 = AddElement(q, 2, kElementQuestion, kTypeClosed, 2, "Q1");
    AddResponse(*q1, 1, "Yes", "Oui");
    AddResponse(*q1, 2, "No", "Non");
    // Allowing "don't know" adds a response with code -1 after the listed ones, before the -2 that
    // closed questions get. Q1 becomes 1, 2, -1, -2.
    q1->m_allowDK = true;
    AddResponse(*AddElement(q, 3, kElementQuestion, kTypeClosed, 2, "NS"), 1, "n");
    // The argument is a position, not a code: C1 is 0, Q1 is 1 and NS is 2. An element inserted
    // earlier would move the flag to another question. With the flag off, NS makes no entry.
    q.GetAdrQuestion(2)->m_storageFlag = false;
    // A chapter hidden from analysis takes its content with it, so HQ is absent too, although its
    // own flag is untouched.
    AddElement(q, 4, kElementChapter, kTypeUnknown, 1, "HC")->m_visibleAnalysis = false;
    AddResponse(*AddElement(q, 5, kElementQuestion, kTypeClosed, 2, "HQ"), 1, "h");
    CQuestion* so = AddElement(q, 6, kElementQuestion, kTypeClosed, 1, "SO");
    for (int c = 1; c <= 5; ++c) AddResponse(*so, c, "R" + std::to_string(c));
    so->m_allowDK = true;
    so->m_semiOpen = true;
    // Three ways for a semi-open text to end up. 11 has no link and becomes a response of its own,
    // -11. 12 is linked to response 5 and is listed there as -12. 13 is linked to response 9,
    // which SO doesn't have, so it falls to the "other" response, code -3.
    struct {
      std::int32_t id;
      std::int16_t link;
      std::int32_t linked;
    } semiOpens[] = {{11, 0, 0}, {12, 1, 5}, {13, 1, 9}};
    for (const auto& s : semiOpens) {
      auto semi = std::make_unique<CSemiOpen>(s.id, "Other text " + std::to_string(s.id));
      semi->SetLocalisedShortCaption(kEnglish, "Other text " + std::to_string(s.id));
      semi->m_linkKind = s.link;
      semi->m_linkedResponseCode = s.linked;
      so->AddSemiOpen(std::move(semi));
    }
    AddElement(q, 7, kElementQuestion, kTypeNumeric, 1, "AGE");
    // Has the same name as a response of loop F below, to force a name clash when F is developed.
    AddResponse(*AddElement(q, 8, kElementQuestion, kTypeClosed, 1, "Apple"), 1, "x");
    CQuestion* l = AddElement(q, 100, kElementLoop, kLoopTable, 1, "L");
    // Becomes the response table of level L; the interview level has table 1.
    l->m_levelTable = 3;
    AddResponse(*l, 1, "A");
    AddResponse(*l, 2, "B");
    AddResponse(*AddElement(q, 101, kElementQuestion, kTypeClosed, 2, "LQ1"), 1, "y");
    AddElement(q, 102, kElementQuestion, kTypeOpen, 2, "LQ2");
    CQuestion* d = AddElement(q, 200, kElementLoop, kLoopTable, 1, "D");
    AddResponse(*d, 1, "Tea", "Thé");
    AddResponse(*d, 2, "Coffee", "Café");
    // A developed loop keeps its own entries and adds a copy of its content for each response,
    // here Tea and Coffee.
    d->m_developLevels = true;
    CQuestion* dq = AddElement(q, 201, kElementQuestion, kTypeClosed, 2, "DQ");
    // The loop's name between question marks stands for the current response. The copy for Tea
    // reads "About Tea" in English and "Sur Thé" in French, while the entry inside the loop keeps
    // the placeholder.
    dq->SetLocalisedLongCaption(kEnglish, "About ??D??");
    dq->SetLocalisedLongCaption(kFrench, "Sur ??D??");
    AddResponse(*dq, 1, "z");
    CQuestion* e = AddElement(q, 210, kElementLoop, kLoopTable, 2, "E");
    AddResponse(*e, 1, "Hot");
    AddResponse(*e, 2, "Cold");
    // Developed inside a developed loop, so the copies multiply: two questions times Tea or Coffee
    // times Hot or Cold make eight entries.
    e->m_developLevels = true;
    AddElement(q, 211, kElementQuestion, kTypeNumeric, 3, "EQ1");
    AddElement(q, 212, kElementQuestion, kTypeOpen, 3, "EQ2");
    CQuestion* f = AddElement(q, 300, kElementLoop, kLoopTable, 1, "F");
    AddResponse(*f, 1, "Apple");
    AddResponse(*f, 2, "Pear");
    // F holds a single question, so a copy is named after the response alone, as with "Pear".
    // "Apple" is already taken by question 8, so that copy is called "FQ (Apple)".
    f->m_developLevels = true;
    AddElement(q, 301, kElementQuestion, kTypeNumeric, 2, "FQ");
    CQuestion* g = AddElement(q, 400, kElementLoop, kLoopTable, 1, "G");
    // A linked loop shares the level of the loop it points to: G and GQ get level code 100 and no
    // level is added for G.
    g->m_levelLink = true;
    g->m_linkedLoopCode = 100;
    AddElement(q, 401, kElementQuestion, kTypeNumeric, 2, "GQ");
    // A table loop and its question merge into the one entry "T (P)", which has TQ as its source;
    // TQ isn't in the list by itself.
    AddElement(q, 500, kElementLoop, kLoopTable, 1, "T")->m_tableLoop = true;
    AddElement(q, 501, kElementQuestion, kTypeNumeric, 2, "TQ");
    // A counter loop has no responses. It becomes a numeric question from 0 to the maximum of 2,
    // and its developed copies are named "1" and "2".
    CQuestion* n = AddElement(q, 600, kElementLoop, kLoopCounter, 1, "N");
    n->m_maxResponses = 2;
    n->m_developLevels = true;
    AddElement(q, 601, kElementQuestion, kTypeNumeric, 2, "NQ");
  }

  // The codes keep list order, so the tests also fix where the negative codes stand.
  static std::vector<std::int32_t> Codes(const CQuestionAna& q) {
    std::vector<std::int32_t> codes;
    for (int i = 0; i < q.GetNbreModalite(); ++i) codes.push_back(q.GetModalite(i).GetCode());
    return codes;
  }
  // A missing name fails the test without stopping it; the shared empty question keeps the
  // returned reference valid.
  const CQuestionAna& Entry(const std::string& name) {
    const CQuestionAna* q = m_study.FindQuestionByName(name);
    EXPECT_NE(q, nullptr) << name;
    static CQuestionAna none;
    return q ? *q : none;
  }
};

// keys holds the loop responses fixed for a developed copy, outermost first; recode is 0 for an
// entry that isn't a recode.
struct Expected {
  std::string name;
  int depth;
  std::int32_t levelCode;
  std::vector<std::int32_t> keys;
  std::vector<std::int32_t> codes;
  std::int32_t recode = 0;
};

}  // namespace

TEST_F(StructureTest, QuestionnaireBecomesTheQuestionAndLevelLists) {
  ASSERT_EQ(m_study.Open(), 1) << m_study.GetErrorText();
  const std::vector<std::int32_t> closedLoop{1, 2, -2}, none{};
  // In list order. Fixing a loop response removes that loop from the entry's level: "EQ1 (Tea)
  // (Hot)" has keys 1 and 1 and belongs to the interviews, level 0, while "E (Tea)" has only D
  // fixed and keeps level 210. A recode follows directly after the entry it is made from, one step
  // deeper.
  const Expected expected[] = {
      {"C1", 1, 0, {}, none},
      {"Q1", 2, 0, {}, {1, 2, -1, -2}},
      {"grouped", 3, 0, {}, {1, 2}, 1},
      {"SO", 1, 0, {}, {1, 2, 3, 4, 5, -3, -11, -1, -2}},
      {"AGE", 1, 0, {}, none},
      {"Apple", 1, 0, {}, {1, -2}},
      {"L", 1, 100, {}, closedLoop},
      {"LQ1", 2, 100, {}, {1, -2}},
      {"LQ2", 2, 100, {}, none},
      {"D", 1, 200, {}, closedLoop},
      {"DQ", 2, 200, {}, {1, -2}},
      {"regrouped", 3, 200, {}, {1, 2}, 2},
      {"E", 2, 210, {}, closedLoop},
      {"EQ1", 3, 210, {}, none},
      {"EQ2", 3, 210, {}, none},
      {"DQ (Tea)", 2, 0, {1}, {1, -2}},
      {"DQ (Tea) regrouped", 3, 0, {1}, {1, 2}, 2},
      {"E (Tea)", 2, 210, {1}, closedLoop},
      {"EQ1 (Tea) (Hot)", 3, 0, {1, 1}, none},
      {"EQ2 (Tea) (Hot)", 3, 0, {1, 1}, none},
      {"EQ1 (Tea) (Cold)", 3, 0, {1, 2}, none},
      {"EQ2 (Tea) (Cold)", 3, 0, {1, 2}, none},
      {"DQ (Coffee)", 2, 0, {2}, {1, -2}},
      {"DQ (Coffee) regrouped", 3, 0, {2}, {1, 2}, 2},
      {"E (Coffee)", 2, 210, {2}, closedLoop},
      {"EQ1 (Coffee) (Hot)", 3, 0, {2, 1}, none},
      {"EQ2 (Coffee) (Hot)", 3, 0, {2, 1}, none},
      {"EQ1 (Coffee) (Cold)", 3, 0, {2, 2}, none},
      {"EQ2 (Coffee) (Cold)", 3, 0, {2, 2}, none},
      {"F", 1, 300, {}, closedLoop},
      {"FQ", 2, 300, {}, none},
      {"FQ (Apple)", 2, 0, {1}, none},
      {"Pear", 2, 0, {2}, none},
      {"G", 1, 100, {}, {-2}},
      {"GQ", 2, 100, {}, none},
      {"T (P)", 1, 0, {}, {-2}},
      {"N", 1, 600, {}, none},
      {"NQ", 2, 600, {}, none},
      {"1", 2, 0, {1}, none},
      {"2", 2, 0, {2}, none},
      {"Calculated question", 1, 0, {}, none},
      {"Score", 1, 0, {}, none},
      {"Cross", 1, 0, {}, {1, 2}},
  };
  std::vector<std::string> names;
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) names.push_back(m_study.GetQuestionAt(i)->GetShortcut());
  std::vector<std::string> expectedNames;
  for (const Expected& e : expected) expectedNames.push_back(e.name);
  // Must stop the test on a difference, because the loop below indexes the expected table by the
  // study's own question count.
  ASSERT_EQ(names, expectedNames);
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
    const CQuestionAna& q = *m_study.GetQuestionAt(i);
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(q.GetLevel(), e.depth);
    EXPECT_EQ(q.m_levelCode, e.levelCode);
    EXPECT_EQ(q.GetValues(), e.keys);
    EXPECT_EQ(Codes(q), e.codes);
    EXPECT_EQ(q.m_regroupingCode, e.recode);
  }

  // Only loops with a level of their own are listed. G shares that of L, T was merged into a
  // profile, and developed copies reuse the existing levels.
  struct Level {
    std::string name;
    int depth;
    std::int32_t code;
  } levels[] = {{"Interviews", 0, 0}, {"L", 1, 100}, {"D", 1, 200}, {"E", 2, 210}, {"F", 1, 300}, {"N", 1, 600}};
  ASSERT_EQ(m_study.GetNiveauCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m_study.GetNiveau(i).GetShortcut(), levels[i].name);
    EXPECT_EQ(m_study.GetNiveau(i).GetLevel(), levels[i].depth);
    EXPECT_EQ(m_study.GetNiveau(i).GetCodeQuestion(), levels[i].code);
  }
  EXPECT_EQ(m_study.GetNiveau(0).m_responseTable, 1);
  EXPECT_EQ(m_study.GetNiveau(1).m_responseTable, 3);
  EXPECT_EQ(m_study.GetInterviewCount(), 2);
  EXPECT_EQ(m_study.m_idCounter, 7);
}

TEST_F(StructureTest, EntriesCarryTheirKindsCaptionsAndValues) {
  ASSERT_EQ(m_study.Open(), 1) << m_study.GetErrorText();
  const CQuestionAna& q1 = Entry("Q1");
  EXPECT_EQ(q1.GetModalite(0).GetLocalisedShortCaption(kEnglish), "Yes");
  EXPECT_EQ(q1.GetModalite(0).GetLocalisedShortCaption(kFrench), "Oui");
  EXPECT_EQ(q1.GetModalite(2).GetLocalisedShortCaption(kEnglish), "Don't know");
  EXPECT_EQ(q1.GetModalite(2).GetLocalisedShortCaption(kFrench), "Non réponse");
  EXPECT_EQ(q1.GetModalite(3).GetLocalisedShortCaption(kFrench), "Non interrogé");
  // The "not asked" response, code -2, starts unticked, unlike a newly made response.
  EXPECT_FALSE(q1.ResponseAt(3).m_ticked);
  EXPECT_EQ(q1.ResponseAt(0).GetEtude(), &m_study);

  const CQuestionAna& tea = Entry("DQ (Tea)");
  EXPECT_EQ(tea.GetLocalisedLongCaption(kEnglish), "About Tea");
  EXPECT_EQ(tea.GetLocalisedLongCaption(kFrench), "Sur Thé");
  EXPECT_EQ(Entry("DQ").GetLocalisedLongCaption(kEnglish), "About ??D??");

  const CQuestionAna& so = Entry("SO");
  // Position 5 is the "other" response, -3, right after the five listed ones; position 6 is the
  // unlinked semi-open, -11.
  EXPECT_EQ(so.GetModalite(5).GetLocalisedShortCaption(kFrench), "Autre (préciser)");
  EXPECT_EQ(so.GetModalite(6).GetLocalisedShortCaption(kEnglish), "Other text 11");
  EXPECT_EQ(so.ResponseAt(4).m_semiOpenCodes, std::vector<std::int32_t>{-12});
  EXPECT_EQ(so.ResponseAt(5).m_semiOpenCodes, std::vector<std::int32_t>{-13});

  // The profile made from T and TQ has a question type of its own and still counts as a loop
  // entry.
  const CQuestionAna& profile = Entry("T (P)");
  EXPECT_EQ(profile.GetTypeQuestion(), 8);
  EXPECT_TRUE(profile.IsProbability());
  EXPECT_TRUE(profile.m_loopFlag);
  ASSERT_NE(profile.GetSourceQuestion(), nullptr);
  EXPECT_EQ(profile.GetSourceQuestion()->GetShortcut(), "TQ");
  EXPECT_EQ(Entry("L").GetTypeElement(), kElementQuestion);
  EXPECT_EQ(Entry("L").GetTypeQuestion(), kTypeClosed);
  EXPECT_TRUE(Entry("L").m_loopFlag);
  const CQuestionAna& counter = Entry("N");
  EXPECT_EQ(counter.GetTypeQuestion(), kTypeNumeric);
  EXPECT_EQ(counter.m_minimum, 0);
  EXPECT_EQ(counter.m_maximum, 2);
  EXPECT_EQ(Entry("grouped").GetRecodage()->m_id, 1);
  // The responses come from CTestRecodage::PrepareDerived, not from Q1's Yes and No.
  EXPECT_EQ(Entry("grouped").GetModalite(1).GetLocalisedShortCaption(kEnglish), "High");
  // Computed variables use their code negated, which keeps them apart from questionnaire codes;
  // -100000 is the heading entry above them.
  EXPECT_EQ(Entry("Cross").GetCodeQuestion(), -7);
  EXPECT_NE(Entry("Cross").GetQuestionCalculee(), nullptr);
  EXPECT_EQ(Entry("Calculated question").GetCodeQuestion(), -100000);
  EXPECT_EQ(m_study.FindQuestionByName("HQ"), nullptr);
  EXPECT_EQ(m_study.FindQuestionByName("NS"), nullptr);
  EXPECT_EQ(m_study.FindQuestionByName("TQ"), nullptr);
  EXPECT_EQ(m_study.GetQuestionnaireLanguage(), static_cast<std::int32_t>(kEnglish));
  EXPECT_EQ(m_study.GetCurrentLanguage(), static_cast<std::int32_t>(kEnglish));
}

TEST_F(StructureTest, GroupedSemiOpensMakeNoResponsesOfTheirOwn) {
  // Set before Open, which builds the responses. The unlinked semi-open 11 then has no response
  // -11 and joins 13 under "other", while 12 stays with response 5 because its link is valid.
  platform::profile::WriteProfileInt("Options", "GroupSemiOpens", 1);
  ASSERT_EQ(m_study.Open(), 1) << m_study.GetErrorText();
  const CQuestionAna& so = Entry("SO");
  EXPECT_EQ(Codes(so), (std::vector<std::int32_t>{1, 2, 3, 4, 5, -3, -1, -2}));
  EXPECT_EQ(so.ResponseAt(4).m_semiOpenCodes, std::vector<std::int32_t>{-12});
  EXPECT_EQ(so.ResponseAt(5).m_semiOpenCodes, (std::vector<std::int32_t>{-11, -13}));
}

// The value of such a response is read from its caption: "2.5" gives 2.5, and "four" isn't a
// number and gives kNotSet. The added -2 response gets kNotAsked.
TEST_F(StructureTest, ANumericClosedQuestionGetsItsValues) {
  CQuestion* q = AddElement(m_study.questionnaire, 900, kElementQuestion, kTypeClosedNumbers, 1, "NUM");
  AddResponse(*q, 1, "2.5");
  AddResponse(*q, 2, "four");
  ASSERT_EQ(m_study.Open(), 1) << m_study.GetErrorText();
  const CQuestionAna& num = Entry("NUM");
  ASSERT_EQ(Codes(num), (std::vector<std::int32_t>{1, 2, -2}));
  EXPECT_EQ(num.GetModalite(0).GetValue(), 2.5);
  EXPECT_EQ(num.GetModalite(1).GetValue(), kNotSet);
  EXPECT_EQ(num.GetModalite(2).GetValue(), kNotAsked);
}

TEST_F(StructureTest, DerivedEntriesFindTheirSource) {
  ASSERT_EQ(m_study.Open(), 1) << m_study.GetErrorText();
  CQuestionAna* grouped = m_study.FindQuestionByName("grouped");
  EXPECT_EQ(m_study.FindParentQuestion(grouped), m_study.FindQuestionByName("Q1"));
  EXPECT_EQ(m_study.FindSourceQuestion(grouped), m_study.FindQuestionByName("Q1"));
  EXPECT_EQ(m_study.FindParentQuestion(m_study.FindQuestionByName("Q1")), nullptr);  // the chapter's code differs
  std::int32_t code = 0, recode = 0;
  std::string keys;
  // An entry is identified by question code, fixed loop responses and recode. Each fixed response
  // is written followed by a semicolon, so Coffee, code 2, gives "2;". Decoding the three parts
  // must lead back to the same entry.
  CEtude::EncodeQuestionKeys(m_study.FindQuestionByName("DQ (Coffee) regrouped"), code, keys, recode);
  EXPECT_EQ(code, 201);
  EXPECT_EQ(keys, "2;");
  EXPECT_EQ(recode, 2);
  EXPECT_EQ(m_study.DecodeQuestionKeys(code, keys, recode), m_study.FindQuestionByName("DQ (Coffee) regrouped"));
  // The last argument is the recode to leave out of the comparison; 0 leaves out none, so the
  // existing "grouped" on question 2 clashes.
  EXPECT_TRUE(m_study.RecodeNameClashes("grouped", 2, 0));
  EXPECT_FALSE(m_study.RecodeNameClashes("grouped", 2, 1));  // its own entry
  CMatriceReponses m(1);
  // The first argument is a position in the question list: 4 is AGE and 1 is Q1, as in the
  // expected table above.
  EXPECT_FALSE(m_study.ReadVariableClosed(4, 0, m));  // AGE is not closed
  CVecteur v;
  EXPECT_FALSE(m_study.ReadVariableNumeric(1, 0, v));  // Q1 is not numeric
}

TEST_F(StructureTest, ComputedVariablesBuildTheirQuestions) {
  // BuildQuestion is called before Open here, so the study has no language yet and gets one by
  // hand.
  m_study.m_languages.push_back(std::make_unique<CLanguage>(kEnglish));
  m_study.m_currentLanguage = kEnglish;
  struct Case {
    std::int16_t kind;
    std::string expression, themes;
    std::int16_t type;
    std::vector<std::int32_t> codes;
  } cases[] = {
      {3, "A + 1", "", kTypeNumeric, {}},
      {4, "10|20", "Ten|Twenty", kTypeClosed, {10, 20, -2}},
      {4, "10", "Ten|Twenty", kTypeClosed, {-2}},
      {6, "", "Tea@3|bad|Milk@x|Sugar@9", kTypeClosed, {3, 9}},
      {10, "", "North|South", kTypeClosed, {1, 2, -1}},
      {12, "6", "a|b|c", kTypeClosed, {1, 2, 3}},
      {12, "1", "", kTypeDate, {}},
      {12, "2", "", kTypeDate, {}},
      {12, "9", "a|b", CQuestionAna(nullptr).GetTypeQuestion(), {}},
      {9, "", "x|y", kTypeClosed, {1, 2}},
  };
  for (const Case& c : cases) {
    CQuestionCalculee d;
    d.m_code = 4;
    d.m_caption = "V";
    d.m_kind = c.kind;
    d.m_expression = c.expression;
    d.m_themes = c.themes;
    d.m_maxResponses = 2;
    d.m_responseTable = 3;
    std::unique_ptr<CQuestionAna> q = d.BuildQuestion(m_study);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(q->m_responseTable, 3);
    EXPECT_EQ(q->GetCodeQuestion(), -4);
    EXPECT_EQ(q->GetShortcut(), "V");
    EXPECT_EQ(q->GetTypeQuestion(), c.type);
    EXPECT_EQ(Codes(*q), c.codes);
    ASSERT_NE(q->GetQuestionCalculee(), nullptr);
    // Of the kinds in this table, 6 and 9 are the ones that can't be recoded.
    EXPECT_EQ(q->CanBeRecoded(), c.kind != 6 && c.kind != 9);
  }
  // A question filtered by a sub-population takes its source's responses.
  ASSERT_EQ(m_study.Open(), 1) << m_study.GetErrorText();
  CQuestionCalculee filtered;
  filtered.m_code = 9;
  filtered.m_kind = 13;
  filtered.m_maxResponses = 1;
  // The source is named by code, loop keys and recode, the same three parts EncodeQuestionKeys
  // produces; here that is Q1 itself, outside any loop.
  filtered.m_keys1 = {2, "", 0};
  std::unique_ptr<CQuestionAna> q = filtered.BuildQuestion(m_study);
  // The responses depend on the source question, so they are filled in by this separate call once
  // the study is open. The result is Q1's four codes and one further -2.
  q->GetQuestionCalculee()->PrepareResponses(*q);
  EXPECT_EQ(Codes(*q), (std::vector<std::int32_t>{1, 2, -1, -2, -2}));
  EXPECT_EQ(q->GetQuestionCalculee()->m_question1, m_study.FindQuestionByName("Q1"));
}

// Kinds 8 and 11 keep a profile in "Expression": read when the study binds
// them (the text emptied), written back through GetDefinitionText; a
// question the study does not have drops out, other kinds keep their text.
TEST_F(StructureTest, ProfileVariablesReadAndWriteTheirProfile) {
  struct Case {
    std::int16_t kind;
    std::string stored, written;
    std::vector<std::string> questions;
  } cases[] = {
      {8, "2@@0@2:1:0:0:0;|", "2@@0@2:1:0:0:0;|", {"Q1"}},
      {8,
       "2@@0@1:0:0:0:0;2:0:0:0:0;|77@@0@1:0:0:0:0;|6@@0@3:0:0:0:0;|",
       "2@@0@1:0:0:0:0;2:0:0:0:0;|6@@0@3:0:0:0:0;|",
       {"Q1", "SO"}},
      {11, "2@@0|6@@0|", "2@@0|6@@0|", {"Q1", "SO"}},
      {11, "2@@0|garbage|", "2@@0|", {"Q1"}},
      {11, "", "", {}},
      {3, "A + 1", "A + 1", {}},
  };
  // The codes make the names P20, P21 and so on. The second loop starts again at 20 and must run
  // through the cases in the same order to find them.
  std::int32_t code = 20;
  for (const Case& c : cases) {
    CQuestionCalculee d;
    d.m_code = code++;
    d.m_caption = "P" + std::to_string(d.m_code);
    d.m_kind = c.kind;
    d.m_expression = c.stored;
    d.m_themes = "a|b";
    d.m_maxResponses = 1;
    // Not read yet: the stored text is what would be written.
    EXPECT_EQ(d.GetDefinitionText(m_study), c.stored);
    m_study.computed.push_back(d);
  }
  ASSERT_EQ(m_study.Open(), 1) << m_study.GetErrorText();
  code = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    CQuestionAna* q = m_study.FindQuestionByName("P" + std::to_string(code++));
    ASSERT_NE(q, nullptr);
    const CQuestionCalculee* d = q->GetQuestionCalculee();
    ASSERT_NE(d, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < d->GetProfile().GetCount(); ++i)
      names.push_back(d->GetProfile().GetItemQuestionAt(i)->GetShortcut());
    EXPECT_EQ(names, c.questions);
    // Holds for the empty kind 11 text as well: it counts as having a profile even though the
    // profile has no items.
    EXPECT_EQ(d->m_expression.empty(), d->HasProfile());
    EXPECT_EQ(d->GetDefinitionText(m_study), c.written);
    // A copy owns its own profile; binding again keeps it.
    CQuestionCalculee copy(*d);
    // The copy's text was already emptied by the first binding, so binding again must not rebuild
    // the profile from it, or the items would be lost.
    copy.Bind(m_study);
    EXPECT_EQ(copy.GetDefinitionText(m_study), c.written);
  }
  // SetProfile replaces what was stored.
  CQuestionCalculee d;
  // This variable was never bound, so its text is still waiting to be read; SetProfile has to win
  // over it.
  d.m_kind = 8;
  d.m_expression = "2@@0@1:0:0:0:0;|";
  CProfil profile;
  profile.AddQuestionItem(m_study.FindQuestionByName("SO"));
  d.SetProfile(profile);
  // Clearing the original shows that the variable holds its own copy.
  profile.Clear();
  EXPECT_EQ(d.GetProfile().GetCount(), 1);
  // The same profile is written in the shorter form of kind 11, without the response items.
  d.m_kind = 11;
  EXPECT_EQ(d.GetDefinitionText(m_study), "6@@0|");
}

namespace {

// Starts from languages and one interview only, so the nest each test adds is all there is. The
// tests check both the refusal and its message.
class HostileStructureTest : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    AddLanguages(m_study.questionnaire);
    m_study.levelKeys[0] = {{1}};
  }
  // Loops inside one another, each with two responses, developed or not.
  void NestedLoops(int depth, bool developed) {
    // Each loop lies one depth below the one before, with codes from 1001 up, and Q, code 999,
    // lies in the innermost. Developed, every loop doubles the copies of Q: depth 3 would give 8.
    for (int d = 1; d <= depth; ++d) {
      CQuestion* loop = AddElement(m_study.questionnaire, 1000 + d, kElementLoop, kLoopTable,
                                   static_cast<std::int16_t>(d), "L" + std::to_string(d));
      AddResponse(*loop, 1, "a");
      AddResponse(*loop, 2, "b");
      loop->m_developLevels = developed;
    }
    AddElement(m_study.questionnaire, 999, kElementQuestion, kTypeNumeric, static_cast<std::int16_t>(depth + 1), "Q");
  }
};

}  // namespace

TEST_F(HostileStructureTest, LoopsNestedTooDeepAreRefused) {
  // A nest exactly at the limit must still load. It gives one level per loop plus the interview
  // level, hence the + 1.
  NestedLoops(CSourceQuestionnaire::kMaxLoopDepth, false);
  ASSERT_TRUE(m_study.Load()) << m_study.GetErrorText();
  EXPECT_EQ(m_study.GetNiveauCount(), CSourceQuestionnaire::kMaxLoopDepth + 1);
  // The same study is loaded again, so the first nest has to go; clearing means the languages must
  // be added anew.
  m_study.questionnaire.Clear();
  AddLanguages(m_study.questionnaire);
  NestedLoops(3000, false);
  EXPECT_FALSE(m_study.Load());
  EXPECT_NE(m_study.GetErrorText().find("nests loops more than 64 deep"), std::string::npos) << m_study.GetErrorText();
}

TEST_F(HostileStructureTest, DevelopedLoopsThatMultiplyBeyondTheLimitAreRefused) {
  // 2^40 copies of Q if it went on.
  m_study.entryLimit = 5000;
  NestedLoops(40, true);
  EXPECT_FALSE(m_study.Load());
  EXPECT_NE(m_study.GetErrorText().find("more than 5000 analysis questions"), std::string::npos)
      << m_study.GetErrorText();
}
