/*
 * Fits y on a constant and p variables through the normal equations: X'X and X'y are summed over
 * the fitting interviews, and the inverse of X'X gives the coefficients. A pass over all
 * interviews then yields the fitted values and the squared error, which scales the standard errors
 * and so the probabilities. Solve wraps SolveUnchecked, turning exceptions into error codes and
 * leaving both outputs empty on failure.
 */
#include "analysis/compute/RegressionSolver.h"

#include <cmath>
#include <new>

#include "analysis/compute/Distributions.h"
#include "analysis/multivariate/MatrixHelpers.h"
#include "analysis/study/Vecteur.h"

namespace zizuzoz {

// Only the pointers are kept, so both arrays must outlive the call to Solve.
CRegressionSolver::CRegressionSolver(std::int32_t fitCount, std::int32_t extraCount, std::int32_t variableCount,
                                     const double* x, const double* y)
    : m_fitCount(fitCount), m_extraCount(extraCount), m_variableCount(variableCount), m_x(x), m_y(y) {}

bool CRegressionSolver::Solve(std::vector<SInterview>& interviews, std::vector<SCoefficient>& coefficients,
                              std::int16_t& error) {
  interviews.clear();
  coefficients.clear();
  try {
    if (SolveUnchecked(interviews, coefficients, error)) return true;
  } catch (const std::bad_alloc&) {
    error = kNoMemory;
  } catch (...) {
    error = kOther;
  }
  // A failure can come after the interviews were filled, for instance when the coefficients cannot
  // be allocated, so both outputs are emptied again.
  interviews.clear();
  coefficients.clear();
  return false;
}

bool CRegressionSolver::SolveUnchecked(std::vector<SInterview>& interviews,
                                       std::vector<SCoefficient>& coefficients, std::int16_t& error) {
  if (m_fitCount < 0 || m_extraCount < 0 || m_variableCount < 0) {
    error = kOther;
    return false;
  }
  const std::int32_t K = m_variableCount + 1;
  // Each count is widened before the addition, which could overflow 32 bits.
  const std::size_t rows = static_cast<std::size_t>(m_fitCount) + static_cast<std::size_t>(m_extraCount);
  // The model row of interview j: 1 then its p values.
  auto X = [&](std::size_t j, std::int32_t k) {
    // x has no column for the constant, hence k - 1: with two variables, X(3, 1) reads m_x[6] and
    // X(3, 2) reads m_x[7].
    return k == 0 ? 1.0 : m_x[j * static_cast<std::size_t>(m_variableCount) + static_cast<std::size_t>(k - 1)];
  };

  std::vector<double> a(static_cast<std::size_t>(K) * K, 0.0);
  std::vector<double> c(static_cast<std::size_t>(K), 0.0);
  for (std::size_t j = 0; j < static_cast<std::size_t>(m_fitCount); ++j) {
    for (std::int32_t r = 0; r < K; ++r) {
      double xr = X(j, r);
      c[r] += xr * m_y[j];
      // X'X is symmetric, so only s >= r is summed here and the other half is mirrored afterwards.
      for (std::int32_t s = r; s < K; ++s) a[s + r * K] += xr * X(j, s);
    }
  }
  for (std::int32_t r = 0; r < K; ++r)
    for (std::int32_t s = 0; s < r; ++s) a[s + r * K] = a[r + s * K];

  std::vector<double> inverse;
  // A variable that is a multiple of another makes X'X singular: no unique coefficients exist.
  if (!InvertMatrix(inverse, a, K)) {
    error = kSingular;
    return false;
  }
  std::vector<double> b(static_cast<std::size_t>(K), 0.0);
  for (std::int32_t r = 0; r < K; ++r)
    for (std::int32_t s = 0; s < K; ++s) b[r] += inverse[s + r * K] * c[s];

  interviews.resize(rows);
  double sse = 0;
  for (std::size_t j = 0; j < rows; ++j) {
    double fitted = 0;
    for (std::int32_t k = 0; k < K; ++k) fitted += X(j, k) * b[k];
    double y = m_y[j];
    SInterview& out = interviews[j];
    out.fitted = fitted;
    // The extra interviews are predicted but must not weigh on the residual error.
    if (j < static_cast<std::size_t>(m_fitCount)) sse += (y - fitted) * (y - fitted);
    if (y == kDontKnowValue || y == kMissingValue) {
      out.observed = kDontKnowValue;
      out.deviation = kDontKnowValue;
    } else {
      out.observed = y;
      // An observed 80 fitted as 100 gives 25 percent; an observed 0 has no relative deviation.
      out.deviation = y == 0 ? kDontKnowValue : (fitted - y) / y * 100;
    }
  }

  // Residual degrees of freedom: one per fitting interview less one per
  // coefficient, the constant included, as every statistics package counts them.
  const std::int64_t df = static_cast<std::int64_t>(m_fitCount) - K;
  // With two variables and three interviews K is 3 and df is 0: the fit is exact and no error can
  // be estimated.
  const bool haveDeviation = df > 0;
  const double s = haveDeviation ? std::sqrt(sse / static_cast<double>(df)) : 0;
  coefficients.resize(static_cast<std::size_t>(K));
  for (std::int32_t i = 0; i < K; ++i) {
    SCoefficient& out = coefficients[i];
    out.coefficient = b[i];
    double diagonal = inverse[i * (K + 1)];
    // Written as a negation so that a NaN diagonal is caught too.
    if (!haveDeviation || !(diagonal >= 0)) {
      out.deviation = kDontKnowValue;
      out.probability = kDontKnowValue;
      continue;
    }
    out.deviation = std::sqrt(diagonal) * s;
    if (out.deviation == 0) {
      // A perfect fit: the coefficient is certain.
      out.probability = b[i] == 0 ? 100 : 0;
      continue;
    }
    double t = std::fabs(b[i] / out.deviation);
    int dfInt = df > 2147483647 ? 2147483647 : static_cast<int>(df);
    // Two-sided, in percent: a distribution value of 0.975 gives 0.025 * 200 = 5.
    out.probability = (1 - StudentProbability(t, dfInt)) * 200;
  }
  return true;
}

}  // namespace zizuzoz
