// The portfolio's ".dos" file and its clipboard data (the first byte picks
// the form). Damaged input ends in false with a reason; what was read writes
// and reads back to the same bytes.
#include "analysis/portfolio/DossierFile.h"
#include "analysis/study/StudyStrings.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

using namespace zizuzoz;

namespace {
DossierRefs Refs(const DossierElements& elements) {
  DossierRefs out;
  for (const auto& e : elements) out.push_back(e.get());
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterStudyStrings();  // the refusals come from the program's texts
    return true;
  }();
  (void)registered;
  if (size == 0) return 0;
  const bool clipboard = data[0] & 1;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  DossierElements read;
  std::string error;
  const bool ok = clipboard ? ReadClipboardBytes(bytes, nullptr, read, error)
                            : ReadPortfolioBytes(bytes, nullptr, read, error);
  if (!ok) {
    NUV_FUZZ_CHECK(!error.empty() && read.empty());
    return 0;
  }
  const std::string first = clipboard ? WriteClipboardBytes(Refs(read)) : WritePortfolioBytes(Refs(read));
  DossierElements again;
  NUV_FUZZ_CHECK(clipboard ? ReadClipboardBytes(first, nullptr, again, error)
                           : ReadPortfolioBytes(first, nullptr, again, error));
  NUV_FUZZ_CHECK(again.size() == read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    NUV_FUZZ_CHECK(again[i]->m_kind == read[i]->m_kind);
    NUV_FUZZ_CHECK(again[i]->m_level == read[i]->m_level);
    NUV_FUZZ_CHECK(again[i]->m_title == read[i]->m_title);
  }
  const std::string second = clipboard ? WriteClipboardBytes(Refs(again)) : WritePortfolioBytes(Refs(again));
  NUV_FUZZ_CHECK(second == first);
  return 0;
}
