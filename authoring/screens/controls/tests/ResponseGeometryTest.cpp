// Where a response control draws its indicator, picture and caption.
#include <gtest/gtest.h>

#include "authoring/screens/controls/ResponseGeometry.h"

using duvodi::SResponseGeometry;

namespace {

// The table fixes the arithmetic with worked pixels. With 200 twips in a 120 x 30 control the half
// size is 6, so the box spans 2 to 14 across and 15 - 6 = 9 to 15 + 6 = 21 down. The picture
// starts 3 pixels right of the box (17) and the caption 8 pixels further on (25).
TEST(ResponseGeometry, TheIndicatorBoxPictureAndCaption) {
  const struct {
    const char* what;
    int twips, width, height;
    bool text;
    int alignment, style;
    // The expected half size is the twips divided by 30 with the remainder dropped: 59 gives 1, 60
    // gives 2 and 215 gives 7.
    int s, left, top, right, bottom;
    SResponseGeometry::Indicator indicator;
    // Kept apart from the indicator kind: below 60 twips the kind is still kRadio although no
    // radio is drawn.
    bool radio;
    // Both stay at 17 and 25 when a box without text moves to the centre or the right. For a frame
    // they start from the left margin instead, at 2 and 10.
    int pictureX, captionX;
  } cases[] = {
      {"200 twips", 200, 120, 30, true, 0, 0, 6, 2, 9, 14, 21, SResponseGeometry::kRadio, true, 17, 25},
      {"check box", 200, 120, 30, true, 0, 1, 6, 2, 9, 14, 21, SResponseGeometry::kCheckBox, false, 17, 25},
      {"style 3 is a check box", 200, 120, 30, true, 0, 3, 6, 2, 9, 14, 21, SResponseGeometry::kCheckBox, false, 17, 25},
      {"below 60 twips: no radio", 59, 120, 30, true, 0, 0, 1, 2, 14, 4, 16, SResponseGeometry::kRadio, false, 4, 12},
      {"60 twips: a radio", 60, 120, 30, true, 0, 0, 2, 2, 13, 6, 17, SResponseGeometry::kRadio, true, 7, 15},
      {"no text, centred", 200, 120, 30, false, 1, 0, 6, 48, 9, 60, 21, SResponseGeometry::kRadio, true, 17, 25},
      {"no text, right", 200, 120, 30, false, 2, 0, 6, 106, 9, 118, 21, SResponseGeometry::kRadio, true, 17, 25},
      {"text ignores the alignment", 200, 120, 30, true, 2, 0, 6, 2, 9, 14, 21, SResponseGeometry::kRadio, true, 17, 25},
      {"frame", 200, 120, 30, true, 0, 2, 6, 2, 9, 14, 21, SResponseGeometry::kFrame, false, 2, 10},
      {"odd sizes", 215, 121, 31, true, 0, 0, 7, 2, 8, 16, 22, SResponseGeometry::kRadio, true, 19, 27},
  };
  for (const auto& c : cases) {
    const SResponseGeometry g = duvodi::ResponseGeometry(c.twips, c.width, c.height, c.text, c.alignment, c.style);
    EXPECT_EQ(g.m_half, c.s) << c.what;
    EXPECT_EQ(g.m_boxLeft, c.left) << c.what;
    EXPECT_EQ(g.m_boxTop, c.top) << c.what;
    EXPECT_EQ(g.m_boxRight, c.right) << c.what;
    EXPECT_EQ(g.m_boxBottom, c.bottom) << c.what;
    EXPECT_EQ(g.m_indicator, c.indicator) << c.what;
    EXPECT_EQ(g.m_radioDrawn, c.radio) << c.what;
    EXPECT_EQ(g.m_pictureX, c.pictureX) << c.what;
    EXPECT_EQ(g.m_captionX, c.captionX) << c.what;
    EXPECT_TRUE(g.m_drawsContent) << c.what;
  }
  // A frame's picture takes the whole control less 2 pixels on each side: 120 - 4 = 116 wide and
  // 30 - 4 = 26 high.
  const SResponseGeometry frame = duvodi::ResponseGeometry(200, 120, 30, true, 0, 2);
  EXPECT_EQ(frame.m_pictureY, 2);
  EXPECT_EQ(frame.m_pictureWidth, 116);
  EXPECT_EQ(frame.m_pictureHeight, 26);
  // Style 7 is none of the handled ones (0 to 3), so it must give neither an indicator nor
  // content.
  const SResponseGeometry unknown = duvodi::ResponseGeometry(200, 120, 30, true, 0, 7);
  EXPECT_FALSE(unknown.m_drawsContent);
  EXPECT_EQ(unknown.m_indicator, SResponseGeometry::kNone);
}

// The dash appears only between a code and a caption: with an empty caption the code stands alone.
// Without the prefix flag the code is ignored even when there is one.
TEST(ResponseGeometry, TheCaptionWithItsEntryCode) {
  const struct {
    const char* caption;
    const char* code;
    bool prefix;
    const char* text;
  } cases[] = {{"Oui", "3", true, "3-Oui"}, {"", "3", true, "3"}, {"Oui", "3", false, "Oui"}, {"", "", false, ""}};
  for (const auto& c : cases) EXPECT_EQ(duvodi::ResponseText(c.caption, c.code, c.prefix), c.text) << c.caption;
}

}  // namespace
