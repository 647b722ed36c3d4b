/*
 * Builds a hierarchy by merging the closest groups until one is left, recording for each merge the
 * pair, its distance and the share of inertia still between groups. Run prepares masses or means,
 * starts from single rows or from the groups of a typology, fills a triangular distance matrix,
 * then repeats minimum search, merge and distance update. The base class owns sizes, centres and
 * inertia; the chi-square and numeric engines supply the distances and the way centres combine. An
 * absorbed group has size -1 and masked distances, while the merged group keeps the lower index.
 */
#include "analysis/multivariate/MoteurClassification.h"

#include <cmath>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/multivariate/Distances.h"
#include "analysis/multivariate/MatrixHelpers.h"
#include "analysis/multivariate/MoteurTypologie.h"
#include "analysis/multivariate/MultivariateStrings.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

// A distance has to be below this to be chosen; when none is, FindMinimum returns it with no tied
// pair.
constexpr double kNoMinimum = 1e307;
constexpr unsigned kStrUnknownError = 63405;

}  // namespace

// One slot per pair a < b: n = 4 needs 4 * 3 / 2 = 6. A failed allocation is thrown and caught in
// Run, not returned as false.
bool CMatriceDistances::Allocate(std::int32_t n) {
  m_n = n;
  std::size_t pairs = n > 1 ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2 : 0;
  m_values.assign(pairs, kAbsorbed);
  m_rowMin.assign(static_cast<std::size_t>(n), kAbsorbed);
  m_rowArg.assign(static_cast<std::size_t>(n), -1);
  m_rowStale.assign(static_cast<std::size_t>(n), 0);
  return true;
}

// Keeps the row's minimum and its column up to date, so that the search need not read the whole
// triangle. a must be the smaller index, and equal distances go to the lowest b.
void CMatriceDistances::Set(std::int32_t a, std::int32_t b, double d) {
  double& slot = m_values[static_cast<std::size_t>(Position(a, b))];
  slot = d;
  if (m_rowStale[a]) return;
  if (d < m_rowMin[a] || (d == m_rowMin[a] && (m_rowArg[a] < 0 || b < m_rowArg[a]))) {
    m_rowMin[a] = d;
    m_rowArg[a] = b;
  } else if (b == m_rowArg[a] && !(d == m_rowMin[a])) {
    // The slot that held the minimum now holds something else, not smaller, and the next best is
    // unknown. If the minimum is 2 at column 5, setting column 5 to 7 makes the row stale, while
    // setting column 6 to 9 changes nothing.
    m_rowStale[a] = 1;
  }
}

void CMatriceDistances::RescanRow(std::int32_t a) const {
  double best = kAbsorbed;
  std::int32_t arg = -1;
  const double* row = m_values.data() + (a + 1 < m_n ? Position(a, a + 1) : 0);
  for (std::int32_t b = a + 1; b < m_n; ++b) {
    double d = row[b - a - 1];
    if (d < best || arg < 0) {
      best = d;
      arg = b;
    }
  }
  m_rowMin[a] = best;
  m_rowArg[a] = arg;
  m_rowStale[a] = 0;
}

// The first pass refreshes stale rows and finds the smallest row minimum; the second lists the
// live pairs equal to it, by row then column. The last row is left out, as it has no pairs.
double CMatriceDistances::FindMinimum(const std::vector<std::int32_t>& sizes, std::vector<std::int64_t>& tied) const {
  tied.clear();
  double best = kNoMinimum;
  for (std::int32_t a = 0; a + 1 < m_n; ++a) {
    if (sizes[a] == -1) continue;
    if (m_rowStale[a]) RescanRow(a);
    if (m_rowMin[a] < best) best = m_rowMin[a];
  }
  if (!(best < kNoMinimum)) return best;
  for (std::int32_t a = 0; a + 1 < m_n; ++a) {
    if (sizes[a] == -1 || !(m_rowMin[a] == best)) continue;
    std::int64_t first = Position(a, a + 1);
    // m_rowArg is the lowest column holding the minimum, so no tie lies before it.
    for (std::int32_t b = m_rowArg[a]; b < m_n; ++b)
      if (sizes[b] != -1 && m_values[static_cast<std::size_t>(first + b - a - 1)] == best)
        tied.push_back(first + b - a - 1);
  }
  return best;
}

