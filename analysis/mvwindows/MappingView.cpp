/*
 * Shows a factorial map of two sets of points, 0 for the lines and 1 for the columns, and prints
 * it or exports it as a picture in an RTF document. Draw lays down the frame and then the points
 * for whichever geometry it is given, which lets the screen and the page share one path. The
 * colours and sizes of the points are computed from the map and kept in the view, so each change
 * of a setting must renew them before the refresh. Mouse movement starts a short timer, and a
 * pointer found at rest when it fires brings up a bubble with the text of that place.
 */
#include "analysis/mvwindows/MappingView.h"
#include "analysis/shell/PopupMenu.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/mvwindows/MvPrinting.h"
#include "analysis/output/RtfFile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Timers.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Red is in the lowest byte, then green, then blue: 0x00C08040 gives red 64, green 128 and blue
// 192. The highest byte is ignored.
wxColour ColourOf(std::uint32_t ref) { return wxColour(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
// Fractions are dropped toward zero: 2.7 gives 2 and -2.7 gives -2.
int T(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

// The size is the full width of the symbol, centred on the point. Polygons use the whole half d
// and the other shapes the exact half r: a size of 9 gives d = 4 and r = 4.5.
void CPresentationMappingLigne::DrawPoint(wxDC& dc, int x, int y, const std::string& label, std::uint32_t colour,
                                          std::int32_t size) const {
  const int d = size / 2;
  const double r = size * 0.5;
  const wxBrush oldBrush = dc.GetBrush();
  const wxPen oldPen = dc.GetPen();
  const wxColour c = ColourOf(colour);
  auto polygon = [&](std::initializer_list<wxPoint> points) {
    dc.SetBrush(wxBrush(c));
    std::vector<wxPoint> p(points);
    dc.DrawPolygon(static_cast<int>(p.size()), p.data());
  };
  switch (m_symbol) {
    case 1:
      dc.SetBrush(wxBrush(c));
      // The width is the difference of the truncated edges, so the shape ends exactly on them:
      // size 9 at x = 100 goes from 95 to 104 and is 9 wide.
      dc.DrawEllipse(T(x - r), T(y - r), T(x + r) - T(x - r), T(y + r) - T(y - r));
      break;
    // An equilateral triangle in a circle of radius d, 0.866 being the sine of 60 degrees. Size 20
    // at (100, 100) gives the corners (100, 90), (91, 105) and (108, 105). The next case is the
    // same triangle pointing down.
    case 2: polygon({{x, y - d}, {T(x - 0.866 * d), T(y + 0.5 * d)}, {T(x + 0.866 * d), T(y + 0.5 * d)}}); break;
    case 3: polygon({{x, y + d}, {T(x - 0.866 * d), T(y - 0.5 * d)}, {T(x + 0.866 * d), T(y - 0.5 * d)}}); break;
    case 4:
      dc.SetBrush(wxBrush(c));
      dc.DrawRectangle(T(x - r), T(y - r), T(x + r) - T(x - r), T(y + r) - T(y - r));
      break;
    case 5: polygon({{x - d, y}, {x, y - d}, {x + d, y}, {x, y + d}}); break;
    case 6:
      // The strokes thicken with the symbol: size 12 gives r = 6 and a pen of 3. The ends go 1
      // further because wxDC leaves out the last point of a line.
      dc.SetPen(wxPen(c, T(r / 3 + 1)));
      dc.DrawLine(T(x - r), T(y - r), T(x + r + 1), T(y + r + 1));
      dc.DrawLine(T(x - r), T(y + r), T(x + r + 1), T(y - r - 1));
      break;
    case 7:
      dc.SetPen(wxPen(c, T(r * 0.25 + 1)));
      // The inside is left unpainted, so whatever was drawn before shows through; the same holds
      // for the hollow square below.
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawEllipse(T(x - r), T(y - r), T(x + r) - T(x - r), T(y + r) - T(y - r));
      break;
    case 8:
      dc.SetPen(wxPen(c, T(r / 3 + 1)));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(T(x - r), T(y - r), T(x + r) - T(x - r), T(y + r) - T(y - r));
      break;
    // Any other symbol number, 0 included, draws no shape, but the label can still follow.
    default: break;
  }
  // The caller's brush and pen are put back before the early return, so they are restored whether
  // or not there is a label.
  dc.SetBrush(oldBrush);
  dc.SetPen(oldPen);
  if (!m_labelVisible) return;
  // The label's top is at the lower edge of the symbol, or at the point itself when there is no
  // symbol.
  const int labelY = m_symbol != 0 ? y + d : y;
  // Centred on x, as the text alignment of the map asks.
  const wxSize extent = dc.GetTextExtent(wxString::FromUTF8(label));
  dc.DrawText(wxString::FromUTF8(label), x - extent.x / 2, labelY);
}

// ---- The bubble ----

CMappingBubble::CMappingBubble(wxWindow* owner) : wxPopupWindow(owner, wxBORDER_NONE) {
  SetName("Bulle");
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_timers = std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) {
    if (id == CMappingView::kBubbleTimer) HideBubble();
  });
  Bind(wxEVT_PAINT, &CMappingBubble::OnPaint, this);
}

// The timer's callback uses this window, so it is stopped before the window goes.
CMappingBubble::~CMappingBubble() { m_timers->KillTimer(CMappingView::kBubbleTimer); }

// The font set here must be the one OnPaint uses, or the text would not fit the window. The 10 and
// 4 added to the text are the insets of 5 and 2 that OnPaint leaves on each side.
wxRect CMappingBubble::TextRect(wxDC& dc, int width) const {
  dc.SetFont(wxFontInfo(wxSize(0, 10)).FaceName("Arial"));
  wxCoord w = 0, h = 0;
  dc.GetMultiLineTextExtent(wxString::FromUTF8(m_text), &w, &h);
  return wxRect(0, 0, std::min<int>(w, std::max(width, w)) + 10, h + 4);
}

// The bubble is centred on a point 10 to the right of the given one and starts 6 below it. Text of
// 60 by 12 at (300, 200) gives a window of 70 by 17 at (275, 206).
void CMappingBubble::ShowAt(const wxPoint& screen, const std::string& text, int width) {
  m_text = text;
  m_width = width > 0 ? width : 100;
  wxClientDC dc(this);
  wxRect r = TextRect(dc, m_width);
  r.Offset(screen.x + 10, screen.y + 5);
  SetSize(r.x - r.width / 2, r.y + 1, r.width, r.height + 1);
  Show();
  Refresh();
  m_timers->SetTimer(CMappingView::kBubbleTimer, 4000);
}

// Can be called when the bubble is already hidden; the timer is stopped in both cases.
void CMappingBubble::HideBubble() {
  if (IsShown()) Hide();
  m_timers->KillTimer(CMappingView::kBubbleTimer);
}

void CMappingBubble::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBrush(wxBrush(wxColour(255, 255, 190)));
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);
  dc.SetFont(wxFontInfo(wxSize(0, 10)).FaceName("Arial"));
  dc.SetTextForeground(*wxBLACK);
  dc.DrawLabel(wxString::FromUTF8(m_text), wxRect(5, 2, size.x - 10, size.y - 4), wxALIGN_CENTRE);
}

