/*
 * Builds repeatable pictures, passes them through Save and Load by way of temporary files, and
 * runs risky work in a child process. The same arguments to Patterned give the same picture, so a
 * test can rebuild its expected picture instead of keeping it. Temporary files vanish when closed,
 * so nothing is left on disk. Loading this code also silences libtiff for the whole test process.
 */
#include <gtest/gtest.h>
#include "authoring/screens/images/tests/ImageTestUtil.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tiffio.h>

#include <cstdio>

namespace imagetest {

namespace {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers' shadow memory needs more address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Kept in a nested #if because a preprocessor without __has_feature could not parse the call on
// the #elif line itself.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
}  // namespace

duvodi::CImageCP Patterned(std::int32_t width, std::int32_t height, int bpp, std::uint32_t seed) {
  duvodi::CImageCP image(width, height, bpp);
  // Unsigned arithmetic wraps by definition, and the odd multiplier keeps different seeds apart.
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&] {
    state = state * 214013u + 2531011u;
    // The low bits of such a generator repeat after short periods, so the result is taken from
    // bits 16 to 30.
    return (state >> 16) & 0x7FFF;
  };
  for (std::uint32_t i = 0; i < image.GetNumColors(); ++i)
    image.SetPaletteColor(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(next()),
                          static_cast<std::uint8_t>(next()), static_cast<std::uint8_t>(next()));
  image.Fill(0);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      // Matches the depth rounding in CImageCP: everything above 8 becomes 24 bpp and has no
      // palette to index.
      if (bpp > 8) {
        image.SetPixelColor(x, y, duvodi::RgbQuad{static_cast<std::uint8_t>(next()), static_cast<std::uint8_t>(next()),
                                                  static_cast<std::uint8_t>(next()), 0});
      } else {
        // Runs of one index, so the LZW tables fill with long strings too.
        std::uint32_t colours = image.GetNumColors();
        // Each step is 1 + seed % 7 pixels wide: seed 2 gives base index 0 for x 0 to 2 and 1 for
        // x 3 to 5, and a random 0 or 1 is added. The remainder keeps the index inside small
        // palettes.
        image.SetPixelIndex(x, y, static_cast<std::uint8_t>(((x / (1 + seed % 7)) + next() % 2) % colours));
      }
    }
  return image;
}

bool SaveBytes(duvodi::CImageCP& image, std::int32_t type, Bytes& out) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return false;
  bool ok = image.Save(f, type);
  std::fflush(f);
  std::fseek(f, 0, SEEK_END);  // libtiff leaves the stream where its last seek put it
  long size = std::ftell(f);
  // ftell gives -1 on failure, which becomes an empty result here.
  out.assign(static_cast<std::size_t>(size > 0 ? size : 0), 0);
  std::rewind(f);
  // A short read turns the result to false even when Save succeeded.
  if (!out.empty() && std::fread(out.data(), 1, out.size(), f) != out.size()) ok = false;
  std::fclose(f);
  return ok;
}

bool LoadBytes(duvodi::CImageCP& image, const Bytes& bytes, std::int32_t type, std::int32_t frame) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return false;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  // The stream was just written; it has to be repositioned before it may be read, and the decoder
  // must start at byte 0.
  std::rewind(f);
  // The frame must be set before Load. The caller's picture is used directly, so a test can see
  // what a failed load leaves in it.
  image.SetFrame(frame);
  bool ok = image.Load(f, type);
  std::fclose(f);
  return ok;
}

::testing::AssertionResult SamePixels(const duvodi::CImageCP& a, const duvodi::CImageCP& b) {
  // Only size and colours count, so pictures of different depths can be equal.
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
    return ::testing::AssertionFailure() << "size " << a.GetWidth() << "x" << a.GetHeight() << " vs "
                                         << b.GetWidth() << "x" << b.GetHeight();
  for (std::int32_t y = 0; y < a.GetHeight(); ++y)
    for (std::int32_t x = 0; x < a.GetWidth(); ++x) {
      duvodi::RgbQuad p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
      if (!(p == q))
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << "): " << int(p.red) << "," << int(p.green)
                                             << "," << int(p.blue) << " vs " << int(q.red) << "," << int(q.green)
                                             << "," << int(q.blue);
    }
  return ::testing::AssertionSuccess();
}

// libtiff reports every malformed field on stderr; the tests look at our texts instead.
const bool kQuietTiff = [] {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  return true;
}();

int InCappedChild(const std::function<bool()>& body) {
  // Unwritten stdio text would otherwise be copied into the child and could be printed twice.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    // 512 << 20 is 536870912 bytes. The limits are set in the child only, so the test process
    // keeps its own. _exit then skips the exit handlers inherited from the parent, and failures
    // recorded by assertions in body stay in the child: only its return value gets out.
    rlimit mem{512u << 20, 512u << 20};
    if (!kSanitized) setrlimit(RLIMIT_AS, &mem);
    rlimit cpu{20, 20};
    setrlimit(RLIMIT_CPU, &cpu);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by signal 11 gives -11, which cannot be confused with an exit code.
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WEXITSTATUS(status);
}

void Le16(Bytes& b, std::uint32_t v) {
  // Low byte first: 0x1234 is stored as 34 12. Bits above 16 are dropped.
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace imagetest
