/*
 * Checks the behaviour of an opened study against a small questionnaire held in memory: opening
 * and its failures, question lookups and key texts, lists of choices, interview names, cached
 * data, sub-populations and weightings. SetUp fills the members that the study's database sources
 * read, and a test then calls Open, which builds the question entries from them. Settings and read
 * errors must be in place before Open, while answers can be set later because they are read on
 * demand. Expected indices, codes and counts come straight from the SetUp data, so a change there
 * moves the numbers in many tests.
 */
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/tests/StudyFixture.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

#include <gtest/gtest.h>

using namespace zizuzoz;
using namespace zizuzoz::test;
using namespace nuv;

namespace {

// The entries come out in questionnaire order: index 0 is Q12, 1 is NAME and 2 is the numeric
// question named "Q12:3". The questions under D are developed by its responses, so DQ exists as
// "DQ (X)" and "DQ (Y)" besides the plain DQ.
class EtudeTest : public StudyTest {
 protected:
  void SetUp() override {
    // The base set-up must run first: it prepares the profile and string tables that the study's
    // settings and captions rely on.
    StudyTest::SetUp();
    CQuestionnaire& q = m_study.questionnaire;
    AddLanguages(q);
    CQuestion* q12 = AddElement(q, 12, kElementQuestion, kTypeClosed, 1, "Q12");
    AddResponse(*q12, 1, "One");
    AddResponse(*q12, 2, "Two");
    q12->m_multiple = true;
    AddElement(q, 13, kElementQuestion, kTypeOpen, 1, "NAME");
    // The name looks like question Q12 followed by the suffix 3. The lookup test needs this
    // collision to show which reading wins.
    AddElement(q, 14, kElementQuestion, kTypeNumeric, 1, "Q12:3");
    CQuestion* d = AddElement(q, 20, kElementLoop, kLoopTable, 1, "D");
    AddResponse(*d, 3, "X");
    AddResponse(*d, 12, "Y");
    // Without this flag the loop would not give its questions one entry per response, and names
    // such as "DQ (Y)" would not be found.
    d->m_developLevels = true;
    AddResponse(*AddElement(q, 21, kElementQuestion, kTypeClosed, 2, "DQ"), 1, "a");
    AddElement(q, 22, kElementQuestion, kTypeDate, 2, "DD");
    m_study.levelKeys[0] = {{1}, {2}, {3}};
    // Each loop key is an interview number and then a response code of D: interview 1 has X,
    // interview 2 has X and Y, interview 3 has neither.
    m_study.levelKeys[1] = {{1, 3}, {2, 3}, {2, 12}};
  }
  CQuestionAna* Q(const std::string& name) { return m_study.FindQuestionByName(name); }
};

}  // namespace

// Open reports failure as 0 and keeps the reason in GetErrorText. The failed attempt counts no
// interviews, and the same object loads normally once the keys can be read.
TEST_F(EtudeTest, AStudyWhoseInterviewKeysCannotBeReadDoesNotOpen) {
  m_study.levelErrors[0] = "Cannot read the table NUV Reponse1";
  EXPECT_EQ(m_study.Open(), 0);
  EXPECT_EQ(m_study.GetErrorText(), "Cannot read the table NUV Reponse1");
  EXPECT_FALSE(m_study.Load());
  EXPECT_EQ(m_study.GetInterviewCount(), 0);
  m_study.levelErrors.clear();
  EXPECT_TRUE(m_study.Load());
  EXPECT_EQ(m_study.GetInterviewCount(), 3);
}

// The study shows nothing itself: the window that opened it says why.
TEST_F(EtudeTest, AFailedQuestionnaireGivesTheWrappersReason) {
  m_study.questionnaireFails = true;
  // The prompter's history may already hold entries, so the check compares its size before and
  // after instead of expecting it to be empty.
  const std::size_t shown = nuvtest::Prompter().History().size();
  EXPECT_EQ(m_study.Open(), 0);
  EXPECT_EQ(nuvtest::Prompter().History().size(), shown);
  EXPECT_EQ(m_study.GetErrorText(), "Cannot open the survey database");
}

