/*
 * Turns a laid-out chart into pixels, print, PNG, SVG or clipboard data. Every route first calls
 * the chart's Layout with a text measurer built on a wx device context, so text is measured by wx
 * even where the result is SVG. DrawPicture then paints the primitives on a context, while
 * RenderChartSvg hands them to WriteSvg. DrawChart and PrintChart differ in how they place the
 * picture, and the clipboard copy joins the PNG and SVG routes.
 */
#include "platform/chart/ChartPainter.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>

#include "platform/chart/ChartSvg.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextMeasurer.h"

namespace platform::chart {

namespace {

// Red sits in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
wxColour Wx(Colour c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Rounds to the nearest pixel, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
wxPoint Pt(const CPoint& p) { return wxPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))); }

std::vector<wxPoint> Pts(const std::vector<CPoint>& points) {
  std::vector<wxPoint> out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back(Pt(p));
  return out;
}

// Patterns 6 to 11 become wx hatches in the fill colour. The percentage fills are painted as one
// solid tint from PatternTint, which also receives every number without a case here.
wxBrush BrushOf(const CPrimitive& p) {
  switch (p.fillPattern) {
    case 1: return *wxTRANSPARENT_BRUSH;
    case 6: return wxBrush(Wx(p.fill), wxBRUSHSTYLE_HORIZONTAL_HATCH);
    case 7: return wxBrush(Wx(p.fill), wxBRUSHSTYLE_VERTICAL_HATCH);
    case 8: return wxBrush(Wx(p.fill), wxBRUSHSTYLE_BDIAGONAL_HATCH);
    case 9: return wxBrush(Wx(p.fill), wxBRUSHSTYLE_FDIAGONAL_HATCH);
    case 10: return wxBrush(Wx(p.fill), wxBRUSHSTYLE_CROSSDIAG_HATCH);
    case 11: return wxBrush(Wx(p.fill), wxBRUSHSTYLE_CROSS_HATCH);
    default: return wxBrush(Wx(PatternTint(p.fill, p.fillPattern)));
  }
}

wxPen PenOf(const CPrimitive& p) {
  if (p.linePattern == 1) return *wxTRANSPARENT_PEN;
  wxPen pen(Wx(p.line), std::max(1, p.lineWidth));
  std::vector<double> dash = DashArray(p.linePattern);
  if (!dash.empty()) {
    // wx keeps the dashes' array by pointer for the pen's life: a static table per pattern.
    static wxDash dashes[8][6];
    // The pattern number picks the row, so it must stay below 8 and have at most six lengths. Pens
    // of one pattern share a row, which works because the lengths depend on the pattern alone.
    wxDash* d = dashes[p.linePattern];
    for (std::size_t i = 0; i < dash.size(); ++i) d[i] = static_cast<wxDash>(dash[i]);
    pen.SetStyle(wxPENSTYLE_USER_DASH);
    pen.SetDashes(static_cast<int>(dash.size()), d);
  }
  return pen;
}

wxFont FontOf(const ui::CTextFont& font) {
  // Converts points to a pixel height at 96 per inch, so 12 points become 16 pixels whatever the
  // resolution of the context.
  wxFontInfo info(wxSize(0, static_cast<int>(std::lround(font.points * 96.0 / 72.0))));
  info.FaceName(wxString::FromUTF8(font.face)).Bold(font.bold).Italic(font.italic).Underlined(font.underline);
  return wxFont(info);
}

void DrawSymbol(wxDC& dc, const CPrimitive& p) {
  CSymbolShape shape = SymbolShape(p.symbol, p.points[0], p.symbolSize);
  // Outline and filling both take the primitive's fill colour; its line colour and pattern play no
  // part for symbols.
  dc.SetPen(wxPen(Wx(p.fill)));
  dc.SetBrush(shape.filled ? wxBrush(Wx(p.fill)) : *wxTRANSPARENT_BRUSH);
  for (const auto& path : shape.paths) {
    auto pts = Pts(path);
    if (shape.closed)
      dc.DrawPolygon(static_cast<int>(pts.size()), pts.data());
    else
      dc.DrawLines(static_cast<int>(pts.size()), pts.data());
  }
}

}  // namespace

