#include "analysis/multivariate/MatrixHelpers.h"

#include <cmath>
#include <utility>

namespace zizuzoz {

namespace {

// Slightly below pi / 4: the angle used when the two diagonal elements are equal.
constexpr double kEqualDiagonalAngle = 0.78539382;
constexpr double kJacobiThreshold = 1e-5;

void SortEigen(std::vector<double>& a, std::vector<double>& v, std::int32_t n) {
  for (std::int32_t j = 0; j + 1 < n; ++j) {
    std::int32_t best = j;
    for (std::int32_t k = j + 1; k < n; ++k)
      if (a[k * (n + 1)] > a[best * (n + 1)]) best = k;
    if (best == j) continue;
    std::swap(a[j * (n + 1)], a[best * (n + 1)]);
    for (std::int32_t r = 0; r < n; ++r) std::swap(v[j + r * n], v[best + r * n]);
  }
}

}  // namespace

namespace {

// The largest |A(j, k)|, k < j, of every row of the strictly lower triangle
// and its first column, so each step finds the pivot of a full row-by-row
// scan (first of equal values) without rescanning the whole triangle.
class CRowMaxima {
 public:
  CRowMaxima(const std::vector<double>& a, std::int32_t n) : m_a(a), m_n(n), m_max(n, -0.1), m_arg(n, -1) {
    for (std::int32_t j = 1; j < n; ++j) Rescan(j);
  }
  void Rescan(std::int32_t j) {
    double best = -0.1;
    std::int32_t arg = -1;
    const double* row = m_a.data() + static_cast<std::size_t>(j) * m_n;
    for (std::int32_t k = 0; k < j; ++k) {
      double x = std::fabs(row[k]);
      if (x > best) {
        best = x;
        arg = k;
      }
    }
    m_max[j] = best;
    m_arg[j] = arg;
  }
  // Element (j, k) of row j has changed.
  void Changed(std::int32_t j, std::int32_t k) {
    double x = std::fabs(m_a[k + static_cast<std::size_t>(j) * m_n]);
    if (k == m_arg[j]) {
      if (x > m_max[j])
        m_max[j] = x;
      else if (!(x == m_max[j]))
        Rescan(j);
    } else if (x > m_max[j] || (x == m_max[j] && m_arg[j] >= 0 && k < m_arg[j])) {
      m_max[j] = x;
      m_arg[j] = k;
    }
  }
  // The pivot: d, its row c and column a; d < 0 when no element qualifies.
  double Pivot(std::int32_t& c, std::int32_t& a) const {
    double d = -0.1;
    c = 1;
    a = 0;
    for (std::int32_t j = 1; j < m_n; ++j)
      if (m_max[j] > d) {
        d = m_max[j];
        c = j;
        a = m_arg[j];
      }
    return d;
  }