// The pairs of b lie in column b of the rows above and in row b itself. Going through Set makes a
// row stale when its nearest group was b.
void CMatriceDistances::SetAbsorbed(std::int32_t b) {
  for (std::int32_t a = 0; a < b; ++a) Set(a, b, kAbsorbed);
  for (std::int32_t k = b + 1; k < m_n; ++k) Set(b, k, kAbsorbed);
}

std::pair<std::int32_t, std::int32_t> CMatriceDistances::Unrank(std::int64_t position) const {
  // The last row whose first position does not exceed `position`.
  std::int32_t lo = 0, hi = m_n - 2;
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo + 1) / 2;
    if (Position(mid, mid + 1) <= position)
      lo = mid;
    else
      hi = mid - 1;
  }
  std::int32_t a = lo;
  // With n = 4 the rows start at positions 0, 3 and 5: position 4 falls in row 1, and b is 1 + 1 +
  // 4 - 3 = 3.
  return {a, static_cast<std::int32_t>(a + 1 + position - Position(a, a + 1))};
}

CMoteurClassification::CMoteurClassification(std::int32_t n, std::int32_t p, std::int32_t q)
    : m_n(n), m_p(p), m_q(q) {}

double CMoteurClassification::GroupDistance(std::int32_t a, std::int32_t b) {
  double massA = 0, massB = 0;
  LoadCentre(a, m_scratchA, massA);
  LoadCentre(b, m_scratchB, massB);
  return CentreDistance(m_scratchA, massA, m_scratchB, massB);
}

void CMoteurClassification::GroupDistances(std::int32_t a, const std::int32_t* others,
                                           std::size_t count, double* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = GroupDistance(a, others[i]);
}

// Folds b into a. Both old contributions to the between-group inertia are taken off before Combine
// overwrites a's centre, and the merged one is added after.
bool CMoteurClassification::Merge(std::int32_t a, std::int32_t b) {
  SCentre merged;
  LoadCentre(a, merged.values, merged.mass);
  double massB = 0;
  LoadCentre(b, m_scratchB, massB);
  const std::int32_t sizeA = m_sizes[a], sizeB = m_sizes[b];
  m_between -= sizeA * InertiaOf(GravityDistance(merged.values, merged.mass)) +
               sizeB * InertiaOf(GravityDistance(m_scratchB, massB));
  Combine(merged.values, merged.mass, m_scratchB, massB, sizeA, sizeB);
  m_sizes[a] = sizeA + sizeB;
  m_sizes[b] = -1;
  m_between += m_sizes[a] * InertiaOf(GravityDistance(merged.values, merged.mass));
  // The new centre has to be in the map before CentreMoved, which may take a pointer to its
  // values. Erasing b does nothing when b is still a plain row.
  m_centres[a] = std::move(merged);
  m_centres.erase(b);
  CentreMoved(a, b);
  return true;
}

