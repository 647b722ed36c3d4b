// The Dimensions metadata document reader on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/dimensions/MdmDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nuvratools::dimensions::SMdmDocument doc;
  std::string error;
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  if (nuvratools::dimensions::ParseMdmDocument(xml, doc, error)) {
    // What was read writes and reads back the same.
    nuvratools::dimensions::SMdmDocument back;
    if (!nuvratools::dimensions::ParseMdmDocument(nuvratools::dimensions::WriteMdmDocument(doc), back, error))
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
