// The Triple-S metadata reader and the comma-separated data splitter: any
// bytes end in variables within bounds or a clear refusal.
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/triples/TripleS.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using nuvratools::CTripleSTools;
  const std::string bytes(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 1 << 16));
  nuvratools::STripleSMetadata meta;
  std::string error;
  if (CTripleSTools::ParseMetadataXml(bytes, meta, error)) {
    NUV_FUZZ_CHECK(meta.variables.size() <= CTripleSTools::kMaxVariables);
    for (const auto& v : meta.variables) NUV_FUZZ_CHECK(v.start == 0 || v.finish >= v.start);
  } else {
    NUV_FUZZ_CHECK(!error.empty());
  }
  std::vector<std::string> fields;
  CTripleSTools::SplitCsvLine(bytes, fields);
  NUV_FUZZ_CHECK(!fields.empty());
  return 0;
}
