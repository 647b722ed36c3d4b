/*
 * Turns the coded answers of a study into the figures of its tables: counts, crossings, means,
 * numeric statistics and regrouped crossings. The methods that take questions read the answers and
 * one weight per interview, then pass plain arrays to the counting methods, which know nothing of
 * the study. A second step turns raw counts into percentages, bounds and significance levels,
 * using the settings copied when the loader was built. Response maps decide what is shown: a
 * negative entry hides a response. Weight vectors may be shared through the study's cache, so
 * whoever gets one must give it back with the same keys.
 */
#include "analysis/compute/LecteurDonnees.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/compute/Distributions.h"
#include "analysis/study/Caches.h"
#include "analysis/study/Etude.h"
#include "analysis/study/EtudeBase.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "analysis/variables/Recodages.h"
#include "analysis/variables/Redressement.h"
#include "analysis/variables/SousPopulation.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// A cell's response position when it names a shown response, else -1.
inline std::int32_t ShownResponse(std::int16_t cell, std::int32_t responseCount,
                                  const std::int16_t* map) {
  // The range test must come first, as it guards the read of map. Both empty cells and codes past
  // the last response end here.
  if (cell < 0 || cell >= responseCount) return -1;
  return map[cell] >= 0 ? cell : -1;
}

// An empty base gives 0 percent, not a division by zero, so empty tables still print numbers.
inline double Percent(double part, double whole) { return whole != 0 ? part / whole * 100 : 0; }

}  // namespace

// Copies the settings by value, so the computing methods depend on this structure and not on the
// study.
SParametresCalcul SParametresCalcul::FromStudy(const CEtudeBase& study) {
  SParametresCalcul p;
  p.minSignificantCount = study.m_minSignificantCount;
  p.significanceType = study.m_significanceType;
  p.threshold1 = study.m_threshold1;
  p.threshold2 = study.m_threshold2;
  p.threshold3 = study.m_threshold3;
  p.confidenceZ = study.m_confidenceThreshold;
  p.totalType = study.m_totalType;
  return p;
}

// counts has two halves: weighted counts in [0, n) and numbers of interviews in [n, 2n). base adds
// up the rows with at least one shown answer, total all rows the filter keeps. A row of weight 2
// answering responses 0 and 3 adds 2 to both counts but only 2 to base and total, so the counts of
// a multiple-answer question can add up to more than base.
void CLecteurDonnees::CountAnswers(const CMatriceReponses& answers, const double* weights,
                                   std::int32_t n, const std::int16_t* lineMap,
                                   const std::uint8_t* filter, std::vector<double>& counts,
                                   double& base, double& total) {
  // A negative n is treated as 0 and gives an empty vector, while base and total are still
  // computed.
  counts.assign(static_cast<std::size_t>(2) * static_cast<std::size_t>(std::max(n, 0)), 0.0);
  base = 0;
  total = 0;
  const std::int32_t columns = answers.GetColumnCount();
  for (std::int32_t row = 0; row < answers.GetRowCount(); ++row) {
    // A null filter keeps every row; a filtered row does not enter total either.
    if (filter && !filter[row]) continue;
    const double w = weights[row];
    bool counted = false;
    for (std::int32_t c = 0; c < columns; ++c) {
      std::int32_t p = ShownResponse(answers.GetAt(row, c), n, lineMap);
      if (p < 0) continue;
      counts[p] += w;
      // A row outside the sub-population weighs 0: it is no interview of the
      // table, and counting it would lower the average weight.
      if (w != 0) counts[n + p] += 1;
      counted = true;
    }
    // Done after the loop on the columns, so a row with several shown answers enters base once.
    if (counted) base += w;
    total += w;
  }
}

namespace {

// Each cell's counting index: its response position when shown, else n (the
// bucket nothing reads), so the loops index without a branch.
class CShownIndex {
 public:
  // Resolves the map once, before the rows are read. The map must have n entries; m_n is set
  // before m_index is sized by it.
  CShownIndex(std::int32_t n, const std::int16_t* map) : m_n(static_cast<std::uint32_t>(std::max(n, 0))) {
    m_index.resize(m_n);
    for (std::uint32_t p = 0; p < m_n; ++p) m_index[p] = map[p] >= 0 ? p : m_n;
  }
  // Casting to unsigned turns negative cells into large values, so one comparison rejects both
  // ends: -1 becomes 65535 and falls in the hidden bucket. This holds as long as n is at most
  // 32768.
  std::uint32_t operator()(std::int16_t cell) const {
    const std::uint32_t u = static_cast<std::uint16_t>(cell);
    return u < m_n ? m_index[u] : m_n;
  }
  // The bucket of hidden answers; tables indexed by this class therefore need n + 1 places.
  std::uint32_t None() const { return m_n; }

 private:
  std::uint32_t m_n;
  std::vector<std::uint32_t> m_index;
};

}  // namespace

// Gives what CountAnswers gives when the first unitRows rows weigh 1 and the rest weigh 0, but
// counts in integers and reads the cells directly. The two must stay in step, since CountResponses
// picks one or the other according to the weighting.
void CLecteurDonnees::CountAnswersUnit(const CMatriceReponses& answers, std::int32_t unitRows,
                                       std::int32_t n, const std::int16_t* lineMap,
                                       const std::uint8_t* filter, std::vector<double>& counts,
                                       double& base, double& total) {
  n = std::max(n, 0);
  counts.assign(static_cast<std::size_t>(2) * static_cast<std::size_t>(n), 0.0);
  base = 0;
  total = 0;
  // Rows past unitRows weigh 0, so leaving them out changes no count; unitRows may also exceed the
  // rows of the matrix.
  const std::int32_t rows = std::clamp(unitRows, 0, answers.GetRowCount());
  const std::int32_t columns = answers.GetColumnCount();
  const std::int16_t* cells = answers.GetCells();
  // Without cells nobody answered, so base and counts stay 0, but the interviews the filter keeps
  // were still asked and belong in total.
  if (rows == 0 || columns <= 0 || !cells) {
    if (rows > 0)
      for (std::int32_t r = 0; r < rows; ++r) total += !filter || filter[r];
    return;
  }
  const CShownIndex index(n, lineMap);
  // The extra bucket takes the hidden answers, so the index from CShownIndex is usable as it is.
  const std::size_t buckets = static_cast<std::size_t>(n) + 1;
  std::vector<std::uint64_t> h;
  std::uint64_t rowsBased = 0, rowsTotal = 0;
  // One cell a row and no filter: a row is counted exactly when its only cell is shown, so no flag
  // per row is needed.
  if (columns == 1 && !filter) {
    // Four tables in turn, so that runs of one response do not wait on each other.
    h.assign(4 * buckets, 0);
    std::uint64_t* h0 = h.data();
    std::uint64_t* h1 = h0 + buckets;
    std::uint64_t* h2 = h1 + buckets;
    std::uint64_t* h3 = h2 + buckets;
    std::int32_t r = 0;
    // With 10 rows, this loop takes rows 0 to 7 in two turns and the next one adds rows 8 and 9 to
    // the first table.
    for (; r + 4 <= rows; r += 4) {
      ++h0[index(cells[r])];
      ++h1[index(cells[r + 1])];
      ++h2[index(cells[r + 2])];
      ++h3[index(cells[r + 3])];
    }
    for (; r < rows; ++r) ++h0[index(cells[r])];
    // The four partial tables must be added up before the resize, which keeps only the first.
    for (std::size_t p = 0; p < buckets; ++p) h0[p] += h1[p] + h2[p] + h3[p];
    h.resize(buckets);
    rowsTotal = static_cast<std::uint64_t>(rows);
    // Each row has put one unit in one bucket, so the rows without a shown answer are exactly
    // those in the hidden bucket.
    rowsBased = rowsTotal - h[index.None()];
  } else {
    h.assign(buckets, 0);
    const std::uint32_t none = index.None();
    for (std::int32_t r = 0; r < rows; ++r) {
      if (filter && !filter[r]) continue;
      // Counted before the cells are looked at, as a row without an answer still belongs to the
      // total.
      ++rowsTotal;
      const std::int16_t* row = cells + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
      bool counted = false;
      for (std::int32_t c = 0; c < columns; ++c) {
        const std::uint32_t i = index(row[c]);
        ++h[i];
        // Set by the first shown answer and kept by the following ones, so rowsBased grows by at
        // most 1 a row.
        counted |= i != none;
      }
      rowsBased += counted;
    }
  }
  // With unit weights the weighted count and the number of interviews are the same, so both halves
  // receive the same value. The hidden bucket h[n] is left behind.
  for (std::int32_t p = 0; p < n; ++p) counts[p] = counts[n + p] = static_cast<double>(h[p]);
  base = static_cast<double>(rowsBased);
  total = static_cast<double>(rowsTotal);
}

