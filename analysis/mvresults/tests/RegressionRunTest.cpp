// The regression run on a survey: its refusals, and its coefficients,
// deviations and probabilities against R's lm on the same rows, with the
// interviews without a target value fitted but left out of the fit.
#include <gtest/gtest.h>

#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/mvresults/RegressionRun.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/mvresults/tests/ResultTableChecks.h"

using namespace zizuzoz;

namespace {

// Runs a regression of N on N2 and N3 and checks it against an independent fit of the same
// answers. SetUp writes 60 seeded interviews, keeps what each one answered in m_answers and loads
// the study from the written file. The test rebuilds the fitting rows from m_answers, not from the
// run, so errors in reading, row selection or replacing missing values show up as well as errors
// in the fit.
class RegressionRun : public test::StudyTest {
 protected:
  void SetUp() override {
    test::StudyTest::SetUp();
    test::WriteMvSurvey(m_dir.File("survey.qes"), 12, 60, 0.5, m_answers);
    if (HasFatalFailure()) return;
    m_etude.m_databasePath = m_dir.File("survey.qes");
    // A fatal failure in SetUp keeps the test body from running, so the test can rely on a loaded
    // study.
    ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  }
  std::vector<test::SMvAnswer> m_answers;
  test::CMvEtude m_etude;
};

}  // namespace

TEST_F(RegressionRun, RefusalsAndTheFitAgainstLm) {
  CQuestionAna* n = m_etude.Find(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = m_etude.Find(test::kNumber2);
  CQuestionAna* n3 = m_etude.Find(test::kNumber3);
  ASSERT_TRUE(n && n2 && n3);
  std::string error;
  {
    // Nothing is set yet, and the message is about the question, not the columns: the target is
    // checked first. This run has its own scope so that its selections do not reach the one below.
    CRegressionRun run(m_etude);
    EXPECT_EQ(run.Message(run.Run(error)), "You have to select a question");
    run.m_target = n;
    run.m_active.AddQuestionItem(n2);
    EXPECT_EQ(run.Message(run.Run(error)), "You have to select at least 2 active columns...");
  }
  CRegressionRun run(m_etude);
  run.m_target = n;
  run.m_active.AddQuestionItem(n2);
  run.m_active.AddQuestionItem(n3);
  ASSERT_EQ(run.Run(error), ERegressionRun::kDone) << error;
  ASSERT_EQ(run.Tables().size(), 2u);
  const CTableau& c = *run.Tables()[0];
  const CTableau& r = *run.Tables()[1];
  EXPECT_EQ(c.m_title, "Coefficients");
  // One row for the constant and one for each active question.
  EXPECT_EQ(c.m_rows, 3);
  EXPECT_EQ(c.GetLineHeader(0, 0)->m_caption, "Constant");
  std::unique_ptr<CTableau> copy =
      test::ExpectCaptionsAskedOfTheRun(*run.Tables()[0], "Constant", c.GetColumnHeader(0, 1)->m_caption);
  ASSERT_TRUE(copy);
  test::ExpectCopyKeptItsCaptions(*copy, "Constant", c.GetColumnHeader(0, 1)->m_caption);
  EXPECT_EQ(r.m_title, "Results per interview");
  ASSERT_EQ(r.m_rows, 60);

  // The fitting rows: interviews with a target value, in order; N3's missing values by their mean there.
  std::vector<const test::SMvAnswer*> fit, rest;
  // The values are split by comparing with -888888, well above the -999999.99 that marks a missing
  // number, so no exact equality is needed. Both lists keep the interview order.
  for (const auto& a : m_answers) (a.number > -888888 ? fit : rest).push_back(&a);
  // Without at least one interview lacking N, the checks on unfitted rows would pass without
  // testing anything.
  ASSERT_FALSE(rest.empty());
  double sum = 0, count = 0;
  for (const auto* a : fit)
    if (a->n3 > -888888) sum += a->n3, count += 1;
  const double mean = sum / count;
  std::string input;
  for (const auto* a : fit)
    input += nuvtest::ExactText(a->number) + " " + nuvtest::ExactText(a->n2) + " " +
             nuvtest::ExactText(a->n3 > -888888 ? a->n3 : mean) + "\n";
  // The result table lists the fitting rows first and the others after them, hence the offset.
  // Without a target these rows have no value in columns 0 and 2, but column 1 is still computed
  // from the active questions.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const int row = static_cast<int>(fit.size() + i);
    EXPECT_EQ(r.GetValue(row, 0), -999999.99) << row;
    EXPECT_EQ(r.GetValue(row, 2), -999999.99) << row;
    EXPECT_GT(r.GetValue(row, 1), -888888) << row;
  }
  const std::string rscript = nuvtest::FindRscript();
  // Everything that can be checked without R comes before this point.
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::vector<double> out;
  // R's column 3, the t value, is left out and the probability becomes a percentage. The output is
  // three blocks of three: coefficients, deviations, probabilities, each in the order constant,
  // N2, N3.
  ASSERT_TRUE(nuvtest::RunOracle(rscript,
                                 "d <- matrix(scan(commandArgs(TRUE)[1], quiet = TRUE), ncol = 3, byrow = TRUE)\n"
                                 "s <- summary(lm(d[, 1] ~ d[, 2] + d[, 3]))$coefficients\n"
                                 "cat(format(c(s[, 1], s[, 2], s[, 4] * 100), digits = 17), sep = '\\n')\n",
                                 input, out, error))
      << error;
  ASSERT_EQ(out.size(), 9u);
  for (int k = 0; k < 3; ++k) {
    // The tolerance grows with the value and stays at 1e-8 near zero; the percentages below get a
    // fixed one.
    EXPECT_NEAR(c.GetValue(k, 0), out[static_cast<std::size_t>(k)], 1e-8 * (1 + std::fabs(out[static_cast<std::size_t>(k)])));
    EXPECT_NEAR(c.GetValue(k, 1), out[static_cast<std::size_t>(3 + k)], 1e-8 * (1 + out[static_cast<std::size_t>(3 + k)]));
    EXPECT_NEAR(c.GetValue(k, 2), out[static_cast<std::size_t>(6 + k)], 1e-6);
  }
}
