// Encoding and decoding one picture in each format, in memory. Size: the
// picture's width (--size=N, default 4000); the height is three quarters of it.
// Icons are at most 255 pixels a side, so they use a 255 x 255 picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchSize.h"
#include "authoring/screens/images/ImageCP.h"

using duvodi::CImageCP;

namespace {

// Registers an encoding and a decoding benchmark for each format in a table and runs them on a
// generated picture. Encoding goes through a temporary file into a byte vector; decoding reads
// such a vector back through a memory stream. The picture is built before the timed loop, and the
// width set by main is read only when a benchmark runs.
long g_width = 4000;

CImageCP Picture(std::int32_t w, std::int32_t h, int bpp) {
  CImageCP image(w, h, bpp);
  for (std::uint32_t i = 0; i < image.GetNumColors(); ++i)
    image.SetPaletteColor(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                          static_cast<std::uint8_t>(i * 3));
  // A photograph-like picture: smooth gradients with some noise.
  std::uint32_t s = 1;
  // Rows are stepped by GetEffWidth, not by the width times the bytes per pixel, so any padding at
  // the end of a row is respected.
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint8_t* row = image.GetBits() + static_cast<std::size_t>(y) * image.GetEffWidth();
    for (std::int32_t x = 0; x < w; ++x) {
      // A linear congruential generator whose unsigned overflow is intended. Starting from 1, it
      // gives the same noise in every run: the first value is 2745024, and its bits 16 to 18 make
      // a noise of 1.
      s = s * 214013u + 2531011u;
      int noise = static_cast<int>((s >> 16) & 7);
      if (bpp == 24) {
        row[3 * x] = static_cast<std::uint8_t>(x * 255 / w + noise);
        row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / h + noise);
        row[3 * x + 2] = static_cast<std::uint8_t>((x + y) * 127 / (w + h) + noise);
      } else {
        // With 8 bits the pixel is a palette index, constant over blocks of 16 by 16 before the
        // noise: x = 32, y = 16 gives (2 + 1) * 3 = 9.
        row[x] = static_cast<std::uint8_t>((x / 16 + y / 16) * 3 + noise);
      }
    }
  }
  return image;
}

// Through a temporary file: libtiff seeks back to write its header, which a
// memory stream would cut short.
std::vector<std::uint8_t> Encode(CImageCP& image, std::int32_t type) {
  std::FILE* f = std::tmpfile();
  bool ok = f != nullptr && image.Save(f, type);
  std::vector<std::uint8_t> out;
  if (ok) {
    // The end position gives the size of the vector, and the rewind is needed before reading the
    // bytes back.
    std::fseek(f, 0, SEEK_END);
    out.resize(static_cast<std::size_t>(std::ftell(f)));
    std::rewind(f);
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  if (f != nullptr) std::fclose(f);
  // Any failure, from opening the file to a short read, returns an empty vector; BM_Encode reports
  // a size of 0 as a failed encoding.
  if (!ok) out.clear();
  return out;
}

// One row per benchmark pair. bpp is the depth of the source picture, which selects the 24-bit or
// the palette branch in Picture.
struct Format {
  const char* name;
  std::int32_t type;
  int bpp;
};
const Format kFormats[] = {{"BMP", CImageCP::kBmp, 24}, {"GIF", CImageCP::kGif, 8},   {"JPEG", CImageCP::kJpeg, 24},
                           {"PNG", CImageCP::kPng, 24}, {"ICO", CImageCP::kIco, 8},   {"TIFF", CImageCP::kTiff, 24}};

void Size(const Format& f, std::int32_t& w, std::int32_t& h) {
  w = f.type == CImageCP::kIco ? 255 : static_cast<std::int32_t>(g_width);
  // The default width of 4000 gives a height of 3000.
  h = f.type == CImageCP::kIco ? 255 : static_cast<std::int32_t>(g_width * 3 / 4);
}

void BM_Encode(benchmark::State& state, Format f) {
  std::int32_t w, h;
  Size(f, w, h);
  CImageCP image = Picture(w, h, f.bpp);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = Encode(image, f.type).size();
  if (bytes == 0) state.SkipWithError("encode failed");
  // Throughput is counted in bytes of the uncompressed image, so formats can be compared whatever
  // their file size; file_bytes shows that size apart.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.GetHeader().biSizeImage);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_Decode(benchmark::State& state, Format f) {
  std::int32_t w, h;
  Size(f, w, h);
  CImageCP image = Picture(w, h, f.bpp);
  // Encoded once before the loop, so only opening the stream, loading and closing are timed.
  std::vector<std::uint8_t> file = Encode(image, f.type);
  for (auto _ : state) {
    std::FILE* in = ::fmemopen(file.data(), file.size(), "rb");
    CImageCP back;
    if (!back.Load(in, f.type)) state.SkipWithError("decode failed");
    std::fclose(in);
    benchmark::DoNotOptimize(back.GetBits());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.GetHeader().biSizeImage);
}

}  // namespace

int main(int argc, char** argv) {
  g_width = nuvbench::TakeSize(argc, argv, 4000);
  // Registered at run time because the names, such as Encode/PNG, come from the table. This has to
  // precede the run, and each benchmark receives its own copy of the row.
  for (const Format& f : kFormats) {
    benchmark::RegisterBenchmark((std::string("Encode/") + f.name).c_str(), BM_Encode, f)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Decode/") + f.name).c_str(), BM_Decode, f)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
