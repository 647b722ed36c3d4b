// A wide survey as agencies field it: 50 numeric and 40 closed questions,
// interviews written through the store. The principal components, the
// multiple correspondence analysis and a typology run from the program's menu
// through their real dialogs; the results agree with FactoMineR, and what they
// generate reads back through the data reader and the flat count.
#include <gtest/gtest.h>
#include <wx/spinctrl.h>
#include <wx/app.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/data/DBSources.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/mvresults/FactorialRun.h"
#include "analysis/mvresults/MapGeometry.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/AnalysisDialogs.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/mvwindows/tests/MvDialogDrivers.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/Vecteur.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableauView.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

// Numeric questions take identifiers 100 to 149 and closed ones 200 to 239. The two ranges must
// stay apart, because questions are later looked up by identifier alone.
constexpr int kWideNumeric = 50, kWideClosed = 40, kWideResponses = 5;
constexpr int kWideFirstNumeric = 100, kWideFirstClosed = 200;

// Each interview's values: numbers from three hidden factors and noise, closed
// answers following the first factor; the fifth response is never given.
struct SWideData {
  int interviews = 0;
  // Holds the integers after rounding and clamping, so R is given the very numbers that went into
  // the survey file.
  std::vector<std::vector<int>> numbers;  // [interview][question]
  // Zero-based and between 0 and 3, not the response's code; the code is fetched from the question
  // when the answer is stored.
  std::vector<std::vector<int>> closed;   // response position
};

// Returns nothing because ASSERT macros only leave the function they stand in; the caller has to
// check HasFatalFailure afterwards. The algorithm behind normal_distribution is left to the
// standard library, so one seed may give other values elsewhere. The tests therefore hand the
// values in `data` to R instead of relying on fixed expected numbers.
void WriteWideSurvey(const std::string& path, unsigned seed, int interviews, SWideData& data) {
  auto q = nuvtest::MakeSurvey();
  for (int j = 0; j < kWideNumeric; ++j)
    nuvtest::AddElement(*q, kWideFirstNumeric + j, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "X" + std::to_string(j + 1));
  for (int j = 0; j < kWideClosed; ++j) {
    CQuestion* c = nuvtest::AddElement(*q, kWideFirstClosed + j, nuv::kElementQuestion, nuv::kTypeClosed, 1,
                                       "Q" + std::to_string(j + 1), kWideResponses);
    for (std::size_t r = 0; r < c->GetModalites().size(); ++r)
      for (std::uint32_t language : {1036u, 2057u})
        c->GetModalites()[r]->SetShortCaption(language, c->GetShortcut() + " r" + std::to_string(r + 1));
  }
  auto store = nuvtest::MakeSurveyFile(path, *q);
  std::vector<const CQuestion*> closed(kWideClosed);
  for (int j = 0; j < kWideClosed; ++j) ASSERT_TRUE(q->FindQuestionById(kWideFirstClosed + j, closed[static_cast<std::size_t>(j)]));
  // One generator feeds every draw, so the order of draws is part of the data: an extra draw
  // anywhere changes all values after it.
  std::mt19937 rng(seed);
  std::normal_distribution<double> gauss(0, 1);
  data.interviews = interviews;
  for (int i = 0; i < interviews; ++i) {
    // Braced initialisation evaluates from left to right, which keeps the order of these three
    // draws defined.
    const double f[3] = {gauss(rng), gauss(rng), gauss(rng)};
    // A fresh mask for each interview, so no answer carries over from the one before.
    CMasqueSaisie m(q.get());
    m.Creer(i);
    CMasqueSaisie::ErrorPtr e;
    std::vector<int> numbers(kWideNumeric), answers(kWideClosed);
    for (int j = 0; j < kWideNumeric; ++j) {
      // Question j follows factor j % 3 with weight 10 * (1 + j % 4). For j = 5 that is f[2] with
      // weight 20, so f[2] = 0.5 gives 110 before the noise. Twelve questions in a row go through
      // all pairs of factor and weight.
      const double v = 100 + 10 * f[j % 3] * (1 + j % 4) + 6 * gauss(rng);
      // With weight 40, a factor below about -2.5 brings the value under zero, so the lower bound
      // does come into play in a large sample.
      numbers[static_cast<std::size_t>(j)] = std::clamp(static_cast<int>(std::lround(v)), 0, 999);
      const int slot = m.FindResponse(kWideFirstNumeric + j, {});
      ASSERT_TRUE(m.StockerReponseNumerique(slot, std::to_string(numbers[static_cast<std::size_t>(j)]), true, e));
      m.GetAdrReponse(slot)->SetState(CReponse::kStored);
    }
    for (int j = 0; j < kWideClosed; ++j) {
      // The noise grows from 0.5 for the first question to 2.45 for the fortieth: early questions
      // follow the factor closely, late ones loosely.
      const double v = f[0] + gauss(rng) * (0.5 + 0.05 * j);
      // The cuts at -0.7, 0 and 0.7 give positions 0 to 3, for instance 2 for v = 0.3. Position 4
      // cannot come out, which leaves the fifth response empty in every question.
      const int r = v < -0.7 ? 0 : v < 0 ? 1 : v < 0.7 ? 2 : 3;
      answers[static_cast<std::size_t>(j)] = r;
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(kWideFirstClosed + j, {}), false,
                                           {closed[static_cast<std::size_t>(j)]->GetModalite(r).GetCode()}, e));
    }
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 0, true, true, {}, nullptr)) << store->GetLastError();
    // Kept only once the interview is written, so row i here is the i-th interview written. The
    // comparisons with the result tables go by row number and depend on this.
    data.numbers.push_back(std::move(numbers));
    data.closed.push_back(std::move(answers));
  }
}

