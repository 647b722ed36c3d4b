/*
 * Drives CImageCP through its public calls and checks the results against values worked out by
 * hand or against a second picture. Most tests start from a seeded imagetest::Patterned picture,
 * copy it, change one of the two and compare them pixel by pixel. The expected bytes also fix the
 * memory layout: a 40-byte header, 4 bytes per palette entry, then rows padded to 4 bytes. The
 * tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "authoring/screens/images/ImageCP.h"
#include "authoring/screens/images/tests/ImageTestUtil.h"

using duvodi::CImageCP;
using duvodi::RgbQuad;

// Depths round up to 1, 4, 8 or 24, and 32 comes down to 24. A row takes its bits rounded up to
// whole 4-byte units: 10 pixels at 4 bpp are 40 bits, so 5 bytes stored in 8, while 33 pixels at 1
// bpp just pass 32 bits and also need 8.
TEST(ImageObject, CreateRoundsTheDepthAndSizesTheBlock) {
  struct Case {
    int width, height, asked, bpp;
    std::uint32_t colours, stride;
  } cases[] = {
      {10, 1, 3, 4, 16, 8},  {10, 1, 0, 1, 2, 4},   {33, 2, 1, 1, 2, 8},    {7, 3, 8, 8, 256, 8},
      {5, 5, 24, 24, 0, 16}, {5, 5, 32, 24, 0, 16}, {1, 1, 9, 24, 0, 4},    {4000, 2, 24, 24, 0, 12000},
  };
  for (const Case& c : cases) {
    CImageCP image(c.width, c.height, c.asked);
    ASSERT_FALSE(image.IsEmpty()) << c.width;
    EXPECT_EQ(image.GetBpp(), c.bpp) << c.asked;
    EXPECT_EQ(image.GetNumColors(), c.colours) << c.asked;
    EXPECT_EQ(image.GetEffWidth(), c.stride) << c.width << " " << c.asked;
    // First case: 40 + 4 * 16 + 8 * 1 = 112 bytes. At 24 bpp the palette term is zero.
    EXPECT_EQ(image.GetSize(), 40 + 4 * c.colours + c.stride * c.height);
    EXPECT_EQ(image.GetColorType(), c.bpp <= 8 ? 1 : 2);
    // The block must begin with the same 40 bytes that GetHeader returns, so the two copies may
    // not drift apart.
    EXPECT_EQ(std::memcmp(image.GetBlock(), &image.GetHeader(), 40), 0);
  }
}

TEST(ImageObject, CreateRefusesSizesBeyondTheLimits) {
  // 40000x1 would need only 120000 bytes of pixels, so it is the length of the side that is
  // refused there, not the memory.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {40000, 1}, {30000, 30000}}) {
    CImageCP image(w, h, 24);
    EXPECT_TRUE(image.IsEmpty()) << w << "x" << h;
    EXPECT_FALSE(image.GetLastError().empty());
  }
}

TEST(ImageObject, PixelsAndPaletteLookups) {
  CImageCP image(9, 3, 4);
  image.Fill(0);
  for (int i = 0; i < 16; ++i) image.SetPaletteColor(static_cast<std::uint8_t>(i), 0, 0, 0);
  image.SetPaletteColor(3, 100, 0, 0);
  image.SetPaletteColor(7, 120, 0, 0);
  image.SetPaletteColor(0, 0, 0, 250);
  // Equidistant from entries 3 and 7: the lower wins.
  EXPECT_EQ(image.GetNearestIndex(RgbQuad{0, 0, 110, 0}), 3);
  // RgbQuad lists blue first, so the third value is red: this is an exact match of entry 7, while
  // 110 above is 10 away from both 100 and 120.
  EXPECT_EQ(image.GetNearestIndex(RgbQuad{0, 0, 120, 0}), 7);
  image.SetPixelIndex(0, 0, 5);
  image.SetPixelIndex(1, 0, 9);
  image.SetPixelIndex(8, 2, 15);
  // At 4 bpp the left pixel of a pair takes the high half of the byte: 5 and 9 give 0x59. Row 0 is
  // also the first row in memory.
  EXPECT_EQ(image.GetBits()[0], 0x59);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 9);
  EXPECT_EQ(image.GetPixelIndex(8, 2), 15);
  // Reading outside the picture is allowed and gives the transparent index, 0 here and 7 once it
  // is set below. GetPixelColor follows the same rule, hence entry 7's red of 120 at x = 99.
  EXPECT_EQ(image.GetPixelIndex(-1, 0), 0);
  image.SetTransIndex(7);
  EXPECT_EQ(image.GetPixelIndex(-1, 0), 7);
  EXPECT_EQ(image.GetPixelColor(99, 0).red, 120);
  EXPECT_EQ(image.GetColorIndex(duvodi::MakeRgb(100, 0, 0)), 3);
  EXPECT_TRUE(image.SetTransparentColor(duvodi::MakeRgb(0, 0, 250)));
  EXPECT_EQ(image.GetTransIndex(), 0);
  // A colour missing from the palette is refused and the previous transparent index stays.
  EXPECT_FALSE(image.SetTransparentColor(duvodi::MakeRgb(1, 2, 3)));
  EXPECT_EQ(image.GetTransIndex(), 0);
  // A 4 bpp palette ends at entry 15.
  EXPECT_FALSE(image.SetPaletteColor(16, 1, 1, 1));

  CImageCP mono(10, 1, 1);
  mono.Fill(0);
  mono.SetPixelIndex(0, 0, 1);
  mono.SetPixelIndex(9, 0, 1);
  // At 1 bpp the leftmost pixel is the top bit: pixel 0 sets 0x80 in byte 0, and pixel 9 is the
  // second bit of byte 1, 0x40.
  EXPECT_EQ(mono.GetBits()[0], 0x80);
  EXPECT_EQ(mono.GetBits()[1], 0x40);
}

TEST(ImageObject, TransferGhostAndCopy) {
  CImageCP a = imagetest::Patterned(6, 4, 8, 1);
  CImageCP b;
  // Transfer moves the picture out and leaves the source empty with width 0.
  b.Transfer(a);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetWidth(), 0);
  EXPECT_EQ(b.GetWidth(), 6);
  {
    // The inner scope matters: the ghost uses b's own bits, and its destruction must not free
    // them. The checks after the brace read b again to prove it.
    CImageCP ghost;
    ghost.Ghost(b);
    EXPECT_EQ(ghost.GetBits(), b.GetBits());
  }
  EXPECT_FALSE(b.IsEmpty());
  EXPECT_EQ(b.GetPixelIndex(5, 3), imagetest::Patterned(6, 4, 8, 1).GetPixelIndex(5, 3));
  CImageCP c(b);
  EXPECT_TRUE(imagetest::SamePixels(b, c));
  // The copy constructor gives the copy its own bits, unlike Ghost.
  EXPECT_NE(c.GetBits(), b.GetBits());
  CImageCP d(b.CopyToHandle());
  EXPECT_TRUE(imagetest::SamePixels(b, d));
}

TEST(ImageObject, FlipMirrorNegativeAndGrey) {
  CImageCP image = imagetest::Patterned(5, 3, 24, 2);
  CImageCP flipped(image);
  ASSERT_TRUE(flipped.Flip());
  CImageCP mirrored(image);
  ASSERT_TRUE(mirrored.Mirror());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(flipped.GetPixelColor(x, 2 - y), image.GetPixelColor(x, y));
      EXPECT_EQ(mirrored.GetPixelColor(4 - x, y), image.GetPixelColor(x, y));
    }
  // An odd width at 4 bpp leaves the last pixel in the high half of its byte, so mirroring must
  // move single pixels; swapping bytes and their halves would be one pixel off.
  CImageCP palette = imagetest::Patterned(7, 2, 4, 3);
  CImageCP m4(palette);
  ASSERT_TRUE(m4.Mirror());
  EXPECT_EQ(m4.GetPixelIndex(6, 1), palette.GetPixelIndex(0, 1));
  RgbQuad before = palette.GetPaletteColor(2);
  // On a palette picture the change shows in the palette entries, here red becoming 255 - red.
  palette.Negative();
  EXPECT_EQ(palette.GetPaletteColor(2).red, 255 - before.red);
  palette.GrayScale();
  RgbQuad g = palette.GetPaletteColor(2);
  EXPECT_TRUE(g.red == g.green && g.green == g.blue);
}

TEST(ImageObject, LoadOfAnUnknownTypeLeavesThePicture) {
  CImageCP image = imagetest::Patterned(4, 4, 8, 4);
  CImageCP before(image);
  imagetest::Bytes bytes{'B', 'M', 0, 0};
  EXPECT_FALSE(imagetest::LoadBytes(image, bytes, 9));
  // The type asked for is recorded even though the load fails; only the pixels must stay as they
  // were.
  EXPECT_EQ(image.GetType(), 9);
  EXPECT_TRUE(imagetest::SamePixels(image, before));
}

TEST(ImageObject, RotateByRightAnglesMovesEveryPixel) {
  CImageCP image = imagetest::Patterned(5, 3, 24, 8);
  CImageCP same(image);
  ASSERT_TRUE(same.Rotate(0));
  EXPECT_TRUE(imagetest::SamePixels(image, same));
  CImageCP quarter(image);
  ASSERT_TRUE(quarter.Rotate(90));
  ASSERT_EQ(quarter.GetWidth(), 3);
  ASSERT_EQ(quarter.GetHeight(), 5);
  CImageCP back(quarter);
  // A quarter turn must be exact, with no resampling, or turning back would not restore each
  // pixel.
  ASSERT_TRUE(back.Rotate(-90));
  EXPECT_TRUE(imagetest::SamePixels(image, back));
  CImageCP half(image);
  ASSERT_TRUE(half.Rotate(180));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(half.GetPixelColor(4 - x, 2 - y), image.GetPixelColor(x, y));
  CImageCP palette = imagetest::Patterned(4, 4, 8, 2);
  // With seed 2 and width 4, Patterned yields only indices 0 to 2 (x / 3 plus 0 or 1), so an index
  // of 3 in the corner can only come from the transparent fill.
  palette.SetTransIndex(3);
  ASSERT_TRUE(palette.Rotate(45));
  EXPECT_GT(palette.GetWidth(), 4);
  EXPECT_EQ(palette.GetPixelIndex(0, 0), 3);  // a corner outside the turned picture
}

TEST(ImageObject, PaletteFormsBlendSwapAndHsl) {
  CImageCP image(2, 2, 1);
  const std::uint8_t red[2] = {10, 200};
  image.SetPalette(2, red);
  // With only the red table given, its value serves for all three channels, which makes a grey.
  EXPECT_EQ(image.GetPaletteColor(1), (RgbQuad{200, 200, 200, 0}));
  const std::uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
  image.SetPaletteRgb(rgb, 2);
  // The input runs red, green, blue, so the second triple 4, 5, 6 reads back as {6, 5, 4} in
  // blue-first order.
  EXPECT_EQ(image.GetPaletteColor(1), (RgbQuad{6, 5, 4, 0}));
  image.SetPaletteColor(0, 0, 0, 0);
  // 50 is a percentage: halfway from black to (200, 100, 0) is (100, 50, 0).
  image.BlendPalette(duvodi::MakeRgb(200, 100, 0), 50);
  EXPECT_EQ(image.GetPaletteColor(0), (RgbQuad{0, 50, 100, 0}));
  image.SetPaletteColor(0, 0, 0, 0);
  image.SetPaletteColor(1, 255, 255, 255);
  // In this two-colour picture -1, -1 exchanges entries 0 and 1.
  image.SwapColors(-1, -1);
  EXPECT_EQ(image.GetPaletteColor(0), (RgbQuad{255, 255, 255, 0}));
  EXPECT_EQ(image.GetPaletteColor(1), (RgbQuad{0, 0, 0, 0}));
  RgbQuad grey = CImageCP::RGBtoHSL(RgbQuad{128, 128, 128, 0});
  // The hue comes back in the red field and the saturation in green. A grey has no hue of its own
  // and gets 160.
  EXPECT_EQ(grey.red, 160);
  EXPECT_EQ(grey.green, 0);
  for (RgbQuad c : {RgbQuad{0, 0, 255, 0}, RgbQuad{0, 255, 0, 0}, RgbQuad{255, 0, 0, 0}, RgbQuad{40, 120, 200, 0},
                    RgbQuad{255, 255, 255, 0}}) {
    RgbQuad back = CImageCP::HSLtoRGB(CImageCP::RGBtoHSL(c));
    // Whole-number HSL loses a little on the way, so the three channel errors together may reach
    // 6.
    EXPECT_LE(std::abs(back.red - c.red) + std::abs(back.green - c.green) + std::abs(back.blue - c.blue), 6)
        << int(c.red) << "," << int(c.green) << "," << int(c.blue);
  }
  EXPECT_EQ(CImageCP::RGBtoHSL(RgbQuad{0, 0, 255, 0}).red, 0);  // pure red: hue 0
}
