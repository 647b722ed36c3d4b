// Multiple linear regression by ordinary least squares for the regression
// view: N fitting interviews first, then M that only receive a fitted value.
#pragma once

#include <cstdint>
#include <vector>

namespace zizuzoz {

class CRegressionSolver {
 public:
  enum EError : std::int16_t { kNoMemory = 0, kSingular = 1, kOther = 2 };

  // One row of the coefficients table (the constant first); percent probability.
  struct SCoefficient {
    double coefficient = 0;
    double deviation = 0;
    double probability = 0;
  };
  // One row per interview: observed, fitted, relative deviation in percent.
  struct SInterview {
    double observed = 0;
    double fitted = 0;
    double deviation = 0;
  };

  // x holds (N + M) rows of p values; y holds N + M values. Neither is owned.
  CRegressionSolver(std::int32_t fitCount, std::int32_t extraCount, std::int32_t variableCount,
                    const double* x, const double* y);

  bool Solve(std::vector<SInterview>& interviews, std::vector<SCoefficient>& coefficients, std::int16_t& error);

 private:
  bool SolveUnchecked(std::vector<SInterview>& interviews, std::vector<SCoefficient>& coefficients,
                      std::int16_t& error);

  std::int32_t m_fitCount;
  std::int32_t m_extraCount;
  std::int32_t m_variableCount;
  const double* m_x;
  const double* m_y;
};

}  // namespace zizuzoz
