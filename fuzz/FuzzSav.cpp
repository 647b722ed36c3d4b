// Any bytes as a .sav file through the import's reader: opening ends in a
// code, or in a dictionary and cases whose every value reads within bounds.
#include "fuzz/FuzzCheck.h"
#include "platform/spssio/SpssIo.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace spssio;

// Puts the input in a temporary file, because the reader opens by path, then walks the dictionary
// and after it the cases. The type list filled in the variable pass decides which value call the
// case pass makes for each column. One handle from the open serves every later call until the
// close.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The process id keeps parallel fuzzing processes off each other's file; runs within one process
  // reuse it, and "wb" truncates what the last run left.
  static const std::string path = "/tmp/fuzz_sav_" + std::to_string(getpid()) + ".sav";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  int h = 0;
  const int rc = spssOpenRead(path, &h);
  if (rc != SPSS_OK) {
    // A refusal must be a positive code; a negative one fails here.
    NUV_FUZZ_CHECK(rc > 0);
    return 0;
  }
  long cases = 0;
  int vars = 0;
  NUV_FUZZ_CHECK(spssGetNumberofCases(h, &cases) == SPSS_OK && cases >= 0);
  NUV_FUZZ_CHECK(spssGetNumberofVariables(h, &vars) == SPSS_OK && vars >= 0);
  std::vector<int> types;
  for (int v = 0; v < vars; ++v) {
    std::string name, label;
    int type = -1, length = 0, format = 0, dec = 0, width = 0, count = 0;
    double m[3];
    NUV_FUZZ_CHECK(spssGetVarInfo(h, v, name, &type) == SPSS_OK && type >= 0 && type <= kMaxStringWidth);
    types.push_back(type);
    spssGetVarLabelLong(h, name, label, 32767, &length);
    spssGetVarPrintFormat(h, name, &format, &dec, &width);
    if (type == 0) {
      spssGetVarNMissingValues(h, name, &format, &m[0], &m[1], &m[2]);
      std::vector<double> values;
      std::vector<std::string> labels;
      spssGetVarNValueLabels(h, name, values, labels, &count);
      NUV_FUZZ_CHECK(values.size() == labels.size());
    }
  }
  std::vector<char> buffer(kMaxStringWidth + 1);
  // The cap bounds the time spent when the file yields a huge case count.
  for (long c = 0; c < cases && c < 2000; ++c) {
    // A case that cannot be reached or read is skipped, not a failure.
    if (spssSeekNextCase(h, c) != SPSS_OK || spssReadCaseRecord(h) != SPSS_OK) continue;
    for (int v = 0; v < vars; ++v) {
      double d = 0;
      // Value calls count variables from 1, spssGetVarInfo from 0: v = 0 is asked for as 1.
      if (types[static_cast<std::size_t>(v)] == 0) NUV_FUZZ_CHECK(spssGetValueNumeric(h, v + 1, &d) == SPSS_OK);
      else NUV_FUZZ_CHECK(spssGetValueChar(h, v + 1, buffer.data(), static_cast<int>(buffer.size())) == SPSS_OK);
    }
  }
  NUV_FUZZ_CHECK(spssCloseRead(h) == SPSS_OK);
  return 0;
}