bool CMoteurClassification::Run(bool useTypology, std::int32_t k, std::int32_t seed) {
  m_error.clear();
  m_cancelled = false;
  // The distances take about as long as the merges: half the bar each.
  const auto stopped = [this](double done) {
    // A stop clears the results and leaves m_error empty, so m_cancelled tells it from a failure.
    if (!m_progress || m_progress->Continue(done)) return false;
    m_cancelled = true;
    m_shares.clear();
    m_merges.clear();
    m_mergeDistances.clear();
    return true;
  };
  m_shares.clear();
  m_merges.clear();
  m_mergeDistances.clear();
  m_sizes.clear();
  m_centres.clear();
  m_startGroups.clear();
  m_startShare = 100;
  if (m_n < 0 || m_p < 0 || m_q < 0) {
    m_error = platform::strings::LoadString(kStrUnknownError);
    return false;
  }
  try {
    m_scratchA.assign(static_cast<std::size_t>(m_p), 0.0);
    m_scratchB.assign(static_cast<std::size_t>(m_p), 0.0);
    Prepare();
    m_total = 0;
    for (std::int32_t i = 0; i < m_n; ++i) m_total += InertiaOf(RowDistance(i));
    // With each row as its own group, all the inertia lies between groups. StartFromTypology
    // depends on this starting value and subtracts from it.
    m_between = m_total;
    if (useTypology) {
      if (!StartFromTypology(k, seed)) return false;
      m_elementCount = k;
    } else {
      m_elementCount = m_n;
      m_sizes.assign(static_cast<std::size_t>(m_n), 1);
    }
    const std::int32_t N = m_elementCount;
    if (N <= 1) return true;
    m_shares.reserve(static_cast<std::size_t>(N - 1));
    m_merges.reserve(static_cast<std::size_t>(N - 1));

    m_distances.Allocate(N);
    std::vector<std::uint8_t> duplicate(static_cast<std::size_t>(N), 0);
    std::vector<std::int32_t> same;
    // A row's (or a merge's) distances come in one batch, set in the same order.
    std::vector<std::int32_t> others(static_cast<std::size_t>(N));
    std::vector<double> found(static_cast<std::size_t>(N));
    for (std::int32_t i = 0; i < N; ++i) {
      // Row i has N - i - 1 distances, so the work done grows as 1 minus the square of (N - i) /
      // N: at i = 5 of 10 it is 0.75, or 0.375 of the bar.
      if (stopped(0.5 * (1 - (N - i) * (N - i) / (static_cast<double>(N) * N)))) return false;
      if (duplicate[i]) continue;
      same.clear();
      const auto count = static_cast<std::size_t>(N - i - 1);
      for (std::size_t k = 0; k < count; ++k) others[k] = i + 1 + static_cast<std::int32_t>(k);
      GroupDistances(i, others.data(), count, found.data());
      for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t j = others[k];
        double d = found[k];
        m_distances.Set(i, j, d);
        if (d == 0) same.push_back(j);
      }
      // Identical elements share the row of the first: copied, not computed.
      for (std::int32_t j : same) {
        duplicate[j] = 1;
        // Row i is complete by now and x > j > i, so Get reads a distance already set. The pairs
        // of j with rows before it are set from those rows.
        for (std::int32_t x = j + 1; x < N; ++x) m_distances.Set(j, x, m_distances.Get(i, x));
      }
    }

    std::vector<std::int64_t> tied;
    while (static_cast<std::int32_t>(m_merges.size()) < N - 1) {
      if (stopped(0.5 + 0.5 * static_cast<double>(m_merges.size()) / (N - 1))) return false;
      double v = m_distances.FindMinimum(m_sizes, tied);
      if (tied.empty()) {
        // Only distances that are not numbers are left: no merge can be chosen.
        m_error = platform::strings::LoadString(kStrUnknownError);
        return false;
      }
      for (std::int64_t position : tied) {
        // An earlier merge from this same list may have absorbed one side. With (0, 1), (0, 2) and
        // (1, 2) tied, merging 0 and 1 masks (1, 2), while (0, 2) is still merged, at the same v.
        if (m_distances.GetAt(position) == CMatriceDistances::kAbsorbed) continue;
        auto [a, b] = m_distances.Unrank(position);
        if (!Merge(a, b)) return false;
        m_distances.SetAbsorbed(b);
        // At distance 0 the two centres coincide as far as the distance can tell, so merging them
        // moves nothing and a's distances stay valid.
        if (v != 0) {
          std::size_t count = 0;
          for (std::int32_t x = 0; x < N; ++x)
            if (x != a && m_sizes[x] != -1) others[count++] = x;
          GroupDistances(a, others.data(), count, found.data());
          for (std::size_t k = 0; k < count; ++k) {
            const std::int32_t x = others[k];
            if (x < a)
              m_distances.Set(x, a, found[k]);
            else
              m_distances.Set(a, x, found[k]);
          }
        }
        m_merges.emplace_back(a, b);
        m_mergeDistances.push_back(v);
        double share = 100 * m_between / m_total;
        // Rounding can push the last share just below 0. The test is also false for a share that
        // is not a number, as when m_total is 0, and that becomes 0 too.
        m_shares.push_back(share >= 0 ? share : 0);
      }
    }
    // Unrank gives a < b and b is the one absorbed, so element 0 is the last left, and its centre
    // is dropped.
    m_centres.erase(0);
    return true;
  } catch (const std::bad_alloc&) {
    m_error = platform::strings::LoadString(kStrNoMemory);
    return false;
  }
}