// Same table as CrossAnswers for unit weights on the first unitRows rows. cells has nA + 1 lines
// of nB + 1 values: the pair (a, b) is at b + (nB + 1) * a, the last column holds the line
// margins, the last line the column margins, and the corner the rows that answered both questions.
void CLecteurDonnees::CrossAnswersUnit(const CMatriceReponses& lines, const CMatriceReponses& columns,
                                       std::int32_t unitRows, std::int32_t nA, const std::int16_t* mapA,
                                       std::int32_t nB, const std::int16_t* mapB, std::vector<double>& cells,
                                       std::vector<std::uint8_t>* respondents) {
  nA = std::max(nA, 0);
  nB = std::max(nB, 0);
  const std::size_t stride = static_cast<std::size_t>(nB) + 1;
  cells.assign((static_cast<std::size_t>(nA) + 1) * stride, 0.0);
  // Row r of one matrix is crossed with row r of the other, so only the rows both have can be
  // used.
  const std::int32_t rows = std::min(lines.GetRowCount(), columns.GetRowCount());
  // The vector only grows and its flags are never cleared here, so one vector can gather the
  // respondents of several tables.
  if (respondents && static_cast<std::int32_t>(respondents->size()) < rows)
    respondents->resize(static_cast<std::size_t>(rows), 0);
  const std::int32_t ca = lines.GetColumnCount(), cb = columns.GetColumnCount();
  const std::int16_t *a = lines.GetCells(), *b = columns.GetCells();
  // Leaves a table of zeros of the full size, so the caller can still read the corner.
  if (rows <= 0 || ca <= 0 || cb <= 0 || !a || !b) return;
  const CShownIndex indexA(nA, mapA), indexB(nB, mapB);
  const std::uint32_t noneA = indexA.None(), noneB = indexB.None();
  // Rows from here on weigh 0: they add nothing to the table but are still flagged as respondents,
  // as CrossAnswers does.
  const std::int32_t counted = std::clamp(unitRows, 0, rows);
  // pairs[ia * stride + ib]: line nA and column nB hold what is not shown.
  std::vector<std::uint64_t> pairs((static_cast<std::size_t>(nA) + 1) * stride, 0);
  auto cell = [&](std::size_t l, std::size_t c) -> double& { return cells[c + stride * l]; };
  // With one answer on each side, a row falls in a single cell, so the margins can be derived from
  // the cells afterwards.
  if (ca == 1 && cb == 1) {
    // Rows hidden on either side go to line nA or column nB of pairs, which the summing loops
    // below do not read.
    for (std::int32_t r = 0; r < counted; ++r) ++pairs[indexA(a[r]) * stride + indexB(b[r])];
    if (respondents)
      for (std::int32_t r = 0; r < rows; ++r)
        if (indexA(a[r]) != noneA && indexB(b[r]) != noneB) (*respondents)[r] = 1;
    // One answer a row: the margins are the sums of the counted table.
    for (std::size_t l = 0; l < static_cast<std::size_t>(nA); ++l)
      for (std::size_t c = 0; c < static_cast<std::size_t>(nB); ++c) {
        // A row enters the margins only through a cell shown on both sides, the same condition as
        // in the multiple-answer case.
        const double v = static_cast<double>(pairs[l * stride + c]);
        cell(l, c) = v;
        cell(l, nB) += v;
        cell(nA, c) += v;
        cell(nA, nB) += v;
      }
    return;
  }
  // With several answers a row, adding up cells would count one interview several times, so the
  // margins have counters of their own.
  std::vector<std::uint64_t> lineTotals(static_cast<std::size_t>(nA), 0), columnTotals(static_cast<std::size_t>(nB), 0);
  std::uint64_t grand = 0;
  // Sized for the case where all cells of a row are shown, then reused from row to row with na and
  // nb as the used lengths.
  std::vector<std::uint32_t> shownA(static_cast<std::size_t>(ca)), shownB(static_cast<std::size_t>(cb));
  for (std::int32_t r = 0; r < rows; ++r) {
    std::size_t na = 0, nb = 0;
    const std::int16_t* rowA = a + static_cast<std::size_t>(r) * static_cast<std::size_t>(ca);
    for (std::int32_t c = 0; c < ca; ++c) {
      const std::uint32_t i = indexA(rowA[c]);
      if (i != noneA) shownA[na++] = i;
    }
    // A row with nothing shown on one side is in no cell and no margin, so the other side need not
    // be read.
    if (na == 0) continue;
    const std::int16_t* rowB = b + static_cast<std::size_t>(r) * static_cast<std::size_t>(cb);
    for (std::int32_t c = 0; c < cb; ++c) {
      const std::uint32_t i = indexB(rowB[c]);
      if (i != noneB) shownB[nb++] = i;
    }
    if (nb == 0) continue;
    // Must come before the test on counted, or respondents of weight 0 would lose their flag.
    if (respondents) (*respondents)[r] = 1;
    if (r >= counted) continue;  // weighs 0
    // Two line answers and three column answers fill six cells, but add only 1 to each of the two
    // line margins, to each of the three column margins and to the grand total.
    for (std::size_t x = 0; x < na; ++x) {
      std::uint64_t* line = pairs.data() + shownA[x] * stride;
      for (std::size_t y = 0; y < nb; ++y) ++line[shownB[y]];
      ++lineTotals[shownA[x]];
    }
    for (std::size_t y = 0; y < nb; ++y) ++columnTotals[shownB[y]];
    ++grand;
  }
  // Copies the integers to the reals the caller reads, skipping the hidden line and column of
  // pairs.
  for (std::size_t l = 0; l < static_cast<std::size_t>(nA); ++l) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(nB); ++c) cell(l, c) = static_cast<double>(pairs[l * stride + c]);
    cell(l, nB) = static_cast<double>(lineTotals[l]);
  }
  for (std::size_t c = 0; c < static_cast<std::size_t>(nB); ++c) cell(nA, c) = static_cast<double>(columnTotals[c]);
  cell(nA, nB) = static_cast<double>(grand);
}

// Makes one record per printed line from the counts of CountAnswers, with e its base and d its
// total. map gives the line of each response, t is the Total line and k the don't-know line; a
// value outside the table means there is none. Figures are assigned, not added, so each line is
// expected to stand for one response.
void CLecteurDonnees::ComputeCountFigures(std::vector<CountRecord>& records,
                                          const std::vector<double>& counts, double e, double d,
                                          std::int32_t lineCount, std::int32_t n,
                                          const std::int16_t* map, std::int32_t t,
                                          std::int32_t k) const {
  CountRecord zero{};
  records.assign(static_cast<std::size_t>(std::max(lineCount, 0)), zero);
  auto valid = [&](std::int32_t line) { return line >= 0 && line < lineCount; };
  // h becomes the sum of the shown answers and f the part of the don't-know line. Both are needed
  // complete before the first percentage, hence two passes.
  double h = 0, f = 0;
  for (std::int32_t p = 0; p < n; ++p) {
    if (!valid(map[p])) continue;
    h += counts[p];
    if (map[p] == k) f += counts[p];
  }
  for (std::int32_t p = 0; p < n; ++p) {
    if (!valid(map[p])) continue;
    CountRecord& r = records[map[p]];
    const double count = counts[p];
    r[kCountWeighted] = count;
    r[kCountPercentBase] = Percent(count, e);
    r[kCountPercentTotal] = Percent(count, d);
    // This percentage leaves the don't-knows out of its base: with e = 200, f = 50 and a count of
    // 30 it is 30 / 150 = 20, against 15 on the full base. The don't-know line itself has no such
    // figure and gets the marker.
    if (map[p] == k)
      r[kCountPercentKnown] = kDontKnowValue;
    else if (e - f > 0)
      r[kCountPercentKnown] = count / (e - f) * 100;
    // Taken on answers, not interviews, so these shares add up to 100 even when people gave
    // several answers.
    r[kCountPercentResponses] = Percent(count, h);
    // The bounds divide by the base; without one they stay at the 0 the record was filled with.
    if (e > 0) {
      r[kCountLow] = ConfidenceLowerBound(r[kCountPercentBase], e, m_parameters.confidenceZ);
      r[kCountHigh] = ConfidenceUpperBound(r[kCountPercentBase], e, m_parameters.confidenceZ);
    }
    // The second half of counts holds the interviews: a weighted count of 30 from 24 interviews
    // gives 1.25.
    const double unweighted = counts[n + p];
    r[kCountAverageWeight] = unweighted != 0 ? count / unweighted : 0;
  }
  double running = 0, sumBase = 0, sumKnown = 0;
  // Walks the lines, not the responses, so that the cumulative column follows the printed order.
  for (std::int32_t line = 0; line < lineCount; ++line) {
    CountRecord& r = records[line];
    r[kCount100] = 100;
    // The Total line must not enter the sums it is about to receive.
    if (line == t) continue;
    running += r[kCountWeighted];
    if (h != 0) r[kCountCumulative] = running / h * 100;
    sumBase += r[kCountPercentBase];
    // The marker is not a number to add up, so the don't-know line is left out.
    if (r[kCountPercentKnown] != kDontKnowValue) sumKnown += r[kCountPercentKnown];
  }
  if (!valid(t)) return;
  CountRecord& r = records[t];
  // Type 0 totals the answers, and its percentage can exceed 100 when people gave several. The
  // other types show the weight of all interviews as 100 percent.
  if (m_parameters.totalType == 0) {
    r[kCountWeighted] = h;
    r[kCountPercentBase] = sumBase;
  } else {
    r[kCountWeighted] = d;
    r[kCountPercentBase] = 100;
  }
  r[kCountCumulative] = kDontKnowValue;
  r[kCountPercentKnown] = sumKnown;
  r[kCountPercentResponses] = 100;
  // On the Total line this is the response rate: e = 150 answering out of d = 200 gives 75.
  r[kCountPercentTotal] = d > 0 ? e / d * 100 : kDontKnowValue;
  r[kCountLow] = r[kCountHigh] = r[kCount100] = 100;
  r[kCountAverageWeight] = kDontKnowValue;
}

