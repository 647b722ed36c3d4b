// A factorial analysis of the study's interviews, as its window runs it:
// kind 4 the principal components of numeric questions, kind 5 the
// correspondence analysis of the disjunctive table of closed questions. It
// is the result source of its tables and maps, and gives the values of one
// axis per interview for a new variable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/multivariate/MoteursFactoriels.h"
#include "analysis/multivariate/RunProgress.h"
#include "analysis/mvresults/DataMatrices.h"
#include "analysis/mvresults/Mapping.h"
#include "analysis/mvresults/SourceAnalyse.h"
#include "analysis/study/Profil.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz {

class CEtude;

enum class EFactorialRun { kDone, kTooFewColumns, kEmptyMatrix, kFailed, kCancelled };
// The outputs a new variable can take: coordinates, qualities, contributions of the lines.
enum EAxisOutput { kOutputCoordinates, kOutputQuality, kOutputContribution };

class CFactorialRun : public CSourceAnalyse {
 public:
  CFactorialRun(CEtude& study, int kind);

  // Builds the data and diagonalises; AxisLimit is then the largest q.
  // `progress` (optional) sees the matrix and its diagonalisation; a run it
  // cancels leaves no results, like a cancelled choice of axes.
  EFactorialRun Prepare(std::string& error, IRunProgress* progress = nullptr);
  std::int32_t AxisLimit() const;
  const std::vector<double>& Diagonal() const;
  // The eigenvalues of the axes the eigenvalue table will show: its null
  // axes and a correspondence analysis's trivial axis left out.
  std::vector<double> AxisEigenvalues() const;
  // The results for q axes, their tables and maps (owner: the window's document).
  bool Compute(std::int32_t q, const void* owner, std::string& error);
  void Clear();
  std::string Message(EFactorialRun status, const std::string& error) const;

  const std::vector<std::unique_ptr<CTableau>>& Tables() const { return m_tables; }
  const std::vector<std::unique_ptr<CMapping>>& Maps() const { return m_maps; }
  bool Computed() const { return m_computed; }
  std::int32_t Axes() const { return m_q; }
  // Per interview of the study: the output on a 1-based axis, -888888.88 where none.
  std::vector<double> AxisValues(int output, int axis) const;
  // The matrix of the last run: its rows name the interviews it kept.
  const SDataMatrix& Matrix() const { return m_matrix; }

  CLigne* GetHeader(std::int16_t kind, int level, int index) override;
  std::string GetLineCaption(int index) override;
  std::string GetColumnCaption(int index) override;
  bool HasInterviewLines() override { return true; }
  Values GetCoordinates(int series, int axis) override;
  Values GetQualities(int series, int axis) override;
  Values GetContributions(int series, int axis) override;
  Values GetClosedValues(const CQuestionAna& question) override;
  Values GetNumericValues(const CQuestionAna& question) override;

  int m_kind;
  std::int16_t m_option = 0;
  CProfil m_active, m_illustrative;
  std::vector<std::int32_t> m_activeInterviews, m_illustrativeInterviews;

 private:
  void AddTable(unsigned title, std::int16_t lineKind, std::int16_t columnKind, std::int32_t rows,
                std::int32_t columns, std::int16_t code, const double* values,
                std::int32_t stride);
  Values Column(const std::vector<double>& source, std::int32_t points, std::int32_t padded, int axis) const;

  CEtude& m_study;
  SDataMatrix m_matrix;
  std::unique_ptr<CMoteurFactoriel> m_engine;
  SResultatsFactoriels m_results;
  std::vector<std::unique_ptr<CTableau>> m_tables;
  std::vector<std::unique_ptr<CMapping>> m_maps;
  std::int32_t m_q = 0;
  bool m_computed = false;
};

}  // namespace zizuzoz
