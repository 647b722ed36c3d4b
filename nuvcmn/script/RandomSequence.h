#pragma once

#include <cstdint>

// The classic C run-time sequence, so that results drawn from a seed repeat
// on every machine and match interviews generated elsewhere.
class CRandomSequence {
 public:
  static constexpr int kRandMax = 32767;

  explicit CRandomSequence(std::uint32_t seed = 1) : m_state(seed) {}
  void Seed(std::uint32_t seed) { m_state = seed; }
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
  }
  // 0 <= result < n (n > 0).
  int NextBelow(int n) { return n <= 0 ? 0 : static_cast<int>(static_cast<long long>(Next()) * n / (kRandMax + 1)); }
  double NextUnit() { return Next() / static_cast<double>(kRandMax + 1); }

 private:
  std::uint32_t m_state;
};
