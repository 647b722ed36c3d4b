// Our encoders against wxImage's own decoders (its GIF, BMP and ICO readers
// are independent of ours), and drawing on a memory device context.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "authoring/screens/images/ImageCP.h"
#include "authoring/screens/images/ImageDraw.h"
#include "authoring/screens/images/tests/ImageTestUtil.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CImageCP;
using duvodi::RgbQuad;

namespace {

// Three formats serve as probes: if one of their handlers is absent, all are registered. Without
// handlers wxImage could not decode the files, and the comparisons would fail for a reason that
// has nothing to do with our encoders.
void EnsureHandlers() {
  if (wxImage::FindHandler(wxBITMAP_TYPE_GIF) == nullptr || wxImage::FindHandler(wxBITMAP_TYPE_ICO) == nullptr ||
      wxImage::FindHandler(wxBITMAP_TYPE_TIFF) == nullptr)
    wxInitAllImageHandlers();
}

::testing::AssertionResult SameAsWx(const CImageCP& ours, const wxImage& theirs, int tolerance = 0) {
  // An unreadable file must be caught first, because the size and pixel calls below need a valid
  // wxImage.
  if (!theirs.IsOk()) return ::testing::AssertionFailure() << "wxImage could not read it";
  if (theirs.GetWidth() != ours.GetWidth() || theirs.GetHeight() != ours.GetHeight())
    return ::testing::AssertionFailure() << "size " << theirs.GetWidth() << "x" << theirs.GetHeight();
  for (int r = 0; r < ours.GetHeight(); ++r)
    for (int x = 0; x < ours.GetWidth(); ++x) {
      // Our rows count from the bottom and those of wxImage from the top, so row 0 of a 47-row
      // picture there is our y = 46.
      RgbQuad c = ours.GetPixelColor(x, ours.GetHeight() - 1 - r);
      int dr = std::abs(theirs.GetRed(x, r) - c.red), dg = std::abs(theirs.GetGreen(x, r) - c.green),
          db = std::abs(theirs.GetBlue(x, r) - c.blue);
      // The worst of the three channels decides. A tolerance of 0 demands equality, which suits
      // the lossless formats; JPEG needs some room.
      if (std::max({dr, dg, db}) > tolerance)
        return ::testing::AssertionFailure() << "pixel (" << x << "," << r << ") from the top";
    }
  return ::testing::AssertionSuccess();
}

}  // namespace

// Covers patterned pictures in each lossless format, then noise through the GIF encoder, then a
// smooth picture through JPEG. Here a mistake shared by our encoder and decoder would show, which
// a round trip through our own code cannot reveal.
TEST(ImageOracle, WxImageReadsWhatOurEncodersWrite) {
  EnsureHandlers();
  struct Case {
    std::int32_t type;
    wxBitmapType wx;
    int bpp, tolerance;
  } cases[] = {
      {CImageCP::kGif, wxBITMAP_TYPE_GIF, 1, 0},   {CImageCP::kGif, wxBITMAP_TYPE_GIF, 4, 0},
      {CImageCP::kGif, wxBITMAP_TYPE_GIF, 8, 0},   {CImageCP::kBmp, wxBITMAP_TYPE_BMP, 1, 0},
      {CImageCP::kBmp, wxBITMAP_TYPE_BMP, 4, 0},   {CImageCP::kBmp, wxBITMAP_TYPE_BMP, 8, 0},
      {CImageCP::kBmp, wxBITMAP_TYPE_BMP, 24, 0},  {CImageCP::kIco, wxBITMAP_TYPE_ICO, 1, 0},
      {CImageCP::kIco, wxBITMAP_TYPE_ICO, 4, 0},   {CImageCP::kIco, wxBITMAP_TYPE_ICO, 8, 0},
      {CImageCP::kPng, wxBITMAP_TYPE_PNG, 1, 0},   {CImageCP::kPng, wxBITMAP_TYPE_PNG, 4, 0},
      {CImageCP::kPng, wxBITMAP_TYPE_PNG, 8, 0},   {CImageCP::kPng, wxBITMAP_TYPE_PNG, 24, 0},
      {CImageCP::kTiff, wxBITMAP_TYPE_TIFF, 8, 0}, {CImageCP::kTiff, wxBITMAP_TYPE_TIFF, 24, 0},
  };
  for (const Case& c : cases)
    for (std::uint32_t seed : {1u, 4u}) {
      // Wide enough for the GIF tables to fill and restart.
      int w = c.type == CImageCP::kIco ? 32 : 61 + static_cast<int>(seed) * 50, h = c.type == CImageCP::kIco ? 32 : 47;
      // Seeds 1 and 4 give widths of 111 and 261. Neither is a multiple of 8, so 1-bit rows end
      // within a byte and BMP rows need padding. Icons stay at 32 by 32.
      CImageCP image = imagetest::Patterned(w, h, c.bpp, seed);
      imagetest::Bytes bytes;
      ASSERT_TRUE(imagetest::SaveBytes(image, c.type, bytes)) << c.type;
      // The stream reads straight from the vector's buffer, so bytes must stay alive and unchanged
      // until wxImage has decoded it.
      wxMemoryInputStream in(bytes.data(), bytes.size());
      wxImage theirs(in, c.wx);
      EXPECT_TRUE(SameAsWx(image, theirs, c.tolerance)) << "type " << c.type << " depth " << c.bpp << " seed " << seed;
    }
  // Noise: the encoder's table fills and restarts several times.
  CImageCP noise(200, 100, 8);
  // A fixed start value gives the same noise in each run, so a failure can be repeated.
  std::uint32_t s = 5;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      // The product wraps modulo 2^32, which is well defined for unsigned numbers. The index comes
      // from bits 16 to 23, as the low bits of such a generator repeat after short periods. The
      // first step gives 3601076, hence index 54.
      s = s * 214013u + 2531011u;
      noise.SetPixelIndex(x, y, static_cast<std::uint8_t>(s >> 16));
    }
  imagetest::Bytes gif;
  ASSERT_TRUE(imagetest::SaveBytes(noise, CImageCP::kGif, gif));
  wxMemoryInputStream gifIn(gif.data(), gif.size());
  EXPECT_TRUE(SameAsWx(noise, wxImage(gifIn, wxBITMAP_TYPE_GIF)));

  // Slow gradients without hard edges keep the JPEG loss small. The largest values are 39 * 6 =
  // 234 and 29 * 8 = 232, so the casts to a byte do not wrap and create an edge.
  CImageCP photo(40, 30, 24);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) photo.SetPixelColor(x, y, RgbQuad{static_cast<std::uint8_t>(x * 6), 100, static_cast<std::uint8_t>(y * 8), 0});
  photo.SetJpegQuality(95);
  imagetest::Bytes jpeg;
  ASSERT_TRUE(imagetest::SaveBytes(photo, CImageCP::kJpeg, jpeg));
  wxMemoryInputStream in(jpeg.data(), jpeg.size());
  EXPECT_TRUE(SameAsWx(photo, wxImage(in, wxBITMAP_TYPE_JPEG), 24));
}

