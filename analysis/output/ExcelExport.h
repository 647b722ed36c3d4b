// The spreadsheet export of a computed table: an .xlsx workbook whose first
// sheet holds the display grid's cell texts, merged header cells, the cells'
// fonts and grey shading, and the borders of the presentation. Written to a
// temporary file beside the target and renamed over it.
#pragma once

#include <functional>
#include <string>

namespace zizuzoz {

class CTableau;

// The A1 reference of a zero-based row and column ("A1", "AA3"; columns to 701).
std::string CellReference(int row, int column);
// False with the reason when the workbook cannot be written; an old file stays.
bool WriteExcelExport(const std::string& path, const CTableau& table, std::string& error);
// The same, `progress` told (cells written, cells) as the cells go into the sheet.
bool WriteExcelExport(const std::string& path, const CTableau& table, std::string& error,
                      const std::function<void(std::size_t, std::size_t)>& progress);

}  // namespace zizuzoz