// A matrix for R: its size on the first line, then a row per interview.
std::string MatrixText(const std::vector<std::vector<int>>& rows) {
  // Needs at least one row, since the width is taken from the first. The fifty numbers give the
  // header "2000 50".
  std::string text = std::to_string(rows.size()) + " " + std::to_string(rows.front().size()) + "\n";
  for (const auto& row : rows) {
    for (int v : row) text += std::to_string(v) + " ";
    text += "\n";
  }
  return text;
}

// Compares `axes` columns of a result table with R's values (row by row),
// each axis up to its sign.
void ExpectAxesEqual(const CTableau& table, const std::vector<double>& r, std::size_t offset, int rows, int axes,
                     double tolerance) {
  // A failure here leaves this helper only; the calling test goes on.
  ASSERT_EQ(table.m_rows, rows);
  // R's value for row i and axis j lies at offset + i * axes + j. With offset 5 and five axes, row
  // 2 and axis 1 is element 16.
  ASSERT_GE(r.size(), offset + static_cast<std::size_t>(rows * axes));
  for (int j = 0; j < axes; ++j) {
    // An eigenvector and its opposite describe the same axis, so either direction is right. A
    // negative dot product with R's column means the two point opposite ways, and the whole column
    // is flipped, never single values.
    double dot = 0;
    for (int i = 0; i < rows; ++i) dot += table.GetValue(i, j) * r[offset + static_cast<std::size_t>(i * axes + j)];
    const double sign = dot < 0 ? -1 : 1;
    // Differences are counted and reported once per axis; a wrong axis would otherwise print one
    // failure for each of the 2000 interviews.
    int wrong = 0;
    for (int i = 0; i < rows; ++i)
      wrong += std::abs(table.GetValue(i, j) - sign * r[offset + static_cast<std::size_t>(i * axes + j)]) > tolerance;
    EXPECT_EQ(wrong, 0) << table.m_title << " axis " << j + 1;
  }
}

// Every map of a run carries four to ten graduations on each axis.
void ExpectReadableGraduations(const CFactorialRun& run) {
  // Checked first, because the loop below would pass without testing anything on a run that has no
  // maps.
  ASSERT_FALSE(run.Maps().empty());
  for (const auto& map : run.Maps()) {
    const CMapGeometry g(*map);
    for (const auto& gs : {g.HorizontalGraduations(), g.VerticalGraduations()}) {
      EXPECT_GE(gs.size(), 4u) << map->m_title;
      EXPECT_LE(gs.size(), 10u) << map->m_title;
    }
  }
}

