/*
 * Finds the axes that best separate groups of rows, then places variables and rows on them. The
 * first function standardises the table, builds the total matrix T and between-group matrix B, and
 * diagonalises T^(-1/2) · B · T^(-1/2), which is symmetric and shares its eigenvalues with T⁻¹ ·
 * B. The second takes the blocks this produced, together with the table as standardised by the
 * first, so the calls go in that order. It turns the eigenvectors U into coefficients A = W · U,
 * then derives correlations, scores and qualities from them.
 */
#include "stats/Afd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/MatrixCore.h"
#include "stats/detail/Blocks.h"
#include "stats/detail/Eigen.h"

namespace stx {

using detail::kFalse;
using detail::kTrue;

namespace {

constexpr double kSingular = 1e-12;

// C = A · B for p x p matrices.
std::vector<double> Product(const std::vector<double>& a, const std::vector<double>& b,
                            std::int64_t p) {
  std::vector<double> c(static_cast<std::size_t>(p * p), 0.0);
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t l = 0; l < p; ++l) {
      const double x = a[i * p + l];
      for (std::int64_t j = 0; j < p; ++j) c[i * p + j] += x * b[l * p + j];
    }
  return c;
}

// V · diag(f(λ)) · Vᵀ.
template <class F>
std::vector<double> Spectral(const std::vector<double>& values, const std::vector<double>& vectors,
                             std::int64_t p, F f) {
  std::vector<double> m(static_cast<std::size_t>(p * p), 0.0);
  for (std::int64_t a = 0; a < p; ++a) {
    const double s = f(values[a * (p + 1)]);
    for (std::int64_t i = 0; i < p; ++i)
      for (std::int64_t j = 0; j < p; ++j)
        m[i * p + j] += vectors[i * p + a] * s * vectors[j * p + a];
  }
  return m;
}

}  // namespace

