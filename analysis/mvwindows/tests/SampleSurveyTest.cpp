// The bundled coffee survey, its interviews walked by the interview engine:
// a multiple correspondence analysis from the French program's menu, against
// FactoMineR's MCA of the same answers read by Python's sqlite3.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "analysis/app/AnalysisCommands.h"
#include "analysis/dialogs/CountDlgs.h"
#include "analysis/dialogs/tests/CoffeeFixture.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/tests/MvDialogDrivers.h"
#include "platform/ui/Commands.h"

using namespace zizuzoz;

namespace {

class SampleMultivariate : public CoffeeSample {
 protected:
  CQuestionAna* Named(const std::string& name) {
    for (int i = 0; i < m_app->GetQuestionCount(); ++i)
      if (m_app->GetQuestionAt(i)->GetShortcut() == name) return m_app->GetQuestionAt(i);
    return nullptr;
  }
};

}  // namespace

// Sex, region, sugar and milk (the last two asked of coffee drinkers only):
// every code an interview holds, "not asked" included, is a column; the
// eigenvalues and the number of non-zero ones are FactoMineR's.
TEST_F(SampleMultivariate, CorrespondenceOfFourQuestionsAgreesWithFactoMineR) {
  std::vector<CQuestionAna*> questions;
  for (const char* name : {"SEXE", "REGION", "SUCRE", "LAIT"}) {
    questions.push_back(Named(name));
    ASSERT_TRUE(questions.back()) << name;
  }
  platform::ui::SendCommand(Frame(), kDisjunctiveCommand);
  nuvtest::PumpRounds();
  CAnalyseFactorielleView* view = nullptr;
  for (wxDocument* d : m_app->GetDocTemplate(CAnalyseApp::kFactorialTemplate)->GetOpenDocuments())
    if (wxView* v = d->GetFirstView()) view = dynamic_cast<CAnalyseFactorielleView*>(v->GetFrame());
  ASSERT_TRUE(view);
  test::ChooseClosed(questions);
  Click(*view, CAnalyseFactorielleView::kSelection);
  ASSERT_EQ(view->Run().m_active.GetCount(), 4);
  test::Answer(CSelectAxisCountDlg::IDD, [](nuvtest::CDialogUser& user) {
    test::Retype(user, CSelectAxisCountDlg::IDC_COUNT, "3");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(view->Run().Computed());

  // The four codes of every interview, a missing one as -99.
  std::string fields;
  for (const CQuestionAna* q : questions) fields += (fields.empty() ? "" : ", ") + ("COALESCE(" + Field(*q) + ", -99)");
  const std::vector<double> codes = Python("SELECT " + fields + " FROM [NUV Reponse1]");
  ASSERT_EQ(codes.size(), 4u * static_cast<std::size_t>(m_interviews));
  std::set<double> lack;
  for (std::size_t i = 3; i < codes.size(); i += 4) lack.insert(codes[i]);
  EXPECT_GT(lack.size(), 2u);  // milk: its answers and at least one kind of no answer

  std::string input = std::to_string(m_interviews) + " 4\n";
  for (std::size_t i = 0; i < codes.size(); ++i) input += nuvtest::ExactText(codes[i]) + (i % 4 == 3 ? "\n" : " ");
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript (r-cran-factominer)");
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(
      rscript,
      "suppressPackageStartupMessages(library(FactoMineR))\n"
      "l <- readLines(commandArgs(TRUE)[1]); h <- as.integer(strsplit(trimws(l[1]), ' +')[[1]])\n"
      "x <- matrix(scan(text = l[-1], quiet = TRUE), nrow = h[1], byrow = TRUE)\n"
      "d <- as.data.frame(lapply(as.data.frame(x), function(v) factor(paste0('c', v))))\n"
      "r <- MCA(d, ncp = 3, graph = FALSE)\n"
      "cat(format(c(sum(r$eig[, 1] > 1e-12), r$eig[1:3, 1]), digits = 17), '\\n')\n",
      input, out, error))
      << error;
  ASSERT_EQ(out.size(), 4u);
  // Sugar and milk go unasked of the same interviews: their two "not asked"
  // columns are one, and the axes are the non-zero eigenvalues (FactoMineR
  // lists one more, of 1e-30).
  EXPECT_EQ(view->Run().AxisLimit(), static_cast<std::int32_t>(out[0]));
  const CTableau& eigen = *view->Run().Tables()[0];
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(eigen.GetValue(j, 0), out[static_cast<std::size_t>(1 + j)], 1e-9) << j;
}
