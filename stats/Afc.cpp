#include "stats/Afc.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "stats/MatrixCore.h"
#include "stats/detail/Blocks.h"
#include "stats/detail/Eigen.h"

namespace stx {

using detail::kFalse;
using detail::kTrue;

namespace {

// a · b as a value and its rounding error: by fma where the processor has
// it in the build, otherwise by Dekker's splitting (a library fma would be
// a call per element).
inline void TwoProduct(double a, double b, double& product, double& error) {
  product = a * b;
#if defined(__FMA__)
  error = std::fma(a, b, -product);
#else
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ca = kSplit * a, ah = ca - (ca - a), al = a - ah;
  const double cb = kSplit * b, bh = cb - (cb - b), bl = b - bh;
  error = ((ah * bh - product) + ah * bl + al * bh) + al * bl;
#endif
}

// n - q · d exactly, for a quotient q of n / d.
inline double Remainder(double n, double q, double d) {
  double p, e;
  TwoProduct(q, d, p, e);
  return (n - p) - e;
}

// A table with its sizes and margins, whatever its element type.
template <class E>
struct STable {
  const E* x = nullptr;
  std::int64_t nA = 0, nS = 0, pA = 0, pS = 0;
  std::vector<double> r, c;
  double total = 0, inverseTotal = 0;

  std::int64_t Rows() const { return nA + nS; }
  std::int64_t Columns() const { return pA + pS; }
  double At(std::int64_t i, std::int64_t j) const {
    return static_cast<double>(x[i * Columns() + j]);
  }
  // x(i, j) - r(i) · c(j) / T; where the two sides cancel, the product and
  // the quotient are carried to twice the precision: a weak association's
  // deviations from independence keep their digits where the margins are
  // exact (counts).
  double Residual(std::int64_t i, std::int64_t j) const {
    const double x = At(i, j), rc = r[i] * c[j], g = rc * inverseTotal, deviation = x - g;
    if (std::fabs(deviation) * 16 >= std::fabs(g)) return deviation;
    double product, rcError;
    TwoProduct(r[i], c[j], product, rcError);
    return deviation - (Remainder(rc, g, total) + rcError) * inverseTotal;
  }
};

// Counts in range, every value finite, the active block not negative, a
// positive total; then the margins.
template <class E>
bool Prepare(STable<E>& t, const E* x, std::int64_t nA, std::int64_t nS, std::int64_t pA,
             std::int64_t pS) {
  if (nA < 1 || nS < 0 || pA < 1 || pS < 0) return false;
  t.x = x;
  t.nA = nA, t.nS = nS, t.pA = pA, t.pS = pS;
  const std::int64_t columns = t.Columns();
  if constexpr (std::is_floating_point_v<E>) {
    if (!detail::AllFinite(x, t.Rows() * columns)) return false;
  }
  for (std::int64_t i = 0; i < nA; ++i) {
    bool negative = false;
    for (std::int64_t j = 0; j < pA; ++j) negative |= x[i * columns + j] < 0;
    if (negative) return false;
  }
  t.r.assign(static_cast<std::size_t>(t.Rows()), 0.0);
  t.c.assign(static_cast<std::size_t>(t.Columns()), 0.0);
  core::Margins(x, nA, nS, pA, pS, t.r.data(), t.c.data(), t.total);
  t.inverseTotal = 1 / t.total;
  return t.total > 0;
}

// P(i, j) = Σ over active rows with r ≠ 0 of x(r, i) · x(r, j) / r, through
// each row's non-zero active values (disjunctive rows hold few).
template <class E>
std::vector<double> ProfileProducts(const STable<E>& t) {
  const std::int64_t p = t.pA;
  std::vector<double> P(static_cast<std::size_t>(p * p), 0.0), value;
  std::vector<std::int64_t> index;
  for (std::int64_t i = 0; i < t.nA; ++i) {
    if (t.r[i] == 0) continue;
    index.clear();
    value.clear();
    for (std::int64_t j = 0; j < p; ++j)
      if (const double v = t.At(i, j); v != 0) {
        index.push_back(j);
        value.push_back(v);
      }
    for (std::size_t a = 0; a < index.size(); ++a) {
      const double va = value[a] / t.r[i];
      double* row = P.data() + index[a] * p;
      for (std::size_t b = 0; b <= a; ++b) row[index[b]] += va * value[b];
    }
  }
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t j = 0; j < i; ++j) P[j * p + i] = P[i * p + j];
  return P;
}

// The matrix of the contingency analysis, Σ over active rows of w wᵀ with
// the standardised residuals w(j) = (x(r, j) - r · c(j) / T) / √(r · c(j)):
// the same matrix as the profile products less √(c(i) · c(j)) / T, without
// their cancellation, which leaves a weak association no digits.
template <class E>
std::vector<double> ResidualProducts(const STable<E>& t) {
  const std::int64_t p = t.pA;
  std::vector<double> S(static_cast<std::size_t>(p * p), 0.0),
      inverseRoot(static_cast<std::size_t>(p), 0.0), w(inverseRoot.size(), 0.0);
  for (std::int64_t j = 0; j < p; ++j)
    if (t.c[j] != 0) inverseRoot[j] = 1 / std::sqrt(t.c[j]);
  for (std::int64_t i = 0; i < t.nA; ++i) {
    const double r = t.r[i];
    if (r == 0) continue;
    const double inverseR = 1 / std::sqrt(r);
    for (std::int64_t j = 0; j < p; ++j)
      w[j] = t.c[j] != 0 ? t.Residual(i, j) * inverseR * inverseRoot[j] : 0.0;
    for (std::int64_t a = 0; a < p; ++a) {
      if (w[a] == 0) continue;
      double* row = S.data() + a * p;
      for (std::int64_t b = 0; b <= a; ++b) row[b] += w[a] * w[b];
    }
  }
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t j = 0; j < i; ++j) S[j * p + i] = S[i * p + j];
  return S;
}

