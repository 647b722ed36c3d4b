// CVecteur: one real per record of a level; CVecteurPoids: the weights of a
// level's records. Flat storage that grows by doubling from 64, so reading a
// question record by record does not reallocate for each record.
#pragma once

#include <cstdint>
#include <memory>

namespace zizuzoz {

inline constexpr double kMissingValue = -888888.88;
inline constexpr double kDontKnowValue = -999999.99;

class CVecteur {
 public:
  explicit CVecteur(std::int32_t size = 0);
  CVecteur(const CVecteur& other);
  CVecteur& operator=(const CVecteur& other);
  virtual ~CVecteur() = default;

  std::int32_t GetSize() const { return m_count; }
  std::int32_t GetCapacity() const { return m_capacity; }
  // The first min(n, count) values stay; values past the old count are not set.
  void SetSize(std::int32_t n);
  double GetAt(std::int32_t i) const { return m_values[i]; }
  void SetAt(std::int32_t i, double v) { m_values[i] = v; }
  const double* Data() const { return m_values.get(); }
  double* Data() { return m_values.get(); }
  std::int32_t Fill(double v);
  // Appends the missing value; returns its index.
  std::int32_t AddMissing();
  void FreeExtra();
  // Adds other's value i to value i for every i below the count.
  void Accumulate(const CVecteur& other);

 private:
  void Reallocate(std::int32_t capacity);

  std::int32_t m_count = 0;
  std::int32_t m_capacity = 0;
  std::unique_ptr<double[]> m_values;
};

class CVecteurPoids : public CVecteur {
 public:
  explicit CVecteurPoids(std::int32_t size = 0) : CVecteur(size) {}
  CVecteurPoids(const CVecteurPoids&) = default;
  CVecteurPoids& operator=(const CVecteurPoids&) = default;
};

}  // namespace zizuzoz
