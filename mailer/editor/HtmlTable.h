// The table the designer builds: its settings, the fixed 100 x 100 grid of
// cell set-ups ("state§colour§properties"), the Details text the library keeps
// and the exact markup inserted into a mail.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace postrel {

// The settings as the designer's boxes hold them (texts written as typed).
struct STableSettings {
  std::string nRows = "2", nCols = "2";
  std::string widthOfTable = "0", heightOfTable = "0";
  std::string cellpadding = "0", cellspacing = "0", border = "1";
  std::string bgColor = "#ffffff";
  std::string tableProperties, trProperties, tdProperties;
  int horizontalPosition = 0, verticalPosition = 0, horizontalAlign = 0, verticalAlign = 0;
};

// A text that converts to a signed 16-bit integer (blanks around allowed, a
// fraction rounded); the empty text is not one.
bool IsInteger(const std::string& text, int* value = nullptr);
// The label of column `col` (1 to 156): A to Z, then AA to EZ.
std::string ColumnLabel(int col);

inline constexpr int kGridSize = 100;
inline constexpr const char* kDefaultCell = "0§0§0";

struct SCellParts {
  std::string state, colour, properties;
};

class CHtmlTable {
 public:
  CHtmlTable();

  STableSettings settings;

  const std::string& Cell(int row, int col) const;
  void SetCell(int row, int col, std::string setUp);
  // False for a row or column outside 1 to 100 or a set-up of fewer than three parts.
  bool GetCellParts(int row, int col, SCellParts& parts) const;
  // The second ";" field of a state; 0 when it has none.
  static int GetNMerge(const std::string& state);
  void FillDefaultCells();
  std::string GetCell(int row, int col, const std::string& defaultProperties) const;
  // FillDefaultCells, then the whole table.
  std::string CreateTable();
  std::string GetDetails() const;
  // Every cell "0§0§0", then the entries; an entry without its "," or "§",
  // or outside 1 to 100, is ignored.
  void ApplyDetails(const std::string& details);

  // The cell area's operations on a row (byRow) or a column, `line` 1-based,
  // `selected` the list positions (1-based) of the chosen cells.
  void ApplyCellSetUp(bool byRow, int line, const std::vector<int>& selected,
                      const std::string& colour, const std::string& properties);
  // Each run of adjacent selected cells becomes one block; a run that
  // touches another merge takes it in, so every row still covers exactly
  // the table's columns. A single cell is left as it is.
  void Merge(bool byRow, int line, const std::vector<int>& selected);
  // The cells given and every cell of the merges they belong to become ordinary.
  void Dissociate(bool byRow, int line, const std::vector<int>& selected);

  int Rows() const;
  int Cols() const;

 private:
  struct SBlock {
    int top, left, bottom, right;
  };
  SBlock OwnerOf(int row, int col) const;
  void MergeBlock(int top, int left, int bottom, int right);
  std::vector<std::string> m_cells;  // row-major, 100 x 100
};

}  // namespace postrel
