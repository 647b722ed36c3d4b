/*
 * Turns an indicator size in twips and a control's size into pixel positions: the box is placed
 * first, by text and alignment, then the style sets the indicator kind and where the picture and
 * caption go.
 */
#include "authoring/screens/controls/ResponseGeometry.h"

namespace duvodi {

SResponseGeometry ResponseGeometry(int indicatorTwips, int width, int height, bool hasText, int alignment,
                                   int style) {
  SResponseGeometry g;
  // At 15 twips to the pixel, 195 gives 13, `s` is 6 and the side 12: the side is always even, so
  // the box has a whole half.
  const int s = (indicatorTwips / 15) / 2;
  const int d = 2 * s;
  g.m_half = s;
  g.m_boxTop = (height - d) / 2;
  g.m_boxBottom = g.m_boxTop + d;
  if (hasText || alignment == 0) {
    g.m_boxLeft = 2;
    g.m_boxRight = d + 2;
  } else if (alignment == 1) {
    g.m_boxLeft = (width - 4 * s) / 2;
    g.m_boxRight = g.m_boxLeft + d;
  } else {
    g.m_boxRight = width - 2;
    g.m_boxLeft = g.m_boxRight - d;
  }
  switch (style) {
    case 0:
    case 1:
    case 3:
      g.m_indicator = style == 0 ? SResponseGeometry::kRadio : SResponseGeometry::kCheckBox;
      g.m_radioDrawn = style == 0 && (g.m_boxBottom - g.m_boxTop) / 2 >= 2;
      g.m_pictureX = static_cast<int>(2.5 * s + 2);
      g.m_pictureWidth = width;
      g.m_pictureHeight = height;
      g.m_captionX = 5 * s / 2 + 10;
      g.m_drawsContent = true;
      break;
    case 2:
      g.m_indicator = SResponseGeometry::kFrame;
      g.m_pictureX = g.m_pictureY = 2;
      g.m_pictureWidth = width - 4;
      g.m_pictureHeight = height - 4;
      g.m_captionX = 10;
      g.m_drawsContent = true;
      break;
    default:
      break;
  }
  return g;
}

std::string ResponseText(const std::string& caption, const std::string& entryCode, bool prefixWithCode) {
  if (!prefixWithCode) return caption;
  // An empty caption leaves the code alone, without a trailing hyphen: "01" instead of "01-Oui".
  return caption.empty() ? entryCode : entryCode + "-" + caption;
}

}  // namespace duvodi
