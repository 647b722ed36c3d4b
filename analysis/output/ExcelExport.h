// The spreadsheet export of a computed table: an .xlsx workbook whose first
// sheet holds the display grid's cell texts, merged header cells, the cells'
// fonts and grey shading, and the borders of the presentation. Written to a
// temporary file beside the target and renamed over it.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

class CTableau;

// The A1 reference of a zero-based row and column ("A1", "AA3"; columns to 701).
std::string CellReference(int row, int column);
// False with the reason when the workbook cannot be written; an old file stays.
// A text longer than a sheet cell holds is cut at the limit: the export
// succeeds with `error` saying how many were (kStrCellsCut), to be told once.
inline constexpr unsigned kStrCellsCut = 64496;
bool WriteExcelExport(const std::string& path, const CTableau& table, SMessage& error);
// The same, `progress` told (cells written, cells) as the cells go into the sheet.
bool WriteExcelExport(const std::string& path, const CTableau& table, SMessage& error,
                      const std::function<void(std::size_t, std::size_t)>& progress);

// A sheet name from a title: from its first letter, letters and digits only,
// at most `maximum` long, "S" when nothing is left, numbered past the names
// taken (compared in upper case); the name is added to them.
std::string MakeSheetName(const std::string& title, std::set<std::string>& taken, std::size_t maximum = 31);

// Several tables into one workbook: one sheet each (named from its title), or
// one below the other with their titles and an empty row between, a new sheet
// when one would pass 32,768 rows. A fast export gives every cell the cell
// font and the normal border. Without tables the workbook has one empty sheet.
struct SWorkbookTable {
  std::string title;
  const CTableau* table = nullptr;
};
bool WriteWorkbookExport(const std::string& path, const std::vector<SWorkbookTable>& tables, bool oneSheetPerTable,
                         bool fast, SMessage& error);

}  // namespace zizuzoz
