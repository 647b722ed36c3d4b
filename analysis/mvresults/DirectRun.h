// The direct analysis of a computed table: its lines are the points, its
// columns the variables (kind 4, principal components) or the categories
// of a contingency table (kind 6, correspondence analysis), each side split
// into active and illustrative ones. Tables and maps as the factorial runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/multivariate/MoteursFactoriels.h"
#include "analysis/multivariate/RunProgress.h"
#include "analysis/mvresults/Mapping.h"
#include "analysis/mvresults/SourceAnalyse.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz {

enum class EDirectRun { kDone, kTooFewLines, kTooFewColumns, kFailed, kCancelled };

class CDirectRun : public CSourceAnalyse {
 public:
  CDirectRun(const CTableau& table, int kind);

  // Builds and diagonalises the matrix, telling `progress`; a run it
  // cancels leaves no results.
  EDirectRun Prepare(std::string& error, IRunProgress* progress = nullptr);
  std::int32_t AxisLimit() const;
  const std::vector<double>& Diagonal() const;
  // The eigenvalues of the axes the eigenvalue table will show: its null
  // axes and a correspondence analysis's trivial axis left out.
  std::vector<double> AxisEigenvalues() const;
  bool Compute(std::int32_t q, const void* owner, std::string& error);
  void Clear();
  std::string Message(EDirectRun status, const std::string& error) const;
  const std::vector<std::unique_ptr<CTableau>>& Tables() const { return m_tables; }
  const std::vector<std::unique_ptr<CMapping>>& Maps() const { return m_maps; }
  const SResultatsFactoriels& Results() const { return m_results; }

  CLigne* GetHeader(std::int16_t kind, int level, int index) override;
  std::string GetLineCaption(int index) override;
  std::string GetColumnCaption(int index) override;
  Values GetCoordinates(int series, int axis) override;
  Values GetQualities(int series, int axis) override;
  Values GetContributions(int series, int axis) override;

  int m_kind;
  std::vector<std::int32_t> m_activeLines, m_illustrativeLines, m_activeColumns, m_illustrativeColumns;
  std::vector<std::string> m_lineCaptions, m_columnCaptions;

 private:
  void AddTable(unsigned title, std::int32_t rows, std::int32_t columns, std::int16_t code, const double* values,
                bool rowsAreColumns, bool axesAsColumns);
  Values Column(const std::vector<double>& source, std::int32_t points, std::int32_t padded, int axis) const;

  CTableau m_table;
  std::vector<double> m_matrix;
  std::vector<std::int32_t> m_lines, m_columns;
  std::unique_ptr<CMoteurFactoriel> m_engine;
  SResultatsFactoriels m_results;
  std::vector<std::unique_ptr<CTableau>> m_tables;
  std::vector<std::unique_ptr<CMapping>> m_maps;
  std::int32_t m_nA = 0, m_nI = 0, m_pA = 0, m_pI = 0, m_q = 0;
};

}  // namespace zizuzoz