// ---- Printing ----

CMappingPrintout::CMappingPrintout(CMappingView& view)
    : wxPrintout(wxString::FromUTF8(view.Map().m_title)), m_view(view), m_geometry(view.Geometry()) {}

// Both the start of printing and the page itself take their size from here, so they agree on the
// fallback too.
void CMappingPrintout::PageSize(int& w, int& h) {
  GetPageSizePixels(&w, &h);
  // A printer that tells no size: an A4 page at 300 dpi.
  if (w <= 0 || h <= 0) w = 2480, h = 3508;
}

void CMappingPrintout::OnBeginPrinting() {
  int w = 0, h = 0;
  PageSize(w, h);
  m_geometry.SetArea(PrintPlotArea(w, h));
}

void CMappingPrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
  *minPage = *maxPage = *from = *to = 1;
}

bool CMappingPrintout::OnPrintPage(int page) {
  if (page != 1) return false;
  int w = 0, h = 0;
  PageSize(w, h);
  // The plot area is set from the size of the page being drawn, so this method does not depend on
  // an earlier call of OnBeginPrinting.
  m_geometry.SetArea(PrintPlotArea(w, h));
  // Device pixels of the page, whether a printer's or the preview's.
  FitThisSizeToPage(wxSize(w, h));
  // After the fitting, one logical unit is one pixel of the page, the unit in which the plot area
  // was computed.
  m_view.Draw(*GetDC(), m_geometry);
  return true;
}