// GoogleTest builds a new fixture for each test, so each one writes its own survey file and starts
// the application on it. The seed is fixed, which gives the tests the same interviews, and m_data
// keeps what was written for comparison with R. A question generated by one test is not seen by
// the next.
class WideSurvey : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    // A skip or a fatal failure in the base class only returns from its own SetUp, so it has to be
    // tested here before the application is used.
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("wide.qes");
    WriteWideSurvey(m_survey, 88, kInterviews, m_data);
    // WriteWideSurvey may have stopped half-way; starting on an incomplete file would only hide
    // the first error behind later ones.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
    ASSERT_EQ(m_app->GetInterviewCount(), kInterviews);
  }
  // Uses EXPECT because ASSERT cannot stand in a function that returns a value. The result may
  // thus hold null pointers, and callers check HasFailure before they use it.
  std::vector<CQuestionAna*> Questions(int first, int count) {
    std::vector<CQuestionAna*> out;
    for (int j = 0; j < count; ++j) {
      out.push_back(Question(first + j));
      EXPECT_TRUE(out.back()) << first + j;
    }
    return out;
  }
  // Looks at the first view of each open document and returns the first frame that is of the type
  // asked for, or null when there is none; callers assert the result.
  template <class View>
  View* OpenView(int templateNumber) {
    for (wxDocument* d : m_app->GetDocTemplate(templateNumber)->GetOpenDocuments())
      if (wxView* v = d->GetFirstView())
        if (auto* view = dynamic_cast<View*>(v->GetFrame())) return view;
    return nullptr;
  }
  static constexpr int kInterviews = 2000;  // bench/multivariate times the full 10,000
  std::string m_survey;
  SWideData m_data;
};

}  // namespace

