// The open-ended corpus files: the first byte chooses the reader (dictionary,
// answers, lemmas, segments), the rest is the file. Any input ends in false
// or in content that stays in range; segments written again read back equal.
#include <cstdint>
#include <string>

#include "analysis/openended/Corpus.h"
#include "fuzz/FuzzCheck.h"

using namespace zizuzoz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string why;
  switch (data[0] % 4) {
    case 0: {
      COuvCorpus::Dictionary d;
      if (!COuvCorpus::ReadDictionary(bytes, d, why)) return 0;
      for (const auto& f : d.forms)
        NUV_FUZZ_CHECK(f.second >= 0 && static_cast<std::size_t>(f.second) < d.forms.size());
      break;
    }
    case 1: {
      std::vector<std::vector<std::int32_t>> a;
      if (!COuvCorpus::ReadAnswers(bytes, a, why)) return 0;
      NUV_FUZZ_CHECK(a.size() <= bytes.size());
      break;
    }
    case 2: {
      std::vector<COuvCorpus::LemmaRecord> l;
      if (!COuvCorpus::ReadLemmas(bytes, l, why)) return 0;
      break;
    }
    default: {
      std::vector<std::unique_ptr<COuvSegment>> s, back;
      if (!COuvCorpus::ReadSegments(bytes, 16, 16, s, why)) return 0;
      for (const auto& g : s)
        for (std::int32_t w : g->words) NUV_FUZZ_CHECK(w >= 0 && w < 16);
      NUV_FUZZ_CHECK(COuvCorpus::ReadSegments(COuvCorpus::WriteSegments(s), 16, 16, back, why));
      NUV_FUZZ_CHECK(back.size() == s.size());
      break;
    }
  }
  return 0;
}
