/*
 * Runs a normed principal component analysis in three calls that pass their results on through
 * memory blocks. The first selects and fills the rows, the second standardises that table in place
 * and diagonalises its correlations, and the third projects the standardised rows onto the leading
 * eigenvectors. The third therefore needs the table as the second left it, with the same counts.
 * Active rows and columns come first throughout, and a position below nA or pA is what marks them
 * as active. Results are built in local vectors and handed over together at the end.
 */
#include "stats/Acp.h"

#include <cmath>
#include <vector>

#include "stats/MatrixCore.h"
#include "stats/detail/Blocks.h"
#include "stats/detail/Eigen.h"

namespace stx {

using detail::kFalse;
using detail::kTrue;

namespace {

bool IsMarker(double x) { return x == kManquant || x == kManquant2; }

}  // namespace

// Splits the rows by status, takes the column means, then filters and fills. With active values 2,
// marker and 4 in a column, the mean is 3 and a marker that does not drop its row becomes 3.
std::int16_t ACPConstruireMatrice(HGLOBAL raw, std::int32_t n, std::int16_t p, HGLOBAL status,
                                  std::int16_t dropMissing, std::int16_t dropMissing2,
                                  HGLOBAL* prepared, HGLOBAL* rowNumbers, std::int32_t* nA,
                                  std::int32_t* nS) {
  if (n < 0 || p < 1 || !prepared || !rowNumbers || !nA || !nS) return kFalse;
  detail::CLocked<double> x(raw, std::int64_t(n) * p);
  detail::CLocked<std::int16_t> st(status, n);
  if (!x || !st) return kFalse;
  std::vector<std::int32_t> active, supplementary;
  for (std::int32_t r = 0; r < n; ++r) {
    // Rows of another status are left out before the finite check, so their contents cannot make
    // the call fail.
    if (st[r] != 0 && st[r] != 1) continue;
    if (!detail::AllFinite(x.data() + std::int64_t(r) * p, p)) return kFalse;
    (st[r] == 0 ? active : supplementary).push_back(r);
  }
  std::vector<double> mean(static_cast<std::size_t>(p), 0.0);
  for (std::int16_t j = 0; j < p; ++j) {
    double sum = 0;
    std::int64_t count = 0;
    // Means are taken before rows are dropped, so a row later dropped for one column still
    // contributes its valid values in the others.
    for (std::int32_t r : active) {
      const double v = x[std::int64_t(r) * p + j];
      if (IsMarker(v)) continue;
      sum += v;
      ++count;
    }
    // This also catches a table without active rows.
    if (count == 0) return kFalse;
    mean[j] = sum / static_cast<double>(count);
  }
  const std::size_t rows = active.size() + supplementary.size();
  // Sized for every candidate row. Dropped rows leave unused zero rows at the end, so readers must
  // rely on nA and nS, not on the block's size.
  std::vector<double> table(rows * static_cast<std::size_t>(p), 0.0);
  std::vector<std::int32_t> numbers(rows, 0);
  std::size_t kept = 0;
  std::int32_t keptActive = 0;
  // The whole row is checked before anything is written, so a rejected row leaves no trace and
  // kept does not move.
  auto keep = [&](std::int32_t r) {
    const double* row = x.data() + std::int64_t(r) * p;
    for (std::int16_t j = 0; j < p; ++j)
      if ((row[j] == kManquant && dropMissing) || (row[j] == kManquant2 && dropMissing2))
        return false;
    for (std::int16_t j = 0; j < p; ++j) table[kept * p + j] = IsMarker(row[j]) ? mean[j] : row[j];
    numbers[kept++] = r;
    return true;
  };
  // Active rows must be kept first: the later calls take the first nA rows as the active ones.
  for (std::int32_t r : active) keptActive += keep(r) ? 1 : 0;
  for (std::int32_t r : supplementary) keep(r);
  if (keptActive < 3) return kFalse;
  detail::COutputs out;
  out.Add(prepared, table);
  out.Add(rowNumbers, numbers);
  if (!out.Publish()) return kFalse;
  *nA = keptActive;
  *nS = static_cast<std::int32_t>(kept) - keptActive;
  return kTrue;
}

std::int16_t ACPTrouverValeurPropre(std::int16_t pA, std::int16_t pS, std::int32_t nA,
                                    std::int32_t nS, HGLOBAL table, HGLOBAL* correlations,
                                    HGLOBAL* vectors, HGLOBAL* values, HGLOBAL* means) {
  if (pA < 1 || pS < 0 || nA < 1 || nS < 0 || !correlations || !vectors || !values || !means)
    return kFalse;
  // The sizes are 64-bit because the product can pass 32 bits: 100000 rows of 30000 columns are
  // 3000000000 values.
  const std::int64_t c = std::int64_t(pA) + pS, rows = std::int64_t(nA) + nS;
  detail::CLocked<double> z(table, rows * c);
  if (!z || !detail::AllFinite(z.data(), rows * c)) return kFalse;
  // Standardising overwrites the caller's block, so this copy is what a failure puts back.
  std::vector<double> original(z.data(), z.data() + rows * c);
  std::vector<double> mean(static_cast<std::size_t>(c)), sd(static_cast<std::size_t>(c));
  core::Standardise(z.data(), nA, nS, c, mean.data(), sd.data());
  std::vector<double> r(static_cast<std::size_t>(pA) * pA, 0.0);
  for (std::int64_t row = 0; row < nA; ++row) {
    const double* v = z.data() + row * c;
    for (std::int64_t i = 0; i < pA; ++i) {
      // Dividing by nA makes the sum an average of products, which on standardised columns is the
      // correlation. Active rows (1, 1) and (-1, -1) give 1/2 + 1/2 = 1.
      const double zi = v[i] / nA;
      double* out = r.data() + i * pA;
      // Only the lower triangle is summed; the loop below mirrors it.
      for (std::int64_t j = 0; j <= i; ++j) out[j] += zi * v[j];
    }
  }
  for (std::int64_t i = 0; i < pA; ++i)
    for (std::int64_t j = 0; j < i; ++j) r[j * pA + i] = r[i * pA + j];
  std::vector<double> lambda, u;
  detail::COutputs out;
  if (detail::Diagonaliser(r, lambda, u, pA)) {
    out.Add(correlations, r);
    out.Add(vectors, u);
    out.Add(values, lambda);
    out.Add(means, mean);
    if (out.Publish()) return kTrue;
  }
  // Reached when either the diagonalisation or the handing over of the blocks fails.
  std::copy(original.begin(), original.end(), z.data());
  return kFalse;
}

std::int16_t ACPCalculerCoordonnees(std::int16_t pA, std::int16_t pS, std::int32_t nA,
                                    std::int32_t nS, std::int16_t k, HGLOBAL table, std::int32_t,
                                    HGLOBAL vectors, HGLOBAL values, HGLOBAL* rowCoordinates,
                                    HGLOBAL* rowQualities, HGLOBAL* rowContributions,
                                    HGLOBAL* variableCoordinates) {
  if (pA < 1 || pS < 0 || nA < 1 || nS < 0 || k < 1 || k > pA || !rowCoordinates || !rowQualities ||
      !rowContributions || !variableCoordinates)
    return kFalse;
  const std::int64_t c = std::int64_t(pA) + pS, rows = std::int64_t(nA) + nS;
  detail::CLocked<double> z(table, rows * c), u(vectors, std::int64_t(pA) * pA),
      e(values, std::int64_t(pA) * pA);
  if (!z || !u || !e || !detail::AllFinite(z.data(), rows * c) ||
      !detail::AllFinite(u.data(), std::int64_t(pA) * pA))
    return kFalse;
  std::vector<double> lambda(static_cast<std::size_t>(k)), root(static_cast<std::size_t>(k));
  for (std::int64_t a = 0; a < k; ++a) {
    // Eigenvalues lie on the diagonal of a pA x pA block: for pA = 3 they are at 0, 4 and 8.
    lambda[a] = e[a * (pA + 1)];
    root[a] = detail::RootOrZero(lambda[a]);
  }
  std::vector<double> f(static_cast<std::size_t>(rows * k), 0.0), q(f.size(), 0.0),
      ctr(static_cast<std::size_t>(std::int64_t(nA) * k), 0.0),
      g(static_cast<std::size_t>(c * k), 0.0);
  for (std::int64_t r = 0; r < rows; ++r) {
    const double* v = z.data() + r * c;
    double d2 = 0;
    // The squared distance to the centre uses the active columns only, as the axes do.
    for (std::int64_t j = 0; j < pA; ++j) d2 += v[j] * v[j];
    for (std::int64_t a = 0; a < k; ++a) {
      double s = 0;
      for (std::int64_t j = 0; j < pA; ++j) s += v[j] * u[j * pA + a];
      f[r * k + a] = s;
      // Share of the row's squared distance that the axis carries, in percent: a row (3, 4) with
      // coordinate 3 gives 9 / 25 * 100 = 36. A row at the centre keeps 0.
      if (d2 > 0) q[r * k + a] = s * s / d2 * 100;
      // Share of the axis's variance due to this row: with nA = 4, eigenvalue 2 and coordinate 2,
      // it is 4 / 8 * 100 = 50.
      if (r < nA && lambda[a] > 0) ctr[r * k + a] = s * s / (nA * lambda[a]) * 100;
    }
  }
  for (std::int64_t j = 0; j < pA; ++j)
    for (std::int64_t a = 0; a < k; ++a) g[j * k + a] = root[a] * u[j * pA + a];
  for (std::int64_t j = pA; j < c; ++j)
    for (std::int64_t a = 0; a < k; ++a) {
      // Skipping leaves the coordinate at 0 and avoids dividing by a zero root.
      if (root[a] == 0) continue;
      double s = 0;
      // A supplementary column has no eigenvector entry, so its coordinate is its correlation with
      // the axis, computed from the active rows' coordinates. This needs f to be filled first.
      for (std::int64_t r = 0; r < nA; ++r) s += z[r * c + j] * f[r * k + a];
      g[j * k + a] = s / (root[a] * nA);
    }
  detail::COutputs out;
  out.Add(rowCoordinates, f);
  out.Add(rowQualities, q);
  out.Add(rowContributions, ctr);
  out.Add(variableCoordinates, g);
  return out.Publish() ? kTrue : kFalse;
}

}  // namespace stx