// x + y as a value and its rounding error.
inline void TwoSum(double x, double y, double& sum, double& error) {
  sum = x + y;
  const double z = sum - x;
  error = (x - (sum - z)) + (y - z);
}

// The disjunctive analysis's profile products P(i, j) = Σ x(r, i) · x(r, j)
// / r over active rows, carried in two doubles (value and the rounding it
// left), and P less c(i) · c(j) / T from them: counts make the margins exact,
// so the centred matrix keeps its digits however weak the association, and
// only each row's non-zero counts are visited.
struct SCentredProducts {
  std::vector<double> uncentred, centred;
};

SCentredProducts CompensatedProducts(const STable<std::int16_t>& t) {
  const std::int64_t p = t.pA;
  const std::size_t pp = static_cast<std::size_t>(p * p);
  std::vector<double> hi(pp, 0.0), lo(pp, 0.0), values(static_cast<std::size_t>(p));
  std::vector<std::int64_t> indexes(static_cast<std::size_t>(p));
  // Calls add(row offset, column, x(i, a) · x(i, b)) for every pair b <= a
  // of row i's non-zero active counts.
  auto pairs = [&t, p, columns = indexes.data(), value = values.data()](std::int64_t i,
                                                                        auto&& add) {
    const std::int16_t* row = t.x + i * t.Columns();
    std::size_t count = 0;
    for (std::int64_t j = 0; j < p; ++j)
      if (row[j] != 0) {
        columns[count] = j;
        value[count++] = row[j];
      }
    for (std::size_t a = 0; a < count; ++a) {
      const std::size_t at = static_cast<std::size_t>(columns[a] * p);
      const double va = value[a];
      for (std::size_t b = 0; b <= a; ++b) add(at + static_cast<std::size_t>(columns[b]), va * value[b]);
    }
  };
  // Adds q / r to hi + lo, with the quotient's and the sum's rounding errors.
  auto accumulate = [&](std::size_t at, double q, double r, double inverseR) {
    const double quotient = q * inverseR, error = Remainder(q, quotient, r) * inverseR;
    double sum, sumError;
    TwoSum(hi[at], quotient, sum, sumError);
    hi[at] = sum;
    lo[at] += sumError + error;
  };
  // Few distinct row sums (a disjunctive table has one, or a few with
  // missing answers) and integer sums below 2^53: each row sum's products
  // add up exactly, and only their few quotients are compensated.
  constexpr std::size_t kExactSums = 8;
  std::vector<double> sums;
  double bound = 0;
  for (std::int64_t i = 0; i < t.nA && sums.size() <= kExactSums; ++i) {
    const double r = t.r[i];
    if (r == 0) continue;
    bound += r * r;
    if (std::find(sums.begin(), sums.end(), r) == sums.end()) sums.push_back(r);
  }
  if (sums.size() <= kExactSums && bound < 9007199254740992.0) {
    std::vector<double> exact(sums.size() * pp, 0.0);
    std::size_t slot = 0;
    for (std::int64_t i = 0; i < t.nA; ++i) {
      const double r = t.r[i];
      if (r == 0) continue;
      if (sums[slot] != r) slot = static_cast<std::size_t>(std::find(sums.begin(), sums.end(), r) - sums.begin());
      double* n = exact.data() + slot * pp;
      pairs(i, [n](std::size_t at, double product) { n[at] += product; });
    }
    for (std::size_t k = 0; k < sums.size(); ++k)
      for (std::size_t at = 0; at < pp; ++at)
        if (const double n = exact[k * pp + at]; n != 0) accumulate(at, n, sums[k], 1 / sums[k]);
  } else {
    for (std::int64_t i = 0; i < t.nA; ++i) {
      const double r = t.r[i];
      if (r == 0) continue;
      const double inverseR = 1 / r;
      // Products of 16-bit counts are exact.
      pairs(i, [&](std::size_t at, double product) { accumulate(at, product, r, inverseR); });
    }
  }
  SCentredProducts out;
  out.uncentred.assign(hi.size(), 0.0);
  out.centred.assign(hi.size(), 0.0);
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t j = 0; j <= i; ++j) {
      const double root = std::sqrt(t.c[i] * t.c[j]);
      if (root == 0) continue;
      const std::size_t at = static_cast<std::size_t>(i * p + j);
      double cc, ccError;
      TwoProduct(t.c[i], t.c[j], cc, ccError);
      const double g = cc / t.total, gError = (Remainder(cc, g, t.total) + ccError) / t.total;
      double d, error;
      TwoSum(hi[at], -g, d, error);
      const double centred = (d + (error + lo[at] - gError)) / root,
                   uncentred = (hi[at] + lo[at]) / root;
      out.centred[at] = out.centred[static_cast<std::size_t>(j * p + i)] = centred;
      out.uncentred[at] = out.uncentred[static_cast<std::size_t>(j * p + i)] = uncentred;
    }
  return out;
}

