// BMP and ICO field by field; PNG, JPEG and TIFF through their libraries.
// Every size a file states is checked against the bytes it holds before
// anything is allocated, so a lying file fails with a text.
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "authoring/screens/images/ImageCP.h"

namespace duvodi {

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  // The top byte is widened to unsigned before its shift, since a value of 128 or more would
  // otherwise reach the sign bit of an int. Bytes 28 01 00 00 in hex give 296.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
bool ReadAll(std::FILE* f, void* to, std::size_t n) { return n == 0 || std::fread(to, 1, n, f) == n; }

// A write is good only once the stream took every byte and flushed them.
bool WriteAll(std::FILE* f, const void* from, std::size_t n) {
  // A count of 0 succeeds without touching the stream, so a null source pointer with nothing to
  // write is accepted.
  return f != nullptr && (n == 0 || std::fwrite(from, 1, n, f) == n);
}
// Buffered bytes may fail only when they are pushed out, so fflush runs first; ferror then also
// reports a failure from an earlier write that a library made on the same stream.
bool Flushed(std::FILE* f) { return f != nullptr && std::fflush(f) == 0 && !std::ferror(f); }

std::uint32_t Stride(std::int64_t width, int bpp) {
  // Rows are padded to whole 32-bit words. A width of 10 at 24 bits needs 240 bits, so (240 + 31)
  // / 32 = 8 words, or 32 bytes for 30 bytes of pixels. The 64-bit width keeps the product from
  // overflowing.
  return static_cast<std::uint32_t>(((width * bpp + 31) / 32) * 4);
}

}  // namespace

// ---------------------------------------------------------------- BMP

bool CImageBMP::Decode(std::FILE* f) {
  if (f == nullptr) return false;
  // The picture need not begin at the start of the stream, so the offsets it states are counted
  // from here.
  long start = std::ftell(f);
  std::int64_t fileBytes = RemainingBytes(f);
  std::uint8_t fh[14];
  if (!ReadAll(f, fh, sizeof fh)) {
    SetLastError("Truncated BMP file");
    return false;
  }
  // Without the BM mark the data is taken as a bare info header, as resources hold it. The 14
  // bytes just read are then part of that header, so the stream goes back to the start.
  bool hasFileHeader = fh[0] == 'B' && fh[1] == 'M';
  std::uint32_t bitsOffset = hasFileHeader ? Le32(fh + 10) : 0;
  if (!hasFileHeader) std::fseek(f, start, SEEK_SET);
  std::uint8_t ih[40];
  if (!ReadAll(f, ih, 4)) {
    SetLastError("Truncated BMP header");
    return false;
  }
  std::uint32_t headerSize = Le32(ih);
  // The 12-byte header is the old form with 16-bit sizes and three-byte colour entries; the longer
  // ones have 32-bit sizes and four-byte entries.
  bool os2 = headerSize == 12;
  if (!os2 && (headerSize < 40 || headerSize > 256)) {
    SetLastError("Unknown BMP header size");
    return false;
  }
  // The 4 bytes of the header size are already in ih, so this reads the other 8 or 36.
  if (!ReadAll(f, ih + 4, (os2 ? 12 : 40) - 4)) {
    SetLastError("Truncated BMP header");
    return false;
  }
  // Longer headers begin with the same 40 bytes. The rest is skipped unread, which leaves the
  // stream at the colour table.
  if (!os2 && headerSize > 40) std::fseek(f, headerSize - 40, SEEK_CUR);
  std::int32_t width, height;
  int bpp;
  std::uint32_t compression = 0, colours = 0;
  if (os2) {
    width = Le16(ih + 4);
    height = static_cast<std::int16_t>(Le16(ih + 6));
    bpp = Le16(ih + 10);
  } else {
    width = static_cast<std::int32_t>(Le32(ih + 4));
    height = static_cast<std::int32_t>(Le32(ih + 8));
    bpp = Le16(ih + 14);
    compression = Le32(ih + 16);
    colours = Le32(ih + 32);
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
    SetLastError("Unsupported BMP depth");
    return false;
  }
  // Compressed rows would need the system's decoder to be drawn; we have none.
  if (compression != 0) {
    SetLastError("Unsupported BMP compression");
    return false;
  }
  // A negative height marks rows stored from the top, and such files are refused here along with
  // empty ones. The later casts to unsigned rely on both sizes being positive.
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
    SetLastError("BMP size out of range");
    return false;
  }
  std::uint32_t tableMax = bpp <= 8 ? (1u << bpp) : 0;
  // A stated count of 0 stands for the full table: 2, 16 or 256 entries for 1, 4 or 8 bits, and
  // none for 24.
  if (colours == 0) colours = tableMax;
  if (bpp <= 8 && colours > tableMax) {
    SetLastError("Bad BMP colour count");
    return false;
  }
  // A 24-bit file may still carry a colour table as a hint. Its size counts towards the place of
  // the rows, but the entries are not read.
  if (bpp > 8 && colours > 256) {
    SetLastError("Bad BMP colour count");
    return false;
  }
  std::uint32_t entry = os2 ? 3 : 4;
  // The sums are done in 64 bits so that stated sizes cannot wrap round. A 10 by 10 picture at 24
  // bits with a file header has its rows at 14 + 40 = 54 or later and takes 32 * 10 = 320 bytes,
  // so the file needs at least 374.
  std::uint64_t rows = static_cast<std::uint64_t>(Stride(width, bpp)) * height;
  std::uint64_t headerBytes = (hasFileHeader ? 14 : 0) + headerSize;
  std::uint64_t tableBytes = static_cast<std::uint64_t>(colours) * entry;
  // With a file header the rows may lie beyond the table, with a gap between them, but not inside
  // the table. Without one they follow it directly.
  std::uint64_t dataAt = hasFileHeader ? bitsOffset : headerBytes + tableBytes;
  if (hasFileHeader && (bitsOffset < headerBytes + tableBytes || bitsOffset > static_cast<std::uint64_t>(fileBytes))) {
    SetLastError("Bad BMP bits offset");
    return false;
  }
  if (dataAt + rows > static_cast<std::uint64_t>(fileBytes)) {
    SetLastError("Truncated BMP rows");
    return false;
  }
  if (Create(width, height, bpp) == nullptr) return false;
  if (bpp <= 8) {
    RgbQuad* pal = GetPalette();
    // A file may give fewer entries than the depth allows, say 20 of 256; the others stay black
    // rather than undefined.
    std::fill_n(pal, GetNumColors(), RgbQuad{});
    std::vector<std::uint8_t> table(tableBytes);
    if (!ReadAll(f, table.data(), table.size())) {
      Clear();
      SetLastError("Truncated BMP colour table");
      return false;
    }
    for (std::uint32_t i = 0; i < colours; ++i) pal[i] = RgbQuad{table[i * entry], table[i * entry + 1], table[i * entry + 2], 0};
  }
  // The stated offset decides where reading goes on, because neither a gap nor the table of a
  // 24-bit file has been consumed.
  std::fseek(f, static_cast<long>(start + static_cast<long>(dataAt)), SEEK_SET);
  // File and memory both keep the bottom row first, with the same padding, so the rows are read in
  // one block without conversion. On failure the picture is cleared, so no half-filled one
  // remains.
  if (!ReadAll(f, GetBits(), rows)) {
    Clear();
    SetLastError("Truncated BMP rows");
    return false;
  }
  return true;
}

