// The classification run on a survey: its refusals, a closed, a numeric and
// a typology-started run cut into classes with their descriptions.
#include <gtest/gtest.h>

#include <numeric>

#include "analysis/mvresults/ClassificationRun.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/mvresults/tests/ResultTableChecks.h"
#include "analysis/study/ModaliteAna.h"

using namespace zizuzoz;

namespace {

// Each test gets a freshly written survey of 40 interviews, loaded into a study of its own.
class ClassificationRun : public test::StudyTest {
 protected:
  void SetUp() override {
    test::StudyTest::SetUp();
    test::WriteMvSurvey(m_dir.File("survey.qes"), 14, 40, 0.6, m_answers);
    // A fatal assertion inside WriteMvSurvey only leaves that function, so it is checked here
    // before the load could run on an incomplete survey.
    if (HasFatalFailure()) return;
    m_etude.m_databasePath = m_dir.File("survey.qes");
    ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  }
  // Makes new response objects for the item to own, so the question keeps its own; count must not
  // exceed the number of responses the question has.
  static Responses First(CQuestionAna& q, int count) {
    Responses r;
    for (int p = 0; p < count; ++p) r.push_back(std::make_unique<CModaliteAna>(q.ResponseAt(p)));
    return r;
  }
  std::vector<test::SMvAnswer> m_answers;
  test::CMvEtude m_etude;
};

}  // namespace

// Each run falls short in one respect: two interviews where three are needed, one chosen response
// where two are needed, and one numeric question where two columns are needed.
TEST_F(ClassificationRun, Refusals) {
  CQuestionAna* s = m_etude.Find(nuvtest::SurveyIds::kSingle);
  CQuestionAna* n2 = m_etude.Find(test::kNumber2);
  ASSERT_TRUE(s && n2);
  std::string error;
  CClassificationRun few(m_etude, 2);
  few.m_active.AddItem(s, First(*s, 3));
  few.m_activeInterviews = {0, 1};
  EXPECT_EQ(few.Message(few.Run(error), error), "You have to select at least three interviews...");
  CClassificationRun one(m_etude, 2);
  one.m_active.AddItem(s, First(*s, 1));
  EXPECT_EQ(one.Message(one.Run(error), error), "You have to select at least 2 actives items...");
  CClassificationRun numeric(m_etude, 3);
  numeric.m_active.AddQuestionItem(n2);
  EXPECT_EQ(numeric.Message(numeric.Run(error), error), "You have to select at least 2 active columns...");
}

TEST_F(ClassificationRun, ClosedNumericAndTypologyStart) {
  CQuestionAna* s = m_etude.Find(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = m_etude.Find(test::kQuestionB);
  CQuestionAna* n2 = m_etude.Find(test::kNumber2);
  CQuestionAna* n3 = m_etude.Find(test::kNumber3);
  ASSERT_TRUE(s && b && n2 && n3);
  struct Case {
    const char* name;
    int kind;
    bool typology;
  };
  for (const Case& c : {Case{"closed", 2, false}, Case{"numeric", 3, false}, Case{"typology start", 3, true}}) {
    SCOPED_TRACE(c.name);
    CClassificationRun run(m_etude, c.kind);
    if (c.kind == 2) {
      run.m_active.AddItem(s, First(*s, 3));
      run.m_active.AddItem(b, First(*b, 4));
    } else {
      run.m_active.AddQuestionItem(n2);
      run.m_active.AddQuestionItem(n3);
    }
    run.m_useTypology = c.typology;
    // Set in all three cases but felt only with the typology start, where the tree is built on 8
    // groups instead of the 40 interviews.
    run.m_startGroups = 8;
    std::string error;
    ASSERT_EQ(run.Run(error), EClassificationRun::kDone) << error;
    const std::int32_t elements = run.Records().elements;
    EXPECT_EQ(elements, c.typology ? 8 : 40);
    // Only its address matters: the tree has to carry the pointer given to Cut.
    int owner = 0;
    ASSERT_TRUE(run.Cut(3, std::min(elements, 6), &owner));
    ASSERT_TRUE(run.Tree());
    // The root counts interviews, not elements, so it is 40 even when the tree starts from 8
    // groups.
    EXPECT_EQ(run.Tree()->Root()->m_count, 40);
    EXPECT_EQ(run.Tree()->GetClassCount(), 3);
    EXPECT_EQ(run.Tree()->m_owner, &owner);
    ASSERT_EQ(run.Tables().size(), 3u);
    EXPECT_EQ(run.Tables()[0]->m_title, "Group 1");
    // Class counts sum to every interview; the description has a line per column.
    int total = 0;
    for (int i = 0; i < 3; ++i) total += run.Tree()->GetClass(i)->m_count;
    EXPECT_EQ(total, 40);
    // Closed items give a line per chosen response, 3 + 4 = 7; numeric ones give a line per
    // question, 2.
    EXPECT_EQ(run.Tables()[0]->m_rows, c.kind == 2 ? 7 : 2);
    const std::string line0 = run.Tables()[0]->GetLineHeader(0, 0)->m_caption;
    const std::string column1 = run.Tables()[0]->GetColumnHeader(0, 1)->m_caption;
    EXPECT_FALSE(line0.empty());
    EXPECT_FALSE(column1.empty());
    std::unique_ptr<CTableau> copy = test::ExpectCaptionsAskedOfTheRun(*run.Tables()[0], line0, column1);
    if (c.typology) {
      for (const auto& node : run.Tree()->Nodes())
        if (node->m_mergeIndex == -1) {
          EXPECT_EQ(node->m_height, run.Records().startShare);
        }
    }
    // A single class is refused. The second valid cut then has to leave the earlier copy's
    // captions alone, which is why the copy is checked last.
    EXPECT_FALSE(run.Cut(1, 4, &owner));
    ASSERT_TRUE(run.Cut(2, std::min(elements, 6), &owner));
    ASSERT_TRUE(copy);
    test::ExpectCopyKeptItsCaptions(*copy, line0, column1);
  }
}
