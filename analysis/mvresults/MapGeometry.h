// Where a factorial map's plane and points fall on the screen: the plot area
// of a zoom, the pixel of a point, the graduations of both axes, and the
// line points under the pointer that the hover bubble names.
#pragma once

#include <string>
#include <vector>

#include "analysis/mvresults/Mapping.h"

namespace zizuzoz {

struct SPlotArea {
  double left = 50, top = 5, right = 550, bottom = 505;
};

// The plot area on a printed page of w x h device pixels: a square plane,
// centred across a landscape page or down a portrait one.
SPlotArea PrintPlotArea(int w, int h);

struct SGraduation {
  int position;  // pixel on its axis
  double value;
};

// The text of a graduation's value.
std::string GraduationText(double value);

// Which graduation labels to draw so that none overlaps another: each label
// spans [position - half, position + half] of its own half extent along the
// axis; a label closer than `gap` to one already kept (nearest the origin
// first, as the passes draw them) is left out.
std::vector<bool> SpacedLabels(const std::vector<SGraduation>& graduations, const std::vector<int>& halfExtents,
                               int gap);

// A point's label to place: the point's pixel, the half size of its symbol
// and the label's width and height as the label font measures them.
struct SPointLabel {
  int x = 0, y = 0;
  int half = 0;
  int width = 0, height = 0;
};

// Where a point's label goes: its top-left corner, or not drawn.
struct SLabelPlace {
  bool shown = false;
  int left = 0, top = 0;
};

// Places labels, in the order given, so that no two overlap: each goes
// under its point, centred, as the map draws it, else above, to the right
// or to the left; a label that fits nowhere is left out (its point stays).
std::vector<SLabelPlace> PlacePointLabels(const std::vector<SPointLabel>& labels, int gap = 1);

class CMapGeometry {
 public:
  explicit CMapGeometry(const CMapping& map) : m_map(map), m_bounds(map.ComputeBounds()) {}

  // 50, 75, 100, 200 or 400 percent: 5 pixels of plane per percent.
  void SetZoom(int zoom);
  int Zoom() const { return m_zoom; }
  void SetArea(const SPlotArea& area) { m_area = area; }
  const SPlotArea& Area() const { return m_area; }
  const SMapBounds& Bounds() const { return m_bounds; }
  // The scrolled size: the area and a margin of 50.
  int ScrollWidth() const { return static_cast<int>(m_area.right) + 50; }
  int ScrollHeight() const { return static_cast<int>(m_area.bottom) + 50; }

  // A point of a set in pixels (column points scaled first), before truncation.
  void Place(int set, int index, double& px, double& py) const;
  double OriginX() const;
  double OriginY() const;
  std::vector<SGraduation> HorizontalGraduations() const;
  std::vector<SGraduation> VerticalGraduations() const;
  // The captions of the line points within the hover radius of (x, y) (scrolled pixels), joined by " + ".
  std::string HoverText(int x, int y) const;

 private:
  const CMapping& m_map;
  SMapBounds m_bounds;
  SPlotArea m_area;
  int m_zoom = 100;
};

}  // namespace zizuzoz