// The non-trivial axes of the disjunctive analysis from the centred matrix
// C = S - s sᵀ, s(j) = √f(j) the trivial axis: a reflection H taking s to a
// unit vector e(k) makes row and column k of H C H zero, and the other
// d - 1 rows are diagonalised. The axes are then orthogonal to the trivial
// one exactly, and their eigenvalues keep their digits however small beside
// the trivial 1. The eigenvalue matrix holds them in positions 0 to d - 2 and
// the smallest again in d - 1; columns 0 to d - 2 of Φ the standard
// coordinates, column d - 1 the smallest axis's unit eigenvector.
bool TrivialAxisRemoved(const STable<std::int16_t>& t, const std::vector<double>& C,
                        std::vector<double>& lambda, std::vector<double>& phi) {
  const std::int64_t p = t.pA, m = p - 1;
  std::vector<double> v(static_cast<std::size_t>(p), 0.0), w(v.size(), 0.0);
  std::int64_t k = 0;
  double norm2 = 0;
  for (std::int64_t j = 0; j < p; ++j) {
    v[j] = std::sqrt(t.c[j] / t.total);
    norm2 += v[j] * v[j];
    if (v[j] > v[k]) k = j;
  }
  // H = I - v vᵀ / h with v = s + ‖s‖ e(k) and h = ‖s‖ · v(k).
  const double norm = std::sqrt(norm2);
  v[k] += norm;
  const double h = norm * v[k];
  for (std::int64_t i = 0; i < p; ++i) {
    double sum = 0;
    for (std::int64_t j = 0; j < p; ++j) sum += C[i * p + j] * v[j];
    w[i] = sum / h;
  }
  double vw = 0;
  for (std::int64_t i = 0; i < p; ++i) vw += v[i] * w[i];
  vw /= h;
  // H C H = C - v wᵀ - w vᵀ + (vᵀw / h) v vᵀ, without row and column k.
  std::vector<double> block(static_cast<std::size_t>(m * m));
  for (std::int64_t i = 0, bi = 0; i < p; ++i) {
    if (i == k) continue;
    for (std::int64_t j = 0, bj = 0; j < p; ++j) {
      if (j == k) continue;
      block[bi * m + bj++] = C[i * p + j] - v[i] * w[j] - w[i] * v[j] + vw * v[i] * v[j];
    }
    ++bi;
  }
  for (std::int64_t i = 0; i < m; ++i)
    for (std::int64_t j = 0; j < i; ++j)
      block[i * m + j] = block[j * m + i] = (block[i * m + j] + block[j * m + i]) / 2;
  std::vector<double> values, vectors;
  if (!detail::Diagonaliser(block, values, vectors, m)) return false;
  lambda.assign(static_cast<std::size_t>(p * p), 0.0);
  for (std::int64_t i = 0; i < m; ++i)
    for (std::int64_t j = 0; j < m; ++j) lambda[i * p + j] = values[i * m + j];
  lambda[m * p + m] = values[(m - 1) * m + m - 1];
  phi.assign(static_cast<std::size_t>(p * p), 0.0);
  std::vector<double> u(static_cast<std::size_t>(p));
  for (std::int64_t a = 0; a < m; ++a) {
    // u = H · (the block's eigenvector with 0 at k).
    double vu = 0;
    for (std::int64_t j = 0, bj = 0; j < p; ++j) {
      u[j] = j == k ? 0.0 : vectors[bj++ * m + a];
      vu += v[j] * u[j];
    }
    vu /= h;
    for (std::int64_t j = 0; j < p; ++j) {
      u[j] -= vu * v[j];
      phi[j * p + a] = t.c[j] == 0 ? 0.0 : u[j] / std::sqrt(t.c[j] / t.total);
      if (a == m - 1) phi[j * p + m] = u[j];
    }
  }
  return true;
}

