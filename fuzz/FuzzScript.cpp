// The script language: compile any text; what compiles runs under a step
// cap, against the script tests' questions and fixed answers.
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/script/tests/ScriptTestUtil.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // longer scripts only spend the time on the same paths
  const std::string text(reinterpret_cast<const char*>(data), size);
  CTestHost host;
  CTestLanguage lang;
  lang.SetHost(&host);
  lang.SetStepLimit(20000);
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  if (!lang.Compile(text, 1, script, false, code, start, length)) return 0;
  CTokenRunValue value;
  lang.Run(script, value, code, start, length);
  return 0;
}