CMoteurClassificationKhi2::CMoteurClassificationKhi2(std::int32_t n, std::int32_t p, std::int32_t q,
                                                     const std::uint8_t* data)
    : CMoteurClassification(n, p, q), m_data(data) {}

void CMoteurClassificationKhi2::Prepare() {
  ComputeTableMargins(m_rowMasses, m_columnMasses, m_totalMass, m_data, m_n, 0, m_p, m_q);
}

// A merged or starting group has its centre in m_centres; a plain row is read from the table,
// which is p + q wide, though just the first p cells enter the centre.
void CMoteurClassificationKhi2::LoadCentre(std::int32_t element, std::vector<double>& centre, double& mass) const {
  auto found = m_centres.find(element);
  if (found != m_centres.end()) {
    centre = found->second.values;
    mass = found->second.mass;
    return;
  }
  const std::uint8_t* row = m_data + static_cast<std::size_t>(element) * (m_p + m_q);
  centre.assign(row, row + m_p);
  mass = m_rowMasses[element];
}

double CMoteurClassificationKhi2::CentreDistance(const std::vector<double>& a, double massA,
                                                 const std::vector<double>& b, double massB) const {
  return ChiSquareDistance(a.data(), massA, b.data(), massB, m_columnMasses.data(), m_p);
}

double CMoteurClassificationKhi2::GravityDistance(const std::vector<double>& centre, double mass) const {
  return ChiSquareDistance(centre.data(), mass, m_columnMasses.data(), m_totalMass, m_columnMasses.data(), m_p);
}

double CMoteurClassificationKhi2::RowDistance(std::int32_t row) const {
  const std::uint8_t* r = m_data + static_cast<std::size_t>(row) * (m_p + m_q);
  return ChiSquareDistance(m_columnMasses.data(), m_totalMass, r, m_rowMasses[row], m_columnMasses.data(), m_p);
}

// Centres hold raw counts, so adding them and their masses gives the weighted profile without the
// sizes: (2, 0) of mass 2 and (1, 1) of mass 2 give (3, 1) of mass 4, the profile 0.75 and 0.25.
void CMoteurClassificationKhi2::Combine(std::vector<double>& a, double& massA, const std::vector<double>& b,
                                        double massB, std::int32_t, std::int32_t) const {
  for (std::int32_t j = 0; j < m_p; ++j) a[j] += b[j];
  massA += massB;
}

// Replaces the single rows by k groups: m_between loses the inertia of each row and gains that of
// each group's centre, which leaves the inertia between the k groups.
bool CMoteurClassificationKhi2::StartFromTypology(std::int32_t k, std::int32_t seed) {
  CMoteurTypologieKhi2 typology(m_n, 0, m_p, m_q, m_data);
  std::vector<CMoteurTypologie::SRowResult> rows;
  std::vector<CMoteurTypologie::SGroupResult> groups;
  if (!typology.Run(k, rows, groups, false, seed)) {
    m_error = typology.GetError();
    return false;
  }
  m_startGroups.assign(static_cast<std::size_t>(k), {});
  // The typology numbers its groups from 1, the lists here from 0.
  for (std::int32_t i = 0; i < m_n; ++i) m_startGroups[static_cast<std::size_t>(rows[i].group) - 1].push_back(i);
  m_sizes.assign(static_cast<std::size_t>(k), 0);
  for (std::int32_t g = 0; g < k; ++g) {
    SCentre centre;
    centre.values.assign(static_cast<std::size_t>(m_p), 0.0);
    for (std::int32_t i : m_startGroups[g]) {
      const std::uint8_t* row = m_data + static_cast<std::size_t>(i) * (m_p + m_q);
      for (std::int32_t j = 0; j < m_p; ++j) centre.values[j] += row[j];
      m_between -= InertiaOf(RowDistance(i));
    }
    for (double x : centre.values) centre.mass += x;
    m_sizes[g] = static_cast<std::int32_t>(m_startGroups[g].size());
    m_between += m_sizes[g] * InertiaOf(GravityDistance(centre.values, centre.mass));
    m_centres[g] = std::move(centre);
  }
  m_startShare = 100 * m_between / m_total;
  return true;
}

