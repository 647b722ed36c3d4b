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

// The least-squares fit of the centred explanatory variables, each scaled to
// unit length, by Householder reflections: an orthogonal method keeps the
// condition of the data (the normal equations square it), so columns of
// mixed scales and close dependences keep their digits.
struct SFit {
  std::vector<double> b;        // q coefficients of the scaled variables
  std::vector<double> inverse;  // (X̃ᵀX̃)⁻¹, q x q
};

// `a` holds the q scaled columns, n values each (column after column), and is
// overwritten; `y` (n values, centred) too. The singularity rule is the one
// of the cross products: Gauss-Jordan on X̃ᵀX̃ = RᵀR finds a pivot at most
// 1e-12 of the largest element.
bool SolveScaled(std::vector<double>& a, std::vector<double>& y, std::int64_t n, std::int64_t q,
                 SFit& fit) {
  std::vector<double> R(static_cast<std::size_t>(q * q), 0.0);
  for (std::int64_t k = 0; k < q; ++k) {
    double* col = a.data() + k * n;
    double alpha = 0;
    if (k < n) {
      double norm2 = 0;
      for (std::int64_t r = k; r < n; ++r) norm2 += col[r] * col[r];
      alpha = std::sqrt(norm2);
    }
    if (alpha > 0) {
      if (col[k] > 0) alpha = -alpha;
      col[k] -= alpha;
      const double vv = -alpha * col[k];  // vᵀv / 2
      auto reflect = [&](double* w) {
        double t = 0;
        for (std::int64_t r = k; r < n; ++r) t += col[r] * w[r];
        t /= vv;
        for (std::int64_t r = k; r < n; ++r) w[r] -= t * col[r];
      };
      for (std::int64_t j = k + 1; j < q; ++j) reflect(a.data() + j * n);
      reflect(y.data());
    }
    R[k * q + k] = alpha;
    for (std::int64_t j = k + 1; j < q; ++j) R[k * q + j] = k < n ? a[j * n + k] : 0.0;
  }
  std::vector<double> gram(static_cast<std::size_t>(q * q), 0.0);
  double largest = 0;
  for (std::int64_t i = 0; i < q; ++i)
    for (std::int64_t j = 0; j < q; ++j) {
      double s = 0;
      for (std::int64_t l = 0; l <= std::min(i, j); ++l) s += R[l * q + i] * R[l * q + j];
      gram[i * q + j] = s;
      largest = std::max(largest, std::fabs(s));
    }
  std::vector<double> unused(gram.size());
  if (!core::Invert(gram.data(), unused.data(), q, kSingular * largest)) return false;
  // R⁻¹ by back substitution, then b = R⁻¹ · (Qᵀy) and (X̃ᵀX̃)⁻¹ = R⁻¹R⁻ᵀ.
  std::vector<double> Ri(static_cast<std::size_t>(q * q), 0.0);
  for (std::int64_t j = 0; j < q; ++j) {
    Ri[j * q + j] = 1 / R[j * q + j];
    for (std::int64_t i = j - 1; i >= 0; --i) {
      double s = 0;
      for (std::int64_t l = i + 1; l <= j; ++l) s += R[i * q + l] * Ri[l * q + j];
      Ri[i * q + j] = -s / R[i * q + i];
    }
  }
  fit.b.assign(static_cast<std::size_t>(q), 0.0);
  fit.inverse.assign(static_cast<std::size_t>(q * q), 0.0);
  for (std::int64_t i = 0; i < q; ++i) {
    for (std::int64_t l = i; l < q; ++l) fit.b[i] += Ri[i * q + l] * y[l];
    for (std::int64_t j = 0; j < q; ++j) {
      double s = 0;
      for (std::int64_t l = std::max(i, j); l < q; ++l) s += Ri[i * q + l] * Ri[j * q + l];
      fit.inverse[i * q + j] = s;
    }
  }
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
  // Means and spreads before column 0 becomes the constant: mean[0] is y's.
  std::vector<double> mean(static_cast<std::size_t>(p)), deviation(static_cast<std::size_t>(p));
  core::MeansAndDeviations(x.data(), nA, p, p, mean.data(), deviation.data());
  std::vector<double> y(static_cast<std::size_t>(rows));
  for (std::int64_t r = 0; r < rows; ++r) {
    y[r] = x[r * p];
    x[r * p] = 1;
  }
  // The fit of the centred variables, scaled to unit length: the same
  // figures as the raw normal equations without their loss of precision when
  // a variable's mean dwarfs its spread or the variables' scales differ.
  const std::int64_t q = p - 1;
  std::vector<double> scale(static_cast<std::size_t>(q)), a(static_cast<std::size_t>(q * nA)),
      dy(static_cast<std::size_t>(nA));
  for (std::int64_t j = 0; j < q; ++j) {
    // A variable without spread makes the system singular.
    if (!(deviation[j + 1] > 0)) return detail::kFalse;
    scale[j] = 1 / (deviation[j + 1] * std::sqrt(static_cast<double>(nA)));
    for (std::int64_t r = 0; r < nA; ++r)
      a[j * nA + r] = (x[r * p + j + 1] - mean[j + 1]) * scale[j];
  }
  for (std::int64_t r = 0; r < nA; ++r) dy[r] = y[r] - mean[0];
  SFit solved;
  if (q > 0 && !SolveScaled(a, dy, nA, q, solved)) return detail::kFalse;
  std::vector<double> b(static_cast<std::size_t>(p), 0.0),
      inverse(static_cast<std::size_t>(p * p), 0.0);
  inverse[0] = 1.0 / nA;
  for (std::int64_t i = 0; i < q; ++i) {
    b[i + 1] = solved.b[i] * scale[i];
    double cm = 0;
    for (std::int64_t j = 0; j < q; ++j) {
      const double cij = solved.inverse[i * q + j] * scale[i] * scale[j];
      inverse[(i + 1) * p + j + 1] = cij;
      cm += cij * mean[j + 1];
    }
    inverse[(i + 1) * p] = inverse[i + 1] = -cm;
    inverse[0] += mean[i + 1] * cm;
  }
  b[0] = mean[0];
  for (std::int64_t j = 1; j < p; ++j) b[0] -= b[j] * mean[j];
  std::vector<double> obs(static_cast<std::size_t>(rows) * 3);
  double sse = 0;
  for (std::int64_t r = 0; r < rows; ++r) {
    // From the means: the constant and an offset variable would cancel.
    double fit = mean[0];
    for (std::int64_t j = 1; j < p; ++j) fit += (x[r * p + j] - mean[j]) * b[j];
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
