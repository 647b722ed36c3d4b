// What the screen designer's element trackers compute without a window: hit
// codes and handle places, the drag of a handle, snapping to the layout
// grid, the grid's dots and the order elements draw in. Rectangles are in
// screen pixels (not scrolled).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/RectDouble.h"

namespace duvodi {

// Hit codes: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, 4 top,
// 5 right, 6 bottom, 7 left, 8 inside (move), -1 nothing.
enum TrackerHit : int {
  kHitNothing = -1,
  kHitTopLeft = 0,
  kHitTopRight = 1,
  kHitBottomRight = 2,
  kHitBottomLeft = 3,
  kHitTop = 4,
  kHitRight = 5,
  kHitBottom = 6,
  kHitLeft = 7,
  kHitMiddle = 8,
};

inline constexpr int kHandleSize = 7;

// The handle's square, just outside the rectangle.
CRectPixels HandleRect(const CRectPixels& rect, int handle, int size = kHandleSize);
// What a point hits: a selected rectangle offers its handles too.
int HitTestTracker(const CRectPixels& rect, int x, int y, bool selected, int size = kHandleSize);
// Among `rects` (entries not `live` are passed over), the one the point hits
// (its handles too when `selected`) whose nearest edge is closest to it:
// the least of x - left, right - x, y - top and bottom - y. The first in
// the array wins a tie; -1 when none is hit.
int NearestEdgeHit(const std::vector<CRectPixels>& rects, const std::vector<bool>& live, int x, int y,
                   bool selected, int size = kHandleSize);
// The rectangle after dragging `handle` by (dx, dy) from `start`; edges never cross.
CRectPixels DragHandle(int handle, const CRectPixels& start, int dx, int dy);
// v + origin to the nearest multiple of step (a half goes up), minus origin.
int SnapToStep(int v, int step, int origin);
// Snaps what the handle moved: a move keeps the size, a resize snaps the
// edges it moves (and the right edge always).
CRectPixels SnapTracked(int handle, const CRectPixels& rect, int stepX, int stepY, int originX = 0,
                        int originY = 0);
// The scroll size while rectangles are dragged: `dragged` in client pixels
// (scrolled by `scrollX`, `scrollY`), each kept 10 pixels inside the area,
// which only grows (a width of 800 at scroll 0 with a right edge at 900
// becomes 910).
struct SScrollSize {
  int width = 0, height = 0;
  bool operator==(const SScrollSize&) const = default;
};
SScrollSize GrowScrollForDrag(SScrollSize total, int scrollX, int scrollY, const std::vector<CRectPixels>& dragged);
// The first dot of a grid at a scroll offset: -scroll mod step, the sign of the dividend.
int FirstGridDot(int scroll, int step);
// The order key of an element: by columns (tab order 1) or by rows.
double TabOrderKey(const CRectDouble& rect, bool byColumns);
// Indexes of the rectangles in draw order (equal keys: lower index first).
std::vector<int> DrawOrder(const std::vector<CRectDouble>& rects, bool byColumns);
// The selection (element indexes in selection order) with `element` as its
// dominant entry: a selected element moves to entry 0, the others keeping
// their order; an element not selected, or -1, leaves the order as it is.
// Entry 0, when there is one, is the dominant element.
void SetDominant(std::vector<int>& selection, int element);
// Where the trackers stand in the client area after a scroll to (scrollX,
// scrollY): each element's rectangle in screen pixels moved by -scroll.
std::vector<CRectPixels> RepositionTrackers(const std::vector<CRectPixels>& rects, int scrollX, int scrollY);
// The layout commands on the selection's rectangles (twips), entry 0 the
// dominant one. Align: 0 left, 1 right, 2 top, 3 bottom, 4 width, 5 height,
// 6 both; every other rectangle copies the dominant one. Space: 0 across,
// 1 down (the same gap between neighbours in reading order), 2 stacked in
// selection order with no gap. Both return the entries they changed.
std::vector<int> AlignRects(std::vector<CRectDouble>& rects, int mode);
std::vector<int> SpaceRects(std::vector<CRectDouble>& rects, int mode);

// Where a screen's background picture of w x h pixels lands on an area of
// width x height, by placement: 0 centred, 1 left, 2 right, 3 top, 4 bottom
// (each at its natural size, centred the other way), 5 scaled to fit keeping
// its proportions and centred, 6 tiled from the corner (only the copies that
// meet `visible`); any other value is centred. Nothing for an empty picture.
std::vector<CRectPixels> PicturePlacements(int placement, int w, int h, int width, int height,
                                           const CRectPixels& visible);

// Whether new values for the elements at `positions` of a screen of `count`
// elements can all be applied: as many values as positions, none missing,
// every position inside the screen and named once. Otherwise false with the
// reason, so that nothing at all is changed.
bool CheckElementChanges(int count, const std::vector<const void*>& values,
                         const std::vector<int>& positions, std::string& error);

bool Intersects(const CRectPixels& a, const CRectPixels& b);
CRectPixels Normalized(CRectPixels rect);

// What a pasted element matches: kind, the rank of its question and the
// rank of its response within that question, each counted in reading order
// (top then left; -1 without a question or a response).
struct SMatchKey {
  std::int16_t kind = 0;
  std::int32_t question = 0, response = 0;
  CRectDouble rect;
};
// For each target, the copy whose kind and ranks equal its own, taken in
// reading order and each copy at most once; -1 when none.
std::vector<int> MatchPastedElements(const std::vector<SMatchKey>& targets, const std::vector<SMatchKey>& copies);

}  // namespace duvodi
