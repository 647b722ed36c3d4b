/*
 * Partitions rows into k groups by moving centres: seed rows become the first centres, then
 * assignment and centre computation alternate until the weighted inertia of the centres settles.
 * Run calls Prepare once for the margins or means, then RunOnce for one seed or for a series of
 * seeds. The loop reaches its data through the virtual distance and centre methods, which the
 * chi-square and numeric classes at the end supply. Assign rewrites m_groups on each pass, so
 * whatever must survive a later pass or run is copied out of it first.
 */
#include "analysis/multivariate/MoteurTypologie.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "analysis/multivariate/Distances.h"
#include "analysis/multivariate/MatrixHelpers.h"
#include "analysis/multivariate/MultivariateStrings.h"
#include "analysis/study/Vecteur.h"
#include "platform/random/RandomSequence.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

// Stands for "no previous criterion": while previous still holds it, the relative test is skipped.
constexpr double kFirstCriterion = 100000000;
// Relative, not absolute: a criterion going from 500 to 499.9996 changes by 8e-7 and ends the
// loop.
constexpr double kConvergence = 1e-6;

}  // namespace

CMoteurTypologie::CMoteurTypologie(std::int32_t n, std::int32_t m, std::int32_t p, std::int32_t q)
    : m_n(n), m_m(m), m_p(p), m_q(q) {}

// With stability, s is the last seed and not a count: s = 4 makes five runs, seeds 0 to 4. Prepare
// stands outside the seed loop because what it computes does not depend on the seed.
bool CMoteurTypologie::Run(std::int32_t k, std::vector<SRowResult>& rows, std::vector<SGroupResult>& groups,
                           bool stability, std::int32_t s) {
  rows.clear();
  groups.clear();
  m_error.clear();
  m_capReached = false;
  m_cancelled = false;
  m_runsDone = 0;
  m_runs = stability ? s + 1 : 1;
  // Assign puts a row into group 0 before comparing, so at least one group must exist. A k larger
  // than the number of distinct active rows is only found out in RunOnce, when the pool runs dry.
  if (k < 1 || m_n < 0 || m_m < 0 || m_p < 0 || m_q < 0) {
    m_error = platform::strings::LoadString(kStrTypologySeeds);
    return false;
  }
  try {
    Prepare();
    if (!stability) return RunOnce(k, static_cast<std::uint32_t>(s), rows, groups);
    bool anyCap = false;
    std::vector<std::vector<std::int32_t>> bestGroups;
    for (std::int32_t seed = 0; seed <= s; ++seed) {
      std::vector<SRowResult> r;
      std::vector<SGroupResult> g;
      // One failed or cancelled run ends the whole series; rows and groups may then still hold the
      // best of the earlier seeds.
      if (!RunOnce(k, static_cast<std::uint32_t>(seed), r, g)) return false;
      ++m_runsDone;
      anyCap = anyCap || m_capReached;
      // groups.back() is the total record, the only one with an explained share. The seed test
      // must come first, since groups is empty before the first swap.
      if (seed == 0 || g.back().explained > groups.back().explained) {
        rows.swap(r);
        groups.swap(g);
        // The next RunOnce overwrites m_groups, so the winner's groups are kept aside and put back
        // after the loop.
        bestGroups = m_groups;
      }
    }
    m_groups.swap(bestGroups);
    // True if any seed hit the cap, even one whose result was not kept.
    m_capReached = anyCap;
    return true;
  } catch (const std::bad_alloc&) {
    m_error = platform::strings::LoadString(kStrNoMemory);
    return false;
  }
}

// Puts rows 0 to rowCount - 1 into the group of their nearest centre; centres holds m_k blocks of
// m_p values. The strict comparison gives a tie to the lowest group number, and each group lists
// its rows in ascending order.
void CMoteurTypologie::Assign(std::int32_t rowCount, const std::vector<double>& centres) {
  for (auto& g : m_groups) g.clear();
  for (std::int32_t i = 0; i < rowCount; ++i) {
    std::int32_t best = 0;
    double bestValue = 0;
    for (std::int32_t g = 0; g < m_k; ++g) {
      double d = RowCentreDistance(i, centres.data() + static_cast<std::size_t>(g) * m_p);
      if (g == 0 || d < bestValue) {
        best = g;
        bestValue = d;
      }
    }
    m_groups[best].push_back(i);
  }
}

