/*
 * Decodes PNG resources and hands them out as images, 32-bit bitmaps or masked icons.
 * LoadPngResource decodes and greys, LoadScaled adds alpha and resizes, and the bitmap and icon
 * loaders convert its result, so a failure further down comes out as an object that is not Ok. The
 * question image list is filled from those icons.
 */
#include "campaign/shell/PngImages.h"

#include <wx/imaglist.h>
#include <wx/mstream.h>

#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/shell/ModuleResources.h"

namespace tide {

// Black gives 102 and white 255, so a greyed pixel is never darker than 102; (200, 100, 0) has the
// mean 100 and gives 60 + 102 = 162.
unsigned char GreyLevel(unsigned char red, unsigned char green, unsigned char blue) {
  const int mean = (red + green + blue) / 3;
  return static_cast<unsigned char>(static_cast<int>(mean * 0.6 + 102));
}

bool LoadPngResource(unsigned id, bool grey, wxImage& image) {
  std::size_t size = 0;
  const unsigned char* bytes = nullptr;
  if (!LoadModuleResource(id, kPngResourceType, size, bytes) || size == 0) return false;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(bytes, size);
  // Decoding into a local leaves the caller's image untouched on failure.
  wxImage decoded;
  {
    wxLogNull quiet;  // a damaged resource is a false answer, not a log window
    if (!decoded.LoadFile(stream, wxBITMAP_TYPE_PNG) || !decoded.IsOk()) return false;
  }
  if (grey) {
    unsigned char* rgb = decoded.GetData();
    const long pixels = static_cast<long>(decoded.GetWidth()) * decoded.GetHeight();
    for (long i = 0; i < pixels; ++i, rgb += 3) {
      const unsigned char level = GreyLevel(rgb[0], rgb[1], rgb[2]);
      rgb[0] = rgb[1] = rgb[2] = level;
    }
  }
  image = decoded;
  return true;
}

namespace {

// Width and height default separately: a 32 x 32 image asked for as 16 x 0 becomes 16 x 32.
bool LoadScaled(unsigned id, bool grey, int width, int height, wxImage& image) {
  if (!LoadPngResource(id, grey, image)) return false;
  // A PNG may decode without alpha; adding it here gives both loaders the same kind of image.
  if (!image.HasAlpha()) image.InitAlpha();
  const int w = width ? width : image.GetWidth();
  const int h = height ? height : image.GetHeight();
  if (w <= 0 || h <= 0) return false;
  if (w != image.GetWidth() || h != image.GetHeight()) image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
  return true;
}

}  // namespace

wxBitmap LoadPngBitmap(unsigned id, bool grey, int width, int height) {
  wxImage image;
  if (!LoadScaled(id, grey, width, height, image)) return wxBitmap();
  return wxBitmap(image, 32);
}

wxIcon LoadPngIcon(unsigned id, bool grey, int width, int height) {
  wxImage image;
  if (!LoadScaled(id, grey, width, height, image)) return wxIcon();
  image.ConvertAlphaToMask(kIconAlphaThreshold);
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(image));
  return icon;
}

int BuildQuestionImageList(wxImageList& images) {
  int loaded = 0;
  for (unsigned id : kQuestionImageResources) {
    wxIcon icon = LoadPngIcon(id, false, 0, 0);
    if (icon.IsOk()) {
      ++loaded;
      images.Add(icon);
    } else {
      images.Add(wxBitmap(16, 16));  // keeps the later indices in place
    }
  }
  return loaded;
}

}  // namespace tide