// The weighted crossing; weights needs one entry for each row the two matrices share. A row counts
// only when both questions have a shown answer, and its weight goes to each pair of answers, once
// to each margin it touches and once to the corner.
void CLecteurDonnees::CrossAnswers(const CMatriceReponses& lines, const CMatriceReponses& columns,
                                   const double* weights, std::int32_t nA, const std::int16_t* mapA,
                                   std::int32_t nB, const std::int16_t* mapB,
                                   std::vector<double>& cells,
                                   std::vector<std::uint8_t>* respondents) {
  const std::size_t stride = static_cast<std::size_t>(nB) + 1;
  cells.assign((static_cast<std::size_t>(nA) + 1) * stride, 0.0);
  const std::int32_t rows = std::min(lines.GetRowCount(), columns.GetRowCount());
  if (respondents && static_cast<std::int32_t>(respondents->size()) < rows)
    respondents->resize(static_cast<std::size_t>(rows), 0);
  const std::int32_t ca = lines.GetColumnCount(), cb = columns.GetColumnCount();
  std::vector<std::int32_t> shownA, shownB;
  for (std::int32_t row = 0; row < rows; ++row) {
    // Cleared for each row, as the lists are kept between rows only to reuse their memory.
    shownA.clear();
    shownB.clear();
    for (std::int32_t c = 0; c < ca; ++c) {
      std::int32_t a = ShownResponse(lines.GetAt(row, c), nA, mapA);
      if (a >= 0) shownA.push_back(a);
    }
    if (shownA.empty()) continue;
    for (std::int32_t c = 0; c < cb; ++c) {
      std::int32_t b = ShownResponse(columns.GetAt(row, c), nB, mapB);
      if (b >= 0) shownB.push_back(b);
    }
    if (shownB.empty()) continue;
    const double w = weights[row];
    for (std::int32_t a : shownA)
      for (std::int32_t b : shownB) cells[b + stride * a] += w;
    // Outside the loops on the answers, so the corner is a weight of interviews, not of pairs.
    cells[nB + stride * nA] += w;
    for (std::int32_t a : shownA) cells[nB + stride * a] += w;
    for (std::int32_t b : shownB) cells[b + stride * nA] += w;
    // Set whatever the weight, so a row of weight 0 is flagged too.
    if (respondents) (*respondents)[row] = 1;
  }
}

// The sign tells whether the figure is above or below what it is compared with, the size how many
// thresholds it passes. The highest threshold is tried first, so they must be in ascending order.
// With thresholds 1, 2 and 3, -2.5 gives -2, and exactly 2 gives 1, as the tests are strict.
std::int32_t CLecteurDonnees::SignificanceLevel(double s) const {
  if (s > 0) {
    if (s > m_parameters.threshold3) return 3;
    if (s > m_parameters.threshold2) return 2;
    if (s > m_parameters.threshold1) return 1;
  } else if (s < 0) {
    if (s < -m_parameters.threshold3) return -3;
    if (s < -m_parameters.threshold2) return -2;
    if (s < -m_parameters.threshold1) return -1;
  }
  return 0;
}

// Turns a table from CrossAnswers or CrossAnswersUnit into all the figures of the printed one.
// mapA and mapB place responses on lines and columns, and tl and tc are the Total line and column,
// out of range when there are none. With onShown the percentages use the sums of the shown cells;
// the expected counts and tests keep the full margins either way.
void CLecteurDonnees::ComputeCrossCells(std::vector<double>& figures,
                                        const std::vector<double>& cells, std::int32_t L,
                                        std::int32_t nA, const std::int16_t* mapA, std::int32_t tl,
                                        std::int32_t C, std::int32_t nB, const std::int16_t* mapB,
                                        std::int32_t tc, bool onShown) const {
  const std::size_t LC = static_cast<std::size_t>(L) * static_cast<std::size_t>(C);
  figures.assign(kCrossFigures * LC, 0.0);
  auto at = [&](std::int32_t f, std::int32_t l, std::int32_t c) -> double& {
    return figures[static_cast<std::size_t>(c) +
                   static_cast<std::size_t>(C) * (l + static_cast<std::size_t>(L) * f)];
  };
  const std::size_t stride = static_cast<std::size_t>(nB) + 1;
  auto cell = [&](std::int32_t a, std::int32_t b) { return cells[b + stride * a]; };
  // A response mapped outside the table is treated as hidden, so at() is not called with a bad
  // index.
  auto lineOf = [&](std::int32_t a) { return mapA[a] >= 0 && mapA[a] < L ? mapA[a] : -1; };
  auto columnOf = [&](std::int32_t b) { return mapB[b] >= 0 && mapB[b] < C ? mapB[b] : -1; };
  const bool hasTl = tl >= 0 && tl < L, hasTc = tc >= 0 && tc < C;

  // These sums cover displayed pairs only. In a multiple-answer table they count pairs and can
  // exceed the margins, which count interviews.
  double shownSum = 0;
  std::vector<double> shownLine(static_cast<std::size_t>(nA), 0.0),
      shownColumn(static_cast<std::size_t>(nB), 0.0);
  for (std::int32_t a = 0; a < nA; ++a) {
    if (lineOf(a) < 0) continue;
    for (std::int32_t b = 0; b < nB; ++b) {
      if (columnOf(b) < 0) continue;
      at(kCrossCount, lineOf(a), columnOf(b)) = cell(a, b);
      shownSum += cell(a, b);
      shownLine[a] += cell(a, b);
      shownColumn[b] += cell(a, b);
    }
  }
  // Nothing to divide by: the remaining figures stay 0 and the Total line and column are not
  // filled. Written this way round, the test also stops on NaN.
  if (!(shownSum > 0)) return;

  const double N = cell(nA, nB);
  // The totals the percentages use: all answers, or the shown cells only.
  auto lineTotal = [&](std::int32_t a) { return onShown ? shownLine[a] : cell(a, nB); };
  // Like lineTotal, picks the margin once, so the code below need not test onShown each time.
  auto columnTotal = [&](std::int32_t b) { return onShown ? shownColumn[b] : cell(nA, b); };
  const double grand = onShown ? shownSum : N;
  // An affinity of 100 means average, which the whole is by definition; with onShown affinities
  // are not computed, and the totals show 0 like the cells.
  const double affinityTotal = onShown ? 0 : 100;

  if (hasTl)
    for (std::int32_t b = 0; b < nB; ++b) {
      std::int32_t c = columnOf(b);
      if (c < 0) continue;
      at(kCrossCount, tl, c) = columnTotal(b);
      // Along the Total line the percentage across is the column's share of everybody, which is
      // also its share of the grand total; each column is 100 percent of itself.
      at(kCrossPercentAcross, tl, c) = Percent(columnTotal(b), grand);
      at(kCrossPercentDown, tl, c) = 100;
      at(kCrossPercentTotal, tl, c) = at(kCrossPercentAcross, tl, c);
      at(kCrossStatistic, tl, c) = kDontKnowValue;
      at(kCrossAffinity, tl, c) = affinityTotal;
    }
  if (hasTc)
    for (std::int32_t a = 0; a < nA; ++a) {
      std::int32_t l = lineOf(a);
      if (l < 0) continue;
      at(kCrossCount, l, tc) = lineTotal(a);
      at(kCrossPercentAcross, l, tc) = 100;
      // The mirror of the Total line: here it is the percentage down that equals the share of the
      // grand total.
      at(kCrossPercentDown, l, tc) = Percent(lineTotal(a), grand);
      at(kCrossPercentTotal, l, tc) = at(kCrossPercentDown, l, tc);
      at(kCrossStatistic, l, tc) = kDontKnowValue;
      at(kCrossAffinity, l, tc) = affinityTotal;
    }
  // The corner belongs to both totals, and neither loop above reaches it.
  if (hasTl && hasTc) {
    at(kCrossCount, tl, tc) = grand;
    at(kCrossPercentAcross, tl, tc) = at(kCrossPercentDown, tl, tc) =
        at(kCrossPercentTotal, tl, tc) = 100;
    at(kCrossAffinity, tl, tc) = affinityTotal;
    at(kCrossStatistic, tl, tc) = kDontKnowValue;
  }

  for (std::int32_t a = 0; a < nA; ++a) {
    const std::int32_t l = lineOf(a);
    if (l < 0) continue;
    for (std::int32_t b = 0; b < nB; ++b) {
      const std::int32_t c = columnOf(b);
      if (c < 0) continue;
      const double n = cell(a, b);
      const double lt = lineTotal(a), ct = columnTotal(b);
      if (lt > 0) at(kCrossPercentAcross, l, c) = n / lt * 100;
      if (ct > 0) at(kCrossPercentDown, l, c) = n / ct * 100;
      if (!onShown && grand > 0) {
        double share = lt / grand * 100;
        // Compares the line's share within this column with its share overall: 40 percent of the
        // column against 50 / 200 = 25 percent of everybody gives 160. It needs the percentage
        // down, set just above.
        if (share > 0) at(kCrossAffinity, l, c) = at(kCrossPercentDown, l, c) / share * 100;
      }
      // The share of the grand total and the tests use the full totals.
      const double fullLine = cell(a, nB), fullColumn = cell(nA, b);
      at(kCrossPercentTotal, l, c) = Percent(n, N);
      // The count independence would give: a line of 50 and a column of 80 out of 200 give 50 * 80
      // / 200 = 20.
      const double expected = N != 0 ? fullLine * fullColumn / N : 0;
      at(kCrossExpected, l, c) = expected;

      bool hasStatistic = false;
      double statistic = 0;
      // Type 0 tests the cell's share of the table against the expected one. With n = 30, 20
      // expected and N = 200, p0 is 0.1, s about 0.0212, and the statistic (0.15 - 0.1) / 0.0212,
      // about 2.36.
      if (m_parameters.significanceType == 0) {
        double p0 = N != 0 ? expected / N : 0;
        double s = N != 0 ? std::sqrt((1 - p0) * p0 / N) : 0;
        if (s > 0) {
          statistic = (n / N - p0) / s;
          hasStatistic = true;
        }
      } else {
        // 1: the cell's column against the others; 2: its line against the others.
        const double m = m_parameters.significanceType == 1 ? fullColumn : fullLine;
        const double other = m_parameters.significanceType == 1 ? fullLine : fullColumn;
        // The group the test compares with: the interviews outside the cell's column or line. A
        // column holding everybody leaves nobody here, and the cell is not tested.
        const double r = N - m;
        if (m > 0 && r > 0) {
          // For type 1 with n = 30, a column of 80, a line of 50 and N = 200, p1 is 30 / 80 =
          // 0.375 and p2 is 20 / 120, about 0.167; the statistic comes to about 3.26.
          double p1 = n / m, p2 = (other - n) / r;
          double s = std::sqrt((1 - p2) * p2 / r + (1 - p1) * p1 / m);
          if (s > 0) {
            statistic = (p1 - p2) / s;
            hasStatistic = true;
          }
        }
      }
      if (hasStatistic) {
        // The statistic is kept even for small cells; only the significance level requires a large
        // enough expected count, and stays 0 without it.
        at(kCrossStatistic, l, c) = statistic;
        if (expected >= m_parameters.minSignificantCount)
          at(kCrossSignificance, l, c) = SignificanceLevel(statistic);
      }
    }
  }

  // Total cells: their expected count is their count, and they are not tested.
  auto settleTotal = [&](std::int32_t l, std::int32_t c) {
    at(kCrossExpected, l, c) = at(kCrossCount, l, c);
    at(kCrossSignificance, l, c) = 0;
    at(kCrossStatistic, l, c) = kDontKnowValue;
  };
  // Runs last, since it copies counts that the loops on the totals have set, and covers the whole
  // line, including columns no response maps to.
  if (hasTl)
    for (std::int32_t c = 0; c < C; ++c) settleTotal(tl, c);
  if (hasTc)
    for (std::int32_t l = 0; l < L; ++l) settleTotal(l, tc);
}

