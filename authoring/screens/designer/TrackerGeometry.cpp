/*
 * Does the arithmetic behind picking, dragging, aligning, drawing and pasting elements. A hit code
 * links the tracker functions: HitTestTracker returns one, DragHandle moves the edges it names,
 * and SnapTracked takes the same code to round the result to the grid. Where reading order
 * matters, positions are folded into a single number and sorted stably, so ties keep their
 * original order. No state is held between calls; AlignRects, SpaceRects and SetDominant change
 * the caller's vector in place, while the other geometry functions return new values.
 */
#include "authoring/screens/designer/TrackerGeometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace duvodi {

CRectPixels HandleRect(const CRectPixels& r, int handle, int size) {
  // The midpoints centre the handle on an edge: between 100 and 200 with size 7 it spans 146 to
  // 153, while a top-left corner handle ends exactly where the rectangle begins.
  const int midX = (r.left + r.right - size) / 2, midY = (r.top + r.bottom - size) / 2;
  int x = r.left - size, y = r.top - size;
  switch (handle) {
    case kHitTopLeft:
      break;
    case kHitTopRight:
      x = r.right;
      break;
    case kHitBottomRight:
      x = r.right;
      y = r.bottom;
      break;
    case kHitBottomLeft:
      y = r.bottom;
      break;
    case kHitTop:
      x = midX;
      break;
    case kHitRight:
      x = r.right;
      y = midY;
      break;
    case kHitBottom:
      x = midX;
      y = r.bottom;
      break;
    case kHitLeft:
      y = midY;
      break;
    default:
      return {};
  }
  return {x, y, x + size, y + size};
}

namespace {
// The right and bottom edges are outside. A point on r.right thus belongs to the handle starting
// there, not to the inside, and an empty rectangle contains nothing.
bool Contains(const CRectPixels& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
}  // namespace

int HitTestTracker(const CRectPixels& rect, int x, int y, bool selected, int size) {
  // The loop relies on the handle codes running from 0 to 7 without a gap. On a rectangle narrower
  // than a handle the squares overlap, and the lower code wins, so a corner is preferred to the
  // middle of an edge.
  if (selected)
    for (int handle = kHitTopLeft; handle <= kHitLeft; ++handle)
      if (Contains(HandleRect(rect, handle, size), x, y)) return handle;
  return Contains(rect, x, y) ? kHitMiddle : kHitNothing;
}

int NearestEdgeHit(const std::vector<CRectPixels>& rects, const std::vector<bool>& live, int x, int y,
                   bool selected, int size) {
  int found = -1, best = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // A `live` vector shorter than `rects` leaves the remaining entries live.
    if (i < live.size() && !live[i]) continue;
    const CRectPixels& r = rects[i];
    if (HitTestTracker(r, x, y, selected, size) == kHitNothing) continue;
    // A point on a handle lies outside its rectangle, so the distance can be negative: 3 pixels
    // left of the edge gives -3. Such a hit beats one inside another rectangle, where the distance
    // is 0 or more.
    const int distance = std::min({x - r.left, r.right - x, y - r.top, r.bottom - y});
    if (found < 0 || distance < best) found = static_cast<int>(i), best = distance;
  }
  return found;
}

CRectPixels DragHandle(int handle, const CRectPixels& start, int dx, int dy) {
  CRectPixels r = start;
  const bool left = handle == kHitTopLeft || handle == kHitBottomLeft || handle == kHitLeft;
  const bool right = handle == kHitTopRight || handle == kHitBottomRight || handle == kHitRight;
  const bool top = handle == kHitTopLeft || handle == kHitTopRight || handle == kHitTop;
  const bool bottom = handle == kHitBottomLeft || handle == kHitBottomRight || handle == kHitBottom;
  if (handle == kHitMiddle) {
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    return r;
  }
  // Edges are computed from `start`, so dx and dy are the whole movement since the drag began, not
  // the last step. The opposite edge stops them one pixel short: dragging the left edge of
  // 100..200 by 150 gives 199.
  if (left) r.left = std::min(start.left + dx, start.right - 1);
  if (right) r.right = std::max(start.right + dx, start.left + 1);
  if (top) r.top = std::min(start.top + dy, start.bottom - 1);
  if (bottom) r.bottom = std::max(start.bottom + dy, start.top + 1);
  return r;
}

