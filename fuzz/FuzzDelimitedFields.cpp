// The delimited file's field splitter: a line without quotes splits into
// exactly the pieces between separators; with quotes, no field holds more
// than the line, and the fields never outnumber the separators plus one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tools/dataops/MergeSurvey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the separators, the rest is the line.
  static const char* const kSeparators[] = {";", "\t", ",", ";,", ":", "\t;:,"};
  const std::string_view separators = kSeparators[data[0] % 6];
  const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1 < 1 << 16 ? size - 1 : 1 << 16);
  std::vector<std::string> fields;
  nuvratools::SplitDelimitedFields(line, separators, fields);
  std::size_t separatorCount = 0;
  for (const char c : line) separatorCount += separators.find(c) != std::string_view::npos ? 1 : 0;
  NUV_FUZZ_CHECK(!fields.empty());
  NUV_FUZZ_CHECK(fields.size() <= separatorCount + 1);
  std::size_t total = 0;
  for (const auto& f : fields) total += f.size();
  NUV_FUZZ_CHECK(total <= line.size());
  if (line.find('"') == std::string_view::npos) {
    NUV_FUZZ_CHECK(fields.size() == separatorCount + 1);
    std::size_t at = 0;
    for (const auto& f : fields) {
      NUV_FUZZ_CHECK(line.substr(at, f.size()) == f);
      at += f.size() + 1;
    }
  }
  return 0;
}
