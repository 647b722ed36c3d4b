// A multiple linear regression of one numeric question of the study on
// numeric questions, as its window runs it: interviews without a target
// value leave the fit but get a fitted value; two result tables, the
// coefficients and the results per interview.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/mvresults/DataMatrices.h"
#include "analysis/study/Profil.h"
#include "analysis/mvresults/TableauFactoriel.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;

enum class ERegressionRun { kDone, kNoTarget, kTooFewColumns, kNotRead, kEngineFailed };

class CRegressionRun {
 public:
  explicit CRegressionRun(CEtude& study);

  ERegressionRun Run(std::string& error);
  // The message of a refused or failed run; empty where the run ends without one.
  std::string Message(ERegressionRun status) const;
  const std::vector<std::unique_ptr<CTableau>>& Tables() const { return m_tables; }

  CQuestionAna* m_target = nullptr;  // the study's
  CProfil m_active, m_illustrative;
  std::int16_t m_mode = 0;
  std::vector<std::int32_t> m_activeInterviews, m_illustrativeInterviews;

 private:
  CEtude& m_study;
  std::int16_t m_engineError = 0;
  CResultCaptions m_captions;  // the tables ask their captions here
  std::vector<std::unique_ptr<CTableau>> m_tables;
};

}  // namespace zizuzoz
