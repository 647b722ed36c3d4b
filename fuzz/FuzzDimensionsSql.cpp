// The Dimensions provider's statement parser on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/dimensions/DimensionsSql.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nuvratools::dimensions::SSqlStatement st;
  std::string error;
  std::string_view sql(reinterpret_cast<const char*>(data), size);
  // A refusal without a message is the failure sought; the trap kills the process, so libFuzzer
  // keeps the input. Accepted statements aren't inspected.
  if (!nuvratools::dimensions::ParseStatement(sql, st, error) && error.empty()) __builtin_trap();
  return 0;
}