// The profile must be written before Open, which reads it. Choices are treated the other way
// round: whatever the study held is replaced by the defaults.
TEST_F(EtudeTest, OpenCopiesTheOptionsAndResetsTheChoices) {
  namespace pp = platform::profile;
  pp::WriteProfileInt("Options", "UseCompletedOnly", 1);
  pp::WriteProfileInt("Options", "CheckInversion", 0);
  pp::WriteProfileInt("Options", "TotalType", 1);
  // Weight limits are stored as whole percentages and divided by 100: 20 becomes 0.2 and 800
  // becomes 8.0. Accuracy is taken as it is.
  pp::WriteProfileInt("Weighting", "MinWeight", 20);
  pp::WriteProfileInt("Weighting", "MaxWeight", 800);
  pp::WriteProfileInt("Weighting", "Accuracy", 12);
  pp::WriteProfileInt("Options", "CaptionType", 0);
  pp::WriteProfileString("Options", "SignificanceThreshold1", "1.5");
  // A value other than the default, so that the -1 expected after Open proves a reset and not just
  // an untouched member.
  m_study.m_subPopulation = 4;
  ASSERT_EQ(m_study.Open(), 1);
  EXPECT_TRUE(m_study.m_completedOnly);
  EXPECT_FALSE(m_study.m_checkInversion);
  EXPECT_EQ(m_study.m_totalType, 1);
  EXPECT_DOUBLE_EQ(m_study.m_minWeight, 0.2);
  EXPECT_DOUBLE_EQ(m_study.m_maxWeight, 8.0);
  EXPECT_EQ(m_study.m_accuracy, 12);
  EXPECT_EQ(m_study.m_subPopulation, -1);
  EXPECT_EQ(m_study.m_subPopulationName, "All interviews");
  EXPECT_EQ(m_study.m_weightingName, "No Weighting");
  ASSERT_NE(m_study.GetTotalModalite(0), nullptr);
  EXPECT_EQ(m_study.GetTotalModalite(1)->GetCode(), -4);
  EXPECT_TRUE(m_study.GetTotalModalite(1)->m_bold);
  EXPECT_EQ(m_study.GetTotalModalite(0)->GetLocalisedShortCaption(kFrench), "Total");
  ASSERT_NE(m_study.m_closedCache, nullptr);
  EXPECT_EQ(m_study.m_closedCache->GetSlotCount(), 5);
  EXPECT_EQ(m_study.m_weightCache->GetSlotCount(), 6);
  // The start-up settings are copied by start-up only.
  EXPECT_EQ(m_study.m_captionType, 2);
  // Until this call m_captionType keeps 2 although the profile says 0. The first threshold is
  // parsed from the text "1.5"; the third threshold and the significance type were not written, so
  // they show their defaults.
  m_study.CopyStartupSettings();
  EXPECT_EQ(m_study.m_captionType, 0);
  EXPECT_EQ(m_study.m_threshold1, 1.5);
  EXPECT_EQ(m_study.m_threshold3, 2.576);
  EXPECT_EQ(m_study.m_significanceType, 0);
}

// A question is stored as its code, its loop keys as text with ";" after each key, and its
// regrouping code. Decoding must lead back to the same entry.
TEST_F(EtudeTest, QuestionKeysEncodeAndDecode) {
  ASSERT_EQ(m_study.Open(), 1);
  std::int32_t code = 0, recode = 0;
  // Starts non-empty so that the empty result below shows the output is overwritten, not appended
  // to.
  std::string keys = "x";
  CEtude::EncodeQuestionKeys(Q("Q12"), code, keys, recode);
  EXPECT_EQ(code, 12);
  EXPECT_EQ(keys, "");
  CEtude::EncodeQuestionKeys(Q("DQ (Y)"), code, keys, recode);
  EXPECT_EQ(keys, "12;");
  // No question is written as code 0, and code 0 decodes to null, so an absent question survives
  // the round trip too.
  CEtude::EncodeQuestionKeys(nullptr, code, keys, recode);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(m_study.DecodeQuestionKeys(0, "", 0), nullptr);
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
    CQuestionAna* q = m_study.GetQuestionAt(i);
    CEtude::EncodeQuestionKeys(q, code, keys, recode);
    CQuestionAna* found = m_study.DecodeQuestionKeys(code, keys, recode);
    ASSERT_NE(found, nullptr) << q->GetShortcut();
    EXPECT_EQ(found->GetCodeQuestion(), code);
    // The code alone is not enough to compare: the entries developed from DQ all have code 21 and
    // differ only by their key values.
    EXPECT_EQ(found->GetValues(), q->GetValues());
  }
  // The last separator is optional, so "3" reads like "3;". Two keys match nothing, since DQ lies
  // under a single loop.
  EXPECT_EQ(m_study.DecodeQuestionKeys(21, "3", 0), Q("DQ (X)"));
  EXPECT_EQ(m_study.DecodeQuestionKeys(21, "3;12;", 0), nullptr);
}

