// The typology run on a survey: its refusals, its result tables, and its
// partition generated as a closed question that reads back.
#include <gtest/gtest.h>

#include "analysis/data/DBSources.h"
#include "analysis/mvresults/TypologyRun.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/mvresults/tests/ResultTableChecks.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/mvresults/DataMatrices.h"

using namespace zizuzoz;

namespace {

// Runs the typology on a seeded survey and follows its partition from the result tables into a
// stored question and back. SetUp writes 50 interviews and loads the study; each test then picks
// active items, sets the group count, calls Run and reads Tables and Partition. With kind 0 the
// tests add chosen responses of closed questions, with kind 1 whole numeric questions. A second
// Run on the same object replaces its results, so whatever must last is copied first.
class TypologyRun : public test::StudyTest {
 protected:
  void SetUp() override {
    test::StudyTest::SetUp();
    test::WriteMvSurvey(m_dir.File("survey.qes"), 6, 50, 0.7, m_answers);
    if (HasFatalFailure()) return;
    m_etude.m_databasePath = m_dir.File("survey.qes");
    ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  }
  // Builds new response objects owned by the returned list, which is handed over to the run. The
  // count must not exceed the question's number of responses.
  static Responses First(CQuestionAna& q, int count) {
    Responses r;
    for (int p = 0; p < count; ++p) r.push_back(std::make_unique<CModaliteAna>(q.ResponseAt(p)));
    return r;
  }
  std::vector<test::SMvAnswer> m_answers;
  test::CMvEtude m_etude;
};

}  // namespace

