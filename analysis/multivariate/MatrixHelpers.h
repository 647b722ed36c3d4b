// The numerical helpers the factorial, classification, typology and
// regression engines share. Matrices are dense and row-major: element (i, j)
// of a matrix of C columns is at j + i * C.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/multivariate/RunProgress.h"

namespace zizuzoz {

// One row of the eigenvalue table: value, percent of the sum, cumulative percent.
struct SValeurPropre {
  double value = 0;
  double percent = 0;
  double cumulative = 0;
};

// Jacobi rotations on a symmetric n x n matrix (n >= 2). `diagonal` gets the
// rotated matrix, whose diagonal holds the eigenvalues in descending order;
// column j of `vectors` (n x n) is eigenvector j, both exact to rounding.
// `maxSteps` bounds the rotations (0: no bound); false when the bound is
// reached, the matrix holds a value that is not finite, or `progress`
// (asked after each sweep) stopped the run.
bool DiagonaliseJacobi(const std::vector<double>& matrix, std::vector<double>& diagonal,
                       std::vector<double>& vectors, std::int32_t n, std::int64_t maxSteps = 0,
                       IRunProgress* progress = nullptr);

// The same results as DiagonaliseJacobi for a large matrix, in a fraction of
// its time: Householder reduction to a tridiagonal matrix, then implicit QL
// steps, both accurate to rounding of the matrix's norm. `diagonal` holds
// the eigenvalues in descending order on its diagonal and zeros elsewhere;
// each eigenvector's largest component (the first of equal ones) is positive.
// False when the matrix holds a value that is not finite, the steps do not
// settle, or `progress` (asked as the work advances) stopped the run.
bool DiagonaliseSymmetric(const std::vector<double>& matrix, std::vector<double>& diagonal,
                          std::vector<double>& vectors, std::int32_t n, IRunProgress* progress = nullptr);

// The first m diagonal elements of an n x n diagonalised matrix as a table.
std::vector<SValeurPropre> BuildEigenvalueTable(const std::vector<double>& diagonal, std::int32_t n,
                                                std::int32_t m);

// Per column over the first `rows` rows: mean and population deviation.
void ComputeMeansAndDeviations(std::vector<double>& means, std::vector<double>& deviations,
                               const double* matrix, std::int32_t rows, std::int32_t columns);

// Margins of a byte table of nA + nI rows and pA + pI columns: row totals over
// the active columns, column totals over the active rows, total of the active block.
void ComputeTableMargins(std::vector<double>& rowTotals, std::vector<double>& columnTotals, double& total,
                         const std::uint8_t* table, std::int32_t nA, std::int32_t nI, std::int32_t pA,
                         std::int32_t pI);

// Gauss-Jordan with row pivoting; `matrix` is overwritten. False (and
// `inverse` left empty) when a column has no non-zero pivot.
bool InvertMatrix(std::vector<double>& inverse, std::vector<double>& matrix, std::int32_t n);

}  // namespace zizuzoz
