// Any bytes as an .xlsx workbook (zip, workbook, relations, shared strings,
// the first sheet): an error, or rectangular rows within the format's
// limits; the sheet read as a stream gives the same rows on a second pass.
#include "fuzz/FuzzCheck.h"
#include "tools/interchange/XlsxSheet.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::vector<platform::jet::Value>> rows;
  std::vector<std::string> sheets;
  std::string error;
  if (!nuvratools::ReadXlsxSheet(bytes, "", rows, &sheets, error)) {
    NUV_FUZZ_CHECK(!error.empty());
    return 0;
  }
  NUV_FUZZ_CHECK(rows.size() <= 1048576);
  for (const auto& r : rows) NUV_FUZZ_CHECK(r.size() == rows.front().size() && r.size() <= 16384);
  // Twice through the stream: the same rows each time, as many as the whole read.
  nuvratools::CXlsxSheetStream stream;
  NUV_FUZZ_CHECK(stream.OpenBytes(bytes, "", nullptr, error));
  std::vector<std::vector<std::string>> first;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) NUV_FUZZ_CHECK(stream.Rewind(error));
    std::vector<platform::jet::Value> cells;
    std::size_t n = 0;
    while (stream.NextRow(cells, error)) {
      NUV_FUZZ_CHECK(n < rows.size() && cells.size() <= rows[n].size());
      std::vector<std::string> texts;
      for (const auto& v : cells) texts.push_back(v.ToText());
      if (pass == 0) first.push_back(texts);
      else NUV_FUZZ_CHECK(first[n] == texts);
      ++n;
    }
    NUV_FUZZ_CHECK(error.empty() && n == rows.size());
  }
  return 0;
}
