// One sheet of an .xlsx workbook (Office Open XML): the zip's workbook,
// relationships, shared strings and the sheet's cells, read with bounds.
#pragma once

#include <string>
#include <vector>

#include "platform/jet/Value.h"

namespace nuvratools {

// Reads the sheet named `sheet` (the first when empty) of the workbook in
// `bytes`: `rows` holds every row from the first, each as many cells as the
// widest row (Empty where there is none); numbers as doubles, booleans,
// texts. False with the reason in `error`.
bool ReadXlsxSheet(const std::string& bytes, const std::string& sheet,
                   std::vector<std::vector<platform::jet::Value>>& rows, std::vector<std::string>* sheetNames,
                   std::string& error);

}  // namespace nuvratools
