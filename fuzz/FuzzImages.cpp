// Picture files as any outside program or hand may leave them: every decoder
// reads the same bytes (frames 0 and 1), fails or reads a picture of a sane
// size, and never leaves a failed load's picture changed. A picture that was
// read writes and reads back in the lossless formats pixel for pixel.
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "authoring/screens/images/ImageCP.h"
#include "fuzz/FuzzCheck.h"

using duvodi::CImageCP;

namespace {

bool Decode(CImageCP& image, const std::uint8_t* data, std::size_t size, std::int32_t type, std::int32_t frame) {
  std::FILE* f = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (f == nullptr) return false;
  image.SetFrame(frame);
  bool ok = image.Load(f, type);
  std::fclose(f);
  return ok;
}

bool Same(const CImageCP& a, const CImageCP& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  for (std::int32_t y = 0; y < a.GetHeight(); ++y)
    for (std::int32_t x = 0; x < a.GetWidth(); ++x)
      if (!(a.GetPixelColor(x, y) == b.GetPixelColor(x, y))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  for (std::int32_t type = 0; type <= 5; ++type)
    for (std::int32_t frame = 0; frame <= 1; ++frame) {
      CImageCP image(2, 2, 8);
      image.Fill(7);
      bool ok = Decode(image, data, size, type, frame);
      if (!ok) {
        NUV_FUZZ_CHECK(image.GetWidth() == 2 && image.GetPixelIndex(1, 1) == 7);
        continue;
      }
      if (image.IsEmpty() || image.GetWidth() * image.GetHeight() > 4096) continue;
      NUV_FUZZ_CHECK(image.GetWidth() > 0 && image.GetHeight() > 0);
      // Our own writers, read back by our own readers.
      for (std::int32_t out : {CImageCP::kBmp, CImageCP::kPng, CImageCP::kGif}) {
        if (out == CImageCP::kGif && image.GetBpp() > 8) continue;
        char* buffer = nullptr;
        std::size_t length = 0;
        std::FILE* f = ::open_memstream(&buffer, &length);
        bool saved = image.Save(f, out);
        std::fclose(f);
        if (saved) {
          CImageCP back;
          NUV_FUZZ_CHECK(Decode(back, reinterpret_cast<std::uint8_t*>(buffer), length, out, 0));
          NUV_FUZZ_CHECK(Same(image, back));
        }
        std::free(buffer);
      }
    }
  return 0;
}
