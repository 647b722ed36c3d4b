/*
 * Tallies individuals' weights over the responses they give, for one question or for two crossed.
 * Both tallies lock their blocks, filter each individual's row through CountedCodes and accumulate
 * in local vectors. The caller's results are written only after the last individual, so an early
 * return leaves them as they were.
 */
#include "stats/Counts.h"

#include <vector>

#include "stats/detail/Blocks.h"

namespace stx {

namespace {

// The slots of one individual that count: codes inside 0 to R - 1 whose flag
// is 0.
void CountedCodes(const std::int16_t* row, std::int16_t m, std::int16_t R,
                  std::span<const std::int16_t> excluded, std::vector<std::int16_t>& out) {
  out.clear();
  for (std::int16_t s = 0; s < m; ++s) {
    const std::int16_t c = row[s];
    // The range test must come before excluded[c], which -2 or a code of R or more would index
    // outside the flags. Repeated codes are kept.
    if (c >= 0 && c < R && excluded[c] == 0) out.push_back(c);
  }
}

}  // namespace

void STXTriPlat(HGLOBAL weights, HGLOBAL codes, std::int32_t n, std::int16_t R,
                std::span<const std::int16_t> excluded, std::int16_t m, double* total,
                std::span<double> counts) {
  if (n < 0 || R < 0 || m < 0 || !total || excluded.size() < static_cast<std::size_t>(R) ||
      counts.size() < static_cast<std::size_t>(R))
    return;
  detail::CLocked<double> w(weights, n);
  detail::CLocked<std::int16_t> x(codes, std::int64_t(n) * m);
  if (!w || !x) return;
  std::vector<double> sums(static_cast<std::size_t>(R), 0.0);
  std::vector<std::int16_t> counted;
  double all = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    CountedCodes(x.data() + std::int64_t(i) * m, m, R, excluded, counted);
    // With weight 2 and slots 1, 1, -2, sums[1] gains 4 but the total gains 2, so the counts can
    // add up to more than the total.
    for (std::int16_t c : counted) sums[c] += w[i];
    if (!counted.empty()) all += w[i];
  }
  *total = all;
  for (std::int16_t c = 0; c < R; ++c) counts[c] = sums[c];
}

void STXTcModaliteModalite(HGLOBAL weights, std::int32_t n, HGLOBAL codesA, std::int16_t RA,
                           std::span<const std::int16_t> excludedA, std::int16_t mA, HGLOBAL codesB,
                           std::int16_t RB, std::span<const std::int16_t> excludedB,
                           std::int16_t mB, double* total, std::span<double> table) {
  if (n < 0 || RA < 0 || RB < 0 || mA < 0 || mB < 0 || !total ||
      excludedA.size() < static_cast<std::size_t>(RA) ||
      excludedB.size() < static_cast<std::size_t>(RB) ||
      table.size() < static_cast<std::size_t>(RA + 1) * static_cast<std::size_t>(RB + 1))
    return;
  detail::CLocked<double> w(weights, n);
  detail::CLocked<std::int16_t> a(codesA, std::int64_t(n) * mA), b(codesB, std::int64_t(n) * mB);
  if (!w || !a || !b) return;
  const std::size_t columns = static_cast<std::size_t>(RB) + 1;
  std::vector<double> cells(static_cast<std::size_t>(RA + 1) * columns, 0.0);
  std::vector<std::int16_t> inA, inB;
  double all = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    CountedCodes(a.data() + std::int64_t(i) * mA, mA, RA, excludedA, inA);
    CountedCodes(b.data() + std::int64_t(i) * mB, mB, RB, excludedB, inB);
    // An individual needs a counted slot in both questions; otherwise it enters neither the
    // margins nor the total.
    if (inA.empty() || inB.empty()) continue;
    for (std::int16_t ca : inA)
      for (std::int16_t cb : inB) cells[ca * columns + cb] += w[i];
    all += w[i];
    // Margins gain the weight per slot of their own question, not per pair: with A giving 0 and 1
    // and B giving 2, column 2 gains w in two cells but only once in its margin.
    for (std::int16_t ca : inA) cells[ca * columns + RB] += w[i];
    for (std::int16_t cb : inB) cells[RA * columns + cb] += w[i];
  }
  cells[RA * columns + RB] = all;
  *total = all;
  for (std::size_t k = 0; k < cells.size(); ++k) table[k] = cells[k];
}

}  // namespace stx