bool CMappingView::Print() {
  // The bubble is a separate popup window, so it is hidden before the printing dialogs can open.
  m_bubble->HideBubble();
  CMappingPrintout printout(*this);
  return MvPrintJob()(this, printout);
}

wxFrame* CMappingView::PrintPreview() {
  m_bubble->HideBubble();
  return OpenPrintPreview(
      this, [this] { return static_cast<wxPrintout*>(new CMappingPrintout(*this)); }, m_map.m_title,
      [weak = wxWeakRef<CMappingView>(this)] {
        if (weak) weak->Print();
      });
}

// ---- The view ----

CMappingView::CMappingView(wxWindow* parent, CMapping& map, SViewServices services)
    : wxScrolledWindow(parent, wxID_ANY), m_map(map), m_services(std::move(services)), m_geometry(map) {
  SetName("CMappingView");
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The zoom must be set before the scroll sizes are read from the geometry on the next line.
  m_geometry.SetZoom(100);
  SetScrollbars(1, 1, m_geometry.ScrollWidth(), m_geometry.ScrollHeight());
  // Painting reads these lists and does not recompute them, so code that changes a colouring or
  // sizing of the map must also renew the list of that set.
  for (int set = 0; set < 2; ++set) {
    m_colours[set] = m_map.ComputeColours(set);
    m_sizes[set] = m_map.ComputeSizes(set);
  }
  // The view is the popup's parent, and wxWidgets destroys child windows with their parent, so
  // nothing here deletes it.
  m_bubble = new CMappingBubble(this);
  m_timers = std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) { OnTimer(id); });
  Bind(wxEVT_PAINT, &CMappingView::OnPaint, this);
  Bind(wxEVT_MOTION, &CMappingView::OnMotion, this);
  Bind(wxEVT_RIGHT_DOWN, &CMappingView::OnRightDown, this);
  // A key or a button hides the bubble.
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { m_bubble->HideBubble(); e.Skip(); });
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN})
    Bind(type, [this](wxMouseEvent& e) { m_bubble->HideBubble(); e.Skip(); });
  BindCommands();
}

CMappingView::~CMappingView() {
  // The hover timer calls back into this view, so it is stopped before the members are destroyed.
  m_timers->KillTimer(kHoverTimer);
  if (m_bubble) m_bubble->HideBubble();
}

