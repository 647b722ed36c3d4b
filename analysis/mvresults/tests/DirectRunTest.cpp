// The direct analysis of a computed table: its refusals, the correspondence
// analysis of a 4 x 3 table against the engine on the same cells, and the
// tables and centred maps of both kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/mvresults/DirectRun.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/tests/StudyFixture.h"

using namespace zizuzoz;

namespace {

// Runs correspondence analysis (kind 6) and principal components (kind 4) directly on small tables
// built in memory. Table fills a CTableau from values given line by line and captions its lines
// L1, L2 and so on, its columns C1, C2 and so on. A test builds a run on that table, may change
// its active and illustrative lists, then calls Prepare, which has to return kDone before Compute
// can produce tables and maps. Results are compared with the factorial engine in one test and with
// R in another; the other two cover refusals, the principal components tables and cancellation.
CTableau Table(std::int32_t rows, std::int32_t columns, const std::vector<double>& values) {
  CTableau t(nullptr, 1, 1, rows, columns, 1);
  for (std::int32_t r = 0; r < rows; ++r) {
    CLigne line("L" + std::to_string(r + 1));
    t.SetLineHeader(0, r, &line);
  }
  for (std::int32_t c = 0; c < columns; ++c) {
    CLigne line("C" + std::to_string(c + 1));
    t.SetColumnHeader(0, c, &line);
  }
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c) t.SetValue(r, c, values[static_cast<std::size_t>(r * columns + c)]);
  return t;
}

class DirectRun : public test::StudyTest {};

}  // namespace

TEST_F(DirectRun, CorrespondenceAnalysisOfATableAndItsResults) {
  const std::vector<double> cells = {12, 5, 9, 4, 16, 3, 10, 4, 11, 7, 8, 14, 6, 6, 6};
  const CTableau table = Table(5, 3, cells);
  CDirectRun run(table, 6);
  EXPECT_EQ(run.m_lineCaptions[1], "L2");
  // The last line illustrative.
  run.m_activeLines.pop_back();
  // Index 4 has just been popped from the active lines, so no line is in both lists.
  run.m_illustrativeLines = {4};
  std::string error;
  ASSERT_EQ(run.Prepare(error), EDirectRun::kDone);
  // Correspondence analysis has at most one axis fewer than the smaller active dimension: min(4,
  // 3) - 1 = 2.
  EXPECT_EQ(run.AxisLimit(), 2);
  ASSERT_TRUE(run.Compute(2, &error, error)) << error;
  std::vector<std::string> titles;
  for (const auto& t : run.Tables()) titles.push_back(t->m_title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Eigen values", "Working matrix", "Lines coordinates", "Lines quality",
                                              "Lines contribution", "Column coordinates", "Columns quality",
                                              "Columns contribution"}));
  EXPECT_EQ(run.Tables()[1]->m_rows, 5);
  // The working matrix keeps the illustrative line: its first cell is 6, the first value of the
  // last line. The contributions table below has 4 lines, since only active lines contribute to an
  // axis.
  EXPECT_EQ(run.Tables()[1]->GetValue(4, 0), 6);
  EXPECT_EQ(run.Tables()[4]->m_rows, 4);
  // The same analysis straight from the engine on the active cells and the illustrative line.
  CAfc engine(4, 1, 3, 0, cells.data());
  ASSERT_TRUE(engine.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(engine.ComputeResults(2, r));
  for (int j = 0; j < 2; ++j) EXPECT_DOUBLE_EQ(run.Results().eigenvalues[static_cast<std::size_t>(j)].value, r.eigenvalues[static_cast<std::size_t>(j)].value);
  ASSERT_EQ(run.Maps().size(), 1u);
  EXPECT_EQ(run.Maps()[0]->m_centred, 1);
  // Lines labelled like the columns, as a correspondence map shows them.
  EXPECT_EQ(run.Maps()[0]->m_presentation.m_linePoints.m_labelVisible, 1);
  EXPECT_EQ(run.Maps()[0]->m_presentation.m_columnPoints.m_labelVisible, 1);
  EXPECT_EQ(run.Maps()[0]->GetPointLabel(0, 4), "L5");
  EXPECT_EQ(run.Maps()[0]->GetPointLabel(1, 2), "C3");
  EXPECT_FALSE(run.Maps()[0]->CanBrushByQuestion());
}

