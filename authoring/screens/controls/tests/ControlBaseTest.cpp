// What all screen controls share: the element's pixels, the picture's place,
// the caption's box, the play button and the borders.
#include <gtest/gtest.h>

#include "authoring/screens/controls/ControlBase.h"
#include "nuvcmn/MediaResource.h"

namespace {

// Each row gives position and size in twips and expects edges in pixels, 15 twips to the pixel.
// The far edge is cut from the sum, not from the size alone: x 29 and width 14 give left 29 / 15 =
// 1 and right 43 / 15 = 2, though a width of 14 by itself would cut to 0.
TEST(ControlBase, ElementRectanglesInPixelsAndBack) {
  const struct {
    CRectDouble twips;
    CRectPixels pixels;
  } cases[] = {
      {{29, 0, 14, 0}, {1, 0, 2, 0}},       // 43 / 15 cut to 2
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{150, 300, 1500, 450}, {10, 20, 110, 50}},
      {{14, 14, 1, 1}, {0, 0, 1, 1}},
      {{-29, -16, 14, 1}, {-1, -1, -1, -1}},  // toward zero, not down
  };
  for (const auto& c : cases) {
    EXPECT_EQ(duvodi::ElementRectToPixels(c.twips), c.pixels) << c.twips.m_x << "," << c.twips.m_y;
  }
  // The way back yields a position and a size again: right 11 less left 1 is 10 pixels, so the
  // width is 150 twips.
  EXPECT_EQ(duvodi::PixelsToElementRect({1, 2, 11, 7}), CRectDouble(15, 30, 150, 75));
  // Whole pixels become exact multiples of 15, so this direction loses nothing. Starting from
  // twips, the remainder under 15 would be gone.
  const CRectPixels back{3, 4, 40, 50};
  EXPECT_EQ(duvodi::ElementRectToPixels(duvodi::PixelsToElementRect(back)), back);
}

// A place is x, y, width, height, then whether the picture keeps its own size. Halves are cut: the
// 20 x 40 picture grows to 25 x 50, leaving 75 pixels across, so it starts at 10 + 37 = 47. The
// 400 x 100 one shrinks to 100 x 25 and starts at 20 + 12 = 32. An empty picture has no ratio to
// keep and takes the whole box.
TEST(ControlBase, ThePicturesPlaceByStretchProportionsAndAlignment) {
  const CRectPixels box{10, 20, 110, 70};  // 100 x 50
  const struct {
    const char* what;
    int width, height;
    bool stretch, keep;
    int alignment;
    duvodi::SImagePlace place;
  } cases[] = {
      {"small, centred", 40, 20, false, false, 0, {40, 35, 40, 20, true}},
      {"small, left: still centred vertically", 40, 20, false, false, 1, {10, 35, 40, 20, true}},
      {"small, right", 40, 20, false, false, 2, {70, 35, 40, 20, true}},
      {"small, unknown alignment keeps the left edge", 40, 20, false, false, 7, {10, 35, 40, 20, true}},
      {"wider, right: from the left edge", 300, 20, false, false, 2, {10, 35, 300, 20, true}},
      {"wider, centred: from the left edge", 300, 20, false, false, 0, {10, 35, 300, 20, true}},
      {"taller: from the top", 40, 80, false, false, 0, {40, 20, 40, 80, true}},
      {"stretched", 40, 20, true, false, 0, {10, 20, 100, 50, false}},
      {"proportions, tall picture", 20, 40, true, true, 0, {47, 20, 25, 50, false}},
      {"proportions, tall picture, left", 20, 40, true, true, 1, {10, 20, 25, 50, false}},
      {"proportions, tall picture, right", 20, 40, true, true, 2, {85, 20, 25, 50, false}},
      {"proportions, wide picture", 400, 100, true, true, 0, {10, 32, 100, 25, false}},
      {"proportions, same ratio", 200, 100, true, true, 0, {10, 20, 100, 50, false}},
      {"proportions, empty picture", 0, 0, true, true, 0, {10, 20, 100, 50, false}},
  };
  for (const auto& c : cases) {
    const duvodi::SImagePlace p =
        duvodi::PlanElementImage(c.width, c.height, box, c.stretch, c.keep, c.alignment);
    EXPECT_EQ(p.m_x, c.place.m_x) << c.what;
    EXPECT_EQ(p.m_y, c.place.m_y) << c.what;
    EXPECT_EQ(p.m_width, c.place.m_width) << c.what;
    EXPECT_EQ(p.m_height, c.place.m_height) << c.what;
    EXPECT_EQ(p.m_natural, c.place.m_natural) << c.what;
  }
}

TEST(ControlBase, ThePlayButtonAndTheCaptionClearOfIt) {
  EXPECT_EQ(duvodi::PlayButtonRect(200, 40), (CRectPixels{178, 10, 198, 30}));
  // The button stays 20 pixels high in a control of 15, so it overhangs at both ends: (15 - 20) /
  // 2 is cut toward zero to -2, and the bottom lands at 18.
  EXPECT_EQ(duvodi::PlayButtonRect(200, 15), (CRectPixels{178, -2, 198, 18}));
  EXPECT_EQ(duvodi::CaptionRect(10, 200, 40, false), (CRectPixels{10, 1, 190, 40}));
  // The caption ends at 176, two pixels short of the button's left edge at 178. Changing the
  // button's width or margin means moving this limit too.
  EXPECT_EQ(duvodi::CaptionRect(10, 200, 40, true), (CRectPixels{10, 1, 176, 40}));  // 24 before the edge
  EXPECT_FALSE(duvodi::MediaGetsPlayButton(CMediaResource::kPicture));
  EXPECT_TRUE(duvodi::MediaGetsPlayButton(CMediaResource::kSound));
  EXPECT_TRUE(duvodi::MediaGetsPlayButton(CMediaResource::kVideo));
  EXPECT_FALSE(duvodi::MediaGetsPlayButton(CMediaResource::kObject));
  EXPECT_FALSE(duvodi::MediaGetsPlayButton(-1));
}

// Styles 2 and -1 share the sunken border. Numbers outside the known ones, on either side, fall
// back to no border.
TEST(ControlBase, BordersByStyle) {
  using duvodi::BorderKind;
  const struct {
    int style;
    BorderKind kind;
  } cases[] = {{0, BorderKind::kNone},   {1, BorderKind::kFlat},  {2, BorderKind::kSunken},
               {-1, BorderKind::kSunken}, {3, BorderKind::kRaised}, {4, BorderKind::kNone},
               {-2, BorderKind::kNone}};
  for (const auto& c : cases) EXPECT_EQ(duvodi::BorderForStyle(c.style), c.kind) << c.style;
}

}  // namespace