struct SResults {
  std::vector<double> f, g, qf, qg, cf, cg;
};

// Qualities and contributions of rows and columns from the coordinates, as
// both analyses define them.
template <class E>
void QualitiesAndContributions(const STable<E>& t, std::int64_t k,
                               const std::vector<double>& lambda, SResults& s) {
  const std::int64_t rows = t.Rows(), columns = t.Columns();
  s.qf.assign(static_cast<std::size_t>(rows * k), 0.0);
  s.qg.assign(static_cast<std::size_t>(columns * k), 0.0);
  s.cf.assign(static_cast<std::size_t>(t.nA * k), 0.0);
  s.cg.assign(static_cast<std::size_t>(t.pA * k), 0.0);
  // Column frequencies and their inverses once (0 for an empty column).
  std::vector<double> f(static_cast<std::size_t>(t.pA), 0.0), inverseF(f.size(), 0.0);
  for (std::int64_t j = 0; j < t.pA; ++j)
    if (t.c[j] > 0) f[j] = t.c[j] / t.total, inverseF[j] = 1 / f[j];
  // Plain deviations first. Each is within 2^-52 f(j) (or r / T), which
  // leaves a distance d² within 2^-51 / d of itself relative: below 2^-20
  // (a weak association, a profile near the average) the distance is taken
  // again through Residual.
  constexpr double kCancels = 0x1p-20;
  for (std::int64_t i = 0; i < rows; ++i) {
    if (!(t.r[i] > 0)) continue;
    const double inverseR = 1 / t.r[i];
    double d2 = 0;
    for (std::int64_t j = 0; j < t.pA; ++j) {
      const double dev = t.At(i, j) * inverseR - f[j];
      d2 += dev * dev * inverseF[j];
    }
    if (d2 < kCancels) {
      d2 = 0;
      for (std::int64_t j = 0; j < t.pA; ++j) {
        const double dev = t.Residual(i, j) * inverseR;
        d2 += dev * dev * inverseF[j];
      }
    }
    for (std::int64_t a = 0; a < k; ++a) {
      const double fa = s.f[i * k + a];
      if (d2 > 0) s.qf[i * k + a] = fa * fa / d2 * 100;
      if (i < t.nA && lambda[a] > 0)
        s.cf[i * k + a] = fa * fa / (lambda[a] * t.total) * t.r[i] * 100;
    }
  }
  std::vector<double> d2(static_cast<std::size_t>(columns), 0.0), inverseC(d2.size(), 0.0);
  for (std::int64_t j = 0; j < columns; ++j)
    if (t.c[j] > 0) inverseC[j] = 1 / t.c[j];
  for (std::int64_t i = 0; i < t.nA; ++i) {
    if (!(t.r[i] > 0)) continue;
    const double w = t.r[i] / t.total, inverseW = 1 / w;
    for (std::int64_t j = 0; j < columns; ++j) {
      const double dev = t.At(i, j) * inverseC[j] - w;
      d2[j] += dev * dev * inverseW;
    }
  }
  for (std::int64_t j = 0; j < columns; ++j) {
    if (!(t.c[j] > 0) || !(d2[j] < kCancels)) continue;
    d2[j] = 0;
    for (std::int64_t i = 0; i < t.nA; ++i) {
      if (!(t.r[i] > 0)) continue;
      const double dev = t.Residual(i, j) * inverseC[j];
      d2[j] += dev * dev * t.total / t.r[i];
    }
  }
  for (std::int64_t j = 0; j < columns; ++j) {
    if (!(t.c[j] > 0)) continue;
    for (std::int64_t a = 0; a < k; ++a) {
      const double ga = s.g[j * k + a];
      if (d2[j] > 0) s.qg[j * k + a] = ga * ga / d2[j] * 100;
      if (j < t.pA && lambda[a] > 0)
        s.cg[j * k + a] = ga * ga / (lambda[a] * t.total) * t.c[j] * 100;
    }
  }
}

