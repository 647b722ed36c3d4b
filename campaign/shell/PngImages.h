// PNG images kept as the program's resources (type kPngResourceType),
// turned into images, bitmaps with alpha and icons, optionally greyed.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

class wxImageList;

namespace tide {

inline constexpr unsigned kPngResourceType = 258;
// Icons are opaque where the image's alpha reaches this value.
inline constexpr unsigned char kIconAlphaThreshold = 193;

// The grey that replaces a colour: the mean of the channels, lightened.
unsigned char GreyLevel(unsigned char red, unsigned char green, unsigned char blue);

// The decoded image, greyed when asked (alpha unchanged); false when the
// resource is missing, empty or not a PNG.
bool LoadPngResource(unsigned id, bool grey, wxImage& image);
// The image scaled to width x height (0: its own size), with alpha; not Ok
// on failure.
wxBitmap LoadPngBitmap(unsigned id, bool grey, int width, int height);
// The same as an icon: pixels with alpha below kIconAlphaThreshold are
// transparent, all others opaque.
wxIcon LoadPngIcon(unsigned id, bool grey, int width, int height);

// Appends the 27 question and status icons (image indices 0 to 26);
// answers how many could be loaded.
int BuildQuestionImageList(wxImageList& images);

}  // namespace tide
