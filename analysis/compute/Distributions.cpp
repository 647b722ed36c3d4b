#include "analysis/compute/Distributions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/study/EtudeBase.h"

namespace zizuzoz {

namespace {

// 2 pi cut to 15 digits, as the printed tables always used.
constexpr double kTwoPi = 6.28318530717958;
constexpr int kStudentSeriesLimit = 10000000;
// 2 / pi in full: the value with pi cut to 10 digits put probabilities
// 1.4e-11 off and could give a probability above 1.
constexpr double kTwoOverPi = 0.63661977236758134;

// The polynomial upper tail of the normal distribution NormalProbability uses.
double PolynomialUpperTail(double a) {
  double t = 1 / (1 + 0.2316419 * a);
  double phi = std::exp(-a * a / 2) / std::sqrt(kTwoPi);
  return phi * t *
         (0.31938153 +
          t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
}

// The exact upper tail, for the chi-square of odd degrees: the polynomial
// would put the independence test's probabilities up to 1e-7 off.
double NormalUpperTail(double a) { return 0.5 * std::erfc(a / std::sqrt(2.0)); }

double Clamp01(double p) { return p < 0 ? 0 : (p > 1 ? 1 : p); }

}  // namespace

std::string FormatReal(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", 15, x);
  return buf;
}

void SortValuesAscending(std::vector<double>& v) {
  // Any ascending sort gives plain reals the same order; this one stays
  // n log n on input that is already sorted. NaN, which compares neither
  // way, goes last so the order stays well defined.
  std::sort(v.begin(), v.end(),
            [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
}

double NormalProbability(double z) {
  if (std::isnan(z)) return z;
  bool negative = z < 0;
  double a = std::fabs(z);
  double q = a < 4.9 ? PolynomialUpperTail(a) : 0;
  return negative ? q : 1 - q;
}

double InverseNormalProbability(double p) {
  double lo = 0, hi = 6.25;
  if (std::isnan(p)) return p;
  while (std::fabs(lo - hi) >= 0.00001 && lo < hi) {
    double mid = (hi + lo) / 2;
    if (NormalProbability(mid) <= p)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

double ChiSquareProbability(double x, int df) {
  if (std::isnan(x)) return x;
  bool even = df % 2 == 0;
  if (even && df / 2 <= 0) return 1;
  if (df < 0) return 1;
  if (x <= 0) return 0;
  // Past this point exp(-x / 2) underflows and the products of the series
  // overflow: each term is then taken from its logarithm, the same series.
  bool logTerms = x > 1000;
  double half = x / 2;
  if (even) {
    int m = df / 2;
    double sum = 0;
    if (!logTerms) {
      double term = std::exp(-half);
      sum = term;
      for (int k = 1; k < m; ++k) {
        term *= half / k;
        sum += term;
        // Past the mode the terms only shrink; stop once they no longer count.
        if (k > half && term < sum * 1e-17) break;
      }
    } else {
      double logHalf = std::log(half);
      for (int k = 0; k < m; ++k) {
        double term = std::exp(-half + k * logHalf - std::lgamma(k + 1.0));
        sum += term;
        if (k > half && term < sum * 1e-17) break;
      }
    }
    return Clamp01(1 - sum);
  }
  double s = std::sqrt(x);
  int m = (df - 1) / 2;
  double tail = 0;
  if (m > 0) {
    if (!logTerms) {
      double term = s, sum = 0;
      for (int k = 1; k <= m; ++k) {
        if (k > 1) term *= x / (2 * k - 1);
        sum += term;
        if (k > half && term < sum * 1e-17) break;
      }
      tail = 2 * std::exp(-half) / std::sqrt(kTwoPi) * sum;
    } else {
      // log of 2 e^(-x/2) / sqrt(2 pi) x s x^(k-1) / (1 x 3 x ... x (2k-1))
      double logX = std::log(x);
      double base = std::log(2.0) - half - 0.5 * std::log(kTwoPi) + 0.5 * logX;
      for (int k = 1; k <= m; ++k) {
        double logOddFactorial =
            std::lgamma(2.0 * k + 1) - k * std::log(2.0) - std::lgamma(k + 1.0);
        double term = std::exp(base + (k - 1) * logX - logOddFactorial);
        tail += term;
        if (k > half && term < tail * 1e-17) break;
      }
    }
  }
  double q = 2 * NormalUpperTail(s) + tail;
  return Clamp01(1 - q);
}

double ChiSquareUpperTail(double x, int df) { return 1 - ChiSquareProbability(x, df); }

double StudentProbability(double t, int df) {
  if (df <= 0) return 0;
  if (std::isnan(t)) return t;
  if (df > kStudentSeriesLimit) {
    // The series needs about df / 2 terms; this far out the distribution is
    // normal up to a correction whose error is of order 1 / df^2.
    double z = t * (1 - 1 / (4.0 * df)) / std::sqrt(1 + t * t / (2.0 * df));
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
  }
  double a = std::fabs(t);
  double theta = std::atan(a / std::sqrt(static_cast<double>(df)));
  double c = std::cos(theta), c2 = c * c;
  double area;
  if (df == 1) {
    area = theta * kTwoOverPi;
  } else if (df % 2 == 1) {
    double b = 1, sum = 1;
    for (int k = 1; k <= (df - 3) / 2; ++k) {
      b *= (2.0 * k / (2.0 * k + 1)) * c2;
      sum += b;
      if (b < sum * 1e-17) break;
    }
    area = kTwoOverPi * (theta + std::sin(theta) * c * sum);
  } else {
    double b = 1, sum = 1;
    for (int k = 1; k <= (df - 2) / 2; ++k) {
      b *= ((2.0 * k - 1) / (2.0 * k)) * c2;
      sum += b;
      if (b < sum * 1e-17) break;
    }
    area = std::sin(theta) * sum;
  }
  return t >= 0 ? 0.5 + area / 2 : 0.5 - area / 2;
}

double ConfidenceLowerBound(double percent, double n, double confidenceZ) {
  if (n == 0) return percent;
  double p = percent * 0.01;
  double low = (p - confidenceZ * std::sqrt(p * (1 - p) / n)) * 100;
  return low < 0 ? 0 : low;
}

double ConfidenceUpperBound(double percent, double n, double confidenceZ) {
  if (n == 0) return percent;
  double p = percent * 0.01;
  double high = (p + confidenceZ * std::sqrt(p * (1 - p) / n)) * 100;
  return high > 100 ? 100 : high;
}

double ConfidenceLowerBound(double percent, double n, const CEtudeBase& study) {
  return ConfidenceLowerBound(percent, n, study.m_confidenceThreshold);
}

double ConfidenceUpperBound(double percent, double n, const CEtudeBase& study) {
  return ConfidenceUpperBound(percent, n, study.m_confidenceThreshold);
}

}  // namespace zizuzoz
