/*
 * Turns embedded PNG resources into wxWidgets bitmaps and icons. The bytes are found by identifier
 * and decoded from memory; bitmaps keep their alpha, while icons go through a one-bit mask before
 * the list helpers add them. A resource that is missing or unreadable gives an invalid object,
 * which those helpers skip.
 */
#include "authoring/screens/images/ProgramIcons.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "authoring/screens/images/ProgramResources.h"

namespace duvodi {

namespace {

constexpr unsigned char kOpaqueFrom = 193;

bool DecodePng(std::int32_t id, wxImage& image) {
  ProgramResource resource;
  if (!FindPngResource(id, resource)) return false;
  // wxImage takes ownership of the handler; the lookup avoids registering a second one.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(resource.data, resource.size);
  wxLogNull quiet;
  return image.LoadFile(stream, wxBITMAP_TYPE_PNG) && image.IsOk();
}

template <typename Ids>
int AddIcons(wxImageList& list, const Ids& ids) {
  int added = 0;
  for (std::int32_t id : ids) {
    // A skipped icon takes no index, so later icons move up in the list.
    wxIcon icon = LoadPngIcon(id);
    if (icon.IsOk() && list.Add(icon) >= 0) ++added;
  }
  return added;
}

}  // namespace

wxBitmap LoadPngBitmap(std::int32_t id) {
  wxImage image;
  if (!DecodePng(id, image)) return wxBitmap();
  if (!image.HasAlpha()) image.InitAlpha();
  return wxBitmap(image, 32);
}

wxImage MaskByAlpha(const wxImage& source) {
  wxImage image = source.Copy();
  if (!image.HasAlpha()) return image;
  unsigned char r = 0, g = 0, b = 0;
  // When no unused colour is found, magenta becomes the mask, and opaque magenta pixels turn
  // transparent too.
  if (!image.FindFirstUnusedColour(&r, &g, &b, 1, 0, 1)) r = 255, g = 0, b = 255;
  const int w = image.GetWidth(), h = image.GetHeight();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (image.GetAlpha(x, y) < kOpaqueFrom) image.SetRGB(x, y, r, g, b);
  image.ClearAlpha();
  image.SetMaskColour(r, g, b);
  return image;
}

wxIcon LoadPngIcon(std::int32_t id) {
  wxImage image;
  if (!DecodePng(id, image)) return wxIcon();
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(MaskByAlpha(image)));
  return icon;
}

int AddQuestionTypeIcons(wxImageList& list) { return AddIcons(list, kQuestionTypeIconIds); }
int AddQuestionTreeIcons(wxImageList& list) { return AddIcons(list, kQuestionTreeIconIds); }

}  // namespace duvodi