bool CImageBMP::AdaptToPalette(CImageCP& image, const std::vector<RgbQuad>& palette) {
  // The new palette must fit in the image's own table. Images above 8 bits have no indexes to
  // remap and are refused.
  if (image.IsEmpty() || image.GetBpp() > 8 || palette.empty() || palette.size() > image.GetNumColors()) return false;
  // Each entry's nearest colour of the palette; on equal distances the lower index.
  std::vector<std::uint8_t> map(image.GetNumColors());
  // The match is worked out once per entry, not per pixel, by squared distance over the three
  // channels. Against black and white, a grey of 10 is 3 * 10 * 10 = 300 from black and 3 * 245 *
  // 245 = 180075 from white, so it maps to black.
  for (std::uint32_t i = 0; i < image.GetNumColors(); ++i) {
    std::uint8_t nearest = 0;
    long best = -1;
    RgbQuad c = image.GetPaletteColor(static_cast<std::uint8_t>(i));
    for (std::size_t k = 0; k < palette.size(); ++k) {
      long db = palette[k].blue - c.blue, dg = palette[k].green - c.green, dr = palette[k].red - c.red;
      long d = db * db + dg * dg + dr * dr;
      // The strict comparison keeps the first of equally near entries; -1 marks that none has been
      // compared yet.
      if (best < 0 || d < best) {
        best = d;
        nearest = static_cast<std::uint8_t>(k);
      }
    }
    map[i] = nearest;
  }
  for (std::int32_t y = 0; y < image.GetHeight(); ++y)
    for (std::int32_t x = 0; x < image.GetWidth(); ++x) image.SetPixelIndex(x, y, map[image.GetPixelIndex(x, y)]);
  // The old colours may go only now, since the map was built from them. Clearing the whole table
  // first keeps old entries from surviving above the new palette's last one.
  std::fill_n(image.GetPalette(), image.GetNumColors(), RgbQuad{});
  image.SetPalette(palette.data(), static_cast<std::uint32_t>(palette.size()));
  return true;
}

bool CImageBMP::DecodeMemory(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return false;
  // The memory stream lets Decode serve both sources. It reads from data directly, so nothing is
  // written through the const_cast.
  std::FILE* f = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (f == nullptr) return false;
  bool ok = Decode(f);
  std::fclose(f);
  return ok;
}

