#pragma once

#include <cstdint>
#include <vector>

// The classic C run-time sequence, so that results drawn from a seed repeat
// on every machine and match interviews generated elsewhere.
class CRandomSequence {
 public:
  static constexpr int kRandMax = 32767;

  explicit CRandomSequence(std::uint32_t seed = 1) : m_state(seed) {}
  void Seed(std::uint32_t seed) { m_state = seed; }
  // The whole state, so a sequence saved and set back goes on with the same draws.
  std::uint32_t GetState() const { return m_state; }
  void SetState(std::uint32_t state) { m_state = state; }
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
  }
  // 0 <= result < n (n > 0); 0 when n <= 0.
  int NextBelow(int n) { return n <= 0 ? 0 : static_cast<int>(static_cast<long long>(Next()) * n / (kRandMax + 1)); }
  double NextUnit() { return Next() / static_cast<double>(kRandMax + 1); }

  // A permutation of 0..n-1 (Fisher-Yates from the end), the one order every
  // shuffle of the suite uses so a seed gives the same order everywhere.
  std::vector<int> Permutation(int n);
  // Shuffles in place with the same draws as Permutation.
  template <class T>
  void Shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::size_t j = static_cast<std::size_t>(NextBelow(static_cast<int>(i)));
      if (j != i - 1) std::swap(items[i - 1], items[j]);
    }
  }

 private:
  std::uint32_t m_state;
};
