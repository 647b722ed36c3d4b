// The numeric core the statistical analyses share, written once for Stx32
// and Zizuzoz: margins of a table, means and population deviations,
// standardisation, Jacobi diagonalisation of a symmetric matrix and
// Gauss-Jordan inversion. Matrices are dense and row-major: element (i, j) of
// a matrix of c columns is value i * c + j. Standard library only; the stop
// rule, the rotation bound and the singularity tolerance are the caller's, so
// each program keeps its own.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace stx::core {

// Slightly below pi / 4: the angle used when the two diagonal elements are equal.
inline constexpr double kEqualDiagonalAngle = 0.78539382;

// Row sums over the pA active columns for every row, column sums over the nA
// active rows for every column, and the total of the active block. `rowSums`
// holds nA + nS values, `columnSums` pA + pS.
template <class E, class T>
void Margins(const E* table, std::int64_t nA, std::int64_t nS, std::int64_t pA, std::int64_t pS,
             T* rowSums, T* columnSums, T& total) {
  const std::int64_t stride = pA + pS;
  for (std::int64_t j = 0; j < stride; ++j) columnSums[j] = 0;
  total = 0;
  for (std::int64_t i = 0; i < nA + nS; ++i) {
    const E* row = table + i * stride;
    T r = 0;
    for (std::int64_t j = 0; j < pA; ++j) r += static_cast<T>(row[j]);
    rowSums[i] = r;
    if (i < nA) {
      total += r;
      for (std::int64_t j = 0; j < stride; ++j) columnSums[j] += static_cast<T>(row[j]);
    }
  }
}

// Per column, over the first `rows` rows of a table of `stride` values a row:
// the mean and the population deviation. Two passes: a first mean, then the
// deviations from it, whose sum corrects the mean and whose squares give the
// variance (Σd² - (Σd)²/n) / n; raw sums of squares would cancel on a column
// whose mean dwarfs its spread (years, postal codes, timestamps). A variance
// that rounds below 0 is 0, and a column whose values are all equal has a
// deviation of exactly 0 whatever the rounding of its mean.
template <class T>
void MeansAndDeviations(const T* table, std::int64_t rows, std::int64_t stride,
                        std::int64_t columns, T* means, T* deviations) {
  // `deviations` first holds the sums of squared deviations.
  std::vector<T> sums(static_cast<std::size_t>(columns), T(0));
  std::vector<char> varies(static_cast<std::size_t>(columns), 0);
  for (std::int64_t j = 0; j < columns; ++j) means[j] = deviations[j] = 0;
  if (rows <= 0) return;
  for (std::int64_t i = 0; i < rows; ++i) {
    const T* row = table + i * stride;
    for (std::int64_t j = 0; j < columns; ++j) {
      means[j] += row[j];
      if (!(row[j] == table[j])) varies[j] = 1;
    }
  }
  const T n = static_cast<T>(rows);
  for (std::int64_t j = 0; j < columns; ++j) means[j] /= n;
  for (std::int64_t i = 0; i < rows; ++i) {
    const T* row = table + i * stride;
    for (std::int64_t j = 0; j < columns; ++j) {
      const T d = row[j] - means[j];
      sums[j] += d;
      deviations[j] += d * d;
    }
  }
  for (std::int64_t j = 0; j < columns; ++j) {
    if (!varies[j]) {
      means[j] = table[j];
      deviations[j] = 0;
      continue;
    }
    const T variance = (deviations[j] - sums[j] * sums[j] / n) / n;
    means[j] += sums[j] / n;
    deviations[j] = variance > 0 ? std::sqrt(variance) : T(0);
  }
}

// Centres and scales every row (active and supplementary) in place with the
// active rows' means and deviations; a column of deviation 0 becomes 0.
template <class T>
void Standardise(T* table, std::int64_t nA, std::int64_t nS, std::int64_t columns, T* means,
                 T* deviations) {
  MeansAndDeviations(table, nA, columns, columns, means, deviations);
  for (std::int64_t i = 0; i < nA + nS; ++i) {
    T* row = table + i * columns;
    for (std::int64_t j = 0; j < columns; ++j)
      row[j] = deviations[j] == 0 ? T(0) : (row[j] - means[j]) / deviations[j];
  }
}