void CMappingView::BindCommands() {
  using platform::ui::BindCommand;
  using platform::ui::BindUpdate;
  const std::pair<unsigned, int> zooms[] = {{kZoom50, 50}, {kZoom75, 75}, {kZoom100, 100}, {kZoom200, 200},
                                            {kZoom400, 400}};
  for (const auto& [id, zoom] : zooms) {
    // A structured binding cannot be captured directly by a lambda in C++17, hence the plain copy;
    // the dialog loop further down uses an initialised capture for the same reason.
    const int z = zoom;
    BindCommand(*this, id, [this, z] { SetZoom(z); });
    BindUpdate(*this, id, [this, z](platform::ui::CCmdUI& ui) { ui.SetRadio(m_geometry.Zoom() == z); });
  }
  BindCommand(*this, kBrushLines, [this] { Brush(0); });
  BindCommand(*this, kBrushColumns, [this] { Brush(1); });
  BindCommand(*this, kSizeLines, [this] { Size(0); });
  BindCommand(*this, kSizeColumns, [this] { Size(1); });
  BindCommand(*this, kPresentation, [this] { EditPresentation(); });
  BindCommand(*this, kWordExport, [this] { ExportWord(); });
  BindCommand(*this, kPopupWordExport, [this] { ExportWord(); });
  BindCommand(*this, kPrint, [this] { Print(); });
  BindCommand(*this, kPrintPreview, [this] { PrintPreview(); });
  for (unsigned id : {kPrint, kPrintPreview}) BindUpdate(*this, id, [](platform::ui::CCmdUI& ui) { ui.Enable(); });
  // Brushing, sizing and the presentation open their dialogs, greyed until those exist.
  const std::pair<unsigned, int> dialogs[] = {{kBrushLines, kBrushingDialog},   {kBrushColumns, kBrushingDialog},
                                              {kSizeLines, kSizingDialog},      {kSizeColumns, kSizingDialog},
                                              {kPresentation, kPresentationDialog}};
  for (const auto& [id, dialog] : dialogs)
    BindUpdate(*this, id, [this, d = dialog](platform::ui::CCmdUI& ui) { ui.Enable(DialogBuilt(m_services, d)); });
  // Nothing takes a map to the portfolio yet.
  BindUpdate(*this, kSendToPortfolio, [](platform::ui::CCmdUI& ui) { ui.Enable(false); });
}

void CMappingView::SetZoom(int zoom) {
  m_geometry.SetZoom(zoom);
  // The scroll unit of one pixel set at construction is kept; only the scrolled extent follows the
  // zoom.
  SetVirtualSize(m_geometry.ScrollWidth(), m_geometry.ScrollHeight());
  Refresh();
}

// The dialog edits a copy of the set's colouring. Only OK stores it, and the colours are then
// recomputed before the repaint.
void CMappingView::Brush(int set) {
  CMappingColouring copy = m_map.m_colouring[set];
  SMapSettingRequest request;
  request.colouring = &copy;
  // Colouring by a question is offered for the lines alone, and only when the map allows it.
  request.questionOffered = set == 0 && m_map.CanBrushByQuestion();
  // Qualities and contributions are always offered for the lines, but for the columns only when
  // m_centred is not 1.
  request.qualityOffered = request.contributionsOffered = set == 0 || m_map.m_centred != 1;
  request.axisCount = m_map.m_axisCount;
  if (!m_services.runModal || m_services.runModal(kBrushingDialog, this, &request) != IDOK) return;
  m_map.m_colouring[set] = copy;
  m_colours[set] = m_map.ComputeColours(set);
  Refresh();
}

// Follows the same steps as Brush with the sizing filled in instead of the colouring, and renews
// the sizes, not the colours.
void CMappingView::Size(int set) {
  CMappingSizing copy = m_map.m_sizing[set];
  SMapSettingRequest request;
  request.sizing = &copy;
  request.questionOffered = set == 0 && m_map.CanBrushByQuestion();
  request.qualityOffered = request.contributionsOffered = set == 0 || m_map.m_centred != 1;
  request.axisCount = m_map.m_axisCount;
  if (!m_services.runModal || m_services.runModal(kSizingDialog, this, &request) != IDOK) return;
  m_map.m_sizing[set] = copy;
  m_sizes[set] = m_map.ComputeSizes(set);
  Refresh();
}