std::int16_t AFDTrouverValeurPropre(std::int16_t p, std::int32_t nA, std::int32_t nS,
                                    std::int16_t G, HGLOBAL groups, HGLOBAL table,
                                    HGLOBAL* meansAndDeviations, HGLOBAL* groupTable,
                                    HGLOBAL* means, HGLOBAL* w, HGLOBAL* t, HGLOBAL* b,
                                    HGLOBAL* tInverse, HGLOBAL* values, HGLOBAL* vectors) {
  if (p < 1 || nA < 1 || nS < 0 || G < 1 || !meansAndDeviations || !groupTable || !means || !w ||
      !t || !b || !tInverse || !values || !vectors)
    return kFalse;
  // Widened before adding, so that two large 32-bit counts cannot overflow.
  const std::int64_t rows = std::int64_t(nA) + nS;
  detail::CLocked<double> z(table, rows * p);
  // Codes are needed for the nA active rows only; supplementary rows take no part in T or B.
  detail::CLocked<std::int16_t> code(groups, nA);
  if (!z || !code || !detail::AllFinite(z.data(), rows * p)) return kFalse;
  std::vector<double> mean(static_cast<std::size_t>(p)), sd(static_cast<std::size_t>(p));
  core::Standardise(z.data(), nA, nS, p, mean.data(), sd.data());
  std::vector<double> pairs(static_cast<std::size_t>(p) * 2);
  for (std::int64_t j = 0; j < p; ++j) pairs[j * 2] = mean[j], pairs[j * 2 + 1] = sd[j];
  // Group counts and standardised means.
  std::vector<double> count(static_cast<std::size_t>(G), 0.0),
      gm(static_cast<std::size_t>(G) * p, 0.0);
  for (std::int64_t r = 0; r < nA; ++r) {
    const std::int16_t g = code[r];
    // A row skipped here still counts in T, which runs over all nA rows, but adds nothing to B.
    if (g < 0 || g >= G) continue;
    count[g] += 1;
    for (std::int64_t j = 0; j < p; ++j) gm[g * p + j] += z[r * p + j];
  }
  std::vector<double> groupMeans(static_cast<std::size_t>(p + 1) * G);
  for (std::int64_t g = 0; g < G; ++g) {
    for (std::int64_t j = 0; j < p; ++j) {
      if (count[g] > 0) gm[g * p + j] /= count[g];
      // Back to original units, one line per variable and one column per group, with the counts as
      // line p. A standardised mean of 0.5 with deviation 4 and mean 10 gives 12. An empty group
      // keeps 0 and so shows the overall mean.
      groupMeans[j * G + g] = gm[g * p + j] * sd[j] + mean[j];
    }
    groupMeans[p * G + g] = count[g];
  }
  std::vector<double> T(static_cast<std::size_t>(p * p), 0.0), B(T.size(), 0.0);
  for (std::int64_t r = 0; r < nA; ++r)
    for (std::int64_t i = 0; i < p; ++i)
      for (std::int64_t j = 0; j <= i; ++j) T[i * p + j] += z[r * p + i] * z[r * p + j] / nA;
  for (std::int64_t g = 0; g < G; ++g)
    for (std::int64_t i = 0; i < p; ++i)
      for (std::int64_t j = 0; j <= i; ++j)
        B[i * p + j] += count[g] * gm[g * p + i] * gm[g * p + j] / nA;
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t j = 0; j < i; ++j) T[j * p + i] = T[i * p + j], B[j * p + i] = B[i * p + j];
  std::vector<double> lt, vt;
  if (!detail::Diagonaliser(T, lt, vt, p)) return kFalse;
  // T is a correlation matrix: a tiny eigenvalue is a dependence between
  // variables that only rounding hides, and its inverse would be nonsense.
  if (!(lt[(p - 1) * (p + 1)] > kSingular * lt[0])) return kFalse;
  std::vector<double> inverse = Spectral(lt, vt, p, [](double l) { return 1 / l; });
  std::vector<double> root = Spectral(lt, vt, p, [](double l) { return 1 / std::sqrt(l); });
  std::vector<double> M = Product(Product(root, B, p), root, p);
  // Rounding in the two products can leave M slightly asymmetric; averaging each pair restores
  // exact symmetry before it is diagonalised.
  for (std::int64_t i = 0; i < p; ++i)
    for (std::int64_t j = 0; j < i; ++j)
      M[i * p + j] = M[j * p + i] = (M[i * p + j] + M[j * p + i]) / 2;
  std::vector<double> lambda, u;
  if (!detail::Diagonaliser(M, lambda, u, p)) return kFalse;
  detail::COutputs out;
  out.Add(meansAndDeviations, pairs);
  out.Add(groupTable, groupMeans);
  out.Add(means, mean);
  out.Add(w, root);
  out.Add(t, T);
  out.Add(b, B);
  out.Add(tInverse, inverse);
  out.Add(values, lambda);
  out.Add(vectors, u);
  return out.Publish() ? kTrue : kFalse;
}

