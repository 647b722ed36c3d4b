/*
 * Diagonalises symmetric matrices in two ways and wraps the core routines for means, margins and
 * inversion. The Jacobi version rotates the full matrix until its off-diagonal part is negligible;
 * the other first reduces it to three diagonals, then isolates the eigenvalues one by one. On
 * success both give eigenvalues in descending order with eigenvectors in matching columns, the
 * order the eigenvalue table relies on when it takes the first m. The wrappers size their output
 * vectors before handing raw pointers to the core.
 */
#include "analysis/multivariate/MatrixHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "stats/MatrixCore.h"

namespace zizuzoz {

// Cyclic Jacobi sweeps with the numerically stable rotation (the smaller
// angle, updates written as corrections): the results are exact to rounding,
// which published coordinates need. A sweep ends the run once no
// off-diagonal element exceeds machine precision relative to the matrix.
bool DiagonaliseJacobi(const std::vector<double>& matrix, std::vector<double>& diagonal,
                       std::vector<double>& vectors, std::int32_t n, std::int64_t maxSteps,
                       IRunProgress* progress) {
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  diagonal.assign(matrix.begin(), matrix.begin() + static_cast<std::ptrdiff_t>(nn));
  vectors.assign(nn, 0.0);
  for (std::int32_t i = 0; i < n; ++i) vectors[static_cast<std::size_t>(i) * (n + 1)] = 1;
  double norm = 0;
  for (double x : diagonal) {
    if (!std::isfinite(x)) return false;
    norm += x * x;
  }
  // Tolerance scaled to the Frobenius norm, so the size of the values does not decide when the
  // sweeps end. A zero matrix gives 0 and counts as converged at the first check.
  const double stop = std::numeric_limits<double>::epsilon() * std::sqrt(norm);
  double* A = diagonal.data();
  double* V = vectors.data();
  const auto at = [n](std::int32_t r, std::int32_t c) { return static_cast<std::size_t>(r) * n + c; };
  std::int64_t rotations = 0;
  bool converged = false;
  // Quadratic convergence settles any matrix in a few sweeps; the bound only
  // catches a pathological input.
  for (int sweep = 0; sweep < 100 && !converged; ++sweep) {
    double largest = 0;
    for (std::int32_t p = 0; p < n; ++p)
      for (std::int32_t q = p + 1; q < n; ++q) largest = std::max(largest, std::fabs(A[at(p, q)]));
    if (!(largest > stop)) {
      converged = true;
      break;
    }
    // A sweep or two past the first few usually ends it: the share is a guess.
    if (progress && !progress->Continue(std::min(0.9, sweep / 10.0))) return false;
    for (std::int32_t p = 0; p + 1 < n; ++p) {
      for (std::int32_t q = p + 1; q < n; ++q) {
        const double apq = A[at(p, q)];
        // Already negligible: set to 0 without a rotation, and so not counted against maxSteps.
        if (!(std::fabs(apq) > stop)) {
          A[at(p, q)] = A[at(q, p)] = 0;
          continue;
        }
        if (maxSteps > 0 && rotations >= maxSteps) return false;
        ++rotations;
        const double app = A[at(p, p)], aqq = A[at(q, q)];
        // t is the tangent of the rotation angle, the smaller root of t * t + 2 * theta * t - 1 =
        // 0. For a diagonal of 2 and 2 with apq = 1, theta is 0 and t is 1, a turn of 45 degrees,
        // which gives the eigenvalues 1 and 3.
        const double theta = (aqq - app) / (2 * apq);
        double t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        // theta * theta overflows for a large enough theta and would turn t into 0; 0.5 / |theta|
        // is the limit of the same formula.
        if (std::fabs(theta) > 1e150) t = 0.5 / std::fabs(theta);
        if (theta < 0) t = -t;
        const double c = 1 / std::sqrt(t * t + 1), s = t * c, tau = s / (1 + c);
        A[at(p, p)] = app - t * apq;
        A[at(q, q)] = aqq + t * apq;
        A[at(p, q)] = A[at(q, p)] = 0;
        // g - s * (h + g * tau) equals c * g - s * h, written as a correction to g so that less is
        // lost to rounding. Both triangles are written because later rotations read from both.
        for (std::int32_t r = 0; r < n; ++r) {
          if (r == p || r == q) continue;
          const double g = A[at(r, p)], h = A[at(r, q)];
          const double gp = g - s * (h + g * tau), hq = h + s * (g - h * tau);
          A[at(r, p)] = A[at(p, r)] = gp;
          A[at(r, q)] = A[at(q, r)] = hq;
        }
        // The same rotation on columns p and q of V keeps column j the eigenvector that goes with
        // diagonal element j.
        for (std::int32_t r = 0; r < n; ++r) {
          const double g = V[at(r, p)], h = V[at(r, q)];
          V[at(r, p)] = g - s * (h + g * tau);
          V[at(r, q)] = h + s * (g - h * tau);
        }
      }
    }
  }
  // Selection sort of the diagonal, the first of equal values kept; only
  // the two diagonal elements move, with their eigenvectors.
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    std::int32_t best = i;
    for (std::int32_t k = i + 1; k < n; ++k)
      if (A[at(k, k)] > A[at(best, best)]) best = k;
    if (best == i) continue;
    std::swap(A[at(i, i)], A[at(best, best)]);
    for (std::int32_t r = 0; r < n; ++r) std::swap(V[at(r, i)], V[at(r, best)]);
  }
  return converged;
}

