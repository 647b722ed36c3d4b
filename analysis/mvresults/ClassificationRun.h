// A hierarchical classification of the study's interviews, as its window
// runs it: kind 2 closed questions (chi-square), other kinds numeric ones;
// optionally from a typology's starting groups. After the run the caller
// picks the class count and the drawn group count; the dendrogram and one
// description per class follow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/multivariate/MoteurClassification.h"
#include "analysis/multivariate/RunProgress.h"
#include "analysis/mvresults/DataMatrices.h"
#include "analysis/mvresults/Dendrogramme.h"
#include "analysis/study/Profil.h"
#include "analysis/mvresults/TableauFactoriel.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz {

class CEtude;

enum class EClassificationRun { kDone, kTooFewInterviews, kTooFewItems, kTooFewColumns, kEmptyMatrix, kFailed, kCancelled };

class CClassificationRun {
 public:
  CClassificationRun(CEtude& study, int kind);

  // `progress` (optional) sees the engine's steps; a run it cancels leaves no records.
  EClassificationRun Run(std::string& error, IRunProgress* progress = nullptr);
  std::string Message(EClassificationRun status, const std::string& error) const;
  // The merge records of the last run.
  const SMergeRecords& Records() const { return m_records; }
  // The dendrogram (owner: the window's document) and the class descriptions for kc and kd.
  bool Cut(std::int32_t kc, std::int32_t kd, const void* owner);
  CDendogramme* Tree() const { return m_tree.get(); }
  const std::vector<std::unique_ptr<CTableau>>& Tables() const { return m_tables; }
  void Clear();

  int m_kind;
  std::int16_t m_mode = 0;
  bool m_useTypology = false;
  std::int32_t m_startGroups = 10, m_seed = 0;
  CProfil m_active, m_illustrative;
  std::vector<std::int32_t> m_activeInterviews, m_illustrativeInterviews;

 private:
  CEtude& m_study;
  SDataMatrix m_matrix;
  SMergeRecords m_records;
  std::unique_ptr<CDendogramme> m_tree;
  CResultCaptions m_captions;  // the tables ask their captions here
  std::vector<std::unique_ptr<CTableau>> m_tables;
};

}  // namespace zizuzoz
