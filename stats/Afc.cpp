#include "stats/Afc.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "stats/MatrixCore.h"
#include "stats/detail/Blocks.h"
#include "stats/detail/Eigen.h"

namespace stx {

using detail::kFalse;
using detail::kTrue;

namespace {

// A table with its sizes and margins, whatever its element type.
template <class E>
struct STable {
  const E* x = nullptr;
  std::int64_t nA = 0, nS = 0, pA = 0, pS = 0;
  std::vector<double> r, c;
  double total = 0;

  std::int64_t Rows() const { return nA + nS; }
  std::int64_t Columns() const { return pA + pS; }
  double At(std::int64_t i, std::int64_t j) const {
    return static_cast<double>(x[i * Columns() + j]);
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
  for (std::int64_t i = 0; i < rows; ++i) {
    if (!(t.r[i] > 0)) continue;
    double d2 = 0;
    const double inverseR = 1 / t.r[i];
    for (std::int64_t j = 0; j < t.pA; ++j) {
      const double dev = t.At(i, j) * inverseR - f[j];
      d2 += dev * dev * inverseF[j];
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
    if (!(t.c[j] > 0)) continue;
    for (std::int64_t a = 0; a < k; ++a) {
      const double ga = s.g[j * k + a];
      if (d2[j] > 0) s.qg[j * k + a] = ga * ga / d2[j] * 100;
      if (j < t.pA && lambda[a] > 0)
        s.cg[j * k + a] = ga * ga / (lambda[a] * t.total) * t.c[j] * 100;
    }
  }
}

// Supplementary columns: G(j, a) = Σ over active rows of x(r, j) · F(r, a)
// / (√λa · c(j)); 0 on an axis without a positive eigenvalue.
template <class E>
void SupplementaryColumns(const STable<E>& t, std::int64_t k, const std::vector<double>& lambda,
                          SResults& s) {
  std::vector<double> sums(static_cast<std::size_t>(t.pS * k), 0.0);
  for (std::int64_t i = 0; i < t.nA; ++i)
    for (std::int64_t j = 0; j < t.pS; ++j)
      if (const double v = t.At(i, t.pA + j); v != 0)
        for (std::int64_t a = 0; a < k; ++a) sums[j * k + a] += v * s.f[i * k + a];
  for (std::int64_t j = 0; j < t.pS; ++j) {
    const double cj = t.c[t.pA + j];
    if (cj == 0) continue;
    for (std::int64_t a = 0; a < k; ++a)
      if (const double root = detail::RootOrZero(lambda[a]); root > 0)
        s.g[(t.pA + j) * k + a] = sums[j * k + a] / (root * cj);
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
  std::vector<double> S = ProfileProducts(t);
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t j = 0; j < p; ++j) {
      const double root = std::sqrt(t.c[i] * t.c[j]);
      S[i * p + j] = t.c[i] != 0 && t.c[j] != 0 ? S[i * p + j] / root - root / t.total : 0.0;
    }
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
      const double f = t.c[j] / t.total, w = (t.At(i, j) / t.r[i] - f) / std::sqrt(f);
      for (std::int64_t a = 0; a < k; ++a) s.f[i * k + a] += w * u[j * p + a];
    }
  }
  for (std::int64_t j = 0; j < p; ++j) {
    if (!(t.c[j] > 0)) continue;
    for (std::int64_t a = 0; a < k; ++a) {
      const double root = detail::RootOrZero(lambda[a]);
      if (root == 0) continue;
      double sum = 0;
      for (std::int64_t i = 0; i < t.nA; ++i) sum += t.At(i, j) / t.c[j] * s.f[i * k + a];
      s.g[j * k + a] = sum / root;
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
  std::vector<double> S = ProfileProducts(t);
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t j = 0; j < p; ++j)
      if (const double root = std::sqrt(t.c[i] * t.c[j]); root != 0) S[i * p + j] /= root;
  std::vector<double> lambda, u;
  if (!detail::Diagonaliser(S, lambda, u, p)) return kFalse;
  // The trivial axis (eigenvalue 1, first) goes: the others move up one
  // place, their eigenvectors as standard coordinates.
  std::vector<double> phiValues = u;
  for (std::int64_t i = 1; i < p; ++i) {
    lambda[(i - 1) * (p + 1)] = lambda[i * (p + 1)];
    for (std::int64_t j = 0; j < p; ++j)
      phiValues[j * p + i - 1] = t.c[j] == 0 ? 0.0 : u[j * p + i] / std::sqrt(t.c[j] / t.total);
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
