/*
 * Checks the GIF reader and writer against each other and against hand-made files. Small helpers
 * pack LZW codes into sub-blocks and wrap them in a minimal GIF, which gives the tests exact
 * control over interlacing, transparency and code size. For files the writer produced, a separate
 * walk over the codes reports the code size and the number of clear codes, which the decoded
 * pixels alone would not show.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "authoring/screens/images/ImageCP.h"
#include "authoring/screens/images/tests/ImageTestUtil.h"

using duvodi::CImageCP;
using duvodi::RgbQuad;
using imagetest::Bytes;

namespace {

// Codes packed least significant bit first into sub-blocks, then the terminator.
Bytes PackCodes(const std::vector<std::pair<int, int>>& codes) {
  Bytes data;
  std::uint32_t acc = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    acc |= static_cast<std::uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      data.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  // The last byte is padded with zero bits; the reader stops at the end code before it reaches
  // them.
  if (bits > 0) data.push_back(static_cast<std::uint8_t>(acc));
  Bytes blocks;
  for (std::size_t i = 0; i < data.size(); i += 255) {
    std::size_t n = std::min<std::size_t>(255, data.size() - i);
    blocks.push_back(static_cast<std::uint8_t>(n));
    blocks.insert(blocks.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
  }
  blocks.push_back(0);
  return blocks;
}

// A GIF with a 16-entry global table, an optional graphic control extension,
// one image descriptor and the given image data (code size byte included).
Bytes MakeGif(int width, int height, std::uint8_t flags, const Bytes& data, int transparent = -1) {
  Bytes g{'G', 'I', 'F', '8', '9', 'a'};
  imagetest::Le16(g, static_cast<std::uint32_t>(width));
  imagetest::Le16(g, static_cast<std::uint32_t>(height));
  // 0xB3 has bit 7 set for a global table and 3 in its low bits, which means 2 << 3 = 16 entries.
  g.insert(g.end(), {0x80 | 0x33, 0, 0});
  for (int i = 0; i < 16; ++i) g.insert(g.end(), {static_cast<std::uint8_t>(i * 10), 0, 0});
  if (transparent >= 0) g.insert(g.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(transparent), 0});
  g.push_back(0x2C);
  imagetest::Le16(g, 0);
  imagetest::Le16(g, 0);
  imagetest::Le16(g, static_cast<std::uint32_t>(width));
  imagetest::Le16(g, static_cast<std::uint32_t>(height));
  g.push_back(flags);
  g.insert(g.end(), data.begin(), data.end());
  g.push_back(0x3B);
  return g;
}

// The literal values given, with code size 4 (five-bit codes while the table is small).
Bytes Literals(const std::vector<int>& values) {
  // At code size 4, 16 is the clear code and 17 the end code. Five bits suffice for at most 14
  // values: a fifteenth would fill entry 31, and the reader would then expect the end code in six
  // bits.
  std::vector<std::pair<int, int>> codes{{16, 5}};
  for (int v : values) codes.emplace_back(v, 5);
  codes.emplace_back(17, 5);
  Bytes data{4};
  Bytes packed = PackCodes(codes);
  data.insert(data.end(), packed.begin(), packed.end());
  return data;
}

struct StreamFacts {
  int minSize = 0, clears = 0, tableField = -1;
};
// Walks the codes of a GIF we wrote, following the reader's width rules.
StreamFacts ReadFacts(const Bytes& gif) {
  StreamFacts facts;
  facts.tableField = gif[10] & 7;
  // Skips the 13 header bytes and the colour table. For a 4-bit picture that is 13 + 48 = 61, and
  // the fixed 18 bytes after it put the code size at offset 79. This holds because Encode always
  // writes the control extension and no local table.
  std::size_t at = 13 + 3 * (2u << (gif[10] & 7));
  at += 8 + 10;  // graphic control extension and image descriptor
  facts.minSize = gif[at++];
  Bytes data;
  while (gif[at] != 0) {
    std::size_t n = gif[at++];
    data.insert(data.end(), gif.begin() + static_cast<long>(at), gif.begin() + static_cast<long>(at + n));
    at += n;
  }
  int clear = 1 << facts.minSize, width = facts.minSize + 1, slot = clear + 2;
  bool fresh = true;
  std::size_t bit = 0;
  while (bit + static_cast<std::size_t>(width) <= data.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    if (code == clear + 1) break;
    if (code == clear) {
      ++facts.clears;
      width = facts.minSize + 1;
      slot = clear + 2;
      fresh = true;
      continue;
    }
    // The first code after a clear adds no entry, just as in DecodeLzw; counting it would widen
    // the codes one step too early.
    if (!fresh && slot < (1 << width)) ++slot;
    fresh = false;
    if (slot >= (1 << width) && width < 12) ++width;
  }
  return facts;
}

}  // namespace

TEST(GifCodec, ThisVersionAndThatVersionReadAlikeAndOthersAreRefused) {
  CImageCP image = imagetest::Patterned(17, 9, 8, 3);
  Bytes bytes;
  ASSERT_TRUE(imagetest::SaveBytes(image, CImageCP::kGif, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
  bytes[4] = '9';
  CImageCP back;
  ASSERT_TRUE(imagetest::LoadBytes(back, bytes, CImageCP::kGif));
  EXPECT_TRUE(imagetest::SamePixels(image, back));
  // Changing the fourth byte breaks the signature itself, not merely the version. The picture
  // keeps its width of 2 because Decode refuses the file before it touches the image.
  bytes[3] = '7';
  CImageCP refused = imagetest::Patterned(2, 2, 8, 1);
  EXPECT_FALSE(imagetest::LoadBytes(refused, bytes, CImageCP::kGif));
  EXPECT_EQ(refused.GetWidth(), 2);
}

TEST(GifCodec, InterlacedRowsComeInFourPasses) {
  // Data line k carries the value k; lines arrive in the order of the passes.
  Bytes gif = MakeGif(1, 10, 0x40, Literals({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  CImageCP image;
  ASSERT_TRUE(imagetest::LoadBytes(image, gif, CImageCP::kGif));
  // Ten rows split into 0 and 8, then 4, then 2 and 6, then the odd ones. Row 0 of the image is
  // the bottom, hence the 9 - order[k] below.
  const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(image.GetPixelIndex(0, 9 - order[k]), k) << "picture row " << order[k];
}

TEST(GifCodec, TransparencyDelayAndTable) {
  Bytes gif = MakeGif(2, 1, 0, Literals({5, 6}), 5);
  CImageCP image;
  ASSERT_TRUE(imagetest::LoadBytes(image, gif, CImageCP::kGif));
  EXPECT_EQ(image.GetTransIndex(), 5);
  EXPECT_EQ(image.GetNumColors(), 256u);
  // Entry 200 lies past the 16 colours in the file and is white because a transparent index was
  // given.
  EXPECT_EQ(image.GetPaletteColor(200), (RgbQuad{255, 255, 255, 0}));
  EXPECT_EQ(image.GetPaletteColor(6).red, 60);
}

TEST(GifCodec, AnOutOfRangeCodeSizeLeavesTheRowsUnwritten) {
  // Code size 10 is above the accepted 9. One sub-block of two bytes and the terminator follow,
  // which the reader skips without decoding, so the pixels keep the 0 they were filled with.
  Bytes data{10, 2, 0xFF, 0xFF, 0};
  Bytes gif = MakeGif(3, 4, 0, data);
  CImageCP image;
  ASSERT_TRUE(imagetest::LoadBytes(image, gif, CImageCP::kGif));
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetHeight(), 4);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(image.GetPixelIndex(1, y), 0);
}

TEST(GifCodec, CodeSizeAndTableFieldFollowTheDepth) {
  // The depth sets the table field to bpp - 1, but the code size cannot go below 2, so the two
  // differ in the one-bit case.
  for (auto [bpp, minSize, field] : {std::tuple{1, 2, 0}, {4, 4, 3}, {8, 8, 7}}) {
    CImageCP image = imagetest::Patterned(9, 4, bpp, 2);
    Bytes bytes;
    ASSERT_TRUE(imagetest::SaveBytes(image, CImageCP::kGif, bytes));
    StreamFacts facts = ReadFacts(bytes);
    EXPECT_EQ(facts.minSize, minSize) << bpp;
    EXPECT_EQ(facts.tableField, field) << bpp;
  }
}

TEST(GifCodec, AFullTableRestartsWithAClearCode) {
  CImageCP image(256, 128, 8);
  std::uint32_t s = 11;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      // Pseudo-random pixels seldom repeat, so nearly each one costs a code and a table entry. An
      // 8-bit table has 3838 free entries (258 to 4095), far fewer than the 32768 pixels need.
      s = s * 214013u + 2531011u;
      image.SetPixelIndex(x, y, static_cast<std::uint8_t>(s >> 16));
    }
  Bytes bytes;
  ASSERT_TRUE(imagetest::SaveBytes(image, CImageCP::kGif, bytes));
  // One clear code opens the stream, so a second one proves a restart.
  EXPECT_GE(ReadFacts(bytes).clears, 2);
  CImageCP back;
  ASSERT_TRUE(imagetest::LoadBytes(back, bytes, CImageCP::kGif));
  EXPECT_TRUE(imagetest::SamePixels(image, back));
}

TEST(GifCodec, SeededPicturesRoundTrip) {
  const char* env = std::getenv("NUV_SEEDS");
  // A value that is not a number becomes 0 here, and the loop then tests nothing.
  int seeds = env ? std::atoi(env) : 20;
  for (int seed = 1; seed <= seeds; ++seed) {
    int bpp = seed % 3 == 0 ? 1 : seed % 3 == 1 ? 4 : 8;
    // Sizes range from 1 to 97 by 1 to 53; seed 1 gives 14 x 8 at 4 bits.
    CImageCP image = imagetest::Patterned(1 + seed * 13 % 97, 1 + seed * 7 % 53, bpp, static_cast<std::uint32_t>(seed));
    if (seed % 4 == 0) image.SetTransIndex(1);
    Bytes bytes;
    ASSERT_TRUE(imagetest::SaveBytes(image, CImageCP::kGif, bytes)) << "seed " << seed;
    CImageCP back;
    ASSERT_TRUE(imagetest::LoadBytes(back, bytes, CImageCP::kGif)) << "seed " << seed;
    // Decode creates an 8-bit picture whatever depth was saved, so the comparison is by palette
    // index.
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        ASSERT_EQ(back.GetPixelIndex(x, y), image.GetPixelIndex(x, y)) << "seed " << seed << " at " << x << "," << y;
    EXPECT_EQ(back.GetTransIndex(), image.GetTransIndex()) << "seed " << seed;
  }
}
