// Drawing an image on a device context: stretched, or with one colour left
// out (the colour of the transparent entry, or a key given by the caller).
#pragma once

#include <cstdint>

#include "authoring/screens/images/ImageCP.h"

class wxBitmap;
class wxDC;
class wxImage;
class wxRect;

namespace duvodi {

// The picture as wxWidgets holds it, top row first.
wxImage ToWxImage(const CImageCP& image);

// A bitmap of the screen's kind made from the picture; the caller owns it.
wxBitmap MakeBitmap(const CImageCP& image);
// The picture from a bitmap, 24 bits (-1) or rounded to the depth asked;
// palette depths get the nearest entries of a grey table. False for a bad bitmap.
bool CreateFromBitmap(CImageCP& image, const wxBitmap& bitmap, int bitsPerPixel = -1);

// -1 for a size means the image's own; the source rectangle counts from the
// top-left of the picture. 0 for an empty image.
int DrawImage(const CImageCP& image, wxDC& dc, int x, int y, int width = -1, int height = -1, int srcX = 0,
              int srcY = 0, int srcWidth = -1, int srcHeight = -1);
// Leaves out every pixel of the key colour, whatever its index; 1 always.
int DrawImageTransparent(const CImageCP& image, wxDC& dc, ColorRef key, int x, int y, int width = -1,
                         int height = -1, int srcX = 0, int srcY = 0, int srcWidth = -1, int srcHeight = -1);
// Copies at natural size over the rectangle, the last ones clipped to it.
bool TileImage(const CImageCP& image, wxDC& dc, const wxRect& rect);

}  // namespace duvodi
