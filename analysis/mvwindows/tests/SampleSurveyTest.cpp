// The bundled coffee survey, its interviews walked by the interview engine:
// a multiple correspondence analysis from the French program's menu, against
// FactoMineR's MCA of the same answers read by Python's sqlite3.
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/app/AnalysisCommands.h"
#include "analysis/dialogs/CountDlgs.h"
#include "analysis/dialogs/Panes.h"
#include "analysis/dialogs/SelectResponsesDlg.h"
#include "analysis/dialogs/tests/CoffeeFixture.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/mvresults/IndependenceTest.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/TstIndependanceView.h"
#include "analysis/mvwindows/tests/MvDialogDrivers.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/TestPrompter.h"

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
  EXPECT_TRUE(FromMenu(kDisjunctiveCommand)) << kDisjunctiveCommand;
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

namespace {

class SampleIndependence : public SampleMultivariate {
 protected:
  // The window's test against R's chisq.test over the interviews answering
  // both questions with a kept response of each, the empty lines and
  // columns left out as the window leaves them.
  void ExpectChiSquareOf(const CTstIndependanceView& view, const CQuestionAna& lines, const std::set<double>& lineCodes,
                         const CQuestionAna& columns, const std::set<double>& columnCodes) {
    const std::vector<double> pairs =
        Python("SELECT " + Field(lines) + ", " + Field(columns) + " FROM [NUV Reponse1] WHERE " + Field(lines) +
               " IS NOT NULL AND " + Field(columns) + " IS NOT NULL");
    ASSERT_FALSE(pairs.empty());
    std::map<double, std::map<double, double>> counts;
    std::set<double> usedColumns;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
      if (lineCodes.count(pairs[i]) && columnCodes.count(pairs[i + 1])) {
        counts[pairs[i]][pairs[i + 1]] += 1;
        usedColumns.insert(pairs[i + 1]);
      }
    std::string input = std::to_string(counts.size()) + " " + std::to_string(usedColumns.size()) + "\n";
    for (const auto& [line, row] : counts) {
      for (double c : usedColumns) input += nuvtest::ExactText(row.count(c) ? row.at(c) : 0.0) + " ";
      input += "\n";
    }
    const std::string rscript = nuvtest::FindRscript();
    NUV_REQUIRE_ORACLE(rscript, "Rscript (r-base-core)");
    std::vector<double> out;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle(rscript,
                                   "l <- readLines(commandArgs(TRUE)[1]); h <- as.integer(strsplit(trimws(l[1]), ' +')[[1]])\n"
                                   "m <- matrix(scan(text = l[-1], quiet = TRUE), nrow = h[1], byrow = TRUE)\n"
                                   "t <- suppressWarnings(chisq.test(m, correct = FALSE))\n"
                                   "cat(format(c(t$statistic, t$parameter, 1 - t$p.value), digits = 17), '\\n')\n",
                                   input, out, error))
        << error;
    ASSERT_EQ(out.size(), 3u);
    const SIndependenceTest& t = view.Test();
    EXPECT_NEAR(t.chiSquare, out[0], 1e-9 * std::max(1.0, out[0]));
    EXPECT_EQ(t.degrees, static_cast<std::int32_t>(out[1]));
    EXPECT_NEAR(t.distribution, out[2], 1e-9);
    auto* chi = dynamic_cast<wxTextCtrl*>(view.FindWindow(CTstIndependanceView::kChiSquare));
    ASSERT_TRUE(chi);
    EXPECT_EQ(chi->GetValue(), wxString::Format("%g", t.chiSquare));
    auto* degrees = dynamic_cast<wxTextCtrl*>(view.FindWindow(CTstIndependanceView::kDegrees));
    ASSERT_TRUE(degrees);
    EXPECT_EQ(degrees->GetValue(), wxString::Format("%d", t.degrees));
    EXPECT_EQ(view.VerdictText(), IndependenceVerdict(t));
  }
  // The codes of the responses the window shows at first (those ticked).
  static std::set<double> TickedCodes(CQuestionAna& q) {
    Responses all;
    q.BuildResponseList(all, false);
    std::set<double> codes;
    for (const auto& r : all)
      if (r->m_ticked) codes.insert(r->GetCode());
    return codes;
  }
  static std::string RowCaption(wxListCtrl& list, int row) { return list.GetItemText(row, 0).utf8_string(); }
  // Focuses a row as the arrows leave it, the row alone highlighted.
  static void FocusRow(wxListCtrl& list, int row) {
    list.SetFocus();
    for (long r = 0; r < list.GetItemCount(); ++r) list.SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    nuvtest::PumpRounds(3);
  }
};

}  // namespace

