/*
 * Runs principal component analysis on real data and correspondence analysis on real tables or
 * disjunctive byte tables. Each Run builds a symmetric matrix from the active rows and columns and
 * hands it to Diagonalise; ComputeResults then projects rows and columns on the first q axes, so
 * it needs a successful Run before it. Illustrative rows and columns never enter the matrix and
 * are only placed on the finished axes. Building the matrix reports the first half of the progress
 * and the diagonalisation the second half. Run returns false both when cancelled and when memory
 * runs out; m_cancelled marks the first case.
 */
#include "analysis/multivariate/MoteursFactoriels.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace zizuzoz {

namespace {

// The eigenvalues under which the transition formulas would divide by zero.
constexpr double kNullEigenvalue = 1e-10;
// Below this share of the first, an eigenvalue of a disjunctive table is
// rounding of an exact zero.
constexpr double kRelativeNullEigenvalue = 1e-12;
// The largest matrix still diagonalised by Jacobi's rotations.
constexpr std::int32_t kLargestJacobiOrder = 64;

// Cells are stored row by row, and columns must be the width the vector was sized with: row 2,
// column 1 of a width of 5 is cell 11.
inline double& At(std::vector<double>& m, std::int32_t row, std::int32_t column, std::int32_t columns) {
  return m[static_cast<std::size_t>(row) * columns + column];
}

// Scales what the diagonalisation tells into the last half of a run.
class CSweepProgress : public IRunProgress {
 public:
  explicit CSweepProgress(IRunProgress* inner) : m_inner(inner) {}
  // A sweep at 0.5 is passed on as 0.75. Once the inner progress has refused, each later call
  // answers false as well, whatever the inner one says.
  bool Continue(double done) override {
    if (m_inner && !m_inner->Continue(0.5 + 0.5 * done)) stopped = true;
    return !stopped;
  }
  // Lets Diagonalise tell a cancelled routine from one that failed by itself.
  bool stopped = false;

 private:
  IRunProgress* m_inner;
};

}  // namespace

// Gives an empty list while m_diagonal holds fewer than m_pA squared values, so it can be asked
// before a Run has filled it.
std::vector<double> CMoteurFactoriel::AxisEigenvalues() const {
  std::vector<double> values;
  const std::int32_t axes = std::min<std::int32_t>(AxisCount(), m_pA);
  if (m_diagonal.size() < static_cast<std::size_t>(m_pA) * static_cast<std::size_t>(m_pA)) return values;
  for (std::int32_t j = 0; j < axes; ++j) values.push_back(Eigenvalue(j));
  return values;
}

// Maps done, from 0 to 1, onto the stretch from..to: half way through 0..0.5 is reported as 0.25.
// Without a progress object the work always goes on.
bool CMoteurFactoriel::Step(double done, double from, double to) {
  if (!m_progress || m_progress->Continue(from + (to - from) * done)) return true;
  m_cancelled = true;
  return false;
}

bool CMoteurFactoriel::Diagonalise(const std::vector<double>& matrix, std::vector<double>& diagonal,
                                   std::vector<double>& vectors, std::int32_t n) {
  CSweepProgress sweeps(m_progress);
  // Jacobi's sweeps cost n^3 each: past a few dozen variables the reduction
  // to a tridiagonal matrix gives the same axes to rounding much sooner.
  const bool reduced = n > kLargestJacobiOrder && DiagonaliseSymmetric(matrix, diagonal, vectors, n, m_progress ? &sweeps : nullptr);
  // Jacobi serves small matrices and is also the fallback when the reduction returns false by
  // itself. A cancelled reduction must not start it, hence the test on stopped.
  if (!reduced && !sweeps.stopped) DiagonaliseJacobi(matrix, diagonal, vectors, n, 0, m_progress ? &sweeps : nullptr);
  if (!sweeps.stopped) return true;
  m_cancelled = true;
  // Emptied so that a half-rotated matrix cannot be taken for eigenvalues.
  diagonal.clear();
  vectors.clear();
  return false;
}

CAcp::CAcp(std::int32_t nA, std::int32_t nI, std::int32_t pA, std::int32_t pI, const double* data)
    : CMoteurFactoriel(nA, nI, pA, pI), m_data(data) {}

