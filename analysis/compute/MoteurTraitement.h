// CMoteurTraitement: turns one table definition into its computed tables.
// It takes the definition over: a table produced keeps it, a definition that
// produces nothing is deleted. The builders report a loading failure with the
// loader's message through the prompter and add no table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/StudyStrings.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz {

class CEtude;
class CLecteurDonnees;

// Format codes of the calculations.
std::int16_t CountCode(std::int32_t code);
std::int16_t StatisticCode(std::int32_t code);
std::int16_t StatisticCodeWithSignificance(std::int32_t code);
std::int16_t CrossCode(std::int32_t code);

// A table's layout before the calculations are merged: header levels, size,
// headers (per level, per row or column; null for none) and span maps.
struct SPlainLayout {
  std::int32_t columnHeaderLevels = 1, lineHeaderLevels = 1, rows = 0, columns = 0;
  std::vector<std::vector<const CLigne*>> lineHeaders, columnHeaders;
  CFusion rowSpans{1, 1, 0, 0}, columnSpans{1, 1, 0, 0};
};

// The line of each response of the question among `lines` (-1: not shown),
// and the Total (code -4) and don't-know (code -1) lines among the active ones.
void MapResponsesToLines(const CQuestionAna& question, const Lines& lines, std::vector<std::int16_t>& map,
                         std::int32_t& totalLine, std::int32_t& dontKnowLine);

// The text of an evolved table's test line: every ??B?? (base), ??K??
// (chi-square), ??D?? (degrees of freedom), ??P?? (significance in percent)
// and ??PE?? (significance) of the template replaced, in that order; v is
// the chi-square distribution function at the statistic.
std::string FormatTestLine(const std::string& text, double base, double chiSquare, std::int32_t degrees, double v,
                           int realDecimals, int percentDecimals);

// Cuts a profile at its blank items: true with the runs of items between
// them when there are two runs or more; false (nothing kept) otherwise.
bool SplitProfile(const CProfil& profile, std::vector<std::unique_ptr<CProfil>>& parts);

// The study's total line of a dimension (code -4); "Total" when it has none.
std::unique_ptr<CLigne> TotalLine(const CEtude& study, int dimension);

class CMoteurTraitement {
 public:
  // `loader` (not owned) reads the data; without one the engine reads the study itself.
  explicit CMoteurTraitement(CEtude& study, CLecteurDonnees* loader = nullptr);
  ~CMoteurTraitement();

  // 1 when the pair of line and column kinds is known (even when nothing is
  // produced), 0 otherwise (the definition is then deleted).
  int Run(std::unique_ptr<CTraitement> definition);
  int Compute(std::unique_ptr<CTraitement> definition);

  // The builder of the open-ended tables (family 6, kinds 17 to 20), which
  // live above the engine; without one they produce nothing.
  using OpenEndedBuilder = std::function<std::vector<std::unique_ptr<CTableau>>(CEtude&, const CTraitement&)>;
  static void SetOpenEndedBuilder(OpenEndedBuilder builder);

  void AddResult(std::unique_ptr<CTableau> table) { m_results.push_back(std::move(table)); }
  int GetResultCount() const { return static_cast<int>(m_results.size()); }
  CTableau* GetResult(int i) const { return m_results[static_cast<std::size_t>(i)].get(); }
  // The caller takes the tables.
  std::vector<std::unique_ptr<CTableau>> TakeResults() { return std::move(m_results); }

  void FillTableTexts(CTableau& table, std::unique_ptr<CTraitement> definition, double base) const;
  // The last step of the builders that assemble the table first: texts,
  // maps and marks, the base rounded to a whole number; adds the table.
  void EmitTable(std::unique_ptr<CTableau> table, std::unique_ptr<CFusion> rowSpans,
                 std::unique_ptr<CFusion> columnSpans, std::unique_ptr<CBorduresTableau> marks, double base,
                 std::unique_ptr<CTraitement> definition);
  // One matrix (rows x columns, row-major) per calculation of the definition,
  // in its order, into one table per calculation or one merged table.
  void MergeCalculations(std::unique_ptr<CTraitement> definition, const std::vector<std::vector<double>>& matrices,
                         const SPlainLayout& layout, const std::vector<std::int16_t>& codes, double base);

 private:
  void BuildSingleCounts(std::unique_ptr<CTraitement> definition);
  void BuildSingleStatistics(std::unique_ptr<CTraitement> definition);
  // Mention rates: the percentages and totals over the mentions shown.
  void BuildCrossCounts(std::unique_ptr<CTraitement> definition, bool mentionRates = false);
  void BuildMentionOrder(std::unique_ptr<CTraitement> definition);
  void BuildMixedCounts(std::unique_ptr<CTraitement> definition);
  void BuildMeansByColumn(std::unique_ptr<CTraitement> definition);
  void MergeByColumns(std::unique_ptr<CTraitement> definition, const std::vector<std::vector<double>>& matrices,
                      const SPlainLayout& layout, const std::vector<std::int16_t>& codes, double base);
  void MergeByLines(std::unique_ptr<CTraitement> definition, const std::vector<std::vector<double>>& matrices,
                    const SPlainLayout& layout, const std::vector<std::int16_t>& codes, double base);
  void BuildRegroupedCounts(std::unique_ptr<CTraitement> definition);
  void BuildRegroupedCrossCounts(std::unique_ptr<CTraitement> definition);
  void BuildProfileCounts(std::unique_ptr<CTraitement> definition);
  void BuildProfileStatistics(std::unique_ptr<CTraitement> definition);
  void BuildResponseComparison(std::unique_ptr<CTraitement> definition);
  void BuildCrossedProfiles(std::unique_ptr<CTraitement> definition);
  void BuildCrossedMeanProfiles(std::unique_ptr<CTraitement> definition);
  void BuildOpenProfiles(std::unique_ptr<CTraitement> definition);
  // True when the line profile was cut at its blank items and each part computed.
  bool CutLineProfile(std::unique_ptr<CTraitement>& definition);
  void BuildEvolved(std::unique_ptr<CTraitement> definition);
  // The cutting step of crossed profiles (8), crossed mean profiles (13) and
  // evolved tables (14): true when derived definitions were computed.
  bool SplitCrossedProfiles(std::unique_ptr<CTraitement>& definition, std::int16_t kind);
  void MakeItemProfile(CTraitement& definition, const CProfil& profile, int item, int dimension) const;
  void MakeItemLines(CTraitement& definition, const CProfil& profile, int item, int dimension, bool withTotal) const;
  void ShowFailure(const SMessage& error) const;

  CEtude& m_study;
  std::unique_ptr<CLecteurDonnees> m_ownLoader;
  CLecteurDonnees* m_loader;
  std::vector<std::unique_ptr<CTableau>> m_results;
};

}  // namespace zizuzoz
