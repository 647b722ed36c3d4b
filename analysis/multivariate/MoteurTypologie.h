// Moving-centres partition of interviews into k groups. The chi-square kind
// works on a disjunctive byte table, the numeric kind on standardised reals.
// Rows 0..n-1 are active, n..n+m-1 illustrative; a row has p + q cells and
// only the first p enter distances.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/multivariate/RunProgress.h"

namespace zizuzoz {

class CMoteurTypologie {
 public:
  // Two reals per row: group number (1..k) and distance to its centre x 1000.
  struct SRowResult {
    double group = 0;
    double distance = 0;
  };
  // Per group: size, percent of n + m, within inertia x 1000, no value; the
  // last record is the total with the share of inertia explained.
  struct SGroupResult {
    double size = 0;
    double percent = 0;
    double inertia = 0;
    double explained = 0;
  };

  static constexpr std::int32_t kDefaultIterationCap = 1000;

  CMoteurTypologie(std::int32_t n, std::int32_t m, std::int32_t p, std::int32_t q);
  virtual ~CMoteurTypologie() = default;

  // One run with seed `s`, or with `stability` runs with seeds 0..s keeping
  // the best explained share (the lower seed on ties). False with the error
  // text when seeds cannot be drawn or memory runs out.
  bool Run(std::int32_t k, std::vector<SRowResult>& rows, std::vector<SGroupResult>& groups, bool stability,
           std::int32_t s);

  const std::string& GetError() const { return m_error; }
  // Asked after each iteration; a run it stops returns false with Cancelled() set.
  void SetProgress(IRunProgress* progress) { m_progress = progress; }
  bool Cancelled() const { return m_cancelled; }
  // Whether the last run stopped at the iteration cap rather than converging.
  bool CapReached() const { return m_capReached; }
  void SetIterationCap(std::int32_t cap) { m_iterationCap = cap; }
  // The groups of the last successful single run (row indexes of the active rows).
  const std::vector<std::vector<std::int32_t>>& GetGroups() const { return m_groups; }

 protected:
  virtual void Prepare() = 0;
  virtual double RowRowDistance(std::int32_t a, std::int32_t b) const = 0;
  virtual double RowCentreDistance(std::int32_t a, const double* centre) const = 0;
  virtual double RowGravityDistance(std::int32_t a) const = 0;
  virtual void ComputeCentre(double* centre, const std::vector<std::int32_t>& rows) const = 0;
  virtual double CentreInertia(const double* centre) const = 0;
  // What a distance value weighs in an inertia: its square for the Euclidean
  // distance, itself for the chi-square one, which is already squared.
  virtual double InertiaOf(double distance) const = 0;

  std::int32_t m_n, m_m, m_p, m_q;

 private:
  bool RunOnce(std::int32_t k, std::uint32_t seed, std::vector<SRowResult>& rows,
               std::vector<SGroupResult>& groups);
  void Assign(std::int32_t rowCount, const std::vector<double>& centres);

  std::int32_t m_k = 0;
  std::vector<std::vector<std::int32_t>> m_groups;
  std::string m_error;
  IRunProgress* m_progress = nullptr;
  bool m_cancelled = false;
  // Runs done and to do, for the share Continue is told.
  std::int32_t m_runsDone = 0, m_runs = 1;
  bool m_capReached = false;
  std::int32_t m_iterationCap = kDefaultIterationCap;
};

class CMoteurTypologieKhi2 : public CMoteurTypologie {
 public:
  CMoteurTypologieKhi2(std::int32_t n, std::int32_t m, std::int32_t p, std::int32_t q, const std::uint8_t* data);

 protected:
  void Prepare() override;
  double RowRowDistance(std::int32_t a, std::int32_t b) const override;
  double RowCentreDistance(std::int32_t a, const double* centre) const override;
  double RowGravityDistance(std::int32_t a) const override;
  void ComputeCentre(double* centre, const std::vector<std::int32_t>& rows) const override;
  double CentreInertia(const double* centre) const override;
  double InertiaOf(double distance) const override { return distance; }

 private:
  const std::uint8_t* Row(std::int32_t i) const { return m_data + static_cast<std::size_t>(i) * (m_p + m_q); }
  double CentreMass(const double* centre) const;

  const std::uint8_t* m_data;
  std::vector<double> m_rowMasses;
  std::vector<double> m_columnMasses;
  double m_total = 0;
};

class CMoteurTypologieNumerique : public CMoteurTypologie {
 public:
  CMoteurTypologieNumerique(std::int32_t n, std::int32_t m, std::int32_t p, std::int32_t q, const double* data);

 protected:
  void Prepare() override;
  double RowRowDistance(std::int32_t a, std::int32_t b) const override;
  double RowCentreDistance(std::int32_t a, const double* centre) const override;
  double RowGravityDistance(std::int32_t a) const override;
  void ComputeCentre(double* centre, const std::vector<std::int32_t>& rows) const override;
  double CentreInertia(const double* centre) const override;
  double InertiaOf(double distance) const override { return distance * distance; }

 private:
  const double* Row(std::int32_t i) const { return m_data + static_cast<std::size_t>(i) * (m_p + m_q); }

  const double* m_data;
  std::vector<double> m_means;
  std::vector<double> m_deviations;
};

}  // namespace zizuzoz