TEST_F(EtudeTest, LookupsByNameAndTree) {
  ASSERT_EQ(m_study.Open(), 1);
  int index = -1;
  EXPECT_TRUE(m_study.FindQuestionIndexByName("NAME", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(m_study.FindQuestionIndexByName("name", index));
  // Names are compared with case. A failed search leaves the number of questions in the index, so
  // the index must not be used without checking the result.
  EXPECT_EQ(index, m_study.GetQuestionCount());
  long suffix = 0;
  // The part before the colon is tried first: Q12 exists, so the result is that question with
  // suffix 3, although another question bears the whole name. A name without a suffix gives -1.
  ASSERT_TRUE(m_study.ResolveVariable("Q12:3", index, suffix));
  EXPECT_EQ(m_study.GetQuestionAt(index)->GetShortcut(), "Q12");
  EXPECT_EQ(suffix, 3);
  ASSERT_TRUE(m_study.ResolveVariable("NAME", index, suffix));
  EXPECT_EQ(suffix, -1);
  // Without a question Q12, the whole text is the name.
  m_study.GetQuestionAt(0)->SetShortcut("Q12b");
  ASSERT_TRUE(m_study.ResolveVariable("Q12:3", index, suffix));
  EXPECT_EQ(m_study.GetQuestionAt(index)->GetShortcut(), "Q12:3");
  EXPECT_EQ(suffix, -1);

  EXPECT_TRUE(m_study.QuestionNameExists("D"));
  // The question passed in is left out of the comparison, so it may keep its own name, while the
  // same name is refused to another question.
  EXPECT_FALSE(m_study.QuestionNameTaken("D", Q("D")));
  EXPECT_TRUE(m_study.QuestionNameTaken("D", Q("DQ")));
  int dq = 0;
  m_study.FindQuestionIndex(Q("DQ"), dq);
  // The parent is found by position and depth: the loop D stands just before its first question.
  // An entry at the top has no parent and gives -1.
  EXPECT_EQ(m_study.GetParentQuestionIndex(dq), dq - 1);
  EXPECT_EQ(m_study.GetParentQuestionIndex(0), -1);
  EXPECT_EQ(m_study.FindParentQuestion(Q("DQ")), nullptr);  // the loop has another code
  EXPECT_EQ(m_study.FindSourceQuestion(Q("DQ")), nullptr);

  // Both start at -1, which is none of the expected results, so the checks show that the call
  // writes them.
  int kind = -1, list = -1;
  m_study.GetQuestionKind(0, kind, list);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(list, 1);
  int dd = 0;
  m_study.FindQuestionIndex(Q("DD"), dd);
  m_study.GetQuestionKind(dd, kind, list);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(list, 0);
  EXPECT_TRUE(m_study.IsVariableClosed(0));
  EXPECT_TRUE(m_study.IsVariableNumeric(2));
  // Three, although SetUp adds only two responses: the study counts one further entry, as the
  // response list of Q12 also does.
  EXPECT_EQ(m_study.GetVariableResponseCount(0), 3);
}

// A new name is checked against the entries it would create, and the entries of the regrouping
// being edited do not count as clashes.
TEST_F(EtudeTest, RecodeNamesClashWithOtherEntriesOnly) {
  ASSERT_EQ(m_study.Open(), 1);
  EXPECT_TRUE(m_study.RecodeNameClashes("NAME", 12, 0));
  EXPECT_FALSE(m_study.RecodeNameClashes("Fresh", 12, 0));
  // A derived entry of a question with keys is named after it.
  EXPECT_FALSE(m_study.RecodeNameClashes("G", 21, 0));
  CQuestionAna* dx = Q("DQ (X)");
  auto derived = std::make_unique<CQuestionAna>(*dx);
  // For question 21 with key X, the regrouping name "G" leads to the entry name "DQ (X) G", which
  // is why a clash on "G" is found below.
  derived->SetShortcut("DQ (X) G");
  derived->m_regroupingCode = 5;
  m_study.m_questions.push_back(std::move(derived));
  EXPECT_TRUE(m_study.RecodeNameClashes("G", 21, 0));
  // The derived entry carries regrouping code 5, so regrouping 5 may keep its name, while code 0
  // clashes with it.
  EXPECT_FALSE(m_study.RecodeNameClashes("G", 21, 5));
}

TEST_F(EtudeTest, CalculationListsAndRememberedChoices) {
  std::vector<std::unique_ptr<CCalcul>> list;
  m_study.GetCountCalculations(list);
  ASSERT_EQ(list.size(), 8u);
  std::vector<std::int32_t> codes;
  for (const auto& c : list) codes.push_back(c->m_code);
  // The order is the display order, not the numeric one: code 4 comes before code 3. Code that
  // needs a given calculation must look for its code, not its position.
  EXPECT_EQ(codes, (std::vector<std::int32_t>{0, 1, 2, 4, 3, 5, 6, 7}));
  list.clear();
  m_study.GetCountCalculationsShort(list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[2]->m_caption, "Weighting coefficient");
  EXPECT_EQ(list[3]->m_caption, "Mention rate");
  EXPECT_EQ(list[4]->m_code, 9);
  list.clear();
  m_study.GetDefaultCalculations(list);
  EXPECT_EQ(list.size(), 7u);
  EXPECT_EQ(list[5]->m_code, 6);
  list.clear();
  m_study.GetStatisticsCalculations(list);
  EXPECT_EQ(list.size(), 14u);
  list.clear();
  m_study.GetCrossStatisticsCalculations(list);
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list[10]->m_caption, "Significance");

  std::vector<std::unique_ptr<CCalcul>> chosen;
  // The caption is empty on purpose: a remembered choice is matched by code. Code 2 is then the
  // only one still selected, with its bold style, and code 0 loses its selection.
  chosen.push_back(std::make_unique<CCalcul>("", 2, true));
  chosen.back()->m_bold = 1;
  m_study.RememberCountCalculations(chosen);
  list.clear();
  m_study.GetCountCalculations(list);
  EXPECT_EQ(list[0]->m_selected, 0);
  EXPECT_EQ(list[2]->m_selected, 1);
  EXPECT_EQ(list[2]->m_bold, 1);
  // Remembering an empty list is a real choice and clears every selection; it does not bring back
  // the defaults.
  m_study.RememberCrossCalculations({});
  list.clear();
  m_study.GetDefaultCalculations(list);
  for (const auto& c : list) EXPECT_EQ(c->m_selected, 0);
}

// Lines are matched to responses by code. A response without a line loses its tick, and one with a
// line takes over its style.
TEST_F(EtudeTest, RememberedResponseChoicesAndTheTotals) {
  ASSERT_EQ(m_study.Open(), 1);
  CQuestionAna& q = *Q("Q12");
  std::vector<std::unique_ptr<CLigne>> lines;
  lines.push_back(std::make_unique<CLigne>("two"));
  lines.back()->m_code = 2;
  lines.back()->m_italic = 1;
  m_study.RememberResponseChoices(q, lines, 1);
  EXPECT_FALSE(q.ResponseAt(0).m_ticked);
  EXPECT_TRUE(q.ResponseAt(1).m_ticked);
  EXPECT_TRUE(q.ResponseAt(1).m_italic);
  EXPECT_TRUE(m_study.GetTotalModalite(0)->m_ticked);  // which 1 without a total line
  EXPECT_TRUE(m_study.GetTotalModalite(1)->m_ticked);
  m_study.RememberResponseChoices(q, lines, 0);
  // Without a total line, argument 0 unticks the first total, whereas argument 1 above left both
  // totals ticked.
  EXPECT_FALSE(m_study.GetTotalModalite(0)->m_ticked);
  lines.push_back(std::make_unique<CLigne>("total"));
  // Code -4 is the code of the second total. Its style is replaced as a whole: underline comes on,
  // and the bold set by Open goes off because the line has none.
  lines.back()->m_code = -4;
  lines.back()->m_underline = 1;
  m_study.RememberResponseChoices(q, lines, 1);
  EXPECT_TRUE(m_study.GetTotalModalite(1)->m_underline);
  EXPECT_FALSE(m_study.GetTotalModalite(1)->m_bold);
  CQuestionAna stranger(&m_study);
  m_study.RememberResponseChoices(stranger, {}, 0);  // not in the list: nothing
}

TEST_F(EtudeTest, InterviewNamesReadOrGenerated) {
  ASSERT_EQ(m_study.Open(), 1);
  m_study.LoadInterviewNames();
  ASSERT_EQ(m_study.GetInterviewNameCount(), 3);
  // Generated names count from 1, so index 2 gives "Intvw 3".
  EXPECT_EQ(m_study.GetInterviewName(2), "Intvw 3");
  m_study.openAnswers["NAME"] = {"Ann", "Bob", "Cy"};
  m_study.m_interviewNameQuestion = Q("NAME");
  m_study.LoadInterviewNames();  // built already
  EXPECT_EQ(m_study.GetInterviewName(0), "Intvw 1");
  // Choosing another name question does not rebuild the names by itself; only a refresh drops the
  // built list and reads the answers.
  m_study.RefreshInterviewNames();
  EXPECT_EQ(m_study.GetInterviewName(1), "Bob");
  m_study.m_interviewNameQuestion = Q("Q12");  // unreadable as text
  m_study.RefreshInterviewNames();
  // When the answers cannot be read as text, the generated names return, so no name from the
  // previous question remains.
  EXPECT_EQ(m_study.GetInterviewName(1), "Intvw 2");
}

TEST_F(EtudeTest, ResponseCountsAndCacheInvalidation) {
  ASSERT_EQ(m_study.Open(), 1);
  CQuestionAna& q = *Q("Q12");
  CMatriceReponses answers(2);
  // Rows are interviews and cells are zero-based response indices. Index 0 occurs once, 1 twice
  // and 2 once, giving the counts 1, 2 and 1 below; the -5 cells add to no count.
  for (auto [a, b] : {std::pair<std::int16_t, std::int16_t>{0, 1}, {1, -5}, {2, -5}}) {
    std::int32_t r = answers.AddRow();
    answers.SetAt(r, 0, a);
    answers.SetAt(r, 1, b);
  }
  m_study.closedAnswers["Q12"] = answers;
  std::vector<std::unique_ptr<CModaliteAna>> list;
  q.BuildResponseList(list, true);
  EXPECT_TRUE(q.m_countsLoaded);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->m_count, 1);
  EXPECT_EQ(list[1]->m_count, 2);
  EXPECT_EQ(list[2]->m_count, 1);
  m_study.m_closedCache->Add(&q, new CMatriceReponses(answers));
  // Drops what was cached for the question, so the next user reads the answers again.
  m_study.InvalidateQuestionData(&q);
  CMatriceReponses* cached = nullptr;
  EXPECT_FALSE(m_study.m_closedCache->Lookup(&q, cached));
}