void CMappingView::EditPresentation() {
  CPresentationMapping copy = m_map.m_presentation;
  if (!m_services.runModal || m_services.runModal(kPresentationDialog, this, &copy) != IDOK) return;
  m_map.m_presentation = copy;
  // A set without a colouring or sizing rule takes its values from the presentation, so its list
  // is refilled, or the new symbol colour or size would not show. Sets with a rule keep their
  // computed values.
  for (int set = 0; set < 2; ++set) {
    if (m_map.m_colouring[set].m_kind == kMapNone)
      std::fill(m_colours[set].begin(), m_colours[set].end(), m_map.PointStyle(set).m_symbolColour);
    if (m_map.m_sizing[set].m_kind == kMapNone)
      std::fill(m_sizes[set].begin(), m_sizes[set].end(), m_map.PointStyle(set).m_symbolSize);
  }
  Refresh();
}

void CMappingView::DrawFrame(wxDC& dc, const CMapGeometry& geometry) {
  const CPresentationMapping& p = m_map.m_presentation;
  const SPlotArea& a = geometry.Area();
  const wxPen solid(ColourOf(p.m_foregroundColour), 1);
  wxPen dotted(ColourOf(p.m_foregroundColour), 1, wxPENSTYLE_DOT);
  dc.SetBrush(wxBrush(ColourOf(p.m_backgroundColour)));
  // With the frame turned off, the rectangle is still drawn to fill the background, only without
  // an outline.
  dc.SetPen(p.m_showFrame ? solid : *wxTRANSPARENT_PEN);
  dc.DrawRectangle(T(a.left), T(a.top), T(a.right) - T(a.left), T(a.bottom) - T(a.top));
  const int x0 = T(geometry.OriginX()), y0 = T(geometry.OriginY());
  dc.SetPen(solid);
  if (p.m_showAxes) {
    dc.DrawLine(T(a.left), y0, T(a.right), y0);
    dc.DrawLine(x0, T(a.top), x0, T(a.bottom));
  }
  // The font is selected before the graduations because the label spacing below is measured with
  // it.
  std::unique_ptr<wxFont> font = p.m_coordinatesFont.CreateFont(&dc);
  if (font) dc.SetFont(*font);
  dc.SetTextForeground(ColourOf(p.m_coordinatesFont.m_colour));
  // Labels that would run into one another are left out; ticks and grid stay.
  const auto labels = [&](const std::vector<SGraduation>& gs, bool horizontal) {
    std::vector<int> halves;
    for (const SGraduation& g : gs) {
      const wxSize e = dc.GetTextExtent(GraduationText(g.value));
      // Labels along the bottom can collide in width and those down the side in height, so each
      // direction measures its own extent: a label 21 wide counts for 11 on each side of its tick.
      halves.push_back((horizontal ? e.x : e.y) / 2 + 1);
    }
    return SpacedLabels(gs, halves, 2);
  };
  const std::vector<SGraduation> across = geometry.HorizontalGraduations();
  const std::vector<bool> acrossLabels = labels(across, true);
  for (std::size_t i = 0; i < across.size(); ++i) {
    const SGraduation& g = across[i];
    // Ticks point 4 into the plot, and the grid line begins where the tick stops.
    if (p.m_showFrame) dc.DrawLine(g.position, T(a.bottom), g.position, T(a.bottom) - 4);
    if (p.m_showCoordinates && acrossLabels[i]) {
      const wxString text = GraduationText(g.value);
      const wxSize e = dc.GetTextExtent(text);
      dc.DrawText(text, g.position - e.x / 2, T(a.bottom) + 3);
    }
    if (p.m_showGrid) {
      dc.SetPen(dotted);
      dc.DrawLine(g.position, T(a.bottom) - 4, g.position, T(a.top));
      // The solid pen is put back because the next tick is drawn with it.
      dc.SetPen(solid);
    }
  }
  const std::vector<SGraduation> down = geometry.VerticalGraduations();
  const std::vector<bool> downLabels = labels(down, false);
  for (std::size_t i = 0; i < down.size(); ++i) {
    const SGraduation& g = down[i];
    if (p.m_showFrame) dc.DrawLine(T(a.left), g.position, T(a.left) + 4, g.position);
    if (p.m_showCoordinates && downLabels[i]) {
      const wxString text = GraduationText(g.value);
      const wxSize e = dc.GetTextExtent(text);
      // These labels end 3 to the left of the frame and are centred on their tick.
      dc.DrawText(text, T(a.left) - 3 - e.x, g.position - e.y / 2);
    }
    if (p.m_showGrid) {
      dc.SetPen(dotted);
      dc.DrawLine(T(a.left) + 4, g.position, T(a.right), g.position);
      dc.SetPen(solid);
    }
  }
}

