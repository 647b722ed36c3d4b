// Any bytes as an .xlsx workbook (zip, workbook, relations, shared strings,
// the first sheet): an error, or rectangular rows within the format's limits.
#include "fuzz/FuzzCheck.h"
#include "tools/interchange/XlsxSheet.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::vector<platform::jet::Value>> rows;
  std::vector<std::string> sheets;
  std::string error;
  if (!nuvratools::ReadXlsxSheet(std::string(reinterpret_cast<const char*>(data), size), "", rows, &sheets, error)) {
    NUV_FUZZ_CHECK(!error.empty());
    return 0;
  }
  NUV_FUZZ_CHECK(rows.size() <= 1048576);
  for (const auto& r : rows) NUV_FUZZ_CHECK(r.size() == rows.front().size() && r.size() <= 16384);
  return 0;
}
