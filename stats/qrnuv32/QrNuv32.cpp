/*
 * Looks up a built-in bitmap, decodes it and paints it. Three parallel arrays hold the ids, bytes
 * and sizes; QRImageApropos returns a view of the entry with id 101, without copying, or an empty
 * span. Decoder turns that view into a wxImage, and QRApropos keeps the result for the life of the
 * process, so a failed decoding also stays and gives 0 on each call.
 */
#include "stats/qrnuv32/QrNuv32.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstring>

extern const int kQrNuv32_ids[];
extern const unsigned char* const kQrNuv32_bytes[];
extern const std::size_t kQrNuv32_sizes[];
extern const std::size_t kQrNuv32_count;

namespace stx {
namespace {

// Little-endian. The top byte is widened before the shift so that it cannot reach the sign bit of
// an int.
std::uint32_t Lire32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Lire16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The picture decoded once: an uncompressed device-independent bitmap of
// 1, 4 or 8 bits with its colour table.
wxImage Decoder() {
  std::span<const std::uint8_t> f = QRImageApropos();
  // 54 bytes are the file header of 14 and an information header of 40.
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return {};
  const std::uint8_t* info = f.data() + 14;
  const std::uint32_t headerSize = Lire32(info);
  const std::int32_t w = static_cast<std::int32_t>(Lire32(info + 4));
  std::int32_t h = static_cast<std::int32_t>(Lire32(info + 8));
  const std::uint16_t bits = Lire16(info + 14);
  const std::uint32_t used = Lire32(info + 32);
  const bool topDown = h < 0;
  if (topDown) h = -h;
  std::uint32_t colours = used != 0 ? used : bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  if (w <= 0 || h <= 0 || colours == 0 || Lire32(info + 16) != 0) return {};
  const std::uint8_t* table = info + headerSize;
  const std::uint8_t* pixels = table + colours * 4;
  // Rows are padded to 4 bytes: 412 pixels of 1 bit take (412 + 31) / 32 * 4 = 52 bytes.
  const std::size_t stride = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
  if (pixels + stride * static_cast<std::size_t>(h) > f.data() + f.size()) return {};
  wxImage image(w, h, false);
  unsigned char* out = image.GetData();
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = pixels + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
    for (std::int32_t x = 0; x < w; ++x) {
      const int bit = x * bits;
      unsigned index = row[bit / 8];
      // The leftmost pixel is in the high bits: with 4 bits, x = 1 gives a shift of 8 - 4 - 4 = 0,
      // the low half.
      if (bits < 8) index = (index >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      if (index >= colours) index = 0;
      const std::uint8_t* c = table + index * 4;  // blue, green, red, reserved
      unsigned char* p = out + (static_cast<std::size_t>(y) * w + x) * 3;
      p[0] = c[2];
      p[1] = c[1];
      p[2] = c[0];
    }
  }
  return image;
}

}  // namespace

std::span<const std::uint8_t> QRImageApropos() {
  for (std::size_t i = 0; i < kQrNuv32_count; ++i)
    if (kQrNuv32_ids[i] == 101) return {kQrNuv32_bytes[i], kQrNuv32_sizes[i]};
  return {};
}

int QRApropos(wxDC& dc) {
  static const wxImage image = Decoder();
  if (!image.IsOk()) return 0;
  dc.DrawBitmap(wxBitmap(image), 0, 0, false);
  return 1;
}

}  // namespace stx
