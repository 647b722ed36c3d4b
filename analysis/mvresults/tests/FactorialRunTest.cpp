// The factorial analysis run on a survey: its refusals, its tables and maps
// in order, and an axis kept as a new numeric question.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/data/DBSources.h"
#include "analysis/mvresults/FactorialRun.h"
#include "analysis/mvresults/TableauFactoriel.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Vecteur.h"
#include "platform/jet/Database.h"

using namespace zizuzoz;

namespace {

class FactorialRun : public test::StudyTest {
 protected:
  void SetUp() override {
    test::StudyTest::SetUp();
    test::WriteMvSurvey(m_dir.File("survey.qes"), 9, 40, 0.6, m_answers);
    if (HasFatalFailure()) return;
    m_etude.m_databasePath = m_dir.File("survey.qes");
    ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
  }
  static Responses First(CQuestionAna& q, int count) {
    Responses r;
    for (int p = 0; p < count; ++p) r.push_back(std::make_unique<CModaliteAna>(q.ResponseAt(p)));
    return r;
  }
  std::vector<test::SMvAnswer> m_answers;
  test::CMvEtude m_etude;
};

}  // namespace

TEST_F(FactorialRun, DisjunctiveAnalysisTablesMapsAndAGeneratedAxis) {
  CQuestionAna* s = m_etude.Find(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = m_etude.Find(test::kQuestionB);
  CQuestionAna* n = m_etude.Find(nuvtest::SurveyIds::kNumber);
  ASSERT_TRUE(s && b && n);
  {
    CFactorialRun pca(m_etude, 4);
    pca.m_active.AddQuestionItem(n);
    std::string error;
    const EFactorialRun status = pca.Prepare(error);
    EXPECT_EQ(status, EFactorialRun::kTooFewColumns);
    EXPECT_EQ(pca.Message(status, error), "You have to select at least 2 active columns...");
  }
  CFactorialRun run(m_etude, 5);
  run.m_active.AddItem(s, First(*s, 3));
  run.m_active.AddItem(b, First(*b, 4));
  // The last five interviews illustrative.
  run.m_illustrativeInterviews.assign(run.m_activeInterviews.end() - 5, run.m_activeInterviews.end());
  run.m_activeInterviews.resize(35);
  std::string error;
  ASSERT_EQ(run.Prepare(error), EFactorialRun::kDone) << error;
  EXPECT_EQ(run.AxisLimit(), 6);
  ASSERT_TRUE(run.Compute(3, &error, error)) << error;
  std::vector<std::string> titles;
  std::vector<std::pair<int, int>> sizes;
  for (const auto& t : run.Tables()) {
    titles.push_back(t->m_title);
    sizes.emplace_back(t->m_rows, t->m_columns);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Eigen values", "Lines coordinates", "Lines quality",
                                              "Lines contribution", "Column coordinates", "Columns quality",
                                              "Columns contribution"}));
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{6, 3}, {40, 3}, {40, 3}, {35, 3}, {7, 3}, {7, 3}, {7, 3}}));
  EXPECT_EQ(run.Tables()[2]->GetCode(0, 0), 1);
  ASSERT_EQ(run.Maps().size(), 3u);
  EXPECT_EQ(run.Maps()[0]->m_title, "Mapping Axe 1 x 2");
  EXPECT_EQ(run.Maps()[2]->m_title, "Mapping Axe 2 x 3");
  EXPECT_EQ(run.Maps()[0]->m_centred, 0);
  EXPECT_TRUE(run.Maps()[0]->CanBrushByQuestion());
  // Colouring by a closed question gives each interview's response.
  auto closed = run.GetClosedValues(*s);
  ASSERT_TRUE(closed);
  for (std::size_t i = 0; i < 40; ++i) {
    const int want = m_answers[i].single;
    if (want >= 0) {
      EXPECT_EQ((*closed)[i], want) << i;
    }
  }

  // Contributions: the illustrative interviews have none.
  const std::vector<double> contributions = run.AxisValues(kOutputContribution, 1);
  const std::vector<double> coordinates = run.AxisValues(kOutputCoordinates, 3);
  for (int i = 35; i < 40; ++i) EXPECT_EQ(contributions[static_cast<std::size_t>(i)], kMissingValue);
  EXPECT_NE(coordinates[39], kMissingValue);
  CVariableStore store(m_etude);
  SMessage failure;
  auto question = GenerateNumeric(m_etude, store, "Axis 3", coordinates, failure);
  ASSERT_TRUE(question) << failure;
  CDBReponses reader(m_etude, m_etude.m_databasePath, false);
  ASSERT_TRUE(reader.Open());
  CVecteur back;
  ASSERT_TRUE(reader.ReadNumeric(*question, back));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(back.GetAt(i), coordinates[static_cast<std::size_t>(i)]) << i;
}