// Column j's Σ over active rows of x(r, j) / c(j) · F(r, a), as Σ of
// (x(r, j) / c(j) - r(r) / T) · F(r, a): the active rows' coordinates add up
// to 0 with the row sums as weights, and without that term a weak
// association's columns would be the small difference of large sums.
template <class E>
double ColumnSum(const STable<E>& t, const SResults& s, std::int64_t k, std::int64_t j,
                 std::int64_t a) {
  double sum = 0;
  for (std::int64_t i = 0; i < t.nA; ++i) sum += t.Residual(i, j) * s.f[i * k + a];
  return sum / t.c[j];
}

// Supplementary columns: G(j, a) = Σ over active rows of x(r, j) · F(r, a)
// / (√λa · c(j)); 0 on an axis without a positive eigenvalue.
template <class E>
void SupplementaryColumns(const STable<E>& t, std::int64_t k, const std::vector<double>& lambda,
                          SResults& s) {
  for (std::int64_t j = t.pA; j < t.pA + t.pS; ++j) {
    if (t.c[j] == 0) continue;
    for (std::int64_t a = 0; a < k; ++a)
      if (const double root = detail::RootOrZero(lambda[a]); root > 0)
        s.g[j * k + a] = ColumnSum(t, s, k, j, a) / root;
  }
}