// Analyse > A. C. P. on the fifty numbers, five axes: eigenvalues and the
// interviews' coordinates equal FactoMineR's PCA; the first axis generated as
// a variable reads back as the coordinates.
TEST_F(WideSurvey, PrincipalComponentsOfFiftyNumbersAgreeWithFactoMineR) {
  const std::vector<CQuestionAna*> numbers = Questions(kWideFirstNumeric, kWideNumeric);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(FromMenu(kPcaCommand)) << kPcaCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseFactorielleView>(CAnalyseApp::kFactorialTemplate);
  ASSERT_TRUE(view);
  // The choice is set up before the click that opens the dialog. The later check that nothing is
  // pending shows that the prepared answers were used.
  test::ChooseNumeric(numbers);
  Click(*view, CAnalyseFactorielleView::kSelection);
  ASSERT_EQ(view->Run().m_active.GetCount(), kWideNumeric);
  test::ChooseAxisCount(kWideNumeric, 5);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(view->Run().Computed());
  ASSERT_EQ(view->Run().Axes(), 5);
  // One map for each pair of the five axes: 5 * 4 / 2 = 10.
  EXPECT_EQ(view->Run().Maps().size(), 10u);
  ExpectReadableGraduations(view->Run());
  Screenshot(*view, "zizuzoz-wide-pca.png");

  // The checks above need only the program; those from here on compare with R and need Rscript.
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript (r-cran-factominer)");
  std::vector<double> out;
  std::string error;
  // R prints five eigenvalues, then the coordinates, then the squared cosines. R stores matrices
  // by column, so each is transposed first to come out interview by interview, the layout
  // ExpectAxesEqual reads. Seventeen digits carry a double through text without loss.
  ASSERT_TRUE(nuvtest::RunOracle(
      rscript,
      "suppressPackageStartupMessages(library(FactoMineR))\n"
      "l <- readLines(commandArgs(TRUE)[1]); h <- as.integer(strsplit(trimws(l[1]), ' +')[[1]])\n"
      "x <- matrix(scan(text = l[-1], quiet = TRUE), nrow = h[1], byrow = TRUE)\n"
      "r <- PCA(as.data.frame(x), ncp = 5, graph = FALSE)\n"
      "cat(format(c(r$eig[1:5, 1], as.vector(t(r$ind$coord)), as.vector(t(r$ind$cos2))), digits = 17), '\\n')\n",
      MatrixText(m_data.numbers), out, error))
      << error;
  // That makes 20005 numbers; a shorter output would put the indexes below out of range.
  ASSERT_EQ(out.size(), 5u + 2u * kInterviews * 5u);
  const auto& tables = view->Run().Tables();
  ASSERT_GE(tables.size(), 4u);
  EXPECT_EQ(tables[0]->m_title, "Eigen values");
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(tables[0]->GetValue(j, 0), out[static_cast<std::size_t>(j)], 1e-9) << j;
  EXPECT_EQ(tables[2]->m_title, "Lines coordinates");
  // Offset 5 steps over the eigenvalues: the first interview's first coordinate is out[5].
  ExpectAxesEqual(*tables[2], out, 5, kInterviews, 5, 1e-9);
  // Qualities, in percent, carry no sign.
  const std::size_t cos2 = 5 + static_cast<std::size_t>(kInterviews) * 5;
  int wrong = 0;
  for (int i = 0; i < kInterviews; ++i)
    for (int j = 0; j < 5; ++j)
      wrong += std::abs(tables[3]->GetValue(i, j) - 100 * out[cos2 + static_cast<std::size_t>(i * 5 + j)]) > 1e-7;
  EXPECT_EQ(wrong, 0) << tables[3]->m_title;

  // The first axis as the variable "Axe1", read back by the data reader.
  using G = CGenerateVariableDlg;
  // The lambda plays the user in the dialog that the click below opens, so it must be in place
  // before that click.
  test::Answer(G::IDD, [](nuvtest::CDialogUser& user) {
    test::Retype(user, G::IDC_AXIS, "1");
    test::Retype(user, G::IDC_CAPTION, "Axe1");
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CAnalyseFactorielleView::kGenerate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* generated = m_app->FindQuestionByName("Axe1");
  ASSERT_TRUE(generated);
  CDBReponses reader(m_app->GetEtude(), m_survey, false);
  ASSERT_TRUE(reader.Open()) << reader.GetErrorText();
  CVecteur values;
  ASSERT_TRUE(reader.ReadNumeric(*generated, values)) << reader.GetErrorText();
  wrong = 0;
  // Both sides come from the program itself, so the sign must agree as well and the tolerance can
  // be much tighter than against R.
  for (int i = 0; i < kInterviews; ++i) wrong += std::abs(values.GetAt(i) - tables[2]->GetValue(i, 0)) > 1e-12;
  EXPECT_EQ(wrong, 0);
}

// Analyse > A. F. C. disjonctive on the forty closed questions, each with a
// response nobody gave: the axes are FactoMineR's MCA's, their number too.
TEST_F(WideSurvey, MultipleCorrespondenceOfFortyQuestionsAgreesWithFactoMineR) {
  const std::vector<CQuestionAna*> closed = Questions(kWideFirstClosed, kWideClosed);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(FromMenu(kDisjunctiveCommand)) << kDisjunctiveCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CAnalyseFactorielleView>(CAnalyseApp::kFactorialTemplate);
  ASSERT_TRUE(view);
  test::ChooseClosed(closed);
  Click(*view, CAnalyseFactorielleView::kSelection);
  ASSERT_EQ(view->Run().m_active.GetCount(), kWideClosed);
  test::ChooseAxisCount(0, 5);
  Click(*view, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(view->Run().Computed());
  ASSERT_EQ(view->Run().Axes(), 5);
  ExpectReadableGraduations(view->Run());

  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript (r-cran-factominer)");
  std::vector<double> out;
  std::string error;
  // The positions become labels such as 'r2', so that MCA treats them as categories. factor()
  // makes levels only of values that occur, so the unused fifth response gets no column in R. The
  // number of eigenvalues is printed first, ahead of the five values and the coordinates.
  ASSERT_TRUE(nuvtest::RunOracle(
      rscript,
      "suppressPackageStartupMessages(library(FactoMineR))\n"
      "l <- readLines(commandArgs(TRUE)[1]); h <- as.integer(strsplit(trimws(l[1]), ' +')[[1]])\n"
      "x <- matrix(scan(text = l[-1], quiet = TRUE), nrow = h[1], byrow = TRUE)\n"
      "d <- as.data.frame(lapply(as.data.frame(x), function(v) factor(paste0('r', v))))\n"
      "r <- MCA(d, ncp = 5, graph = FALSE)\n"
      "cat(format(c(nrow(r$eig), r$eig[1:5, 1], as.vector(t(r$ind$coord))), digits = 17), '\\n')\n",
      MatrixText(m_data.closed), out, error))
      << error;
  ASSERT_EQ(out.size(), 6u + static_cast<std::size_t>(kInterviews) * 5u);
  // Four given responses of forty questions: 160 columns of mass, 120 axes.
  EXPECT_EQ(out[0], 120);
  // The axes number the used responses less the questions: 160 - 40 = 120. Counting the empty
  // fifth responses as well would give 200 - 40 = 160.
  EXPECT_EQ(view->Run().AxisLimit(), static_cast<std::int32_t>(out[0]));
  const auto& tables = view->Run().Tables();
  // out[0] holds the number of axes, so the eigenvalues start at out[1] and the coordinates at
  // out[6].
  for (int j = 0; j < 5; ++j)
    EXPECT_NEAR(tables[0]->GetValue(j, 0), out[static_cast<std::size_t>(1 + j)], 1e-9) << j;
  const CTableau* lines = nullptr;
  for (const auto& t : tables)
    if (t->m_title == "Lines coordinates") lines = t.get();
  ASSERT_TRUE(lines);
  ExpectAxesEqual(*lines, out, 6, kInterviews, 5, 1e-9);
}

// Analyse > Typologie on five numbers in four groups; the partition saved as a
// question, whose flat count (Tri à plat) gives each group's size.
TEST_F(WideSurvey, TypologyPartitionReadsBackThroughTheFlatCount) {
  // These five follow f[0], f[1], f[2], f[0] and f[1], so all three hidden factors take part in
  // the grouping.
  const std::vector<CQuestionAna*> numbers = Questions(kWideFirstNumeric, 5);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(FromMenu(kNumericTypologyCommand)) << kNumericTypologyCommand;
  nuvtest::PumpRounds();
  auto* view = OpenView<CTypologieView>(CAnalyseApp::kTypologyTemplate);
  ASSERT_TRUE(view);
  test::ChooseNumeric(numbers);
  Click(*view, CTypologieView::kSelection);
  auto* groups = dynamic_cast<wxSpinCtrl*>(view->FindWindow(CTypologieView::kGroups));
  ASSERT_TRUE(groups);
  groups->SetValue("4");
  Click(*view, CTypologieView::kRecalculate);
  ASSERT_TRUE(view->Run().Computed());
  // A copy, taken before the partition is saved, so the counts are compared with the groups as
  // they were computed. It holds one group number, from 1 to 4, per interview.
  const std::vector<std::int32_t> partition = view->Run().Partition();
  ASSERT_EQ(partition.size(), static_cast<std::size_t>(kInterviews));

  test::Answer(CInputDlg::IDD, [](nuvtest::CDialogUser& user) {
    test::Retype(user, CInputDlg::IDC_VALUE, "Typo4");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(user.WaitClosed());
  });
  Click(*view, CTypologieView::kGenerate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CQuestionAna* generated = m_app->FindQuestionByName("Typo4");
  ASSERT_TRUE(generated);
  // The new question is selected before the count command is sent, and the count dialog is then
  // accepted as it opens.
  ASSERT_TRUE(SelectInTree(generated));
  test::Answer(CCountDlg::IDD, [](nuvtest::CDialogUser& user) {
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  // Noted beforehand so that exactly one new table window can be proved; the new one is then taken
  // from the end of the list.
  const std::size_t before = Frame().TableWindows().size();
  EXPECT_TRUE(FromMenu(32771)) << 32771;
  nuvtest::PumpRounds();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(Frame().TableWindows().size(), before + 1);
  const CTableau& count = Frame().TableWindows().back()->Table();
  ASSERT_GE(count.m_rows, 4);
  // Rows count from 0 and groups from 1: row 0 must equal the number of interviews in group 1.
  // Rows after the fourth are not looked at.
  for (int g = 0; g < 4; ++g)
    EXPECT_EQ(count.GetValue(g, 0), std::count(partition.begin(), partition.end(), g + 1)) << g;
  Screenshot(*Frame().TableWindows().back(), "zizuzoz-typology-flat-count.png");
}