TEST_F(TypologyRun, RefusalsComeBeforeTheEngine) {
  CQuestionAna* s = m_etude.Find(nuvtest::SurveyIds::kSingle);
  CQuestionAna* n = m_etude.Find(nuvtest::SurveyIds::kNumber);
  ASSERT_TRUE(s && n);
  std::string error;
  const struct {
    const char* name;
    int kind;
    std::int32_t groups;
    // For a closed question each chosen response is a column, so 1 is too few and 3 is enough. The
    // two group-count cases pass 3 responses so that only the count can be refused.
    int responses;  // of S; -1: the numeric N alone
    ETypologyRun status;
    std::string message;
  } cases[] = {
      {"one group", 0, 1, 3, ETypologyRun::kGroupCount, "Please enter an integer between 2 and 30."},
      {"no group", 0, 0, 3, ETypologyRun::kGroupCount, "Please enter an integer between 2 and 30."},
      {"one active column", 0, 3, 1, ETypologyRun::kTooFewColumns, "You have to select at least 2 active columns..."},
      {"one numeric question", 1, 3, -1, ETypologyRun::kTooFewColumns,
       "You have to select at least 2 active columns..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh run for each case keeps one refusal from influencing the next.
    CTypologyRun run(m_etude, c.kind);
    run.m_groups = c.groups;
    if (c.responses < 0) run.m_active.AddQuestionItem(n);
    else run.m_active.AddItem(s, First(*s, c.responses));
    const ETypologyRun status = run.Run(error);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(run.Message(status, error), c.message);
    // A refused run must not look computed or offer tables.
    EXPECT_FALSE(run.Computed());
    EXPECT_TRUE(run.Tables().empty());
  }
}

TEST_F(TypologyRun, TablesAndTheGeneratedPartition) {
  CQuestionAna* s = m_etude.Find(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = m_etude.Find(test::kQuestionB);
  ASSERT_TRUE(s && b);
  CTypologyRun run(m_etude, 0);
  run.m_groups = 3;
  run.m_active.AddItem(s, First(*s, 3));
  run.m_active.AddItem(b, First(*b, 4));
  std::string error;
  ASSERT_EQ(run.Run(error), ETypologyRun::kDone) << error;
  // Two general tables, then one for each of the three groups.
  ASSERT_EQ(run.Tables().size(), 2u + 3u);
  const CTableau& groups = *run.Tables()[0];
  EXPECT_EQ(groups.m_title, "Group results");
  // Three groups and the total.
  EXPECT_EQ(groups.m_rows, 4);
  EXPECT_EQ(groups.m_columns, 4);
  double sizes = 0;
  for (int g = 0; g < 3; ++g) sizes += groups.GetValue(g, 0);
  // Every interview falls in exactly one group. The sizes are whole numbers, so exact comparison
  // of doubles holds.
  EXPECT_EQ(sizes, 50);
  const CTableau& byInterview = *run.Tables()[1];
  EXPECT_EQ(byInterview.m_title, "Results by interview");
  EXPECT_EQ(byInterview.m_rows, 50);
  EXPECT_EQ(run.Tables()[2]->m_title, "Group 1");
  // One row for each active response: 3 of S and 4 of B.
  EXPECT_EQ(run.Tables()[2]->m_rows, 7);
  // Captions asked of the run; a copy keeps them through the next run.
  std::unique_ptr<CTableau> copies[] = {
      test::ExpectCaptionsAskedOfTheRun(*run.Tables()[0], "Group 1", "Percentage"),
      test::ExpectCaptionsAskedOfTheRun(*run.Tables()[2], run.Tables()[2]->GetLineHeader(0, 0)->m_caption,
                                        run.Tables()[2]->GetColumnHeader(0, 1)->m_caption),
  };
  // These captions are held as strings because the run's own tables change with the next Run, and
  // the copy is compared with them afterwards.
  const std::string groupLine = copies[1] ? copies[1]->GetLineHeader(0, 0)->m_caption : "";
  const std::string groupColumn = copies[1] ? copies[1]->GetColumnHeader(0, 1)->m_caption : "";
  // An empty caption would make the later comparison prove nothing.
  EXPECT_FALSE(groupLine.empty());

  const std::vector<std::int32_t> partition = run.Partition();
  CVariableStore store(m_etude);
  SMessage failure;
  auto question = GeneratePartition(m_etude, store, "Typo", 3, partition, failure);
  ASSERT_TRUE(question) << failure;
  // A separate reader over the same database makes the check depend on what was stored, not on
  // what is still in memory.
  CDBReponses reader(m_etude, m_etude.m_databasePath, false);
  ASSERT_TRUE(reader.Open());
  CMatriceReponses read;
  ASSERT_TRUE(reader.ReadClosed(*question, read)) << reader.GetErrorText();
  for (int i = 0; i < 50; ++i) {
    // Groups count from 1 and response positions from 0, so group 3 reads back as position 2.
    EXPECT_EQ(read.GetAt(i, 0), partition[static_cast<std::size_t>(i)] - 1) << i;
    EXPECT_EQ(partition[static_cast<std::size_t>(i)], static_cast<std::int32_t>(byInterview.GetValue(i, 0)));
  }
  // The references groups and byInterview belong to the first result and are not read past this
  // point; only the copies are.
  run.m_groups = 2;
  ASSERT_EQ(run.Run(error), ETypologyRun::kDone) << error;
  // The new run's captions are its own: two groups and the total.
  EXPECT_EQ(run.Tables()[0]->m_rows, 3);
  EXPECT_EQ(run.Tables()[0]->GetLineHeader(0, 2)->m_caption, "Total");
  ASSERT_TRUE(copies[0] && copies[1]);
  test::ExpectCopyKeptItsCaptions(*copies[0], "Group 1", "Percentage");
  test::ExpectCopyKeptItsCaptions(*copies[1], groupLine, groupColumn);
  // The copy keeps the four rows of the three-group result, while the run's new table has three.
  EXPECT_EQ(copies[0]->m_rows, 4);
}

TEST_F(TypologyRun, NumericWithStability) {
  CQuestionAna* n2 = m_etude.Find(test::kNumber2);
  CQuestionAna* n3 = m_etude.Find(test::kNumber3);
  ASSERT_TRUE(n2 && n3);
  std::string error;
  double explained[2] = {};
  for (bool stability : {false, true}) {
    CTypologyRun run(m_etude, 1);
    run.m_groups = 4;
    // This flag is the only setting that differs between the two passes, so their explained shares
    // can be compared.
    run.m_stability = stability;
    run.m_number = 5;
    // Interviews with a missing N3 are left out.
    run.m_mode = kMissingDelete;
    run.m_active.AddQuestionItem(n2);
    run.m_active.AddQuestionItem(n3);
    ASSERT_EQ(run.Run(error), ETypologyRun::kDone) << error;
    int kept = 0;
    // N2 is answered in every interview, so N3 alone decides who is kept.
    for (const auto& a : m_answers) kept += a.n3 > -888888 ? 1 : 0;
    const CTableau& groups = *run.Tables()[0];
    double sizes = 0;
    for (int g = 0; g < 4; ++g) sizes += groups.GetValue(g, 0);
    EXPECT_EQ(sizes, kept);
    EXPECT_EQ(run.Tables()[1]->m_rows, kept);
    // Row 4 follows the four groups, so it holds the figure for the whole partition.
    explained[stability ? 1 : 0] = groups.GetValue(4, 3);
    // Left-out interviews are in no group.
    const auto partition = run.Partition();
    // The partition still has an entry for each interview of the survey, in survey order, whereas
    // the interview table lists only those kept. Entry i can therefore be matched with
    // m_answers[i].
    for (std::size_t i = 0; i < m_answers.size(); ++i)
      if (m_answers[i].n3 < -888888) {
        EXPECT_EQ(partition[i], 0) << i;
      }
  }
  // The best of six seeds explains at least as much as one run.
  EXPECT_GE(explained[1], explained[0] - 1e-9);
}