int SnapToStep(int v, int step, int origin) {
  // A step of 0 or 1 leaves the value alone, which also keeps the division below away from zero.
  if (step <= 1) return v;
  const double p = static_cast<double>(v) + origin;
  // Using floor rather than a cast rounds halves upward on both sides of zero: with step 8 and
  // origin 0, 12 becomes 16 and -12 becomes -8. With origin 3, 10 becomes 13, since 13 + 3 is a
  // multiple of 8.
  return static_cast<int>(std::floor(p / step + 0.5)) * step - origin;
}

CRectPixels SnapTracked(int handle, const CRectPixels& rect, int stepX, int stepY, int originX,
                        int originY) {
  CRectPixels r = rect;
  if (handle == kHitMiddle) {
    // Snapping both edges separately could change the size. With step 8, 10..25 moves to 8..23,
    // still 15 wide, where separate snapping would give 8..24.
    const int w = r.Width(), h = r.Height();
    r.left = SnapToStep(r.left, stepX, originX);
    r.right = r.left + w;
    r.top = SnapToStep(r.top, stepY, originY);
    r.bottom = r.top + h;
    return r;
  }
  if (handle == kHitTopLeft || handle == kHitBottomLeft || handle == kHitLeft)
    r.left = SnapToStep(r.left, stepX, originX);
  // This applies to all eight handles, so even a drag of the left or top edge can shift the right
  // one: with step 8, 203 becomes 200.
  if (handle >= kHitTopLeft && handle <= kHitLeft) r.right = SnapToStep(r.right, stepX, originX);
  if (handle == kHitTopLeft || handle == kHitTopRight || handle == kHitTop)
    r.top = SnapToStep(r.top, stepY, originY);
  if (handle == kHitBottomRight || handle == kHitBottomLeft || handle == kHitBottom)
    r.bottom = SnapToStep(r.bottom, stepY, originY);
  return r;
}

// At scroll 13 and step 8 the first dot is at -5, just outside the area, and the next at 3, where
// the dot at 16 shows after scrolling.
int FirstGridDot(int scroll, int step) { return step > 0 ? (-scroll) % step : 0; }

// The factor makes the second coordinate a mere tie-break for whole twips, as long as it stays
// from 0 to below 40000; beyond that it would outweigh a difference of one twip in the first. By
// rows, top 150 and left 3000 give 6003000, before top 165 and left 0 at 6600000.
double TabOrderKey(const CRectDouble& rect, bool byColumns) {
  return byColumns ? rect.GetLeft() * 40000.0 + rect.GetTop()
                   : rect.GetTop() * 40000.0 + rect.GetLeft();
}

std::vector<int> DrawOrder(const std::vector<CRectDouble>& rects, bool byColumns) {
  std::vector<int> order(rects.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return TabOrderKey(rects[static_cast<std::size_t>(a)], byColumns) <
           TabOrderKey(rects[static_cast<std::size_t>(b)], byColumns);
  });
  return order;
}

std::vector<CRectPixels> PicturePlacements(int placement, int w, int h, int width, int height,
                                           const CRectPixels& visible) {
  std::vector<CRectPixels> at;
  // Tiling and scaling both divide by the picture's size, so an empty picture has to leave before
  // the switch.
  if (w <= 0 || h <= 0) return at;
  auto place = [&](int x, int y, int dw, int dh) { at.push_back({x, y, x + dw, y + dh}); };
  const int centreX = (width - w) / 2, centreY = (height - h) / 2;
  switch (placement) {
    case 1:
      place(0, centreY, w, h);
      break;
    case 2:
      place(width - w, centreY, w, h);
      break;
    case 3:
      place(centreX, 0, w, h);
      break;
    case 4:
      place(centreX, height - h, w, h);
      break;
    case 5: {
      if (width <= 0 || height <= 0) return at;
      int dw = width, dh = height;
      // The side that fills more of its room sets the scale. A 400 x 200 picture on a 300 x 300
      // area is limited by its width, so it becomes 300 x 150 and is placed at y = 75.
      if (static_cast<double>(h) / height > static_cast<double>(w) / width)
        dw = static_cast<int>(static_cast<double>(height) / h * w);
      else
        dh = static_cast<int>(static_cast<double>(width) / w * h);
      place((width - dw) / 2, (height - dh) / 2, dw, dh);
      break;
    }
    // Dividing and multiplying back rounds the start down to a whole tile, which keeps the pattern
    // fixed to the area's corner: with tiles 64 wide and a visible left of 200, the first column
    // is at 192.
    case 6: {
      // Only the copies that meet the visible part: a tiny picture on a large
      // screen would otherwise make millions.
      const int firstX = std::max(0, visible.left / w * w),
                firstY = std::max(0, visible.top / h * h);
      for (int y = firstY; y < height && y < visible.bottom; y += h)
        for (int x = firstX; x < width && x < visible.right; x += w) place(x, y, w, h);
      break;
    }
    default:
      place(centreX, centreY, w, h);
      break;
  }
  return at;
}

