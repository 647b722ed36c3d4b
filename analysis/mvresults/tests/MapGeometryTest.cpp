// The map's screen geometry: zoom, graduations and the hover bubble's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/mvresults/MapGeometry.h"
#include "analysis/mvresults/SourceAnalyse.h"
#include "platform/random/RandomSequence.h"

using namespace zizuzoz;

namespace {

class CNamedPoints : public CSourceAnalyse {
 public:
  std::string GetLineCaption(int index) override { return "L" + std::to_string(index); }
  std::string GetColumnCaption(int index) override { return "C" + std::to_string(index); }
};

CMapping PlaneOf(const std::vector<double>& lines, const std::vector<double>& columns, CSourceAnalyse* source,
                 std::int16_t centred = 0) {
  CMapping map(2, 0, 1, source);
  map.m_lineCoordinates = lines.data();
  map.m_lineCount = static_cast<int>(lines.size() / 2);
  map.m_columnCoordinates = columns.data();
  map.m_columnCount = static_cast<int>(columns.size() / 2);
  map.m_centred = centred;
  return map;
}

}  // namespace

TEST(MapGeometry, ZoomSetsTheAreaAndTheScrollSize) {
  const std::vector<double> lines = {1, 1};
  const CMapping map = PlaneOf(lines, {}, nullptr);
  CMapGeometry g(map);
  const struct {
    int zoom;
    double right, bottom;
  } cases[] = {{50, 300, 255}, {75, 425, 380}, {100, 550, 505}, {200, 1050, 1005}, {400, 2050, 2005}};
  for (const auto& c : cases) {
    g.SetZoom(c.zoom);
    EXPECT_EQ(g.Area().left, 50);
    EXPECT_EQ(g.Area().top, 5);
    EXPECT_EQ(g.Area().right, c.right) << c.zoom;
    EXPECT_EQ(g.Area().bottom, c.bottom) << c.zoom;
  }
  EXPECT_EQ(g.ScrollWidth(), 2100);
  EXPECT_EQ(g.ScrollHeight(), 2055);
}

TEST(MapGeometry, PrintedPageLaysASquarePlaneAcrossOrDownThePage) {
  const struct {
    int w, h;
    double left, top, right, bottom;
  } cases[] = {
      {800, 600, 100, 50, 700, 500},      // landscape: centred across, 50 above and 100 below
      {801, 600, 100, 50, 700, 500},      // odd difference: the half rounds down
      {600, 800, 50, 100, 500, 700},      // portrait: centred down, 50 left and 100 right
      {600, 801, 50, 100, 500, 700},
      {500, 500, 50, 0, 400, 500},        // square: laid out as portrait
      {4960, 7016, 50, 1028, 4860, 5988}, // A4 at 600 dpi
      {7016, 4960, 1028, 50, 5988, 4860},
  };
  for (const auto& c : cases) {
    const SPlotArea a = PrintPlotArea(c.w, c.h);
    EXPECT_EQ(a.left, c.left) << c.w << "x" << c.h;
    EXPECT_EQ(a.top, c.top) << c.w << "x" << c.h;
    EXPECT_EQ(a.right, c.right) << c.w << "x" << c.h;
    EXPECT_EQ(a.bottom, c.bottom) << c.w << "x" << c.h;
  }
}

TEST(MapGeometry, Graduations) {
  auto values = [](const std::vector<SGraduation>& gs) {
    std::vector<double> v;
    for (const auto& g : gs) v.push_back(g.value);
    std::sort(v.begin(), v.end());
    return v;
  };
  // Centred x from -2 to 3: bounds -4 to 4, step 1; 0 is never drawn, +-4 fall within 5 pixels of the frame.
  const std::vector<double> small = {-2, 0, 3, 0};
  const CMapping a = PlaneOf(small, {}, nullptr, 1);
  const CMapGeometry ga(a);
  EXPECT_EQ(values(ga.HorizontalGraduations()), (std::vector<double>{-3, -2, -1, 1, 2, 3}));
  EXPECT_EQ(ga.OriginX(), 300);
  // x from 0 to 60: bounds -10 to 70 by 10; -10 and 70 are the frame.
  const std::vector<double> wide = {0, 0, 60, 0};
  const CMapping b = PlaneOf(wide, {}, nullptr);
  const CMapGeometry gb(b);
  EXPECT_EQ(values(gb.HorizontalGraduations()), (std::vector<double>{10, 20, 30, 40, 50, 60}));
  // The vertical axis of that plane: -1 to 1 by 1, neither end drawn.
  EXPECT_TRUE(gb.VerticalGraduations().empty());
}