// Paints in list order, so later items cover earlier ones. Rect and Line need two points, Symbol
// and Text one.
void DrawPicture(wxDC& dc, const CPicture& picture) {
  for (const auto& p : picture.items) {
    switch (p.kind) {
      case CPrimitive::Rect: {
        dc.SetPen(PenOf(p));
        dc.SetBrush(BrushOf(p));
        wxPoint a = Pt(p.points[0]), b = Pt(p.points[1]);
        // A side that rounds to nothing still gets one pixel, so a bar of height 0.3 stays
        // visible.
        dc.DrawRectangle(a.x, a.y, std::max(1, b.x - a.x), std::max(1, b.y - a.y));
        break;
      }
      case CPrimitive::Polygon: {
        dc.SetPen(PenOf(p));
        dc.SetBrush(BrushOf(p));
        auto pts = Pts(p.points);
        if (pts.size() >= 3) dc.DrawPolygon(static_cast<int>(pts.size()), pts.data());
        break;
      }
      case CPrimitive::Polyline: {
        dc.SetPen(PenOf(p));
        auto pts = Pts(p.points);
        if (pts.size() >= 2) dc.DrawLines(static_cast<int>(pts.size()), pts.data());
        break;
      }
      case CPrimitive::Line:
        dc.SetPen(PenOf(p));
        dc.DrawLine(Pt(p.points[0]), Pt(p.points[1]));
        break;
      case CPrimitive::Symbol: DrawSymbol(dc, p); break;
      case CPrimitive::Text:
        dc.SetFont(FontOf(p.font));
        dc.SetTextForeground(Wx(p.fill));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(wxString::FromUTF8(p.text), Pt(p.points[0]));
        break;
    }
  }
  // The null pen and brush make wx select the last ones out of the context.
  dc.SetPen(wxNullPen);
  dc.SetBrush(wxNullBrush);
}

void DrawChart(wxDC& dc, const CChart2D& chart, int x, int y, int width, int height) {
  ui::CWxTextMeasurer measurer(dc);
  CPicture picture = chart.Layout(width, height, measurer);
  wxPoint origin = dc.GetDeviceOrigin();
  // Device origins are in device pixels, so the logical offset is scaled first: at a user scale of
  // 2, x = 10 moves the origin by 20. The former origin is put back after drawing.
  dc.SetDeviceOrigin(origin.x + dc.LogicalToDeviceXRel(x), origin.y + dc.LogicalToDeviceYRel(y));
  DrawPicture(dc, picture);
  dc.SetDeviceOrigin(origin.x, origin.y);
}

void PrintChart(wxDC& dc, const CChart2D& chart, int width, int height) {
  wxSize page = dc.GetSize();
  CPrintPlacement place = PlaceOnPage(width, height, page.x, page.y);
  if (place.width <= 0) return;
  // One factor serves both directions, keeping the proportions: a 400 wide chart placed 800 wide
  // is drawn at 2. Layout still works in the unscaled size.
  double scale = static_cast<double>(place.width) / width;
  dc.SetUserScale(scale, scale);
  dc.SetDeviceOrigin(place.x, place.y);
  // Created after the scale is set, so texts are measured under the same scale they are drawn
  // with.
  ui::CWxTextMeasurer measurer(dc);
  DrawPicture(dc, chart.Layout(width, height, measurer));
  dc.SetDeviceOrigin(0, 0);
  dc.SetUserScale(1, 1);
}

// On failure the buffer is empty and the message is set if the caller passed a place for it. Sides
// from 1 to 8000 are accepted.
bool RenderChartPng(const CChart2D& chart, std::vector<std::uint8_t>& png, std::string* error, int width, int height) {
  png.clear();
  if (width <= 0 || height <= 0 || width > 8000 || height > 8000) {
    if (error) *error = "The chart picture's size is out of range.";
    return false;
  }
  wxBitmap bitmap(width, height, 24);
  {
    // The inner block ends the memory context, which releases the bitmap before it is converted to
    // an image.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    DrawChart(dc, chart, 0, 0, width, height);
  }
  // Registers the PNG handler once, on first need; wxImage then owns it.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryOutputStream out;
  if (!bitmap.ConvertToImage().SaveFile(out, wxBITMAP_TYPE_PNG)) {
    if (error) *error = "The chart picture could not be written as PNG.";
    return false;
  }
  png.resize(out.GetSize());
  out.CopyTo(png.data(), png.size());
  return true;
}

std::string RenderChartSvg(const CChart2D& chart, int width, int height) {
  // The one-pixel bitmap only gives the measurer a context to work on; nothing is drawn on it.
  wxBitmap bitmap(1, 1, 24);
  wxMemoryDC dc(bitmap);
  ui::CWxTextMeasurer measurer(dc);
  return WriteSvg(chart.Layout(width, height, measurer));
}

bool CopyChartToClipboard(const CChart2D& chart, int width, int height, std::string* error) {
  std::vector<ui::CClipboardItem> items(2);
  items[0].format = ui::RegisterClipboardFormat("image/png");
  // Runs before the SVG is made, so a size out of range or a failed PNG ends the copy before
  // SetClipboardData is called.
  if (!RenderChartPng(chart, items[0].bytes, error, width, height)) return false;
  items[1].format = ui::RegisterClipboardFormat("image/svg+xml");
  std::string svg = RenderChartSvg(chart, width, height);
  items[1].bytes.assign(svg.begin(), svg.end());
  return ui::SetClipboardData(items, error);
}

}  // namespace platform::chart
