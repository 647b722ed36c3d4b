/*
 * Converts a map's plane coordinates to pixels and chooses which labels have room. CMapGeometry
 * takes its bounds once, at construction, and its area from SetZoom or SetArea; points, origins,
 * graduations and hover text are all derived from these two, so positions obtained before a change
 * of area no longer match. SpacedLabels and PlacePointLabels work on finished pixels and are
 * greedy: an earlier label keeps its place against later ones.
 */
#include "analysis/mvresults/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

namespace zizuzoz {

// A 3000 x 2000 page gives left 500, right 2500, top 50 and bottom 1900. Equal sides take the
// second branch.
SPlotArea PrintPlotArea(int w, int h) {
  if (w > h) return SPlotArea{static_cast<double>((w - h) / 2), 50, static_cast<double>((w - h) / 2 + h),
                              static_cast<double>(h - 100)};
  return SPlotArea{50, static_cast<double>((h - w) / 2), static_cast<double>(w - 100),
                   static_cast<double>((h - w) / 2 + w)};
}

std::string GraduationText(double value) {
  char text[64];
  // %g keeps six significant digits and drops trailing zeros: 0.50 reads 0.5.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::vector<bool> SpacedLabels(const std::vector<SGraduation>& graduations, const std::vector<int>& halfExtents,
                               int gap) {
  std::vector<bool> keep(graduations.size(), false);
  std::vector<std::pair<int, int>> kept;  // [from, to] of the labels drawn
  for (std::size_t i = 0; i < graduations.size(); ++i) {
    // A graduation without a measured extent counts as a single pixel.
    const int half = i < halfExtents.size() ? halfExtents[i] : 0;
    const int from = graduations[i].position - half, to = graduations[i].position + half;
    bool clear = true;
    // With a gap of 4 and [90, 110] kept, a label from 112 is dropped and one from 114 stays. All
    // kept labels are compared, as graduations alternate between the two sides of the origin.
    for (const auto& [a, b] : kept)
      if (from < b + gap && a < to + gap) clear = false;
    if (!clear) continue;
    keep[i] = true;
    kept.emplace_back(from, to);
  }
  return keep;
}

namespace {

// Labels already placed, bucketed by cells of the plane so that a crowded
// map of thousands of points stays quick to place.
class CLabelGrid {
 public:
  explicit CLabelGrid(int cell) : m_cell(cell) {}
  // Looks only in the cells that the box widened by the gap touches. Since Add enters a box in
  // every cell it covers, a neighbour that is too close is always met; a distance of exactly the
  // gap is accepted.
  bool Clear(int l, int t, int r, int b, int gap) const {
    for (int cx = Cell(l - gap); cx <= Cell(r + gap); ++cx)
      for (int cy = Cell(t - gap); cy <= Cell(b + gap); ++cy) {
        const auto it = m_cells.find(Key(cx, cy));
        if (it == m_cells.end()) continue;
        for (const std::size_t i : it->second) {
          const Box& o = m_boxes[i];
          if (l < o.r + gap && o.l < r + gap && t < o.b + gap && o.t < b + gap) return false;
        }
      }
    return true;
  }
  void Add(int l, int t, int r, int b) {
    m_boxes.push_back({l, t, r, b});
    for (int cx = Cell(l); cx <= Cell(r); ++cx)
      for (int cy = Cell(t); cy <= Cell(b); ++cy) m_cells[Key(cx, cy)].push_back(m_boxes.size() - 1);
  }

 private:
  struct Box {
    int l, t, r, b;
  };
  // Rounds down for negatives too, where plain division would round towards zero: with cells of
  // 16, -1 and -16 give -1, and -17 gives -2.
  int Cell(int v) const { return v >= 0 ? v / m_cell : -((-v + m_cell - 1) / m_cell); }
  // The unsigned cast keeps a negative cy from spreading its sign bits over the half that holds
  // cx.
  static long long Key(int cx, int cy) { return (static_cast<long long>(cx) << 32) ^ static_cast<unsigned>(cy); }
  int m_cell;
  std::vector<Box> m_boxes;
  std::unordered_map<long long, std::vector<std::size_t>> m_cells;
};

}  // namespace

std::vector<SLabelPlace> PlacePointLabels(const std::vector<SPointLabel>& labels, int gap) {
  std::vector<SLabelPlace> out(labels.size());
  // A cell at least as large as the largest label means a label touches at most two cells each
  // way, unless the cap of 4096 applies.
  int cell = 16;
  for (const SPointLabel& p : labels) cell = std::max({cell, p.width, p.height});
  CLabelGrid grid(std::min(cell, 4096));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const SPointLabel& p = labels[i];
    if (p.width <= 0 || p.height <= 0) continue;
    // Under the point first, where an uncrowded map draws it.
    const std::pair<int, int> corners[] = {
        {p.x - p.width / 2, p.y + p.half},
        {p.x - p.width / 2, p.y - p.half - p.height},
        {p.x + p.half + 2, p.y - p.height / 2},
        {p.x - p.half - 2 - p.width, p.y - p.height / 2},
    };
    // For a point at (100, 100) with half 4 and a 40 x 12 label, the corners tried are (80, 104),
    // (80, 84), (106, 94) and (54, 94). If none is clear, the entry keeps shown = false.
    for (const auto& [l, t] : corners) {
      if (!grid.Clear(l, t, l + p.width, t + p.height, gap)) continue;
      grid.Add(l, t, l + p.width, t + p.height);
      out[i] = SLabelPlace{true, l, t};
      break;
    }
  }
  return out;
}