// Works on the figures ComputeCrossCells left, reading the counts from the first block and the
// expected counts from theirs. The Total line and column are skipped throughout, as they would
// count everything twice.
void ComputeChiSquare(const std::vector<double>& figures, std::int32_t L, std::int32_t C,
                      std::int32_t tl, std::int32_t tc, double& chiSquare, std::int32_t& degrees,
                      double& probability) {
  chiSquare = 0;
  const std::size_t LC = static_cast<std::size_t>(L) * static_cast<std::size_t>(C);
  // Lines and columns whose margin is 0 carry no freedom.
  std::vector<double> lineMargin(static_cast<std::size_t>(std::max(L, 0)), 0.0),
      columnMargin(static_cast<std::size_t>(std::max(C, 0)), 0.0);
  // The margins are rebuilt from the displayed cells, so a response that is hidden or that nobody
  // chose gives no degree of freedom.
  for (std::int32_t l = 0; l < L; ++l)
    for (std::int32_t c = 0; c < C; ++c) {
      if (l == tl || c == tc) continue;
      const double n = figures[static_cast<std::size_t>(c) + static_cast<std::size_t>(C) * l];
      lineMargin[static_cast<std::size_t>(l)] += n;
      columnMargin[static_cast<std::size_t>(c)] += n;
    }
  const auto nonZero = [](const std::vector<double>& margins) {
    return static_cast<std::int32_t>(
        std::count_if(margins.begin(), margins.end(), [](double m) { return m != 0; }));
  };
  const std::int32_t lines = nonZero(lineMargin), columns = nonZero(columnMargin);
  // Three lines and four columns give 2 * 3 = 6 degrees; if one column is empty, 2 * 2 = 4. A
  // single line or column leaves none.
  degrees = lines > 1 && columns > 1 ? (lines - 1) * (columns - 1) : 0;
  for (std::int32_t l = 0; l < L; ++l) {
    if (l == tl) continue;
    for (std::int32_t c = 0; c < C; ++c) {
      if (c == tc) continue;
      const std::size_t i = static_cast<std::size_t>(c) + static_cast<std::size_t>(C) * l;
      double n = figures[i], e = figures[i + LC * kCrossExpected];
      // A cell with 30 counted and 20 expected adds 100 / 20 = 5. Cells with nothing expected are
      // skipped, as they would divide by 0.
      if (e > 0) chiSquare += (e - n) * (e - n) / e;
    }
  }
  probability = ChiSquareUpperTail(chiSquare, degrees);
}

// Separates the values to compute on from the rest. A don't-know counts in dontKnow and total but
// is not kept; a missing value counts nowhere. The two kept vectors stay parallel: entry i of one
// belongs to entry i of the other.
void CLecteurDonnees::CollectValueWeights(const double* values, const double* weights,
                                          std::int32_t rows, const std::uint8_t* filter,
                                          std::vector<double>& keptValues,
                                          std::vector<double>& keptWeights, double& dontKnow,
                                          double& total) {
  keptValues.clear();
  keptWeights.clear();
  dontKnow = 0;
  total = 0;
  for (std::int32_t i = 0; i < rows; ++i) {
    if (filter && !filter[i]) continue;
    const double x = values[i], w = weights[i];
    if (x == kDontKnowValue) {
      dontKnow += w;
      total += w;
    } else if (x != kMissingValue && w != 0) {
      keptValues.push_back(x);
      keptWeights.push_back(w);
      total += w;
    }
  }
}

// Sorts the values and carries their weights along, by sorting the positions and then rebuilding
// both vectors. They must have the same length. Equal values keep their order, so the result does
// not depend on the sort's internals.
void CLecteurDonnees::SortValueWeights(std::vector<double>& values, std::vector<double>& weights) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  std::vector<double> v(values.size()), w(weights.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    v[i] = values[order[i]];
    w[i] = weights[order[i]];
  }
  values.swap(v);
  weights.swap(w);
}

// Needs x in ascending order with w parallel to it, as SortValueWeights leaves them. Mean,
// variance and moments are weighted, whereas the median and the ranks of the Gini index go by
// position in x.
void CLecteurDonnees::ComputeNumericStatistics(const std::vector<double>& x,
                                               const std::vector<double>& w, double dontKnow,
                                               NumericRecord& r) const {
  // Starting from the marker means that any figure skipped below reads as not available and not as
  // 0.
  r.fill(kDontKnowValue);
  const std::size_t k = x.size();
  double W = 0, sum = 0, squares = 0;
  for (std::size_t i = 0; i < k; ++i) {
    W += w[i];
    sum += w[i] * x[i];
    squares += w[i] * x[i] * x[i];
  }
  r[kNumResponses] = W;
  r[kNumDontKnow] = dontKnow;
  // Without values only the two weights are known; front() and back() below need at least one.
  if (k == 0) return;
  const double m = W != 0 ? sum / W : 0;
  // The mean of the squares minus the square of the mean, divided by W and not W - 1: values 1 and
  // 3 of weight 1 give 10 / 2 - 4 = 1.
  double v = W != 0 ? squares / W - m * m : 0;
  // Rounding can leave equal values a tiny negative variance.
  if (v < 0) v = 0;
  const double s = std::sqrt(v);
  r[kNumMean] = m;
  r[kNumVariance] = v;
  r[kNumDeviation] = s;
  r[kNumSum] = sum;
  // Equal values have no spread to divide by, so their skewness and kurtosis keep the marker.
  if (W > 0 && s > 0) {
    double third = 0, fourth = 0;
    for (std::size_t i = 0; i < k; ++i) {
      double d = x[i] - m;
      third += w[i] * d * d * d;
      fourth += w[i] * d * d * d * d;
    }
    r[kNumSkewness] = third / (W * s * s * s);
    r[kNumKurtosis] = fourth / (W * s * s * s * s);
  }
  r[kNumMinimum] = x.front();
  r[kNumMaximum] = x.back();
  // The lower middle value when the number is even: four values give x[1], five give x[2].
  r[kNumMedian] = x[(k - 1) / 2];
  // Zero for a single value or a mean of 0, where the index is not defined and keeps the marker.
  const double giniDenominator = m * static_cast<double>(k) * (static_cast<double>(k) - 1);
  if (giniDenominator != 0) {
    // Each value is multiplied by its rank centred on 0, hence the need for sorted input. For 1,
    // 2, 3 of equal weight the factors are -2, 0 and 2, g is 4, the denominator 2 * 3 * 2 = 12 and
    // the index 1/3.
    double g = 0;
    for (std::size_t i = 0; i < k; ++i)
      g += x[i] * (2.0 * static_cast<double>(i) - static_cast<double>(k) + 1);
    r[kNumGini] = g / giniDenominator;
  }
  if (W > 0) {
    // The weight W stands for the sample size in the standard error of the mean.
    r[kNumLow] = m - m_parameters.confidenceZ * s / std::sqrt(W);
    r[kNumHigh] = m + m_parameters.confidenceZ * s / std::sqrt(W);
  }
}

