// What every screen control shares without a window: the element's place in
// pixels, where its picture goes, the caption's box, the media play button's
// place and the border drawn for a border style. The controls' painting and
// the tests take the numbers from here.
#pragma once

#include "nuvcmn/RectDouble.h"

namespace duvodi {

// 15 twips to a pixel, each edge cut toward zero.
CRectPixels ElementRectToPixels(const CRectDouble& rect);
CRectDouble PixelsToElementRect(const CRectPixels& rect);

// Where a picture of `width` x `height` is drawn in `box`. A picture drawn
// at its natural size has `m_natural` set; otherwise it is stretched to the
// place's width and height.
struct SImagePlace {
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  bool m_natural = true;
};
// `alignment`: 0 centre, 1 left, 2 right; any other value keeps the left edge.
SImagePlace PlanElementImage(int width, int height, const CRectPixels& box, bool stretch, bool keepProportions,
                             int alignment);

// The play button: 20 x 20, 2 pixels from the right edge, centred vertically.
inline constexpr int kPlayButtonSize = 20;
inline constexpr int kPlayButtonMargin = 2;
CRectPixels PlayButtonRect(int width, int height);
// Only sounds and animations get one.
bool MediaGetsPlayButton(int resourceType);

// The caption's box from `left`: it stops 10 pixels before the right edge,
// or clear of the play button. It starts a pixel down, or lower when the
// caption font's accented capitals ink `inkAbove` pixels above its line's
// top (the measurer's InkAbove): their accents stay inside the control.
CRectPixels CaptionRect(int left, int width, int height, bool hasPlayButton, int inkAbove = 0);

enum class BorderKind { kNone, kFlat, kSunken, kRaised };
// 1 flat, 2 and -1 sunken, 3 raised, anything else none.
BorderKind BorderForStyle(int borderStyle);

}  // namespace duvodi
