/*
 * Keeps a copy of the part of the parent's background that lies behind the slider, and offers the
 * pixel operation that merges the slider's picture with such a backdrop.
 */
#include "authoring/screens/widgets/MySliderControl.h"

#include <wx/image.h>

#include <algorithm>

namespace duvodi {

CMySliderControl::CMySliderControl(wxWindow* parent, wxWindowID id, int value, int minimum, int maximum,
                                   const wxPoint& pos, const wxSize& size, long style)
    : wxSlider(parent, id, value, minimum, maximum, pos, size, style) {
  // Nothing is erased: the background copy is the backdrop.
  Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

void CMySliderControl::TakeBackground(const wxBitmap& parentBackground) {
  // An invalid bitmap, or one that doesn't reach the slider, stores nothing, so a later call can
  // still succeed.
  if (m_background.IsOk() || !parentBackground.IsOk()) return;
  const wxRect area(GetPosition(), GetSize());
  // A slider at (10, 20) of 100 x 30 over a 60 x 100 background yields a 50 x 30 copy.
  const wxRect inside = area.Intersect(wxRect(0, 0, parentBackground.GetWidth(), parentBackground.GetHeight()));
  if (inside.IsEmpty()) return;
  m_background = parentBackground.GetSubBitmap(inside);
}

wxImage CMySliderControl::CombineChannel(const wxImage& control, const wxImage& background) {
  // The result has the background's size; pixels beyond the common area keep the background. White
  // (255) leaves a channel as it is, black gives 0, and 0xF0 on 0x3C gives 0x30.
  wxImage combined = background.Copy();
  const int width = std::min(control.GetWidth(), background.GetWidth());
  const int height = std::min(control.GetHeight(), background.GetHeight());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      combined.SetRGB(x, y, control.GetRed(x, y) & background.GetRed(x, y),
                      control.GetGreen(x, y) & background.GetGreen(x, y),
                      control.GetBlue(x, y) & background.GetBlue(x, y));
  return combined;
}

}  // namespace duvodi
