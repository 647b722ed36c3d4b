#include "analysis/multivariate/MatrixHelpers.h"

#include <cmath>
#include <utility>

#include "stats/MatrixCore.h"

namespace zizuzoz {

namespace {

constexpr double kJacobiThreshold = 1e-5;

}  // namespace

// The algorithms live in stats/MatrixCore.h, shared with Stx32; Zizuzoz keeps
// its absolute stop and exact-zero pivots.
bool DiagonaliseJacobi(const std::vector<double>& matrix, std::vector<double>& diagonal,
                       std::vector<double>& vectors, std::int32_t n, std::int64_t maxSteps) {
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  diagonal.assign(nn, 0.0);
  vectors.assign(nn, 0.0);
  return stx::core::Diagonalise(matrix.data(), diagonal.data(), vectors.data(), n, kJacobiThreshold,
                                maxSteps);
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