// Region by sex: "&Lines" opens the response selection on the regions with
// the line Total, Space unticks the first region and OK tests again without
// it; the next opening shows it unticked at the bottom, and ticking it back
// gives the first test again. On the columns, nothing ticked is refused and
// Cancel keeps the test. Each test is R's chisq.test of the response table.
TEST_F(SampleIndependence, ResponseSelectionTestsAgainWithTheChosenResponses) {
  CQuestionAna* region = Named("REGION");
  CQuestionAna* sex = Named("SEXE");
  ASSERT_TRUE(region && sex);
  ASSERT_TRUE(SelectInTree(region));
  test::ChooseQuestion(sex);
  EXPECT_TRUE(FromMenu(kIndependenceCommand)) << kIndependenceCommand;
  nuvtest::PumpRounds();
  CTstIndependanceView* view = nullptr;
  for (wxDocument* d : m_app->GetDocTemplate(CAnalyseApp::kIndependenceTemplate)->GetOpenDocuments())
    if (wxView* v = d->GetFirstView()) view = dynamic_cast<CTstIndependanceView*>(v->GetFrame());
  ASSERT_TRUE(view);
  // Every response of the question is a row, the line Total last; those the
  // window shows are ticked (the no-answer response is not, at first).
  const int regions = region->GetNbreModalite();
  const std::set<double> shown = TickedCodes(*region);
  ASSERT_GE(shown.size(), 3u);
  ASSERT_LT(static_cast<int>(shown.size()), regions);
  ASSERT_EQ(view->LineCount(), static_cast<int>(shown.size()) + 1);
  ASSERT_NO_FATAL_FAILURE(ExpectChiSquareOf(*view, *region, shown, *sex, TickedCodes(*sex)));
  const SIndependenceTest first = view->Test();
  for (int id : {CTstIndependanceView::kLines, CTstIndependanceView::kColumns})
    EXPECT_TRUE(view->FindWindow(id)->IsEnabled()) << id;

  std::string left;
  auto tickedRows = [](CSelectResponsesDlg& dialog) {
    std::vector<std::int32_t> codes;
    for (int i : dialog.Pane()->RowOrder())
      if (const CModaliteAna& r = *dialog.Pane()->Items()[static_cast<std::size_t>(i)]; r.m_ticked)
        codes.push_back(r.GetCode());
    return codes;
  };
  test::Answer(CSelectResponsesDlg::IDD, [&](nuvtest::CDialogUser& user) {
    auto& dialog = static_cast<CSelectResponsesDlg&>(user.Dialog());
    EXPECT_EQ(dialog.GetWindowText(), "Sélection des réponses");
    ASSERT_TRUE(dialog.Pane());
    wxListCtrl& list = *dialog.Pane()->List();
    ASSERT_EQ(list.GetItemCount(), regions + 1);
    EXPECT_EQ(RowCaption(list, regions), m_app->GetTotalModalite(0)->GetCaption());
    std::vector<std::int32_t> expected(shown.begin(), shown.end());
    std::vector<std::int32_t> ticked = tickedRows(dialog);
    ASSERT_EQ(ticked.size(), shown.size() + 1);
    EXPECT_EQ(ticked.back(), m_app->GetTotalModalite(0)->GetCode());
    ticked.pop_back();
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(ticked, expected);
    // The list has the focus, its first row highlighted: Space unticks it.
    EXPECT_EQ(user.Focus(), &list);
    left = RowCaption(list, 0);
    user.Key(WXK_SPACE);
    nuvtest::PumpRounds(3);
    EXPECT_EQ(tickedRows(dialog).size(), shown.size());
    Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-responses-selection.png");
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CTstIndependanceView::kLines);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(view->LineCount(), static_cast<int>(shown.size()));
  EXPECT_EQ(view->TableView().Table().m_rows, static_cast<int>(shown.size()));
  std::set<double> kept = shown;
  ASSERT_EQ(CodesByCaption(*region).count(left), 1u);
  ASSERT_EQ(kept.erase(CodesByCaption(*region).at(left)), 1u);
  ASSERT_NO_FATAL_FAILURE(ExpectChiSquareOf(*view, *region, kept, *sex, TickedCodes(*sex)));
  EXPECT_NE(view->Test().chiSquare, first.chiSquare);
  Screenshot(*view, "zizuzoz-independence-after-selection.png");

  // The region left out stays in its place, unticked: Space ticks it back.
  test::Answer(CSelectResponsesDlg::IDD, [&](nuvtest::CDialogUser& user) {
    auto& dialog = static_cast<CSelectResponsesDlg&>(user.Dialog());
    wxListCtrl& list = *dialog.Pane()->List();
    ASSERT_EQ(list.GetItemCount(), regions + 1);
    EXPECT_EQ(RowCaption(list, 0), left);
    EXPECT_EQ(tickedRows(dialog).size(), shown.size());
    FocusRow(list, 0);
    user.Key(WXK_SPACE);
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CTstIndependanceView::kLines);
  EXPECT_EQ(view->LineCount(), static_cast<int>(shown.size()) + 1);
  EXPECT_NEAR(view->Test().chiSquare, first.chiSquare, 1e-12 * first.chiSquare);
  EXPECT_EQ(view->Test().degrees, first.degrees);

  test::Answer(CSelectResponsesDlg::IDD, [&](nuvtest::CDialogUser& user) {
    auto& dialog = static_cast<CSelectResponsesDlg&>(user.Dialog());
    wxListCtrl& list = *dialog.Pane()->List();
    ASSERT_EQ(list.GetItemCount(), sex->GetNbreModalite() + 1);
    EXPECT_EQ(RowCaption(list, sex->GetNbreModalite()), m_app->GetTotalModalite(1)->GetCaption());
    // Every ticked row unticked by Space.
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (!dialog.Pane()->Items()[static_cast<std::size_t>(dialog.Pane()->RowOrder()[static_cast<std::size_t>(row)])]->m_ticked)
        continue;
      FocusRow(list, row);
      user.Key(WXK_SPACE);
    }
    EXPECT_TRUE(tickedRows(dialog).empty());
    nuvtest::Prompter().AnswerMessage(IDOK, "au moins un élément");
    user.Click(IDOK);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_TRUE(dialog.IsOpen());
    user.Click(IDCANCEL);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CTstIndependanceView::kColumns);
  EXPECT_EQ(view->ColumnCount(), static_cast<int>(TickedCodes(*sex).size()) + 1);
  EXPECT_NEAR(view->Test().chiSquare, first.chiSquare, 1e-12 * first.chiSquare);
}