TEST_F(EtudeTest, SubPopulationsLoadOnceAndStoreDropsTheirWeights) {
  ASSERT_EQ(m_study.Open(), 1);
  CChampEtude men;
  men.m_code = 3;
  men.m_name = "Men";
  // The condition names its question in stored form: code 21, key 12, no regrouping. The study
  // turns this into the entry "DQ (Y)" when it loads the sub-population.
  men.m_conditions[0].m_keys = {21, "12;", 0};
  m_study.subPopulations = {men};
  std::vector<std::unique_ptr<CIdName>> names;
  m_study.GetSubPopulationNames(names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0]->m_name, "Men");
  // Emptying the source shows that later lookups use the study's own list and do not read the
  // database again.
  m_study.subPopulations.clear();  // loaded once
  CChampEtude found;
  ASSERT_TRUE(m_study.FindSubPopulation(3, found));
  EXPECT_EQ(found.m_name, "Men");
  EXPECT_EQ(found.m_conditions[0].m_question, Q("DQ (Y)"));
  EXPECT_FALSE(m_study.FindSubPopulation(4, found));

  auto* weights = new CVecteurPoids(3);
  m_study.m_weightCache->Add(0, 3, -1, weights);
  m_study.m_weightCache->Release(0, 3, -1, weights);
  men.m_name = "Males";
  // Weights computed for the old definition of sub-population 3 no longer hold, so storing it must
  // remove them from the cache. The same code replaces the entry in the list, while the new code 8
  // adds one.
  m_study.StoreSubPopulation(men);
  CVecteurPoids* cached = nullptr;
  EXPECT_FALSE(m_study.m_weightCache->Lookup(0, 3, -1, cached));
  ASSERT_EQ(m_study.m_subPopulations.size(), 1u);
  EXPECT_EQ(m_study.m_subPopulations[0]->m_name, "Males");
  men.m_code = 8;
  m_study.StoreSubPopulation(men);
  EXPECT_EQ(m_study.m_subPopulations.size(), 2u);
  m_study.RemoveSubPopulation(3);
  EXPECT_EQ(m_study.m_subPopulations.size(), 1u);

  CRedressement w;
  w.m_code = 2;
  w.m_name = "By age";
  m_study.StoreWeighting(w);
  EXPECT_EQ(m_study.m_weightings.size(), 1u);
  EXPECT_FALSE(m_study.LoadWeightings());  // the test database holds none
  m_study.RemoveWeighting(2);
  EXPECT_TRUE(m_study.m_weightings.empty());
}

