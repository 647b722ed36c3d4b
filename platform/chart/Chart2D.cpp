/*
 * Turns a chart's properties and data into a flat list of drawing primitives, without drawing
 * anything itself. CChartData holds the points and CChart2D the properties by number; Layout hands
 * both to a short-lived CLayout, which only reads them. The layout cuts the header, the footer and
 * the legend off a shrinking box and gives what is left to the graph. Primitives are added back to
 * front, so the order of the calls is the painting order. The free functions for tints, dashes,
 * symbol outlines and page placement stand apart: the layout only records pattern and symbol
 * numbers.
 */
#include "platform/chart/Chart2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace platform::chart {

CChartData::CChartData(int sets, int points) : m_sets(static_cast<std::size_t>(std::max(sets, 0))) {
  for (CDataSet& set : m_sets) SetNPointsOf(set, points);
}

// Existing values survive a resize and new points are 0. The last point is only ever pulled back:
// going from 10 points to 4 turns a last of 9 into 3, and growing to 10 again leaves it at 3 until
// SetLastPoint is called.
void CChartData::SetNPointsOf(CDataSet& set, int n) {
  n = std::max(n, 0);
  set.x.resize(static_cast<std::size_t>(n), 0.0);
  set.y.resize(static_cast<std::size_t>(n), 0.0);
  set.last = std::min(set.last, n - 1);
}

// The setters go through this lookup, so a set number out of range makes them do nothing instead
// of failing.
CDataSet* CChartData::At(int set) {
  if (set < 0 || set >= Sets()) return nullptr;
  return &m_sets[static_cast<std::size_t>(set)];
}

void CChartData::SetNPoints(int set, int n) {
  if (CDataSet* s = At(set)) SetNPointsOf(*s, n);
}
// Stored unchecked, as is the last point. The layout copes with any range: Y gives 0 outside it,
// and ShownSets and Lines cut it to the points that exist.
void CChartData::SetFirstPoint(int set, int first) {
  if (CDataSet* s = At(set)) s->first = first;
}
void CChartData::SetLastPoint(int set, int last) {
  if (CDataSet* s = At(set)) s->last = last;
}
// The layout spaces points evenly by their index and takes nothing from x.
void CChartData::SetXElement(int set, int point, double x) {
  CDataSet* s = At(set);
  if (s && point >= 0 && point < static_cast<int>(s->x.size())) s->x[static_cast<std::size_t>(point)] = x;
}
void CChartData::SetYElement(int set, int point, double y) {
  CDataSet* s = At(set);
  if (s && point >= 0 && point < static_cast<int>(s->y.size())) s->y[static_cast<std::size_t>(point)] = y;
}
// A set switched off drops out of the graph, its scale and its totals. The legend goes by the set
// labels and still lists it.
void CChartData::SetDisplay(int set, bool display) {
  if (CDataSet* s = At(set)) s->display = display;
}

void CChart2D::SetValue(int property, std::int64_t value) { m_values[property] = value; }

// Unset is kept apart from 0 so that the layout can apply its own default: an unset
// kPropLegendShow counts as 1, a stored 0 hides the legend.
std::optional<std::int64_t> CChart2D::GetValue(int property) const {
  auto it = m_values.find(property);
  if (it == m_values.end()) return std::nullopt;
  return it->second;
}

void CChart2D::SetPropString(int property, std::string text) { m_texts[property] = std::move(text); }

std::string CChart2D::GetPropString(int property) const {
  auto it = m_texts.find(property);
  return it == m_texts.end() ? std::string() : it->second;
}

// Passing no list removes the property, while an empty list is stored as such; the layout treats
// both as nothing to show.
void CChart2D::SetStrings(int property, std::optional<std::vector<std::string>> texts) {
  if (texts)
    m_lists[property] = std::move(*texts);
  else
    m_lists.erase(property);
}

// The pointer leads into the chart's own storage and dangles once SetStrings removes that
// property.
const std::vector<std::string>* CChart2D::GetStrings(int property) const {
  auto it = m_lists.find(property);
  return it == m_lists.end() ? nullptr : &it->second;
}

// Scales a w by h picture to the largest size that fits an a by b page and centres it on the other
// axis. For 200 by 100 on 300 by 300, 60000 is not below 30000, so the width becomes 300, the
// height 150 and y 75. A size of zero or less gives the default placement, which also keeps the
// divisions valid.
CPrintPlacement PlaceOnPage(int w, int h, int a, int b) {
  CPrintPlacement p;
  if (w <= 0 || h <= 0 || a <= 0 || b <= 0) return p;
  // Compared as products so no rounding decides which side meets the page.
  if (static_cast<std::int64_t>(w) * b < static_cast<std::int64_t>(h) * a) {
    p.height = b;
    // The product is taken in 64 bits before dividing. The division truncates, so an extremely
    // narrow picture can come out 0 wide.
    p.width = static_cast<int>(static_cast<std::int64_t>(w) * b / h);
    p.x = (a - p.width) / 2;
  } else {
    p.width = a;
    p.height = static_cast<int>(static_cast<std::int64_t>(h) * a / w);
    p.y = (b - p.height) / 2;
  }
  return p;
}