// Works in three passes: it measures the labels of both sets, draws all the symbols, then writes
// the labels that found a place. Symbols therefore never cover a label.
void CMappingView::DrawPoints(wxDC& dc, const CMapGeometry& geometry) {
  // Labels of both sets are placed together so that none runs into another;
  // the few columns (categories, variables) go first, as a crowd of lines
  // would leave them out. Every point's symbol is drawn.
  std::vector<SPointLabel> labels;
  std::vector<std::string> texts;
  std::vector<std::pair<int, int>> points;  // set, index of each label
  std::unique_ptr<wxFont> fonts[2];
  for (const int set : {1, 0}) {
    const CPresentationMappingLigne& style = m_map.PointStyle(set);
    fonts[set] = style.m_labelFont.CreateFont(&dc);
    // A set with hidden labels adds nothing to the placement, so it takes no room from the other
    // set; its symbols are still drawn below.
    if (!style.m_labelVisible) continue;
    if (fonts[set]) dc.SetFont(*fonts[set]);
    const auto& sizes = m_sizes[set];
    for (int i = 0; i < m_map.GetPointCount(set); ++i) {
      double px = 0, py = 0;
      geometry.Place(set, i, px, py);
      const std::size_t k = static_cast<std::size_t>(i);
      // A point beyond the end of the computed list falls back to the style's size; the colours
      // below do the same.
      const int size = k < sizes.size() ? sizes[k] : style.m_symbolSize;
      const std::string text = m_map.GetPointLabel(set, i);
      const wxSize extent = dc.GetTextExtent(wxString::FromUTF8(text));
      // The third value is the distance from the point to the symbol's edge, as in DrawPoint: 4
      // for a size of 9, and 0 without a symbol.
      labels.push_back({T(px), T(py), style.m_symbol != 0 ? size / 2 : 0, extent.x, extent.y});
      texts.push_back(text);
      // The three lists grow together, so one index finds a label's measure, its text and its
      // point in the last pass.
      points.emplace_back(set, i);
    }
  }
  const std::vector<SLabelPlace> places = PlacePointLabels(labels);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  for (int set = 0; set < 2; ++set) {
    // The style is copied so that its label can be switched off without touching the map.
    // DrawPoint then draws the symbol alone.
    CPresentationMappingLigne style = m_map.PointStyle(set);
    style.m_labelVisible = false;
    const auto& colours = m_colours[set];
    const auto& sizes = m_sizes[set];
    for (int i = 0; i < m_map.GetPointCount(set); ++i) {
      double px = 0, py = 0;
      geometry.Place(set, i, px, py);
      const std::size_t k = static_cast<std::size_t>(i);
      style.DrawPoint(dc, T(px), T(py), std::string(), k < colours.size() ? colours[k] : style.m_symbolColour,
                      k < sizes.size() ? sizes[k] : style.m_symbolSize);
    }
  }
  for (int set = 0; set < 2; ++set) {
    const CPresentationMappingLigne& style = m_map.PointStyle(set);
    if (fonts[set]) dc.SetFont(*fonts[set]);
    dc.SetTextForeground(ColourOf(style.m_labelFont.m_colour));
    // The places are read with the index of the labels, and the set is tested because each set has
    // its own font and colour.
    for (std::size_t n = 0; n < places.size(); ++n)
      if (points[n].first == set && places[n].shown)
        dc.DrawText(wxString::FromUTF8(texts[n]), places[n].left, places[n].top);
  }
}