bool CMoteurTypologie::RunOnce(std::int32_t k, std::uint32_t seed, std::vector<SRowResult>& rows,
                               std::vector<SGroupResult>& groups) {
  m_k = k;
  m_capReached = false;
  m_groups.assign(static_cast<std::size_t>(k), {});

  // Seeds: k distinct active rows drawn from the suite's sequence.
  std::vector<std::int32_t> pool(static_cast<std::size_t>(m_n));
  for (std::int32_t i = 0; i < m_n; ++i) pool[i] = i;
  CRandomSequence random(seed);
  std::vector<std::int32_t> seeds;
  while (static_cast<std::int32_t>(seeds.size()) < k) {
    if (pool.empty()) {
      m_error = platform::strings::LoadString(kStrTypologySeeds);
      return false;
    }
    std::size_t size = pool.size();
    // Scales a draw to a pool index: with 10 rows left, 16384 gives 5. A draw of 32767 would give
    // size itself, hence the clamp on the next line.
    std::size_t at = static_cast<std::size_t>(static_cast<double>(random.Next()) * size / 32767);
    if (at > size - 1) at = size - 1;
    std::int32_t candidate = pool[at];
    // The candidate leaves the pool even if it is then rejected, so the loop ends after at most
    // m_n draws.
    pool.erase(pool.begin() + static_cast<long>(at));
    // Two seeds at distance 0 would tie for every row, and the later group would come out of the
    // first Assign empty.
    bool distinct = true;
    for (std::int32_t chosen : seeds)
      if (RowRowDistance(candidate, chosen) == 0) {
        distinct = false;
        break;
      }
    if (distinct) seeds.push_back(candidate);
  }
  // Each group starts as its seed alone, so the first centres are the seed rows themselves.
  for (std::int32_t g = 0; g < k; ++g) m_groups[g] = {seeds[g]};

  std::vector<double> centres(static_cast<std::size_t>(k) * m_p, 0.0);
  auto computeCentres = [&] {
    for (std::int32_t g = 0; g < k; ++g) ComputeCentre(centres.data() + static_cast<std::size_t>(g) * m_p, m_groups[g]);
  };
  computeCentres();

  double previous = kFirstCriterion;
  for (std::int32_t iteration = 1;; ++iteration) {
    Assign(m_n, centres);
    computeCentres();
    // The inertia of the centres about the centre of gravity, each weighted by its group's size,
    // taken after the centres have moved.
    double criterion = 0;
    for (std::int32_t g = 0; g < k; ++g)
      criterion += CentreInertia(centres.data() + static_cast<std::size_t>(g) * m_p) *
                   static_cast<double>(m_groups[g].size());
    // Equal successive criteria (0 with a single group among them) are a
    // fixed point: the relative test alone would never end there.
    if (criterion == previous) break;
    if (previous != kFirstCriterion && previous != 0) {
      double change = std::fabs((criterion - previous) / previous);
      // Written as a negation so that a NaN change also ends the loop.
      if (!(change > kConvergence)) break;
    }
    // Catches a NaN on the first iteration, where the relative test is skipped.
    if (std::isnan(criterion)) break;
    // Comes after the convergence tests, so a run that settles exactly at the cap is not reported
    // as capped.
    if (iteration >= m_iterationCap) {
      m_capReached = true;
      break;
    }
    // In the second of four runs, iteration 500 of 1000 reports (1 + 0.5) / 4 = 0.375.
    if (m_progress &&
        !m_progress->Continue((m_runsDone + static_cast<double>(iteration) / m_iterationCap) / std::max(1, m_runs))) {
      m_cancelled = true;
      return false;
    }
    previous = criterion;
  }

  // Illustrative rows join their nearest group without moving its centre.
  std::vector<std::vector<std::int32_t>> activeGroups = m_groups;
  // Active rows are assigned again too, against centres that moved after the last pass, so after a
  // stop short of a fixed point one may change group here. The results below describe this
  // assignment.
  Assign(m_n + m_m, centres);

  const std::int32_t all = m_n + m_m;
  rows.assign(static_cast<std::size_t>(all), {});
  groups.assign(static_cast<std::size_t>(k) + 1, {});
  double within = 0;
  for (std::int32_t g = 0; g < k; ++g) {
    const double* centre = centres.data() + static_cast<std::size_t>(g) * m_p;
    double inertia = 0;
    for (std::int32_t i : m_groups[g]) {
      double d = RowCentreDistance(i, centre);
      rows[i] = {static_cast<double>(g + 1), d * 1000};
      // Illustrative rows count in a group's size and percent but not in its inertia, which must
      // stay comparable with the total over active rows.
      if (i < m_n) inertia += InertiaOf(d);
    }
    SGroupResult& out = groups[g];
    out.size = static_cast<double>(m_groups[g].size());
    out.percent = all > 0 ? out.size * 100 / all : 0;
    out.inertia = inertia * 1000;
    out.explained = kDontKnowValue;
    within += inertia;
  }
  double total = 0;
  for (std::int32_t i = 0; i < m_n; ++i) total += InertiaOf(RowGravityDistance(i));
  SGroupResult& sum = groups[k];
  sum.size = all;
  sum.percent = 100;
  sum.inertia = total * 1000;
  // A total of 4 with 1 left within the groups gives 75. When all active rows coincide, 0 / 0 is
  // NaN and the share is stored as 0.
  double explained = 100 * (total - within) / total;
  sum.explained = std::isfinite(explained) ? explained : 0;
  // Callers of GetGroups get the active rows only, as grouped by the last iteration.
  m_groups.swap(activeGroups);
  return true;
}