TEST_F(EtudeTest, TheLibraryPathComesFromTheSharedSettingsFile) {
  EXPECT_EQ(m_study.GetLibraryPath(), "");
  // An empty setting is read again at every call.
  ASSERT_TRUE(platform::profile::WritePrivateProfileString("Bibliotheque", "Chemin", "/srv/lib.mdb", "Nuvra.ini"));
  EXPECT_EQ(platform::profile::PrivateProfilePath("Nuvra.ini"), m_dir.Path() + "Nuvra.ini");
  EXPECT_EQ(m_study.GetLibraryPath(), "/srv/lib.mdb");
  ASSERT_TRUE(platform::profile::WritePrivateProfileString("Bibliotheque", "Chemin", "/other.mdb", "Nuvra.ini"));
  EXPECT_EQ(m_study.GetLibraryPath(), "/srv/lib.mdb");  // cached once found
  // Section and key names are compared without case. The file already holds the new path, so the
  // old one returned just above comes from the study's own copy.
  EXPECT_EQ(platform::profile::GetPrivateProfileString("bibliotheque", "CHEMIN", "", "Nuvra.ini"), "/other.mdb");
  EXPECT_EQ(platform::profile::GetPrivateProfileString("Bibliotheque", "Other", "d", "Nuvra.ini"), "d");
}

