// Any bytes as an inverted store's vector file: the envelope (plain, or a
// compressed image with its length) and every kind's image. A read ends in
// an error or in a vector that, written again plain, reads to the same image.
// The file read as a stream, piece by piece, gives the same image, or
// fails where the whole read fails.
#include "fuzz/FuzzCheck.h"
#include "tools/datastore/Vectors.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace nuvratools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string image, error;
  bool compressed = false;
  const bool decoded = CVectorVirtual::DecodeVectorFile(std::string(reinterpret_cast<const char*>(data), size),
                                                        image, compressed, error);
  static const std::string path = "/tmp/fuzz_inverted_vector." + std::to_string(getpid());
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CVectorStream stream;
    bool missing = false;
    std::string streamError;
    const bool opened = stream.Open(-1, path, path, missing, streamError);
    NUV_FUZZ_CHECK(opened || !streamError.empty());
    if (decoded) {
      NUV_FUZZ_CHECK(opened && stream.Left() == image.size());
      std::string bytes(image.size(), '\0');
      NUV_FUZZ_CHECK(stream.Read(bytes.data(), bytes.size(), streamError) && bytes == image);
      char more = 0;
      NUV_FUZZ_CHECK(!stream.Read(&more, 1, streamError));
    } else if (opened) {
      // Whatever is there reads or fails, within what the file announced;
      // all of it never reads, whole or streamed (a bad checksum included).
      const bool all = stream.Left() <= 1u << 20;
      std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(stream.Left(), 1u << 20)), '\0');
      const bool read = stream.Read(bytes.data(), bytes.size(), streamError);
      NUV_FUZZ_CHECK(!(all && read));
    }
    std::remove(path.c_str());
  }
  if (!decoded) {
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