TEST_F(DirectRun, RefusalsAndPrincipalComponentsTables) {
  const CTableau table = Table(4, 3, {1, 2, 3, 2, 1, 4, 5, 3, 1, 3, 3, 2});
  std::string error;
  {
    CDirectRun one(table, 4);
    // Only the lines are cut down here and only the columns in the next run, so each message can
    // come from one cause alone.
    one.m_activeLines = {0};
    EXPECT_EQ(one.Message(one.Prepare(error), error), "You have to select at least two active lines...");
    CDirectRun none(table, 4);
    none.m_activeColumns = {2};
    EXPECT_EQ(none.Message(none.Prepare(error), error), "You have to select at least 2 active columns...");
  }
  CDirectRun run(table, 4);
  ASSERT_EQ(run.Prepare(error), EDirectRun::kDone);
  // Principal components can keep as many axes as there are columns, 3 here, where correspondence
  // analysis of 3 columns stops at 2.
  EXPECT_EQ(run.AxisLimit(), 3);
  ASSERT_TRUE(run.Compute(3, &error, error));
  std::vector<std::string> titles;
  for (const auto& t : run.Tables()) titles.push_back(t->m_title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Eigen values", "Working matrix", "Correlation matrix",
                                              "Lines coordinates", "Lines quality", "Lines contribution",
                                              "Questions x Axis correlation"}));
  // One map for each pair of axes: 3 axes give 1 x 2, 1 x 3 and 2 x 3, while the 2 axes of the
  // test above give a single map.
  EXPECT_EQ(run.Maps().size(), 3u);
  EXPECT_FALSE(run.GetQualities(1, 0));
}