// Fills one record per response plus a last one, records[n], for everybody counted. values and
// weights need an entry for each row of answers. While rows are read, the mean and deviation
// fields hold running sums; the loop after the rows turns them into the final figures.
void CLecteurDonnees::MeanAnswers(const CMatriceReponses& answers, const double* values,
                                  const double* weights, std::int32_t n, const std::int16_t* map,
                                  std::vector<MeanRecord>& records, double& total,
                                  std::vector<std::uint8_t>* respondents) const {
  MeanRecord start{};
  // Bounds wide enough for the first value to replace both; a record without weight has them
  // overwritten by the marker later.
  start[kMeanMinimum] = 1e50;
  start[kMeanMaximum] = -1e50;
  records.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, start);
  total = 0;
  const std::int32_t rows = answers.GetRowCount(), columns = answers.GetColumnCount();
  if (respondents && static_cast<std::int32_t>(respondents->size()) < rows)
    respondents->resize(static_cast<std::size_t>(rows), 0);
  auto add = [](MeanRecord& r, double x, double w) {
    // A don't-know leaves its weight in its own field only, so it does not move the mean or its
    // base.
    if (x == kDontKnowValue) {
      r[kMeanDontKnow] += w;
      return;
    }
    r[kMeanWeight] += w;
    r[kMeanMean] += w * x;
    r[kMeanSum] += w * x;
    // A sum of weighted squares for now; the variance is derived from it once all rows are in.
    r[kMeanDeviation] += w * x * x;
    // A row outside the sub-population weighs 0 and must not set the extremes.
    if (w > 0) {
      r[kMeanMinimum] = std::min(r[kMeanMinimum], x);
      r[kMeanMaximum] = std::max(r[kMeanMaximum], x);
    }
  };
  for (std::int32_t row = 0; row < rows; ++row) {
    const double x = values[row], w = weights[row];
    // A missing value removes the row altogether, from total and from the respondents too.
    if (x == kMissingValue) continue;
    bool counted = false;
    for (std::int32_t c = 0; c < columns; ++c) {
      std::int32_t a = ShownResponse(answers.GetAt(row, c), n, map);
      if (a < 0) continue;
      add(records[a], x, w);
      counted = true;
    }
    if (!counted) continue;
    // Once a row, however many responses it named, so the last record describes interviews, not
    // answers.
    add(records[n], x, w);
    // Includes the don't-knows, so total can exceed the weight behind the overall mean.
    total += w;
    if (respondents) (*respondents)[row] = 1;
  }
  for (MeanRecord& r : records) {
    const double W = r[kMeanWeight];
    // Nobody, or only don't-knows: the marker replaces the starting values, notably the 1e50
    // bounds.
    if (W == 0) {
      for (int f : {kMeanMean, kMeanDeviation, kMeanMinimum, kMeanMaximum, kMeanLow, kMeanHigh,
                    kMeanVariance})
        r[f] = kDontKnowValue;
      continue;
    }
    const double mean = r[kMeanMean] / W;
    double variance = r[kMeanDeviation] / W - mean * mean;
    // Rounding can push the variance of equal values just below 0, and the square root would then
    // be NaN.
    if (variance < 0) variance = 0;
    const double s = std::sqrt(variance);
    // The sums may be overwritten only now that both mean and variance have been taken from them.
    r[kMeanMean] = mean;
    r[kMeanVariance] = variance;
    r[kMeanDeviation] = s;
    r[kMeanLow] = mean - m_parameters.confidenceZ * s / std::sqrt(W);
    r[kMeanHigh] = mean + m_parameters.confidenceZ * s / std::sqrt(W);
  }
  // Each response against the pooled other responses (never the Total).
  for (std::int32_t i = 0; i < n; ++i) {
    MeanRecord& r = records[i];
    const double wi = r[kMeanWeight];
    if (wi == 0) continue;
    // Uses the finished means and variances, so it cannot be merged with the loop above. The
    // others are pooled by weight, and one who named several responses counts in several of them.
    double N = 0, sumMeans = 0, sumVariances = 0;
    for (std::int32_t j = 0; j < n; ++j) {
      if (j == i || records[j][kMeanWeight] == 0) continue;
      N += records[j][kMeanWeight];
      sumMeans += records[j][kMeanWeight] * records[j][kMeanMean];
      sumVariances += records[j][kMeanWeight] * records[j][kMeanVariance];
    }
    // Stops when no other response has weight or no degree of freedom is left; the level then
    // stays 0.
    if (!(N > 0) || !(N + wi - 2 > 0)) continue;
    // V is the average variance within the other responses; the differences between their means
    // are not in it.
    const double M = sumMeans / N, V = sumVariances / N;
    const double pooled = (V * (N - 1) + r[kMeanVariance] * (wi - 1)) / (N + wi - 2);
    if (!(pooled > 0)) continue;
    // Two-sample statistic with a common variance. Weight 50 and mean 12 against weight 100 and
    // mean 11, both of variance 4, give 1 / 2 / sqrt(0.01 + 0.02), about 2.89.
    const double t = (r[kMeanMean] - M) / std::sqrt(pooled) / std::sqrt(1 / N + 1 / wi);
    r[kMeanSignificance] = SignificanceLevel(t);
  }
}

// Keeps the address of the study, which must therefore outlive the loader. The settings are read
// here once; a later change in the study needs a new loader.
CLecteurDonnees::CLecteurDonnees(CEtude& study)
    : m_parameters(SParametresCalcul::FromStudy(study)), m_study(&study) {
  // A command reads the data as it stands now, never answers loaded before a change.
  study.CheckLoadedData();
}

bool CLecteurDonnees::ComputeWeights(std::int32_t weighting, std::int32_t level,
                                     CVecteurPoids& weights, SMessage& error) {
  if (!m_study) {
    error = {64310, {}, {}};
    return false;
  }
  SMessage message;
  // The namespace is needed: without it the name would find this member and not the free function.
  if (zizuzoz::ComputeWeights(weighting, level, weights, *m_study, message)) {
    // Weights that did not converge, or interviews given weight 0, are still
    // used: the user is told once, as the vector is then cached.
    if (!message.Empty()) m_study->ShowMessage(message);
    return true;
  }
  // A failure without a message of its own still has to tell the user something, hence the general
  // one.
  error = message.Empty() ? SMessage{64311, {}, {}} : std::move(message);
  return false;
}

// Changes weights in place, so the vector passed must not be one that the cache shares with
// others.
bool CLecteurDonnees::ApplySubPopulation(std::int32_t subPopulation, std::int32_t level,
                                         CVecteurPoids& weights, SMessage& error) {
  if (!m_study) {
    error = {64310, {}, {}};
    return false;
  }
  return zizuzoz::ApplySubPopulation(subPopulation, level, weights, *m_study, error);
}

// Loads a level at most once: one already loaded returns at once. The test on m_study also
// protects the callers that use it after a success.
bool CLecteurDonnees::LoadLevel(std::int32_t level, SMessage& error) {
  if (!m_study || level < 0 || level >= m_study->GetNiveauCount()) {
    error = {64312, {}, {}};
    return false;
  }
  CNiveau& niveau = m_study->GetNiveau(level);
  return niveau.IsLoaded() || niveau.Load(*m_study, level, error);
}