bool CImageBMP::Encode(std::FILE* f) {
  if (IsEmpty() || f == nullptr) {
    SetLastError("Can't write BMP file");
    return false;
  }
  std::vector<std::uint8_t> fh;
  fh.push_back('B');
  fh.push_back('M');
  // The total counts the 14 bytes of this header, which GetSize() leaves out.
  Put32(fh, GetSize() + 14);
  Put32(fh, 0);
  // Offset of the rows: file header, 40-byte info header, then four bytes per entry. With 256
  // entries that is 14 + 40 + 1024 = 1078. It holds only because GetBlock() keeps info header,
  // palette and rows in that order without gaps.
  Put32(fh, 14 + 40 + 4 * GetNumColors());
  if (!WriteAll(f, fh.data(), fh.size()) || !WriteAll(f, GetBlock(), GetSize()) || !Flushed(f)) {
    SetLastError("Write error in BMP file");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- ICO

bool CImageIcon::Decode(std::FILE* f) {
  if (f == nullptr) return false;
  long start = std::ftell(f);
  std::int64_t fileBytes = RemainingBytes(f);
  std::uint8_t dir[6];
  // The directory starts with a zero word and then the kind: 1 for icons. Cursors have 2 there and
  // are refused.
  if (!ReadAll(f, dir, 6) || Le16(dir) != 0 || Le16(dir + 2) != 1) {
    SetLastError("Not an icon file");
    return false;
  }
  std::uint32_t count = Le16(dir + 4);
  // Each directory entry takes 16 bytes after the 6 of the head, so the count is held against the
  // file's size before the vector is allocated.
  if (count == 0 || 6 + 16ull * count > static_cast<std::uint64_t>(fileBytes)) {
    SetLastError("Bad icon entry count");
    return false;
  }
  std::vector<std::uint8_t> entries(16 * count);
  if (!ReadAll(f, entries.data(), entries.size())) {
    SetLastError("Truncated icon directory");
    return false;
  }
  // Set before the frame is checked, so that after a request for a missing entry the number of
  // entries is still known.
  m_numFrames = static_cast<std::int32_t>(count);
  if (m_frame < 0 || static_cast<std::uint32_t>(m_frame) >= count) {
    SetLastError("Icon entry not present");
    return false;
  }
  const std::uint8_t* e = entries.data() + 16 * m_frame;
  int bpp = e[2] == 2 ? 1 : e[2] == 16 ? 4 : 8;
  // One byte holds each side, so the format writes 256 as 0.
  std::int32_t width = e[0] == 0 ? 256 : e[0];
  std::int32_t height = e[1] == 0 ? 256 : e[1];
  std::uint64_t offset = Le32(e + 12);
  // Entry offset, info header, palette and colour rows. A 32 by 32 icon of 16 colours at offset 22
  // needs 22 + 40 + 64 + 16 * 32 = 638 bytes. The mask after the rows is not read and so not
  // counted.
  std::uint64_t need = offset + 40 + 4ull * (1u << bpp) + static_cast<std::uint64_t>(Stride(width, bpp)) * height;
  if (need > static_cast<std::uint64_t>(fileBytes)) {
    SetLastError("Icon entry past the end of the file");
    return false;
  }
  if (Create(width, height, bpp) == nullptr) return false;
  m_transIndex = -1;
  // The 40 bytes skipped are the entry's own info header; sizes and depth have come from the
  // directory instead.
  std::fseek(f, start + static_cast<long>(offset) + 40, SEEK_SET);
  if (!ReadAll(f, GetPalette(), 4 * GetNumColors()) || !ReadAll(f, GetBits(), GetHeader().biSizeImage)) {
    Clear();
    SetLastError("Truncated icon image");
    return false;
  }
  // The palette was read raw, and a file may have anything in the fourth byte of an entry.
  for (std::uint32_t i = 0; i < GetNumColors(); ++i) GetPalette()[i].reserved = 0;
  return true;
}

bool CImageIcon::Encode(std::FILE* f) {
  // The directory has one byte for each side, and Decode takes palette pictures only, so sides
  // stop at 255 and depth at 8 bits.
  if (GetBpp() > 8 || GetWidth() >= 256 || GetHeight() >= 256) {
    SetLastError("Can't save this image as icon");
    return false;
  }
  if (GetPalette() == nullptr || f == nullptr) return false;
  std::uint32_t h = static_cast<std::uint32_t>(GetHeight()), w = static_cast<std::uint32_t>(GetWidth());
  std::uint32_t maskBytes = h * w / 4;
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(static_cast<std::uint8_t>(w));
  out.push_back(static_cast<std::uint8_t>(h));
  // 256 entries do not fit the byte and become 0, which Decode reads back as 8 bits.
  out.push_back(static_cast<std::uint8_t>(GetNumColors()));
  out.push_back(0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(GetBpp()));
  Put32(out, h * GetEffWidth() + maskBytes + 4 * GetNumColors() + 40);
  // The one image starts right after the 6-byte head and its single 16-byte entry.
  Put32(out, 22);
  Put32(out, 40);
  Put32(out, w);
  // The icon format states twice the height here, because the colour rows and the mask rows share
  // one info header.
  Put32(out, h * 2);
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(GetBpp()));
  Put32(out, 0);
  Put32(out, h * GetEffWidth());
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  const auto* pal = reinterpret_cast<const std::uint8_t*>(GetPalette());
  out.insert(out.end(), pal, pal + 4 * GetNumColors());
  out.insert(out.end(), GetBits(), GetBits() + h * GetEffWidth());
  out.resize(out.size() + maskBytes, 0);
  if (!WriteAll(f, out.data(), out.size()) || !Flushed(f)) {
    SetLastError("Write error in icon file");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- PNG

namespace {
// The library's errors come back here instead of aborting.
void PngError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
// Warnings do not stop a decode and are dropped; without this handler the library would print
// them.
void PngWarning(png_structp, png_const_charp) {}
}  // namespace

bool CImagePNG::Decode(std::FILE* f) {
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Declared before setjmp, so that a jump back from a later error finds it constructed and its
  // memory is released on return.
  std::vector<std::uint8_t> row;
  // This branch runs both when info could not be made and when any library call below fails. It
  // frees the library's structures and clears a picture that may be half filled.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    Clear();
    SetLastError("Corrupted PNG file");
    return false;
  }
  // The limits must be set before png_read_info, which then rejects a larger picture as an error.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  // 8u << 20 is 8 MiB, the most that the library may allocate for one chunk.
  png_set_chunk_malloc_max(png, 8u << 20);
  png_init_io(png, f);
  png_read_info(png, info);
  // Both values describe the file as stored. The transformations asked for below do not change
  // them, so the later tests still see the original layout.
  int colorType = png_get_color_type(png, info);
  int bitDepth = png_get_bit_depth(png, info);
  if (colorType & PNG_COLOR_MASK_ALPHA) {
    // Transparent areas are composed onto the screens' blue.
    png_color_16 bg{};
    bg.red = 31;
    bg.green = 127;
    bg.blue = 255;
    // The background must have the file's own sample depth. The factor 257 spreads 8 bits over 16:
    // 255 * 257 = 65535 and 31 * 257 = 7967.
    if (bitDepth == 16) {
      bg.red = 31 * 257;
      bg.green = 127 * 257;
      bg.blue = 255 * 257;
    }
    // Grey with alpha has to become colour, or the blue background could not be expressed in it.
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_background(png, &bg, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  }
  if (bitDepth == 16) png_set_strip_16(png);
  // Two bits per pixel has no image depth: such rows, and grey below 8 bits, become bytes.
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE && bitDepth == 2) png_set_packing(png);
  int passes = png_set_interlace_handling(png);
  // Must follow every transformation request and come before the channels, depth and row size are
  // asked for, as it makes those queries describe the converted rows.
  png_read_update_info(png, info);
  // Colour gives 3 * 8 = 24, a 4-bit palette 1 * 4 = 4, and 2-bit indexes unpacked to bytes give
  // 8.
  int depth = png_get_channels(png, info) * png_get_bit_depth(png, info);
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetLastError("Unsupported PNG layout");
    return false;
  }
  std::int32_t w = static_cast<std::int32_t>(png_get_image_width(png, info));
  std::int32_t h = static_cast<std::int32_t>(png_get_image_height(png, info));
  if (Create(w, h, depth) == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // png_read_row writes that many bytes into row, which is only GetEffWidth() long. A larger
  // figure takes the common error branch.
  if (png_get_rowbytes(png, info) > GetEffWidth()) std::longjmp(png_jmpbuf(png), 1);
  if (depth <= 8) {
    std::fill_n(GetPalette(), GetNumColors(), RgbQuad{});
    png_colorp palette = nullptr;
    int n = 0;
    // Entries beyond those in the file stay black from the fill above. A picture without a palette
    // of its own is grey and gets a ramp instead.
    if (png_get_PLTE(png, info, &palette, &n) && colorType == PNG_COLOR_TYPE_PALETTE) {
      for (int i = 0; i < n && static_cast<std::uint32_t>(i) < GetNumColors(); ++i)
        SetPaletteColor(static_cast<std::uint8_t>(i), palette[i].red, palette[i].green, palette[i].blue);
    } else {
      SetGrayPalette();
    }
  }
  row.assign(GetEffWidth(), 0);
  CImageIterator it(*this);
  for (int pass = 0; pass < passes; ++pass) {
    // PNG delivers the top row first while the image keeps the bottom row first, so the iterator
    // starts at the top and PrevRow moves down the picture. An interlaced file does this once per
    // pass.
    it.Upset();
    for (std::int32_t y = 0; y < h; ++y) {
      if (pass > 0) it.GetRow(row.data(), GetEffWidth());
      png_read_row(png, row.data(), nullptr);
      if (depth == 24) SwapRedBlue(row.data(), 3 * static_cast<std::size_t>(w));
      it.SetRow(row.data(), GetEffWidth());
      it.PrevRow();
    }
  }
  // Reads what follows the pixels. An error here still goes to the branch above and discards the
  // picture.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool CImagePNG::Encode(std::FILE* f) {
  if (f == nullptr || IsEmpty()) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Both vectors are made before setjmp, so a write error that jumps back does not pass over their
  // construction.
  std::vector<std::uint8_t> row(GetEffWidth());
  std::vector<png_color> palette;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    SetLastError("Write error in PNG file");
    return false;
  }
  png_init_io(png, f);
  bool colour = GetBpp() > 8;
  png_set_IHDR(png, info, static_cast<png_uint_32>(GetWidth()), static_cast<png_uint_32>(GetHeight()),
               colour ? 8 : GetBpp(), colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette has to be set before png_write_info, which writes it out. Colour pictures skip
  // this and are stored as three 8-bit samples.
  if (!colour) {
    // Exactly the image's own entries: 2 for one bit, 16 for four, 256 for eight.
    for (std::uint32_t i = 0; i < GetNumColors(); ++i) {
      RgbQuad c = GetPaletteColor(static_cast<std::uint8_t>(i));
      palette.push_back(png_color{c.red, c.green, c.blue});
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_write_info(png, info);
  CImageIterator it(*this);
  it.Upset();
  for (std::int32_t y = 0; y < GetHeight(); ++y) {
    it.GetRow(row.data(), GetEffWidth());
    // The swap works on the copy in row, so the image itself keeps blue first.
    if (colour) SwapRedBlue(row.data(), 3 * static_cast<std::size_t>(GetWidth()));
    png_write_row(png, row.data());
    it.PrevRow();
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // png_write_end does not promise that the stream's own buffer has been written, so a full disk
  // may show only here.
  if (!Flushed(f)) {
    SetLastError("Write error in PNG file");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- JPEG

namespace {
// mgr must stay the first member: the library knows only its address, and JpegExit casts that back
// to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// The library's default handler ends the process. The jump returns to the setjmp of the running
// Decode or Encode, so that one must be set before any call that can fail.
void JpegExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
void JpegSilent(j_common_ptr) {}
// A progressive file of endless scans would keep the decoder busy for ever.
void JpegProgress(j_common_ptr c) {
  // The library calls this monitor during its work. Scan 301 raises an ordinary library error,
  // which leaves through JpegExit.
  if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > 300) {
    c->err->msg_code = JERR_BAD_PROGRESSION;
    c->err->error_exit(c);
  }
}
}  // namespace

bool CImageJPEG::Decode(std::FILE* f, const std::uint8_t* data, std::size_t size) {
  // Either source will do; when both are given the stream is used and the bytes are ignored.
  if (f == nullptr && (data == nullptr || size == 0)) return false;
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  jpeg_progress_mgr progress{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegExit;
  err.mgr.output_message = JpegSilent;
  std::vector<std::uint8_t> line;
  // Set before jpeg_create_decompress, so that even a failure there lands here. The zeroed cinfo
  // makes the destroy call valid at that early point.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    Clear();
    SetLastError("Corrupted JPEG file");
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // Creation resets the structure apart from its error handler, so the monitor and the memory
  // limit can only be set after it.
  progress.progress_monitor = JpegProgress;
  cinfo.progress = &progress;
  cinfo.mem->max_memory_to_use = 256l << 20;
  if (f != nullptr) jpeg_stdio_src(&cinfo, f);
  else jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // Both have four components, for which the image has no layout.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&cinfo);
    SetLastError("Unsupported JPEG colour space");
    return false;
  }
  // Checked between the header and jpeg_start_decompress, where the large buffers are allocated.
  // The product is taken in 64 bits, so big sides cannot wrap to a small number.
  if (cinfo.image_width > static_cast<unsigned>(kMaxImageSide) || cinfo.image_height > static_cast<unsigned>(kMaxImageSide) ||
      static_cast<std::uint64_t>(cinfo.image_width) * cinfo.image_height * cinfo.num_components > kMaxImageBytes) {
    jpeg_destroy_decompress(&cinfo);
    SetLastError("JPEG size out of range");
    return false;
  }
  jpeg_start_decompress(&cinfo);
  int comps = cinfo.output_components;
  // One component becomes an 8-bit picture with a grey palette, three become 24 bits.
  if (comps != 1 && comps != 3) std::longjmp(err.jump, 1);
  if (Create(static_cast<std::int32_t>(cinfo.output_width), static_cast<std::int32_t>(cinfo.output_height), 8 * comps) ==
      nullptr) {
    std::string why = GetLastError();
    jpeg_destroy_decompress(&cinfo);
    SetLastError(why);
    return false;
  }
  if (comps == 1) SetGrayPalette();
  line.assign(static_cast<std::size_t>(cinfo.output_width) * comps, 0);
  CImageIterator it(*this);
  it.Upset();
  // The library advances output_scanline with each row read, which is what ends the loop.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {line.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    if (comps == 3) SwapRedBlue(line.data(), line.size());
    it.SetRow(line.data(), static_cast<std::int64_t>(line.size()));
    it.PrevRow();
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool CImageJPEG::Encode(std::FILE* f) {
  if (f == nullptr || IsEmpty()) return false;
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegExit;
  err.mgr.output_message = JpegSilent;
  // Always three bytes per pixel: palette pictures are written as colour too, each pixel looked up
  // through GetPixelColor.
  std::vector<std::uint8_t> line(3 * static_cast<std::size_t>(GetWidth()));
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    SetLastError("Write error in JPEG file");
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(GetWidth());
  cinfo.image_height = static_cast<JDIMENSION>(GetHeight());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space already set, as the defaults depend on it, and must come before the
  // quality, which it would otherwise reset.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, GetJpegQuality(), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (std::int32_t r = 0; r < GetHeight(); ++r) {
    // JPEG wants the top row first. With a height of 100, r = 0 reads y = 99 and r = 99 reads y =
    // 0.
    std::int32_t y = GetHeight() - 1 - r;
    for (std::int32_t x = 0; x < GetWidth(); ++x) {
      RgbQuad c = GetPixelColor(x, y);
      line[3 * x] = c.red;
      line[3 * x + 1] = c.green;
      line[3 * x + 2] = c.blue;
    }
    JSAMPROW rows[1] = {line.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Writes the last buffered data and the end marker, so the stream can be flushed and judged only
  // afterwards.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  if (!Flushed(f)) {
    SetLastError("Write error in JPEG file");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- TIFF

namespace {
tsize_t TiffRead(thandle_t h, tdata_t buf, tsize_t n) {
  return static_cast<tsize_t>(std::fread(buf, 1, static_cast<std::size_t>(n), static_cast<std::FILE*>(h)));
}
tsize_t TiffWrite(thandle_t h, tdata_t buf, tsize_t n) {
  return static_cast<tsize_t>(std::fwrite(buf, 1, static_cast<std::size_t>(n), static_cast<std::FILE*>(h)));
}
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<std::FILE*>(h);
  // fseek takes a long, which has 32 bits on some platforms, so absolute offsets above 2 GiB are
  // refused rather than cut.
  if (off > static_cast<toff_t>(0x7FFFFFFF) && whence == SEEK_SET) return static_cast<toff_t>(-1);
  if (std::fseek(f, static_cast<long>(off), whence) != 0) return static_cast<toff_t>(-1);
  return static_cast<toff_t>(std::ftell(f));
}
// The stream belongs to the caller, so TIFFClose must not close it; Encode still flushes it
// afterwards.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) {
  auto* f = static_cast<std::FILE*>(h);
  // The position is put back because the library does not expect a size query to move the stream.
  long pos = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  long end = std::ftell(f);
  std::fseek(f, pos, SEEK_SET);
  return static_cast<toff_t>(end < 0 ? 0 : end);
}
// Returning 0 says that mapping is not available, so the library reads through the callbacks.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

TIFF* OpenTiff(std::FILE* f, const char* mode) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  // One allocation by the library may not exceed the limit for a whole image, so sizes stated by a
  // file cannot ask for more.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(kMaxImageBytes));
  TIFF* t = TIFFClientOpenExt("TIFF IMAGE", mode, f, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                              TiffUnmap, opts);
  TIFFOpenOptionsFree(opts);
  return t;
}
}  // namespace

bool CImageTIFF::Decode(std::FILE* f) {
  if (f == nullptr) return false;
  // The m turns memory mapping off, in line with TiffMap.
  TIFF* t = OpenTiff(f, "rm");
  if (t == nullptr) {
    SetLastError("Error encountered while opening TIFF file");
    return false;
  }
  // Each failure once the file is open has to leave through here: it closes the handle, which has
  // no owner to do it, and clears a partly filled picture before setting the text.
  auto fail = [&](const char* text) {
    TIFFClose(t);
    Clear();
    SetLastError(text);
    return false;
  };
  // Stored before the page is checked, so the number of pages is known even when the one asked for
  // does not exist.
  m_numFrames = static_cast<std::int32_t>(std::min<tdir_t>(TIFFNumberOfDirectories(t), 65535));
  if (m_frame < 0 || m_frame >= m_numFrames || !TIFFSetDirectory(t, static_cast<tdir_t>(m_frame)))
    return fail("Error: page not present in TIFF file");
  std::uint32_t width = 0, length = 0, rowsPerStrip = 0;
  std::uint16_t samples = 1, bits = 1, photometric = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &length);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  // A missing, zero or oversized value means the picture is one single strip. Capping it at length
  // also keeps the strip loop's additions small.
  if (!TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0 || rowsPerStrip > length)
    rowsPerStrip = length;
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  if (width == 0 || length == 0 || width > static_cast<std::uint32_t>(kMaxImageSide) ||
      length > static_cast<std::uint32_t>(kMaxImageSide))
    return fail("TIFF size out of range");
  m_transIndex = -1;
  bool rgb = (bits > 7 && photometric == PHOTOMETRIC_RGB) || photometric == PHOTOMETRIC_SEPARATED ||
             photometric == PHOTOMETRIC_YCBCR || photometric == PHOTOMETRIC_LOGLUV;
  // Tiled files have no strips to walk: the library's raster reader takes them whole.
  // So are depths that have no image row of their own (2, 3, 5 to 7, 16 bits...),
  // whose scanlines would otherwise be copied into rows of another depth.
  bool paletteKind = photometric == PHOTOMETRIC_PALETTE;
  bool greyKind = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
  // Only 1-bit and 8-bit grey, and palettes of 1, 4 or 8 bits, go on to the strip path. A 16-bit
  // grey file or a 4-bit grey one is turned into 24-bit colour.
  if (!(bits == 1 || bits == 8 || (bits == 4 && paletteKind)) || !(paletteKind || greyKind)) rgb = true;
  if (TIFFIsTiled(t) || samples != 1) rgb = true;
  if (rgb) {
    // The raster takes four bytes per pixel, more than the 24-bit image itself, so it is checked
    // separately: 1000 by 1000 needs 4,000,000 bytes.
    if (static_cast<std::uint64_t>(width) * length * 4 > kMaxImageBytes) return fail("No space for raster buffer");
    if (Create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(length), 24) == nullptr)
      return fail("No space for raster buffer");
    std::vector<std::uint32_t> raster;
    // An exception leaving this method would pass over TIFFClose, so it is turned into a normal
    // failure.
    try {
      raster.resize(static_cast<std::size_t>(width) * length);
    } catch (const std::bad_alloc&) {
      return fail("No space for raster buffer");
    }
    // The raster has its bottom row first, like the image, so row y is copied to row y below. The
    // last argument makes the first read error stop the call.
    if (!TIFFReadRGBAImage(t, width, length, raster.data(), 1)) return fail("Corrupted TIFF file!");
    for (std::uint32_t y = 0; y < length; ++y) {
      std::uint8_t* row = GetBits() + static_cast<std::size_t>(y) * GetEffWidth();
      const std::uint32_t* src = raster.data() + static_cast<std::size_t>(y) * width;
      for (std::uint32_t x = 0; x < width; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(TIFFGetB(src[x]));
        row[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(src[x]));
        row[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(src[x]));
      }
    }
    TIFFClose(t);
    return true;
  }
  bool grey = greyKind;
  int bpp = bits;
  if (Create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(length), bpp) == nullptr)
    return fail("Unable to allocate TIFF palette");
  RgbQuad* pal = GetPalette();
  std::fill_n(pal, GetNumColors(), RgbQuad{});
  if (grey && bpp == 1) {
    bool blackIsZero = photometric == PHOTOMETRIC_MINISBLACK;
    // The file's bits are kept and the palette gives them meaning: index 1 is white when 0 means
    // black, and index 0 is white otherwise. The other entry is black from the fill.
    pal[blackIsZero ? 1 : 0] = RgbQuad{255, 255, 255, 0};
  } else if (grey) {
    // The loop may write 256 entries because grey of any depth but 1 and 8 has taken the raster
    // path. Where 0 means white the ramp is reversed, so index 0 gets 255.
    for (std::uint32_t i = 0; i < 256; ++i) {
      auto g = static_cast<std::uint8_t>(photometric == PHOTOMETRIC_MINISBLACK ? i : 255 - i);
      pal[i] = RgbQuad{g, g, g, 0};
    }
  } else if (photometric == PHOTOMETRIC_PALETTE) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (bits <= 8 && TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b)) {
      std::uint32_t n = std::min<std::uint32_t>(1u << bits, GetNumColors());
      bool wide = false;
      // Colour maps should hold 16-bit values, but some files store 8-bit ones. A single value
      // above 255 marks the whole map as 16-bit; then 32896 / 257 = 128 and 65535 / 257 = 255.
      for (std::uint32_t i = 0; i < (1u << bits); ++i) wide = wide || r[i] > 255 || g[i] > 255 || b[i] > 255;
      for (std::uint32_t i = 0; i < n; ++i)
        pal[i] = wide ? RgbQuad{static_cast<std::uint8_t>(b[i] / 257), static_cast<std::uint8_t>(g[i] / 257),
                                static_cast<std::uint8_t>(r[i] / 257), 0}
                      : RgbQuad{static_cast<std::uint8_t>(b[i]), static_cast<std::uint8_t>(g[i]),
                                static_cast<std::uint8_t>(r[i]), 0};
    }
  }
  tmsize_t stripSize = TIFFStripSize(t);
  // TIFF pads rows to bytes only, the image to four. For 10 pixels of 1 bit this is (10 + 7) / 8 =
  // 2 bytes, against 4 in memory.
  std::uint64_t scanline = (static_cast<std::uint64_t>(samples) * bits * width + 7) / 8;
  if (stripSize <= 0 || scanline == 0) return fail("Corrupted TIFF file!");
  if (static_cast<std::uint64_t>(stripSize) > kMaxImageBytes) return fail("Corrupted TIFF file!");
  std::vector<std::uint8_t> strip;
  try {
    strip.resize(static_cast<std::size_t>(stripSize));
  } catch (const std::bad_alloc&) {
    return fail("Corrupted TIFF file!");
  }
  // The smaller of the two lengths, so a copy neither reads past the file's row nor writes past
  // the image's.
  std::size_t copy = static_cast<std::size_t>(std::min<std::uint64_t>(scanline, GetEffWidth()));
  for (std::uint32_t top = 0; top < length; top += rowsPerStrip) {
    // The last strip may be shorter: 100 rows in strips of 30 give bands of 30, 30, 30 and 10.
    std::uint32_t band = std::min(rowsPerStrip, length - top);
    // Never asks for more than the strip buffer holds, and the row loop below copies only rows
    // that lie fully inside this amount.
    std::uint64_t want = std::min<std::uint64_t>(band * scanline, static_cast<std::uint64_t>(stripSize));
    if (TIFFReadEncodedStrip(t, TIFFComputeStrip(t, top, 0), strip.data(), static_cast<tmsize_t>(want)) < 0)
      return fail("Corrupted TIFF file!");
    for (std::uint32_t r = 0; r < band && (r + 1) * scanline <= want; ++r) {
      // Strips run from the top, memory from the bottom. With 100 rows, row 5 of the strip
      // starting at 30 goes to memory row 100 - 1 - 35 = 64.
      std::uint8_t* row = GetBits() + static_cast<std::size_t>(length - 1 - (top + r)) * GetEffWidth();
      std::memcpy(row, strip.data() + r * scanline, copy);
    }
  }
  TIFFClose(t);
  return true;
}

bool CImageTIFF::Encode(std::FILE* f) {
  if (f == nullptr || IsEmpty()) {
    SetLastError("Error encountered while opening TIFF file");
    return false;
  }
  TIFF* t = OpenTiff(f, "w");
  if (t == nullptr) {
    SetLastError("Error encountered while opening TIFF file");
    return false;
  }
  bool colour = GetBpp() > 8;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(GetWidth()));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(GetHeight()));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, colour ? 8 : GetBpp());
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_PALETTE);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // Each row is a strip of its own, in step with the loop below that hands over one row at a time.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0);
  TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
  std::vector<std::uint16_t> r, g, b;
  if (!colour) {
    // The colour map needs 2 to the power of the depth entries for each channel, so unused ones
    // are zero. Multiplying by 257 turns 255 into 65535, and Decode's division gives the same byte
    // back.
    std::uint32_t n = 1u << GetBpp();
    r.assign(n, 0);
    g.assign(n, 0);
    b.assign(n, 0);
    for (std::uint32_t i = 0; i < n && i < GetNumColors(); ++i) {
      RgbQuad c = GetPaletteColor(static_cast<std::uint8_t>(i));
      r[i] = static_cast<std::uint16_t>(c.red * 257);
      g[i] = static_cast<std::uint16_t>(c.green * 257);
      b[i] = static_cast<std::uint16_t>(c.blue * 257);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  // 1-bit pictures use the fax coding, which works on two-level rows only; 4-bit ones are stored
  // plain, 8-bit and colour ones as PackBits.
  TIFFSetField(t, TIFFTAG_COMPRESSION,
               GetBpp() == 1 ? COMPRESSION_CCITTFAX4 : (GetBpp() == 4 ? COMPRESSION_NONE : COMPRESSION_PACKBITS));
  std::vector<std::uint8_t> row(GetEffWidth());
  bool ok = true;
  CImageIterator it(*this);
  it.Upset();
  // The loop ends at the first row that fails, and ok then keeps the later steps from reporting
  // success.
  for (std::int32_t y = 0; y < GetHeight() && ok; ++y) {
    it.GetRow(row.data(), GetEffWidth());
    if (colour) SwapRedBlue(row.data(), 3 * static_cast<std::size_t>(GetWidth()));
    ok = TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
    it.PrevRow();
  }
  // TIFFClose returns nothing, so the remaining data and the directory are flushed first, where an
  // error can still be seen. The stream's own buffer follows after the close, which may write too.
  ok = ok && TIFFFlush(t) == 1;
  TIFFClose(t);
  ok = ok && Flushed(f);
  if (!ok) SetLastError("Write error in TIFF file");
  return ok;
}

}  // namespace duvodi
