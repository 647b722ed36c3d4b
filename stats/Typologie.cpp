/*
 * Groups individuals by moving centres and describes the groups obtained. Both grouping functions
 * take the same path: check the arguments, take k distinct active rows as first centres, then
 * alternate assignment and recentring until detail::AfterPass reports the criterion settled.
 * FinalRecords then assigns all rows, supplementary ones included, to the final centres, and the
 * results are published together. Active rows come first in the table and active columns first in
 * each row; only the former are averaged into centres and only the latter enter distances.
 * TYPCalculerSpecificite works afterwards from the assignment records.
 */
#include "stats/Typologie.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/MatrixCore.h"
#include "stats/detail/Blocks.h"
#include "stats/detail/Eigen.h"
#include "stats/detail/MovingCentres.h"

namespace stx {

using detail::kFalse;
using detail::kTrue;

namespace {

constexpr double kManquant = -999999.99;

// The first k active rows (of `width` leading values) that differ from every
// row already chosen; false when there are fewer.
template <class E>
bool InitialRows(const E* x, std::int64_t stride, std::int64_t width, std::int64_t nA,
                 std::int64_t k, std::vector<std::int64_t>& chosen) {
  // Rows are compared exactly and in table order: for rows A, A, B and k = 2 the choice is rows 0
  // and 2. The same table therefore starts from the same centres each time.
  chosen.clear();
  for (std::int64_t i = 0; i < nA && static_cast<std::int64_t>(chosen.size()) < k; ++i) {
    const E* row = x + i * stride;
    bool distinct = true;
    for (std::int64_t c : chosen)
      if (std::equal(row, row + width, x + c * stride)) {
        distinct = false;
        break;
      }
    if (distinct) chosen.push_back(i);
  }
  return static_cast<std::int64_t>(chosen.size()) == k;
}

// The nearest centre (strictly nearer replaces, so ties go to the first).
template <class Distance>
std::int64_t Nearest(std::int64_t k, Distance distance, double& best) {
  // k must be at least 1, as centre 0 is measured before the loop. Distances 3, 1, 1 give group 1
  // with best = 1.
  std::int64_t group = 0;
  best = distance(0);
  for (std::int64_t g = 1; g < k; ++g)
    if (const double d = distance(g); d < best) {
      best = d;
      group = g;
    }
  return group;
}

struct SRecords {
  std::vector<double> assignments, groups;
};

// Assignment and group records from the final centres: every individual is
// assigned; W(g) sums the active members' distances.
template <class Distance>
void FinalRecords(std::int64_t nA, std::int64_t nS, std::int64_t k, Distance distance,
                  double dispersion, SRecords& out, std::vector<std::int64_t>& group) {
  // The active rows are numbered first, so i < nA below tells them from the supplementary ones.
  const std::int64_t rows = nA + nS;
  out.assignments.assign(static_cast<std::size_t>(rows * 2), 0.0);
  out.groups.assign(static_cast<std::size_t>((k + 1) * 4), 0.0);
  group.assign(static_cast<std::size_t>(rows), 0);
  std::vector<double> count(static_cast<std::size_t>(k), 0.0),
      within(static_cast<std::size_t>(k), 0.0);
  for (std::int64_t i = 0; i < rows; ++i) {
    double d = 0;
    const std::int64_t g = Nearest(
        k, [&](std::int64_t c) { return distance(c, i); }, d);
    group[i] = g;
    // Groups count from 0 in memory and from 1 in the records: group 0 at distance 0.25 is stored
    // as 1 and 250.
    out.assignments[i * 2] = static_cast<double>(g + 1);
    out.assignments[i * 2 + 1] = d * 1000;
    count[g] += 1;
    if (i < nA) within[g] += d;
  }
  double sumWithin = 0;
  for (std::int64_t g = 0; g < k; ++g) {
    double* rec = out.groups.data() + g * 4;
    rec[0] = count[g];
    rec[1] = count[g] / static_cast<double>(rows) * 100;
    rec[2] = (count[g] != 0 ? within[g] / count[g] : within[g]) * 1000;
    rec[3] = kManquant;
    sumWithin += within[g];
  }
  double* whole = out.groups.data() + k * 4;
  whole[0] = static_cast<double>(rows);
  whole[1] = 100;
  whole[2] = dispersion / static_cast<double>(nA) * 1000;
  // The share of the dispersion explained by the groups, in percent: a dispersion of 10 with 4
  // left within the groups gives 60. A zero dispersion skips the division.
  whole[3] = dispersion != 0 ? (dispersion - sumWithin) / dispersion * 100 : dispersion - sumWithin;
}

}  // namespace

std::int16_t TYPFaireGroupe(HGLOBAL table, std::int32_t nA, std::int32_t nS, std::int16_t pA,
                            std::int16_t pS, std::int16_t k, HGLOBAL* assignments,
                            HGLOBAL* groups) {
  // With k above nA there could not be k distinct active rows. The output pointers are tested here
  // but not used before the end, so an early failure leaves them untouched.
  if (nA < 1 || nS < 0 || pA < 1 || pS < 0 || k < 1 || k > nA || !assignments || !groups)
    return kFalse;
  // Sizes are formed in 64 bits, where the product of rows and columns cannot overflow.
  const std::int64_t rows = std::int64_t(nA) + nS, stride = std::int64_t(pA) + pS;
  detail::CLocked<std::int16_t> x(table, rows * stride);
  if (!x) return kFalse;
  for (std::int64_t i = 0; i < nA; ++i)
    for (std::int64_t j = 0; j < pA; ++j)
      if (x[i * stride + j] < 0) return kFalse;
  std::vector<double> r(static_cast<std::size_t>(rows)), c(static_cast<std::size_t>(stride));
  double total = 0;
  core::Margins(x.data(), nA, nS, pA, pS, r.data(), c.data(), total);
  if (!(total > 0)) return kFalse;
  std::vector<std::int64_t> chosen;
  // Raw counts are compared, so 1 2 and 2 4 are distinct although their profiles are equal. Two
  // first centres can thus coincide; ties then go to the first and the later group may be empty,
  // which the passes must allow for.
  if (!InitialRows(x.data(), stride, pA, nA, k, chosen)) return kFalse;
  // Profiles once, and 1 / c(j) for the columns that enter distances.
  std::vector<double> profile(static_cast<std::size_t>(rows * pA), 0.0),
      inverse(static_cast<std::size_t>(pA), 0.0);
  // A column with a zero margin keeps the weight 0 and drops out of the distances instead of
  // causing a division by zero.
  for (std::int64_t j = 0; j < pA; ++j)
    if (c[j] != 0) inverse[j] = 1 / c[j];
  for (std::int64_t i = 0; i < rows; ++i)
    if (r[i] != 0)
      for (std::int64_t j = 0; j < pA; ++j) profile[i * pA + j] = x[i * stride + j] / r[i];
  // The chi-square distance is left squared, without a root. A row with a zero margin has no
  // profile: it is at distance 0 from every centre and so falls in the first group.
  auto distanceTo = [&](const double* m, std::int64_t i) {
    if (r[i] == 0) return 0.0;
    const double* p = profile.data() + i * pA;
    double d = 0;
    for (std::int64_t j = 0; j < pA; ++j) {
      const double e = m[j] - p[j];
      d += e * e * inverse[j];
    }
    return d;
  };
  std::vector<double> centre(static_cast<std::size_t>(k * pA), 0.0);
  for (std::int64_t g = 0; g < k; ++g) {
    // A first centre is the chosen row divided by its own active sum: counts 1 and 3 give 0.25 and
    // 0.75. A row of zeros gives a zero centre.
    double sum = 0;
    for (std::int64_t j = 0; j < pA; ++j) sum += x[chosen[g] * stride + j];
    for (std::int64_t j = 0; j < pA; ++j)
      centre[g * pA + j] = sum != 0 ? x[chosen[g] * stride + j] / sum : 0.0;
  }
  std::vector<std::int64_t> group(static_cast<std::size_t>(nA));
  std::vector<double> count(static_cast<std::size_t>(k));
  double previous = 0;
  // Each pass assigns against the centres of the one before, replaces them, and compares the new
  // criterion with the previous one. The loop has no bound of its own: only kSettled or kUnsettled
  // ends it, so the pass number has to reach AfterPass.
  for (std::int64_t pass = 1;; ++pass) {
    std::fill(count.begin(), count.end(), 0.0);
    for (std::int64_t i = 0; i < nA; ++i) {
      double d = 0;
      group[i] = Nearest(
          k, [&](std::int64_t g) { return distanceTo(centre.data() + g * pA, i); }, d);
      count[group[i]] += 1;
    }
    // The assignments of this pass are complete, so the old centres can give way to sums of
    // profiles.
    std::fill(centre.begin(), centre.end(), 0.0);
    for (std::int64_t i = 0; i < nA; ++i)
      if (r[i] != 0)
        for (std::int64_t j = 0; j < pA; ++j) centre[group[i] * pA + j] += profile[i * pA + j];
    double criterion = 0;
    for (std::int64_t g = 0; g < k; ++g) {
      double spread = 0;
      for (std::int64_t j = 0; j < pA; ++j) {
        // An empty group has no divisor: its centre stays at zero, and its count of 0 keeps it out
        // of the criterion.
        if (count[g] != 0) centre[g * pA + j] /= count[g];
        if (c[j] != 0) spread += (centre[g * pA + j] - c[j]) * (centre[g * pA + j] - c[j]) / c[j];
      }
      criterion += count[g] * spread;
    }
    const detail::EPass next = detail::AfterPass(pass, criterion, previous, false);
    if (next == detail::EPass::kUnsettled) return kFalse;
    previous = criterion;
    if (next == detail::EPass::kSettled) break;
  }
  // The average profile and the total dispersion around it.
  std::vector<double> average(static_cast<std::size_t>(pA), 0.0);
  double columnTotal = 0;
  for (std::int64_t j = 0; j < pA; ++j) columnTotal += c[j];
  // Dividing by the active total makes the average a profile that sums to 1, whatever the scale of
  // c.
  for (std::int64_t j = 0; j < pA; ++j) average[j] = columnTotal != 0 ? c[j] / columnTotal : 0.0;
  double dispersion = 0;
  // Measured with the same function as the distances within groups, so that FinalRecords can
  // subtract one from the other.
  for (std::int64_t i = 0; i < nA; ++i) dispersion += distanceTo(average.data(), i);
  SRecords out;
  std::vector<std::int64_t> finalGroup;
  // The last pass moved the centres after assigning, so the active rows are assigned once more and
  // may land in another group than the one in `group`.
  FinalRecords(
      nA, nS, k,
      [&](std::int64_t g, std::int64_t i) { return distanceTo(centre.data() + g * pA, i); },
      dispersion, out, finalGroup);
  detail::COutputs publish;
  publish.Add(assignments, out.assignments);
  publish.Add(groups, out.groups);
  return publish.Publish() ? kTrue : kFalse;
}

// Compares each column's mean in the group with its mean over the n individuals. The gap is
// divided by the standard deviation expected for the mean of m values of 0 or 1. With n = 10, all
// = 5, m = 4 and s = 3: P = 0.5, Q = 0.75, variance = 0.0625, and the record is 1, 3, 75, 50.
HGLOBAL TYPCalculerSpecificite(std::int16_t g, HGLOBAL table, std::int32_t n, std::int32_t,
                               std::int16_t pA, std::int16_t pS, std::int32_t,
                               HGLOBAL assignments) {
  if (g < 0 || n < 1 || pA < 0 || pS < 0 || pA + pS < 1) return 0;
  const std::int64_t stride = std::int64_t(pA) + pS;
  detail::CLocked<std::int16_t> x(table, std::int64_t(n) * stride);
  detail::CLocked<double> a(assignments, std::int64_t(n) * 2);
  if (!x || !a) return 0;
  std::vector<double> records(static_cast<std::size_t>(stride * 4), 0.0);
  // g counts from 0 and the assignment records from 1. Whole numbers of this size are exact as
  // doubles, so == is reliable.
  const double number = g + 1.0;
  // A group that no individual carries leaves m at 0. Its records are still made, with the overall
  // means and zeros elsewhere.
  double m = 0;
  for (std::int64_t i = 0; i < n; ++i)
    if (a[i * 2] == number) m += 1;
  for (std::int64_t j = 0; j < stride; ++j) {
    double all = 0, s = 0;
    for (std::int64_t i = 0; i < n; ++i) {
      const double v = x[i * stride + j];
      all += v;
      if (a[i * 2] == number) s += v;
    }
    const double P = all / n, Q = m > 0 ? s / m : 0.0;
    // Counts above 1 make (1 - P) · P negative: no test value then.
    const double variance = m > 0 ? (1 - P) / m * P : 0.0;
    double* rec = records.data() + j * 4;
    // A mean of exactly 0 or 1 leaves no variance to divide by, so the test value is 0.
    rec[0] = m > 0 && P != 0 && P != 1 && variance > 0 ? (Q - P) / std::sqrt(variance) : 0.0;
    rec[1] = s;
    rec[2] = Q * 100;
    rec[3] = P * 100;
  }
  HGLOBAL out = 0;
  detail::COutputs publish;
  publish.Add(&out, records);
  return publish.Publish() ? out : 0;
}

std::int16_t TYPNFaireGroupe(std::int32_t nA, std::int32_t nS, std::int16_t pA, std::int16_t pS,
                             std::int16_t k, HGLOBAL table, HGLOBAL* centres, HGLOBAL* assignments,
                             HGLOBAL* groups) {
  if (nA < 1 || nS < 0 || pA < 1 || pS < 0 || k < 1 || k > nA || !centres || !assignments ||
      !groups)
    return kFalse;
  const std::int64_t rows = std::int64_t(nA) + nS, stride = std::int64_t(pA) + pS;
  detail::CLocked<double> z(table, rows * stride);
  // Tested before standardising, since one NaN or infinity would spread through its column's mean
  // to every row.
  if (!z || !detail::AllFinite(z.data(), rows * stride)) return kFalse;
  std::vector<double> mean(static_cast<std::size_t>(stride)), sd(static_cast<std::size_t>(stride));
  // This changes the caller's block. A failure further down leaves it standardised, and a second
  // call would start from those values.
  core::Standardise(z.data(), nA, nS, stride, mean.data(), sd.data());
  std::vector<std::int64_t> chosen;
  if (!InitialRows(z.data(), stride, pA, nA, k, chosen)) return kFalse;
  std::vector<double> centre(static_cast<std::size_t>(k * stride));
  // The centres keep the full row width: supplementary columns are averaged along for the centre
  // table, though distance stops at pA.
  for (std::int64_t g = 0; g < k; ++g)
    std::copy(z.data() + chosen[g] * stride, z.data() + (chosen[g] + 1) * stride,
              centre.begin() + g * stride);
  // Here the root is taken, unlike in TYPFaireGroupe. The pass criterion squares the result again,
  // while the dispersion and FinalRecords add it up as it is.
  auto distance = [&](const double* m, const double* v) {
    double d = 0;
    for (std::int64_t j = 0; j < pA; ++j) d += (m[j] - v[j]) * (m[j] - v[j]);
    return std::sqrt(d);
  };
  std::vector<double> origin(static_cast<std::size_t>(stride), 0.0);
  // Only the active columns are summed; the others stay 0 and distance does not read them.
  for (std::int64_t i = 0; i < nA; ++i)
    for (std::int64_t j = 0; j < pA; ++j) origin[j] += z[i * stride + j];
  for (double& o : origin) o /= nA;
  std::vector<std::int64_t> group(static_cast<std::size_t>(nA));
  std::vector<double> count(static_cast<std::size_t>(k));
  // Sums of the members' values, divided by `divisor` (per group).
  auto recentre = [&](const std::vector<std::int64_t>& of, const std::vector<double>& divisor) {
    // The old centres are lost here, so all distances to them must have been taken before. A group
    // with divisor 0 keeps a zero centre.
    std::fill(centre.begin(), centre.end(), 0.0);
    for (std::int64_t i = 0; i < nA; ++i)
      for (std::int64_t j = 0; j < stride; ++j) centre[of[i] * stride + j] += z[i * stride + j];
    for (std::int64_t g = 0; g < k; ++g)
      if (divisor[g] != 0)
        for (std::int64_t j = 0; j < stride; ++j) centre[g * stride + j] /= divisor[g];
  };
  double previous = 0;
  for (std::int64_t pass = 1;; ++pass) {
    std::fill(count.begin(), count.end(), 0.0);
    for (std::int64_t i = 0; i < nA; ++i) {
      double d = 0;
      group[i] = Nearest(
          k,
          [&](std::int64_t g) {
            return distance(centre.data() + g * stride, z.data() + i * stride);
          },
          d);
      count[group[i]] += 1;
    }
    recentre(group, count);
    double criterion = 0;
    for (std::int64_t g = 0; g < k; ++g) {
      const double d = distance(centre.data() + g * stride, origin.data());
      criterion += count[g] * d * d;
    }
    const detail::EPass next = detail::AfterPass(pass, criterion, previous, true);
    if (next == detail::EPass::kUnsettled) return kFalse;
    previous = criterion;
    if (next == detail::EPass::kSettled) break;
  }
  double dispersion = 0;
  for (std::int64_t i = 0; i < nA; ++i)
    dispersion += distance(origin.data(), z.data() + i * stride);
  SRecords out;
  std::vector<std::int64_t> finalGroup;
  FinalRecords(
      nA, nS, k,
      [&](std::int64_t g, std::int64_t i) {
        return distance(centre.data() + g * stride, z.data() + i * stride);
      },
      dispersion, out, finalGroup);
  // The centre table: each group's means over its active members.
  std::vector<double> activeCount(static_cast<std::size_t>(k), 0.0);
  std::vector<std::int64_t> activeGroup(finalGroup.begin(), finalGroup.begin() + nA);
  for (std::int64_t g : activeGroup) activeCount[g] += 1;
  // This has to follow FinalRecords, which still measures against the centres of the last pass.
  // The divisors are counted anew because the counts in the group records include supplementary
  // individuals.
  recentre(activeGroup, activeCount);
  std::vector<double> table2(static_cast<std::size_t>(stride * (k + 1)));
  for (std::int64_t j = 0; j < stride; ++j) {
    // Back to the variables' units: a centre of 0.5 with sd 4 and mean 10 gives 12. Each variable
    // takes k + 1 values in a row, so with k = 2 variable 1 starts at index 3. A group without
    // active members shows the overall mean, its centre being 0.
    for (std::int64_t g = 0; g < k; ++g)
      table2[j * (k + 1) + g] = centre[g * stride + j] * sd[j] + mean[j];
    table2[j * (k + 1) + k] = mean[j];
  }
  detail::COutputs publish;
  publish.Add(centres, table2);
  publish.Add(assignments, out.assignments);
  publish.Add(groups, out.groups);
  return publish.Publish() ? kTrue : kFalse;
}

}  // namespace stx
