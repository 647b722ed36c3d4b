/*
 * Keeps the values in one buffer whose capacity may exceed the count: AddMissing doubles it when
 * full, while SetSize and FreeExtra bring capacity and count together. New slots are left unset,
 * so they must be written before they are read.
 */
#include "analysis/study/Vecteur.h"

#include <algorithm>

namespace zizuzoz {

CVecteur::CVecteur(std::int32_t size)
    : m_count(std::max(size, 0)), m_capacity(m_count),
      m_values(m_count ? std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(m_count)) : nullptr) {}

CVecteur::CVecteur(const CVecteur& other) : CVecteur(other.m_count) {
  std::copy_n(other.m_values.get(), m_count, m_values.get());
}

CVecteur& CVecteur::operator=(const CVecteur& other) {
  if (this == &other) return *this;
  // Copying first leaves this vector unchanged if the allocation throws.
  CVecteur copy(other);
  m_count = copy.m_count;
  m_capacity = copy.m_capacity;
  m_values = std::move(copy.m_values);
  return *this;
}

void CVecteur::Reallocate(std::int32_t capacity) {
  auto values = capacity ? std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(capacity)) : nullptr;
  // When shrinking, only what fits the new capacity is copied.
  std::copy_n(m_values.get(), std::min(m_count, capacity), values.get());
  m_values = std::move(values);
  m_capacity = capacity;
}

void CVecteur::SetSize(std::int32_t n) {
  n = std::max(n, 0);
  if (n == m_count) return;
  Reallocate(n);
  m_count = n;
}

std::int32_t CVecteur::Fill(double v) {
  std::fill_n(m_values.get(), m_count, v);
  return m_count;
}

std::int32_t CVecteur::AddMissing() {
  // Full at 64 values, the buffer goes to 128; the append then takes slot 64.
  if (m_count >= m_capacity) Reallocate(m_capacity ? m_capacity * 2 : 64);
  m_values[m_count] = kMissingValue;
  return m_count++;
}

void CVecteur::FreeExtra() {
  if (m_capacity != m_count) Reallocate(m_count);
}

void CVecteur::Accumulate(const CVecteur& other) {
  // The other vector must hold at least this one's count of values.
  for (std::int32_t i = 0; i < m_count; ++i) m_values[i] += other.m_values[i];
}

}  // namespace zizuzoz
