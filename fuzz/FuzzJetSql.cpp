// The Jet SQL translator: any statement, and any filter or sort text, is
// translated or refused without a crash.
#include "platform/jet/Internal.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    platform::jet::TranslateJetSql(text);
  } catch (const std::exception&) {
  }
  try {
    platform::jet::TranslateExpression(text);
  } catch (const std::exception&) {
  }
  return 0;
}
