/*
 * Turns a laid-out picture into the text of an SVG document. WriteSvg goes through the items
 * twice: first to define the hatches they use, once per pattern and colour, then to write the
 * items in list order, which in SVG is also the paint order. The helpers return ready attribute
 * text that WriteItem joins to each shape. Nothing is kept between calls; a fill finds its hatch
 * through an id built from pattern and colour alone.
 */
#include "platform/chart/ChartSvg.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <utility>

namespace platform::chart {

namespace {

// Red is the lowest byte of a Colour, so 0x123456 gives "#563412". The buffer holds exactly '#',
// six digits and the terminating zero.
std::string Hex(Colour c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

std::string Escape(const std::string& text) {
  std::string out;
  // The bytes are taken as unsigned so that those of a UTF-8 sequence (0x80 and up) pass through;
  // as negative chars they would count as control characters and become spaces.
  for (unsigned char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters are not allowed in XML 1.0.
        if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
          out += ' ';
        else
          out += static_cast<char>(ch);
    }
  }
  return out;
}

// Both the definition and the reference take the id from here, so they cannot drift apart. Hatch 6
// in colour 0x0000FF gives "f6-ff0000".
std::string PatternId(std::int32_t pattern, Colour colour) { return "f" + std::to_string(pattern) + "-" + Hex(colour).substr(1); }

// This range has to match the cases of WritePattern: a number accepted here without a case there
// would give an empty tile.
bool IsHatch(std::int32_t pattern) { return pattern >= 6 && pattern <= 11; }

void WritePattern(std::ostream& out, std::int32_t pattern, Colour colour) {
  std::string c = Hex(colour);
  // With userSpaceOnUse the tile is 8 picture units for every shape, so the hatch keeps its
  // spacing whatever the size of the shape it fills.
  out << "<pattern id=\"" << PatternId(pattern, colour) << "\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">";
  auto line = [&](int x1, int y1, int x2, int y2) {
    out << "<line x1=\"" << x1 << "\" y1=\"" << y1 << "\" x2=\"" << x2 << "\" y2=\"" << y2 << "\" stroke=\"" << c << "\"/>";
  };
  switch (pattern) {
    case 6: line(0, 4, 8, 4); break;
    case 7: line(4, 0, 4, 8); break;
    case 8: line(0, 8, 8, 0); break;
    case 9: line(0, 0, 8, 8); break;
    case 10: line(0, 8, 8, 0); line(0, 0, 8, 8); break;
    case 11: line(0, 4, 8, 4); line(4, 0, 4, 8); break;
    default: break;
  }
  out << "</pattern>";
}

std::string FillOf(const CPrimitive& p) {
  if (p.fillPattern == 1) return "none";
  if (IsHatch(p.fillPattern)) return "url(#" + PatternId(p.fillPattern, p.fill) + ")";
  // The remaining patterns become one solid colour, the fill as tinted by PatternTint.
  return Hex(PatternTint(p.fill, p.fillPattern));
}

// The result starts with a space because callers append it straight after a closing quote.
std::string StrokeOf(const CPrimitive& p) {
  if (p.linePattern == 1) return " stroke=\"none\"";
  std::ostringstream out;
  out << " stroke=\"" << Hex(p.line) << "\" stroke-width=\"" << p.lineWidth << "\"";
  auto dash = DashArray(p.linePattern);
  if (!dash.empty()) {
    out << " stroke-dasharray=\"";
    for (std::size_t i = 0; i < dash.size(); ++i) out << (i ? " " : "") << dash[i] * p.lineWidth;
    out << "\"";
  }
  return out.str();
}

std::string Points(const std::vector<CPoint>& points) {
  std::ostringstream out;
  for (std::size_t i = 0; i < points.size(); ++i) out << (i ? " " : "") << points[i].x << "," << points[i].y;
  return out.str();
}

std::string DataAttributes(const CPrimitive& p) {
  std::ostringstream out;
  out << " class=\"" << Escape(p.role) << "\"";
  if (p.set >= 0) out << " data-set=\"" << p.set << "\"";
  if (p.point >= 0) out << " data-point=\"" << p.point << "\"";
  // A value belongs to one cell, so it is written only when both set and point are known; a
  // negative index means there is none.
  if (p.set >= 0 && p.point >= 0) out << " data-value=\"" << p.value << "\"";
  return out.str();
}

// The caller must supply the points each kind reads: two for Rect, Line and Text, one for Symbol.
void WriteItem(std::ostream& out, const CPrimitive& p) {
  std::string data = DataAttributes(p);
  switch (p.kind) {
    // The points are opposite corners, the smaller coordinates first: (10,20) and (40,60) give
    // width 30 and height 40.
    case CPrimitive::Rect:
      out << "<rect" << data << " x=\"" << p.points[0].x << "\" y=\"" << p.points[0].y << "\" width=\""
          << p.points[1].x - p.points[0].x << "\" height=\"" << p.points[1].y - p.points[0].y << "\" fill=\"" << FillOf(p)
          << "\"" << StrokeOf(p) << "/>\n";
      break;
    case CPrimitive::Polygon:
      out << "<polygon" << data << " points=\"" << Points(p.points) << "\" fill=\"" << FillOf(p) << "\"" << StrokeOf(p) << "/>\n";
      break;
    case CPrimitive::Polyline:
      out << "<polyline" << data << " points=\"" << Points(p.points) << "\" fill=\"none\"" << StrokeOf(p) << "/>\n";
      break;
    case CPrimitive::Line:
      out << "<line" << data << " x1=\"" << p.points[0].x << "\" y1=\"" << p.points[0].y << "\" x2=\"" << p.points[1].x
          << "\" y2=\"" << p.points[1].y << "\"" << StrokeOf(p) << "/>\n";
      break;
    case CPrimitive::Symbol: {
      CSymbolShape shape = SymbolShape(p.symbol, p.points[0], p.symbolSize);
      // A symbol may consist of several paths; the group lets them share one set of data
      // attributes and the exact position.
      out << "<g" << data << " data-x=\"" << p.points[0].x << "\" data-y=\"" << p.points[0].y << "\">";
      std::string colour = Hex(p.fill);
      for (const auto& path : shape.paths) {
        out << (shape.closed ? "<polygon" : "<polyline") << " points=\"" << Points(path) << "\" fill=\""
            << (shape.filled ? colour : std::string("none")) << "\" stroke=\"" << colour << "\"/>";
      }
      out << "</g>\n";
      break;
    }
    case CPrimitive::Text:
      // SVG places text by its baseline, so y comes from the second point while x comes from the
      // first.
      out << "<text" << data << " x=\"" << p.points[0].x << "\" y=\"" << p.points[1].y << "\" font-family=\""
          << Escape(p.font.face) << "\" font-size=\"" << p.font.points << "pt\"" << (p.font.bold ? " font-weight=\"bold\"" : "")
          << (p.font.italic ? " font-style=\"italic\"" : "") << " fill=\"" << Hex(p.fill) << "\">" << Escape(p.text)
          << "</text>\n";
      break;
  }
}

}  // namespace

std::string WriteSvg(const CPicture& picture) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << picture.width << "\" height=\"" << picture.height
      << "\" viewBox=\"0 0 " << picture.width << " " << picture.height << "\">\n<defs>";
  // Holds the hatches already defined; without it two items with the same hatch would repeat an
  // id, which XML forbids.
  std::set<std::pair<std::int32_t, Colour>> patterns;
  for (const auto& p : picture.items)
    if (p.fillPattern != 1 && IsHatch(p.fillPattern) && patterns.insert({p.fillPattern, p.fill}).second) WritePattern(out, p.fillPattern, p.fill);
  out << "</defs>\n";
  for (const auto& p : picture.items) WriteItem(out, p);
  out << "</svg>\n";
  return out.str();
}

}  // namespace platform::chart
