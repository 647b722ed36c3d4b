/*
 * Tests every line question against every column question for independence, and computes a cross
 * table just for the pairs whose probability is within the threshold. The test comes first, so the
 * table engine runs for retained pairs alone. Both steps take their responses from the same
 * profile items, but the table's definition then sets its own Total line. Results are added to the
 * caller's list and sorted by probability at the end.
 */
#include "analysis/mvresults/TrisSignificatifs.h"

#include <algorithm>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/mvresults/IndependenceTest.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Settings.h"
#include "analysis/tables/Traitement.h"

namespace zizuzoz {

// An item with no chosen response stands for its question's whole response list.
void CTrisSignificatifs::ItemLines(const CProfil& profile, int item, Lines& lines) const {
  Responses chosen;
  CQuestionAna* question = profile.GetItem(item, chosen);
  if (chosen.empty() && question) question->BuildResponseList(chosen, false);
  MakeLines(lines, chosen);
}

// Both items must hold a question, which Run ensures by skipping empty ones: the captions are read
// from it without a check.
std::unique_ptr<CTraitement> CTrisSignificatifs::PairDefinition(const CProfil& lineProfile, int i,
                                                               const CProfil& columnProfile, int j) const {
  auto d = std::make_unique<CTraitement>(&m_study);
  // The cross table of the two questions: the engine knows (0, 0, 2) as cross counts.
  d->m_tableKind = 2;
  d->m_lineKind = 0;
  d->m_columnKind = 0;
  d->m_levelIndex = m_level;
  d->m_subPopulationId = m_subPopulation;
  d->m_subPopulationName = m_subPopulationName;
  d->m_weightingId = m_weighting;
  d->m_weightingName = m_weightingName;
  if (d->m_mergeOptions.m_mergeType == 0) d->m_mergeOptions.m_mergeType = 1;
  Calculs calculations;
  m_study.GetDefaultCalculations(calculations);
  // Of the study's default calculations, only codes 0, 1 and 4 are moved into the definition; the
  // others are dropped with the local list.
  for (auto& c : calculations)
    if (c && (c->m_code == 0 || c->m_code == 1 || c->m_code == 4)) d->m_calculations.push_back(std::move(c));
  const bool before = GetIsTotalBefore();
  const CProfil* profiles[2] = {&lineProfile, &columnProfile};
  const int items[2] = {i, j};
  std::string captions[2];
  for (int side = 0; side < 2; ++side) {
    CTraitement::Dimension& dim = d->m_dims[side];
    dim.question = profiles[side]->GetItemQuestionAt(items[side]);
    Lines lines;
    ItemLines(*profiles[side], items[side], lines);
    // Lines of code -4 leave before TotalLine's own is added, at the start or the end as the
    // setting says.
    std::erase_if(lines, [](const auto& l) { return l->m_code == -4; });
    auto total = TotalLine(m_study, side);
    if (before) lines.insert(lines.begin(), std::move(total));
    else lines.push_back(std::move(total));
    dim.lines = std::move(lines);
    captions[side] = dim.question->GetDisplayCaption();
  }
  d->m_title = captions[0] + " x " + captions[1];
  return d;
}

ECrossTabsRun CTrisSignificatifs::Run(CLecteurDonnees& loader, std::vector<SCrossTabResult>& results,
                                      std::string& error) const {
  // The threshold is a percentage, both ends allowed, and is checked before the profiles.
  if (m_threshold < 0 || m_threshold > 100) return ECrossTabsRun::kThresholdOutOfRange;
  if (m_lines.GetCount() == 0) return ECrossTabsRun::kNoLines;
  if (m_columns.GetCount() == 0) return ECrossTabsRun::kNoColumns;
  for (int i = 0; i < m_lines.GetCount(); ++i) {
    if (m_lines.IsEmptyItem(i)) continue;
    Lines lineSide;
    ItemLines(m_lines, i, lineSide);
    for (int j = 0; j < m_columns.GetCount(); ++j) {
      if (m_columns.IsEmptyItem(j)) continue;
      Lines columnSide;
      ItemLines(m_columns, j, columnSide);
      SIndependenceTest test;
      // A failed read ends the whole run: tables of earlier pairs stay in `results`, not yet
      // sorted.
      if (!RunIndependenceTest(loader, *m_lines.GetItemQuestionAt(i), lineSide, *m_columns.GetItemQuestionAt(j),
                               columnSide, m_level, m_subPopulation, m_weighting, test, error))
        return ECrossTabsRun::kReadFailed;
      // Without a degree of freedom there is nothing to test: such a pair is never retained.
      if (test.degrees <= 0) continue;
      // A distribution of 0.97 gives about 3, retained under a threshold of 5; 0.90 gives about 10
      // and is passed over. A probability equal to the threshold is retained.
      const double p = (1 - test.distribution) * 100;
      if (p > m_threshold) continue;
      CMoteurTraitement engine(m_study, &loader);
      engine.Run(PairDefinition(m_lines, i, m_columns, j));
      // Each table the engine returns for the pair carries the pair's probability.
      for (auto& table : engine.TakeResults()) results.push_back({std::move(table), p});
    }
  }
  // The sort covers the caller's whole list, including entries it held before. A run that retains
  // no pair still ends as done.
  SortByProbability(results);
  return ECrossTabsRun::kDone;
}

// Being stable, the sort leaves equal probabilities in the order they had, which after a run into
// an empty list is that of the profiles.
void SortByProbability(std::vector<SCrossTabResult>& results) {
  std::stable_sort(results.begin(), results.end(),
                   [](const SCrossTabResult& a, const SCrossTabResult& b) { return a.probability < b.probability; });
}

// Every entry must hold a table, since its title is read directly. Equal titles keep their present
// order, so sorting by probability first ranks them by it.
void SortByTitle(std::vector<SCrossTabResult>& results) {
  std::stable_sort(results.begin(), results.end(),
                   [](const SCrossTabResult& a, const SCrossTabResult& b) { return a.table->m_title < b.table->m_title; });
}

}  // namespace zizuzoz