TEST_F(EtudeTest, NewIdsFollowTheLastComputedVariable) {
  m_study.m_idCounter = 7;
  // The counter is raised before it is returned: after 7 the first new id is 8.
  EXPECT_EQ(m_study.NewId(), 8);
  EXPECT_EQ(m_study.NewId(), 9);
}

TEST_F(EtudeTest, AFoundWeightingRebuildsItsTargetTree) {
  ASSERT_EQ(m_study.Open(), 1);
  CRedressement stored;
  stored.m_code = 4;
  stored.m_name = "Tree";
  // The root, Q12 with its three targets (a fourth ignored), a node without
  // question below it, a node of an open question (dropped), a node too deep
  // (dropped), a short piece, an unknown reference, and DQ (Y) by its keys.
  stored.m_definition =
      "12@@0~0@@0|0|0|#12@@0|1|2|40,5@59.5@7@8@#0@@0|2|1|#13@@0|1|0|#12@@0|4|0|1@#x|1#x|1|0|#21@12;@0|1|3|100@#";
  m_study.StoreWeighting(stored);
  CRedressement found;
  ASSERT_TRUE(m_study.FindWeighting(4, found));
  EXPECT_EQ(found.m_question, Q("Q12"));
  ASSERT_EQ(found.m_root.m_children.size(), 2u);
  const CNoeudRedressement& first = found.m_root.m_children[0];
  EXPECT_EQ(first.m_question, Q("Q12"));
  EXPECT_EQ(first.m_kind, 2);
  // Comma and point both serve as decimal sign, so "40,5" reads as 40.5. Q12 has three response
  // entries, so the fourth target, 8, is left out.
  EXPECT_EQ(first.m_targets, (std::vector<double>{40.5, 59.5, 7}));
  ASSERT_EQ(first.m_children.size(), 1u);
  // A node with question code 0 stays in the tree without a question, unlike a node whose
  // reference cannot be understood, which is dropped.
  EXPECT_EQ(first.m_children[0].m_question, nullptr);
  EXPECT_EQ(found.m_root.m_children[1].m_question, Q("DQ (Y)"));
  EXPECT_EQ(found.m_root.m_children[1].m_targets, std::vector<double>{100});
}