CMoteurClassificationNumerique::CMoteurClassificationNumerique(std::int32_t n, std::int32_t p, std::int32_t q,
                                                               const double* data)
    : CMoteurClassification(n, p, q), m_data(data) {}

// Packs the columns of non-zero deviation, index and deviation in step, so that the batch loop
// needs no test per column and cannot divide by 0.
void CMoteurClassificationNumerique::Prepare() {
  ComputeMeansAndDeviations(m_means, m_deviations, m_data, m_n, m_p + m_q);
  m_active.clear();
  m_activeDeviations.clear();
  for (std::int32_t j = 0; j < m_p; ++j)
    if (m_deviations[j] > 0) {
      m_active.push_back(j);
      m_activeDeviations.push_back(m_deviations[j]);
    }
  // These pointers refer to the centres of an earlier run; an empty table makes CentreOf build
  // them again.
  m_centreOf.clear();
}

void CMoteurClassificationNumerique::LoadCentre(std::int32_t element, std::vector<double>& centre,
                                                double& mass) const {
  auto found = m_centres.find(element);
  if (found != m_centres.end()) {
    centre = found->second.values;
    mass = 1;
    return;
  }
  const double* row = m_data + static_cast<std::size_t>(element) * (m_p + m_q);
  centre.assign(row, row + m_p);
  mass = 1;
}

// The table is built at the first call, once m_elementCount and any starting groups are set. Each
// entry points straight at the stored centre or the data row, which spares the copies LoadCentre
// makes.
const double* CMoteurClassificationNumerique::CentreOf(std::int32_t element) {
  if (m_centreOf.empty()) {
    m_centreOf.resize(static_cast<std::size_t>(m_elementCount));
    for (std::int32_t e = 0; e < m_elementCount; ++e) {
      auto found = m_centres.find(e);
      m_centreOf[e] = found != m_centres.end() ? found->second.values.data()
                                               : m_data + static_cast<std::size_t>(e) * (m_p + m_q);
    }
  }
  return m_centreOf[element];
}

// Merge has replaced a's centre vector, so a's old pointer is no longer valid, and b has no centre
// left. A table not yet built needs no change.
void CMoteurClassificationNumerique::CentreMoved(std::int32_t a, std::int32_t b) {
  if (m_centreOf.empty()) return;
  m_centreOf[a] = m_centres[a].values.data();
  m_centreOf[b] = nullptr;
}

double CMoteurClassificationNumerique::GroupDistance(std::int32_t a, std::int32_t b) {
  return StandardisedDistance(CentreOf(a), CentreOf(b), m_deviations.data(), m_p);
}

void CMoteurClassificationNumerique::GroupDistances(std::int32_t a, const std::int32_t* others,
                                                    std::size_t count, double* out) {
  // StandardisedDistance's arithmetic, column by column in the same order, for
  // two pairs at once (one in each lane): every distance is the same to the bit.
  const double* x = CentreOf(a);
  const std::int32_t* active = m_active.data();
  const double* s = m_activeDeviations.data();
  const auto p = m_active.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Four elements per turn; the scalar loop below takes the 0 to 3 left over, or all of them
  // without SSE2.
  for (; i + 4 <= count; i += 4) {
    const double* y0 = CentreOf(others[i]);
    const double* y1 = CentreOf(others[i + 1]);
    const double* y2 = CentreOf(others[i + 2]);
    const double* y3 = CentreOf(others[i + 3]);
    __m128d d01 = _mm_setzero_pd(), d23 = _mm_setzero_pd();
    for (std::size_t k = 0; k < p; ++k) {
      const std::int32_t j = active[k];
      const __m128d xj = _mm_set1_pd(x[j]), sj = _mm_set1_pd(s[k]);
      // _mm_set_pd takes the high lane first, so y0 sits in the low lane, read by _mm_cvtsd_f64,
      // and y1 in the high one, brought down by _mm_unpackhi_pd.
      const __m128d e01 = _mm_div_pd(_mm_sub_pd(xj, _mm_set_pd(y1[j], y0[j])), sj);
      const __m128d e23 = _mm_div_pd(_mm_sub_pd(xj, _mm_set_pd(y3[j], y2[j])), sj);
      d01 = _mm_add_pd(d01, _mm_mul_pd(e01, e01));
      d23 = _mm_add_pd(d23, _mm_mul_pd(e23, e23));
    }
    out[i] = std::sqrt(_mm_cvtsd_f64(d01));
    out[i + 1] = std::sqrt(_mm_cvtsd_f64(_mm_unpackhi_pd(d01, d01)));
    out[i + 2] = std::sqrt(_mm_cvtsd_f64(d23));
    out[i + 3] = std::sqrt(_mm_cvtsd_f64(_mm_unpackhi_pd(d23, d23)));
  }
#endif
  for (; i < count; ++i) {
    const double* y = CentreOf(others[i]);
    double d = 0;
    for (std::size_t k = 0; k < p; ++k) {
      const std::int32_t j = active[k];
      double diff = (x[j] - y[j]) / s[k];
      d += diff * diff;
    }
    out[i] = std::sqrt(d);
  }
}

