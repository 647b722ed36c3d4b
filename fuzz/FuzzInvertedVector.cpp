// Any bytes as an inverted store's vector file: the envelope (plain, or a
// compressed image with its length) and every kind's image. A read ends in
// an error or in a vector that, written again plain, reads to the same image.
#include "fuzz/FuzzCheck.h"
#include "tools/datastore/Vectors.h"

#include <cstdint>
#include <string>

using namespace nuvratools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string image, error;
  bool compressed = false;
  if (!CVectorVirtual::DecodeVectorFile(std::string(reinterpret_cast<const char*>(data), size), image, compressed,
                                        error)) {
    NUV_FUZZ_CHECK(!error.empty());
    return 0;
  }
  CVectorResponse r;
  if (r.FromImage(image, 32767, error)) {
    CVectorResponse again;
    NUV_FUZZ_CHECK(again.FromImage(r.Image(), 32767, error) && again.Image() == r.Image());
  }
  CVectorNumeric n;
  if (n.FromImage(image, error)) NUV_FUZZ_CHECK(n.Image().size() == 4 + 8 * static_cast<std::size_t>(n.GetSize()));
  CVectorLong l;
  if (l.FromImage(image, error)) NUV_FUZZ_CHECK(l.Image().size() == 4 + 4 * static_cast<std::size_t>(l.GetSize()));
  CVectorOpen o;
  if (o.FromImage(image, error)) {
    CVectorOpen again;
    NUV_FUZZ_CHECK(again.FromImage(o.Image(), error) && again.GetSize() == o.GetSize());
  }
  CVectorLevelID v;
  if (v.FromImage(image, !compressed, error)) {
    CVectorLevelID again;
    NUV_FUZZ_CHECK(again.FromImage(v.Image(kModeSplit), true, error) && again.Image(kModeSplit) == v.Image(kModeSplit));
  }
  return 0;
}
