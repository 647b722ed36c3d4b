// One sheet of an .xlsx workbook (Office Open XML): the zip's workbook,
// relationships, styles and shared strings, then the sheet's cells read as
// a stream, row by row, so a sheet of any length is read in the memory of
// its widest row and its shared strings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/jet/Value.h"

namespace nuvratools {

class CXlsxSheetStream {
 public:
  CXlsxSheetStream();
  ~CXlsxSheetStream();
  CXlsxSheetStream(const CXlsxSheetStream&) = delete;
  CXlsxSheetStream& operator=(const CXlsxSheetStream&) = delete;

  // The sheet named `sheet` (the first when empty) of the workbook at
  // `path`, or of the workbook in `bytes` (OpenBytes keeps a copy). The
  // workbook's sheet names go to `sheetNames` when given. False with the
  // reason in `error`.
  bool OpenFile(const std::string& path, const std::string& sheet, std::vector<std::string>* sheetNames,
                std::string& error);
  bool OpenBytes(const std::string& bytes, const std::string& sheet, std::vector<std::string>* sheetNames,
                 std::string& error);

  // Back to the sheet's first row.
  bool Rewind(std::string& error);
  // The next row from the first (rows the sheet leaves out come as empty
  // rows): its cells, as many as the row holds (Empty where there is none);
  // numbers as doubles (a number in a date format as a date), booleans,
  // texts. False at the end, with `error` empty, or on a fault, with the reason.
  bool NextRow(std::vector<platform::jet::Value>& cells, std::string& error);

  // The limits: the shared strings' total size and one cell's text. Past
  // them the workbook is refused with a message that says which.
  static constexpr std::size_t kMaxSharedStrings = 512u << 20;
  static constexpr std::size_t kMaxCellText = 1u << 20;

 private:
  struct SImpl;
  std::unique_ptr<SImpl> m;
  bool Open(const std::string& sheet, std::vector<std::string>* sheetNames, std::string& error);
};

// The whole sheet at once (small workbooks and their tests): `rows` holds
// every row from the first, each as many cells as the widest row.
bool ReadXlsxSheet(const std::string& bytes, const std::string& sheet,
                   std::vector<std::vector<platform::jet::Value>>& rows, std::vector<std::string>* sheetNames,
                   std::string& error);

}  // namespace nuvratools