// The outputs are written at the very end, so a run that returns false leaves `diagonal` and
// `vectors` as they were. Progress covers 0 to 0.5 during the reduction and the second half during
// the QL steps.
bool DiagonaliseSymmetric(const std::vector<double>& matrix, std::vector<double>& diagonal,
                          std::vector<double>& vectors, std::int32_t n, IRunProgress* progress) {
  const std::size_t size = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < size * size; ++i)
    if (!std::isfinite(matrix[i])) return false;
  // a: the working copy, reduced in place; qt: the product of the
  // reflections, transposed, so that every update below runs along rows.
  std::vector<double> a(matrix.begin(), matrix.begin() + static_cast<std::ptrdiff_t>(size * size));
  std::vector<double> qt(size * size, 0.0);
  for (std::size_t i = 0; i < size; ++i) qt[i * (size + 1)] = 1;
  std::vector<double> d(size), e(size, 0.0), v(size), w(size), u(size);
  const auto ask = [&](double done) { return !progress || progress->Continue(done); };

  // Householder: reflection k zeroes column k below its subdiagonal.
  for (std::size_t k = 0; k + 2 < size; ++k) {
    if (k % 16 == 0 && !ask(0.5 * static_cast<double>(k) / static_cast<double>(size))) return false;
    const std::size_t m = size - k - 1;  // the trailing block's order
    // Dividing the column by its largest element keeps the squares summed below from overflowing
    // or vanishing. A column of zeros needs no reflection.
    double scale = 0;
    for (std::size_t i = 0; i < m; ++i) scale = std::max(scale, std::fabs(a[(k + 1 + i) * size + k]));
    if (scale == 0) continue;
    double norm2 = 0;
    for (std::size_t i = 0; i < m; ++i) {
      v[i] = a[(k + 1 + i) * size + k] / scale;
      norm2 += v[i] * v[i];
    }
    // alpha takes the sign opposite to v[0], so that v[0] - alpha adds two magnitudes and cancels
    // nothing. A column (3, 4) is scaled to (0.75, 1), of length 1.25; alpha is -1.25 and the
    // subdiagonal element becomes -1.25 * 4 = -5.
    const double alpha = v[0] > 0 ? -std::sqrt(norm2) : std::sqrt(norm2);
    v[0] -= alpha;
    double vnorm2 = 0;
    for (std::size_t i = 0; i < m; ++i) vnorm2 += v[i] * v[i];
    if (vnorm2 == 0) continue;
    const double vnorm = std::sqrt(vnorm2);
    for (std::size_t i = 0; i < m; ++i) v[i] /= vnorm;
    // H = I - 2 v v': the block becomes B - v w' - w v' with p = B v,
    // w = 2 p - 2 (v' p) v.
    for (std::size_t i = 0; i < m; ++i) {
      const double* row = &a[(k + 1 + i) * size + k + 1];
      double sum = 0;
      for (std::size_t j = 0; j < m; ++j) sum += row[j] * v[j];
      w[i] = sum;
    }
    double vp = 0;
    for (std::size_t i = 0; i < m; ++i) vp += v[i] * w[i];
    for (std::size_t i = 0; i < m; ++i) w[i] = 2 * w[i] - 2 * vp * v[i];
    for (std::size_t i = 0; i < m; ++i) {
      double* row = &a[(k + 1 + i) * size + k + 1];
      const double vi = v[i], wi = w[i];
      for (std::size_t j = 0; j < m; ++j) row[j] -= vi * w[j] + wi * v[j];
    }
    a[(k + 1) * size + k] = a[k * size + k + 1] = alpha * scale;
    for (std::size_t i = 1; i < m; ++i) a[(k + 1 + i) * size + k] = a[k * size + k + 1 + i] = 0;
    // qt = H qt, on its rows k + 1 onwards.
    std::fill(u.begin(), u.end(), 0.0);
    // u becomes v' qt, gathered row by row; the second loop then takes 2 v u' away from qt.
    for (std::size_t i = 0; i < m; ++i) {
      const double* row = &qt[(k + 1 + i) * size];
      const double vi = v[i];
      for (std::size_t c = 0; c < size; ++c) u[c] += vi * row[c];
    }
    for (std::size_t i = 0; i < m; ++i) {
      double* row = &qt[(k + 1 + i) * size];
      const double vi2 = 2 * v[i];
      for (std::size_t c = 0; c < size; ++c) row[c] -= vi2 * u[c];
    }
  }
  for (std::size_t i = 0; i < size; ++i) d[i] = a[i * (size + 1)];
  for (std::size_t i = 0; i + 1 < size; ++i) e[i] = a[(i + 1) * size + i];

  // Implicit QL with Wilkinson's shift on the tridiagonal (d, e), e[i]
  // joining i and i + 1; each rotation turns rows i and i + 1 of qt.
  const double eps = std::numeric_limits<double>::epsilon();
  for (std::size_t l = 0; l < size; ++l) {
    if (l % 16 == 0 && !ask(0.5 + 0.5 * static_cast<double>(l) / static_cast<double>(size))) return false;
    for (int iteration = 0;; ++iteration) {
      // Looks for the first negligible coupling from l on: rows l to m form a block that can be
      // treated apart from the rest. When m is l, d[l] is an eigenvalue and the next l can start.
      std::size_t m = l;
      for (; m + 1 < size; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) <= eps * dd) break;
      }
      if (m == l) break;
      if (iteration == 60) return false;
      double g = (d[l + 1] - d[l]) / (2 * e[l]);
      double r = std::hypot(g, 1.0);
      // g becomes d[m] minus the shift, the eigenvalue of the leading 2 x 2 block nearer to d[l];
      // the sign given to r avoids a cancellation. For d = (2, 2) and e = 1 the shift is 2 - 1 /
      // (0 + 1) = 1, and one pass leaves 1 and 3 with e at 0.
      g = d[m] - d[l] + e[l] / (g + (g >= 0 ? r : -r));
      double s = 1, c = 1, p = 0;
      bool underflow = false;
      for (std::size_t i = m; i-- > l;) {
        const double f = s * e[i], b = c * e[i];
        r = std::hypot(f, g);
        e[i + 1] = r;
        // The chain of rotations broke off early: the pending p is taken off, the block is cut
        // here, and the search for m starts again without the closing updates to d[l] and e[l].
        if (r == 0) {
          d[i + 1] -= p;
          e[m] = 0;
          underflow = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        double* lower = &qt[i * size];
        double* upper = &qt[(i + 1) * size];
        for (std::size_t k = 0; k < size; ++k) {
          const double x = upper[k];
          upper[k] = s * lower[k] + c * x;
          lower[k] = c * lower[k] - s * x;
        }
      }
      if (underflow) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0;
    }
  }

  // Descending order, equal values kept in their order; signs fixed.
  std::vector<std::int32_t> order(size);
  for (std::size_t i = 0; i < size; ++i) order[i] = static_cast<std::int32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) { return d[x] > d[y]; });
  diagonal.assign(size * size, 0.0);
  vectors.assign(size * size, 0.0);
  for (std::size_t j = 0; j < size; ++j) {
    // Eigenvectors are rows of qt but columns of `vectors`, so each is transposed as it is copied.
    const double* row = &qt[static_cast<std::size_t>(order[j]) * size];
    std::size_t largest = 0;
    for (std::size_t r = 1; r < size; ++r)
      if (std::fabs(row[r]) > std::fabs(row[largest])) largest = r;
    const double sign = row[largest] < 0 ? -1 : 1;
    diagonal[j * (size + 1)] = d[static_cast<std::size_t>(order[j])];
    for (std::size_t r = 0; r < size; ++r) vectors[r * size + j] = sign * row[r];
  }
  return true;
}

