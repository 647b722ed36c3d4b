/*
 * Turns the cross counts of two closed questions into a chi-square statistic, a coloured verdict
 * and five tables. RunIndependenceTest maps responses to shown lines, has the loader count the
 * cells, then passes them to ComputeIndependenceTest, which fills the result. IndependenceVerdict
 * only reads that result, so it comes last. The tables are stored row by row: cell (l, c) is at c
 * + C * l.
 */
#include "analysis/mvresults/IndependenceTest.h"

#include <cstdio>

#include "analysis/compute/Distributions.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/mvresults/MvStrings.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

// The loaded string is the format, so it must take two ints, minimum first; text beyond 199
// characters is cut.
std::string RangeMessage(int minimum, int maximum) {
  char text[200];
  std::snprintf(text, sizeof text, platform::strings::LoadString(kStrIntegerRange).c_str(), minimum, maximum);
  return text;
}

void ComputeIndependenceTest(const CLecteurDonnees& loader, const std::vector<double>& cells, std::int32_t L,
                             std::int32_t nA, const std::int16_t* mapA, std::int32_t totalLine, std::int32_t C,
                             std::int32_t nB, const std::int16_t* mapB, std::int32_t totalColumn,
                             SIndependenceTest& test) {
  std::vector<double> figures;
  loader.ComputeCrossCells(figures, cells, L, nA, mapA, totalLine, C, nB, mapB, totalColumn);
  // The figures lie in blocks of LC values, so figure k starts at LC * k.
  const std::size_t LC = static_cast<std::size_t>(L) * static_cast<std::size_t>(C);
  double upper = 1;
  ComputeChiSquare(figures, L, C, totalLine, totalColumn, test.chiSquare, test.degrees, upper);
  test.distribution = test.degrees > 0 ? ChiSquareProbability(test.chiSquare, test.degrees) : 1;
  test.base = cells.empty() ? 0 : cells.back();
  test.hasVerdict = test.degrees > 0;
  // The distribution grows with dependence: 0.95 is red, 0.05 green, and 0.9 exactly stays black.
  // hasVerdict is tested first because the distribution is set to 1 without degrees of freedom.
  test.colour = !test.hasVerdict               ? kVerdictBlack
                : test.distribution <= 0.1     ? kVerdictGreen
                : test.distribution > 0.9      ? kVerdictRed
                                               : kVerdictBlack;
  // Indexed in the order of EIndependenceTable; -1 marks the contributions, which are worked out
  // below.
  const std::int32_t figureOf[kTestTables] = {kCrossCount, kCrossPercentAcross, kCrossPercentDown, -1,
                                              kCrossExpected};
  for (int t = 0; t < kTestTables; ++t) {
    // Zeroing matters even for a reused result, since the contribution totals are built with +=.
    test.tables[t].assign(LC, 0.0);
    if (figureOf[t] >= 0)
      std::copy(figures.begin() + static_cast<long>(LC * figureOf[t]),
                figures.begin() + static_cast<long>(LC * (figureOf[t] + 1)), test.tables[t].begin());
  }
  std::vector<double>& share = test.tables[kTestContribution];
  for (std::int32_t l = 0; l < L; ++l) {
    if (l == totalLine) continue;
    for (std::int32_t c = 0; c < C; ++c) {
      if (c == totalColumn) continue;
      const std::size_t i = static_cast<std::size_t>(c) + static_cast<std::size_t>(C) * l;
      const double o = figures[i], e = figures[i + LC * kCrossExpected];
      // With 30 observed, 20 expected and a chi-square of 10, the share is 100 / 20 / 10 * 100 =
      // 50; with 10 observed it is stored as -50. A zero divisor gives 0.
      const double v = test.chiSquare > 0 && e > 0 ? (e - o) * (e - o) / e / test.chiSquare * 100 : 0;
      // The sign says which way the cell departs; the totals add the shares.
      share[i] = e > o ? -v : v;
      // Adds the unsigned share, so opposite departures do not cancel out in a total.
      if (totalLine >= 0) share[static_cast<std::size_t>(c) + static_cast<std::size_t>(C) * totalLine] += v;
      if (totalColumn >= 0) share[static_cast<std::size_t>(totalColumn) + static_cast<std::size_t>(C) * l] += v;
    }
  }
  // The loops skip both totals, so their crossing is set here.
  if (totalLine >= 0 && totalColumn >= 0)
    share[static_cast<std::size_t>(totalColumn) + static_cast<std::size_t>(C) * totalLine] = 100;
}

std::string IndependenceVerdict(const SIndependenceTest& test) {
  if (!test.hasVerdict) return {};
  char text[400];
  // A distribution of 0.95 is told as 5, the percentage chance of a larger chi-square.
  std::snprintf(text, sizeof text, platform::strings::LoadString(kStrVerdict).c_str(),
                (1 - test.distribution) * 100);
  return text;
}

bool RunIndependenceTest(CLecteurDonnees& loader, const CQuestionAna& lineQuestion, const Lines& lines,
                         const CQuestionAna& columnQuestion, const Lines& columns, std::int32_t level,
                         std::int32_t subPopulation, std::int32_t weighting, SIndependenceTest& test,
                         std::string& error) {
  std::vector<std::int16_t> mapA, mapB;
  std::int32_t totalLine = -1, totalColumn = -1, dontKnow = -1;
  MapResponsesToLines(lineQuestion, lines, mapA, totalLine, dontKnow);
  MapResponsesToLines(columnQuestion, columns, mapB, totalColumn, dontKnow);
  std::vector<double> cells;
  double grand = 0;
  // On failure the caller's test is left untouched.
  if (SMessage failure; !loader.CrossCounts(lineQuestion, columnQuestion, cells, grand, mapA.data(), mapB.data(), level,
                                            subPopulation, weighting, failure)) {
    error = Tx(failure);
    return false;
  }
  ComputeIndependenceTest(loader, cells, static_cast<std::int32_t>(lines.size()),
                          static_cast<std::int32_t>(mapA.size()), mapA.data(), totalLine,
                          static_cast<std::int32_t>(columns.size()), static_cast<std::int32_t>(mapB.size()),
                          mapB.data(), totalColumn, test);
  // Must follow the computation, which sets the base from the last cell.
  test.base = grand;
  return true;
}

}  // namespace zizuzoz
