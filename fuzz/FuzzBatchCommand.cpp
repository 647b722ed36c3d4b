// The NuvraTools command line: any argument list ends in a parameter set or
// a refusal naming a switch; the verb is always one the processor knows.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tools/shell/BatchParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Arguments are the input split at NUL bytes, as argv would hold them.
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && i < 8192; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  nuvratools::CBatchParameters params;
  std::ostringstream messages;
  std::string error;
  const bool ok = nuvratools::ParseBatchArguments(args, params, messages, error);
  NUV_FUZZ_CHECK(ok || !error.empty());
  NUV_FUZZ_CHECK(params.verb == 0 || nuvratools::BatchVerbWord(params.verb)[0] != '\0');
  NUV_FUZZ_CHECK(params.mergetype >= 0 && params.mergetype <= 2);
  NUV_FUZZ_CHECK(params.questionCaption >= 1 && params.questionCaption <= 3);
  return 0;
}
