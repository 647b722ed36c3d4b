// CTableauFactoriel: a result table of a multivariate analysis. Its values
// are the analysis's results; its line and column captions are asked of the
// analysis itself (its CSourceAnalyse) by kind, each time they are read, so
// the table never holds header lines of its own. A window shows a copy made
// by CTableau::CopyCaptionsOnly, which holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/mvresults/SourceAnalyse.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz {

// The kinds of captions the factorial analyses give their tables.
enum EFactorialHeader : std::int16_t {
  kHeaderLines = 0,        // the analysed lines (interviews, lines of a table)
  kHeaderColumns = 1,      // the analysed columns (questions, responses, columns of a table)
  kHeaderAxes = 2,         // "Axe 1", "Axe 2", ...
  kHeaderEigenFigures = 3, // eigen value, percentage, cumulated percentage
  kHeaderRanks = 4         // 1, 2, ...
};

// The caption of `index` of a kind, from the source's line and column captions.
// The rows of an eigenvalue table: the axes whose eigenvalue is not null
// (within rounding), at most `limit`.
std::int32_t ShownEigenRows(const std::vector<double>& values, std::int32_t limit);
// Eigenvalue tables show their reals with four decimals.
inline constexpr std::int16_t kEigenRealDigits = 4;

std::string FactorialHeaderText(CSourceAnalyse& source, std::int16_t kind, int index);

class CTableauFactoriel : public CTableau {
 public:
  // One column-header level and one line-header level, a code per column.
  CTableauFactoriel(CEtude* study, std::int32_t rows, std::int32_t columns, CSourceAnalyse* source,
                    std::int16_t lineKind, std::int16_t columnKind);

  // The source's line, valid until its next call: copy what is needed at once.
  CLigne* GetLineHeader(int level, int row) const override;
  CLigne* GetColumnHeader(int level, int column) const override;

  CSourceAnalyse* m_source = nullptr;  // not owned
  std::int16_t m_lineKind = -1, m_columnKind = -1;
};

// The captions of the runs whose tables name their own lines and columns
// (classification, typology, regression): each list is a kind of its own,
// from 100 on, and the run's tables ask them here.
class CResultCaptions : public CSourceAnalyse {
 public:
  static constexpr std::int16_t kFirstKind = 100;
  std::int16_t AddKind(std::vector<std::string> captions);
  CLigne* GetHeader(std::int16_t kind, int level, int index) override;
  void Clear() { m_kinds.clear(); }

 private:
  std::vector<std::vector<std::string>> m_kinds;
};

// A result table of `captions`: one code per column, values to be set.
std::unique_ptr<CTableauFactoriel> MakeCaptionedTable(CEtude* study, CResultCaptions& captions,
                                                      const std::string& title,
                                                      std::vector<std::string> lineCaptions,
                                                      std::vector<std::string> columnCaptions,
                                                      const std::vector<std::int16_t>& codes);

}  // namespace zizuzoz