std::vector<int> AlignRects(std::vector<CRectDouble>& rects, int mode) {
  std::vector<int> changed;
  if (rects.size() < 2) return changed;
  const CRectDouble d = rects.front();
  for (std::size_t i = 1; i < rects.size(); ++i) {
    CRectDouble& r = rects[i];
    switch (mode) {
      case 0:
        r.m_x = d.m_x;
        break;
      case 1:
        r.m_x = d.GetRight() - r.m_width;
        break;
      case 2:
        r.m_y = d.m_y;
        break;
      case 3:
        r.m_y = d.GetBottom() - r.m_height;
        break;
      case 4:
        r.m_width = d.m_width;
        break;
      case 5:
        r.m_height = d.m_height;
        break;
      case 6:
        r.m_width = d.m_width, r.m_height = d.m_height;
        break;
      default:
        // An unknown mode is met on the first pass, before any rectangle has been written, so
        // returning here leaves them all as they were.
        return {};
    }
    // An entry is listed even if it already had the dominant one's value.
    changed.push_back(static_cast<int>(i));
  }
  return changed;
}

std::vector<int> SpaceRects(std::vector<CRectDouble>& rects, int mode) {
  std::vector<int> changed;
  if (rects.size() < 3 || mode < 0 || mode > 2) return changed;
  std::vector<int> order(rects.size());
  std::iota(order.begin(), order.end(), 0);
  // `order` decides who is whose neighbour; in mode 2 it stays the selection order. The rectangles
  // keep their places in the vector, and `at` reaches them through it.
  if (mode != 2)
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const CRectDouble &ra = rects[static_cast<std::size_t>(a)],
                        &rb = rects[static_cast<std::size_t>(b)];
      return mode == 0 ? ra.m_x < rb.m_x : ra.m_y < rb.m_y;
    });
  auto at = [&](int k) -> CRectDouble& {
    return rects[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
  };
  const int n = static_cast<int>(order.size());
  double gap = 0;
  // The gap is the average of the present ones, so the first stays put and the last ends where it
  // was, up to rounding. Three rectangles 100 wide at 0, 300 and 500 have gaps of 200 and 100,
  // hence 150, and the middle one moves to 250. Overlaps count as negative gaps, so the result may
  // be negative.
  if (mode != 2) {
    for (int k = 1; k < n; ++k)
      gap += mode == 0 ? at(k).m_x - at(k - 1).GetRight() : at(k).m_y - at(k - 1).GetBottom();
    gap /= n - 1;
  }
  double next = mode == 0 ? at(0).GetRight() + gap : at(0).GetBottom() + gap;
  for (int k = 1; k < n; ++k) {
    CRectDouble& r = at(k);
    if (mode == 0) {
      r.m_x = next;
      next += r.m_width + gap;
    } else {
      r.m_y = next;
      next += r.m_height + gap;
    }
    changed.push_back(order[static_cast<std::size_t>(k)]);
  }
  return changed;
}