// Gives the weight of each interview for sub-population s and weighting w, -1 standing for none.
// On success the caller must return the vector through ReleaseWeights with the same level, s and
// w. The order is fixed: start from 1, apply the weighting, then the sub-population.
bool CLecteurDonnees::GetWeights(std::int32_t level, std::int32_t s, std::int32_t w,
                                 CVecteurPoids*& out, SMessage& error) {
  // Cleared first, so that after a failure the holder has a null pointer, which ReleaseWeights
  // ignores.
  out = nullptr;
  CCacheNiveau* cache = m_study ? m_study->m_weightCache.get() : nullptr;
  if (cache && cache->Lookup(level, s, w, out)) return true;
  if (!LoadLevel(level, error)) return false;
  std::unique_ptr<CVecteurPoids> vector;
  CVecteurPoids* weighted = nullptr;
  // The weighting may already be there from another sub-population; only the last step is then
  // left to do.
  if (s != -1 && cache && cache->Lookup(level, -1, w, weighted)) {
    // Copied because ApplySubPopulation would change the cached vector, which others may be using.
    // Once copied, the original can be released.
    vector = std::make_unique<CVecteurPoids>(*weighted);
    cache->Release(level, -1, w, weighted);
  } else {
    vector = std::make_unique<CVecteurPoids>(m_study->GetNiveau(level).GetRecordCount());
    vector->Fill(1.0);
    if (w != -1) {
      // On failure the vector is still owned here and is freed on return; nothing half computed
      // reaches the cache.
      if (!ComputeWeights(w, level, *vector, error)) return false;
      if (s == -1) {
        out = vector.release();
        // A weighting computed once serves every sub-population.
        if (cache) cache->Add(level, -1, w, out);
        return true;
      }
      if (cache) {
        // The cache gets a copy of the pure weighting before the sub-population alters the vector.
        // Nobody here uses that copy, so the hold is given up at once.
        auto* copy = new CVecteurPoids(*vector);
        cache->Add(level, -1, w, copy);
        cache->Release(level, -1, w, copy);
      }
    }
  }
  if (s != -1) {
    // Must come after the copy above is stored, or later sub-populations would start from weights
    // already cut down by this one.
    if (!ApplySubPopulation(s, level, *vector, error)) return false;
    out = vector.release();
    if (cache) cache->Add(level, s, w, out);
    return true;
  }
  out = vector.release();
  return true;
}

void CLecteurDonnees::ReleaseWeights(std::int32_t level, std::int32_t s, std::int32_t w,
                                     CVecteurPoids* weights) {
  // Lets CHeldWeights release without asking whether its Get succeeded.
  if (!weights) return;
  if (m_study && m_study->m_weightCache)
    m_study->m_weightCache->Release(level, s, w, weights);
  else
    delete weights;
}

// Replaces answers with those of the question at the given level. A source is made for each call,
// and its own message is passed on when it refuses.
bool CLecteurDonnees::ReadClosed(const CQuestionAna& question, std::int32_t level,
                                 CMatriceReponses& answers, SMessage& error) {
  if (!m_study) {
    error = {64310, {}, {}};
    return false;
  }
  std::unique_ptr<CSourceReponses> source = m_study->CreateResponseSource(true);
  if (!source || !source->ReadClosedAtLevel(question, level, answers)) {
    // Two failures share this branch: a source that could not be made has no message to give, so a
    // general one stands in.
    error = source ? source->GetError() : SMessage{64313, {}, {}};
    return false;
  }
  return true;
}

// Open answers are read only at the question's own level; asking for another is an error that
// names the question.
bool CLecteurDonnees::ReadOpenAnswers(const CQuestionAna& question, std::int32_t level,
                                      std::vector<std::string>& answers, SMessage& error) {
  if (!m_study) {
    error = {64310, {}, {}};
    return false;
  }
  int own = 0;
  // A level code the study does not know counts as level 0.
  if (!FindLevelByCode(question.m_levelCode, own, *m_study)) own = 0;
  if (own != level) {
    error = {64314, {question.GetShortcut()}, {}};
    return false;
  }
  std::unique_ptr<CSourceReponses> source = m_study->CreateResponseSource(true);
  if (!source || !source->ReadOpen(question, answers)) {
    error = source ? source->GetError() : SMessage{64313, {}, {}};
    return false;
  }
  return true;
}

namespace {

// Holds a weight vector from GetWeights and gives it back on every path.
class CHeldWeights {
 public:
  // Takes nothing yet: Get does, and can fail. The loader is kept by reference and must outlive
  // this object.
  CHeldWeights(CLecteurDonnees& loader, std::int32_t level, std::int32_t s, std::int32_t w)
      : m_loader(loader), m_level(level), m_s(s), m_w(w) {}
  // Uses the keys Get used, as the cache finds the vector by them.
  ~CHeldWeights() { m_loader.ReleaseWeights(m_level, m_s, m_w, m_weights); }
  bool Get(SMessage& error) { return m_loader.GetWeights(m_level, m_s, m_w, m_weights, error); }
  // Rows the vector does not cover weigh 0.
  std::vector<double> For(std::int32_t rows) const {
    // Call only after Get has succeeded, since m_weights is read without a test. The result is a
    // copy sized to the answers, which the counting methods can index by row.
    std::vector<double> v(static_cast<std::size_t>(std::max(rows, 0)), 0.0);
    for (std::int32_t i = 0; i < rows && i < m_weights->GetSize(); ++i) v[i] = m_weights->GetAt(i);
    return v;
  }

 private:
  CLecteurDonnees& m_loader;
  std::int32_t m_level, m_s, m_w;
  CVecteurPoids* m_weights = nullptr;
};

// The cells of closed answers are positions in this list, so its size is also the limit the
// counting loops test against.
std::int32_t ResponseCount(const CQuestionAna& q) {
  return static_cast<std::int32_t>(q.GetModalites().size());
}

}  // namespace

// The closed answers of a question at a level. When the study holds them
// loaded at the question's own level, the loaded matrix itself is read (held
// in the cache until the end, never copied); otherwise `own` gets them.
class CClosedAnswers {
 public:
  explicit CClosedAnswers(CEtude* study) : m_study(study) {}
  ~CClosedAnswers() {
    // The cache is only told when Hold succeeded; the question and the study must still exist at
    // this point.
    if (m_held && m_study->m_closedCache) m_study->m_closedCache->Release(m_question, m_held);
  }
  // A copy would release the same hold a second time.
  CClosedAnswers(const CClosedAnswers&) = delete;
  CClosedAnswers& operator=(const CClosedAnswers&) = delete;

  // Returning false is no error: the answers are just not loaded in the form wanted and have to be
  // read. At another level the rows would not match the interviews, so only the question's own
  // level qualifies.
  bool Hold(const CQuestionAna& question, std::int32_t level) {
    int index = 0;
    if (!m_study || !m_study->m_closedCache || m_study->GetQuestionLevelIndex(question) != level ||
        !m_study->FindQuestionIndex(&question, index) || !m_study->m_closedCache->Lookup(&question, m_held))
      return false;
    m_question = &question;
    return true;
  }
  // The reference is valid only as long as this object, which must stay in scope while the matrix
  // is read.
  const CMatriceReponses& Get() const { return m_held ? *m_held : own; }

  CMatriceReponses own{1};

 private:
  CEtude* m_study;
  const CQuestionAna* m_question = nullptr;
  CMatriceReponses* m_held = nullptr;
};

bool CLecteurDonnees::ClosedAnswers(const CQuestionAna& question, std::int32_t level, CClosedAnswers& answers,
                                    SMessage& error) {
  // Reads the answers only when the loaded ones cannot be used, and then into own, which Get
  // returns as long as nothing is held.
  return answers.Hold(question, level) || ReadClosed(question, level, answers.own, error);
}

// Tells whether all weights are 1: rows is then the number of interviews of the level, and the
// integer counting can be used. Otherwise it stays -1 and the caller must fetch a weight vector.
bool CLecteurDonnees::UnitRows(std::int32_t level, std::int32_t s, std::int32_t w, std::int32_t& rows,
                               SMessage& error) {
  rows = -1;
  if (s != -1 || w != -1) return true;
  // The number of records is read from the level, so the level must be loaded first.
  if (!LoadLevel(level, error)) return false;
  rows = m_study->GetNiveau(level).GetRecordCount();
  return true;
}

bool CLecteurDonnees::CountResponses(const CQuestionAna& question, std::vector<double>& counts,
                                     double& base, double& total, const std::int16_t* map,
                                     std::int32_t level, std::int32_t s, std::int32_t w,
                                     SMessage& error, const std::uint8_t* filter) {
  // Declared before the reference to its matrix, and kept until the counting is done.
  CClosedAnswers held(m_study);
  if (!ClosedAnswers(question, level, held, error)) return false;
  const CMatriceReponses& answers = held.Get();
  std::int32_t unitRows = -1;
  if (!UnitRows(level, s, w, unitRows, error)) return false;
  // Zero is a valid number of rows, so only a negative value means weighted. The integer path
  // builds no weight vector.
  if (unitRows >= 0) {
    CountAnswersUnit(answers, unitRows, ResponseCount(question), map, filter, counts, base, total);
    return true;
  }
  CHeldWeights weights(*this, level, s, w);
  if (!weights.Get(error)) return false;
  std::vector<double> v = weights.For(answers.GetRowCount());
  CountAnswers(answers, v.data(), ResponseCount(question), map, filter, counts, base, total);
  return true;
}