namespace detail {

// The largest |A(j, k)|, k < j, of every row of the strictly lower triangle
// and its first column, so each step finds the pivot of a full row-by-row
// scan (first of equal values) without rescanning the whole triangle.
template <class T>
class CRowMaxima {
 public:
  CRowMaxima(const T* a, std::int64_t n) : m_a(a), m_n(n), m_max(n, T(-0.1)), m_arg(n, -1) {
    for (std::int64_t j = 1; j < n; ++j) Rescan(j);
  }
  void Rescan(std::int64_t j) {
    T best = T(-0.1);
    std::int64_t arg = -1;
    const T* row = m_a + j * m_n;
    for (std::int64_t k = 0; k < j; ++k) {
      const T x = std::fabs(row[k]);
      if (x > best) {
        best = x;
        arg = k;
      }
    }
    m_max[j] = best;
    m_arg[j] = arg;
  }
  // Element (j, k) of row j has changed.
  void Changed(std::int64_t j, std::int64_t k) {
    const T x = std::fabs(m_a[j * m_n + k]);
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
  // The pivot's absolute value, its row p and column q; below 0 when no
  // element qualifies (a matrix of order 1, or not-a-number everywhere).
  T Pivot(std::int64_t& p, std::int64_t& q) const {
    T d = T(-0.1);
    p = 1;
    q = 0;
    for (std::int64_t j = 1; j < m_n; ++j)
      if (m_max[j] > d) {
        d = m_max[j];
        p = j;
        q = m_arg[j];
      }
    return d;
  }

 private:
  const T* m_a;
  std::int64_t m_n;
  std::vector<T> m_max;
  std::vector<std::int64_t> m_arg;
};

}  // namespace detail

// Jacobi rotations on the largest off-diagonal element of a symmetric d x d
// matrix. `values` (d x d) gets the rotated matrix, whose diagonal holds the
// eigenvalues in decreasing order; column j of `vectors` (d x d) is the unit
// eigenvector of eigenvalue j. The pass whose pivot is at most `stop` still
// rotates, then the loop ends. False when `maxRotations` (0: no bound)
// rotations did not reach the stop.
template <class T>
bool Diagonalise(const T* matrix, T* values, T* vectors, std::int64_t d, T stop,
                 std::int64_t maxRotations) {
  const std::int64_t dd = d * d;
  for (std::int64_t i = 0; i < dd; ++i) {
    values[i] = matrix[i];
    vectors[i] = 0;
  }
  for (std::int64_t i = 0; i < d; ++i) vectors[i * (d + 1)] = 1;
  T* A = values;
  T* V = vectors;
  detail::CRowMaxima<T> maxima(A, d);
  bool converged = true;
  for (std::int64_t step = 0;; ++step) {
    if (maxRotations > 0 && step >= maxRotations) {
      converged = false;
      break;
    }
    std::int64_t p = 1, q = 0;
    const T m = maxima.Pivot(p, q);
    // A not-a-number is never larger than anything: nothing to rotate.
    if (m < 0) break;
    const T aq = A[q * d + q], ap = A[p * d + p];
    const T theta =
        aq != ap ? T(0.5) * std::atan(T(-2) * A[p * d + q] / (aq - ap)) : T(kEqualDiagonalAngle);
    const T c = std::cos(theta), s = std::sin(theta);
    for (std::int64_t k = 0; k < d; ++k) {
      const T rp = A[p * d + k], rq = A[q * d + k];
      A[p * d + k] = c * rp + s * rq;
      A[q * d + k] = c * rq - s * rp;
    }
    for (std::int64_t k = 0; k < d; ++k) {
      const T cp = A[k * d + p], cq = A[k * d + q];
      A[k * d + p] = c * cp + s * cq;
      A[k * d + q] = c * cq - s * cp;
    }
    for (std::int64_t k = 0; k < d; ++k) {
      const T vp = V[k * d + p], vq = V[k * d + q];
      V[k * d + p] = c * vp + s * vq;
      V[k * d + q] = c * vq - s * vp;
    }
    // Rows p and q changed whole; every other row only in columns p and q.
    maxima.Rescan(q);
    maxima.Rescan(p);
    for (std::int64_t j = q + 1; j < d; ++j) {
      if (j == p) continue;
      maxima.Changed(j, q);
      if (j > p) maxima.Changed(j, p);
    }
    if (!(m > stop)) break;
  }
  // Selection sort of the diagonal, first of equal values kept; only the two
  // diagonal elements move, with their eigenvectors.
  for (std::int64_t i = 0; i + 1 < d; ++i) {
    std::int64_t best = i;
    for (std::int64_t k = i + 1; k < d; ++k)
      if (A[k * (d + 1)] > A[best * (d + 1)]) best = k;
    if (best == i) continue;
    std::swap(A[i * (d + 1)], A[best * (d + 1)]);
    for (std::int64_t r = 0; r < d; ++r) std::swap(V[r * d + i], V[r * d + best]);
  }
  return converged;
}

// Gauss-Jordan elimination with row pivoting through a permutation; `matrix`
// (d x d) is destroyed. A column whose best pivot is at most `tolerance` has
// none (0: only exact zeros), and the result is false with `inverse` as the
// elimination left it.
template <class T>
bool Invert(T* matrix, T* inverse, std::int64_t d, T tolerance) {
  std::vector<T> b(static_cast<std::size_t>(d * d), T(0));
  for (std::int64_t i = 0; i < d; ++i) b[static_cast<std::size_t>(i * (d + 1))] = 1;
  std::vector<std::int64_t> perm(static_cast<std::size_t>(d));
  for (std::int64_t i = 0; i < d; ++i) perm[i] = i;
  T* M = matrix;
  for (std::int64_t k = 0; k < d; ++k) {
    T best = 0;
    std::int64_t pivot = -1;
    for (std::int64_t i = k; i < d; ++i) {
      const T x = std::fabs(M[perm[i] * d + k]);
      if (x > best) {
        best = x;
        pivot = i;
      }
    }
    if (pivot < 0 || !(best > tolerance)) return false;
    std::swap(perm[pivot], perm[k]);
    T* rowM = M + perm[k] * d;
    T* rowB = b.data() + perm[k] * d;
    const T v = rowM[k];
    for (std::int64_t j = k; j < d; ++j) rowM[j] /= v;
    for (std::int64_t j = 0; j < d; ++j) rowB[j] /= v;
    for (std::int64_t i = 0; i < d; ++i) {
      if (i == k) continue;
      T* otherM = M + perm[i] * d;
      T* otherB = b.data() + perm[i] * d;
      const T t = otherM[k];
      if (t == 0) continue;
      for (std::int64_t j = k; j < d; ++j) otherM[j] -= t * rowM[j];
      for (std::int64_t j = 0; j < d; ++j) otherB[j] -= t * rowB[j];
    }
  }
  for (std::int64_t i = 0; i < d; ++i)
    for (std::int64_t j = 0; j < d; ++j)
      inverse[i * d + j] = b[static_cast<std::size_t>(perm[i] * d + j)];
  return true;
}

}  // namespace stx::core