bool Publish(const SResults& s, HGLOBAL* rowCoordinates, HGLOBAL* columnCoordinates,
             HGLOBAL* rowQualities, HGLOBAL* columnQualities, HGLOBAL* rowContributions,
             HGLOBAL* columnContributions) {
  if (!rowCoordinates || !columnCoordinates || !rowQualities || !columnQualities ||
      !rowContributions || !columnContributions)
    return false;
  detail::COutputs out;
  out.Add(rowCoordinates, s.f);
  out.Add(columnCoordinates, s.g);
  out.Add(rowQualities, s.qf);
  out.Add(columnQualities, s.qg);
  out.Add(rowContributions, s.cf);
  out.Add(columnContributions, s.cg);
  return out.Publish();
}

bool Outputs3(HGLOBAL* a, HGLOBAL* b, HGLOBAL* c) { return a && b && c; }

}  // namespace

std::int16_t AFCTrouverValeurPropre(std::int16_t nA, std::int16_t nS, std::int16_t pA,
                                    std::int16_t pS, HGLOBAL table, HGLOBAL* matrix,
                                    HGLOBAL* vectors, HGLOBAL* values) {
  if (!Outputs3(matrix, vectors, values) || nA < 1 || nS < 0 || pA < 1 || pS < 0) return kFalse;
  detail::CLocked<double> x(table, (std::int64_t(nA) + nS) * (std::int64_t(pA) + pS));
  STable<double> t;
  if (!x || !Prepare(t, x.data(), nA, nS, pA, pS)) return kFalse;
  const std::int64_t p = pA;
  std::vector<double> S = ResidualProducts(t);
  std::vector<double> lambda, u;
  if (!detail::Diagonaliser(S, lambda, u, p)) return kFalse;
  detail::COutputs out;
  out.Add(matrix, S);
  out.Add(vectors, u);
  out.Add(values, lambda);
  return out.Publish() ? kTrue : kFalse;
}

std::int16_t AFCCalculerCoordonnees(std::int16_t nA, std::int16_t nS, std::int16_t pA,
                                    std::int16_t pS, std::int16_t k, HGLOBAL table, std::int32_t,
                                    HGLOBAL vectors, HGLOBAL values, HGLOBAL* rowCoordinates,
                                    HGLOBAL* columnCoordinates, HGLOBAL* rowQualities,
                                    HGLOBAL* columnQualities, HGLOBAL* rowContributions,
                                    HGLOBAL* columnContributions) {
  if (k < 1 || k > pA || nA < 1 || nS < 0 || pA < 1 || pS < 0) return kFalse;
  const std::int64_t p = pA;
  detail::CLocked<double> x(table, (std::int64_t(nA) + nS) * (std::int64_t(pA) + pS)),
      u(vectors, p * p), e(values, p * p);
  STable<double> t;
  if (!x || !u || !e || !detail::AllFinite(u.data(), p * p) ||
      !Prepare(t, x.data(), nA, nS, pA, pS))
    return kFalse;
  std::vector<double> lambda(static_cast<std::size_t>(k));
  for (std::int64_t a = 0; a < k; ++a) lambda[a] = e[a * (p + 1)];
  SResults s;
  s.f.assign(static_cast<std::size_t>(t.Rows() * k), 0.0);
  s.g.assign(static_cast<std::size_t>(t.Columns() * k), 0.0);
  for (std::int64_t i = 0; i < t.Rows(); ++i) {
    if (!(t.r[i] > 0)) continue;
    for (std::int64_t j = 0; j < p; ++j) {
      if (t.c[j] == 0) continue;
      const double f = t.c[j] / t.total, w = t.Residual(i, j) / t.r[i] / std::sqrt(f);
      for (std::int64_t a = 0; a < k; ++a) s.f[i * k + a] += w * u[j * p + a];
    }
  }
  for (std::int64_t j = 0; j < p; ++j) {
    if (!(t.c[j] > 0)) continue;
    for (std::int64_t a = 0; a < k; ++a) {
      const double root = detail::RootOrZero(lambda[a]);
      if (root == 0) continue;
      s.g[j * k + a] = ColumnSum(t, s, k, j, a) / root;
    }
  }
  SupplementaryColumns(t, k, lambda, s);
  QualitiesAndContributions(t, k, lambda, s);
  return Publish(s, rowCoordinates, columnCoordinates, rowQualities, columnQualities,
                 rowContributions, columnContributions)
             ? kTrue
             : kFalse;
}