void CMapGeometry::SetZoom(int zoom) {
  m_zoom = zoom;
  // Zoom 200 gives a plane of 1000 pixels a side, from (50, 5) to (1050, 1005); it replaces an
  // area given to SetArea.
  m_area = SPlotArea{50, 5, std::trunc(5.0 * zoom + 50), std::trunc(5.0 * zoom + 5)};
}

void CMapGeometry::Place(int set, int index, double& px, double& py) const {
  double x = 0, y = 0;
  m_map.GetPoint(set, index, x, y);
  if (set == 1) {
    x *= m_bounds.scaleX;
    y *= m_bounds.scaleY;
  }
  const CMappingExtent& b = m_bounds.bounds;
  // With bounds of -2 to 2 and an area from 50 to 550, x = 1 falls at 50 + 3/4 * 500 = 425.
  px = m_area.left + (x - b.m_minX) / (b.m_maxX - b.m_minX) * (m_area.right - m_area.left);
  // Measured from the maximum, because pixels grow downwards while y grows upwards.
  py = m_area.top + (b.m_maxY - y) / (b.m_maxY - b.m_minY) * (m_area.bottom - m_area.top);
}

double CMapGeometry::OriginX() const {
  const CMappingExtent& b = m_bounds.bounds;
  return m_area.left + (-b.m_minX) / (b.m_maxX - b.m_minX) * (m_area.right - m_area.left);
}

double CMapGeometry::OriginY() const {
  const CMappingExtent& b = m_bounds.bounds;
  return m_area.top + b.m_maxY / (b.m_maxY - b.m_minY) * (m_area.bottom - m_area.top);
}

std::vector<SGraduation> CMapGeometry::HorizontalGraduations() const {
  std::vector<SGraduation> out;
  const CMappingExtent& b = m_bounds.bounds;
  const double x0 = OriginX(), span = b.m_maxX - b.m_minX, width = m_area.right - m_area.left;
  // Bounded: a pass that draws neither side ends it, and d grows by at least a pixel in a few passes.
  for (double k = 1;; ++k) {
    // Multiples are counted from the origin outwards, the order SpacedLabels relies on to favour
    // the nearest. With a span of 4, a step of 0.5, a width of 500 and the origin at 300, the
    // first pass gives 362 and 238.
    const double v = k * m_bounds.stepX;
    const double d = std::trunc(v / span * width);
    const bool positive = m_area.right - 5 > x0 + d, negative = m_area.left + 5 < x0 - d;
    if (positive) out.push_back({static_cast<int>(x0 + d), v});
    if (negative) out.push_back({static_cast<int>(x0 - d), -v});
    if (!positive && !negative) break;
    if (out.size() > 100000) break;
  }
  return out;
}

std::vector<SGraduation> CMapGeometry::VerticalGraduations() const {
  std::vector<SGraduation> out;
  const CMappingExtent& b = m_bounds.bounds;
  const double y0 = OriginY(), span = b.m_maxY - b.m_minY, height = m_area.bottom - m_area.top;
  for (double k = 1;; ++k) {
    const double v = k * m_bounds.stepY;
    const double d = std::trunc(v / span * height);
    // Below the origin the pixel is larger but the value negative, hence the signs; as across,
    // marks keep more than 5 pixels from the edge.
    const bool lower = m_area.bottom - 5 > y0 + d, upper = m_area.top + 5 < y0 - d;
    if (lower) out.push_back({static_cast<int>(y0 + d), -v});
    if (upper) out.push_back({static_cast<int>(y0 - d), v});
    if (!lower && !upper) break;
    if (out.size() > 100000) break;
  }
  return out;
}

std::string CMapGeometry::HoverText(int x, int y) const {
  std::string text;
  for (int i = 0; i < m_map.GetPointCount(0); ++i) {
    double px = 0, py = 0;
    Place(0, i, px, py);
    const double dx = std::trunc(px) - x, dy = std::trunc(py) - y;
    // An offset of (3, 2) gives 13 and is named; (4, 0) gives 16 and is not.
    if (dx * dx + dy * dy >= 15) continue;
    if (!text.empty()) text += " + ";
    text += m_map.GetPointLabel(0, i);
  }
  return text;
}

}  // namespace zizuzoz