bool Intersects(const CRectPixels& a, const CRectPixels& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

CRectPixels Normalized(CRectPixels r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

bool CheckElementChanges(int count, const std::vector<const void*>& values,
                         const std::vector<int>& positions, std::string& error) {
  // Equal sizes are established first because the loop indexes both vectors with the same i.
  if (values.size() != positions.size()) {
    error = std::to_string(positions.size()) + " elements to change but " +
            std::to_string(values.size()) + " new values";
    return false;
  }
  // A negative count would turn into an enormous size, so it is raised to 0; every position then
  // fails the range check.
  std::vector<bool> named(static_cast<std::size_t>(std::max(count, 0)), false);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const int position = positions[i];
    // This must come before `named` is indexed with the position.
    if (position < 0 || position >= count) {
      error = "element " + std::to_string(position) + " is outside the screen's " +
              std::to_string(count);
      return false;
    }
    if (!values[i]) {
      error = "no new value for element " + std::to_string(position);
      return false;
    }
    if (named[static_cast<std::size_t>(position)]) {
      error = "element " + std::to_string(position) + " is named twice";
      return false;
    }
    named[static_cast<std::size_t>(position)] = true;
  }
  return true;
}

namespace {

// `index` is the place in the caller's vector, kept because the list itself is in reading order.
struct SRanked {
  int index, kind, question, response;
};

// The keys in reading order with their question and response ranks.
std::vector<SRanked> Ranked(const std::vector<SMatchKey>& keys) {
  std::vector<int> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  auto reading = [&](int i) {
    const CRectDouble& r = keys[static_cast<std::size_t>(i)].rect;
    return r.GetTop() * 40000.0 + r.GetLeft();
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return reading(a) < reading(b); });
  std::vector<std::int32_t> questions;
  std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> responses;
  std::vector<SRanked> out;
  for (int i : order) {
    const SMatchKey& k = keys[static_cast<std::size_t>(i)];
    int question = -1, response = -1;
    // A rank is the order in which an id is first met, not its value: ids 42, 7, 42 get ranks 0,
    // 1, 0. Copies whose ids were renumbered can therefore still match. Without a positive
    // question id the response is ignored too.
    if (k.question > 0) {
      auto at = std::find(questions.begin(), questions.end(), k.question);
      question = static_cast<int>(at - questions.begin());
      if (at == questions.end()) questions.push_back(k.question);
      if (k.response != 0) {
        // Responses are counted in a separate list for each question, so the first response of
        // every question has rank 0.
        auto list = std::find_if(responses.begin(), responses.end(), [&](const auto& p) { return p.first == k.question; });
        if (list == responses.end()) list = responses.insert(responses.end(), {k.question, {}});
        auto r = std::find(list->second.begin(), list->second.end(), k.response);
        response = static_cast<int>(r - list->second.begin());
        if (r == list->second.end()) list->second.push_back(k.response);
      }
    }
    out.push_back({i, k.kind, question, response});
  }
  return out;
}

}  // namespace

std::vector<int> MatchPastedElements(const std::vector<SMatchKey>& targets, const std::vector<SMatchKey>& copies) {
  std::vector<int> match(targets.size(), -1);
  const std::vector<SRanked> t = Ranked(targets), c = Ranked(copies);
  std::vector<bool> used(c.size(), false);
  // Both lists are in reading order, so where several elements share a kind and ranks, the first
  // target takes the first copy, the second the next. A target left without a free copy keeps -1.
  for (const SRanked& target : t)
    for (std::size_t j = 0; j < c.size(); ++j)
      if (!used[j] && c[j].kind == target.kind && c[j].question == target.question && c[j].response == target.response) {
        used[j] = true;
        match[static_cast<std::size_t>(target.index)] = c[j].index;
        break;
      }
  return match;
}

SScrollSize GrowScrollForDrag(SScrollSize total, int scrollX, int scrollY, const std::vector<CRectPixels>& dragged) {
  // The need starts at what remains of the area past the scroll offset, which is why the result
  // can't shrink. At scroll 100 and total 800 that is 700; a right edge at 750 needs 760, so the
  // new total is 860.
  int needX = total.width - scrollX, needY = total.height - scrollY;
  for (const CRectPixels& r : dragged) {
    needX = std::max(needX, r.right + 10);
    needY = std::max(needY, r.bottom + 10);
  }
  return {needX + scrollX, needY + scrollY};
}

void SetDominant(std::vector<int>& selection, int element) {
  const auto it = std::find(selection.begin(), selection.end(), element);
  if (it == selection.end()) return;
  // Only the entries up to the element turn, which keeps the others in order: with 9 chosen, 4, 7,
  // 9 becomes 9, 4, 7.
  std::rotate(selection.begin(), it, it + 1);
}

std::vector<CRectPixels> RepositionTrackers(const std::vector<CRectPixels>& rects, int scrollX, int scrollY) {
  std::vector<CRectPixels> shown;
  shown.reserve(rects.size());
  // The offsets are the full scroll position, not the change since the last scroll, because
  // `rects` is unscrolled.
  for (const CRectPixels& r : rects) shown.push_back({r.left - scrollX, r.top - scrollY, r.right - scrollX, r.bottom - scrollY});
  return shown;
}

}  // namespace duvodi
