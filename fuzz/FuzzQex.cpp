// The .qex exchange file: read from bytes, save what was read, read it again.
// A first reading may keep what the format does not hold only partly (a
// damaged file is read as far as it goes), so the oracle is the fixed point:
// the saved file reads back, and saving and reading that again changes nothing.
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Questionnaire.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char templ[] = "/tmp/fuzzqex.XXXXXX";
    const char* made = ::mkdtemp(templ);
    return std::string(made ? made : "/tmp") + "/";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CQuestionnaire q;
  if (!q.ReadFromExchangeMemory({reinterpret_cast<const char*>(data), size}, "")) {
    NUV_FUZZ_CHECK(q.GetLastErrorCode() >= 1 && q.GetLastErrorCode() <= 8 && !q.GetLastError().empty());
    return 0;
  }
  const std::string first = Folder() + "first.qex", second = Folder() + "second.qex";
  NUV_FUZZ_CHECK(q.SaveToExchangeFormat(first, ""));
  CQuestionnaire q2;
  NUV_FUZZ_CHECK(q2.ReadFromExchangeFormat(first, ""));
  NUV_FUZZ_CHECK(q2.SaveToExchangeFormat(second, ""));
  CQuestionnaire q3;
  NUV_FUZZ_CHECK(q3.ReadFromExchangeFormat(second, ""));
  NUV_FUZZ_CHECK(q3 == q2);
  return 0;
}