// Crosses two questions at one level and also returns the corner of the table. When respondents is
// given, the rows counted are flagged under that level, on top of the flags already there.
bool CLecteurDonnees::CrossCounts(const CQuestionAna& lines, const CQuestionAna& columns,
                                  std::vector<double>& cells, double& grandTotal,
                                  const std::int16_t* mapA, const std::int16_t* mapB,
                                  std::int32_t level, std::int32_t s, std::int32_t w,
                                  SMessage& error,
                                  std::map<std::int32_t, std::vector<std::uint8_t>>* respondents) {
  CClosedAnswers heldA(m_study), heldB(m_study);
  if (!ClosedAnswers(lines, level, heldA, error) || !ClosedAnswers(columns, level, heldB, error)) return false;
  const CMatriceReponses &a = heldA.Get(), &b = heldB.Get();
  // Rows are matched by number, so different lengths mean the two sets of answers do not describe
  // the same interviews.
  if (a.GetRowCount() != b.GetRowCount()) {
    error = {64315, {}, {}};
    return false;
  }
  std::vector<std::uint8_t>* flags = nullptr;
  if (respondents) {
    // Creates the level's entry on first use. A std::map does not move its elements, so the
    // pointer stays good.
    flags = &(*respondents)[level];
    if (static_cast<std::int32_t>(flags->size()) < a.GetRowCount())
      flags->resize(static_cast<std::size_t>(a.GetRowCount()), 0);
  }
  const std::int32_t nA = ResponseCount(lines), nB = ResponseCount(columns);
  std::int32_t unitRows = -1;
  if (!UnitRows(level, s, w, unitRows, error)) return false;
  if (unitRows >= 0) {
    CrossAnswersUnit(a, b, unitRows, nA, mapA, nB, mapB, cells, flags);
  } else {
    CHeldWeights weights(*this, level, s, w);
    if (!weights.Get(error)) return false;
    std::vector<double> v = weights.For(a.GetRowCount());
    CrossAnswers(a, b, v.data(), nA, mapA, nB, mapB, cells, flags);
  }
  // The corner is the last cell: with nA = 2 and nB = 3 it is at 3 + 4 * 2 = 11 of 12.
  grandTotal = cells[static_cast<std::size_t>(nB) + (static_cast<std::size_t>(nB) + 1) * nA];
  return true;
}

// Reads, filters, sorts and then computes. totalWeight includes the don't-knows, which the mean in
// the record leaves out.
bool CLecteurDonnees::NumericStatistics(const CQuestionAna& question, std::int32_t level,
                                        std::int32_t s, std::int32_t w, NumericRecord& record,
                                        double& totalWeight, SMessage& error) {
  if (!m_study) {
    error = {64310, {}, {}};
    return false;
  }
  std::unique_ptr<CSourceReponses> source = m_study->CreateResponseSource(true);
  CVecteur values;
  if (!source || !source->ReadNumericAtLevel(question, level, values)) {
    error = source ? source->GetError() : SMessage{64313, {}, {}};
    return false;
  }
  CHeldWeights weights(*this, level, s, w);
  if (!weights.Get(error)) return false;
  std::vector<double> v = weights.For(values.GetSize());
  std::vector<double> kept, keptWeights;
  double dontKnow = 0;
  CollectValueWeights(values.Data(), v.data(), values.GetSize(), nullptr, kept, keptWeights,
                      dontKnow, totalWeight);
  // Not optional: minimum, maximum, median and Gini index are read from positions in the sorted
  // values.
  SortValueWeights(kept, keptWeights);
  ComputeNumericStatistics(kept, keptWeights, dontKnow, record);
  return true;
}

// Means of a numeric question by response of a closed one. records gets one entry per response and
// a last one for everybody.
bool CLecteurDonnees::MeanTable(const CQuestionAna& closed, const CQuestionAna& numeric,
                                std::vector<MeanRecord>& records, double& total,
                                const std::int16_t* map, std::int32_t level, std::int32_t s,
                                std::int32_t w, SMessage& error,
                                std::map<std::int32_t, std::vector<std::uint8_t>>* respondents) {
  CMatriceReponses answers(1);
  if (!ReadClosed(closed, level, answers, error)) return false;
  // m_study needs no test here, as ReadClosed has already failed without one.
  std::unique_ptr<CSourceReponses> source = m_study->CreateResponseSource(true);
  CVecteur values;
  if (!source || !source->ReadNumericAtLevel(numeric, level, values)) {
    error = source ? source->GetError() : SMessage{64313, {}, {}};
    return false;
  }
  if (values.GetSize() != answers.GetRowCount()) {
    error = {64315, {}, {}};
    return false;
  }
  CHeldWeights weights(*this, level, s, w);
  if (!weights.Get(error)) return false;
  std::vector<double> v = weights.For(answers.GetRowCount());
  // The flags may be empty at this point; MeanAnswers extends them to the number of rows.
  std::vector<std::uint8_t>* flags = respondents ? &(*respondents)[level] : nullptr;
  MeanAnswers(answers, values.Data(), v.data(), ResponseCount(closed), map, records, total, flags);
  return true;
}

// Counts each response by the place it was given in, for instance first, second or third. Line p
// holds the places of response p: with 3 positions, response 2 starts at cell 6.
bool CLecteurDonnees::CountByPosition(const CQuestionAna& question, std::vector<double>& cells,
                                      std::int32_t& positions, const std::int16_t* map,
                                      double& base, std::int32_t level, std::int32_t s,
                                      std::int32_t w, SMessage& error) {
  CMatriceReponses answers(1);
  if (!ReadClosed(question, level, answers, error)) return false;
  CHeldWeights weights(*this, level, s, w);
  if (!weights.Get(error)) return false;
  std::vector<double> v = weights.For(answers.GetRowCount());
  const std::int32_t n = ResponseCount(question);
  // The columns of the answers are the places, so the width of the table depends on the data, and
  // the caller needs it to read cells.
  positions = answers.GetColumnCount();
  cells.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(positions), 0.0);
  base = 0;
  for (std::int32_t row = 0; row < answers.GetRowCount(); ++row) {
    bool counted = false;
    for (std::int32_t j = 0; j < positions; ++j) {
      std::int32_t p = ShownResponse(answers.GetAt(row, j), n, map);
      if (p < 0) continue;
      cells[static_cast<std::size_t>(j) + static_cast<std::size_t>(positions) * p] += v[row];
      counted = true;
    }
    // base counts people, so several answers in a row add its weight once.
    if (counted) base += v[row];
  }
  return true;
}

// Rewrites each row of answers as the groups those answers belong to, each group once. If
// responses 0 and 1 are in group 2, response 4 in group 0, and there are 3 groups, the row 0, 1, 4
// becomes 2, 0, empty.
void CLecteurDonnees::RegroupAnswers(const CMatriceReponses& answers, const CQuestionAna& question,
                                     const CRecodageModalite& recode, std::int32_t depth,
                                     CMatriceReponses& groups) {
  const auto& responses = question.GetModalites();
  const std::int32_t G = recode.CountItemsAtDepth(depth);
  // The groups of each response are looked up once here, and not again for each row.
  std::vector<std::vector<std::int16_t>> byPosition(responses.size());
  for (std::size_t p = 0; p < responses.size(); ++p)
    recode.GetGroupIndexes(responses[p]->GetCode(), static_cast<std::int16_t>(depth),
                           byPosition[p]);
  // As a group is written at most once a row, one column per group is enough; the matrix keeps at
  // least one column even without groups.
  groups.Reset(static_cast<std::int16_t>(std::clamp<std::int32_t>(G, 1, 32767)));
  std::vector<std::uint8_t> named(static_cast<std::size_t>(std::max(G, 0)));
  for (std::int32_t r = 0; r < answers.GetRowCount(); ++r) {
    const std::int32_t row = groups.AddRow();
    // The flags belong to one row; left over from the row before, they would suppress its groups.
    std::fill(named.begin(), named.end(), 0);
    std::int32_t column = 0;
    for (std::int32_t j = 0; j < answers.GetColumnCount(); ++j) {
      const std::int16_t p = answers.GetAt(r, j);
      if (p < 0 || static_cast<std::size_t>(p) >= byPosition.size()) continue;
      for (std::int16_t g : byPosition[static_cast<std::size_t>(p)])
        if (g >= 0 && g < G && !named[static_cast<std::size_t>(g)]) {
          // Without this mark, a person giving two answers of one group would count twice in it.
          named[static_cast<std::size_t>(g)] = 1;
          groups.SetAt(row, column++, g);
        }
    }
    // New rows are completed explicitly, so that the counting loops find empty cells after the
    // last group.
    for (; column < groups.GetColumnCount(); ++column) groups.SetAt(row, column, kEmptyCell);
  }
}

// Counts groups as if they were responses: the answers are rewritten first and then go through
// CountAnswers. base is the weight of those who named at least one group, total that of all rows.
bool CLecteurDonnees::CountRegrouped(const CQuestionAna& question, const CRecodageModalite& recode,
                                     std::int32_t depth, std::vector<double>& counts, double& base,
                                     double& total, std::int32_t level, std::int32_t s,
                                     std::int32_t w, SMessage& error) {
  CMatriceReponses answers(1), groups(1);
  if (!ReadClosed(question, level, answers, error)) return false;
  CHeldWeights weights(*this, level, s, w);
  if (!weights.Get(error)) return false;
  RegroupAnswers(answers, question, recode, depth, groups);
  const std::int32_t G = recode.CountItemsAtDepth(depth);
  // All groups are shown, so the map the counting needs leads each group to itself.
  std::vector<std::int16_t> identity(static_cast<std::size_t>(G));
  std::iota(identity.begin(), identity.end(), static_cast<std::int16_t>(0));
  std::vector<double> v = weights.For(groups.GetRowCount());
  CountAnswers(groups, v.data(), G, identity.data(), nullptr, counts, base, total);
  // Cuts off the second half, the numbers of interviews, leaving one weighted count per group as
  // ComputeGroupFigures expects.
  counts.resize(static_cast<std::size_t>(G));
  return true;
}

