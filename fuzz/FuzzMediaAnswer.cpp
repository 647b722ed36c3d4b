// A media answer decoded: a success names an extension of letters and
// digits only (nothing that could leave a folder) and bytes that encode
// back to the answer's content without its blanks.
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "nuvcmn/StaticTools.h"
#include "tools/dataops/MergeSurvey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size < 1 << 16 ? size : 1 << 16);
  std::string extension, bytes, why;
  const bool ok = nuvratools::DecodeMediaAnswer(text, extension, bytes, why);
  NUV_FUZZ_CHECK(ok == why.empty());
  if (!ok) {
    NUV_FUZZ_CHECK(extension.empty() && bytes.empty());
    return 0;
  }
  NUV_FUZZ_CHECK(extension.size() >= 2 && extension.size() <= 17 && extension[0] == '.');
  for (std::size_t i = 1; i < extension.size(); ++i)
    NUV_FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(extension[i])) && static_cast<unsigned char>(extension[i]) < 0x80);
  NUV_FUZZ_CHECK(!bytes.empty() && bytes.size() <= text.size());
  std::string again;
  NUV_FUZZ_CHECK(CStaticTools::DecodeToBinary(CStaticTools::EncodeFromBinary(bytes), again) && again == bytes);
  return 0;
}
