// Both script languages over the study itself: names, kinds and answers as
// the study's response source gives them.
#include <gtest/gtest.h>

#include "analysis/study/QuestionAna.h"
#include "analysis/study/tests/StudyFixture.h"
#include "analysis/variables/ConditionScript.h"
#include "analysis/variables/EtudeScriptStudy.h"
#include "analysis/variables/Expression.h"

namespace zizuzoz {
namespace {

using namespace nuv;

class EtudeScriptStudyTest : public test::StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    CQuestionnaire& q = m_study.questionnaire;
    AddLanguages(q);
    CQuestion* sex = test::AddElement(q, 1, kElementQuestion, kTypeClosed, 1, "SEXE");
    test::AddResponse(*sex, 1, "Man");
    test::AddResponse(*sex, 2, "Woman");
    CQuestion* bues = test::AddElement(q, 2, kElementQuestion, kTypeClosed, 1, "BUES");
    for (int r = 1; r <= 3; ++r) test::AddResponse(*bues, r, "B" + std::to_string(r));
    bues->m_multiple = true;
    test::AddElement(q, 3, kElementQuestion, kTypeOpen, 1, "NAME");
    test::AddElement(q, 4, kElementQuestion, kTypeDate, 1, "WHEN");
    m_study.levelKeys[0] = {{1}, {2}, {3}};
    CMatriceReponses s(1);
    s.SetRowCount(3);
    s.SetAt(0, 0, 1), s.SetAt(1, 0, 0), s.SetAt(2, 0, 1);
    m_study.closedAnswers["SEXE"] = s;
    CMatriceReponses b(2);
    b.SetRowCount(3);
    b.SetAt(0, 0, 0), b.SetAt(0, 1, 2), b.SetAt(2, 0, 1);
    m_study.closedAnswers["BUES"] = b;
    ASSERT_TRUE(m_study.Load());
  }
};

TEST_F(EtudeScriptStudyTest, KindsAndAnswersComeFromTheStudy) {
  CEtudeScriptStudy study(m_study);
  int sex = -1, bues = -1, name = -1, when = -1;
  ASSERT_TRUE(study.FindQuestion("SEXE", sex) && study.FindQuestion("BUES", bues));
  ASSERT_TRUE(study.FindQuestion("NAME", name) && study.FindQuestion("WHEN", when));
  EXPECT_FALSE(study.FindQuestion("sexe", sex));
  EXPECT_TRUE(study.IsClosed(sex) && !study.IsMultiple(sex) && study.IsMultiple(bues));
  EXPECT_EQ(study.GetResponseCount(bues), m_study.GetVariableResponseCount(bues));
  EXPECT_EQ(study.GetScriptType(name).valueType, kScriptText);
  EXPECT_EQ(study.GetScriptType(when).valueType, kScriptDate);
  EXPECT_TRUE(study.GetScriptType(bues).set);

  SScriptError error;
  std::vector<std::string> results;
  ASSERT_TRUE(CompileAndRunScript("??SEXE?? = 2 AND {1} IN ??BUES??", error, study, results))
      << error.code;
  EXPECT_EQ(results, (std::vector<std::string>{"1", "0", "0"}));

  std::vector<double> values;
  SExpressionError expressionError;
  ASSERT_TRUE(ComputeExpressionValues("IF ??SEXE?? = 2 THEN SIZE(??BUES??) ELSE NR ENDIF", study,
                                      values, expressionError));
  EXPECT_EQ(values, (std::vector<double>{2, -999999.99, 1}));
}

}  // namespace
}  // namespace zizuzoz
