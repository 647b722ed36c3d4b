// Malformed files of every format: each ends in false with a text, inside a
// child capped in memory and time, and the caller's picture stays as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "authoring/screens/images/ImageCP.h"
#include "authoring/screens/images/tests/ImageTestUtil.h"

using duvodi::CImageCP;
using imagetest::Bytes;
using imagetest::Le16;
using imagetest::Le32;

namespace {

// The file header takes 14 bytes and the info header 40, so a bitsOffset of 54 says the pixels
// follow at once. Neither palette nor pixels are written here; a case that needs a body appends
// its own. The file size field stays 0.
Bytes BmpHeader(std::int32_t width, std::int32_t height, int bpp, std::uint32_t colours, std::uint32_t bitsOffset) {
  Bytes b{'B', 'M'};
  Le32(b, 0);
  Le32(b, 0);
  Le32(b, bitsOffset);
  Le32(b, 40);
  Le32(b, static_cast<std::uint32_t>(width));
  Le32(b, static_cast<std::uint32_t>(height));
  Le16(b, 1);
  Le16(b, static_cast<std::uint32_t>(bpp));
  Le32(b, 0);
  Le32(b, 0);
  Le32(b, 0);
  Le32(b, 0);
  Le32(b, colours);
  Le32(b, 0);
  return b;
}

// Six bytes of directory and one 16-byte entry make 22 bytes, so an offset of 22 points exactly at
// the end of the file. Only one entry is written whatever count says, and the entry claims 100
// bytes of image data that are not there.
Bytes IcoWithEntry(std::uint16_t count, std::uint32_t offset) {
  Bytes b;
  Le16(b, 0);
  Le16(b, 1);
  Le16(b, count);
  b.insert(b.end(), {16, 16, 16, 0});
  Le16(b, 0);
  Le16(b, 4);
  Le32(b, 100);
  Le32(b, offset);
  return b;
}

// Stops right after the image descriptor, so the caller must go on with the LZW minimum code size,
// the data blocks and the trailer. The same size goes into the logical screen and the image, which
// keeps the two in agreement.
Bytes GifHead(std::uint32_t width, std::uint32_t height) {
  Bytes g{'G', 'I', 'F', '8', '9', 'a'};
  Le16(g, width);
  Le16(g, height);
  g.insert(g.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // two colours
  g.push_back(0x2C);
  Le16(g, 0);
  Le16(g, 0);
  Le16(g, width);
  Le16(g, height);
  g.push_back(0);
  return g;
}

// Signature and one IHDR chunk for 8-bit RGB without interlacing; no image data follows.
Bytes PngIhdr(std::uint32_t width, std::uint32_t height) {
  Bytes p{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG stores numbers with the high byte first, unlike Le32: 1000000 is written as 00 0F 42 40.
  for (std::uint32_t v : {width, height})
    for (int i = 3; i >= 0; --i) p.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  p.insert(p.end(), {8, 2, 0, 0, 0});
  p.insert(p.end(), {0, 0, 0, 0});  // the checksum is not checked for critical chunks by default here
  return p;
}

// A one-component baseline frame and the start of its scan, with two bytes of scan data and no
// quantization or Huffman tables. Segment lengths count their own two bytes, hence 11 and 8.
Bytes JpegSof(std::uint16_t width, std::uint16_t height) {
  Bytes j{0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8};
  // The frame header holds the height before the width, high byte first: 65000 becomes FD E8.
  j.insert(j.end(), {static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                     static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
  j.insert(j.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34});
  return j;
}

// A little-endian TIFF of one 8-bit grey strip whose byte count may lie.
Bytes TiffIfd(std::uint32_t width, std::uint32_t length, std::uint32_t stripBytes, std::uint32_t ifdOffset = 8) {
  // The directory is written at byte 8 whatever ifdOffset says, so another offset makes the header
  // point away from it.
  Bytes t{'I', 'I', 42, 0};
  Le32(t, ifdOffset);
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  } entries[] = {{256, 4, width}, {257, 4, length}, {258, 3, 8},    {259, 3, 1},         {262, 3, 1},
                 {273, 4, 200},   {277, 3, 1},      {278, 4, length}, {279, 4, stripBytes}};
  // The directory holds nine entries in ascending tag order, as TIFF asks; this count has to
  // follow the table above.
  Le16(t, 9);
  for (const Entry& e : entries) {
    Le16(t, e.tag);
    Le16(t, e.type);
    Le32(t, 1);
    // A 16-bit value (type 3) sits in the low half of the four-byte field, so in a little-endian
    // file writing it as 32 bits gives the right bytes.
    Le32(t, e.value);
  }
  Le32(t, 0);
  // The directory ends at 8 + 2 + 9 * 12 + 4 = 122. Padding to 220 leaves 20 real bytes for the
  // strip at 200, enough for the 16 bytes of a 4 by 4 picture.
  t.resize(220, 0x55);
  return t;
}

// One malformed file with the format it is loaded as; the name appears only in failure messages.
struct Hostile {
  const char* name;
  std::int32_t type;
  Bytes bytes;
};

std::vector<Hostile> Cases() {
  std::vector<Hostile> c;
  c.push_back({"bmp truncated", CImageCP::kBmp, {'B', 'M', 1, 2, 3}});
  c.push_back({"bmp oversized", CImageCP::kBmp, BmpHeader(100000, 5, 24, 0, 54)});
  // The header claims 8000 * 8000 * 3 = 192,000,000 bytes of pixels, while the file ends after 54.
  c.push_back({"bmp lying size", CImageCP::kBmp, BmpHeader(8000, 8000, 24, 0, 54)});
  Bytes offset = BmpHeader(4, 4, 24, 0, 1u << 30);
  // 64 bytes would hold the 4 * 12 bytes of pixels, so the offset is the only thing wrong with
  // this file.
  offset.resize(offset.size() + 64, 0);
  c.push_back({"bmp offset past the end", CImageCP::kBmp, offset});
  // An 8-bit picture can use at most 256 palette entries; the header asks for 100000.
  Bytes colours = BmpHeader(4, 4, 8, 100000, 54);
  colours.resize(colours.size() + 64, 0);
  c.push_back({"bmp colour count", CImageCP::kBmp, colours});
  Bytes depth = BmpHeader(4, 4, 7, 0, 54);
  depth.resize(depth.size() + 64, 0);
  c.push_back({"bmp depth", CImageCP::kBmp, depth});
  c.push_back({"ico entry count", CImageCP::kIco, IcoWithEntry(60000, 22)});
  c.push_back({"ico offset past the end", CImageCP::kIco, IcoWithEntry(1, 0xFFFFFF00u)});
  c.push_back({"ico truncated", CImageCP::kIco, {0, 0, 1}});
  c.push_back({"gif truncated", CImageCP::kGif, {'G', 'I', 'F', '8', '9'}});
  Bytes lying = GifHead(65535, 65535);
  // The two data bytes hold the 3-bit codes 4 (clear), 1 and 5 (end), so a single pixel arrives
  // for a picture of 65535 by 65535.
  lying.insert(lying.end(), {2, 2, 0x4C, 0x01, 0, 0x3B});
  c.push_back({"gif lying size", CImageCP::kGif, lying});
  // Clear (4), the literal 0, then 7 while the next free slot is 6: past the table.
  Bytes past = GifHead(8, 8);
  // Codes are packed from the low bit up. 4 | 7 << 6 is 0x1C4, which does not fit one byte: the
  // cast keeps 0xC4 and the following 1 carries the top bit of the 7.
  past.insert(past.end(), {2, 2, static_cast<std::uint8_t>(4 | (0 << 3) | (7 << 6)), 1, 0, 0x3B});
  c.push_back({"gif code past the table", CImageCP::kGif, past});
  // Flags 0x87 announce a global table of 256 colours, 768 bytes, of which three are present.
  Bytes table{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0, 1, 2, 3};
  c.push_back({"gif truncated colour table", CImageCP::kGif, table});
  c.push_back({"png truncated", CImageCP::kPng, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}});
  c.push_back({"png oversized", CImageCP::kPng, PngIhdr(1000000, 1000000)});
  c.push_back({"png garbage", CImageCP::kPng, Bytes(200, 0xA5)});
  c.push_back({"jpeg truncated", CImageCP::kJpeg, {0xFF, 0xD8}});
  c.push_back({"jpeg oversized", CImageCP::kJpeg, JpegSof(65000, 65000)});
  c.push_back({"jpeg empty", CImageCP::kJpeg, {}});
  c.push_back({"tiff truncated", CImageCP::kTiff, {'I', 'I', 42, 0}});
  c.push_back({"tiff oversized", CImageCP::kTiff, TiffIfd(1000000, 1000000, 100)});
  c.push_back({"tiff lying strip", CImageCP::kTiff, TiffIfd(16000, 16000, 0x7FFFFFFF)});
  // Size and strip are consistent here, so the refusal has to come from the directory offset.
  c.push_back({"tiff directory past the end", CImageCP::kTiff, TiffIfd(4, 4, 16, 0x7FFFFF00)});
  return c;
}

}  // namespace

TEST(HostileImages, EachEndsInAnErrorTextAndLeavesThePicture) {
  for (const Hostile& h : Cases()) {
    // The pictures are built inside the child, so no case sees what another one did. Reasons go to
    // stderr because a gtest failure recorded in a child process would not reach this one; only
    // the status comes back.
    int status = imagetest::InCappedChild([&] {
      CImageCP image = imagetest::Patterned(3, 2, 8, 1);
      CImageCP before(image);
      bool loaded = imagetest::LoadBytes(image, h.bytes, h.type);
      if (loaded) {
        std::fprintf(stderr, "%s: loaded\n", h.name);
        return false;
      }
      if (image.GetLastError().empty()) {
        std::fprintf(stderr, "%s: no error text\n", h.name);
        return false;
      }
      if (!imagetest::SamePixels(image, before)) {
        std::fprintf(stderr, "%s: picture changed\n", h.name);
        return false;
      }
      return true;
    });
    EXPECT_EQ(status, 0) << h.name;
  }
}

// Runs in the test process itself, without the capped child, so a crash here ends the whole run.
TEST(HostileImages, EveryPrefixOfAGoodFileIsRefusedOrReadSafely) {
  // Truncated at every length: never a crash; a picture read is of the right size.
  for (std::int32_t type : {CImageCP::kBmp, CImageCP::kGif, CImageCP::kPng, CImageCP::kIco, CImageCP::kTiff,
                            CImageCP::kJpeg}) {
    // Eight bits suit the palette formats, since the icon writer refuses 24-bit pictures.
    CImageCP image = imagetest::Patterned(9, 5, type == CImageCP::kJpeg ? 24 : 8, 6);
    Bytes good;
    ASSERT_TRUE(imagetest::SaveBytes(image, type, good));
    // Files under 194 bytes are cut at each length from 0 up; longer ones advance by size / 97, so
    // 970 bytes give steps of 10. The complete file is not among the prefixes.
    for (std::size_t n = 0; n < good.size(); n += std::max<std::size_t>(1, good.size() / 97)) {
      CImageCP back;
      Bytes prefix(good.begin(), good.begin() + static_cast<long>(n));
      // A refusal and an empty picture are both accepted. Some decoders may deliver a picture from
      // a cut file, and then its width must be the original one.
      if (imagetest::LoadBytes(back, prefix, type) && !back.IsEmpty()) {
        EXPECT_EQ(back.GetWidth(), 9) << type << " at " << n;
      }
    }
  }
}
