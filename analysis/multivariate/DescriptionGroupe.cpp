/*
 * Compares a group with all the rows considered, one column at a time, from counts and sums
 * gathered in a pass over those rows. The yes/no version counts cells that are not 0; the numeric
 * version sums values and their squares, which a shared helper turns into deviations. Both use the
 * same membership test and write one line of results per column.
 */
#include "analysis/multivariate/DescriptionGroupe.h"

#include <cmath>

#include "analysis/study/Vecteur.h"

namespace zizuzoz {

namespace {

// An index below 0 or past the end of inGroup counts as outside the group, so inGroup may be
// shorter than the table.
bool Member(const std::vector<std::uint8_t>& inGroup, std::int32_t row) {
  return row >= 0 && static_cast<std::size_t>(row) < inGroup.size() && inGroup[static_cast<std::size_t>(row)];
}

// Population deviation from running sums: the values 1 and 3 give sum 4, squares 10 and n 2, so
// the variance is 10 / 2 - 2 * 2 = 1.
double Deviation(double sum, double squares, double n) {
  if (n <= 0) return 0;
  double mean = sum / n, variance = squares / n - mean * mean;
  // Rounding can leave a constant column a tiny negative variance.
  return variance > 0 ? std::sqrt(variance) : 0;
}

}  // namespace

std::vector<double> DescribeClosedGroup(const std::uint8_t* table, std::int32_t columns,
                                        const std::vector<std::int32_t>& rows,
                                        const std::vector<std::uint8_t>& inGroup) {
  std::vector<double> out(static_cast<std::size_t>(columns) * kClosedDescriptionColumns, 0.0);
  const double N = static_cast<double>(rows.size());
  double nG = 0;
  for (std::int32_t i : rows) nG += Member(inGroup, i) ? 1 : 0;
  for (std::int32_t c = 0; c < columns; ++c) {
    double nc = 0, nGc = 0;
    for (std::int32_t i : rows) {
      if (!table[static_cast<std::size_t>(i) * columns + c]) continue;
      nc += 1;
      if (Member(inGroup, i)) nGc += 1;
    }
    const double p = N > 0 ? nc / N : 0;
    double pG = 0, t = 0;
    if (nG > 0) {
      pG = nGc / nG;
      // With p = 0.25, pG = 0.5 and nG = 16, t is 0.25 / 0.108, about 2.31. A p of 0 or 1 would
      // make the divisor 0, so t stays 0.
      if (p != 0 && p != 1) t = (pG - p) / std::sqrt(p * (1 - p) / nG);
    }
    double* line = out.data() + static_cast<std::size_t>(c) * kClosedDescriptionColumns;
    line[0] = t;
    line[1] = nGc;
    line[2] = 100 * pG;
    line[3] = 100 * p;
  }
  return out;
}

std::vector<double> DescribeNumericGroup(const double* matrix, std::int32_t columns,
                                         const std::vector<std::int32_t>& rows,
                                         const std::vector<std::uint8_t>& inGroup) {
  std::vector<double> out(static_cast<std::size_t>(columns) * kNumericDescriptionColumns, 0.0);
  for (std::int32_t c = 0; c < columns; ++c) {
    double n = 0, sum = 0, squares = 0, nG = 0, sumG = 0, squaresG = 0;
    for (std::int32_t i : rows) {
      double x = matrix[static_cast<std::size_t>(i) * columns + c];
      n += 1;
      sum += x;
      squares += x * x;
      if (Member(inGroup, i)) {
        nG += 1;
        sumG += x;
        squaresG += x * x;
      }
    }
    const double m = n > 0 ? sum / n : 0, s = Deviation(sum, squares, n);
    double* line = out.data() + static_cast<std::size_t>(c) * kNumericDescriptionColumns;
    if (nG > 0) {
      const double mG = sumG / nG;
      line[0] = s != 0 ? std::sqrt(nG) * (mG - m) / s : 0;
      line[1] = mG;
      line[2] = Deviation(sumG, squaresG, nG);
    } else {
      // An empty group has no mean to compare; the overall mean and deviation are still filled in
      // below.
      line[0] = line[1] = line[2] = kDontKnowValue;
    }
    line[3] = m;
    line[4] = s;
  }
  return out;
}

}  // namespace zizuzoz