// Reads face, size, then style words, separated by commas: "Arial, 12, Bold". An empty or unusable
// field keeps the fallback's value, and style words can only switch a style on. Position matters:
// "Bold" in the first field is taken as a face name.
ui::CTextFont ParseFontSpec(const std::string& spec, const ui::CTextFont& fallback) {
  ui::CTextFont font = fallback;
  std::stringstream in(spec);
  std::string part;
  int index = 0;
  while (std::getline(in, part, ',')) {
    auto b = part.find_first_not_of(' ');
    auto e = part.find_last_not_of(' ');
    part = b == std::string::npos ? std::string() : part.substr(b, e - b + 1);
    if (index == 0 && !part.empty()) {
      font.face = part;
    } else if (index == 1) {
      char* end = nullptr;
      double points = std::strtod(part.c_str(), &end);
      // Text with no leading number, or a size outside 1 to 200, leaves the fallback size in
      // place.
      if (end != part.c_str() && points >= 1 && points <= 200) font.points = points;
    } else if (part == "Bold") {
      font.bold = true;
    } else if (part == "Italic") {
      font.italic = true;
    } else if (part == "Underline") {
      font.underline = true;
    }
    ++index;
  }
  return font;
}

namespace {
Colour Mix(Colour c, Colour with, double part);
}

// Replaces a pattern by a solid, lighter colour; the sparser the tint, the larger the share of
// white. Black with pattern 4 gives 127.5 per channel, rounded to 0x808080.
Colour PatternTint(Colour colour, std::int32_t fillPattern) {
  switch (fillPattern) {
    case 3: return Mix(colour, 0xFFFFFF, 0.75);
    case 4: return Mix(colour, 0xFFFFFF, 0.5);
    case 5: return Mix(colour, 0xFFFFFF, 0.25);
    default: return colour;
  }
}

// Patterns 1 and 2 both give an empty array, though Lines draws no line for 1 and the layout uses
// 2 for its own edges. An empty result therefore does not say whether a line is wanted.
std::vector<double> DashArray(std::int32_t linePattern) {
  switch (linePattern) {
    case 3: return {8, 4};
    case 4: return {1, 3};
    case 5: return {4, 3};
    case 6: return {8, 3, 3, 3, 8, 3};
    case 7: return {6, 3, 1, 3};
    default: return {};
  }
}

// Outlines of a symbol centred on c, where size is the full width. Strokes that enclose nothing
// clear both filled and closed; the hollow shapes 10 and 11 clear only filled. A number not
// handled gives no paths at all.
CSymbolShape SymbolShape(std::int32_t symbol, CPoint c, double size) {
  CSymbolShape shape;
  double r = size / 2;
  // Points run clockwise from twelve o'clock when turn is 0, because y grows downwards and the
  // cosine is subtracted. Three points thus make a triangle standing on its base, four a diamond,
  // and sixteen pass for a circle.
  auto ring = [&](int n, double radius, double turn) {
    std::vector<CPoint> path;
    for (int k = 0; k < n; ++k) {
      double a = turn + 2 * std::numbers::pi * k / n;
      path.push_back({c.x + radius * std::sin(a), c.y - radius * std::cos(a)});
    }
    return path;
  };
  auto stroke = [&](CPoint a, CPoint b) { shape.paths.push_back({a, b}); };
  switch (symbol) {
    case 2: shape.paths.push_back(ring(16, r, 0)); break;
    case 3: shape.paths.push_back({{c.x - r, c.y - r}, {c.x + r, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}}); break;
    case 4: shape.paths.push_back(ring(3, r, 0)); break;
    case 5: shape.paths.push_back(ring(4, r, 0)); break;
    case 6:
      shape.filled = shape.closed = false;
      // Each stroke runs through the centre from rim to rim, so four of them 45 degrees apart make
      // eight arms.
      for (int k = 0; k < 4; ++k) {
        double a = std::numbers::pi * k / 4;
        stroke({c.x - r * std::sin(a), c.y + r * std::cos(a)}, {c.x + r * std::sin(a), c.y - r * std::cos(a)});
      }
      break;
    case 7: shape.filled = shape.closed = false; stroke({c.x, c.y - r}, {c.x, c.y + r}); break;
    case 8: shape.filled = shape.closed = false; stroke({c.x - r, c.y}, {c.x + r, c.y}); break;
    case 9:
      shape.filled = shape.closed = false;
      stroke({c.x - r, c.y - r}, {c.x + r, c.y + r});
      stroke({c.x - r, c.y + r}, {c.x + r, c.y - r});
      break;
    case 10: shape.filled = false; shape.paths.push_back(ring(16, r, 0)); break;
    case 11: shape.filled = false; shape.paths.push_back({{c.x - r, c.y - r}, {c.x + r, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}}); break;
    default: break;  // 1: none
  }
  return shape;
}

