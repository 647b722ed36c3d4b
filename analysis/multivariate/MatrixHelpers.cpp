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
        if (!(std::fabs(apq) > stop)) {
          A[at(p, q)] = A[at(q, p)] = 0;
          continue;
        }
        if (maxSteps > 0 && rotations >= maxSteps) return false;
        ++rotations;
        const double app = A[at(p, p)], aqq = A[at(q, q)];
        const double theta = (aqq - app) / (2 * apq);
        double t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        if (std::fabs(theta) > 1e150) t = 0.5 / std::fabs(theta);
        if (theta < 0) t = -t;
        const double c = 1 / std::sqrt(t * t + 1), s = t * c, tau = s / (1 + c);
        A[at(p, p)] = app - t * apq;
        A[at(q, q)] = aqq + t * apq;
        A[at(p, q)] = A[at(q, p)] = 0;
        for (std::int32_t r = 0; r < n; ++r) {
          if (r == p || r == q) continue;
          const double g = A[at(r, p)], h = A[at(r, q)];
          const double gp = g - s * (h + g * tau), hq = h + s * (g - h * tau);
          A[at(r, p)] = A[at(p, r)] = gp;
          A[at(r, q)] = A[at(q, r)] = hq;
        }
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
  inverse.clear();
  return false;
}

}  // namespace zizuzoz
