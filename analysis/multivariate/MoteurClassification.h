// Agglomerative hierarchical classification by centroid linkage: chi-square
// distances between group profiles for a disjunctive byte table, standardised
// Euclidean distances between group means for numeric data. Every pass merges
// all pairs tied at the smallest distance; a merge keeps the lower index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/multivariate/RunProgress.h"

namespace zizuzoz {

// The distances of N elements, pair (a, b) with a < b, in a triangle.
class CMatriceDistances {
 public:
  static constexpr double kAbsorbed = 1e308;

  bool Allocate(std::int32_t n);
  std::int32_t GetCount() const { return m_n; }
  std::int64_t Position(std::int32_t a, std::int32_t b) const {
    return static_cast<std::int64_t>(a) * (m_n - 1) + b - static_cast<std::int64_t>(a) * (a + 1) / 2 - 1;
  }
  void Set(std::int32_t a, std::int32_t b, double d);
  double Get(std::int32_t a, std::int32_t b) const { return m_values[static_cast<std::size_t>(Position(a, b))]; }
  double GetAt(std::int64_t position) const { return m_values[static_cast<std::size_t>(position)]; }
  // The smallest distance below 1e307 over pairs of live elements (size not
  // -1) and every position tied at it, in storage order.
  double FindMinimum(const std::vector<std::int32_t>& sizes, std::vector<std::int64_t>& tied) const;
  void SetAbsorbed(std::int32_t b);
  std::pair<std::int32_t, std::int32_t> Unrank(std::int64_t position) const;

 private:
  void RescanRow(std::int32_t a) const;

  std::int32_t m_n = 0;
  std::vector<double> m_values;
  // Per row a: the smallest distance of its pairs (a, b > a) and the first b
  // holding it, so a pass does not rescan the whole triangle. A row whose
  // minimum may have risen is rescanned when next needed.
  mutable std::vector<double> m_rowMin;
  mutable std::vector<std::int32_t> m_rowArg;
  mutable std::vector<std::uint8_t> m_rowStale;
};

class CMoteurClassification {
 public:
  CMoteurClassification(std::int32_t n, std::int32_t p, std::int32_t q);
  virtual ~CMoteurClassification() = default;

  // Without useTypology the elements are the n active rows; with it, the k
  // groups of one typology run with `seed`. False with the error text on failure.
  bool Run(bool useTypology, std::int32_t k, std::int32_t seed);
  // Asked between the rows of the distance triangle and between merges; a
  // run it stops returns false with Cancelled() set and no error text.
  void SetProgress(IRunProgress* progress) { m_progress = progress; }
  bool Cancelled() const { return m_cancelled; }

  const std::vector<double>& GetShares() const { return m_shares; }
  std::int32_t GetElementCount() const { return m_elementCount; }
  double GetStartShare() const { return m_startShare; }
  // (survivor, absorbed) per merge, in merge order.
  const std::vector<std::pair<std::int32_t, std::int32_t>>& GetMerges() const { return m_merges; }
  const std::vector<std::int32_t>& GetSizes() const { return m_sizes; }
  const std::vector<std::vector<std::int32_t>>& GetStartGroups() const { return m_startGroups; }
  double GetTotalInertia() const { return m_total; }
  // The smallest distance of the pass in which each merge happened.
  const std::vector<double>& GetMergeDistances() const { return m_mergeDistances; }
  const std::string& GetError() const { return m_error; }

 protected:
  virtual void Prepare() = 0;
  virtual bool StartFromTypology(std::int32_t k, std::int32_t seed) = 0;
  // The centre of an element and its mass (chi-square kind; 1 for numeric).
  virtual void LoadCentre(std::int32_t element, std::vector<double>& centre, double& mass) const = 0;
  virtual double CentreDistance(const std::vector<double>& a, double massA, const std::vector<double>& b,
                                double massB) const = 0;
  virtual double GravityDistance(const std::vector<double>& centre, double mass) const = 0;
  virtual double RowDistance(std::int32_t row) const = 0;
  // The new centre of a merge of b into a, into a's vector.
  virtual void Combine(std::vector<double>& a, double& massA, const std::vector<double>& b, double massB,
                       std::int32_t sizeA, std::int32_t sizeB) const = 0;
  // What a distance to the centre of gravity weighs in an inertia.
  virtual double InertiaOf(double distance) const = 0;

