/*
 * Paints a vertical bar of coloured bands from the list of row states, with a triangular marker on
 * top, and turns clicks into row numbers. Painting, highlighting and hit testing each compute the
 * geometry afresh from the client size, the header height and the bar height, so they agree after
 * a resize. m_marker is a y position in client pixels, not a row, and -1 means no marker.
 */
#include "campaign/shell/OverviewBar.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "campaign/views/OverviewGeometry.h"

namespace tide {

namespace {

SBarRect ClientRect(const wxWindow& window) {
  const wxSize size = window.GetClientSize();
  return {0, 0, size.x, size.y};
}

wxRect ToWx(const SBarRect& r) { return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The lowest byte is red, then green, then blue: 0xFF8000 gives red 0, green 128, blue 255.
wxColour StateColour(std::uint32_t colour) {
  return wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

}  // namespace

COverviewBar::COverviewBar(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
  // wxAutoBufferedPaintDC requires this style; OnPaint then has to fill the whole background
  // itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  Bind(wxEVT_PAINT, &COverviewBar::OnPaint, this);
  Bind(wxEVT_LEFT_UP, &COverviewBar::OnLeftUp, this);
}

int COverviewBar::AddIndicator(std::uint32_t kind) {
  m_states.push_back(kind);
  return static_cast<int>(m_states.size()) - 1;
}

// An index equal to the count appends, and any other index outside the list is ignored. Like the
// other edits of the list, this does not repaint.
void COverviewBar::InsertIndicator(int index, std::uint32_t kind) {
  if (index >= 0 && index < GetIndicatorCount())
    m_states.insert(m_states.begin() + index, kind);
  else if (index == GetIndicatorCount())
    m_states.push_back(kind);
}

void COverviewBar::RemoveIndicator(int index) {
  if (index >= 0 && index < GetIndicatorCount()) m_states.erase(m_states.begin() + index);
}

void COverviewBar::SetIndicatorKind(int index, std::uint32_t kind) {
  if (index >= 0 && index < GetIndicatorCount()) m_states[static_cast<std::size_t>(index)] = kind;
}

void COverviewBar::SwapIndicators(int a, int b) {
  if (a >= 0 && b >= 0 && a < GetIndicatorCount() && b < GetIndicatorCount())
    std::swap(m_states[static_cast<std::size_t>(a)], m_states[static_cast<std::size_t>(b)]);
}

// An index outside the list answers 0xFFFFFFFF instead of failing.
std::uint32_t COverviewBar::GetIndicatorKind(int index) const {
  return index >= 0 && index < GetIndicatorCount() ? m_states[static_cast<std::size_t>(index)]
                                                   : 0xFFFFFFFF;
}

void COverviewBar::Clear() {
  m_states.clear();
  m_marker = -1;
}

// Clamped to 0, so a window too small for the bar never passes a negative height to the row
// calculations.
int COverviewBar::InnerHeight() const {
  return std::max(
      0, ComputeBarGeometry(ClientRect(*this), m_headerHeight, m_barHeight).inner.Height());
}

void COverviewBar::HighlightIndicator(int index) {
  const int marker = MarkerForRow(m_states, m_headerHeight, InnerHeight(), index, m_marker);
  // -2 means the marker stays as it is, so no repaint is needed; -1 is stored like a position and
  // removes the marker.
  if (marker == -2) return;
  m_marker = marker;
  Refresh();
}

int COverviewBar::HitTestRow(int y) const {
  return HitTestBarRow(m_states, m_headerHeight, InnerHeight(), y);
}

void COverviewBar::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(GetBackgroundColour());
  dc.Clear();
  const SBarGeometry g = ComputeBarGeometry(ClientRect(*this), m_headerHeight, m_barHeight);
  // The theme's border colour, else black.
  wxColour border = wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER);
  if (!border.IsOk()) border = *wxBLACK;
  dc.SetPen(wxPen(border));
  dc.SetBrush(*wxWHITE_BRUSH);
  for (const SBarRect* box : {&g.top, &g.bar, &g.bottom})
    if (!box->IsEmpty()) dc.DrawRectangle(ToWx(*box));
  // Without an inner area there is no room for bands or marker; the boxes are already drawn.
  if (g.inner.IsEmpty()) return;
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (const SBarBand& band : ComputeBands(m_states, g.inner.Height())) {
    // Band offsets count from the top of the inner area, hence the added g.inner.top. A state
    // whose colour is 0xFFFFFFFF is left unpainted, so the white box shows through.
    const std::uint32_t colour = BarStateColour(band.state);
    if (band.height <= 0 || colour == 0xFFFFFFFF) continue;
    dc.SetBrush(wxBrush(StateColour(colour)));
    dc.DrawRectangle(g.inner.left, g.inner.top + band.offset, g.inner.right - g.inner.left,
                     band.height);
  }
  if (m_marker != -1) {
    // The triangle reaches 5 pixels above and below the marker, so near an end it would cover the
    // border without the clipping. A marker at 40 spans 35 to 45 with its tip at x 10.
    dc.SetClippingRegion(ToWx(g.inner));
    dc.SetBrush(*wxBLACK_BRUSH);
    const wxPoint points[] = {{0, m_marker - 5}, {0, m_marker + 5}, {10, m_marker}};
    dc.DrawPolygon(3, points);
    dc.DestroyClippingRegion();
  }
}

void COverviewBar::OnLeftUp(wxMouseEvent& event) {
  const SBarGeometry g = ComputeBarGeometry(ClientRect(*this), m_headerHeight, m_barHeight);
  if (g.inner.Contains(event.GetX(), event.GetY())) {
    // Set before onClick runs, so a handler that calls HighlightIndicator has the last word on
    // where the marker ends up.
    m_marker = event.GetY();
    const int row = HitTestRow(event.GetY());
    if (onClick) onClick(row);
    Refresh();
  } else {
    m_marker = -1;
  }
  // Skipping lets the default handling of the mouse event go on.
  event.Skip();
}

}  // namespace tide
