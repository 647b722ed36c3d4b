// The significant cross-tabs run: every pair of a line profile item and a
// column profile item is cross-counted, tested with Pearson's chi-square,
// and kept when its probability (percent) does not exceed the threshold;
// each kept pair is computed by the table engine as the cross table of its
// two questions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/Profil.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz {

class CEtude;
class CLecteurDonnees;

struct SCrossTabResult {
  std::unique_ptr<CTableau> table;
  double probability = 0;  // percent
};

enum class ECrossTabsRun { kDone, kThresholdOutOfRange, kNoLines, kNoColumns, kReadFailed };

class CTrisSignificatifs {
 public:
  explicit CTrisSignificatifs(CEtude& study) : m_study(study) {}

  // Results are appended to `results` as they come (a read failure keeps
  // the ones built so far, unsorted); `error` gets the reader's text.
  ECrossTabsRun Run(CLecteurDonnees& loader, std::vector<SCrossTabResult>& results, std::string& error) const;
  // The line or column side of one item: its chosen responses (all of the
  // question's when none is chosen).
  void ItemLines(const CProfil& profile, int item, Lines& lines) const;
  // The table definition of a retained pair: the cross of the two questions.
  std::unique_ptr<CTraitement> PairDefinition(const CProfil& lines, int i, const CProfil& columns, int j) const;

  std::int32_t m_threshold = 10;
  std::int32_t m_level = 0;
  std::int32_t m_subPopulation = -1, m_weighting = -1;
  std::string m_subPopulationName, m_weightingName;
  CProfil m_lines, m_columns;

 private:
  CEtude& m_study;
};

// Ascending by probability (stable: equal probabilities keep their order).
void SortByProbability(std::vector<SCrossTabResult>& results);
void SortByTitle(std::vector<SCrossTabResult>& results);

}  // namespace zizuzoz
