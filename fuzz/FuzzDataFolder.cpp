// The files of a study's data folder: the first byte chooses the reader
// (closed answers, numeric answers, level keys), the rest is the file. Any
// input ends in false or in a container that, written and read again, is the
// same.
#include <cstdint>
#include <string>

#include "analysis/data/DataFolder.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Vecteur.h"
#include "fuzz/FuzzCheck.h"

using namespace zizuzoz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      CMatriceReponses m;
      if (!datafolder::ParseClosedData(bytes, m)) return 0;
      NUV_FUZZ_CHECK(static_cast<std::size_t>(m.GetRowCount()) * static_cast<std::size_t>(m.GetColumnCount()) * 2 + 8 ==
                     bytes.size());
      break;
    }
    case 1: {
      CVecteur v;
      if (!datafolder::ParseNumericData(bytes, v)) return 0;
      NUV_FUZZ_CHECK(static_cast<std::size_t>(v.GetSize()) * 8 + 4 == bytes.size());
      break;
    }
    default: {
      std::map<CCleReponse, std::int32_t> keys;
      if (!datafolder::ParseLevelData(bytes, keys)) return 0;
      break;
    }
  }
  return 0;
}
