#include "stats/Regression.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/MatrixCore.h"
#include "stats/detail/Blocks.h"

namespace stx {

namespace {

constexpr double kMissing = -999999.99;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kSingular = 1e-12;

// The inverse of a symmetric cross-product matrix through the matrix scaled
// to a unit diagonal, so the singularity test is the same whatever the units
// of the variables; a variable without spread makes it singular.
bool InvertScaled(const std::vector<double>& xtx, std::vector<double>& inverse, std::int64_t p) {
  std::vector<double> scale(static_cast<std::size_t>(p)), scaled(xtx.size());
  for (std::int64_t j = 0; j < p; ++j) {
    const double d = xtx[j * p + j];
    if (!(d > 0)) return false;
    scale[j] = 1 / std::sqrt(d);
  }
  double largest = 0;
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t j = 0; j < p; ++j) {
      scaled[i * p + j] = xtx[i * p + j] * scale[i] * scale[j];
      largest = std::max(largest, std::fabs(scaled[i * p + j]));
    }
  inverse.assign(xtx.size(), 0.0);
  if (!core::Invert(scaled.data(), inverse.data(), p, kSingular * largest)) return false;
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t j = 0; j < p; ++j) inverse[i * p + j] *= scale[i] * scale[j];
  return true;
}

}  // namespace

double LoiStudent(double t, std::int32_t nu) {
  if (nu <= 0) return 0;
  const bool negative = t < 0;
  t = std::fabs(t);
  const double theta = std::atan(t / std::sqrt(static_cast<double>(nu)));
  const double c2 = std::cos(theta) * std::cos(theta);
  double a;
  if (nu % 2 == 1) {
    if (nu == 1) {
      a = theta * kTwoOverPi;
    } else {
      double sum = 1, tau = 1;
      for (std::int32_t i = 1; i <= (nu - 1) / 2 - 1; ++i) {
        tau *= 2.0 * i / (2.0 * i + 1) * c2;
        sum += tau;
      }
      a = kTwoOverPi * (theta + std::sin(theta) * std::cos(theta) * sum);
    }
  } else {
    double sum = 1, tau = 1;
    for (std::int32_t i = 1; i <= nu / 2 - 1; ++i) {
      tau *= (2.0 * i - 1) / (2.0 * i) * c2;
      sum += tau;
    }
    a = std::sin(theta) * sum;
  }
  return negative ? 0.5 - 0.5 * a : 0.5 + 0.5 * a;
}

std::int16_t RLMCalculer(std::int16_t p, std::int32_t nA, std::int32_t nS, HGLOBAL table,
                         HGLOBAL* coefficients, HGLOBAL* observations) {
  if (p < 1 || nA < 1 || nS < 0 || !coefficients || !observations) return detail::kFalse;
  const std::int64_t rows = std::int64_t(nA) + nS;
  detail::CLocked<double> x(table, rows * p);
  if (!x) return detail::kFalse;
  for (std::int64_t k = 0; k < std::int64_t(nA) * p; ++k)
    if (!std::isfinite(x[k])) return detail::kFalse;
  std::vector<double> y(static_cast<std::size_t>(rows));
  for (std::int64_t r = 0; r < rows; ++r) {
    y[r] = x[r * p];
    x[r * p] = 1;
  }
  // (XᵀX)⁻¹ and b through the centred cross products of the explanatory
  // variables: the same figures as the raw normal equations, without their
  // loss of precision when a variable's mean dwarfs its spread.
  const std::int64_t q = p - 1;
  std::vector<double> mean(static_cast<std::size_t>(p), 0.0);
  double meanY = 0;
  for (std::int64_t r = 0; r < nA; ++r) {
    meanY += y[r];
    for (std::int64_t j = 1; j < p; ++j) mean[j] += x[r * p + j];
  }
  meanY /= nA;
  for (std::int64_t j = 1; j < p; ++j) mean[j] /= nA;
  std::vector<double> cxx(static_cast<std::size_t>(q * q), 0.0),
      cxy(static_cast<std::size_t>(q), 0.0);
  for (std::int64_t r = 0; r < nA; ++r) {
    const double* row = x.data() + r * p;
    const double dy = y[r] - meanY;
    for (std::int64_t i = 0; i < q; ++i) {
      const double di = row[i + 1] - mean[i + 1];
      cxy[i] += di * dy;
      for (std::int64_t j = 0; j <= i; ++j) cxx[i * q + j] += di * (row[j + 1] - mean[j + 1]);
    }
  }
  for (std::int64_t i = 0; i < q; ++i)
    for (std::int64_t j = 0; j < i; ++j) cxx[j * q + i] = cxx[i * q + j];
  std::vector<double> cinv;
  if (q > 0 && !InvertScaled(cxx, cinv, q)) return detail::kFalse;
  std::vector<double> b(static_cast<std::size_t>(p), 0.0),
      inverse(static_cast<std::size_t>(p * p), 0.0);
  inverse[0] = 1.0 / nA;
  for (std::int64_t i = 0; i < q; ++i) {
    double cm = 0;
    for (std::int64_t j = 0; j < q; ++j) {
      b[i + 1] += cinv[i * q + j] * cxy[j];
      inverse[(i + 1) * p + j + 1] = cinv[i * q + j];
      cm += cinv[i * q + j] * mean[j + 1];
    }
    inverse[(i + 1) * p] = inverse[i + 1] = -cm;
    inverse[0] += mean[i + 1] * cm;
  }
  b[0] = meanY;
  for (std::int64_t j = 1; j < p; ++j) b[0] -= b[j] * mean[j];
  std::vector<double> obs(static_cast<std::size_t>(rows) * 3);
  double sse = 0;
  for (std::int64_t r = 0; r < rows; ++r) {
    double fit = 0;
    for (std::int64_t j = 0; j < p; ++j) fit += x[r * p + j] * b[j];
    obs[r * 3] = y[r];
    obs[r * 3 + 1] = fit;
    obs[r * 3 + 2] = y[r] == 0 ? kMissing : (fit - y[r]) / y[r] * 100;
    if (r < nA) sse += (y[r] - fit) * (y[r] - fit);
  }
  // The constant is one of the p coefficients: it is counted once.
  const std::int64_t nu = std::int64_t(nA) - p;
  std::vector<double> coef(static_cast<std::size_t>(p) * 3);
  for (std::int64_t j = 0; j < p; ++j) {
    coef[j * 3] = b[j];
    coef[j * 3 + 1] = coef[j * 3 + 2] = kMissing;
    if (nu <= 0) continue;
    const double se =
        std::sqrt(std::max(0.0, inverse[j * p + j])) * std::sqrt(sse / static_cast<double>(nu));
    coef[j * 3 + 1] = se;
    if (se > 0)
      coef[j * 3 + 2] = (1 - LoiStudent(std::fabs(b[j] / se), static_cast<std::int32_t>(nu))) * 200;
    else if (b[j] != 0)
      coef[j * 3 + 2] = 0;
  }
  detail::COutputs out;
  out.Add(coefficients, coef);
  out.Add(observations, obs);
  return out.Publish() ? detail::kTrue : detail::kFalse;
}

}  // namespace stx
