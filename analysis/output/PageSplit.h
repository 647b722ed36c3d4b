// Cutting a computed table into pieces that fit a word-processor page: at
// most a set number of rows per piece (header rows included), then at most a
// set number of columns, each piece repeating the headers. A cut moves back to
// the start of the last header group that fits; a merged header that runs
// across a cut is shortened and continues, captioned again, in the next piece.
// Pieces are laid out in display orientation (swap cleared).
#pragma once

#include <memory>
#include <vector>

namespace zizuzoz {

class CTableau;

struct CPieceLimits {
  int linesPerTable = 32768;
  int columnsPerTable = 32768;
  // Fewer columns still where a data column would be narrower than 1.5 cm
  // (the count was not saved, only defaulted).
  bool columnsByWidth = false;
};

// 1.5 cm in twips, rounded up.
inline constexpr int kNarrowestWordColumn = 851;
// The most columns, header columns included, a piece of a table with
// `headerColumns` header columns may have on a page `pageWidth` twips wide
// with no data column under 1.5 cm, the header columns taking two data
// columns' width each; never fewer than one data column.
int ColumnsKeepingWidth(int pageWidth, int headerColumns);

// The "Tableau" settings of the orientation.
CPieceLimits ReadPieceLimits(bool landscape);

// The pieces in order. `pieces` is empty when the table fits: the caller then
// writes the table itself. Every piece holds at least one data row and one
// data column, whatever the limits.
void SplitTable(const CTableau& table, const CPieceLimits& limits,
                std::vector<std::unique_ptr<CTableau>>& pieces);
void SplitTableByLines(const CTableau& table, int linesPerTable,
                       std::vector<std::unique_ptr<CTableau>>& pieces);
void SplitTableByColumns(const CTableau& table, int columnsPerTable,
                         std::vector<std::unique_ptr<CTableau>>& pieces);

}  // namespace zizuzoz