double CMoteurClassificationNumerique::CentreDistance(const std::vector<double>& a, double,
                                                      const std::vector<double>& b, double) const {
  return StandardisedDistance(a.data(), b.data(), m_deviations.data(), m_p);
}

double CMoteurClassificationNumerique::GravityDistance(const std::vector<double>& centre, double) const {
  return StandardisedDistance(centre.data(), m_means.data(), m_deviations.data(), m_p);
}

double CMoteurClassificationNumerique::RowDistance(std::int32_t row) const {
  const double* r = m_data + static_cast<std::size_t>(row) * (m_p + m_q);
  return StandardisedDistance(r, m_means.data(), m_deviations.data(), m_p);
}

// Mean weighted by group size: sizes 3 and 1 with values 2 and 6 give (1 * 6 + 3 * 2) / 4 = 3. The
// sizes are added in double, so their sum cannot overflow an integer.
void CMoteurClassificationNumerique::Combine(std::vector<double>& a, double&, const std::vector<double>& b, double,
                                             std::int32_t sizeA, std::int32_t sizeB) const {
  const double total = static_cast<double>(sizeA) + sizeB;
  for (std::int32_t j = 0; j < m_p; ++j) a[j] = (sizeB * b[j] + sizeA * a[j]) / total;
}

bool CMoteurClassificationNumerique::StartFromTypology(std::int32_t k, std::int32_t seed) {
  CMoteurTypologieNumerique typology(m_n, 0, m_p, m_q, m_data);
  std::vector<CMoteurTypologie::SRowResult> rows;
  std::vector<CMoteurTypologie::SGroupResult> groups;
  if (!typology.Run(k, rows, groups, false, seed)) {
    m_error = typology.GetError();
    return false;
  }
  m_startGroups.assign(static_cast<std::size_t>(k), {});
  for (std::int32_t i = 0; i < m_n; ++i) m_startGroups[static_cast<std::size_t>(rows[i].group) - 1].push_back(i);
  m_sizes.assign(static_cast<std::size_t>(k), 0);
  for (std::int32_t g = 0; g < k; ++g) {
    SCentre centre;
    centre.values.assign(static_cast<std::size_t>(m_p), 0.0);
    for (std::int32_t i : m_startGroups[g]) {
      const double* row = m_data + static_cast<std::size_t>(i) * (m_p + m_q);
      for (std::int32_t j = 0; j < m_p; ++j) centre.values[j] += row[j];
      m_between -= InertiaOf(RowDistance(i));
    }
    m_sizes[g] = static_cast<std::int32_t>(m_startGroups[g].size());
    // An empty group keeps a centre of zeros rather than dividing by 0; its weight of 0 adds
    // nothing to m_between.
    if (m_sizes[g] > 0)
      for (double& x : centre.values) x /= m_sizes[g];
    centre.mass = 1;
    m_between += m_sizes[g] * InertiaOf(GravityDistance(centre.values, centre.mass));
    m_centres[g] = std::move(centre);
  }
  m_startShare = 100 * m_between / m_total;
  return true;
}

}  // namespace zizuzoz