// The groups form the lines and the other question the columns. The result has the layout of
// CrossAnswers, with G in place of the number of line responses.
bool CLecteurDonnees::CrossRegrouped(const CQuestionAna& regrouped, const CQuestionAna& columns,
                                     const CRecodageModalite& recode, std::int32_t depth,
                                     std::vector<double>& cells, double& base,
                                     const std::int16_t* mapB, std::int32_t level, std::int32_t s,
                                     std::int32_t w, SMessage& error) {
  CMatriceReponses a(1), b(1), groups(1);
  if (!ReadClosed(regrouped, level, a, error) || !ReadClosed(columns, level, b, error))
    return false;
  if (a.GetRowCount() != b.GetRowCount()) {
    error = {64315, {}, {}};
    return false;
  }
  CHeldWeights weights(*this, level, s, w);
  if (!weights.Get(error)) return false;
  // Adds one row of groups per row of answers, so the rows still match those of b and the weights.
  RegroupAnswers(a, regrouped, recode, depth, groups);
  const std::int32_t G = recode.CountItemsAtDepth(depth), nB = ResponseCount(columns);
  std::vector<std::int16_t> identity(static_cast<std::size_t>(G));
  std::iota(identity.begin(), identity.end(), static_cast<std::int16_t>(0));
  std::vector<double> v = weights.For(a.GetRowCount());
  CrossAnswers(groups, b, v.data(), G, identity.data(), nB, mapB, cells, nullptr);
  base = cells[static_cast<std::size_t>(nB) + (static_cast<std::size_t>(nB) + 1) * G];
  return true;
}

// One record per group. carried is read and written: it passes the largest total of answers from
// one call to the next, and should start at 0.
void CLecteurDonnees::ComputeGroupFigures(std::vector<CountRecord>& records,
                                          const std::vector<double>& counts, double answering,
                                          double asked, double& carried) const {
  records.assign(counts.size(), CountRecord{});
  // If a first call finds 120 answers and the next only 90, the second still takes its shares of
  // 120, so both can be compared.
  const double total = std::max(std::accumulate(counts.begin(), counts.end(), 0.0), carried);
  double running = 0;
  for (std::size_t g = 0; g < counts.size(); ++g) {
    CountRecord& r = records[g];
    const double n = counts[g];
    r[kCountWeighted] = n;
    // There is no don't-know line among groups, so both percentages have the same base.
    r[kCountPercentBase] = r[kCountPercentKnown] = answering > 0 ? n / answering * 100 : 0;
    r[kCountPercentResponses] = total > 0 ? n / total * 100 : 0;
    r[kCountPercentTotal] = asked > 0 ? n / asked * 100 : 0;
    if (answering > 0) {
      r[kCountLow] =
          ConfidenceLowerBound(r[kCountPercentBase], answering, m_parameters.confidenceZ);
      r[kCountHigh] =
          ConfidenceUpperBound(r[kCountPercentBase], answering, m_parameters.confidenceZ);
    }
    r[kCount100] = 100;
    if (total != 0) running += n / total * 100;
    // Ends at 100 only when the counts of this call make up the whole total; with 90 out of 120 it
    // ends at 75.
    r[kCountCumulative] = running;
  }
  carried = total;
}

// The counterpart of ComputeCrossCells for regrouped lines, with one vector per figure. positions
// gives the response behind each printed column, negative for a column that has none. Line G is
// the Total and receives counts only.
void CLecteurDonnees::ComputeRegroupedCrossFigures(std::vector<std::vector<double>>& figures,
                                                   const std::vector<double>& cells, double base,
                                                   std::int32_t G, std::int32_t nB,
                                                   const std::vector<std::int32_t>& positions,
                                                   std::int32_t totalColumn,
                                                   std::vector<double>& columnTotals) const {
  const auto C = static_cast<std::int32_t>(positions.size());
  const std::size_t width = static_cast<std::size_t>(nB) + 1;
  auto in = [&](std::int32_t g, std::int32_t b) {
    return cells[static_cast<std::size_t>(b) + width * g];
  };
  // Filled on the first call from the margin line, with the corner last, and left alone when
  // already filled. Later calls then take their percentages down from the same totals.
  if (columnTotals.empty())
    for (std::int32_t b = 0; b <= nB; ++b) columnTotals.push_back(in(G, b));
  figures.assign(kCrossFigures, std::vector<double>(static_cast<std::size_t>(G + 1) * C, 0.0));
  auto at = [&](int f, std::int32_t g, std::int32_t c) -> double& {
    return figures[static_cast<std::size_t>(f)]
                  [static_cast<std::size_t>(c) + static_cast<std::size_t>(C) * g];
  };
  std::vector<double> rowCounted(static_cast<std::size_t>(G), 0.0),
      columnCounted(static_cast<std::size_t>(C), 0.0);
  double counted = 0;
  for (std::int32_t g = 0; g < G; ++g)
    for (std::int32_t c = 0; c < C; ++c) {
      const std::int32_t b = positions[static_cast<std::size_t>(c)];
      if (b < 0) continue;
      const double n = in(g, b);
      at(kCrossCount, g, c) = n;
      rowCounted[static_cast<std::size_t>(g)] += n;
      columnCounted[static_cast<std::size_t>(c)] += n;
      // counted adds up displayed cells, so it counts answers, whereas N below counts the people
      // who gave them.
      counted += n;
    }
  for (std::int32_t c = 0; c < C; ++c) {
    const std::int32_t b = positions[static_cast<std::size_t>(c)];
    // Set before the return below, so the Total line shows its counts even when no displayed cell
    // has any.
    if (b >= 0) at(kCrossCount, G, c) = columnTotals[static_cast<std::size_t>(b)];
  }
  if (counted == 0) return;
  const double N = in(G, nB);
  for (std::int32_t g = 0; g < G; ++g) {
    const double rowTotal = in(g, nB);
    if (totalColumn >= 0 && totalColumn < C) {
      // The margin counts each person once, so it can be less than the sum of the line's cells.
      at(kCrossCount, g, totalColumn) = rowTotal;
      at(kCrossPercentAcross, g, totalColumn) = 100;
      at(kCrossPercentDown, g, totalColumn) = at(kCrossPercentTotal, g, totalColumn) =
          base != 0 ? rowTotal / base * 100 : 0;
    }
    for (std::int32_t c = 0; c < C; ++c) {
      const std::int32_t b = positions[static_cast<std::size_t>(c)];
      if (b < 0) continue;
      const double n = in(g, b), columnTotal = columnTotals[static_cast<std::size_t>(b)];
      if (rowTotal > 0) at(kCrossPercentAcross, g, c) = n / rowTotal * 100;
      if (columnTotal > 0) at(kCrossPercentDown, g, c) = n / columnTotal * 100;
      if (base != 0) at(kCrossPercentTotal, g, c) = n / base * 100;
      // Unlike in ComputeCrossCells, the margins here are sums of displayed cells. A column of 40
      // and a line of 30 out of 120 give 40 * 30 / 120 = 10.
      const double E = columnCounted[static_cast<std::size_t>(c)] *
                       rowCounted[static_cast<std::size_t>(g)] / counted;
      at(kCrossExpected, g, c) = E;
      bool tested = false;
      double t = 0;
      if (m_parameters.significanceType == 0) {
        const double p0 = E / counted;
        // No test where independence leaves no spread.
        if (p0 > 0 && p0 < 1 && N > 0) {
          // The shares are taken on the answers counted, but the spread on N, the number of
          // people, who are the independent cases.
          t = (n / counted - p0) / std::sqrt(p0 * (1 - p0) / N);
          tested = true;
        }
      } else {
        // Type 1 compares the cell's column with the other columns, any other type its line with
        // the other lines, on margins of people.
        const double m = m_parameters.significanceType == 1 ? columnTotal : rowTotal;
        const double other = m_parameters.significanceType == 1 ? rowTotal : columnTotal;
        if (m > 0 && N - m > 0) {
          const double p1 = n / m, p2 = (other - n) / (N - m);
          const double sd = std::sqrt(p1 * (1 - p1) / m + p2 * (1 - p2) / (N - m));
          if (sd > 0) {
            t = (p1 - p2) / sd;
            tested = true;
          }
        }
      }
      if (tested) {
        at(kCrossStatistic, g, c) = t;
        // A cell with too small an expected count keeps its statistic but gets no significance
        // level.
        if (E >= m_parameters.minSignificantCount)
          at(kCrossSignificance, g, c) = SignificanceLevel(t);
      }
      const double share = N > 0 ? rowTotal / N * 100 : 0;
      // 100 means that the group is as frequent in this column as overall: 30 percent down against
      // a share of 20 gives 150.
      if (share > 0) at(kCrossAffinity, g, c) = at(kCrossPercentDown, g, c) / share * 100;
    }
  }
}

}  // namespace zizuzoz