// Both direct analyses of a 12 x 6 table against FactoMineR's CA and PCA of
// the same cells, the last two lines illustrative: eigenvalues and
// coordinates of lines and columns to 1e-9, up to each axis's sign.
TEST_F(DirectRun, BothKindsAgainstFactoMineR) {
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript (r-cran-factominer)");
  const int rows = 12, columns = 6, q = 3;
  std::vector<double> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) cells.push_back(5 + (r * 7 + c * 11) % 13 + (r % 3 == c % 3 ? 9 : 0) + r * c % 5);
  const CTableau table = Table(rows, columns, cells);
  std::string input;
  for (double v : cells) input += nuvtest::ExactText(v) + "\n";
  for (const int kind : {6, 4}) {
    SCOPED_TRACE(kind == 6 ? "correspondence" : "principal components");
    CDirectRun run(table, kind);
    run.m_activeLines.resize(rows - 2);
    run.m_illustrativeLines = {rows - 2, rows - 1};
    std::string error;
    ASSERT_EQ(run.Prepare(error), EDirectRun::kDone) << error;
    ASSERT_TRUE(run.Compute(q, &error, error)) << error;
    // Both calls print in the same order: eigenvalues, active then illustrative lines, columns.
    // The out helper transposes each matrix, so R's column-wise storage comes out line by line
    // like the run's own arrays.
    const std::string call = kind == 6 ? "r <- CA(d, ncp = 3, row.sup = 11:12, graph = FALSE)\n"
                                         "out(r$eig[1:3, 1]); out(rbind(r$row$coord, r$row.sup$coord)); out(r$col$coord)\n"
                                       : "r <- PCA(d, ncp = 3, ind.sup = 11:12, graph = FALSE)\n"
                                         "out(r$eig[1:3, 1]); out(rbind(r$ind$coord, r$ind.sup$coord)); out(r$var$coord)\n";
    std::vector<double> out;
    ASSERT_TRUE(nuvtest::RunOracle(rscript,
                                   "suppressPackageStartupMessages(library(FactoMineR))\n"
                                   "d <- as.data.frame(matrix(scan(commandArgs(TRUE)[1], quiet = TRUE), nrow = 12, byrow = TRUE))\n"
                                   "out <- function(a) cat(format(as.vector(t(as.matrix(a))), digits = 17), '\\n')\n" +
                                       call,
                                   input, out, error))
        << error;
    // 3 eigenvalues, 12 x 3 line coordinates and 6 x 3 column coordinates make 57 numbers; the
    // column block starts at 3 + 36 = 39.
    ASSERT_EQ(out.size(), static_cast<std::size_t>(q + rows * q + columns * q));
    const SResultatsFactoriels& res = run.Results();
    for (int j = 0; j < q; ++j) EXPECT_NEAR(res.eigenvalues[static_cast<std::size_t>(j)].value, out[static_cast<std::size_t>(j)], 1e-9);
    // An axis may point either way, so its sign is taken from the sum of products of both sets of
    // column coordinates: negative means R's axis is reversed.
    std::vector<double> sign(q, 0.0);
    for (int c = 0; c < columns; ++c)
      for (int j = 0; j < q; ++j)
        sign[j] += res.columnCoordinates[static_cast<std::size_t>(c * q + j)] * out[static_cast<std::size_t>(q + rows * q + c * q + j)];
    // The sign found on the columns is applied to the lines too, so a run that flipped lines and
    // columns separately would fail.
    for (double& s : sign) s = s < 0 ? -1 : 1;
    for (int r = 0; r < rows; ++r)
      for (int j = 0; j < q; ++j)
        EXPECT_NEAR(res.rowCoordinates[static_cast<std::size_t>(r * q + j)], sign[j] * out[static_cast<std::size_t>(q + r * q + j)], 1e-9)
            << "line " << r << " axis " << j;
    for (int c = 0; c < columns; ++c)
      for (int j = 0; j < q; ++j)
        EXPECT_NEAR(res.columnCoordinates[static_cast<std::size_t>(c * q + j)],
                    sign[j] * out[static_cast<std::size_t>(q + rows * q + c * q + j)], 1e-9)
            << "column " << c << " axis " << j;
  }
}

namespace {

// Refuses to continue the first time it is asked and counts the calls, so a test can tell that the
// run did consult it.
class CDirectStop : public IRunProgress {
 public:
  int asked = 0;
  bool Continue(double) override {
    ++asked;
    return false;
  }
};

}  // namespace

// Both kinds, cancelled while their matrix is built: no diagonal, no tables,
// no message; the next run goes to the end.
TEST_F(DirectRun, ACancelledRunLeavesNothing) {
  const CTableau table = Table(5, 3, {12, 5, 9, 4, 16, 3, 10, 4, 11, 7, 8, 14, 6, 6, 6});
  for (const int kind : {4, 6}) {
    SCOPED_TRACE(kind);
    CDirectRun run(table, kind);
    CDirectStop stop;
    std::string error;
    const EDirectRun status = run.Prepare(error, &stop);
    EXPECT_EQ(status, EDirectRun::kCancelled);
    EXPECT_GT(stop.asked, 0);
    EXPECT_EQ(run.Message(status, error), "");
    EXPECT_TRUE(run.Diagonal().empty());
    // Compute has nothing to work on after a cancelled Prepare, so it must return false and leave
    // the tables empty.
    EXPECT_FALSE(run.Compute(2, &error, error));
    EXPECT_TRUE(run.Tables().empty());
    // The same run object is prepared again, this time without the stop, so a cancellation must
    // not leave it in a state that blocks a later run.
    ASSERT_EQ(run.Prepare(error), EDirectRun::kDone) << error;
    ASSERT_TRUE(run.Compute(2, &error, error)) << error;
    EXPECT_FALSE(run.Tables().empty());
  }
}