  // The distance of the centres of two elements; a kind may compute it in place.
  virtual double GroupDistance(std::int32_t a, std::int32_t b);
  // GroupDistance(a, others[i]) into out[i], each as GroupDistance gives it.
  virtual void GroupDistances(std::int32_t a, const std::int32_t* others, std::size_t count,
                              double* out);
  // Told after a merge moved a's centre and absorbed b.
  virtual void CentreMoved(std::int32_t, std::int32_t) {}
  bool Merge(std::int32_t a, std::int32_t b);

  std::int32_t m_n, m_p, m_q;
  std::int32_t m_elementCount = 0;
  std::vector<std::int32_t> m_sizes;
  std::vector<double> m_shares;
  std::vector<std::pair<std::int32_t, std::int32_t>> m_merges;
  std::vector<double> m_mergeDistances;
  std::vector<std::vector<std::int32_t>> m_startGroups;
  double m_total = 0;
  double m_between = 0;
  double m_startShare = 100;
  std::string m_error;
  IRunProgress* m_progress = nullptr;
  bool m_cancelled = false;
  // Centres of merged elements (and typology groups), with their masses.
  struct SCentre {
    std::vector<double> values;
    double mass = 0;
  };
  std::unordered_map<std::int32_t, SCentre> m_centres;

 private:
  CMatriceDistances m_distances;
  std::vector<double> m_scratchA, m_scratchB;
};

class CMoteurClassificationKhi2 : public CMoteurClassification {
 public:
  CMoteurClassificationKhi2(std::int32_t n, std::int32_t p, std::int32_t q, const std::uint8_t* data);

 protected:
  void Prepare() override;
  bool StartFromTypology(std::int32_t k, std::int32_t seed) override;
  void LoadCentre(std::int32_t element, std::vector<double>& centre, double& mass) const override;
  double CentreDistance(const std::vector<double>& a, double massA, const std::vector<double>& b,
                        double massB) const override;
  double GravityDistance(const std::vector<double>& centre, double mass) const override;
  double RowDistance(std::int32_t row) const override;
  void Combine(std::vector<double>& a, double& massA, const std::vector<double>& b, double massB, std::int32_t sizeA,
               std::int32_t sizeB) const override;
  double InertiaOf(double distance) const override { return distance; }

 private:
  const std::uint8_t* m_data;
  std::vector<double> m_rowMasses, m_columnMasses;
  double m_totalMass = 0;
};

class CMoteurClassificationNumerique : public CMoteurClassification {
 public:
  CMoteurClassificationNumerique(std::int32_t n, std::int32_t p, std::int32_t q, const double* data);

 protected:
  void Prepare() override;
  bool StartFromTypology(std::int32_t k, std::int32_t seed) override;
  void LoadCentre(std::int32_t element, std::vector<double>& centre, double& mass) const override;
  double CentreDistance(const std::vector<double>& a, double massA, const std::vector<double>& b,
                        double massB) const override;
  double GravityDistance(const std::vector<double>& centre, double mass) const override;
  double RowDistance(std::int32_t row) const override;
  void Combine(std::vector<double>& a, double& massA, const std::vector<double>& b, double massB, std::int32_t sizeA,
               std::int32_t sizeB) const override;
  double InertiaOf(double distance) const override { return distance * distance; }
  // LoadCentre's values read where they lie, without copying them.
  double GroupDistance(std::int32_t a, std::int32_t b) override;
  void GroupDistances(std::int32_t a, const std::int32_t* others, std::size_t count,
                      double* out) override;
  void CentreMoved(std::int32_t a, std::int32_t b) override;

 private:
  const double* CentreOf(std::int32_t element);

  const double* m_data;
  std::vector<double> m_means, m_deviations;
  // The columns of deviation above 0, found once: the others add nothing to a distance.
  std::vector<std::int32_t> m_active;
  std::vector<double> m_activeDeviations;
  // Each element's centre (its row, or its merged centre), made on first use.
  std::vector<const double*> m_centreOf;
};

}  // namespace zizuzoz
