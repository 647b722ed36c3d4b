/*
 * Fills 0..n-1 and shuffles it; n of zero or less gives an empty list.
 */
#include "platform/random/RandomSequence.h"

#include <numeric>

std::vector<int> CRandomSequence::Permutation(int n) {
  std::vector<int> order(static_cast<std::size_t>(n > 0 ? n : 0));
  std::iota(order.begin(), order.end(), 0);
  Shuffle(order);
  return order;
}
