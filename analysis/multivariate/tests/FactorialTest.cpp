/*
 * Compares the factorial engines CAcp, CAfc and CAfcd with independent computations in numpy and
 * FactoMineR. An oracle test builds a table from a fixed seed, calls Run and then ComputeResults,
 * writes the data as text for a script and gets back one flat list of numbers. SBlocks cuts that
 * list in the order the script printed it, so the out() calls of a script and the Take() calls of
 * its test must change together. An axis is determined only up to its sign, so Signs derives one
 * sign per axis from the column coordinates, and the row coordinates are held to the same signs.
 * One test needs no oracle and pins degenerate tables written by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/multivariate/MoteursFactoriels.h"
#include "analysis/multivariate/tests/EngineData.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "platform/random/RandomSequence.h"

namespace zizuzoz {
namespace {

// Writes a line with the two dimensions, then one line per row of the row-major table. The Python
// reader uses the dimension line to know how many lines to take; the R header skips it together
// with the line of counts before it.
std::string MatrixText(const std::vector<double>& m, std::int32_t rows, std::int32_t columns) {
  std::string s = std::to_string(rows) + " " + std::to_string(columns) + "\n";
  for (std::int32_t i = 0; i < rows; ++i) {
    for (std::int32_t j = 0; j < columns; ++j) s += nuvtest::ExactText(m[static_cast<std::size_t>(i) * columns + j]) + " ";
    s += "\n";
  }
  return s;
}

// Reads consecutive blocks of the oracle's output.
struct SBlocks {
  // A reference, so the vector must outlive the reader and must not be refilled while blocks are
  // still being taken.
  const std::vector<double>& out;
  std::size_t at = 0;
  // Advances the shared position, so calls must follow the printed order. When the output runs out
  // the block comes back short instead of reading past the end, and a size comparison on the block
  // then reveals it.
  std::vector<double> Take(std::size_t n) {
    std::vector<double> v;
    for (std::size_t i = 0; i < n && at < out.size(); ++i) v.push_back(out[at++]);
    return v;
  }
};

// Equal up to the sign of each axis, which `sign` gives.
void ExpectAxes(const std::vector<double>& ours, const std::vector<double>& theirs, std::int32_t q,
                const std::vector<double>& sign, double tolerance, const char* what) {
  // A fatal failure here leaves only this function: the calling test goes on with its next
  // comparison.
  ASSERT_EQ(ours.size(), theirs.size()) << what;
  // Values are stored point by point, q axes each. With q = 3, index 7 is point 7 / 3 = 2 on axis
  // 7 % 3 = 1.
  for (std::size_t i = 0; i < ours.size(); ++i)
    EXPECT_NEAR(ours[i], sign[i % q] * theirs[i], tolerance) << what << " " << i / q << " axis " << i % q;
}

// Takes the sign of the dot product of the two versions of each axis, which a few near-zero
// coordinates cannot sway as a single element could. A product of exactly 0 gives 1. `theirs` is
// read at every index of `ours`, so it must be at least as long.
std::vector<double> Signs(const std::vector<double>& ours, const std::vector<double>& theirs, std::int32_t q) {
  std::vector<double> dot(static_cast<std::size_t>(q), 0.0);
  for (std::size_t i = 0; i < ours.size(); ++i) dot[i % q] += ours[i] * theirs[i];
  for (double& d : dot) d = d < 0 ? -1 : 1;
  return dot;
}

// Shared start of the Python scripts. The first line of the input holds the five counts, and
// read() then consumes a dimension line and that many rows. out() flattens row by row, which is
// the layout of the engine's results, and repr keeps enough digits to restore each double exactly.
const char* const kHeader =
    "import sys, numpy as np\n"
    "def read(lines):\n  r, c = [int(v) for v in lines.pop(0).split()]\n"
    "  return np.array([[float(v) for v in lines.pop(0).split()] for _ in range(r)]).reshape(r, c)\n"
    "def out(a):\n  print(*[repr(float(v)) for v in np.asarray(a).flat])\n"
    "lines = [l for l in open(sys.argv[1]).read().split('\\n') if l.strip()]\n"
    "nA, nI, pA, pI, q = [int(v) for v in lines.pop(0).split()]\nx = read(lines)\n";

// Normed principal component analysis with supplementary rows and a supplementary column, rebuilt
// in numpy from the correlation matrix.
TEST(Factorial, PcaAgainstNumpy) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-numpy");
  // 60 active and 5 supplementary rows, 5 active columns and 1 supplementary: x is 65 x 6, the
  // active part first in both directions.
  const std::int32_t nA = 60, nI = 5, pA = 5, pI = 1, q = 3;
  CRandomSequence random(41);
  std::vector<double> x(static_cast<std::size_t>(nA + nI) * (pA + pI));
  for (std::int32_t i = 0; i < nA + nI; ++i) {
    // One draw shared by the whole row correlates the columns. Its weight and that of the noise
    // both grow with j, so the columns also differ in scale, which the standardisation has to
    // remove.
    double common = random.NextUnit();
    for (std::int32_t j = 0; j < pA + pI; ++j) x[i * (pA + pI) + j] = common * (j + 1) + random.NextUnit() * (2 + j);
  }
  CAcp acp(nA, nI, pA, pI, x.data());
  ASSERT_TRUE(acp.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(acp.ComputeResults(q, r));
  std::string input = std::to_string(nA) + " " + std::to_string(nI) + " " + std::to_string(pA) + " " +
                      std::to_string(pI) + " " + std::to_string(q) + "\n" + MatrixText(x, nA + nI, pA + pI);
  // Means and deviations come from the active rows alone and are applied to all rows; std(0)
  // divides by nA. eigh returns ascending values, hence the argsort. A quality is the share of a
  // row's squared distance, over the active columns, that an axis carries, in percent. An active
  // variable's coordinate is sqrt(w) * U, a supplementary one's its correlation with the axis.
  std::string script = std::string(kHeader) +
                       "m = x[:nA].mean(0); s = x[:nA].std(0); z = (x - m) / s\n"
                       "R = z[:nA, :pA].T @ z[:nA, :pA] / nA\nw, U = np.linalg.eigh(R)\no = np.argsort(-w); w = w[o]; U = U[:, o]\n"
                       "F = z[:, :pA] @ U[:, :q]\nout(w)\nout(F)\nout(F ** 2 * 100 / (z[:, :pA] ** 2).sum(1)[:, None])\n"
                       "out(F[:nA] ** 2 * 100 / w[:q] / nA)\n"
                       "G = np.vstack([np.sqrt(w[:q]) * U[:, :q], (z[:nA, pA:].T @ F[:nA]) / nA / np.sqrt(w[:q])])\nout(G)\n";
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(py, script, input, out, error)) << error;
  SBlocks b{out};
  // The declarators are evaluated from left to right, so this list is the printed order.
  // Contributions have nA rows only, since supplementary rows take no part in building an axis.
  auto w = b.Take(pA), F = b.Take((nA + nI) * q), Q = b.Take((nA + nI) * q), C = b.Take(nA * q),
       G = b.Take((pA + pI) * q);
  // All pA eigenvalues are compared although only q = 3 axes were requested.
  for (std::int32_t j = 0; j < pA; ++j) EXPECT_NEAR(r.eigenvalues[j].value, w[j], 1e-9) << j;
  auto sign = Signs(r.columnCoordinates, G, q);
  ExpectAxes(r.columnCoordinates, G, q, sign, 1e-9, "variable");
  ExpectAxes(r.rowCoordinates, F, q, sign, 1e-9, "row");
  // Qualities and contributions come from squared coordinates, so a flipped axis leaves them
  // unchanged and every sign is 1.
  ExpectAxes(r.rowQualities, Q, q, {1, 1, 1}, 1e-9, "quality");
  ExpectAxes(r.rowContributions, C, q, {1, 1, 1}, 1e-9, "contribution");
  // Summing over the whole eigenvalue table gives 100 only if the percentages refer to the total
  // inertia and not to the q axes kept.
  double percents = 0;
  for (const auto& e : r.eigenvalues) percents += e.percent;
  EXPECT_NEAR(percents, 100, 1e-9);
}

// numpy's correspondence analysis by the singular value decomposition.
const char* const kCorrespondence =
    "Xa = x[:nA, :pA]; N = Xa.sum(); P = Xa / N; r = P.sum(1); c = P.sum(0)\n"
    "S = (P - np.outer(r, c)) / np.sqrt(np.outer(r, c))\nU, sv, Vt = np.linalg.svd(S)\n"
    "std = Vt.T[:, :q] / np.sqrt(c)[:, None]\nrs = x[:, :pA].sum(1)\nF = (x[:, :pA] / rs[:, None]) @ std\n"
    "G = std * sv[:q]\nif pI: G = np.vstack([G, (x[:nA, pA:].T @ F[:nA]) / x[:nA, pA:].sum(0)[:, None] / sv[:q]])\n"
    "d2r = (((x[:, :pA] / rs[:, None]) - c) ** 2 / c).sum(1)\ncs = x[:nA].sum(0)\n"
    "d2c = (((x[:nA] / cs) - r[:, None]) ** 2 / r[:, None]).sum(0)\n"
    "out(sv[:q] ** 2)\nout(F)\nout(G)\nout(F ** 2 / d2r[:, None] * 100)\nout(G ** 2 / d2c[:, None] * 100)\n"
    "out(F[:nA] ** 2 * r[:, None] / sv[:q] ** 2 * 100)\nout(G[:pA] ** 2 * c[:, None] / sv[:q] ** 2 * 100)\n";

// Compares a correspondence analysis with the output of kCorrespondence, taking its seven blocks
// in order: eigenvalues, row and column coordinates, row and column qualities, row and column
// contributions. Coordinates and qualities cover supplementary points too; contributions stop at
// nA rows and pA columns.
void ExpectCorrespondence(const SResultatsFactoriels& r, const std::vector<double>& out, std::int32_t nA,
                          std::int32_t nI, std::int32_t pA, std::int32_t pI, std::int32_t q) {
  SBlocks b{out};
  // The script prints only the first q squared singular values, unlike the principal component
  // script, which prints all of them. Taking more here would shift every later block.
  auto w = b.Take(q), F = b.Take((nA + nI) * q), G = b.Take((pA + pI) * q), QF = b.Take((nA + nI) * q),
       QG = b.Take((pA + pI) * q), CF = b.Take(nA * q), CG = b.Take(pA * q);
  for (std::int32_t j = 0; j < q; ++j) EXPECT_NEAR(r.eigenvalues[j].value, w[j], 1e-9) << j;
  const double coordinate = 1e-9, percent = 1e-9;
  // One set of signs serves both sides: flipping an axis flips rows and columns together, so an
  // engine that flipped only one of them fails on the rows.
  auto sign = Signs(r.columnCoordinates, G, q);
  ExpectAxes(r.columnCoordinates, G, q, sign, coordinate, "column");
  ExpectAxes(r.rowCoordinates, F, q, sign, coordinate, "row");
  ExpectAxes(r.rowQualities, QF, q, std::vector<double>(q, 1), percent, "row quality");
  ExpectAxes(r.columnQualities, QG, q, std::vector<double>(q, 1), percent, "column quality");
  ExpectAxes(r.rowContributions, CF, q, std::vector<double>(q, 1), percent, "row contribution");
  ExpectAxes(r.columnContributions, CG, q, std::vector<double>(q, 1), percent, "column contribution");
}

// Simple correspondence analysis with supplementary rows and a supplementary column.
TEST(Factorial, CorrespondenceAgainstNumpy) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-numpy");
  const std::int32_t nA = 8, nI = 2, pA = 6, pI = 1, q = 2;
  // The table drawn from this seed has strictly positive cells, at least 1, so no row or column
  // sum is zero. The extra weight on the diagonal is 10 * (j + 1)^2: 10, 40, 90 and so on up to
  // 360 in the last active column.
  CRandomSequence random(43);
  std::vector<double> x(static_cast<std::size_t>(nA + nI) * (pA + pI));
  // A diagonal of unequal weights keeps the first eigenvalues apart.
  for (std::int32_t i = 0; i < nA + nI; ++i)
    for (std::int32_t j = 0; j < pA + pI; ++j)
      x[i * (pA + pI) + j] = 1 + random.NextBelow(10) + (i == j ? 10 * (j + 1) * (j + 1) : 0);
  CAfc afc(nA, nI, pA, pI, x.data());
  ASSERT_TRUE(afc.Run());
  // The profiles lie in a space of one dimension less than the columns, so 6 active columns give 5
  // axes. The count leaves out the trivial axis, which the raw diagonal still holds in first
  // place.
  EXPECT_EQ(afc.AxisCount(), pA - 1);
  EXPECT_NEAR(afc.GetDiagonal()[0], 1, 1e-12);  // the trivial axis
  SResultatsFactoriels r;
  ASSERT_TRUE(afc.ComputeResults(q, r));
  // The table lists every non-trivial eigenvalue, 5 here, whatever q is; that is why the last
  // cumulative percentage can reach 100 with q = 2.
  ASSERT_EQ(r.eigenvalues.size(), static_cast<std::size_t>(pA - 1));
  EXPECT_NEAR(r.eigenvalues.back().cumulative, 100, 1e-9);
  std::string input = std::to_string(nA) + " " + std::to_string(nI) + " " + std::to_string(pA) + " " +
                      std::to_string(pI) + " " + std::to_string(q) + "\n" + MatrixText(x, nA + nI, pA + pI);
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(py, std::string(kHeader) + kCorrespondence, input, out, error)) << error;
  ExpectCorrespondence(r, out, nA, nI, pA, pI, q);
}

// Multiple correspondence analysis is the correspondence analysis of the table of 0/1 answers, so
// the numpy script of the simple analysis serves as oracle here as well.
TEST(Factorial, MultipleCorrespondenceAgainstNumpy) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-numpy");
  // 3 questions of 3 answers make 9 columns, in blocks of 3 per question.
  const std::int32_t n = 80, Q = 3, A = 3, p = Q * A, q = 2;
  // Answers that follow a hidden group more or less closely, so the axes differ.
  CRandomSequence random(45);
  std::vector<std::uint8_t> t(static_cast<std::size_t>(n) * p, 0);
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t group = random.NextBelow(A);
    for (std::int32_t k = 0; k < Q; ++k) {
      // Question 0 copies the group for 9 draws in 10, question 1 for 6 and question 2 for 3; the
      // other draws pick any answer, which may still be the group's.
      std::int32_t answer = random.NextBelow(10) < 9 - 3 * k ? group : random.NextBelow(A);
      // Sets one 1 in the question's block. Row 2, question 1, answer 2 goes to index 2 * 9 + 1 *
      // 3 + 2 = 23.
      t[static_cast<std::size_t>(i) * p + k * A + answer] = 1;
    }
  }
  CAfcd afcd(n, 0, p, 0, t.data());
  ASSERT_TRUE(afcd.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(afcd.ComputeResults(q, r));
  // A complete disjunctive table of Q questions has a total inertia of p / Q - 1.
  double inertia = 0;
  // The sum needs the full eigenvalue table, not just the q axes. Here it is 9 / 3 - 1 = 2, which
  // holds as long as each of the 9 columns has at least one answer.
  for (const auto& e : r.eigenvalues) inertia += e.value;
  EXPECT_NEAR(inertia, static_cast<double>(p) / Q - 1, 1e-12);
  // The engine reads bytes while MatrixText takes doubles, so the 0/1 table is widened for the
  // oracle.
  std::vector<double> x(t.begin(), t.end());
  // The zeros are the counts of supplementary rows and columns. With pI = 0 the script skips its
  // stacking step, which would otherwise work on an empty block.
  std::string input = std::to_string(n) + " 0 " + std::to_string(p) + " 0 " + std::to_string(q) + "\n" +
                      MatrixText(x, n, p);
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(py, std::string(kHeader) + kCorrespondence, input, out, error)) << error;
  ExpectCorrespondence(r, out, n, 0, p, 0, q);
}

// Hand-made tables where a plain formula would divide by zero: a column without spread and a row
// without mass.
TEST(Factorial, ConstantVariableAndEmptyRow) {
  // A constant variable: a zero row and column of R, its eigenvalue last.
  std::vector<double> x = {1, 5, 2, 2, 5, 1, 3, 5, 5, 4, 5, 3};
  // The rows are (1, 5, 2), (2, 5, 1), (3, 5, 5) and (4, 5, 3), so the middle column has deviation
  // 0. Index 8 is the last diagonal element of the 3 x 3 matrix.
  CAcp acp(4, 0, 3, 0, x.data());
  ASSERT_TRUE(acp.Run());
  EXPECT_NEAR(acp.GetDiagonal()[8], 0, 1e-9);
  // An active row without any answer: no coordinates, quality or contribution.
  std::vector<std::uint8_t> t = {1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1};
  // Three questions of two answers, each row filled and each with its own pattern. Three distinct
  // profiles span two axes, so a request for 2 is met.
  CAfcd afcd(3, 0, 6, 0, t.data());
  ASSERT_TRUE(afcd.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(afcd.ComputeResults(2, r));
  (void)r;
  // Two questions of two answers for three rows; the middle row is all zeros and the other two
  // have no answer in common.
  std::vector<std::uint8_t> withEmpty = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1};
  CAfcd empty(3, 0, 4, 0, withEmpty.data());
  ASSERT_TRUE(empty.Run());
  // Two distinct answer patterns: a single axis.
  EXPECT_EQ(empty.AxisCount(), 1);
  // Asking for more axes than exist is refused instead of being filled up, and the same object can
  // still be asked again for fewer.
  EXPECT_FALSE(empty.ComputeResults(2, r));
  ASSERT_TRUE(empty.ComputeResults(1, r));
  // With one axis, index 1 is row 1, the empty one. The comparison with 0 is exact and would fail
  // on the NaN that 0 / 0 gives.
  EXPECT_EQ(r.rowCoordinates[1], 0);
  EXPECT_EQ(r.rowQualities[1], 0);
  EXPECT_EQ(r.rowContributions[1], 0);
}

// FactoMineR as the independent oracle: eigenvalues, coordinates, qualities
// and contributions of the published analyses, to 1e-9 up to each axis's sign.
const char* const kRHeader =
    "suppressPackageStartupMessages(library(FactoMineR))\n"
    "l <- readLines(commandArgs(TRUE)[1])\nh <- as.integer(strsplit(trimws(l[1]), ' +')[[1]])\n"
    "nA <- h[1]; nI <- h[2]; pA <- h[3]; pI <- h[4]; q <- h[5]\n"
    "x <- matrix(scan(text = l[-(1:2)], quiet = TRUE), nrow = nA + nI, byrow = TRUE)\n"
    "out <- function(a) cat(format(as.vector(t(as.matrix(a))), digits = 17), '\\n')\n"
    "rows <- if (nI > 0) (nA + 1):(nA + nI) else NULL\ncols <- if (pI > 0) (pA + 1):(pA + pI) else NULL\n";

// The line of counts that both script headers expect first, in the fixed order nA, nI, pA, pI, q.
std::string Header(std::int32_t nA, std::int32_t nI, std::int32_t pA, std::int32_t pI, std::int32_t q) {
  return std::to_string(nA) + " " + std::to_string(nI) + " " + std::to_string(pA) + " " + std::to_string(pI) + " " +
         std::to_string(q) + "\n";
}

// Rows of latent factors of unequal strength plus noise, so the first axes stand apart.
std::vector<double> LatentData(CRandomSequence& random, std::int32_t rows, std::int32_t columns, std::int32_t factors) {
  // One loading per factor and column, drawn once for the whole table, so all rows share the same
  // structure.
  std::vector<double> load(static_cast<std::size_t>(factors) * columns);
  for (double& l : load) l = random.NextUnit() * 2 - 1;
  std::vector<double> x(static_cast<std::size_t>(rows) * columns), f(static_cast<std::size_t>(factors));
  for (std::int32_t i = 0; i < rows; ++i) {
    // The spread shrinks from one factor to the next: with 4 factors the multipliers are 5, 4, 3
    // and 2. Factors of equal strength would give close eigenvalues, whose axes two programs may
    // rotate differently.
    for (std::int32_t k = 0; k < factors; ++k) f[k] = (random.NextUnit() - 0.5) * (factors - k + 1);
    for (std::int32_t j = 0; j < columns; ++j) {
      double v = random.NextUnit() * 2;
      for (std::int32_t k = 0; k < factors; ++k) v += load[static_cast<std::size_t>(k) * columns + j] * f[k];
      // Gives every column its own scale, which a normed analysis must cancel.
      x[static_cast<std::size_t>(i) * columns + j] = v * (j + 1);
    }
  }
  return x;
}

// Larger tables, up to 10000 rows or 200 active columns, with and without supplementary points.
TEST(FactoMineR, PcaOfSurveySizes) {
  std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript (r-cran-factominer)");
  struct SCase {
    std::int32_t nA, nI, pA, pI, q;
  };
  CRandomSequence random(47);
  // The generator runs on from case to case, so adding or reordering cases changes the data of
  // those that follow.
  for (const SCase& c : {SCase{3000, 20, 10, 2, 4}, SCase{10000, 0, 50, 0, 5}, SCase{1200, 10, 200, 3, 5}}) {
    SCOPED_TRACE(std::to_string(c.nA) + " x " + std::to_string(c.pA));
    std::vector<double> x = LatentData(random, c.nA + c.nI, c.pA + c.pI, c.q);
    CAcp acp(c.nA, c.nI, c.pA, c.pI, x.data());
    ASSERT_TRUE(acp.Run());
    SResultatsFactoriels res;
    ASSERT_TRUE(acp.ComputeResults(c.q, res));
    // PCA standardises the columns by default, as the engine does. Where a case has no
    // supplementary points, rows and cols are NULL and rbind adds nothing. cos2 is a fraction and
    // is multiplied by 100 to match the engine's percentages, while contrib is in percent already.
    const std::string script = std::string(kRHeader) +
                               "r <- PCA(as.data.frame(x), ncp = q, ind.sup = rows, quanti.sup = cols, graph = FALSE)\n"
                               "out(r$eig[1:pA, 1])\nout(rbind(r$ind$coord, r$ind.sup$coord))\n"
                               "out(rbind(r$ind$cos2, r$ind.sup$cos2) * 100)\nout(r$ind$contrib)\n"
                               "out(rbind(r$var$coord, r$quanti.sup$coord))\n";
    std::vector<double> out;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle(r, script, Header(c.nA, c.nI, c.pA, c.pI, c.q) + MatrixText(x, c.nA + c.nI, c.pA + c.pI),
                                   out, error))
        << error;
    SBlocks b{out};
    // The same order as in the numpy test: eigenvalues, row coordinates, qualities, contributions,
    // column coordinates.
    auto w = b.Take(c.pA), F = b.Take((c.nA + c.nI) * c.q), Q = b.Take((c.nA + c.nI) * c.q), C = b.Take(c.nA * c.q),
         G = b.Take((c.pA + c.pI) * c.q);
    for (std::int32_t j = 0; j < c.pA; ++j) EXPECT_NEAR(res.eigenvalues[j].value, w[j], 1e-9) << j;
    auto sign = Signs(res.columnCoordinates, G, c.q);
    const std::vector<double> same(static_cast<std::size_t>(c.q), 1.0);
    ExpectAxes(res.columnCoordinates, G, c.q, sign, 1e-9, "variable");
    ExpectAxes(res.rowCoordinates, F, c.q, sign, 1e-9, "row");
    ExpectAxes(res.rowQualities, Q, c.q, same, 1e-9, "quality");
    ExpectAxes(res.rowContributions, C, c.q, same, 1e-9, "contribution");
  }
}

// Offsets on one column and on all (years, postal codes, timestamps), every
// table in one FactoMineR run; each figure within 1e-9 absolutely and of
// its axis's own scale. A spread of 1000 keeps 1e8 well posed.
TEST(FactoMineR, PcaOfOffsetColumns) {
  std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript (r-cran-factominer)");
  const std::int32_t nA = 300, nI = 5, pA = 6, pI = 1, q = 3, columns = pA + pI;
  CRandomSequence random(48);
  std::vector<double> base = LatentData(random, nA + nI, columns, q);
  // Applied before the offsets, so the spread grows while the offsets stay as given.
  for (double& v : base) v *= 1000;
  struct SOffset {
    double offset;
    bool all;
  };
  const SOffset offsets[] = {{1e4, false}, {1e4, true}, {1e6, false}, {1e6, true}, {1e8, false}, {1e8, true}};
  std::vector<std::vector<double>> tables;
  std::string input;
  for (const SOffset& o : offsets) {
    // Starts again from the base table, so the offsets do not add up from one case to the next.
    std::vector<double> x = base;
    for (std::int32_t i = 0; i < nA + nI; ++i)
      for (std::int32_t j = 0; j < columns; ++j)
        if (o.all || j == 2) x[static_cast<std::size_t>(i) * columns + j] += o.offset;
    // Unlike the other inputs, this one has no dimension line: the script reads a plain stream of
    // numbers and steps from table to table by 5 counts plus the cells, here 5 + 305 * 7 = 2140.
    // An extra number would displace every table after it.
    input += Header(nA, nI, pA, pI, q);
    for (double v : x) input += nuvtest::ExactText(v) + " ";
    input += "\n";
    tables.push_back(x);
  }
  const std::string script =
      "suppressPackageStartupMessages(library(FactoMineR))\n"
      "a <- scan(commandArgs(TRUE)[1], quiet = TRUE)\nat <- 1\n"
      "out <- function(v) cat(format(as.vector(t(as.matrix(v))), digits = 17), '\\n')\n"
      "while (at <= length(a)) {\n"
      "  nA <- a[at]; nI <- a[at + 1]; pA <- a[at + 2]; pI <- a[at + 3]; q <- a[at + 4]\n"
      "  size <- (nA + nI) * (pA + pI)\n"
      "  x <- matrix(a[(at + 5):(at + 4 + size)], ncol = pA + pI, byrow = TRUE)\n  at <- at + 5 + size\n"
      "  r <- PCA(as.data.frame(x), ncp = q, ind.sup = (nA + 1):(nA + nI), quanti.sup = (pA + 1):(pA + pI),\n"
      "           graph = FALSE)\n"
      "  out(r$eig[1:pA, 1]); out(rbind(r$ind$coord, r$ind.sup$coord))\n"
      "  out(rbind(r$ind$cos2, r$ind.sup$cos2) * 100); out(r$ind$contrib)\n"
      "  out(rbind(r$var$coord, r$quanti.sup$coord))\n}\n";
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(r, script, input, out, error)) << error;
  // One reader for all six tables. Its position carries over from one pass of the loop to the
  // next, so each pass must take exactly what the script printed for its table.
  SBlocks b{out};
  // Within 1e-9 of the value (absolutely below 1) and of the axis's own
  // scale, its largest magnitude.
  auto expectAxes = [&](const std::vector<double>& ours, const std::vector<double>& theirs,
                        const std::vector<double>& sign, const char* what) {
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    // Works axis by axis because the tolerance depends on the axis. A value of 200 on an axis
    // whose largest is 500 may differ by 1e-9 * 200 = 2e-7; a value of 0.001 on an axis whose
    // largest is 0.5 by 1e-9 * 0.5 = 5e-10.
    for (std::int32_t a = 0; a < q; ++a) {
      double scale = 0;
      for (std::size_t i = static_cast<std::size_t>(a); i < theirs.size(); i += q) scale = std::max(scale, std::fabs(theirs[i]));
      for (std::size_t i = static_cast<std::size_t>(a); i < theirs.size(); i += q)
        EXPECT_NEAR(ours[i], sign[a] * theirs[i], 1e-9 * std::min(std::max(1.0, std::fabs(theirs[i])), scale))
            << what << " " << i / q << " axis " << a;
    }
  };
  for (std::size_t c = 0; c < tables.size(); ++c) {
    SCOPED_TRACE("offset " + std::to_string(offsets[c].offset) + (offsets[c].all ? " on every column" : " on one"));
    CAcp acp(nA, nI, pA, pI, tables[c].data());
    ASSERT_TRUE(acp.Run());
    SResultatsFactoriels res;
    ASSERT_TRUE(acp.ComputeResults(q, res));
    auto w = b.Take(pA), F = b.Take((nA + nI) * q), Q = b.Take((nA + nI) * q), C = b.Take(nA * q),
         G = b.Take((pA + pI) * q);
    // G is the last block of a table, so if it is complete the blocks before it were too. This
    // must come before Signs, which indexes G without looking at its length.
    ASSERT_EQ(G.size(), static_cast<std::size_t>((pA + pI) * q));
    for (std::int32_t j = 0; j < pA; ++j) EXPECT_NEAR(res.eigenvalues[j].value, w[j], 1e-9) << j;
    auto sign = Signs(res.columnCoordinates, G, q);
    const std::vector<double> same(static_cast<std::size_t>(q), 1.0);
    expectAxes(res.columnCoordinates, G, sign, "variable");
    expectAxes(res.rowCoordinates, F, sign, "row");
    expectAxes(res.rowQualities, Q, same, "quality");
    expectAxes(res.rowContributions, C, same, "contribution");
  }
  // Nothing may be left over: surplus numbers would mean that the blocks and the script's output
  // had drifted apart.
  EXPECT_EQ(b.at, out.size());
}

// Eight questions of five answers, one answer nobody gave in each: the
// empty columns stay out and the axes are the 8 x 4 - 8 non-zero ones.
TEST(FactoMineR, McaWithColumnsOfNoMass) {
  std::string rs = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rs, "Rscript (r-cran-factominer)");
  const std::int32_t n = 400, Q = 8, A = 5, p = Q * A, q = 4;
  CRandomSequence random(49);
  std::vector<std::int32_t> unused(Q);
  // Picks for each question the answer that is then kept out of the data, which leaves one
  // all-zero column in each block of 5.
  for (std::int32_t k = 0; k < Q; ++k) unused[k] = random.NextBelow(A);
  std::vector<std::uint8_t> t(static_cast<std::size_t>(n) * p, 0);
  std::vector<double> codes(static_cast<std::size_t>(n) * Q);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t group = random.NextBelow(A);
    for (std::int32_t k = 0; k < Q; ++k) {
      // The integer division lowers the bound every second question: 7, 7, 6, 6, 5, 5, 4, 4 draws
      // in 10 follow the group.
      std::int32_t answer = random.NextBelow(10) < 7 - k / 2 ? group : random.NextBelow(A);
      // Moves on by 1 to 4 places modulo 5, so it can never land on the unused answer again. With
      // 3 unused and a draw of 2, the answer becomes (3 + 1 + 2) % 5 = 1.
      if (answer == unused[k]) answer = (answer + 1 + random.NextBelow(A - 1)) % A;
      t[static_cast<std::size_t>(i) * p + k * A + answer] = 1;
      // The same answer in the form MCA wants, one column per question with codes from 1.
      // FactoMineR builds its own indicator table from them.
      codes[static_cast<std::size_t>(i) * Q + k] = answer + 1;
    }
  }
  CAfcd afcd(n, 0, p, 0, t.data());
  ASSERT_TRUE(afcd.Run());
  // 8 * 4 - 8 = 24: each question loses its empty column and one more dimension, as its answers
  // add up to 1 in every row.
  EXPECT_EQ(afcd.AxisCount(), Q * (A - 1) - Q);
  SResultatsFactoriels r;
  ASSERT_TRUE(afcd.ComputeResults(q, r));
  ASSERT_EQ(r.eigenvalues.size(), static_cast<std::size_t>(Q * (A - 1) - Q));
  const std::string script =
      std::string(kRHeader) +
      "d <- as.data.frame(lapply(1:pA, function(k) factor(paste0('Q', k, '_', x[, k]))))\n"
      "r <- MCA(d, ncp = q, graph = FALSE)\nout(nrow(r$eig))\nout(r$eig[, 1])\nout(r$ind$coord)\n"
      "out(r$ind$cos2 * 100)\nout(r$ind$contrib)\nout(r$var$coord)\nout(r$var$cos2 * 100)\nout(r$var$contrib)\n";
  std::vector<double> out;
  std::string error;
  // The column count passed to the script is Q, the questions, not the p = 40 indicator columns.
  // An answer nobody gave never becomes a factor level, and with codes of one digit the levels
  // sort in the order of our columns.
  ASSERT_TRUE(nuvtest::RunOracle(rs, script, Header(n, 0, Q, 0, q) + MatrixText(codes, n, Q), out, error)) << error;
  SBlocks b{out};
  // The script prints its number of eigenvalues first, since the next block is sized by it: with
  // another count, every later block would be cut in the wrong place.
  ASSERT_EQ(b.Take(1), std::vector<double>{static_cast<double>(Q * (A - 1) - Q)});
  auto w = b.Take(Q * (A - 1) - Q), F = b.Take(n * q), QF = b.Take(n * q), CF = b.Take(n * q);
  const std::int32_t used = Q * (A - 1);
  // Only 8 * 4 = 32 columns come back from the oracle, against 40 in our results.
  auto G = b.Take(used * q), QG = b.Take(used * q), CG = b.Take(used * q);
  for (std::size_t j = 0; j < w.size(); ++j) EXPECT_NEAR(r.eigenvalues[j].value, w[j], 1e-9) << j;
  // Our columns without the empty ones, in FactoMineR's order of levels.
  std::vector<double> g, qg, cg;
  for (std::int32_t k = 0; k < p; ++k) {
    // k / A is the question of column k and k % A its answer. The coordinates of an empty column
    // must be exactly 0, not NaN.
    if (k % A == unused[k / A]) {
      for (std::int32_t j = 0; j < q; ++j) EXPECT_EQ(r.columnCoordinates[static_cast<std::size_t>(k) * q + j], 0);
      continue;
    }
    for (std::int32_t j = 0; j < q; ++j) {
      g.push_back(r.columnCoordinates[static_cast<std::size_t>(k) * q + j]);
      qg.push_back(r.columnQualities[static_cast<std::size_t>(k) * q + j]);
      cg.push_back(r.columnContributions[static_cast<std::size_t>(k) * q + j]);
    }
  }
  // Uses the filtered coordinates: the unfiltered ones would pair our columns with different ones
  // of the oracle.
  auto sign = Signs(g, G, q);
  const std::vector<double> same(static_cast<std::size_t>(q), 1.0);
  ExpectAxes(g, G, q, sign, 1e-9, "column");
  ExpectAxes(r.rowCoordinates, F, q, sign, 1e-9, "row");
  ExpectAxes(r.rowQualities, QF, q, same, 1e-9, "row quality");
  ExpectAxes(r.rowContributions, CF, q, same, 1e-9, "row contribution");
  ExpectAxes(qg, QG, q, same, 1e-9, "column quality");
  ExpectAxes(cg, CG, q, same, 1e-9, "column contribution");
}

// A table of near-independent counts: its small eigenvalues lie close
// together, where the earlier stop lost a few tenths of a percent.
TEST(FactoMineR, CorrespondenceWithCloseSmallEigenvalues) {
  std::string rs = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rs, "Rscript (r-cran-factominer)");
  const std::int32_t nA = 14, nI = 2, pA = 9, pI = 1, q = 5;
  CRandomSequence random(51);
  // Each cell is 40 plus a draw below 12, plus 6 where row and column agree modulo 3. The three
  // groups lift two axes; the rest is noise, and its eigenvalues are small and close.
  std::vector<double> x(static_cast<std::size_t>(nA + nI) * (pA + pI));
  for (std::int32_t i = 0; i < nA + nI; ++i)
    for (std::int32_t j = 0; j < pA + pI; ++j)
      x[static_cast<std::size_t>(i) * (pA + pI) + j] = 40 + random.NextBelow(12) + (i % 3 == j % 3 ? 6 : 0);
  CAfc afc(nA, nI, pA, pI, x.data());
  ASSERT_TRUE(afc.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(afc.ComputeResults(q, r));
  const std::string script =
      std::string(kRHeader) +
      "r <- CA(as.data.frame(x), ncp = q, row.sup = rows, col.sup = cols, graph = FALSE)\nout(r$eig[, 1])\n"
      "out(rbind(r$row$coord, r$row.sup$coord))\nout(rbind(r$col$coord, r$col.sup$coord))\n"
      "out(rbind(r$row$cos2, r$row.sup$cos2) * 100)\nout(rbind(r$col$cos2, r$col.sup$cos2) * 100)\n"
      "out(r$row$contrib)\nout(r$col$contrib)\n";
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rs, script, Header(nA, nI, pA, pI, q) + MatrixText(x, nA + nI, pA + pI), out, error))
      << error;
  SBlocks b{out};
  // CA prints all pA - 1 = 8 eigenvalues while the coordinates cover q = 5 axes, so the comparison
  // reaches into the close ones.
  auto w = b.Take(pA - 1), F = b.Take((nA + nI) * q), G = b.Take((pA + pI) * q), QF = b.Take((nA + nI) * q),
       QG = b.Take((pA + pI) * q), CF = b.Take(nA * q), CG = b.Take(pA * q);
  ASSERT_EQ(r.eigenvalues.size(), w.size());
  // Tighter than the 1e-9 used elsewhere, because the eigenvalues themselves are small.
  for (std::size_t j = 0; j < w.size(); ++j) EXPECT_NEAR(r.eigenvalues[j].value, w[j], 1e-12) << j;
  // The fixture is what it says: two of the small eigenvalues within 5 % of each other.
  double closest = 1;
  // Starts at index 2, after the two axes of the modulo pattern, and takes the gap relative to the
  // larger value: 0.0040 followed by 0.0039 gives 0.025. If a change of seed or generator spread
  // the values out, the test would fail instead of quietly covering an easier case.
  for (std::size_t j = 2; j + 1 < w.size(); ++j) closest = std::min(closest, (w[j] - w[j + 1]) / w[j]);
  EXPECT_LT(closest, 0.05);
  auto sign = Signs(r.columnCoordinates, G, q);
  const std::vector<double> same(static_cast<std::size_t>(q), 1.0);
  ExpectAxes(r.columnCoordinates, G, q, sign, 1e-9, "column");
  ExpectAxes(r.rowCoordinates, F, q, sign, 1e-9, "row");
  ExpectAxes(r.rowQualities, QF, q, same, 1e-9, "row quality");
  ExpectAxes(r.columnQualities, QG, q, same, 1e-9, "column quality");
  ExpectAxes(r.rowContributions, CF, q, same, 1e-9, "row contribution");
  ExpectAxes(r.columnContributions, CG, q, same, 1e-9, "column contribution");
}

}  // namespace
}  // namespace zizuzoz