std::int16_t AFDCalculerCoordonnees(std::int16_t p, std::int32_t nA, std::int32_t nS, std::int32_t,
                                    std::int16_t k, HGLOBAL table, HGLOBAL handedOver, HGLOBAL w,
                                    HGLOBAL t, HGLOBAL b, HGLOBAL tInverse, HGLOBAL values,
                                    HGLOBAL vectors, HGLOBAL* correlations,
                                    HGLOBAL* groupCorrelations, HGLOBAL* scores,
                                    HGLOBAL* qualities) {
  // The caller handed these blocks over: they go whatever the result.
  struct SHandedOver {
    std::vector<HGLOBAL> blocks;
    ~SHandedOver() {
      for (HGLOBAL h : blocks) platform::memory::GlobalFree(h);
    }
  } handed;
  // Collected before any check, so early returns free them too. A handle passed twice is kept
  // once, which avoids a double free.
  for (HGLOBAL h : {handedOver, w, tInverse})
    if (h && std::find(handed.blocks.begin(), handed.blocks.end(), h) == handed.blocks.end())
      handed.blocks.push_back(h);
  if (p < 1 || nA < 1 || nS < 0 || k < 1 || k > p || !correlations || !groupCorrelations ||
      !scores || !qualities)
    return kFalse;
  const std::int64_t rows = std::int64_t(nA) + nS, pp = std::int64_t(p) * p;
  std::vector<double> W, T, B, Ti, E;
  {
    // Copying inside this scope ends the locks on w and tInverse before they are freed on return.
    detail::CLocked<double> lw(w, pp), lt(t, pp), lb(b, pp), li(tInverse, pp), le(values, pp);
    if (!lw || !lt || !lb || !li || !le) return kFalse;
    W.assign(lw.data(), lw.data() + pp), T.assign(lt.data(), lt.data() + pp),
        B.assign(lb.data(), lb.data() + pp);
    Ti.assign(li.data(), li.data() + pp), E.assign(le.data(), le.data() + pp);
  }
  for (const auto* m : {&W, &T, &B, &Ti, &E})
    if (!detail::AllFinite(m->data(), pp)) return kFalse;
  detail::CLocked<double> z(table, rows * p), u(vectors, pp);
  if (!z || !u || !detail::AllFinite(z.data(), rows * p) || !detail::AllFinite(u.data(), pp))
    return kFalse;
  // Aᵀ · T · A is the identity and Aᵀ · B · A is the diagonal of eigenvalues, so scores have unit
  // variance on the active rows. The correlation divisors below follow from this.
  std::vector<double> A = Product(W, std::vector<double>(u.data(), u.data() + pp), p);
  std::vector<double> TA = Product(T, A, p), BA = Product(B, A, p);
  std::vector<double> r(static_cast<std::size_t>(p * k), 0.0), rb(r.size(), 0.0);
  for (std::int64_t j = 0; j < p; ++j)
    for (std::int64_t a = 0; a < k; ++a) {
      // A divisor that is not positive, as on an axis with a zero eigenvalue, leaves the
      // correlation at 0.
      const double tj = T[j * p + j], bl = B[j * p + j] * E[a * (p + 1)];
      if (tj > 0) r[j * k + a] = TA[j * p + a] / std::sqrt(tj);
      if (bl > 0) rb[j * k + a] = BA[j * p + a] / std::sqrt(bl);
    }
  std::vector<double> s(static_cast<std::size_t>(rows * k), 0.0), q(s.size(), 0.0);
  for (std::int64_t row = 0; row < rows; ++row) {
    const double* v = z.data() + row * p;
    // Squared distance of the row from the centre, v · T⁻¹ · vᵀ. It equals the sum of the squared
    // scores over all p axes.
    double d2 = 0;
    for (std::int64_t i = 0; i < p; ++i) {
      double x = 0;
      for (std::int64_t j = 0; j < p; ++j) x += Ti[i * p + j] * v[j];
      d2 += v[i] * x;
    }
    // A row exactly at the centre keeps zero scores and qualities instead of dividing 0 by 0.
    if (d2 == 0) continue;
    for (std::int64_t a = 0; a < k; ++a) {
      double score = 0;
      for (std::int64_t j = 0; j < p; ++j) score += v[j] * A[j * p + a];
      s[row * k + a] = score;
      // Percentage of the distance carried by this axis: a score of 1 with d2 = 4 gives 25. Over
      // all p axes a row totals 100, less when k < p leaves some out.
      q[row * k + a] = score * score / d2 * 100;
    }
  }
  detail::COutputs out;
  out.Add(correlations, r);
  out.Add(groupCorrelations, rb);
  out.Add(scores, s);
  out.Add(qualities, q);
  if (!out.Publish()) return kFalse;
  // Written last, so a failure leaves U intact. After success the block holds A, and passing it in
  // again as U would apply W twice.
  std::copy(A.begin(), A.end(), u.data());
  return kTrue;
}

}  // namespace stx
