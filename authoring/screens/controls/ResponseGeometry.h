// Where a response control draws its parts: the indicator box, the
// picture and the caption, from the indicator size in twips, the control's
// size, its text and its alignment and response style. The control's
// painting and the tests both take the numbers from here.
#pragma once

#include <string>

namespace duvodi {

struct SResponseGeometry {
  int m_half = 0;  // s: half the indicator's side
  int m_boxLeft = 0, m_boxTop = 0, m_boxRight = 0, m_boxBottom = 0;
  enum Indicator { kNone, kRadio, kCheckBox, kFrame } m_indicator = kNone;
  bool m_radioDrawn = false;  // a radio needs a radius of 2 pixels at least
  int m_pictureX = 0, m_pictureY = 0, m_pictureWidth = 0, m_pictureHeight = 0;
  int m_captionX = 0;
  bool m_drawsContent = false;  // unknown styles draw only the background
};

// `style`: 0 radio, 1 and 3 check box, 2 frame. `alignment` places an
// indicator without text: 0 left, 1 centred, else right.
SResponseGeometry ResponseGeometry(int indicatorTwips, int width, int height, bool hasText, int alignment,
                                   int style);

// The caption drawn, with the entry code in front when asked.
std::string ResponseText(const std::string& caption, const std::string& entryCode, bool prefixWithCode);

}  // namespace duvodi
