// The factorial engines: standardised principal component analysis (CAcp),
// correspondence analysis of a table of reals (CAfc) and of a 0/1
// disjunctive byte table (CAfcd, the multiple correspondence analysis).
// Each runs in two steps: Run diagonalises, the caller shows the
// eigenvalues and picks q axes, ComputeResults gives every output for them.
// Data: nA active rows then nI illustrative ones, pA active columns then pI
// illustrative ones, row-major; results have q columns, one row per point.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/multivariate/MatrixHelpers.h"

namespace zizuzoz {

struct SResultatsFactoriels {
  std::vector<SValeurPropre> eigenvalues;
  std::vector<double> rowCoordinates;       // (nA + nI) x q
  std::vector<double> rowQualities;         // (nA + nI) x q
  std::vector<double> rowContributions;     // nA x q
  std::vector<double> columnCoordinates;    // (pA + pI) x q
  std::vector<double> columnQualities;      // (pA + pI) x q (not for CAcp)
  std::vector<double> columnContributions;  // pA x q (not for CAcp)
  std::vector<double> correlations;         // pA x pA (CAcp only)
};

class CMoteurFactoriel {
 public:
  CMoteurFactoriel(std::int32_t nA, std::int32_t nI, std::int32_t pA, std::int32_t pI)
      : m_nA(nA), m_nI(nI), m_pA(pA), m_pI(pI) {}
  virtual ~CMoteurFactoriel() = default;

  virtual bool Run() = 0;
  // The diagonalised matrix (pA x pA): eigenvalue j at j (pA + 1).
  const std::vector<double>& GetDiagonal() const { return m_diagonal; }
  // How many axes the eigenvalue table offers.
  virtual std::int32_t AxisCount() const { return m_pA; }
  // The eigenvalues of those axes, in the table's order, once Run has ended.
  virtual std::vector<double> AxisEigenvalues() const;
  virtual bool ComputeResults(std::int32_t q, SResultatsFactoriels& results) = 0;
  // Asked while Run builds and diagonalises its matrix; a run it stops
  // returns false with Cancelled() set.
  void SetProgress(IRunProgress* progress) { m_progress = progress; }
  bool Cancelled() const { return m_cancelled; }

 protected:
  double Eigenvalue(std::int32_t j) const { return m_diagonal[static_cast<std::size_t>(j) * (m_pA + 1)]; }

  // The share from..to of the whole run that a step takes, told to the progress.
  bool Step(double done, double from, double to);
  // Diagonalises (Jacobi, or a tridiagonal reduction for large orders), its work the last half of the run.
  bool Diagonalise(const std::vector<double>& matrix, std::vector<double>& diagonal, std::vector<double>& vectors,
                   std::int32_t n);

  std::int32_t m_nA, m_nI, m_pA, m_pI;
  std::vector<double> m_diagonal;
  std::vector<double> m_vectors;
  IRunProgress* m_progress = nullptr;
  bool m_cancelled = false;
};

class CAcp : public CMoteurFactoriel {
 public:
  CAcp(std::int32_t nA, std::int32_t nI, std::int32_t pA, std::int32_t pI, const double* data);
  bool Run() override;
  bool ComputeResults(std::int32_t q, SResultatsFactoriels& results) override;

 private:
  double Z(std::int32_t i, std::int32_t j) const;

  const double* m_data;
  std::vector<double> m_means, m_deviations, m_correlations;
};

// The margins and the chi-square results both correspondence analyses share.
class CAfcBase : public CMoteurFactoriel {
 public:
  using CMoteurFactoriel::CMoteurFactoriel;

 protected:
  virtual double X(std::int32_t i, std::int32_t j) const = 0;
  void ComputeMargins();
  // Steps shared once row coordinates and active column coordinates exist:
  // illustrative columns by transition, qualities and contributions.
  void FinishResults(std::int32_t q, SResultatsFactoriels& results, const std::vector<double>& lambda) const;

  std::vector<double> m_rowTotals, m_columnTotals;
  double m_total = 0;
};

class CAfc : public CAfcBase {
 public:
  CAfc(std::int32_t nA, std::int32_t nI, std::int32_t pA, std::int32_t pI, const double* data);
  bool Run() override;
  std::int32_t AxisCount() const override { return m_pA - 1; }
  // The trivial axis (eigenvalue 1) left out.
  std::vector<double> AxisEigenvalues() const override { return m_lambda; }
  bool ComputeResults(std::int32_t q, SResultatsFactoriels& results) override;

 protected:
  double X(std::int32_t i, std::int32_t j) const override {
    return m_data[static_cast<std::size_t>(i) * (m_pA + m_pI) + j];
  }

 private:
  const double* m_data;
  // Standard coordinates of the active columns, pA x (pA - 1).
  std::vector<double> m_standard;
  std::vector<double> m_lambda;
};

class CAfcd : public CAfcBase {
 public:
  CAfcd(std::int32_t nA, std::int32_t nI, std::int32_t pA, std::int32_t pI, const std::uint8_t* data);
  bool Run() override;
  // The non-zero eigenvalues: columns of mass, less one per question.
  std::int32_t AxisCount() const override { return m_axes; }
  bool ComputeResults(std::int32_t q, SResultatsFactoriels& results) override;

 protected:
  double X(std::int32_t i, std::int32_t j) const override {
    return m_data[static_cast<std::size_t>(i) * (m_pA + m_pI) + j];
  }

 private:
  const std::uint8_t* m_data;
  std::int32_t m_axes = 0;
};

}  // namespace zizuzoz