// The 2 by 2 picture is drawn twice into one bitmap: stretched into the top left quarter without a
// key, then at its own size at (4, 4) with one. The white background shows where nothing was
// painted.
TEST(ImageDrawing, StretchedAndWithTheKeyColourLeftOut) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CImageCP image(2, 2, 8);
  image.Fill(0);
  image.SetPaletteColor(0, 255, 0, 0);
  image.SetPaletteColor(1, 0, 0, 255);
  image.SetPaletteColor(2, 255, 0, 0);  // the same colour as entry 0
  image.SetPixelIndex(0, 1, 1);         // top-left blue
  image.SetPixelIndex(1, 0, 2);         // bottom-right red through another index
  wxBitmap target(8, 8, 24);
  wxMemoryDC dc(target);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  // Each picture pixel covers a 2 by 2 block of the target, so (0, 0) and (1, 1) below must both
  // be the top-left blue.
  EXPECT_NE(duvodi::DrawImage(image, dc, 0, 0, 4, 4), 0);
  image.SetTransIndex(0);
  EXPECT_EQ(duvodi::DrawImage(image, dc, 4, 4), 1);
  // The bitmap has to leave the device context before its contents are read, or the drawing may
  // not have reached it.
  dc.SelectObject(wxNullBitmap);
  wxImage shot = target.ConvertToImage();
  auto at = [&](int x, int y) { return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)); };
  EXPECT_EQ(at(0, 0), wxColour(0, 0, 255));
  EXPECT_EQ(at(1, 1), wxColour(0, 0, 255));
  EXPECT_EQ(at(3, 0), wxColour(255, 0, 0));
  EXPECT_EQ(at(3, 3), wxColour(255, 0, 0));
  // Keyed: the red pixels of either index leave the white background.
  EXPECT_EQ(at(4, 4), wxColour(0, 0, 255));
  EXPECT_EQ(at(5, 4), wxColour(255, 255, 255));
  // This pixel has index 2 while the key is index 0. It is left out all the same, so the key works
  // by colour and not by index.
  EXPECT_EQ(at(5, 5), wxColour(255, 255, 255));
  CImageCP empty;
  wxMemoryDC again(target);
  // An empty picture is reported through the result, 0 or false, and drawing it is not an error
  // for the caller to prevent.
  EXPECT_EQ(duvodi::DrawImage(empty, again, 0, 0), 0);
  EXPECT_FALSE(duvodi::TileImage(empty, again, wxRect(0, 0, 8, 8)));
  EXPECT_TRUE(duvodi::TileImage(image, again, wxRect(0, 0, 8, 8)));
}

TEST(ImageDrawing, BitmapsBothWays) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // Seven 24-bit pixels take 21 bytes, which a bitmap row pads to 24; mixing up the two row
  // lengths would shift the pixels.
  CImageCP image = imagetest::Patterned(7, 5, 24, 3);
  wxBitmap bitmap = duvodi::MakeBitmap(image);
  ASSERT_TRUE(bitmap.IsOk());
  CImageCP back;
  ASSERT_TRUE(duvodi::CreateFromBitmap(back, bitmap));
  EXPECT_TRUE(imagetest::SamePixels(image, back));
  // A picture that already holds something is used, to see that an invalid bitmap leaves its size
  // alone and only sets the error text.
  CImageCP failed = imagetest::Patterned(2, 2, 8, 1);
  EXPECT_FALSE(duvodi::CreateFromBitmap(failed, wxBitmap()));
  EXPECT_EQ(failed.GetLastError(), "GetDIBits failed");
  EXPECT_EQ(failed.GetWidth(), 2);
}
