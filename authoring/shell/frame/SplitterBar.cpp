/*
 * Moves the shared edge of two sibling panes by resizing both around a bar window. Create has to
 * run first, then SetPanes, which fits the bar to the first pane's edge and sets how far it may
 * travel. Mouse events run BeginDrag, DragTo and EndDrag; during the drag only a tracker rectangle
 * changes, and the bar and panes move on release. Bar, pane and limit positions are all in the
 * parent's client coordinates.
 */
#include "authoring/shell/frame/SplitterBar.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "platform/ui/PrivateMessages.h"

namespace duvodi {

int CSplitterBar::Thickness(bool horizontal) {
  // GetMetric returns -1 where the platform lacks the metric; the fallback keeps the bar wide
  // enough to grab.
  const int metric = wxSystemSettings::GetMetric(horizontal ? wxSYS_FRAMESIZE_Y : wxSYS_FRAMESIZE_X);
  return metric > 0 ? metric : 4;
}

int CSplitterBar::Border(bool horizontal) {
  const int metric = wxSystemSettings::GetMetric(horizontal ? wxSYS_BORDER_Y : wxSYS_BORDER_X);
  return metric > 0 ? metric : 1;
}

bool CSplitterBar::Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id, bool horizontal) {
  m_horizontal = horizontal;
  if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), style)) return false;
  // LayoutPanes lets both panes reach under the bar's border, so the bar must lie above its
  // siblings.
  Raise();
  const wxSize client = parent->GetClientSize();
  m_lowerLimit = 0;
  m_upperLimit = horizontal ? client.y : client.x;
  SetCursor(wxCursor(horizontal ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE));
  Bind(wxEVT_PAINT, &CSplitterBar::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CSplitterBar::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CSplitterBar::OnMouse, this);
  Bind(wxEVT_MOTION, &CSplitterBar::OnMouse, this);
  return true;
}

void CSplitterBar::SetPanes(wxWindow* first, wxWindow* second) {
  if (!first || !second) return;
  m_first = first;
  m_second = second;
  const wxRect a = first->GetRect();
  // The bar is centred on the edge: a first pane at y 0 with height 100 and a thickness of 4 give
  // a bar at 98 to 101.
  const int thickness = Thickness(m_horizontal);
  if (m_horizontal)
    SetSize(a.x, a.GetBottom() + 1 - thickness / 2, a.width, thickness);
  else
    SetSize(a.GetRight() + 1 - thickness / 2, a.y, thickness, a.height);
  LayoutPanes();
  const wxRect b = second->GetRect();
  if (m_horizontal)
    SetLimits(a.y, b.GetBottom() + 1);
  else
    SetLimits(a.x, b.GetRight() + 1);
}

// Each pane runs one border under the bar, while its outer edge stays put. With the bar at 98 to
// 101 and a border of 1, the first pane ends at 99 and the second starts at 101.
void CSplitterBar::LayoutPanes() {
  if (!m_first || !m_second) return;
  const wxRect bar = GetRect();
  const int border = Border(m_horizontal);
  wxRect a = m_first->GetRect();
  wxRect b = m_second->GetRect();
  if (m_horizontal) {
    a.height = bar.y + border - a.y;
    const int bottom = b.GetBottom() + 1;
    b.y = bar.GetBottom() + 1 - border;
    b.height = bottom - b.y;
  } else {
    a.width = bar.x + border - a.x;
    const int right = b.GetRight() + 1;
    b.x = bar.GetRight() + 1 - border;
    b.width = right - b.x;
  }
  m_first->SetSize(a);
  m_second->SetSize(b);
  GetParent()->Refresh();
}

void CSplitterBar::BeginDrag(const wxPoint& point) {
  m_dragging = true;
  m_startRect = GetRect();
  DragTo(point);
}

void CSplitterBar::DragTo(const wxPoint& point) {
  if (!m_dragging) return;
  m_trackerRect = m_currentTracker;
  m_currentTracker = m_startRect;
  if (m_horizontal)
    m_currentTracker.y = point.y;
  else
    m_currentTracker.x = point.x;
}

void CSplitterBar::EndDrag(const wxPoint& point) {
  if (!m_dragging) return;
  DragTo(point);
  wxRect rect = GetRect();
  if (m_horizontal) {
    rect.y = std::clamp(point.y, m_lowerLimit, std::max(m_lowerLimit, m_upperLimit));
  } else {
    rect.x = std::max(point.x, m_lowerLimit);
    // With an upper limit of 300 and a bar 4 wide, a release at 299 puts the bar at 296.
    if (rect.GetRight() + 1 > m_upperLimit) rect.x = m_upperLimit - rect.width;
  }
  SetSize(rect);
  m_dragging = false;
  // BeginDrag can be called without a mouse press, so the capture may not be held here.
  if (HasCapture()) ReleaseMouse();
  LayoutPanes();
  // Sent last, so the parent finds the bar and panes already in place.
  platform::ui::SendMessage(GetParent(), kMsgDragged);
}

void CSplitterBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  // A raised outline; the inside is left alone.
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
  dc.DrawLine(0, 0, size.x, 0);
  dc.DrawLine(0, 0, 0, size.y);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
  dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
}

void CSplitterBar::OnMouse(wxMouseEvent& event) {
  // The bar's own coordinates would shift with it; the drag compares points with the parent's.
  const wxPoint inParent = GetParent()->ScreenToClient(ClientToScreen(event.GetPosition()));
  if (event.LeftDown()) {
    CaptureMouse();
    BeginDrag(inParent);
  } else if (event.LeftUp()) {
    EndDrag(inParent);
  } else if (event.Dragging()) {
    DragTo(inParent);
  }
}

}  // namespace duvodi
