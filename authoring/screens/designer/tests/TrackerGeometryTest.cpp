// The trackers' geometry: hit codes and handles, drags, snapping with a
// scroll origin, grid dots and the draw order, as tables of cases.
#include <gtest/gtest.h>

#include <vector>

#include "authoring/screens/designer/TrackerGeometry.h"
#include "nuvcmn/Element.h"

using namespace duvodi;

namespace {
std::ostream& operator<<(std::ostream& os, const CRectPixels& r) {
  return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
std::ostream& operator<<(std::ostream& os, const CRectDouble& r) {
  return os << "(" << r.m_x << "," << r.m_y << "," << r.m_width << "," << r.m_height << ")";
}
}  // namespace

TEST(TrackerGeometry, HitCodesOfPointsAroundASelectedAndAnUnselectedRectangle) {
  const CRectPixels r{100, 50, 200, 90};
  const struct {
    int x, y;
    bool selected;
    int hit;
  } cases[] = {
      {150, 70, false, kHitMiddle},   {150, 70, true, kHitMiddle},
      {100, 50, false, kHitMiddle},   {199, 89, false, kHitMiddle},
      {200, 90, false, kHitNothing},  {99, 50, false, kHitNothing},
      {95, 45, true, kHitTopLeft},    {95, 45, false, kHitNothing},
      {203, 45, true, kHitTopRight},  {203, 93, true, kHitBottomRight},
      {95, 93, true, kHitBottomLeft}, {150, 45, true, kHitTop},
      {203, 70, true, kHitRight},     {150, 93, true, kHitBottom},
      {95, 70, true, kHitLeft},       {120, 45, true, kHitNothing},  // beside the top handle
  };
  for (const auto& c : cases)
    EXPECT_EQ(HitTestTracker(r, c.x, c.y, c.selected), c.hit)
        << c.x << "," << c.y << " selected " << c.selected;
}

TEST(TrackerGeometry, HandlesSitJustOutsideTheRectangle) {
  const CRectPixels r{10, 20, 30, 60};
  const struct {
    int handle;
    CRectPixels square;
  } cases[] = {
      {kHitTopLeft, {3, 13, 10, 20}},
      {kHitTopRight, {30, 13, 37, 20}},
      {kHitBottomRight, {30, 60, 37, 67}},
      {kHitBottomLeft, {3, 60, 10, 67}},
      {kHitTop, {16, 13, 23, 20}},
      {kHitRight, {30, 36, 37, 43}},
      {kHitBottom, {16, 60, 23, 67}},
      {kHitLeft, {3, 36, 10, 43}},
      {kHitMiddle, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(HandleRect(r, c.handle), c.square) << c.handle;
}

TEST(TrackerGeometry, DraggingAHandleMovesItsEdgesOnlyAndNeverTurnsTheRectangleOver) {
  const CRectPixels start{10, 10, 50, 30};
  const struct {
    int handle, dx, dy;
    CRectPixels result;
  } cases[] = {
      {kHitMiddle, 7, -3, {17, 7, 57, 27}},      {kHitRight, 5, 9, {10, 10, 55, 30}},
      {kHitBottom, 5, 9, {10, 10, 50, 39}},      {kHitTopLeft, -4, -6, {6, 4, 50, 30}},
      {kHitBottomRight, 3, 4, {10, 10, 53, 34}}, {kHitLeft, 100, 0, {49, 10, 50, 30}},
      {kHitTop, 0, 100, {10, 29, 50, 30}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DragHandle(c.handle, start, c.dx, c.dy), c.result) << c.handle;
}

TEST(TrackerGeometry, SnapGoesToTheNearestGridMultipleOfTheScrolledScreen) {
  const struct {
    int v, step, origin, snapped;
  } cases[] = {
      {12, 5, 0, 10}, {13, 5, 0, 15},  {12, 5, 3, 12},  // 15 on the screen, 12 in the client
      {-3, 5, 0, -5}, {-2, 5, 0, 0},   {7, 1, 0, 7},
      {7, 0, 0, 7},   {25, 10, 0, 30}, {24, 10, 0, 20},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SnapToStep(c.v, c.step, c.origin), c.snapped) << c.v << " step " << c.step;
  // A move keeps the size; the top handle also brings an off-grid right edge onto the grid.
  const CRectPixels off{12, 13, 33, 36};
  EXPECT_EQ(SnapTracked(kHitMiddle, off, 5, 5), (CRectPixels{10, 15, 31, 38}));
  EXPECT_EQ(SnapTracked(kHitTop, off, 5, 5), (CRectPixels{12, 15, 35, 36}));
  EXPECT_EQ(SnapTracked(kHitBottomLeft, off, 5, 5), (CRectPixels{10, 13, 35, 35}));
  EXPECT_EQ(SnapTracked(kHitMiddle, off, 1, 1), off);
}

TEST(TrackerGeometry, GridDotsStartOnScreenMultiplesWhateverTheScroll) {
  const struct {
    int scroll, step, first;
  } cases[] = {{0, 5, 0}, {3, 5, -3}, {5, 5, 0}, {12, 10, -2}, {0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(FirstGridDot(c.scroll, c.step), c.first) << c.scroll;
}

TEST(TrackerGeometry, ElementsDrawInTabOrderAndEqualPlacesByIndex) {
  // Twips: a lower element left of another draws first by columns only.
  const std::vector<CRectDouble> rects = {
      {600, 150, 300, 150}, {150, 900, 300, 150}, {600, 150, 300, 150}, {150, 150, 100, 100}};
  EXPECT_EQ(DrawOrder(rects, false), (std::vector<int>{3, 0, 2, 1}));
  EXPECT_EQ(DrawOrder(rects, true), (std::vector<int>{3, 1, 0, 2}));
  EXPECT_TRUE(DrawOrder({}, false).empty());
  EXPECT_TRUE(Intersects({0, 0, 10, 10}, {9, 9, 20, 20}));
  EXPECT_FALSE(Intersects({0, 0, 10, 10}, {10, 0, 20, 10}));
  EXPECT_EQ(Normalized({30, 40, 10, 5}), (CRectPixels{10, 5, 30, 40}));
}

TEST(TrackerGeometry, TabOrderKeysWeighTheRowOrTheColumnFirst) {
  struct Case {
    CRectDouble rect;
    bool byColumns;
    double key;
  } cases[] = {
      {{100, 200, 50, 50}, false, 200 * 40000.0 + 100},
      {{100, 200, 50, 50}, true, 100 * 40000.0 + 200},
      {{0, 0, 10, 10}, false, 0},
      // A fraction of a twip still orders.
      {{0.5, 1, 10, 10}, false, 40000.5},
      {{-30, 15, 10, 10}, true, -30 * 40000.0 + 15},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TabOrderKey(c.rect, c.byColumns), c.key) << c.rect.m_x << "," << c.rect.m_y;
}

TEST(TrackerGeometry, BackgroundPicturesLandByTheirPlacement) {
  const CRectPixels all{0, 0, 400, 300};
  struct Case {
    int placement, w, h, width, height;
    std::vector<CRectPixels> at;
  } cases[] = {
      {0, 100, 50, 400, 300, {{150, 125, 250, 175}}},
      {1, 100, 50, 400, 300, {{0, 125, 100, 175}}},
      {2, 100, 50, 400, 300, {{300, 125, 400, 175}}},
      {3, 100, 50, 400, 300, {{150, 0, 250, 50}}},
      {4, 100, 50, 400, 300, {{150, 250, 250, 300}}},
      // Larger than the area: centred, overhanging both sides.
      {0, 500, 400, 400, 300, {{-50, -50, 450, 350}}},
      // Twice as tall as wide on a square: full height, half width.
      {5, 100, 200, 300, 300, {{75, 0, 225, 300}}},
      {5, 200, 100, 400, 300, {{0, 50, 400, 250}}},
      {6,
       150,
       200,
       400,
       300,
       {{0, 0, 150, 200},
        {150, 0, 300, 200},
        {300, 0, 450, 200},
        {0, 200, 150, 400},
        {150, 200, 300, 400},
        {300, 200, 450, 400}}},
      {9, 100, 50, 400, 300, {{150, 125, 250, 175}}},
      {0, 0, 50, 400, 300, {}},
      {5, 100, 50, 0, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PicturePlacements(c.placement, c.w, c.h, c.width, c.height, all), c.at)
        << c.placement;
  // Tiles only where the view looks: a 1 pixel picture on a huge screen.
  const auto tiles = PicturePlacements(6, 1, 1, 1'000'000, 1'000'000, {5000, 7000, 5010, 7020});
  ASSERT_EQ(tiles.size(), 200u);
  EXPECT_EQ(tiles.front(), (CRectPixels{5000, 7000, 5001, 7001}));
}

TEST(TrackerGeometry, AlignAndSizeCopyTheDominantRectangle) {
  const CRectDouble dominant{1500, 300, 3000, 450}, other{200, 900, 1000, 300};
  const struct {
    int mode;
    CRectDouble result;
  } cases[] = {
      {0, {1500, 900, 1000, 300}}, {1, {3500, 900, 1000, 300}},  // right edge at 4500
      {2, {200, 300, 1000, 300}},  {3, {200, 450, 1000, 300}},  {4, {200, 900, 3000, 300}},
      {5, {200, 900, 1000, 450}},  {6, {200, 900, 3000, 450}},
  };
  for (const auto& c : cases) {
    std::vector<CRectDouble> rects = {dominant, other};
    EXPECT_EQ(AlignRects(rects, c.mode), (std::vector<int>{1})) << c.mode;
    EXPECT_EQ(rects[0], dominant) << c.mode;
    EXPECT_EQ(rects[1], c.result) << c.mode;
  }
  std::vector<CRectDouble> alone = {dominant};
  EXPECT_TRUE(AlignRects(alone, 0).empty());
}

TEST(TrackerGeometry, SpacingSharesTheGapsAndTighteningStacksInSelectionOrder) {
  const struct {
    const char* name;
    std::vector<CRectDouble> rects;
    int mode;
    std::vector<double> places;  // x (mode 0) or y of each entry afterwards
  } cases[] = {
      {"across", {{0, 0, 500, 100}, {1000, 0, 500, 100}, {5000, 0, 500, 100}}, 0, {0, 2500, 5000}},
      {"across, selected out of order",
       {{5000, 0, 500, 100}, {0, 0, 500, 100}, {1000, 0, 500, 100}},
       0,
       {5000, 0, 2500}},
      {"down, overlapping",
       {{0, 0, 100, 600}, {0, 300, 100, 600}, {0, 700, 100, 600}},
       1,
       {0, 350, 700}},
      // C, A, B selected: A right under C, B right under A.
      {"tightened",
       {{0, 2000, 100, 300}, {0, 0, 100, 200}, {0, 900, 100, 100}},
       2,
       {2000, 2300, 2500}},
  };
  for (const auto& c : cases) {
    std::vector<CRectDouble> rects = c.rects;
    EXPECT_EQ(SpaceRects(rects, c.mode).size(), 2u) << c.name;
    for (std::size_t i = 0; i < rects.size(); ++i)
      EXPECT_DOUBLE_EQ(c.mode == 0 ? rects[i].m_x : rects[i].m_y, c.places[i])
          << c.name << " entry " << i;
  }
  std::vector<CRectDouble> two = {{0, 0, 1, 1}, {5, 5, 1, 1}};
  EXPECT_TRUE(SpaceRects(two, 0).empty());
}

TEST(ElementChanges, EverythingIsCheckedBeforeAnythingChanges) {
  const int a = 1, b = 2;
  struct Case {
    const char* name;
    std::vector<const void*> values;
    std::vector<int> positions;
    bool accepted;
  } cases[] = {
      {"two in order", {&a, &b}, {0, 4}, true},
      {"none", {}, {}, true},
      {"too few values", {&a}, {0, 1}, false},
      {"too many values", {&a, &b}, {0}, false},
      {"a missing value", {&a, nullptr}, {0, 1}, false},
      {"beyond the last", {&a, &b}, {0, 5}, false},
      {"negative", {&a}, {-1}, false},
      {"named twice", {&a, &b}, {3, 3}, false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(CheckElementChanges(5, c.values, c.positions, error), c.accepted) << c.name;
    EXPECT_EQ(error.empty(), c.accepted) << c.name << ": " << error;
  }
}

// Pasted presentations go by kind, question rank and response rank in
// reading order, whatever the ids and codes; each copy serves one target.
TEST(MatchPastedElements, ByKindAndRanksInReadingOrder) {
  using duvodi::SMatchKey;
  auto at = [](double y, double x) { return CRectDouble(x, y, 1000, 200); };
  // Copies: question 7's label, then its responses 30 and 10 (read top down), a free label.
  const std::vector<SMatchKey> copies = {
      {kElemSingle, 7, 10, at(900, 300)}, {kElemLabel, 7, 0, at(100, 300)},
      {kElemSingle, 7, 30, at(500, 300)}, {kElemLabel, 0, 0, at(2000, 0)}};
  struct Case {
    const char* what;
    std::vector<SMatchKey> targets;
    std::vector<int> match;
  };
  const Case cases[] = {
      {"another question, other codes",
       {{kElemLabel, 42, 0, at(100, 0)}, {kElemSingle, 42, 5, at(400, 0)}, {kElemSingle, 42, 6, at(700, 0)}},
       {1, 2, 0}},
      {"listed out of reading order",
       {{kElemSingle, 42, 6, at(700, 0)}, {kElemSingle, 42, 5, at(400, 0)}, {kElemLabel, 42, 0, at(100, 0)}},
       {0, 2, 1}},
      {"a kind the copies lack", {{kElemResponseCombo, 42, 0, at(100, 0)}}, {-1}},
      {"a third response has no copy",
       {{kElemSingle, 42, 5, at(400, 0)}, {kElemSingle, 42, 6, at(700, 0)}, {kElemSingle, 42, 8, at(900, 0)}},
       {2, 0, -1}},
      {"free labels match free labels", {{kElemLabel, 0, 0, at(0, 0)}, {kElemLabel, 0, 0, at(50, 0)}}, {3, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(duvodi::MatchPastedElements(c.targets, copies), c.match) << c.what;
}

// A click among nested and overlapping elements goes to the one whose
// nearest edge is closest; ties to the first in index order; deleted
// elements are never hit; a selected one is hit on its handles too.
TEST(TrackerGeometry, TheNearestEdgeTakesTheClick) {
  const struct {
    const char* name;
    std::vector<CRectPixels> rects;
    std::vector<bool> live;
    int x, y;
    bool selected;
    int hit;
  } cases[] = {
      {"nested: the inner one", {{0, 0, 400, 300}, {100, 100, 200, 150}}, {}, 150, 120, false, 1},
      {"nested, inner one first", {{100, 100, 200, 150}, {0, 0, 400, 300}}, {}, 150, 120, false, 0},
      {"nested, outside the inner one", {{0, 0, 400, 300}, {100, 100, 200, 150}}, {}, 50, 50, false, 0},
      {"nested, near the outer edge", {{0, 0, 400, 300}, {0, 0, 200, 150}}, {}, 150, 3, false, 0},
      {"overlapping: nearer the second's edge", {{0, 0, 100, 100}, {50, 50, 150, 150}}, {}, 60, 55, false, 1},
      {"overlapping: nearer the first's edge", {{0, 0, 100, 100}, {50, 50, 150, 150}}, {}, 60, 96, false, 0},
      {"same top left corner, tie: the first", {{10, 10, 110, 60}, {10, 10, 210, 160}}, {}, 12, 12, false, 0},
      {"same top left corner, inside the smaller", {{10, 10, 210, 160}, {10, 10, 110, 60}}, {}, 80, 40, false, 1},
      {"equal rectangles: the first", {{0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}}, {}, 25, 25, false, 0},
      {"the nearer one deleted", {{0, 0, 400, 300}, {100, 100, 200, 150}}, {true, false}, 150, 120, false, 0},
      {"every one deleted", {{0, 0, 400, 300}}, {false}, 150, 120, false, -1},
      {"nothing there", {{0, 0, 40, 30}, {100, 100, 200, 150}}, {}, 60, 60, false, -1},
      {"a handle outside the rectangle", {{0, 0, 400, 300}, {100, 100, 200, 150}}, {}, 97, 97, true, 1},
      {"a handle, unselected", {{100, 100, 200, 150}}, {}, 97, 97, false, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestEdgeHit(c.rects, c.live, c.x, c.y, c.selected), c.hit) << c.name;
}

// While elements are dragged, the scroll area keeps each 10 pixels inside
// it and never shrinks; the client rectangles are read at the scroll position.
TEST(TrackerGeometry, TheScrollAreaGrowsWithElementsDraggedPastItsEdges) {
  const struct {
    SScrollSize total;
    int scrollX, scrollY;
    std::vector<CRectPixels> dragged;
    SScrollSize grown;
  } cases[] = {
      {{800, 600}, 0, 0, {{800, 100, 900, 120}}, {910, 600}},       // right edge at client 900
      {{800, 600}, 0, 0, {{100, 100, 200, 120}}, {800, 600}},       // inside: unchanged
      {{800, 600}, 0, 0, {{10, 10, 50, 30}, {100, 580, 150, 600}}, {800, 610}},  // the companion counts
      {{800, 600}, 300, 200, {{400, 380, 600, 500}}, {910, 710}},   // scrolled: client plus scroll
      {{800, 600}, 0, 0, {{-50, -40, -10, -5}}, {800, 600}},        // dragged above the left: no shrink
      {{800, 600}, 0, 0, {}, {800, 600}},
  };
  for (const auto& c : cases) {
    const SScrollSize grown = GrowScrollForDrag(c.total, c.scrollX, c.scrollY, c.dragged);
    EXPECT_EQ(grown.width, c.grown.width) << c.scrollX << "," << c.scrollY;
    EXPECT_EQ(grown.height, c.grown.height) << c.scrollX << "," << c.scrollY;
  }
}

// The dominant element: a selected one moves to entry 0, the rest keeping
// their order; one already there, one not selected, none (-1) and an empty
// selection leave it as it is.
TEST(TrackerGeometry, TheDominantElementComesToTheFront) {
  struct Case {
    std::vector<int> selection;
    int element;
    std::vector<int> after;
  } cases[] = {
      {{4, 7, 2, 9}, 2, {2, 4, 7, 9}},  // from the middle
      {{4, 7, 2, 9}, 9, {9, 4, 7, 2}},  // from the end
      {{4, 7, 2, 9}, 4, {4, 7, 2, 9}},  // already dominant
      {{4, 7, 2, 9}, 5, {4, 7, 2, 9}},  // not selected
      {{4, 7, 2, 9}, -1, {4, 7, 2, 9}}, // none: the flags only
      {{3}, 3, {3}},
      {{}, 3, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> selection = c.selection;
    SetDominant(selection, c.element);
    EXPECT_EQ(selection, c.after) << "element " << c.element;
  }
}

// After a scroll each tracker stands where the element's pixels are less
// the scroll: partly or wholly scrolled out of the client area it goes to
// negative places, an empty rectangle stays empty.
TEST(TrackerGeometry, TrackersAreRepositionedAfterAScroll) {
  const std::vector<CRectPixels> rects = {{10, 20, 110, 40}, {300, 900, 400, 930}, {0, 0, 0, 0}};
  struct Case {
    int x, y;
    std::vector<CRectPixels> shown;
  } cases[] = {
      {0, 0, rects},
      {50, 0, {{-40, 20, 60, 40}, {250, 900, 350, 930}, {-50, 0, -50, 0}}},
      {0, 880, {{10, -860, 110, -840}, {300, 20, 400, 50}, {0, -880, 0, -880}}},
      {400, 930, {{-390, -910, -290, -890}, {-100, -30, 0, 0}, {-400, -930, -400, -930}}},
  };
  for (const Case& c : cases) EXPECT_EQ(RepositionTrackers(rects, c.x, c.y), c.shown) << c.x << "," << c.y;
}
