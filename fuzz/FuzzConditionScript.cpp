// The sub-populations' condition script on hostile bytes over a small
// study: it compiles and runs, or reports an error inside the text.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/variables/ConditionScript.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScriptStudyInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zizuzoz;
  auto study = nuvfuzz::MakeScriptStudy(data, size);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  SScriptError error;
  std::vector<std::string> results;
  std::string readError;
  bool ok = CompileAndRunScript(text, error, study, results, &readError);
  std::int32_t chars = CountCharacters(text);
  if (ok) {
    NUV_FUZZ_CHECK(results.size() == static_cast<std::size_t>(study.GetInterviewCount()));
    NUV_FUZZ_CHECK(error.code == 0);
  } else {
    NUV_FUZZ_CHECK(results.empty());
    NUV_FUZZ_CHECK(error.position >= 0 && error.length >= 0);
    NUV_FUZZ_CHECK(error.position + error.length <= chars + 1);
    if (error.code == 0 || error.code == 123)
      NUV_FUZZ_CHECK(error.position == 0 && error.length == chars);
  }
  return 0;
}