namespace {

constexpr double kEmptyPie = 0;

struct CBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

// Blends each channel separately: part 0 gives c, part 1 gives the other colour. The channels are
// held as doubles because b - a is often negative and would wrap in unsigned arithmetic.
Colour Mix(Colour c, Colour with, double part) {
  auto channel = [&](int shift) {
    double a = (c >> shift) & 0xFF, b = (with >> shift) & 0xFF;
    return static_cast<Colour>(std::lround(a + (b - a) * part)) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

// Colours of the sets beyond the styles the caller gave.
constexpr Colour kSpareColours[] = {0x800000, 0x000080, 0x00FFFF, 0x008000, 0xFFFF00,
                                    0xFF0000, 0x0000FF, 0x008080, 0x00FF00, 0x808000};

// Works out one picture. It keeps references to the chart and the measurer, which must outlive it,
// and Run moves the picture out, so an instance serves for a single run.
class CLayout {
 public:
  CLayout(const CChart2D& chart, const ui::CTextMeasurer& measurer, int width, int height)
      : m_chart(chart), m_measurer(measurer) {
    m_picture.width = width;
    m_picture.height = height;
  }

  // The order matters twice: the background has to be added first to lie under everything, and
  // each part takes its room from what the former ones left. The graph comes last because it fills
  // all that remains.
  CPicture Run() {
    CBox all{0, 0, static_cast<double>(m_picture.width), static_cast<double>(m_picture.height)};
    Area(all, "background", kPropBackColour, kPropForeColour, kPropBorder);
    CBox rest = Inset(all, 4 + BorderWidth(kPropBorder));
    Header(rest);
    Footer(rest);
    Legend(rest);
    Graph(rest);
    return std::move(m_picture);
  }

 private:
  Colour Colour_(int property, Colour fallback) const {
    auto v = m_chart.GetValue(property);
    return v ? static_cast<Colour>(*v & 0xFFFFFF) : fallback;
  }
  // The fallback applies only to a property never set; a stored 0 is returned as 0.
  std::int64_t Int(int property, std::int64_t fallback) const { return m_chart.GetValue(property).value_or(fallback); }
  ui::CTextFont Font(int property) const {
    ui::CTextFont fallback;
    fallback.points = 8;
    return ParseFontSpec(m_chart.GetPropString(property), fallback);
  }
  std::vector<std::string> Strings(int property) const {
    const auto* list = m_chart.GetStrings(property);
    return list ? *list : std::vector<std::string>();
  }
  // Takes the number of the border property, not a style, and gives the room to keep clear inside
  // the box.
  int BorderWidth(int property) const {
    switch (Int(property, 0)) {
      case 0: return 0;
      case 1: return 1;
      case 8: case 9: return 3;
      default: return 2;
    }
  }
  // A box too small for the inset collapses onto its middle.
  static CBox Inset(CBox b, double by) {
    CBox in{b.left + by, b.top + by, b.right - by, b.bottom - by};
    if (in.right < in.left) in.left = in.right = (b.left + b.right) / 2;
    if (in.bottom < in.top) in.top = in.bottom = (b.top + b.bottom) / 2;
    return in;
  }

  // The caller fills in the returned item and must be done with it before the next Add, since the
  // list may move its items as it grows.
  CPrimitive& Add(CPrimitive::Kind kind, std::string role) {
    CPrimitive& p = m_picture.items.emplace_back();
    p.kind = kind;
    p.role = std::move(role);
    return p;
  }
  void Rect(const CBox& b, const std::string& role, Colour fill, std::int32_t pattern = 2) {
    CPrimitive& p = Add(CPrimitive::Rect, role);
    p.points = {{b.left, b.top}, {b.right, b.bottom}};
    p.fill = fill;
    p.fillPattern = pattern;
  }
  void Segment(CPoint a, CPoint b, Colour colour, int width, const std::string& role) {
    CPrimitive& p = Add(CPrimitive::Line, role);
    p.points = {a, b};
    p.line = colour;
    p.linePattern = 2;
    p.lineWidth = width;
  }
  // Two-tone edges: `topLeft` over the top and left sides, `bottomRight` the others.
  void Edges(const CBox& b, Colour topLeft, Colour bottomRight, int width, const std::string& role) {
    // A line is centred on its coordinates, so it is moved in by half its width to keep the whole
    // stroke inside the box. The bottom and right sides are added last and cover the two corners
    // they share with the others.
    double h = width / 2.0;
    Segment({b.left, b.top + h}, {b.right, b.top + h}, topLeft, width, role);
    Segment({b.left + h, b.top}, {b.left + h, b.bottom}, topLeft, width, role);
    Segment({b.left, b.bottom - h}, {b.right, b.bottom - h}, bottomRight, width, role);
    Segment({b.right - h, b.top}, {b.right - h, b.bottom}, bottomRight, width, role);
  }
  void Border(const CBox& b, std::int64_t style, Colour fore, Colour back, const std::string& role) {
    // Both tones derive from the background, so the relief suits any colour. Dark above and light
    // below looks sunken, the reverse raised; styles 4 to 7 nest opposite rings one pixel apart,
    // and 6 and 7 add a ring in the foreground colour inside.
    Colour light = Mix(back, 0xFFFFFF, 0.6), dark = Mix(back, 0, 0.5);
    std::string r = role + "-border";
    switch (style) {
      case 1: Edges(b, fore, fore, 1, r); break;
      case 2: Edges(b, dark, light, 2, r); break;
      case 3: Edges(b, light, dark, 2, r); break;
      case 4: Edges(b, dark, light, 1, r); Edges(Inset(b, 1), light, dark, 1, r); break;
      case 5: Edges(b, light, dark, 1, r); Edges(Inset(b, 1), dark, light, 1, r); break;
      case 6: Edges(b, dark, light, 1, r); Edges(Inset(b, 1), light, dark, 1, r); Edges(Inset(b, 2), fore, fore, 1, r); break;
      case 7: Edges(b, light, dark, 1, r); Edges(Inset(b, 1), dark, light, 1, r); Edges(Inset(b, 2), fore, fore, 1, r); break;
      case 8: Edges(b, light, dark, 3, r); break;
      case 9:
        // The frame stops 3 short at the right and the bottom. The dark strokes fill that strip
        // and start 3 further along, which makes them read as a shadow.
        Edges({b.left, b.top, b.right - 3, b.bottom - 3}, fore, fore, 1, r);
        Segment({b.left + 3, b.bottom - 1.5}, {b.right, b.bottom - 1.5}, dark, 3, r);
        Segment({b.right - 1.5, b.top + 3}, {b.right - 1.5, b.bottom}, dark, 3, r);
        break;
      default: break;
    }
  }
  // The fill goes in before the border, which would otherwise be painted over.
  void Area(const CBox& b, const std::string& role, int back, int fore, int border) {
    Colour bc = Colour_(back, 0xFFFFFF);
    Rect(b, role, bc);
    Border(b, Int(border, 0), Colour_(fore, 0), bc, role);
  }
  void Text(double x, double top, const std::string& text, const ui::CTextFont& font, Colour colour, const std::string& role,
            int set = -1, int point = -1) {
    ui::CTextExtent e = m_measurer.Measure(text, font);
    CPrimitive& p = Add(CPrimitive::Text, role);
    // The first point is the top left corner; the second is the right end at the height of the
    // baseline, hence the descent taken off.
    p.points = {{x, top}, {x + e.width, top + e.height - e.descent}};
    p.text = text;
    p.font = font;
    p.fill = colour;
    p.set = set;
    p.point = point;
  }
  double TextWidth(const std::string& text, const ui::CTextFont& font) const { return m_measurer.Measure(text, font).width; }
  double LineHeight(const ui::CTextFont& font) const { return m_measurer.LineHeight(font); }

  // Centred lines in a band at the top or the bottom of `rest`, which shrinks.
  void TextBand(CBox& rest, const std::vector<std::string>& lines, bool top, const std::string& role, int back, int fore,
                int border, int fontProperty) {
    if (lines.empty()) return;
    ui::CTextFont font = Font(fontProperty);
    double lh = LineHeight(font), pad = 2 + BorderWidth(border);
    double widest = 0;
    for (const auto& l : lines) widest = std::max(widest, TextWidth(l, font));
    double h = lh * static_cast<double>(lines.size()) + 2 * pad;
    // No room for the band: the chart goes without it.
    if (h > rest.Height() || rest.Width() < 4 * pad) return;
    double w = std::min(rest.Width(), widest + 4 * pad);
    double left = rest.left + (rest.Width() - w) / 2;
    CBox box{left, top ? rest.top : rest.bottom - h, left + w, top ? rest.top + h : rest.bottom};
    Area(box, role, back, fore, border);
    Colour fc = Colour_(fore, 0);
    double y = box.top + pad;
    for (const auto& l : lines) {
      // Each line is centred by itself. When the band was limited to the room available, a longer
      // line sticks out equally on both sides.
      Text(box.left + (w - TextWidth(l, font)) / 2, y, l, font, fc, role);
      y += lh;
    }
    if (top)
      rest.top = box.bottom + 4;
    else
      rest.bottom = box.top - 4;
  }
  void Header(CBox& rest) { TextBand(rest, Strings(kPropHeaderStrings), true, "header", kPropHeaderBackColour, kPropHeaderForeColour, kPropHeaderBorder, kPropHeaderFont); }
  void Footer(CBox& rest) { TextBand(rest, Strings(kPropFooterStrings), false, "footer", kPropFooterBackColour, kPropFooterForeColour, kPropFooterBorder, kPropFooterFont); }

  // Sets without a style of their own take a spare colour by set number, not by their rank among
  // the unstyled: with three styles given, set 3 gets the fourth colour. After ten the colours
  // repeat. The number must not be negative.
  CDataStyle Style(int set) const {
    const auto& styles = m_chart.GetStyles();
    if (set >= 0 && set < static_cast<int>(styles.size())) return styles[static_cast<std::size_t>(set)];
    CDataStyle s;
    s.fillColour = s.symbolColour = static_cast<std::int32_t>(kSpareColours[set % 10]);
    return s;
  }

  void Legend(CBox& rest) {
    if (Int(kPropLegendShow, 1) == 0) return;
    std::vector<std::string> labels = Strings(kPropSetLabels);
    if (labels.empty()) return;
    ui::CTextFont font = Font(kPropLegendFont);
    double lh = LineHeight(font), pad = 3 + BorderWidth(kPropLegendBorder), swatch = std::max(6.0, lh - 4);
    double widest = 0;
    for (const auto& l : labels) widest = std::max(widest, TextWidth(l, font));
    // The width holds the swatch, the widest label and three pads, but never more than a third of
    // the room. If that does not even fit the swatch, or the height does not fit one line, the
    // legend is left out and the graph keeps the space.
    double w = std::min(rest.Width() / 3, widest + swatch + 3 * pad);
    double h = std::min(rest.Height(), lh * static_cast<double>(labels.size()) + 2 * pad);
    if (w < swatch + 3 * pad || h < lh + 2 * pad) return;
    CBox box{rest.right - w, rest.top + (rest.Height() - h) / 2, rest.right, 0};
    box.bottom = box.top + h;
    Area(box, "legend", kPropLegendBackColour, kPropLegendForeColour, kPropLegendBorder);
    Colour fc = Colour_(kPropLegendForeColour, 0);
    double y = box.top + pad;
    // Lines that do not fit are dropped from the end. The half pixel keeps rounding from losing
    // the last line when the box was sized to fit all of them exactly.
    for (std::size_t i = 0; i < labels.size() && y + lh <= box.bottom - pad + 0.5; ++i) {
      int set = static_cast<int>(i);
      CDataStyle s = Style(set);
      double mid = y + lh / 2;
      CBox sw{box.left + pad, mid - swatch / 2, box.left + pad + swatch, mid + swatch / 2};
      // A plot shows its sets as markers, so the legend does too; the other types show a filled
      // swatch.
      if (Int(kPropType, kTypeBar) == kTypePlot) {
        CPrimitive& p = Add(CPrimitive::Symbol, "legend");
        p.points = {{(sw.left + sw.right) / 2, mid}};
        StyleSymbol(p, s);
        p.set = set;
      } else {
        Fill(sw, "legend", s, set, -1, 0);
      }
      Text(sw.right + pad, y, labels[i], font, fc, "legendlabel", set);
      y += lh;
    }
    rest.right = box.left - 4;
  }

  void StyleSymbol(CPrimitive& p, const CDataStyle& s) {
    p.symbol = s.symbol;
    // The style's size works like a radius around a middle pixel: 3 becomes 7. Zero or a negative
    // size still gives 2.
    p.symbolSize = std::max(2, s.symbolSize * 2 + 1);
    p.fill = static_cast<Colour>(s.symbolColour) & 0xFFFFFF;
    p.fillPattern = 2;
  }
  void Fill(const CBox& b, const std::string& role, const CDataStyle& s, int set, int point, double value) {
    CPrimitive& p = Add(CPrimitive::Rect, role);
    // Top and bottom are put in order here; left and right are taken as given.
    p.points = {{b.left, std::min(b.top, b.bottom)}, {b.right, std::max(b.top, b.bottom)}};
    p.fill = static_cast<Colour>(s.fillColour) & 0xFFFFFF;
    p.fillPattern = s.fillPattern;
    p.line = 0;
    p.linePattern = 2;
    p.lineWidth = 1;
    p.set = set;
    p.point = point;
    p.value = value;
  }

  // The sets shown, and the number of points of the longest.
  std::vector<int> ShownSets(int& points) const {
    std::vector<int> sets;
    points = 0;
    const CChartData* data = m_chart.GetData();
    if (!data) return sets;
    for (int i = 0; i < data->Sets(); ++i) {
      const CDataSet& s = data->Set(i);
      if (!s.display) continue;
      sets.push_back(i);
      // A set counts up to its last point or its last stored value, whichever comes first: a last
      // of 9 with 4 values counts as 4.
      points = std::max(points, std::min(s.last + 1, static_cast<int>(s.y.size())));
    }
    return sets;
  }
  // Anything without a usable value reads as 0: a point outside the set's range, beyond its data,
  // or not finite. One NaN would otherwise spoil the scale and the pie totals.
  double Y(int set, int point) const {
    const CDataSet& s = m_chart.GetData()->Set(set);
    if (point < s.first || point > s.last || point >= static_cast<int>(s.y.size())) return 0;
    double v = s.y[static_cast<std::size_t>(point)];
    return std::isfinite(v) ? v : 0;
  }

  void Graph(const CBox& rest) {
    // Drawn before the checks, so a chart with no data still shows its empty frame.
    Area(rest, "graph", kPropGraphBackColour, kPropGraphForeColour, kPropGraphBorder);
    CBox inner = Inset(rest, 4 + BorderWidth(kPropGraphBorder));
    int points = 0;
    std::vector<int> sets = ShownSets(points);
    // Beyond this line there is at least one set and one point, which the divisions in Pies and
    // Cartesian rely on.
    if (sets.empty() || points == 0 || inner.Width() < 8 || inner.Height() < 8) return;
    if (Int(kPropType, kTypeBar) == kTypePie)
      Pies(inner, sets, points);
    else
      Cartesian(inner, sets, points);
  }

  void Pies(const CBox& box, const std::vector<int>& sets, int points) {
    std::vector<std::string> labels = Strings(kPropPointLabels);
    ui::CTextFont font = Font(kPropAxisFont);
    double lh = labels.empty() ? 0 : LineHeight(font);
    // Picks the columns that bring the cells closest to square. Six pies in 300 by 200 give the
    // root of 9, so 3 columns and 2 rows of 100 by 100 cells. There is one pie for each point,
    // with the sets as its slices.
    int cols = static_cast<int>(std::ceil(std::sqrt(points * box.Width() / std::max(1.0, box.Height()))));
    cols = std::clamp(cols, 1, points);
    int rows = (points + cols - 1) / cols;
    double cw = box.Width() / cols, ch = box.Height() / rows;
    Colour fc = Colour_(kPropGraphForeColour, 0);
    for (int p = 0; p < points; ++p) {
      double left = box.left + cw * (p % cols), top = box.top + ch * (p / cols);
      // The label's line is taken off the cell's height before the radius is chosen, so the pie
      // stays clear of the text under it.
      double r = std::max(1.0, std::min(cw, ch - lh) / 2 - 4);
      CPoint c{left + cw / 2, top + (ch - lh) / 2};
      double total = 0;
      // A slice cannot be negative: such cells count as none.
      for (int s : sets) total += std::max(0.0, Y(s, p));
      double angle = 0;
      for (int s : sets) {
        double v = std::max(0.0, Y(s, p));
        if (total <= kEmptyPie || v <= 0) continue;
        // Slices follow one another from the running angle: values 1 and 3 sweep a quarter and
        // three quarters of the turn.
        double sweep = 2 * std::numbers::pi * v / total;
        Slice(c, r, angle, sweep, Style(s), s, p, v);
        angle += sweep;
      }
      // With nothing to share out, a plain ring marks the place so that the point does not vanish
      // from the grid.
      if (total <= kEmptyPie) {
        CPrimitive& e = Add(CPrimitive::Polygon, "pie-empty");
        for (int k = 0; k < 48; ++k) {
          double a = 2 * std::numbers::pi * k / 48;
          e.points.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
        }
        e.line = fc;
        e.linePattern = 2;
        e.point = p;
      }
      if (p < static_cast<int>(labels.size()))
        Text(c.x - TextWidth(labels[static_cast<std::size_t>(p)], font) / 2, top + ch - lh, labels[static_cast<std::size_t>(p)],
             font, fc, "label", -1, p);
    }
  }
  // Clockwise from twelve o'clock; the first point is the centre unless the slice is the whole pie.
  void Slice(CPoint c, double r, double from, double sweep, const CDataStyle& s, int set, int point, double value) {
    CPrimitive& p = Add(CPrimitive::Polygon, "slice");
    // The margin absorbs rounding when one set holds the whole total. A full disc leaves out the
    // centre, which would draw a spoke to the rim, and the closing point, which would repeat the
    // first.
    bool whole = sweep >= 2 * std::numbers::pi - 1e-9;
    if (!whole) p.points.push_back(c);
    // A full turn has 96 steps, so a quarter gets 24; even the thinnest slice has two.
    int steps = std::max(2, static_cast<int>(std::ceil(sweep / (2 * std::numbers::pi) * 96)));
    for (int k = 0; k <= steps; ++k) {
      if (whole && k == steps) break;
      double a = from + sweep * k / steps;
      p.points.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
    }
    p.fill = static_cast<Colour>(s.fillColour) & 0xFFFFFF;
    p.fillPattern = s.fillPattern;
    p.linePattern = 2;
    p.set = set;
    p.point = point;
    p.value = value;
  }

  // Aims at about five intervals and rounds up to 1, 2, 5 or 10 times a power of ten. A range of
  // 37 gives 7.4 and so a step of 10. The range must be above zero for the logarithm.
  static double NiceStep(double range) {
    double raw = range / 5, mag = std::pow(10.0, std::floor(std::log10(raw))), f = raw / mag;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * mag;
  }
  static std::string Number(double v) {
    std::ostringstream out;
    // Adding up steps can leave a tiny remainder where 0 is meant; without this the tick would
    // read as something like 1e-17.
    out << (std::fabs(v) < 1e-12 ? 0.0 : v);
    return out.str();
  }

  void Cartesian(const CBox& box, const std::vector<int>& sets, int points) {
    int type = static_cast<int>(Int(kPropType, kTypeBar));
    bool stacked = type == kTypeStackingBar || type == kTypeArea;
    bool horizontal = Int(kPropInverted, 0) != 0 && (type == kTypeBar || type == kTypeStackingBar);
    // Both ends start at 0, so the scale always includes the zero from which bars and areas are
    // drawn.
    double lo = 0, hi = 0;
    for (int p = 0; p < points; ++p) {
      double up = 0, down = 0, sum = 0;
      for (int s : sets) {
        double v = Y(s, p);
        if (!stacked) {
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        } else if (type == kTypeArea) {
          // Areas pile up in one running sum, while stacked bars keep positive and negative values
          // apart. For 3, -2 and 4 the area passes through 3, 1 and 5, but the bars reach from -2
          // to 7. This must match what Areas and Bars draw.
          sum += v;
          lo = std::min(lo, sum);
          hi = std::max(hi, sum);
        } else {
          (v >= 0 ? up : down) += v;
        }
      }
      lo = std::min(lo, down);
      hi = std::max(hi, up);
    }
    // When all values are 0 the scale becomes 0 to 1, which keeps NiceStep and the division in
    // value valid.
    if (hi - lo <= 0) hi = lo + 1;
    double step = NiceStep(hi - lo);
    // The ends move out to whole steps: -3 to 12 has a step of 5 and becomes -5 to 15. The small
    // margin stops an end already on a step from being pushed one further by rounding.
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::ceil(hi / step - 1e-9) * step;

    ui::CTextFont font = Font(kPropAxisFont);
    Colour fc = Colour_(kPropGraphForeColour, 0);
    std::vector<std::string> labels = Strings(kPropPointLabels);
    std::vector<std::string> ticks;
    // The extra half step keeps the last tick when the repeated additions end slightly above hi.
    for (double v = lo; v <= hi + step / 2; v += step) ticks.push_back(Number(v));
    double lh = LineHeight(font), tickWidth = 0, labelWidth = 0;
    for (const auto& t : ticks) tickWidth = std::max(tickWidth, TextWidth(t, font));
    for (const auto& l : labels) labelWidth = std::max(labelWidth, TextWidth(l, font));
    CBox plot = box;
    // Room is kept for the texts: category labels on the left, up to a third of the width, and
    // half a tick label on the right, which is centred on the plot's edge. Upright charts need
    // half a line at the top for the same reason.
    if (horizontal) {
      plot.left += std::min(labelWidth, box.Width() / 3) + 6;
      plot.bottom -= lh + 4;
      plot.right -= tickWidth / 2;
    } else {
      plot.left += tickWidth + 6;
      plot.bottom -= labels.empty() ? lh / 2 : lh + 4;
      plot.top += lh / 2;
    }
    if (plot.Width() < 4 || plot.Height() < 4) return;
    Rect(plot, "plot", Colour_(kPropPlotBackColour, 0xFFFFFF));

    // Value to pixel along the value axis, and the centre of a category.
    auto value = [&](double v) {
      double t = (v - lo) / (hi - lo);
      return horizontal ? plot.left + t * plot.Width() : plot.bottom - t * plot.Height();
    };
    double span = horizontal ? plot.Height() : plot.Width();
    double cat = span / points;
    // Horizontal bars have their first category at the top.
    auto centre = [&](int p) { return (horizontal ? plot.top : plot.left) + cat * (p + 0.5); };

    for (std::size_t i = 0; i < ticks.size(); ++i) {
      // Recomputed from the index so that the rounding gathered in building the tick texts does
      // not shift the marks.
      double v = lo + step * static_cast<double>(i), at = value(v);
      double w = TextWidth(ticks[i], font);
      if (horizontal) {
        Segment({at, plot.bottom}, {at, plot.bottom + 3}, fc, 1, "axis");
        Text(at - w / 2, plot.bottom + 4, ticks[i], font, fc, "tick");
      } else {
        Segment({plot.left - 3, at}, {plot.left, at}, fc, 1, "axis");
        Text(plot.left - 5 - w, at - lh / 2, ticks[i], font, fc, "tick");
      }
    }
    for (int p = 0; p < points && p < static_cast<int>(labels.size()); ++p) {
      const std::string& l = labels[static_cast<std::size_t>(p)];
      double w = TextWidth(l, font), c = centre(p);
      if (horizontal)
        Text(std::max(box.left, plot.left - 4 - w), c - lh / 2, l, font, fc, "label", -1, p);
      else
        Text(c - w / 2, plot.bottom + 3, l, font, fc, "label", -1, p);
    }

    if (type == kTypePlot)
      Lines(sets, points, value, centre);
    else if (type == kTypeArea)
      Areas(sets, points, value, centre);
    else
      Bars(sets, points, value, centre, cat, stacked, horizontal);

    // The axes over the data, the zero line among them.
    double zero = value(0);
    if (horizontal) {
      Segment({plot.left, plot.bottom}, {plot.right, plot.bottom}, fc, 1, "axis");
      Segment({zero, plot.top}, {zero, plot.bottom}, fc, 1, "axis");
    } else {
      Segment({plot.left, plot.top}, {plot.left, plot.bottom}, fc, 1, "axis");
      Segment({plot.left, zero}, {plot.right, zero}, fc, 1, "axis");
    }
  }

  template <class Value, class Centre>
  void Bars(const std::vector<int>& sets, int points, Value value, Centre centre, double cat, bool stacked, bool horizontal) {
    double n = static_cast<double>(sets.size());
    // Stacked bars share one column 0.6 of the category wide; otherwise the sets split 0.8 of it.
    // With a category of 100 and two sets, each bar is 40 wide and they start at 40 left of the
    // centre and at the centre.
    double width = stacked ? cat * 0.6 : cat * 0.8 / n;
    for (int p = 0; p < points; ++p) {
      double up = 0, down = 0, c = centre(p);
      for (std::size_t k = 0; k < sets.size(); ++k) {
        int s = sets[k];
        double v = Y(s, p), from = 0, to = v;
        if (stacked) {
          // The reference picks the pile by sign, and each bar starts where the last one on its
          // side ended.
          double& base = v >= 0 ? up : down;
          from = base;
          to = base + v;
          base = to;
        }
        double a = stacked ? c - width / 2 : c - cat * 0.4 + width * static_cast<double>(k);
        // A negative bar runs the other way, so its ends are sorted to keep the box upright.
        CBox b = horizontal ? CBox{std::min(value(from), value(to)), a, std::max(value(from), value(to)), a + width}
                            : CBox{a, std::min(value(from), value(to)), a + width, std::max(value(from), value(to))};
        Fill(b, "bar", Style(s), s, p, v);
      }
    }
  }

  template <class Value, class Centre>
  void Lines(const std::vector<int>& sets, int points, Value value, Centre centre) {
    for (int s : sets) {
      CDataStyle st = Style(s);
      const CDataSet& d = m_chart.GetData()->Set(s);
      // The line keeps to the set's own range. Going through all the points would pull a shorter
      // set down to 0, the value Y gives outside it.
      int last = std::min(d.last, points - 1);
      // Pattern 1 leaves out the line only; the markers below are still added, after the line so
      // that they lie over it.
      if (st.linePattern != 1) {
        CPrimitive& line = Add(CPrimitive::Polyline, "line");
        for (int p = std::max(d.first, 0); p <= last; ++p) line.points.push_back({centre(p), value(Y(s, p))});
        line.line = static_cast<Colour>(st.fillColour) & 0xFFFFFF;
        line.linePattern = st.linePattern;
        line.lineWidth = std::max(1, st.lineWidth);
        line.set = s;
      }
      for (int p = std::max(d.first, 0); p <= last; ++p) {
        CPrimitive& sym = Add(CPrimitive::Symbol, "point");
        sym.points = {{centre(p), value(Y(s, p))}};
        StyleSymbol(sym, st);
        sym.set = s;
        sym.point = p;
        sym.value = Y(s, p);
      }
    }
  }

  // Stacked bands: each polygon runs along its top from the first point to
  // the last, then back along the band under it.
  template <class Value, class Centre>
  void Areas(const std::vector<int>& sets, int points, Value value, Centre centre) {
    // The lower edge of the next band, one value for each point. A set with no value at a point
    // adds 0 there, so its band narrows to nothing and those above it stay in place.
    std::vector<double> base(static_cast<std::size_t>(points), 0.0);
    for (int s : sets) {
      CDataStyle st = Style(s);
      CPrimitive& band = Add(CPrimitive::Polygon, "area");
      std::vector<double> top = base;
      for (int p = 0; p < points; ++p) top[static_cast<std::size_t>(p)] += Y(s, p);
      for (int p = 0; p < points; ++p) band.points.push_back({centre(p), value(top[static_cast<std::size_t>(p)])});
      for (int p = points - 1; p >= 0; --p) band.points.push_back({centre(p), value(base[static_cast<std::size_t>(p)])});
      band.fill = static_cast<Colour>(st.fillColour) & 0xFFFFFF;
      band.fillPattern = st.fillPattern;
      band.line = band.fill;
      band.linePattern = 2;
      band.set = s;
      base = top;
    }
  }

  const CChart2D& m_chart;
  const ui::CTextMeasurer& m_measurer;
  CPicture m_picture;
};

}  // namespace

// Nothing is cached: each call lays the chart out afresh from its present properties. A width or
// height below 1 is raised to 1.
CPicture CChart2D::Layout(int width, int height, const ui::CTextMeasurer& measurer) const {
  return CLayout(*this, measurer, std::max(width, 1), std::max(height, 1)).Run();
}

}  // namespace platform::chart
