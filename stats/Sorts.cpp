#include "stats/Sorts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/detail/Blocks.h"

namespace stx {

namespace {

// A not-a-number pivot sends everything after it to the greater side, and a
// not-a-number element always goes there, so the scheme's output is a chain
// of stages: stage i holds the keys that the i-th not-a-number key's
// predecessors (their running maximum) capture, sorted, and that key follows
// them. A key after j not-a-numbers belongs to the first stage i < j whose
// running maximum is not below it, else to stage j.
struct SItem {
  std::int64_t stage;
  double key;
  std::int64_t index;
};

// Whether the stage's two zeros are left alone as a pair (the scheme's
// two-element rule, which never rewrites them). That happens when every other
// key of the stage was split off before the first zero was a pivot: each key
// after that zero has an earlier key of the stage between it and 0
// inclusive. A first zero that heads the greater side of the stage's running
// maxima shares its part with the not-a-number key that closes the stage.
bool ZerosLeftAsPair(const std::int64_t* members, std::int64_t count, std::int64_t first,
                     bool closedByNan, std::int64_t closingNan, const double* keys) {
  double hi = 0, lo = 0;
  bool haveHi = false, haveLo = false, allBelowBefore = true;
  std::int64_t m = 0;
  // Earlier keys of the stage: the smallest positive and largest negative.
  for (; m < count && members[m] < first; ++m) {
    const double x = keys[members[m]];
    if (x > 0) {
      if (!haveHi || x < hi) hi = x;
      haveHi = true;
      allBelowBefore = false;
    } else if (x < 0) {
      if (!haveLo || x > lo) lo = x;
      haveLo = true;
    }
  }
  if (closedByNan && first < closingNan && allBelowBefore) return false;
  for (++m; m < count; ++m) {
    const double x = keys[members[m]];
    if (x > 0 && !(haveHi && hi <= x)) return false;
    if (x < 0 && !(haveLo && lo >= x)) return false;
  }
  return true;
}

}  // namespace

void SortKeysAndWeights(double* keys, double* weights, std::int64_t n) {
  if (n < 2) return;
  std::vector<std::int64_t> nans;
  for (std::int64_t i = 0; i < n; ++i)
    if (std::isnan(keys[i])) nans.push_back(i);
  const std::int64_t stages = static_cast<std::int64_t>(nans.size()) + 1;
  // Running maximum of the keys before each not-a-number key; stages before
  // the first key captures nothing.
  std::vector<double> running(nans.size());
  std::int64_t firstCapturing = static_cast<std::int64_t>(nans.size());
  {
    bool any = false;
    double best = 0;
    std::int64_t next = 0;
    for (std::int64_t i = 0; i < n && next < static_cast<std::int64_t>(nans.size()); ++i) {
      if (i == nans[next]) {
        if (any && firstCapturing == static_cast<std::int64_t>(nans.size())) firstCapturing = next;
        running[next++] = best;
        continue;
      }
      if (!any || keys[i] > best) best = keys[i];
      any = true;
    }
  }
  std::vector<SItem> items(static_cast<std::size_t>(n));
  std::int64_t seen = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    if (seen < static_cast<std::int64_t>(nans.size()) && i == nans[seen]) {
      items[i] = {seen, keys[i], i};
      ++seen;
      continue;
    }
    std::int64_t stage = seen;
    if (firstCapturing < seen) {
      const auto begin = running.begin() + firstCapturing, end = running.begin() + seen;
      const auto it = std::lower_bound(begin, end, keys[i]);
      if (it != end) stage = it - running.begin();
    }
    items[i] = {stage, keys[i], i};
  }
  // The stages' members in index order (a counting sort), their zeros.
  std::vector<std::int64_t> start(static_cast<std::size_t>(stages) + 1, 0), members;
  for (std::int64_t i = 0; i < n; ++i)
    if (!std::isnan(keys[i])) ++start[items[i].stage + 1];
  for (std::int64_t s = 0; s < stages; ++s) start[s + 1] += start[s];
  members.resize(static_cast<std::size_t>(start[stages]));
  {
    std::vector<std::int64_t> fill(start.begin(), start.end() - 1);
    for (std::int64_t i = 0; i < n; ++i)
      if (!std::isnan(keys[i])) members[fill[items[i].stage]++] = i;
  }
  std::vector<char> rewrite(static_cast<std::size_t>(stages), 0);
  std::vector<double> zeroValue(static_cast<std::size_t>(stages), 0);
  for (std::int64_t s = 0; s < stages; ++s) {
    std::int64_t zeros = 0, first = -1;
    for (std::int64_t m = start[s]; m < start[s + 1]; ++m)
      if (keys[members[m]] == 0) {
        if (first < 0) first = members[m];
        ++zeros;
      }
    if (zeros < 2) continue;
    zeroValue[s] = keys[first];
    const bool closed = s < static_cast<std::int64_t>(nans.size());
    rewrite[s] = zeros > 2 || !ZerosLeftAsPair(members.data() + start[s], start[s + 1] - start[s],
                                               first, closed, closed ? nans[s] : n, keys);
  }
  std::vector<SItem> order;
  order.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i)
    if (!std::isnan(keys[i])) order.push_back(items[i]);
  std::stable_sort(order.begin(), order.end(), [](const SItem& a, const SItem& b) {
    return a.stage < b.stage || (a.stage == b.stage && a.key < b.key);
  });
  std::vector<double> outKeys(static_cast<std::size_t>(n)),
      outWeights(weights ? static_cast<std::size_t>(n) : 0);
  std::int64_t out = 0;
  std::size_t next = 0;
  for (std::int64_t s = 0; s < stages; ++s) {
    for (; next < order.size() && order[next].stage == s; ++next) {
      const SItem& item = order[next];
      outKeys[out] = item.key == 0 && rewrite[s] ? zeroValue[s] : item.key;
      if (weights) outWeights[out] = weights[item.index];
      ++out;
    }
    if (s < static_cast<std::int64_t>(nans.size())) {
      outKeys[out] = keys[nans[s]];
      if (weights) outWeights[out] = weights[nans[s]];
      ++out;
    }
  }
  std::copy(outKeys.begin(), outKeys.end(), keys);
  if (weights) std::copy(outWeights.begin(), outWeights.end(), weights);
}

void VBQuickSort(std::span<double> array, std::int32_t n) {
  const std::int64_t count = std::min<std::int64_t>(n, static_cast<std::int64_t>(array.size()));
  if (count < 1) return;
  std::vector<double> scratch(array.begin(), array.begin() + count);
  SortKeysAndWeights(scratch.data(), nullptr, count);
  std::copy(scratch.begin(), scratch.end(), array.begin());
}

void VBQuickSortVecteur(HGLOBAL keys, std::int32_t n) {
  if (n < 1) return;
  detail::CLocked<double> k(keys, n);
  if (!k) return;
  SortKeysAndWeights(k.data(), nullptr, n);
}

void VBQuickSortPoids(HGLOBAL keys, HGLOBAL weights, std::int32_t n) {
  if (n < 2) return;
  detail::CLocked<double> k(keys, n), w(weights, n);
  if (!k || !w) return;
  SortKeysAndWeights(k.data(), w.data(), n);
}

}  // namespace stx
