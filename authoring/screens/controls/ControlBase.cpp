/*
 * Computes the pixel geometry and border choices of screen controls in functions that keep no
 * state and touch no window. PlanElementImage places a picture in its box and leaves the
 * horizontal position to AlignedX, for natural and proportional drawing alike. PlayButtonRect and
 * CaptionRect build on the same button constants, so changing one of these moves the button and
 * the caption's right edge together.
 */
#include "authoring/screens/controls/ControlBase.h"

#include <algorithm>

#include "nuvcmn/MediaResource.h"

namespace duvodi {

CRectPixels ElementRectToPixels(const CRectDouble& rect) { return rect.ToRect(); }

CRectDouble PixelsToElementRect(const CRectPixels& rect) { return CRectDouble::FromPixels(rect); }

namespace {

// For a box at left 10, 100 wide, and a drawing 60 wide, centring gives 10 + 20 = 30 and right
// alignment 10 + 40 = 50.
int AlignedX(int left, int boxWidth, int drawnWidth, int alignment) {
  switch (alignment) {
    case 0:
      return drawnWidth < boxWidth ? left + (boxWidth - drawnWidth) / 2 : left;
    case 2:
      // A picture wider than the box starts at its left edge: its left part
      // matters more than its right.
      return drawnWidth < boxWidth ? left + boxWidth - drawnWidth : left;
    default:
      return left;
  }
}

}  // namespace

SImagePlace PlanElementImage(int width, int height, const CRectPixels& box, bool stretch, bool keepProportions,
                             int alignment) {
  SImagePlace place;
  const int w = box.Width();
  const int h = box.Height();
  if (!stretch) {
    place.m_width = width;
    place.m_height = height;
    // A picture taller than the box starts at its top edge rather than at a negative offset.
    place.m_y = height < h ? box.top + (h - height) / 2 : box.top;
    place.m_x = AlignedX(box.left, w, width, alignment);
    return place;
  }
  place.m_natural = false;
  // Besides plain stretching, this catches empty pictures and boxes, which would otherwise lead to
  // a division by zero below.
  if (!keepProportions || width <= 0 || height <= 0 || w <= 0 || h <= 0) {
    place.m_x = box.left;
    place.m_y = box.top;
    place.m_width = w;
    place.m_height = h;
    return place;
  }
  // The side that needs the stronger reduction fills the box. A 200 x 100 picture in a 100 x 100
  // box compares 1 with 2, so the width becomes 100, the height 50, and the picture starts 25
  // pixels down.
  if (static_cast<double>(height) / h > static_cast<double>(width) / w) {
    place.m_height = h;
    place.m_width = static_cast<int>(static_cast<double>(h) / height * width);
  } else {
    place.m_width = w;
    place.m_height = static_cast<int>(static_cast<double>(w) / width * height);
  }
  place.m_x = AlignedX(box.left, w, place.m_width, alignment);
  place.m_y = box.top + (h - place.m_height) / 2;
  return place;
}

CRectPixels PlayButtonRect(int width, int height) {
  const int left = width - kPlayButtonMargin - kPlayButtonSize;
  const int top = (height - kPlayButtonSize) / 2;
  return {left, top, left + kPlayButtonSize, top + kPlayButtonSize};
}

bool MediaGetsPlayButton(int resourceType) {
  return resourceType == CMediaResource::kSound || resourceType == CMediaResource::kVideo;
}

CRectPixels CaptionRect(int left, int width, int height, bool hasPlayButton, int inkAbove) {
  // With a button the margin is 20 + 2 * 2 = 24: in a control 100 wide the caption ends at 76 and
  // the button starts at 78.
  const int margin = hasPlayButton ? kPlayButtonSize + 2 * kPlayButtonMargin : 10;
  return {left, std::max(1, inkAbove), width - margin, height};
}

BorderKind BorderForStyle(int borderStyle) {
  switch (borderStyle) {
    case 1:
      return BorderKind::kFlat;
    case 2:
    case -1:
      return BorderKind::kSunken;
    case 3:
      return BorderKind::kRaised;
    default:
      return BorderKind::kNone;
  }
}

}  // namespace duvodi
