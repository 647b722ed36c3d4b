// A typology of the study's interviews by moving centres, as the typology
// window runs it: the data matrix of the active and illustrative questions,
// the engine of the kind (0 closed, 1 numeric), and its result tables (the
// groups, the results by interview, one description per group); then the
// partition each interview falls in, for "Generate".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/multivariate/RunProgress.h"
#include "analysis/mvresults/DataMatrices.h"
#include "analysis/study/Profil.h"
#include "analysis/mvresults/TableauFactoriel.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz {

class CEtude;

enum class ETypologyRun { kDone, kGroupCount, kTooFewColumns, kEmptyMatrix, kFailed, kCancelled };

class CTypologyRun {
 public:
  CTypologyRun(CEtude& study, int kind);

  // `progress` (optional) sees the iterations; a run it cancels leaves no results.
  ETypologyRun Run(std::string& error, IRunProgress* progress = nullptr);
  // The message of a refused or failed run (empty for kDone).
  std::string Message(ETypologyRun status, const std::string& error) const;
  // Per interview of the study, its group from 1 (0: not in the analysis).
  std::vector<std::int32_t> Partition() const;
  const std::vector<std::unique_ptr<CTableau>>& Tables() const { return m_tables; }
  bool Computed() const { return m_computed; }

  int m_kind;
  std::int32_t m_groups = 5;
  bool m_stability = false;
  std::int32_t m_number = 0;
  std::int16_t m_mode = 0;  // missing-value mode (numeric) or prefixed captions (closed)
  CProfil m_active, m_illustrative;
  std::vector<std::int32_t> m_activeInterviews, m_illustrativeInterviews;

 private:
  void AddTable(const std::string& title, std::int32_t rows, std::int32_t columns,
                const std::vector<std::string>& lineCaptions, const std::vector<std::string>& columnCaptions,
                const std::vector<int>& codes, const std::vector<double>& values);

  CEtude& m_study;
  SDataMatrix m_matrix;
  std::vector<double> m_rowGroups;
  CResultCaptions m_captions;  // the tables ask their captions here
  std::vector<std::unique_ptr<CTableau>> m_tables;
  bool m_computed = false;
};

}  // namespace zizuzoz
