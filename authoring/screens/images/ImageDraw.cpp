/*
 * Moves pictures between CImageCP, whose row 0 is the bottom one, and wxWidgets, whose row 0 is
 * the top one, and paints them on a device context. Both public drawing functions settle on a key
 * colour or none and hand over to DrawPart, which crops, scales, masks and draws in that order.
 * TileImage repeats DrawImage over a rectangle. Each draw converts the picture anew; nothing is
 * kept between calls.
 */
#include "authoring/screens/images/ImageDraw.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

namespace duvodi {

wxImage ToWxImage(const CImageCP& image) {
  if (image.IsEmpty()) return wxImage();
  const int w = image.GetWidth(), h = image.GetHeight();
  // The false leaves the new pixels uncleared, which is fine because the loops below write all
  // three bytes of each one.
  wxImage out(w, h, false);
  unsigned char* rgb = out.GetData();
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      // In a picture 10 rows high, wx row 0 takes image row 9 and wx row 9 takes image row 0.
      RgbQuad c = image.GetPixelColor(x, h - 1 - r);
      unsigned char* p = rgb + 3 * (static_cast<std::size_t>(r) * w + x);
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
    }
  return out;
}

wxBitmap MakeBitmap(const CImageCP& image) {
  if (image.IsEmpty()) return wxBitmap();
  return wxBitmap(ToWxImage(image));
}

bool CreateFromBitmap(CImageCP& image, const wxBitmap& bitmap, int bitsPerPixel) {
  if (!bitmap.IsOk()) {
    image.SetLastError("GetDIBits failed");
    return false;
  }
  wxImage picture = bitmap.ConvertToImage();
  int bpp = bitsPerPixel == -1 ? 24 : bitsPerPixel;
  // Building in a separate image means a failed Create leaves the caller's pixels alone and
  // changes only its error text.
  CImageCP made;
  if (made.Create(picture.GetWidth(), picture.GetHeight(), bpp) == nullptr) {
    image.SetLastError(made.GetLastError());
    return false;
  }
  made.SetGrayPalette();
  const int h = picture.GetHeight();
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < picture.GetWidth(); ++x)
      made.SetPixelColor(x, h - 1 - r, RgbQuad{picture.GetBlue(x, r), picture.GetGreen(x, r), picture.GetRed(x, r), 0});
  image.Transfer(made);
  return true;
}

namespace {
int DrawPart(const CImageCP& image, wxDC& dc, const RgbQuad* key, int x, int y, int width, int height, int srcX,
             int srcY, int srcWidth, int srcHeight) {
  if (image.IsEmpty() || !dc.IsOk()) return 0;
  if (width == -1) width = image.GetWidth();
  if (height == -1) height = image.GetHeight();
  if (srcWidth == -1) srcWidth = image.GetWidth();
  if (srcHeight == -1) srcHeight = image.GetHeight();
  if (width <= 0 || height <= 0) return 0;
  wxImage picture = ToWxImage(image);
  // Parts outside the picture are cut off, yet the rest still fills the whole target: 10 columns
  // from 95 of a 100-wide picture leave 5, stretched to the asked width.
  wxRect source = wxRect(srcX, srcY, srcWidth, srcHeight).Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
  if (source.IsEmpty()) return 0;
  if (source != wxRect(0, 0, image.GetWidth(), image.GetHeight())) picture = picture.GetSubImage(source);
  // Nearest pixel, as colour-on-colour stretching does.
  if (picture.GetWidth() != width || picture.GetHeight() != height)
    picture = picture.Scale(width, height, wxIMAGE_QUALITY_NEAREST);
  // The mask compares exact colours. It can follow the scaling because nearest-pixel scaling mixes
  // no new ones.
  if (key != nullptr) picture.SetMaskColour(key->red, key->green, key->blue);
  dc.DrawBitmap(wxBitmap(picture), x, y, key != nullptr);
  return 1;
}
}  // namespace

int DrawImage(const CImageCP& image, wxDC& dc, int x, int y, int width, int height, int srcX, int srcY,
              int srcWidth, int srcHeight) {
  if (image.GetTransIndex() >= 0 && image.GetPalette() != nullptr) {
    RgbQuad key = image.GetPaletteColor(static_cast<std::uint8_t>(image.GetTransIndex()));
    if (image.IsEmpty() || !dc.IsOk()) return 0;
    DrawPart(image, dc, &key, x, y, width, height, srcX, srcY, srcWidth, srcHeight);
    return 1;
  }
  return DrawPart(image, dc, nullptr, x, y, width, height, srcX, srcY, srcWidth, srcHeight);
}

int DrawImageTransparent(const CImageCP& image, wxDC& dc, ColorRef key, int x, int y, int width, int height,
                         int srcX, int srcY, int srcWidth, int srcHeight) {
  // ColorRef keeps red in the lowest byte, RgbQuad starts with blue: 0x00FF8000 becomes blue 255,
  // green 128, red 0.
  RgbQuad k{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key), 0};
  DrawPart(image, dc, &k, x, y, width, height, srcX, srcY, srcWidth, srcHeight);
  return 1;
}

bool TileImage(const CImageCP& image, wxDC& dc, const wxRect& rect) {
  if (image.IsEmpty() || !dc.IsOk()) return false;
  for (int y = rect.y; y < rect.GetBottom() + 1; y += image.GetHeight())
    for (int x = rect.x; x < rect.GetRight() + 1; x += image.GetWidth()) {
      // GetRight() + 1 is the first column outside. A 40-wide picture over x 10 and width 100
      // gives tiles at 10, 50 and 90, the last 20 wide; equal source and target sizes avoid
      // scaling.
      int w = std::min(image.GetWidth(), rect.GetRight() + 1 - x);
      int h = std::min(image.GetHeight(), rect.GetBottom() + 1 - y);
      DrawImage(image, dc, x, y, w, h, 0, 0, w, h);
    }
  return true;
}

}  // namespace duvodi