// A question whose answers cannot be read ends the run with the reader's
// message: here the response table is gone.
TEST_F(FactorialRun, AnUnreadableQuestionEndsTheRunWithTheReadersMessage) {
  CQuestionAna* n = m_etude.Find(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = m_etude.Find(test::kNumber2);
  ASSERT_TRUE(n && n2);
  {
    auto db = platform::jet::Database::Open(m_etude.m_databasePath);
    db.Execute("DROP TABLE [NUV Reponse1]");
  }
  CFactorialRun pca(m_etude, 4);
  pca.m_active.AddQuestionItem(n);
  pca.m_active.AddQuestionItem(n2);
  std::string error;
  const EFactorialRun status = pca.Prepare(error);
  ASSERT_EQ(status, EFactorialRun::kFailed);
  const std::string message = pca.Message(status, error);
  EXPECT_NE(message.find("NUV Reponse1"), std::string::npos) << message;
  EXPECT_FALSE(pca.Computed());
  EXPECT_TRUE(pca.Diagonal().empty());
}

// An axis as a variable: contributions leave the illustrative interviews
// without a value, and every output leaves the interviews outside the
// analysis and those its missing values removed without one.
TEST_F(FactorialRun, AxisValuesOfIllustrativeLeftOutAndDeletedInterviews) {
  CQuestionAna* n = m_etude.Find(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = m_etude.Find(test::kNumber2);
  CQuestionAna* n3 = m_etude.Find(test::kNumber3);
  ASSERT_TRUE(n && n2 && n3);
  CFactorialRun pca(m_etude, 4);
  for (CQuestionAna* q : {n, n2, n3}) pca.m_active.AddQuestionItem(q);
  pca.m_option = 2;  // delete the interviews with a missing value
  // Interviews 30 to 34 illustrative, 35 to 39 outside the analysis.
  pca.m_illustrativeInterviews = {30, 31, 32, 33, 34};
  pca.m_activeInterviews.resize(30);
  std::string error;
  ASSERT_EQ(pca.Prepare(error), EFactorialRun::kDone) << error;
  ASSERT_TRUE(pca.Compute(2, &error, error)) << error;
  std::vector<bool> kept(40, false);
  for (std::int32_t row : pca.Matrix().rows) kept[static_cast<std::size_t>(row)] = true;
  // The fixture leaves N unanswered now and then: some interviews are deleted.
  EXPECT_LT(std::count(kept.begin(), kept.begin() + 35, true), 35);
  for (int output : {0, 1, 2}) {
    SCOPED_TRACE("output " + std::to_string(output));
    const std::vector<double> values = pca.AxisValues(output, 2);
    ASSERT_EQ(values.size(), 40u);
    for (int i = 0; i < 40; ++i) {
      const bool placed = i < 30 ? kept[static_cast<std::size_t>(i)] : i < 35 && output != 2 && kept[static_cast<std::size_t>(i)];
      EXPECT_EQ(values[static_cast<std::size_t>(i)] != kMissingValue, placed) << i;
    }
  }
  EXPECT_EQ(pca.AxisValues(0, 3), std::vector<double>(40, kMissingValue));
}

namespace {

class CStopAtOnce : public IRunProgress {
 public:
  bool Continue(double) override { return false; }
};

}  // namespace

// Cancelled while its matrix is diagonalised: no engine, no diagonal, no
// message; the next run goes to the end.
TEST_F(FactorialRun, ACancelledRunLeavesNothing) {
  CQuestionAna* n2 = m_etude.Find(test::kNumber2);
  CQuestionAna* n3 = m_etude.Find(test::kNumber3);
  ASSERT_TRUE(n2 && n3);
  CFactorialRun pca(m_etude, 4);
  pca.m_active.AddQuestionItem(n2);
  pca.m_active.AddQuestionItem(n3);
  CStopAtOnce stop;
  std::string error;
  const EFactorialRun status = pca.Prepare(error, &stop);
  EXPECT_EQ(status, EFactorialRun::kCancelled);
  EXPECT_EQ(pca.Message(status, error), "");
  EXPECT_TRUE(pca.Diagonal().empty());
  EXPECT_FALSE(pca.Compute(2, &error, error));
  ASSERT_EQ(pca.Prepare(error), EFactorialRun::kDone) << error;
  ASSERT_TRUE(pca.Compute(2, &error, error)) << error;
}

// The result tables ask their captions of the run, by kind; swapped, the
// lines show the column kind; a window's copy keeps its own captions after
// the run is gone.
TEST_F(FactorialRun, ResultTablesTakeTheirCaptionsFromTheRun) {
  CQuestionAna* n = m_etude.Find(nuvtest::SurveyIds::kNumber);
  CQuestionAna* n2 = m_etude.Find(test::kNumber2);
  CQuestionAna* n3 = m_etude.Find(test::kNumber3);
  ASSERT_TRUE(n && n2 && n3);
  auto pca = std::make_unique<CFactorialRun>(m_etude, 4);
  for (CQuestionAna* q : {n, n2, n3}) pca->m_active.AddQuestionItem(q);
  std::string error;
  ASSERT_EQ(pca->Prepare(error), EFactorialRun::kDone) << error;
  ASSERT_TRUE(pca->Compute(2, &error, error)) << error;
  const struct {
    std::size_t table;
    std::int16_t lines, columns;
    std::string line0, column1;
  } cases[] = {
      {0, kHeaderRanks, kHeaderEigenFigures, "1", "%"},
      {1, kHeaderColumns, kHeaderColumns, pca->GetColumnCaption(0), pca->GetColumnCaption(1)},
      {2, kHeaderLines, kHeaderAxes, pca->GetLineCaption(0), "Axis 2"},
      {5, kHeaderColumns, kHeaderAxes, pca->GetColumnCaption(0), "Axis 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(pca->Tables()[c.table]->m_title);
    auto* t = dynamic_cast<CTableauFactoriel*>(pca->Tables()[c.table].get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->m_source, pca.get());
    EXPECT_EQ(t->m_lineKind, c.lines);
    EXPECT_EQ(t->m_columnKind, c.columns);
    EXPECT_EQ(t->m_ownedByWindow, 0);
    EXPECT_EQ(t->GetLineHeader(0, 0)->m_caption, c.line0);
    EXPECT_EQ(t->GetColumnHeader(0, 1)->m_caption, c.column1);
    EXPECT_TRUE(t->m_lineHeaders.empty() || !t->m_lineHeaders[0][0]);
    t->m_presentation.m_orientation = 1;
    EXPECT_EQ(t->GetDisplayLineHeader(0, 1)->m_caption, c.column1);
    EXPECT_EQ(t->GetDisplayColumnHeader(0, 0)->m_caption, c.line0);
    t->m_presentation.m_orientation = 0;
  }
  EXPECT_FALSE(pca->GetLineCaption(0).empty());
  // The eigenvalues: four decimals, one row per axis whose eigenvalue is not null.
  EXPECT_EQ(pca->Tables()[0]->m_presentation.m_realDigits, 4);
  EXPECT_EQ(CTableau::CopyCaptionsOnly(*pca->Tables()[0])->m_presentation.m_realDigits, 4);
  for (std::int32_t r = 0; r < pca->Tables()[0]->m_rows; ++r) EXPECT_GT(pca->Tables()[0]->GetValue(r, 0), 1e-12) << r;
  std::unique_ptr<CTableau> copy = CTableau::CopyCaptionsOnly(*pca->Tables()[2]);
  const std::string first = pca->GetLineCaption(0);
  const double value = pca->Tables()[2]->GetValue(0, 1);
  pca.reset();
  EXPECT_EQ(copy->GetLineHeader(0, 0)->m_caption, first);
  EXPECT_EQ(copy->GetColumnHeader(0, 1)->m_caption, "Axis 2");
  EXPECT_EQ(copy->GetValue(0, 1), value);
}

namespace zizuzoz {
namespace {

// An eigenvalue table stops at the first null axis (rounding noise included) and at its limit.
TEST(EigenRows, NullAxesAreLeftOut) {
  const struct {
    std::vector<double> values;
    std::int32_t limit, rows;
  } cases[] = {
      {{2.5, 0.5, 1e-17, 0}, 10, 2}, {{2.5, 0.5, 0.1}, 2, 2}, {{3e-3, 1e-3, 2e-16}, 10, 2},
      {{0, 0}, 10, 0},               {{}, 10, 0},             {{1, -1e-15}, 10, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownEigenRows(c.values, c.limit), c.rows) << c.values.size() << " " << c.limit;
}

}  // namespace
}  // namespace zizuzoz
