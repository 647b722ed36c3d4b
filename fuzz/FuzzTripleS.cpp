// The Triple-S metadata readers (XML, and the keyword text through the
// import, into a scratch folder) and the comma-separated data splitter: any
// bytes end in variables within bounds or a clear refusal.
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/files/Files.h"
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
  // The keyword text: a file of these bytes, no data beside it.
  static const std::string folder = platform::files::CreateTempFolder("fuzztriples");
  const std::string source = folder + "/m" + std::to_string(::getpid()) + ".sss";
  if (platform::files::WriteFileAtomic(source, bytes)) {
    CTripleSTools tools;
    const nuvratools::SDataMapRun run = tools.ImportText(source, folder + "/t.qes", nuvratools::STripleSImport{});
    NUV_FUZZ_CHECK(!run.ok && !run.error.empty());  // no ".asc": never a whole import
    platform::files::RemoveFile(folder + "/t.qes");
  }
  return 0;
}