std::int16_t AFCDTrouverValeurPropre(std::int32_t nA, std::int32_t nS, std::int16_t pA,
                                     std::int16_t pS, HGLOBAL table, HGLOBAL* matrix, HGLOBAL* phi,
                                     HGLOBAL* values) {
  if (!Outputs3(matrix, phi, values) || nA < 1 || nS < 0 || pA < 1 || pS < 0) return kFalse;
  detail::CLocked<std::int16_t> x(table, (std::int64_t(nA) + nS) * (std::int64_t(pA) + pS));
  STable<std::int16_t> t;
  if (!x || !Prepare(t, x.data(), nA, nS, pA, pS)) return kFalse;
  const std::int64_t p = pA;
  std::vector<double> S, lambda, u, phiValues;
  if (p == 1) {
    S = ProfileProducts(t);
    if (t.c[0] != 0) S[0] /= t.c[0];
    if (!detail::Diagonaliser(S, lambda, u, p)) return kFalse;
    phiValues = u;
  } else {
    SCentredProducts products = CompensatedProducts(t);
    S = std::move(products.uncentred);
    if (!TrivialAxisRemoved(t, products.centred, lambda, phiValues)) return kFalse;
  }
  detail::COutputs out;
  out.Add(matrix, S);
  out.Add(phi, phiValues);
  out.Add(values, lambda);
  return out.Publish() ? kTrue : kFalse;
}

std::int16_t AFCDCalculerCoordonnees(std::int32_t nA, std::int32_t nS, std::int16_t pA,
                                     std::int16_t pS, std::int16_t k, HGLOBAL table, HGLOBAL phi,
                                     HGLOBAL values, HGLOBAL* rowCoordinates,
                                     HGLOBAL* columnCoordinates, HGLOBAL* rowQualities,
                                     HGLOBAL* columnQualities, HGLOBAL* rowContributions,
                                     HGLOBAL* columnContributions) {
  if (k < 1 || k > pA - 1 || nA < 1 || nS < 0 || pA < 1 || pS < 0) return kFalse;
  const std::int64_t p = pA;
  detail::CLocked<std::int16_t> x(table, (std::int64_t(nA) + nS) * (std::int64_t(pA) + pS));
  detail::CLocked<double> ph(phi, p * p), e(values, p * p);
  STable<std::int16_t> t;
  if (!x || !ph || !e || !detail::AllFinite(ph.data(), p * p) ||
      !Prepare(t, x.data(), nA, nS, pA, pS))
    return kFalse;
  std::vector<double> lambda(static_cast<std::size_t>(k));
  for (std::int64_t a = 0; a < k; ++a) lambda[a] = e[a * (p + 1)];
  SResults s;
  s.f.assign(static_cast<std::size_t>(t.Rows() * k), 0.0);
  s.g.assign(static_cast<std::size_t>(t.Columns() * k), 0.0);
  for (std::int64_t i = 0; i < t.Rows(); ++i) {
    if (t.r[i] == 0) continue;
    for (std::int64_t j = 0; j < p; ++j)
      if (const double v = t.At(i, j); v != 0)
        for (std::int64_t a = 0; a < k; ++a) s.f[i * k + a] += v / t.r[i] * ph[j * p + a];
  }
  for (std::int64_t j = 0; j < p; ++j)
    for (std::int64_t a = 0; a < k; ++a)
      s.g[j * k + a] = detail::RootOrZero(lambda[a]) * ph[j * p + a];
  SupplementaryColumns(t, k, lambda, s);
  QualitiesAndContributions(t, k, lambda, s);
  return Publish(s, rowCoordinates, columnCoordinates, rowQualities, columnQualities,
                 rowContributions, columnContributions)
             ? kTrue
             : kFalse;
}

}  // namespace stx