std::vector<SValeurPropre> BuildEigenvalueTable(const std::vector<double>& diagonal, std::int32_t n,
                                                std::int32_t m) {
  std::vector<SValeurPropre> table(static_cast<std::size_t>(m));
  double sum = 0;
  // The percentages are shares of the first m values, not of the whole trace: a diagonal of 3, 1,
  // 1 with m = 2 gives 75 and 25, and the cumulative column ends at 100.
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
  stx::core::MeansAndDeviations(matrix, rows, columns, columns, means.data(), deviations.data());
}

void ComputeTableMargins(std::vector<double>& rowTotals, std::vector<double>& columnTotals,
                         double& total, const std::uint8_t* table, std::int32_t nA, std::int32_t nI,
                         std::int32_t pA, std::int32_t pI) {
  rowTotals.assign(static_cast<std::size_t>(nA + nI), 0.0);
  columnTotals.assign(static_cast<std::size_t>(pA + pI), 0.0);
  stx::core::Margins(table, nA, nI, pA, pI, rowTotals.data(), columnTotals.data(), total);
}

bool InvertMatrix(std::vector<double>& inverse, std::vector<double>& matrix, std::int32_t n) {
  inverse.assign(static_cast<std::size_t>(n) * n, 0.0);
  if (stx::core::Invert(matrix.data(), inverse.data(), n, 0.0)) return true;
  // An empty result marks the failure and keeps a half-built inverse from being used.
  inverse.clear();
  return false;
}

}  // namespace zizuzoz