// The table is not copied: data must outlive the object's use.
CMoteurTypologieKhi2::CMoteurTypologieKhi2(std::int32_t n, std::int32_t m, std::int32_t p, std::int32_t q,
                                           const std::uint8_t* data)
    : CMoteurTypologie(n, m, p, q), m_data(data) {}

void CMoteurTypologieKhi2::Prepare() {
  ComputeTableMargins(m_rowMasses, m_columnMasses, m_total, m_data, m_n, m_m, m_p, m_q);
}

double CMoteurTypologieKhi2::CentreMass(const double* centre) const {
  double mass = 0;
  for (std::int32_t j = 0; j < m_p; ++j) mass += centre[j];
  return mass;
}

double CMoteurTypologieKhi2::RowRowDistance(std::int32_t a, std::int32_t b) const {
  return ChiSquareDistance(Row(a), m_rowMasses[a], Row(b), m_rowMasses[b], m_columnMasses.data(), m_p);
}

double CMoteurTypologieKhi2::RowCentreDistance(std::int32_t a, const double* centre) const {
  return ChiSquareDistance(centre, CentreMass(centre), Row(a), m_rowMasses[a], m_columnMasses.data(), m_p);
}

double CMoteurTypologieKhi2::RowGravityDistance(std::int32_t a) const {
  return ChiSquareDistance(m_columnMasses.data(), m_total, Row(a), m_rowMasses[a], m_columnMasses.data(), m_p);
}

// The centre stays a sum of rows and is not averaged, because the distance takes its mass
// alongside: rows (1,0,1) and (1,1,0) give (2,1,1) with mass 4.
void CMoteurTypologieKhi2::ComputeCentre(double* centre, const std::vector<std::int32_t>& rows) const {
  for (std::int32_t j = 0; j < m_p; ++j) centre[j] = 0;
  for (std::int32_t i : rows) {
    const std::uint8_t* row = Row(i);
    for (std::int32_t j = 0; j < m_p; ++j) centre[j] += row[j];
  }
}

// Measured against the column margins and left unsquared, in line with InertiaOf for this kind.
double CMoteurTypologieKhi2::CentreInertia(const double* centre) const {
  return ChiSquareDistance(centre, CentreMass(centre), m_columnMasses.data(), m_total, m_columnMasses.data(), m_p);
}

CMoteurTypologieNumerique::CMoteurTypologieNumerique(std::int32_t n, std::int32_t m, std::int32_t p, std::int32_t q,
                                                     const double* data)
    : CMoteurTypologie(n, m, p, q), m_data(data) {}

// Means and deviations come from the m_n active rows, so illustrative rows are standardised on the
// active scale.
void CMoteurTypologieNumerique::Prepare() {
  ComputeMeansAndDeviations(m_means, m_deviations, m_data, m_n, m_p + m_q);
}

double CMoteurTypologieNumerique::RowRowDistance(std::int32_t a, std::int32_t b) const {
  return StandardisedDistance(Row(a), Row(b), m_deviations.data(), m_p);
}

double CMoteurTypologieNumerique::RowCentreDistance(std::int32_t a, const double* centre) const {
  return StandardisedDistance(Row(a), centre, m_deviations.data(), m_p);
}

double CMoteurTypologieNumerique::RowGravityDistance(std::int32_t a) const {
  return StandardisedDistance(Row(a), m_means.data(), m_deviations.data(), m_p);
}

// Here the centre is a true mean. An empty group is left at zeros instead of being divided by 0,
// and still competes for rows in the next Assign.
void CMoteurTypologieNumerique::ComputeCentre(double* centre, const std::vector<std::int32_t>& rows) const {
  for (std::int32_t j = 0; j < m_p; ++j) centre[j] = 0;
  for (std::int32_t i : rows) {
    const double* row = Row(i);
    for (std::int32_t j = 0; j < m_p; ++j) centre[j] += row[j];
  }
  if (!rows.empty())
    for (std::int32_t j = 0; j < m_p; ++j) centre[j] /= static_cast<double>(rows.size());
}

// Squared, because the standardised distance is a plain Euclidean one; this matches InertiaOf.
double CMoteurTypologieNumerique::CentreInertia(const double* centre) const {
  double d = StandardisedDistance(centre, m_means.data(), m_deviations.data(), m_p);
  return d * d;
}

}  // namespace zizuzoz