 private:
  const std::vector<double>& m_a;
  std::int32_t m_n;
  std::vector<double> m_max;
  std::vector<std::int32_t> m_arg;
};

}  // namespace

bool DiagonaliseJacobi(const std::vector<double>& matrix, std::vector<double>& diagonal,
                       std::vector<double>& vectors, std::int32_t n, std::int64_t maxSteps) {
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  diagonal.assign(matrix.begin(), matrix.begin() + static_cast<long>(nn));
  vectors.assign(nn, 0.0);
  for (std::int32_t i = 0; i < n; ++i) vectors[i * (n + 1)] = 1;
  std::vector<double>& A = diagonal;
  std::vector<double>& V = vectors;
  CRowMaxima maxima(A, n);
  bool converged = true;
  for (std::int64_t step = 0;; ++step) {
    if (maxSteps > 0 && step >= maxSteps) {
      converged = false;
      break;
    }
    std::int32_t c = 1, a = 0;
    double d = maxima.Pivot(c, a);
    // A NaN in the matrix is never larger than anything: nothing to rotate.
    if (d < 0) break;
    double aa = A[a + a * n], cc = A[c + c * n];
    double theta = aa != cc ? 0.5 * std::atan(-2 * A[a + c * n] / (aa - cc)) : kEqualDiagonalAngle;
    double co = std::cos(theta), s = std::sin(theta);
    for (std::int32_t j = 0; j < n; ++j) {
      double rc = A[j + c * n], ra = A[j + a * n];
      A[j + c * n] = co * rc + s * ra;
      A[j + a * n] = co * ra - s * rc;
    }
    for (std::int32_t j = 0; j < n; ++j) {
      double rc = A[c + j * n], ra = A[a + j * n];
      A[c + j * n] = co * rc + s * ra;
      A[a + j * n] = co * ra - s * rc;
    }
    for (std::int32_t j = 0; j < n; ++j) {
      double vc = V[c + j * n], va = V[a + j * n];
      V[c + j * n] = co * vc + s * va;
      V[a + j * n] = co * va - s * vc;
    }
    // Rows a and c changed whole; every other row only in columns a and c.
    maxima.Rescan(a);
    maxima.Rescan(c);
    for (std::int32_t j = a + 1; j < n; ++j) {
      if (j == c) continue;
      maxima.Changed(j, a);
      if (j > c) maxima.Changed(j, c);
    }
    if (!(d > kJacobiThreshold)) break;
  }
  SortEigen(A, V, n);
  return converged;
}

std::vector<SValeurPropre> BuildEigenvalueTable(const std::vector<double>& diagonal, std::int32_t n,
                                                std::int32_t m) {
  std::vector<SValeurPropre> table(static_cast<std::size_t>(m));
  double sum = 0;
  for (std::int32_t j = 0; j < m; ++j) sum += diagonal[j * (n + 1)];
  double running = 0;
  for (std::int32_t j = 0; j < m; ++j) {
    table[j].value = diagonal[j * (n + 1)];
    table[j].percent = table[j].value / sum * 100;
    running += table[j].percent;
    table[j].cumulative = running;
  }
  return table;
}

void ComputeMeansAndDeviations(std::vector<double>& means, std::vector<double>& deviations,
                               const double* matrix, std::int32_t rows, std::int32_t columns) {
  means.assign(static_cast<std::size_t>(columns), 0.0);
  deviations.assign(static_cast<std::size_t>(columns), 0.0);
  if (rows <= 0) return;
  std::vector<double> squares(static_cast<std::size_t>(columns), 0.0);
  for (std::int32_t i = 0; i < rows; ++i) {
    const double* row = matrix + static_cast<std::size_t>(i) * columns;
    for (std::int32_t j = 0; j < columns; ++j) {
      means[j] += row[j];
      squares[j] += row[j] * row[j];
    }
  }
  for (std::int32_t j = 0; j < columns; ++j) {
    means[j] /= rows;
    double variance = squares[j] / rows - means[j] * means[j];
    // Rounding can leave a constant column a tiny negative variance.
    deviations[j] = variance > 0 ? std::sqrt(variance) : 0;
  }
}

void ComputeTableMargins(std::vector<double>& rowTotals, std::vector<double>& columnTotals, double& total,
                         const std::uint8_t* table, std::int32_t nA, std::int32_t nI, std::int32_t pA,
                         std::int32_t pI) {
  const std::int32_t stride = pA + pI;
  rowTotals.assign(static_cast<std::size_t>(nA + nI), 0.0);
  columnTotals.assign(static_cast<std::size_t>(stride), 0.0);
  total = 0;
  for (std::int32_t i = 0; i < nA + nI; ++i) {
    const std::uint8_t* row = table + static_cast<std::size_t>(i) * stride;
    double r = 0;
    for (std::int32_t j = 0; j < pA; ++j) r += row[j];
    rowTotals[i] = r;
    if (i < nA) {
      total += r;
      for (std::int32_t j = 0; j < stride; ++j) columnTotals[j] += row[j];
    }
  }
}

bool InvertMatrix(std::vector<double>& inverse, std::vector<double>& matrix, std::int32_t n) {
  inverse.clear();
  std::vector<double> b(static_cast<std::size_t>(n) * n, 0.0);
  for (std::int32_t i = 0; i < n; ++i) b[i * (n + 1)] = 1;
  std::vector<std::int32_t> p(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) p[i] = i;
  double* A = matrix.data();
  for (std::int32_t i = 0; i < n; ++i) {
    double best = 0;
    std::int32_t pivot = -1;
    for (std::int32_t k = i; k < n; ++k) {
      double x = std::fabs(A[i + p[k] * n]);
      if (x > best) {
        best = x;
        pivot = k;
      }
    }
    if (pivot < 0) return false;
    std::swap(p[pivot], p[i]);
    double* rowA = A + static_cast<std::size_t>(p[i]) * n;
    double* rowB = b.data() + static_cast<std::size_t>(p[i]) * n;
    double value = rowA[i];
    for (std::int32_t j = i; j < n; ++j) rowA[j] /= value;
    for (std::int32_t j = 0; j < n; ++j) rowB[j] /= value;
    for (std::int32_t m = 0; m < n; ++m) {
      if (m == i) continue;
      double* otherA = A + static_cast<std::size_t>(p[m]) * n;
      double* otherB = b.data() + static_cast<std::size_t>(p[m]) * n;
      double f = otherA[i];
      if (f == 0) continue;
      for (std::int32_t j = i; j < n; ++j) otherA[j] -= f * rowA[j];
      for (std::int32_t j = 0; j < n; ++j) otherB[j] -= f * rowB[j];
    }
  }
  inverse.resize(b.size());
  for (std::int32_t i = 0; i < n; ++i)
    for (std::int32_t j = 0; j < n; ++j) inverse[j + i * n] = b[j + p[i] * n];
  return true;
}

}  // namespace zizuzoz