void CMappingView::Draw(wxDC& dc, const CMapGeometry& geometry) {
  DrawFrame(dc, geometry);
  DrawPoints(dc, geometry);
}

void CMappingView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DoPrepareDC(dc);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  Draw(dc);
}

// Every movement sets the hover timer again and notes the position that OnTimer will compare.
void CMappingView::OnMotion(wxMouseEvent& event) {
  m_lastMouse = event.GetPosition();
  m_timers->SetTimer(kHoverTimer, 200);
  event.Skip();
}

void CMappingView::OnTimer(unsigned id) {
  if (id != kHoverTimer) return;
  // The actual pointer position is read because a pointer that has left the window sends it no
  // more movements. A difference from the last one noted means it is not at rest here, and the
  // bubble is hidden.
  const wxPoint now = ScreenToClient(wxGetMousePosition());
  m_timers->KillTimer(kHoverTimer);
  if (now != m_lastMouse) {
    m_bubble->HideBubble();
    return;
  }
  int sx = 0, sy = 0;
  GetViewStart(&sx, &sy);
  // The scroll unit is one pixel, so the view start is added directly: a pointer at 120 in a view
  // scrolled by 300 is at 420 on the map.
  const std::string text = m_geometry.HoverText(now.x + sx, now.y + sy);
  if (text.empty()) m_bubble->HideBubble();
  else m_bubble->ShowAt(ClientToScreen(now), text);
}

void CMappingView::OnRightDown(wxMouseEvent& event) {
  m_bubble->HideBubble();
  wxMenu menu;
  if (!platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(), kMapMenu)) return;
  RunPopupMenu(*this, menu, event.GetPosition());
}

// Renders the whole map at the current zoom, including what is scrolled out of sight. An empty
// result means that the encoding failed.
std::string CMappingView::RenderPng() {
  const int w = m_geometry.ScrollWidth(), h = m_geometry.ScrollHeight();
  wxBitmap bitmap(w, h, 24);
  {
    // The memory device must be gone before the bitmap is converted, since a bitmap still selected
    // into a device should not be read; the inner block ends its life in time.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    Draw(dc);
  }
  // Saving as PNG fails without this handler, so it is added if the program has not registered it.
  // wxImage takes ownership of it.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryOutputStream out;
  if (!bitmap.ConvertToImage().SaveFile(out, wxBITMAP_TYPE_PNG)) return {};
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// Returns true only when the document was written and closed without error. A cancelled file
// dialog returns false without a message.
bool CMappingView::ExportWord() {
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "rtf";
  request.filter = Tx(63144);
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
  // The picture is made before the document is opened, so a failed rendering leaves a chosen
  // existing file untouched.
  const std::string png = RenderPng();
  if (png.empty()) return false;
  CRtfFile rtf(paths.front());
  if (SMessage failure; !rtf.Open(&failure)) {
    AfxMessageBox(Tx(failure));
    return false;
  }
  CPoliceAna title, normal;
  title.m_face = normal.m_face = "Times New Roman";
  title.m_size = 12;
  normal.m_size = 10;
  // The paragraphs below refer to these styles by name, and both are defined before the header is
  // written.
  rtf.DefineStyle("Title 1", title);
  rtf.DefineStyle("Normal", normal);
  rtf.WriteHeader(true);
  rtf.BeginParagraph("Title 1");
  rtf.WriteText(m_map.m_title);
  rtf.EndParagraph();
  // An empty paragraph separates the title from the picture.
  rtf.BeginParagraph("Normal");
  rtf.EndParagraph();
  rtf.WritePicture(reinterpret_cast<const unsigned char*>(png.data()), png.size());
  SMessage error;
  // The outcome of the export is decided by Close, whose error is shown to the user.
  if (rtf.Close(&error)) return true;
  AfxMessageBox(Tx(error), MB_OK);
  return false;
}

}  // namespace zizuzoz