// Standardises a cell with its column's mean and deviation: 13 in a column of mean 10 and
// deviation 2 gives 1.5. A constant column gives 0 everywhere and so adds nothing to distances or
// correlations. Illustrative rows and columns are read through the same indexes, after the active
// ones.
double CAcp::Z(std::int32_t i, std::int32_t j) const {
  double s = m_deviations[j];
  return s != 0 ? (m_data[static_cast<std::size_t>(i) * (m_pA + m_pI) + j] - m_means[j]) / s : 0;
}

// Builds the correlation matrix as the mean product of standardised columns, then diagonalises it.
// Only the lower triangle is summed; the second pair of loops divides by the row count and mirrors
// it, as the diagonalisation is given the full matrix.
bool CAcp::Run() {
  try {
    ComputeMeansAndDeviations(m_means, m_deviations, m_data, m_nA, m_pA + m_pI);
    m_correlations.assign(static_cast<std::size_t>(m_pA) * m_pA, 0.0);
    m_cancelled = false;
    std::vector<double> z(static_cast<std::size_t>(m_pA));
    for (std::int32_t k = 0; k < m_nA; ++k) {
      // Progress is asked once every 256 rows, starting with row 0, which keeps its cost small
      // beside the products.
      if (k % 256 == 0 && !Step(static_cast<double>(k) / m_nA, 0, 0.5)) return false;
      for (std::int32_t j = 0; j < m_pA; ++j) z[j] = Z(k, j);
      for (std::int32_t i = 0; i < m_pA; ++i)
        for (std::int32_t j = 0; j <= i; ++j) At(m_correlations, i, j, m_pA) += z[i] * z[j];
    }
    for (std::int32_t i = 0; i < m_pA; ++i)
      for (std::int32_t j = 0; j <= i; ++j) {
        double r = m_nA > 0 ? At(m_correlations, i, j, m_pA) / m_nA : 0;
        At(m_correlations, i, j, m_pA) = At(m_correlations, j, i, m_pA) = r;
      }
    return Diagonalise(m_correlations, m_diagonal, m_vectors, m_pA);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Needs the means, deviations and vectors of a finished Run, and q no larger than m_pA: component
// k of axis j lies at k * m_pA + j, so a larger j would read into the next row.
bool CAcp::ComputeResults(std::int32_t q, SResultatsFactoriels& out) {
  try {
    const std::int32_t rows = m_nA + m_nI;
    out = {};
    out.eigenvalues = BuildEigenvalueTable(m_diagonal, m_pA, m_pA);
    out.rowCoordinates.assign(static_cast<std::size_t>(rows) * q, 0.0);
    out.rowQualities.assign(static_cast<std::size_t>(rows) * q, 0.0);
    // Contributions exist for active rows only, hence the test on i where they are written.
    out.rowContributions.assign(static_cast<std::size_t>(m_nA) * q, 0.0);
    out.columnCoordinates.assign(static_cast<std::size_t>(m_pA + m_pI) * q, 0.0);
    std::vector<double> z(static_cast<std::size_t>(m_pA));
    for (std::int32_t i = 0; i < rows; ++i) {
      double d2 = 0;
      for (std::int32_t k = 0; k < m_pA; ++k) {
        z[k] = Z(i, k);
        d2 += z[k] * z[k];
      }
      for (std::int32_t j = 0; j < q; ++j) {
        // The coordinate is the projection of the standardised row on the axis.
        double f = 0;
        for (std::int32_t k = 0; k < m_pA; ++k) f += z[k] * m_vectors[j + static_cast<std::size_t>(k) * m_pA];
        At(out.rowCoordinates, i, j, q) = f;
        // The share of the row's squared distance to the centre that this axis shows: f = 3 with
        // d2 = 12 gives 75. A row lying at the centre keeps 0.
        if (d2 != 0) At(out.rowQualities, i, j, q) = f * f * 100 / d2;
        double lambda = Eigenvalue(j);
        // The row's share of the axis's inertia: f = 2, an eigenvalue of 2 and 20 active rows give
        // 10 percent.
        if (i < m_nA && lambda != 0) At(out.rowContributions, i, j, q) = f * f * 100 / lambda / m_nA;
      }
    }
    for (std::int32_t j = 0; j < q; ++j) {
      double lambda = Eigenvalue(j);
      // Rounding can leave a null eigenvalue slightly negative, which would make the square root
      // NaN.
      double root = lambda > 0 ? std::sqrt(lambda) : 0;
      for (std::int32_t i = 0; i < m_pA; ++i)
        At(out.columnCoordinates, i, j, q) = root * m_vectors[j + static_cast<std::size_t>(i) * m_pA];
      // An axis of eigenvalue 0 has no correlation with anything: 0.
      if (!(lambda > kNullEigenvalue)) continue;
      // An illustrative variable has no component in the vectors, so its correlation with the axis
      // is computed from the active rows' coordinates. The row loop above must therefore have run
      // first.
      for (std::int32_t v = 0; v < m_pI; ++v) {
        double s = 0;
        for (std::int32_t k = 0; k < m_nA; ++k) s += Z(k, m_pA + v) * At(out.rowCoordinates, k, j, q);
        At(out.columnCoordinates, m_pA + v, j, q) = s / m_nA / root;
      }
    }
    out.correlations = m_correlations;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Row totals add up active columns only, but for illustrative rows too; column totals add up
// active rows only, but for illustrative columns too. m_total is thus the sum of the active block,
// the base for all masses.
void CAfcBase::ComputeMargins() {
  const std::int32_t rows = m_nA + m_nI, columns = m_pA + m_pI;
  m_rowTotals.assign(static_cast<std::size_t>(rows), 0.0);
  m_columnTotals.assign(static_cast<std::size_t>(columns), 0.0);
  m_total = 0;
  for (std::int32_t i = 0; i < rows; ++i) {
    for (std::int32_t j = 0; j < m_pA; ++j) m_rowTotals[i] += X(i, j);
    if (i < m_nA) {
      m_total += m_rowTotals[i];
      for (std::int32_t j = 0; j < columns; ++j) m_columnTotals[j] += X(i, j);
    }
  }
}

// Derives qualities and contributions from coordinates already in out, so both coordinate tables
// must be complete, and lambda must hold at least q values.
void CAfcBase::FinishResults(std::int32_t q, SResultatsFactoriels& out, const std::vector<double>& lambda) const {
  const std::int32_t rows = m_nA + m_nI, columns = m_pA + m_pI;
  const double N = m_total;
  out.rowQualities.assign(static_cast<std::size_t>(rows) * q, 0.0);
  out.columnQualities.assign(static_cast<std::size_t>(columns) * q, 0.0);
  out.rowContributions.assign(static_cast<std::size_t>(m_nA) * q, 0.0);
  out.columnContributions.assign(static_cast<std::size_t>(m_pA) * q, 0.0);
  // An empty table has no profiles; the results stay at the zeros assigned above.
  if (!(N > 0)) return;
  for (std::int32_t i = 0; i < rows; ++i) {
    const double r = m_rowTotals[i];
    if (!(r > 0)) continue;
    double d2 = 0;
    for (std::int32_t k = 0; k < m_pA; ++k) {
      const double c = m_columnTotals[k] / N;
      if (!(c > 0)) continue;
      // Chi-square distance between the row's profile and the mean profile: a cell of 2 in a row
      // of 4, for a column of share 0.25, adds 0.25 * 0.25 / 0.25 = 0.25.
      double diff = X(i, k) / r - c;
      d2 += diff * diff / c;
    }
    for (std::int32_t j = 0; j < q; ++j) {
      double f = out.rowCoordinates[static_cast<std::size_t>(i) * q + j];
      if (d2 != 0) out.rowQualities[static_cast<std::size_t>(i) * q + j] = f * f / d2 * 100;
      // Weighted by the row's mass r / N: f = 1, an eigenvalue of 0.5 and a row of 10 in a total
      // of 100 give 20 percent.
      if (i < m_nA && lambda[j] != 0)
        out.rowContributions[static_cast<std::size_t>(i) * q + j] = f * f * 100 / lambda[j] * r / N;
    }
  }
  // The same computation with rows and columns exchanged. Illustrative columns get a quality, but
  // only the first m_pA get a contribution.
  for (std::int32_t k = 0; k < columns; ++k) {
    const double c = m_columnTotals[k];
    if (!(c > 0)) continue;
    double d2 = 0;
    for (std::int32_t i = 0; i < m_nA; ++i) {
      const double r = m_rowTotals[i] / N;
      if (!(r > 0)) continue;
      double diff = X(i, k) / c - r;
      d2 += diff * diff / r;
    }
    for (std::int32_t j = 0; j < q; ++j) {
      double g = out.columnCoordinates[static_cast<std::size_t>(k) * q + j];
      if (d2 != 0) out.columnQualities[static_cast<std::size_t>(k) * q + j] = g * g / d2 * 100;
      if (k < m_pA && lambda[j] != 0)
        out.columnContributions[static_cast<std::size_t>(k) * q + j] = g * g * 100 / lambda[j] * c / N;
    }
  }
}

// Keeps the pointer without copying the table, so data must stay valid through Run and
// ComputeResults.
CAfc::CAfc(std::int32_t nA, std::int32_t nI, std::int32_t pA, std::int32_t pI, const double* data)
    : CAfcBase(nA, nI, pA, pI), m_data(data) {}

bool CAfc::Run() {
  try {
    m_cancelled = false;
    ComputeMargins();
    std::vector<double> s(static_cast<std::size_t>(m_pA) * m_pA, 0.0);
    for (std::int32_t k = 0; k < m_nA; ++k) {
      if (k % 256 == 0 && !Step(static_cast<double>(k) / m_nA, 0, 0.5)) return false;
      const double r = m_rowTotals[k];
      // An empty row has no profile, and dividing by its total would spoil the entire matrix.
      if (r == 0) continue;
      for (std::int32_t i = 0; i < m_pA; ++i)
        for (std::int32_t j = 0; j <= i; ++j) At(s, i, j, m_pA) += X(k, i) * X(k, j) / r;
    }
    for (std::int32_t i = 0; i < m_pA; ++i)
      for (std::int32_t j = 0; j <= i; ++j) {
        // Dividing by the root of both column totals is what makes the matrix symmetric. If either
        // total is 0 the sum is kept undivided to avoid a division by 0.
        double root = std::sqrt(m_columnTotals[i] * m_columnTotals[j]);
        double v = root != 0 ? At(s, i, j, m_pA) / root : At(s, i, j, m_pA);
        At(s, i, j, m_pA) = At(s, j, i, m_pA) = v;
      }
    if (!Diagonalise(s, m_diagonal, m_vectors, m_pA)) return false;
    // The largest eigenvalue is the trivial 1: the axes start after it.
    const std::int32_t axes = m_pA - 1;
    // With no active column, axes is -1, which would turn into a huge size without the max.
    m_lambda.assign(static_cast<std::size_t>(std::max(axes, 0)), 0.0);
    m_standard.assign(static_cast<std::size_t>(m_pA) * std::max(axes, 0), 0.0);
    // Starts at 1 to skip the trivial axis, so axis j of the diagonalisation is stored as j - 1 in
    // m_lambda and m_standard.
    for (std::int32_t j = 1; j < m_pA; ++j) {
      m_lambda[j - 1] = Eigenvalue(j);
      for (std::int32_t k = 0; k < m_pA; ++k) {
        double mass = m_total > 0 ? m_columnTotals[k] / m_total : 0;
        // Divides by the root of the column's mass to get standard coordinates: a component of 0.3
        // with a mass of 0.25 becomes 0.6. A column without mass gets 0.
        At(m_standard, k, j - 1, axes) =
            mass > 0 ? m_vectors[j + static_cast<std::size_t>(k) * m_pA] / std::sqrt(mass) : 0;
      }
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// q must be at most m_pA - 1, the number of values in m_lambda. Rows are placed first, because
// illustrative columns are derived from their coordinates.
bool CAfc::ComputeResults(std::int32_t q, SResultatsFactoriels& out) {
  try {
    const std::int32_t rows = m_nA + m_nI, columns = m_pA + m_pI, axes = m_pA - 1;
    out = {};
    std::vector<double> table(static_cast<std::size_t>(axes + 1) * (axes + 1), 0.0);
    // A step of axes + 1 walks the diagonal of a matrix of order axes: for 3 axes the eigenvalues
    // go to cells 0, 4 and 8. The table builder is given that order.
    for (std::int32_t j = 0; j < axes; ++j) table[static_cast<std::size_t>(j) * (axes + 1)] = m_lambda[j];
    out.eigenvalues = BuildEigenvalueTable(table, axes, axes);
    out.rowCoordinates.assign(static_cast<std::size_t>(rows) * q, 0.0);
    out.columnCoordinates.assign(static_cast<std::size_t>(columns) * q, 0.0);
    for (std::int32_t i = 0; i < rows; ++i) {
      const double r = m_rowTotals[i];
      if (r == 0) continue;
      for (std::int32_t j = 0; j < q; ++j) {
        double f = 0;
        // A row lies at the mean of the columns' standard coordinates, weighted by its profile.
        // The profile is not centred here, since Run has already dropped the trivial axis.
        for (std::int32_t k = 0; k < m_pA; ++k) f += X(i, k) / r * m_standard[static_cast<std::size_t>(k) * axes + j];
        At(out.rowCoordinates, i, j, q) = f;
      }
    }
    for (std::int32_t j = 0; j < q; ++j) {
      const double lambda = m_lambda[j];
      const double root = lambda > 0 ? std::sqrt(lambda) : 0;
      for (std::int32_t k = 0; k < m_pA; ++k)
        At(out.columnCoordinates, k, j, q) = root * m_standard[static_cast<std::size_t>(k) * axes + j];
      // Active columns are already placed without a division; on a null axis the illustrative ones
      // stay at 0.
      if (!(lambda > kNullEigenvalue)) continue;
      for (std::int32_t m = 0; m < m_pI; ++m) {
        const double c = m_columnTotals[m_pA + m];
        if (c == 0) continue;
        double s = 0;
        for (std::int32_t i = 0; i < m_nA; ++i) s += X(i, m_pA + m) * At(out.rowCoordinates, i, j, q);
        // The mean of the active rows' coordinates, weighted by the column's cells, then stretched
        // by 1 / root.
        At(out.columnCoordinates, m_pA + m, j, q) = s / c / root;
      }
    }
    std::vector<double> lambdas(m_lambda.begin(), m_lambda.begin() + q);
    FinishResults(q, out, lambdas);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

CAfcd::CAfcd(std::int32_t nA, std::int32_t nI, std::int32_t pA, std::int32_t pI, const std::uint8_t* data)
    : CAfcBase(nA, nI, pA, pI), m_data(data) {}

// Works like CAfc::Run with two differences: columns without mass are left out of the matrix, and
// the trivial axis is removed before the diagonalisation, so the axes start at index 0.
bool CAfcd::Run() {
  try {
    ComputeTableMargins(m_rowTotals, m_columnTotals, m_total, m_data, m_nA, m_nI, m_pA, m_pI);
    // A column nobody is in has no mass: it stays out of the matrix, else
    // its zero eigenvalues would pass for axes.
    std::vector<std::int32_t> massive;
    for (std::int32_t k = 0; k < m_pA; ++k)
      if (m_columnTotals[k] > 0) massive.push_back(k);
    const std::int32_t m = static_cast<std::int32_t>(massive.size());
    m_cancelled = false;
    std::vector<double> s(static_cast<std::size_t>(m) * m, 0.0);
    for (std::int32_t k = 0; k < m_nA; ++k) {
      if (k % 256 == 0 && !Step(static_cast<double>(k) / m_nA, 0, 0.5)) return false;
      const double r = m_rowTotals[k];
      if (r == 0) continue;
      const std::uint8_t* row = m_data + static_cast<std::size_t>(k) * (m_pA + m_pI);
      for (std::int32_t i = 0; i < m; ++i) {
        // Most products vanish in a disjunctive table, so a zero cell skips its whole inner loop.
        if (!row[massive[i]]) continue;
        for (std::int32_t j = 0; j <= i; ++j) At(s, i, j, m) += row[massive[i]] * row[massive[j]] / r;
      }
    }
    for (std::int32_t i = 0; i < m; ++i)
      for (std::int32_t j = 0; j <= i; ++j) {
        const double root = std::sqrt(m_columnTotals[massive[i]] * m_columnTotals[massive[j]]);
        // Subtracting root / m_total takes out the trivial axis: two columns of 20 in a total of
        // 100, with a sum of 8, give 8 / 20 - 20 / 100 = 0.2. Both totals are above 0 here, so
        // root cannot be 0.
        const double v = At(s, i, j, m) / root - root / m_total;
        At(s, i, j, m) = At(s, j, i, m) = v;
      }
    std::vector<double> diagonal, vectors;
    if (!Diagonalise(s, diagonal, vectors, m)) return false;
    // Back to every active column: those without mass get the last, zero
    // eigenvalues and unit vectors of their own.
    m_diagonal.assign(static_cast<std::size_t>(m_pA) * m_pA, 0.0);
    m_vectors.assign(static_cast<std::size_t>(m_pA) * m_pA, 0.0);
    for (std::int32_t j = 0; j < m; ++j) {
      At(m_diagonal, j, j, m_pA) = diagonal[static_cast<std::size_t>(j) * (m + 1)];
      // Row i of the reduced vectors belongs to column massive[i] of the table; the rows of
      // massless columns stay 0 on these axes.
      for (std::int32_t i = 0; i < m; ++i) At(m_vectors, massive[i], j, m_pA) = vectors[static_cast<std::size_t>(i) * m + j];
    }
    // With 5 active columns of which number 3 is empty, m is 4 and that column gets the unit
    // vector at position 4, whose eigenvalue stays 0.
    std::int32_t next = m;
    for (std::int32_t k = 0; k < m_pA; ++k)
      if (!(m_columnTotals[k] > 0)) At(m_vectors, k, next++, m_pA) = 1;
    const double largest = m > 0 ? diagonal[0] : 0;
    m_axes = 0;
    // Counts the leading eigenvalues that are not rounding, relying on their decreasing order:
    // with a first one of 0.8, counting stops at the first value not above 8e-13.
    while (m_axes < m && diagonal[static_cast<std::size_t>(m_axes) * (m + 1)] > kRelativeNullEigenvalue * largest)
      ++m_axes;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CAfcd::ComputeResults(std::int32_t q, SResultatsFactoriels& out) {
  try {
    const std::int32_t rows = m_nA + m_nI, columns = m_pA + m_pI;
    out = {};
    // Only m_axes axes carry inertia, so a larger q is refused, with out already emptied. The
    // caller sees the same false as when memory runs out.
    if (q > m_axes) return false;
    out.eigenvalues = BuildEigenvalueTable(m_diagonal, m_pA, m_axes);
    out.rowCoordinates.assign(static_cast<std::size_t>(rows) * q, 0.0);
    out.columnCoordinates.assign(static_cast<std::size_t>(columns) * q, 0.0);
    const double N = m_total;
    for (std::int32_t i = 0; i < rows; ++i) {
      const double r = m_rowTotals[i];
      if (!(r > 0) || !(N > 0)) continue;
      for (std::int32_t j = 0; j < q; ++j) {
        double f = 0;
        for (std::int32_t k = 0; k < m_pA; ++k) {
          const double c = m_columnTotals[k];
          if (c == 0) continue;
          // The profile is centred on the mean profile c / N, in keeping with the matrix from
          // which Run took out the trivial axis.
          f += (X(i, k) / r - c / N) * m_vectors[j + static_cast<std::size_t>(k) * m_pA] / std::sqrt(c / N);
        }
        At(out.rowCoordinates, i, j, q) = f;
      }
    }
    std::vector<double> lambdas(static_cast<std::size_t>(q));
    for (std::int32_t j = 0; j < q; ++j) {
      lambdas[j] = Eigenvalue(j);
      // On a null axis all columns, active ones included, keep the coordinate 0.
      if (!(lambdas[j] > kNullEigenvalue)) continue;
      const double root = std::sqrt(lambdas[j]);
      // Active and illustrative columns both go through the transition formula here, so the row
      // coordinates above must be complete first.
      for (std::int32_t k = 0; k < columns; ++k) {
        const double c = m_columnTotals[k];
        if (!(c > 0)) continue;
        double s = 0;
        for (std::int32_t i = 0; i < m_nA; ++i) s += X(i, k) * At(out.rowCoordinates, i, j, q);
        At(out.columnCoordinates, k, j, q) = s / c / root;
      }
    }
    // Comes last, because it reads the coordinates of both rows and columns.
    FinishResults(q, out, lambdas);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace zizuzoz
