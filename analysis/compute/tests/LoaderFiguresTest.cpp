/*
 * Checks the figures CLecteurDonnees draws from answer matrices against hand-worked numbers,
 * direct counting, SciPy, NumPy and R. The count and cross figures come in two stages: a static
 * pass sums weights into a flat array, then a method of a loader instance turns those sums into
 * percentages, expected counts and statistics. The flat arrays do not describe their own layout,
 * so the tests repeat the index arithmetic and must change along with it. Random inputs are
 * seeded, so a failing case comes back with the same data. The unit-weight shortcuts must equal
 * the weighted path exactly, not nearly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/compute/Distributions.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Vecteur.h"
#include "platform/random/RandomSequence.h"

namespace zizuzoz {
namespace {

// Turns literal rows into a matrix. The width is passed separately because the matrix takes it at
// construction, and no row may be longer than that. The callers write empty cells out as
// kEmptyCell, so no test leans on what SetRowCount puts in a new cell.
CMatriceReponses Answers(const std::vector<std::vector<std::int16_t>>& rows, std::int16_t columns) {
  CMatriceReponses m(columns);
  m.SetRowCount(static_cast<std::int32_t>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      m.SetAt(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
  return m;
}

TEST(LoaderCounts, HiddenResponsesCountOnlyInTheTotal) {
  // Responses 0, 1, 2 (don't know) on lines 0, 1, 2; response 3 is hidden; line 3 is the Total.
  const std::int16_t map[] = {0, 1, 2, -1};
  auto answers = Answers({{0, 1}, {1, kEmptyCell}, {3, kEmptyCell}, {2, kEmptyCell}, {kEmptyCell, kEmptyCell}}, 2);
  const double weights[] = {1, 2, 4, 0.5, 3};
  std::vector<double> counts;
  double base = 0, total = 0;
  CLecteurDonnees::CountAnswers(answers, weights, 4, map, nullptr, counts, base, total);
  EXPECT_EQ(counts, (std::vector<double>{1, 3, 0.5, 0, 1, 2, 1, 0}));
  // The base adds each respondent with a visible response once: 1 + 2 + 0.5 = 3.5. Row 0 gives two
  // responses yet adds its weight once, and row 2, whose response is hidden, adds nothing.
  EXPECT_EQ(base, 3.5);
  // Hidden and unanswered rows enter the total: 1 + 2 + 4 + 0.5 + 3 = 10.5.
  EXPECT_EQ(total, 10.5);
  const std::uint8_t filter[] = {1, 0, 1, 1, 1};
  // The filter drops row 1, of weight 2, from both sums. The outputs still hold the first results,
  // so this also shows that they are reset and not added to.
  CLecteurDonnees::CountAnswers(answers, weights, 4, map, filter, counts, base, total);
  EXPECT_EQ(base, 1.5);
  EXPECT_EQ(total, 8.5);
}

TEST(LoaderCounts, FiguresOfAMultipleAnswerQuestion) {
  const std::int16_t map[] = {0, 1, 2};
  // Weighted counts 1, 3, 0.5 on a base of 3.5 and a total of 10.5.
  const std::vector<double> counts = {1, 3, 0.5, 1, 2, 1};
  for (std::int16_t totalType : {0, 1}) {
    SParametresCalcul parameters;
    parameters.totalType = totalType;
    CLecteurDonnees loader(parameters);
    std::vector<CountRecord> r;
    // Four lines are asked for from three responses: 3 is the place of the Total line and 2 the
    // don't-know response. The counts cover the responses alone, so the call has to work out the
    // Total line itself.
    loader.ComputeCountFigures(r, counts, 3.5, 10.5, 4, 3, map, 3, 2);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_DOUBLE_EQ(r[1][kCountWeighted], 3);
    EXPECT_DOUBLE_EQ(r[1][kCountPercentBase], 3 / 3.5 * 100);
    // The don't-know weight leaves the denominator, 3.5 - 0.5 = 3, and the don't-know line itself
    // gets no such percentage.
    EXPECT_DOUBLE_EQ(r[1][kCountPercentKnown], 3 / 3.0 * 100);
    EXPECT_EQ(r[2][kCountPercentKnown], kDontKnowValue);
    // Percent of responses divides by the answers given, 1 + 3 + 0.5 = 4.5, not by the
    // respondents. The cumulative figure adds up the lines on that same scale.
    EXPECT_DOUBLE_EQ(r[1][kCountPercentResponses], 3 / 4.5 * 100);
    EXPECT_DOUBLE_EQ(r[1][kCountPercentTotal], 3 / 10.5 * 100);
    EXPECT_DOUBLE_EQ(r[1][kCountCumulative], 4 / 4.5 * 100);
    EXPECT_DOUBLE_EQ(r[1][kCountAverageWeight], 1.5);
    EXPECT_DOUBLE_EQ(r[1][kCountLow], ConfidenceLowerBound(3 / 3.5 * 100, 3.5, 1.96));
    EXPECT_DOUBLE_EQ(r[1][kCountHigh], 100);  // clamped
    const CountRecord& t = r[3];
    // Type 0 shows the sum of the answers on the Total line and type 1 the whole weighted total.
    // With type 1 the percentage is set to 100, where 10.5 / 3.5 would give 300.
    if (totalType == 0) {
      EXPECT_DOUBLE_EQ(t[kCountWeighted], 4.5);
      EXPECT_DOUBLE_EQ(t[kCountPercentBase], 4.5 / 3.5 * 100);  // above 100: several answers
    } else {
      EXPECT_DOUBLE_EQ(t[kCountWeighted], 10.5);
      EXPECT_DOUBLE_EQ(t[kCountPercentBase], 100);
    }
    EXPECT_EQ(t[kCountCumulative], kDontKnowValue);
    EXPECT_DOUBLE_EQ(t[kCountPercentKnown], (1 + 3) / 3.0 * 100);
    // On the Total line this is the share of the base in the total, 33.3 percent, whichever type
    // is chosen. It does not follow from the weighted count shown on that line.
    EXPECT_DOUBLE_EQ(t[kCountPercentTotal], 3.5 / 10.5 * 100);
    EXPECT_EQ(t[kCountAverageWeight], kDontKnowValue);
    EXPECT_EQ(t[kCount100], 100);
  }
}

// Two single-answer questions over the same rows, with one weight a row. The weights must be as
// many as the rows, since the crossing takes them as a bare pointer without a length.
struct SCrossData {
  std::int32_t rows = 0, nA = 0, nB = 0;
  CMatriceReponses a{1}, b{1};
  std::vector<double> weights;
};

// Single answers, every response given often enough that no line or column is empty.
SCrossData RandomCross(std::uint32_t seed, std::int32_t rows, std::int32_t nA, std::int32_t nB) {
  // The draws of a row come in a fixed order: line, column, weight. Reordering them or adding one
  // changes the data behind every seed used here.
  CRandomSequence random(seed);
  SCrossData d;
  d.rows = rows;
  d.nA = nA;
  d.nB = nB;
  d.a.SetRowCount(rows);
  d.b.SetRowCount(rows);
  for (std::int32_t i = 0; i < rows; ++i) {
    std::int32_t a = random.NextBelow(nA);
    d.a.SetAt(i, 0, static_cast<std::int16_t>(a));
    // Ties the column to the line so that the table is not flat. The offset has nB + 1 values, and
    // both 0 and nB land on a % nB: with nB = 3 and a = 1, offsets 0 to 3 give columns 1, 2, 0, 1,
    // so column 1 comes up twice as often.
    d.b.SetAt(i, 0, static_cast<std::int16_t>((a + random.NextBelow(nB + 1)) % nB));
    // Fractional weights reveal a path that counts respondents where it should add weights.
    d.weights.push_back(0.5 + random.NextUnit());
  }
  return d;
}

TEST(LoaderCross, CellsAgainstDirectCounting) {
  SCrossData d = RandomCross(7, 500, 4, 3);
  std::vector<std::int16_t> mapA = {0, 1, 2, 3}, mapB = {0, 1, 2};
  std::vector<double> cells;
  std::vector<std::uint8_t> respondents;
  // The result has one more line and one more column than there are responses, for the margins.
  // Cell (a, b) is at b + 4 * a, a line's margin at 3 + 4 * a, a column's at b + 4 * 4 and the
  // grand total at 3 + 4 * 4 = 19.
  CLecteurDonnees::CrossAnswers(d.a, d.b, d.weights.data(), 4, mapA.data(), 3, mapB.data(), cells, &respondents);
  // Shaped like cells so that one index serves both. Its margins stay 0, and grand is added up
  // from the inner cells instead.
  std::vector<double> direct(5 * 4, 0.0);
  for (std::int32_t i = 0; i < d.rows; ++i) direct[d.b.GetAt(i, 0) + 4 * d.a.GetAt(i, 0)] += d.weights[i];
  double grand = 0;
  for (std::int32_t a = 0; a < 4; ++a)
    for (std::int32_t b = 0; b < 3; ++b) {
      EXPECT_NEAR(cells[b + 4 * a], direct[b + 4 * a], 1e-9);
      grand += direct[b + 4 * a];
    }
  EXPECT_NEAR(cells[3 + 4 * 4], grand, 1e-9);
  EXPECT_EQ(respondents, std::vector<std::uint8_t>(500, 1));

  // Five lines (the Total last) by four columns (the Total first).
  CLecteurDonnees loader(SParametresCalcul{});
  std::vector<std::int16_t> lines = {0, 1, 2, 3}, columns = {1, 2, 3};
  std::vector<double> f;
  // The column map starts at 1 because column 0 is taken by the Total. The lines keep their own
  // numbers because their Total comes last, at 4.
  loader.ComputeCrossCells(f, cells, 5, 4, lines.data(), 4, 4, 3, columns.data(), 0);
  // The figure is the slowest index, then the line, then the column: with 5 lines of 4 columns,
  // each figure takes 20 places.
  auto at = [&](int fig, int l, int c) { return f[c + 4 * (l + 5 * fig)]; };
  for (std::int32_t a = 0; a < 4; ++a)
    for (std::int32_t b = 0; b < 3; ++b) {
      double n = direct[b + 4 * a], lt = cells[3 + 4 * a], ct = cells[b + 4 * 4];
      EXPECT_NEAR(at(kCrossCount, a, b + 1), n, 1e-9);
      EXPECT_NEAR(at(kCrossPercentAcross, a, b + 1), n / lt * 100, 1e-9);
      EXPECT_NEAR(at(kCrossPercentDown, a, b + 1), n / ct * 100, 1e-9);
      EXPECT_NEAR(at(kCrossPercentTotal, a, b + 1), n / grand * 100, 1e-9);
      EXPECT_NEAR(at(kCrossExpected, a, b + 1), lt * ct / grand, 1e-9);
      // Affinity sets the line's share of the column against its share of everyone. A line with 30
      // percent of the column and 20 percent overall gets 150; 100 means no attraction.
      EXPECT_NEAR(at(kCrossAffinity, a, b + 1), (n / ct * 100) / (lt / grand * 100) * 100, 1e-9);
      // The share expected under independence is the product of the two marginal shares. z is the
      // gap between the observed and expected shares in standard errors, with the weighted grand
      // total as the sample size.
      double p0 = lt * ct / grand / grand;
      double z = (n / grand - p0) / std::sqrt((1 - p0) * p0 / grand);
      EXPECT_NEAR(at(kCrossStatistic, a, b + 1), z, 1e-9);
      EXPECT_EQ(at(kCrossSignificance, a, b + 1), loader.SignificanceLevel(z));
    }
  EXPECT_NEAR(at(kCrossCount, 4, 0), grand, 1e-9);
  EXPECT_EQ(at(kCrossStatistic, 4, 0), kDontKnowValue);
  EXPECT_EQ(at(kCrossPercentDown, 4, 2), 100);
  EXPECT_EQ(at(kCrossPercentAcross, 1, 0), 100);
  // On a margin the expected count is the margin itself, as there is nothing to compare it with.
  EXPECT_EQ(at(kCrossExpected, 1, 0), at(kCrossCount, 1, 0));
}

TEST(LoaderCross, SmallExpectedCountsAreNotMarked) {
  // 20 interviews: line 0 and column 0 together 9 times, line 1 and column 1 10 times.
  CMatriceReponses a(1), b(1);
  a.SetRowCount(20);
  b.SetRowCount(20);
  for (int i = 0; i < 20; ++i) {
    a.SetAt(i, 0, static_cast<std::int16_t>(i < 10 ? 0 : 1));
    b.SetAt(i, 0, static_cast<std::int16_t>((i < 10) == (i != 0) ? 0 : 1));
  }
  std::vector<double> weights(20, 1.0), cells, f;
  std::int16_t map[] = {0, 1};
  CLecteurDonnees::CrossAnswers(a, b, weights.data(), 2, map, 2, map, cells, nullptr);
  // Cell (0, 0): 9 interviews where 4.5 are expected.
  for (std::int16_t minimum : {4, 5}) {
    SParametresCalcul parameters;
    parameters.minSignificantCount = minimum;
    CLecteurDonnees loader(parameters);
    // Here -1 stands for no Total line and no Total column, so each figure takes just 2 * 2
    // places.
    loader.ComputeCrossCells(f, cells, 2, 2, map, -1, 2, 2, map, -1);
    double statistic = f[0 + 2 * (0 + 2 * kCrossStatistic)];
    EXPECT_EQ(f[0 + 2 * (0 + 2 * kCrossExpected)], 4.5);
    EXPECT_GT(statistic, 1.96);
    // The statistic is (0.45 - 0.225) / sqrt(0.225 * 0.775 / 20), about 2.41, with either minimum.
    // The minimum governs the mark alone: 4.5 reaches 4 but not 5.
    EXPECT_EQ(f[0 + 2 * (0 + 2 * kCrossSignificance)], minimum == 4 ? 2 : 0);
  }
}

TEST(LoaderCross, ChiSquareAgainstScipyAndR) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-scipy");
  std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript (r-base-core)");
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The table grows with the seed, 4 by 3, 5 by 4 and 6 by 5, which gives (nA - 1) * (nB - 1) =
    // 6, 12 and 20 degrees of freedom.
    const std::int32_t nA = 3 + static_cast<std::int32_t>(seed), nB = 2 + static_cast<std::int32_t>(seed);
    SCrossData d = RandomCross(seed * 11, 400, nA, nB);
    std::vector<std::int16_t> mapA(nA), mapB(nB);
    for (std::int32_t i = 0; i < nA; ++i) mapA[i] = static_cast<std::int16_t>(i);
    for (std::int32_t i = 0; i < nB; ++i) mapB[i] = static_cast<std::int16_t>(i);
    std::vector<double> cells, f;
    CLecteurDonnees::CrossAnswers(d.a, d.b, d.weights.data(), nA, mapA.data(), nB, mapB.data(), cells, nullptr);
    CLecteurDonnees loader(SParametresCalcul{});
    loader.ComputeCrossCells(f, cells, nA, nA, mapA.data(), -1, nB, nB, mapB.data(), -1);
    double chi = 0, p = 0;
    std::int32_t df = 0;
    ComputeChiSquare(f, nA, nB, -1, -1, chi, df, p);
    std::string input;
    for (std::int32_t a = 0; a < nA; ++a) {
      // The stride is nB + 1 because cells keeps its margin column. Margins are not written out:
      // SciPy and R would take them for further categories.
      for (std::int32_t b = 0; b < nB; ++b) input += nuvtest::ExactText(cells[b + (nB + 1) * a]) + " ";
      input += "\n";
    }
    std::vector<double> out;
    std::string error;
    // Without the continuity correction this is the plain Pearson statistic. The script prints
    // chi, p and the degrees of freedom, then the expected counts line by line, hence the 3 + nA *
    // nB numbers required below.
    ASSERT_TRUE(nuvtest::RunOracle(py,
                                   "import sys, numpy as np\nfrom scipy.stats import chi2_contingency\n"
                                   "chi, p, dof, e = chi2_contingency(np.loadtxt(sys.argv[1]), correction=False)\n"
                                   "print(repr(float(chi)), repr(float(p)), dof, *[repr(float(x)) for x in e.flat])\n",
                                   input, out, error))
        << error;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(3 + nA * nB));
    // The tolerance follows the size of chi, while the p-value, which stays between 0 and 1, gets
    // an absolute one.
    EXPECT_NEAR(chi, out[0], 1e-9 * out[0]);
    EXPECT_EQ(df, out[2]);
    EXPECT_NEAR(p, out[1], df % 2 ? 1.5e-7 : 1e-12);
    for (std::int32_t a = 0; a < nA; ++a)
      for (std::int32_t b = 0; b < nB; ++b)
        EXPECT_NEAR(f[b + nB * (a + nA * kCrossExpected)], out[3 + b + nB * a], 1e-9);
    ASSERT_TRUE(nuvtest::RunOracle(r,
                                   "t <- chisq.test(as.matrix(read.table(commandArgs(TRUE)[1])), correct = FALSE)\n"
                                   "cat(format(c(t$statistic, t$p.value, t$parameter), digits = 17))\n",
                                   input, out, error))
        << error;
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(chi, out[0], 1e-9 * out[0]);
    EXPECT_NEAR(p, out[1], df % 2 ? 1.5e-7 : 1e-12);
    EXPECT_EQ(df, out[2]);
  }
}

TEST(LoaderNumeric, EdgeCases) {
  CLecteurDonnees loader(SParametresCalcul{});
  NumericRecord r;
  loader.ComputeNumericStatistics({1, 2, 3}, {1, 1, 1}, 0, r);
  EXPECT_DOUBLE_EQ(r[kNumMean], 2);
  // The variance divides by the 3 values and not by 2: (1 + 0 + 1) / 3.
  EXPECT_DOUBLE_EQ(r[kNumVariance], 2.0 / 3);
  EXPECT_DOUBLE_EQ(r[kNumMedian], 2);
  EXPECT_NEAR(r[kNumSkewness], 0, 1e-15);
  // The plain Gini index of 1, 2, 3 is 2/9, and the expected 1/3 is that times n / (n - 1) = 3/2.
  // This factor has no meaning for a single value.
  EXPECT_DOUBLE_EQ(r[kNumGini], 1.0 / 3);
  EXPECT_DOUBLE_EQ(r[kNumLow], 2 - 1.96 * std::sqrt(2.0 / 3) / std::sqrt(3.0));
  loader.ComputeNumericStatistics({7}, {2}, 0, r);
  EXPECT_EQ(r[kNumMinimum], 7);
  EXPECT_EQ(r[kNumMaximum], 7);
  EXPECT_EQ(r[kNumMedian], 7);
  // A single value has no spread, and skewness would divide by a zero variance.
  EXPECT_EQ(r[kNumSkewness], kDontKnowValue);
  EXPECT_EQ(r[kNumGini], kDontKnowValue);
  // The lower middle value of an even count; weights do not enter the median.
  loader.ComputeNumericStatistics({1, 2, 5, 9}, {9, 1, 1, 1}, 0, r);
  // A weighted median would be 1, since that value carries 9 of the 12 units of weight.
  EXPECT_EQ(r[kNumMedian], 2);

  const double values[] = {4, kDontKnowValue, kMissingValue, 6, 8};
  const double weights[] = {1, 2.5, 3, 0, 2};
  std::vector<double> kept, keptWeights;
  double dontKnow = 0, total = 0;
  // Value 6 is dropped for its zero weight and the missing value together with its weight 3. The
  // don't-know is not kept as a value, but its weight enters the total: 1 + 2.5 + 2 = 5.5.
  CLecteurDonnees::CollectValueWeights(values, weights, 5, nullptr, kept, keptWeights, dontKnow, total);
  EXPECT_EQ(kept, (std::vector<double>{4, 8}));
  EXPECT_EQ(dontKnow, 2.5);
  EXPECT_EQ(total, 5.5);
  loader.ComputeNumericStatistics(kept, keptWeights, dontKnow, r);
  // This is the summed weight of the kept values, 1 + 2, not their number.
  EXPECT_EQ(r[kNumResponses], 3);
  EXPECT_EQ(r[kNumDontKnow], 2.5);
  // The record still holds earlier figures, so an empty sample has to overwrite the mean with the
  // don't-know value.
  loader.ComputeNumericStatistics({}, {}, 1.5, r);
  EXPECT_EQ(r[kNumResponses], 0);
  EXPECT_EQ(r[kNumDontKnow], 1.5);
  EXPECT_EQ(r[kNumMean], kDontKnowValue);

  std::vector<double> v = {3, 1, 3, 2}, w = {1, 2, 3, 4};
  CLecteurDonnees::SortValueWeights(v, w);
  EXPECT_EQ(v, (std::vector<double>{1, 2, 3, 3}));
  // Each weight travels with its value, and the two 3s keep their input order, weight 1 before
  // weight 3.
  EXPECT_EQ(w, (std::vector<double>{2, 4, 1, 3}));
}

TEST(LoaderNumeric, AgainstNumpyAndScipy) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-scipy");
  CRandomSequence random(19);
  std::vector<double> x, w;
  for (int i = 0; i < 300; ++i) {
    // The product of two draws leans towards low values, which gives a skewed sample. Cutting to
    // one decimal makes ties likely.
    x.push_back(std::floor(random.NextUnit() * random.NextUnit() * 1000) / 10);
    w.push_back(0.25 + random.NextUnit());
  }
  std::string input;
  for (std::size_t i = 0; i < x.size(); ++i) input += nuvtest::ExactText(x[i]) + " " + nuvtest::ExactText(w[i]) + "\n";
  std::vector<double> out;
  std::string error;
  // Nine numbers come back: four weighted moments, the same four unweighted, and the lower median.
  // np.var divides by n, and fisher=False leaves kurtosis without the 3 subtracted, so the loader
  // is held to these conventions.
  ASSERT_TRUE(nuvtest::RunOracle(
      py,
      "import sys, numpy as np\nfrom scipy import stats\na = np.loadtxt(sys.argv[1])\nx, w = a[:,0], a[:,1]\n"
      "m = np.average(x, weights=w)\nv = np.average((x - m) ** 2, weights=w)\n"
      "sk = np.average((x - m) ** 3, weights=w) / v ** 1.5\nku = np.average((x - m) ** 4, weights=w) / v ** 2\n"
      "print(*[repr(float(t)) for t in (m, v, sk, ku, np.mean(x), np.var(x), stats.skew(x), "
      "stats.kurtosis(x, fisher=False), np.sort(x)[(len(x) - 1) // 2])])\n",
      input, out, error))
      << error;
  ASSERT_EQ(out.size(), 9u);
  CLecteurDonnees loader(SParametresCalcul{});
  std::vector<double> sx = x, sw = w;
  // The statistics are given values in ascending order, which matters for a median taken by
  // position. Sorting moves the weights along, or the weighted moments would pair the wrong
  // numbers.
  CLecteurDonnees::SortValueWeights(sx, sw);
  NumericRecord r;
  loader.ComputeNumericStatistics(sx, sw, 0, r);
  EXPECT_NEAR(r[kNumMean], out[0], 1e-10);
  EXPECT_NEAR(r[kNumVariance], out[1], 1e-8);
  EXPECT_NEAR(r[kNumSkewness], out[2], 1e-10);
  EXPECT_NEAR(r[kNumKurtosis], out[3], 1e-10);
  EXPECT_EQ(r[kNumMedian], out[8]);
  std::vector<double> ones(x.size(), 1.0);
  // With weights of 1 the weighted formulas must fall back to the plain ones.
  loader.ComputeNumericStatistics(sx, ones, 0, r);
  EXPECT_NEAR(r[kNumMean], out[4], 1e-10);
  EXPECT_NEAR(r[kNumVariance], out[5], 1e-8);
  EXPECT_NEAR(r[kNumSkewness], out[6], 1e-10);
  EXPECT_NEAR(r[kNumKurtosis], out[7], 1e-10);
}

TEST(LoaderMeans, MeansByResponseAndTheirTest) {
  // Response 0: values 1, 2, 3; response 1: 10, 11, 12 and a don't-know;
  // a missing value and an unanswered row count nowhere.
  auto answers = Answers({{0}, {0}, {0}, {1}, {1}, {1}, {1}, {0}, {kEmptyCell}}, 1);
  const double values[] = {1, 2, 3, 10, 11, 12, kDontKnowValue, kMissingValue, 50};
  const double weights[] = {1, 1, 1, 1, 1, 1, 2, 1, 1};
  const std::int16_t map[] = {0, 1};
  CLecteurDonnees loader(SParametresCalcul{});
  std::vector<MeanRecord> r;
  std::vector<std::uint8_t> respondents;
  double total = 0;
  // One record comes back for each line and a last one for all answers together. The total takes
  // in the don't-know of weight 2, 6 + 2 = 8, while the weight behind the overall mean stays 6.
  loader.MeanAnswers(answers, values, weights, 2, map, r, total, &respondents);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_DOUBLE_EQ(r[0][kMeanMean], 2);
  EXPECT_DOUBLE_EQ(r[0][kMeanVariance], 2.0 / 3);
  EXPECT_DOUBLE_EQ(r[0][kMeanSum], 6);
  EXPECT_EQ(r[0][kMeanMinimum], 1);
  EXPECT_EQ(r[0][kMeanMaximum], 3);
  EXPECT_DOUBLE_EQ(r[1][kMeanMean], 11);
  EXPECT_EQ(r[1][kMeanDontKnow], 2);
  EXPECT_EQ(r[1][kMeanWeight], 3);
  EXPECT_DOUBLE_EQ(r[2][kMeanMean], 6.5);
  EXPECT_EQ(r[2][kMeanWeight], 6);
  EXPECT_EQ(total, 8);
  // The don't-know row still counts as a respondent; the rows with the missing value and the empty
  // answer do not.
  EXPECT_EQ(respondents, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 0, 0}));
  // t = (2 - 11) / sqrt((2/3 * 2 + 2/3 * 2) / 4) / sqrt(2/3) = -13.5: far below -2.576.
  EXPECT_EQ(r[0][kMeanSignificance], -3);
  // With two responses each is tested against the other, so the marks mirror each other. The
  // overall record has no counterpart and gets 0.
  EXPECT_EQ(r[1][kMeanSignificance], 3);
  EXPECT_EQ(r[2][kMeanSignificance], 0);
  // A response nobody gave has no figures.
  const std::int16_t three[] = {0, 1, 2};
  loader.MeanAnswers(answers, values, weights, 3, three, r, total, nullptr);
  EXPECT_EQ(r[2][kMeanMean], kDontKnowValue);
  EXPECT_EQ(r[2][kMeanMinimum], kDontKnowValue);
  EXPECT_EQ(r[2][kMeanWeight], 0);
}

// The integer counts of unweighted answers against the weighted path with
// weights 1 (and 0 past the level's records), on seeded random matrices:
// one or several answers a row, empty and out-of-range cells, hidden
// responses, a filter, and rows past the weighted ones.
CMatriceReponses RandomAnswers(CRandomSequence& random, std::int32_t rows, std::int16_t columns, std::int32_t n) {
  CMatriceReponses m(columns);
  m.SetRowCount(rows);
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c) {
      // Draws 0 and 1 leave the cell empty, draw 2 writes n to n + 2, and the other 17 give a
      // response. The values from n up lie past the end of the map, so the counting has to reject
      // them before looking them up. Several columns of one row may also hold the same response.
      const int draw = random.NextBelow(20);
      // Mostly a response; sometimes empty, or a cell no response has.
      const std::int16_t v = draw < 2 ? kEmptyCell : draw == 2 ? static_cast<std::int16_t>(n + random.NextBelow(3))
                                                                : static_cast<std::int16_t>(random.NextBelow(n));
      m.SetAt(r, c, v);
    }
  return m;
}

std::vector<std::int16_t> RandomMap(CRandomSequence& random, std::int32_t n) {
  std::vector<std::int16_t> map(static_cast<std::size_t>(n));
  // About one response in five is hidden; the others keep their own number as their line, so lines
  // with no response remain.
  for (std::int32_t p = 0; p < n; ++p) map[p] = random.NextBelow(5) == 0 ? -1 : static_cast<std::int16_t>(p);
  return map;
}

// The weighted twin of the unitRows argument: weight 1 for the first unitRows rows and 0 after
// them. With 5 rows and 3 units it is 1, 1, 1, 0, 0.
std::vector<double> UnitWeights(std::int32_t rows, std::int32_t unitRows) {
  std::vector<double> w(static_cast<std::size_t>(rows), 0.0);
  for (std::int32_t r = 0; r < rows && r < unitRows; ++r) w[r] = 1;
  return w;
}

TEST(LoaderUnitCounts, SameFiguresAsTheWeightedPathOnRandomAnswers) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    CRandomSequence random(seed);
    const std::int32_t rows = 1 + random.NextBelow(700), n = 1 + random.NextBelow(12);
    const std::int16_t columns = static_cast<std::int16_t>(1 + random.NextBelow(4));
    // Most runs weigh every row; some leave rows past the level's records.
    const std::int32_t unitRows = seed % 4 == 0 ? random.NextBelow(rows + 1) : rows;
    const CMatriceReponses answers = RandomAnswers(random, rows, columns, n);
    const std::vector<std::int16_t> map = RandomMap(random, n);
    std::vector<std::uint8_t> filter(static_cast<std::size_t>(rows));
    for (auto& f : filter) f = static_cast<std::uint8_t>(random.NextBelow(3) != 0);
    const std::vector<double> weights = UnitWeights(rows, unitRows);
    // The casts give both entries one type, without which the list could not be deduced. Each
    // matrix is thus counted with and without the filter.
    for (const std::uint8_t* f : {static_cast<const std::uint8_t*>(nullptr), static_cast<const std::uint8_t*>(filter.data())}) {
      std::vector<double> expected, got;
      // The shortcut's sums start at -1 so that an output left unwritten cannot pass for a zero.
      double expectedBase = 0, expectedTotal = 0, base = -1, total = -1;
      CLecteurDonnees::CountAnswers(answers, weights.data(), n, map.data(), f, expected, expectedBase, expectedTotal);
      CLecteurDonnees::CountAnswersUnit(answers, unitRows, n, map.data(), f, got, base, total);
      // Exact equality is fair here because sums of 0 and 1 are whole numbers, which a double
      // holds without rounding at this size.
      EXPECT_EQ(got, expected);
      EXPECT_EQ(base, expectedBase);
      EXPECT_EQ(total, expectedTotal);
    }
  }
}

TEST(LoaderUnitCounts, SameCrossAsTheWeightedPathOnRandomAnswers) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    CRandomSequence random(seed * 7);
    const std::int32_t rows = 1 + random.NextBelow(700), nA = 1 + random.NextBelow(9), nB = 1 + random.NextBelow(9);
    // Single by single (the margins summed from the counted table), and multiples on either side.
    const std::int16_t ca = static_cast<std::int16_t>(seed % 3 == 0 ? 1 + random.NextBelow(3) : 1);
    // Side b may be multiple on even seeds and side a on multiples of 3, so seed 1 is single by
    // single and seed 6 may be multiple on both sides.
    const std::int16_t cb = static_cast<std::int16_t>(seed % 2 == 0 ? 1 + random.NextBelow(4) : 1);
    const std::int32_t unitRows = seed % 5 == 0 ? random.NextBelow(rows + 1) : rows;
    const CMatriceReponses a = RandomAnswers(random, rows, ca, nA), b = RandomAnswers(random, rows, cb, nB);
    const std::vector<std::int16_t> mapA = RandomMap(random, nA), mapB = RandomMap(random, nB);
    const std::vector<double> weights = UnitWeights(rows, unitRows);
    std::vector<double> expected, got;
    std::vector<std::uint8_t> expectedRespondents, respondents;
    CLecteurDonnees::CrossAnswers(a, b, weights.data(), nA, mapA.data(), nB, mapB.data(), expected,
                                  &expectedRespondents);
    CLecteurDonnees::CrossAnswersUnit(a, b, unitRows, nA, mapA.data(), nB, mapB.data(), got, &respondents);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(respondents, expectedRespondents);
    // The respondent flags are optional, and leaving them out must not change the table. The
    // vector is reused, so old cells must not be added to.
    CLecteurDonnees::CrossAnswersUnit(a, b, unitRows, nA, mapA.data(), nB, mapB.data(), got, nullptr);
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
}  // namespace zizuzoz
