// CChart2D: the chart control of the analysis windows without a window. It
// keeps the property numbers and values its callers set (kind, colours,
// borders, texts, data, series styles) and lays the chart out into drawing
// primitives for a given size; wx (ChartPainter.h) draws those on any device
// context and ChartSvg.h writes them as SVG.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TextMeasurer.h"

namespace platform::chart {

// Property numbers, as the callers pass them.
enum : int {
  kPropLegendShow = 0x101,
  kPropInverted = 0x105,  // horizontal bars
  kPropBorderWidthFixed = 0x109,
  kPropBackColour = 0x200,  // whole chart
  kPropForeColour = 0x201,
  kPropGraphBackColour = 0x202,
  kPropGraphForeColour = 0x203,
  kPropHeaderBackColour = 0x204,
  kPropHeaderForeColour = 0x205,
  kPropFooterBackColour = 0x206,
  kPropFooterForeColour = 0x207,
  kPropLegendBackColour = 0x208,
  kPropLegendForeColour = 0x209,
  kPropPlotBackColour = 0x20A,
  kPropPlotForeColour = 0x20B,
  kPropData = 0x300,
  kPropDataStyles = 0x500,
  kPropAxisFont = 0x800,
  kPropHeaderFont = 0x801,
  kPropLegendFont = 0x802,
  kPropFooterFont = 0x803,
  kPropSetLabels = 0xD00,
  kPropPointLabels = 0xD02,
  kPropHeaderStrings = 0xD04,
  kPropFooterStrings = 0xD05,
  kPropRepaint = 0x4300,
  kPropBorder = 0x4500,  // whole chart
  kPropHeaderBorder = 0x4501,
  kPropFooterBorder = 0x4502,
  kPropLegendBorder = 0x4503,
  kPropGraphBorder = 0x4504,
  kPropType = 0x5100,
};

// Chart kinds of kPropType.
enum : int { kTypePlot = 1, kTypeBar = 2, kTypePie = 3, kTypeStackingBar = 4, kTypeArea = 5 };

// Colours are 0x00BBGGRR, as the presentations store them.
using Colour = std::uint32_t;

// One data-style record: the nine words in their order.
struct CDataStyle {
  std::int32_t linePattern = 2;  // 1 none, 2 solid, 3 long dash, 4 dotted, 5 short dash, 6 long-short-long, 7 dash-dot
  std::int32_t fillPattern = 2;  // 1 none, 2 solid, 3-5 25/50/75 %, 6-11 stripes and hatches
  std::int32_t fillColour = 0;
  std::int32_t lineWidth = 2;
  std::int32_t symbol = 2;  // 1 none, 2 dot ... 11 square
  std::int32_t symbolColour = 0;
  std::int32_t symbolSize = 3;
  std::int32_t reserved1 = 0;
  std::int32_t reserved2 = 0;
};

// The data object: sets of points, each with its own first and last point.
struct CDataSet {
  std::vector<double> x, y;
  int first = 0, last = -1;
  bool display = false;
};

class CChartData {
 public:
  CChartData(int sets, int points);
  int Sets() const { return static_cast<int>(m_sets.size()); }
  void SetNPoints(int set, int n);
  void SetFirstPoint(int set, int first);
  void SetLastPoint(int set, int last);
  void SetXElement(int set, int point, double x);
  void SetYElement(int set, int point, double y);
  void SetDisplay(int set, bool display);
  const CDataSet& Set(int set) const { return m_sets[static_cast<std::size_t>(set)]; }

 private:
  static void SetNPointsOf(CDataSet& set, int n);
  CDataSet* At(int set);
  std::vector<CDataSet> m_sets;
};

struct CPoint {
  double x = 0, y = 0;
};

// A drawing primitive in pixels of the laid-out size. `role` names what it
// shows ("background", "header", "bar", "slice", "line", "point", "legend",
// "label", ...); `set` and `point` say which datum, -1 for none.
struct CPrimitive {
  enum Kind { Rect, Polygon, Polyline, Line, Symbol, Text } kind = Rect;
  std::string role;
  std::vector<CPoint> points;  // Rect: top-left and bottom-right; Symbol: its centre
  Colour fill = 0;
  std::int32_t fillPattern = 1;  // 1 none: not filled
  Colour line = 0;
  std::int32_t linePattern = 1;  // 1 none: no outline
  int lineWidth = 1;
  std::int32_t symbol = 1;
  int symbolSize = 0;
  std::string text;
  ui::CTextFont font;
  int set = -1, point = -1;
  double value = 0;
};

struct CPicture {
  int width = 0, height = 0;
  std::vector<CPrimitive> items;
};

class CChart2D {
 public:
  // Integer and colour properties; an unknown number is kept and ignored.
  void SetValue(int property, std::int64_t value);
  std::optional<std::int64_t> GetValue(int property) const;
  void SetPropString(int property, std::string text);
  std::string GetPropString(int property) const;
  // Lists of texts; none (an empty optional) clears them.
  void SetStrings(int property, std::optional<std::vector<std::string>> texts);
  const std::vector<std::string>* GetStrings(int property) const;
  // kPropData: the data object stays the caller's; null removes it.
  void SetData(const CChartData* data) { m_data = data; }
  const CChartData* GetData() const { return m_data; }
  void SetStyles(std::vector<CDataStyle> styles) { m_styles = std::move(styles); }
  const std::vector<CDataStyle>& GetStyles() const { return m_styles; }
  // The window's visibility while its callers change it.
  void Show(bool shown) { m_shown = shown; }
  bool IsShown() const { return m_shown; }

  // The chart laid out in a width x height rectangle.
  CPicture Layout(int width, int height, const ui::CTextMeasurer& measurer) const;

 private:
  std::map<int, std::int64_t> m_values;
  std::map<int, std::string> m_texts;
  std::map<int, std::vector<std::string>> m_lists;
  const CChartData* m_data = nullptr;
  std::vector<CDataStyle> m_styles;
  bool m_shown = true;
};

// Where a chart of w x h pixels goes on a page of a x b device pixels: scaled
// to the page's width or height, whichever it meets first, and centred.
struct CPrintPlacement {
  int x = 0, y = 0, width = 0, height = 0;
};
CPrintPlacement PlaceOnPage(int w, int h, int a, int b);

// Drawing helpers shared by the painter and the SVG writer.
// The colour a fill of 25, 50 or 75 % shows (its colour over white); other patterns keep it.
Colour PatternTint(Colour colour, std::int32_t fillPattern);
// Dash and gap lengths of a line pattern in line widths; empty for solid.
std::vector<double> DashArray(std::int32_t linePattern);
// A symbol as paths around its centre: filled shapes, or strokes for the
// lines, stars and crosses and the outlined circle and square.
struct CSymbolShape {
  bool filled = true;
  bool closed = true;
  std::vector<std::vector<CPoint>> paths;
};
CSymbolShape SymbolShape(std::int32_t symbol, CPoint centre, double size);

// "Arial, 12,Bold" and the like: face, points, then words.
ui::CTextFont ParseFontSpec(const std::string& spec, const ui::CTextFont& fallback);

}  // namespace platform::chart