TEST(MapGeometry, HoverNamesCloseLinePointsOnly) {
  CNamedPoints source;
  // L0 and L1 two pixels apart, L2 far; the column C0 sits on L2.
  const std::vector<double> lines = {0.0, 0.0, 0.01, 0.0, 2.0, 2.0};
  const std::vector<double> columns = {2.0, 2.0};
  const CMapping map = PlaneOf(lines, columns, &source);
  const CMapGeometry g(map);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, cx = 0, cy = 0;
  g.Place(0, 0, x0, y0);
  g.Place(0, 1, x1, y1);
  g.Place(0, 2, x2, y2);
  g.Place(1, 0, cx, cy);
  ASSERT_GT(static_cast<int>(x1) - static_cast<int>(x0), 0);
  ASSERT_LT(static_cast<int>(x1) - static_cast<int>(x0), 3);
  const struct {
    const char* name;
    int x, y;
    std::string text;
  } cases[] = {
      {"between two close points", static_cast<int>(x0) + 1, static_cast<int>(y0), "L0 + L1"},
      {"on one point", static_cast<int>(x2), static_cast<int>(y2), "L2"},
      {"far from every point", 500, 10, ""},
      // 3 pixels away: 9 is below 15; 4 pixels: 16 is not.
      {"three pixels off", static_cast<int>(x2) + 3, static_cast<int>(y2), "L2"},
      {"four pixels off", static_cast<int>(x2) + 4, static_cast<int>(y2), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(g.HoverText(c.x, c.y), c.text) << c.name;
  // The column point on the same place adds nothing: columns are not tested.
  EXPECT_EQ(g.HoverText(static_cast<int>(cx), static_cast<int>(cy)), "L2");
}

namespace zizuzoz {
namespace {

// A fixed-metric measurer: 7 pixels a character across, 13 a line down.
std::vector<int> HalfExtents(const std::vector<SGraduation>& gs, bool across) {
  std::vector<int> halves;
  for (const SGraduation& g : gs)
    halves.push_back((across ? static_cast<int>(GraduationText(g.value).size()) * 7 : 13) / 2 + 1);
  return halves;
}

// Maps of every scale, centred or free, at the default zoom: each axis draws
// four to ten graduation labels and none overlaps another.
TEST(MapGeometry, EveryAxisShowsFourToTenLabelsApart) {
  CRandomSequence random(67);
  for (int round = 0; round < 400; ++round) {
    const double scale = std::pow(10.0, random.NextBelow(10) - 5.0);
    std::vector<double> lines, columns;
    for (int i = 0; i < 30; ++i) {
      lines.push_back((random.NextUnit() * 2 - 0.7) * scale);
      lines.push_back((random.NextUnit() * 2 - 1.2) * scale * 0.3);
      columns.push_back(random.NextUnit() * 2 - 1);
      columns.push_back(random.NextUnit() * 2 - 1);
    }
    const std::int16_t centred = static_cast<std::int16_t>(round % 2);
    const CMapping map = PlaneOf(lines, columns, nullptr, centred);
    const CMapGeometry g(map);
    SCOPED_TRACE("round " + std::to_string(round));
    for (const bool across : {true, false}) {
      const std::vector<SGraduation> gs = across ? g.HorizontalGraduations() : g.VerticalGraduations();
      EXPECT_GE(gs.size(), 4u);
      EXPECT_LE(gs.size(), 10u);
      const std::vector<int> halves = HalfExtents(gs, across);
      const std::vector<bool> keep = SpacedLabels(gs, halves, 2);
      EXPECT_GE(std::count(keep.begin(), keep.end(), true), 4) << (across ? "across" : "down");
      for (std::size_t i = 0; i < gs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
          if (keep[i] && keep[j]) {
            EXPECT_GE(std::abs(gs[i].position - gs[j].position), halves[i] + halves[j] + 2) << gs[i].value;
          }
    }
  }
}

TEST(MapGeometry, LabelsThatWouldOverlapAreLeftOut) {
  // Nearest the origin first, as the passes give them: 10 and -10, then 20 and -20.
  const std::vector<SGraduation> gs = {{310, 0.5}, {290, -0.5}, {320, 1}, {280, -1}, {345, 1.5}};
  const std::vector<bool> keep = SpacedLabels(gs, {6, 6, 6, 6, 6}, 2);
  EXPECT_EQ(keep, (std::vector<bool>{true, true, false, false, true}));
}

// Point labels of a fixed-metric measurer (7 pixels a character, 13 a line)
// at their placed boxes.
struct SBox {
  int l, t, r, b;
};

std::vector<SPointLabel> MeasuredLabels(const CMapping& map, const CMapGeometry& g, int set, int size) {
  std::vector<SPointLabel> labels;
  for (int i = 0; i < map.GetPointCount(set); ++i) {
    double px = 0, py = 0;
    g.Place(set, i, px, py);
    labels.push_back({static_cast<int>(px), static_cast<int>(py), size / 2,
                      static_cast<int>(map.GetPointLabel(set, i).size()) * 7, 13});
  }
  return labels;
}

// A thousand line points and fifty columns crowded on a correspondence map:
// no two drawn labels overlap, isolated points keep their label under them,
// and the crowd leaves labels out rather than stacking them.
TEST(MapGeometry, CrowdedPointLabelsNeverOverlap) {
  CNamedPoints source;
  CRandomSequence random(88);
  std::vector<double> lines, columns;
  for (int i = 0; i < 1000; ++i) {
    lines.push_back(random.NextUnit() * 0.1 - 0.05);
    lines.push_back(random.NextUnit() * 0.1 - 0.05);
  }
  for (int i = 0; i < 50; ++i) {
    columns.push_back(random.NextUnit() * 2 - 1);
    columns.push_back(random.NextUnit() * 2 - 1);
  }
  // Two lone points far out, each with its label under it.
  lines.insert(lines.end(), {1.5, 1.5, -1.5, -1.5});
  const CMapping map = PlaneOf(lines, columns, &source, 1);
  for (const int zoom : {50, 100, 400}) {
    CMapGeometry g(map);
    g.SetZoom(zoom);
    std::vector<SPointLabel> labels = MeasuredLabels(map, g, 0, 6);
    const std::vector<SPointLabel> columnLabels = MeasuredLabels(map, g, 1, 6);
    labels.insert(labels.end(), columnLabels.begin(), columnLabels.end());
    const std::vector<SLabelPlace> places = PlacePointLabels(labels);
    ASSERT_EQ(places.size(), labels.size());
    std::vector<SBox> kept;
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (!places[i].shown) continue;
      const SBox box{places[i].left, places[i].top, places[i].left + labels[i].width,
                     places[i].top + labels[i].height};
      for (const SBox& o : kept)
        ASSERT_FALSE(box.l < o.r && o.l < box.r && box.t < o.b && o.t < box.b) << "zoom " << zoom << " label " << i;
      kept.push_back(box);
      // Beside its own point: the box touches the symbol's square grown by a few pixels.
      const SPointLabel& p = labels[i];
      EXPECT_TRUE(box.l <= p.x + p.half + 2 && box.r >= p.x - p.half - 2 && box.t <= p.y + p.half &&
                  box.b >= p.y - p.half)
          << i;
    }
    EXPECT_LT(kept.size(), labels.size()) << zoom;
    EXPECT_GT(kept.size(), 40u) << zoom;
    for (const std::size_t lone : {std::size_t{1000}, std::size_t{1001}}) {
      ASSERT_TRUE(places[lone].shown);
      EXPECT_EQ(places[lone].left, labels[lone].x - labels[lone].width / 2);
      EXPECT_EQ(places[lone].top, labels[lone].y + labels[lone].half);
    }
  }
}

TEST(MapGeometry, ALabelMovesAroundItsPointBeforeItIsLeftOut) {
  // Two narrow labels take the slots under and above the third point; it and
  // a fourth on the same pixel go right and left; a fifth fits nowhere.
  const SPointLabel p{100, 100, 3, 14, 13};
  const std::vector<SPointLabel> labels = {{100, 107, 3, 8, 13}, {100, 80, 3, 8, 13}, p, p, p};
  const std::vector<SLabelPlace> places = PlacePointLabels(labels);
  const struct {
    bool shown;
    int left, top;
  } expected[] = {{true, 96, 110}, {true, 96, 83}, {true, 105, 94}, {true, 81, 94}, {false, 0, 0}};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(places[i].shown, expected[i].shown) << i;
    if (!expected[i].shown) continue;
    EXPECT_EQ(places[i].left, expected[i].left) << i;
    EXPECT_EQ(places[i].top, expected[i].top) << i;
  }
  // Empty labels take no room.
  EXPECT_FALSE(PlacePointLabels({SPointLabel{0, 0, 3, 0, 13}})[0].shown);
}

}  // namespace
}  // namespace zizuzoz
