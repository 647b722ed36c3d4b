/*
 * Lets the user shift the boundary between the upper and lower windows with the mouse. A press
 * captures the mouse, motion changes nothing, and the release passes the final position to MoveTo,
 * which resizes both groups, re-places the bar and calls onMoved.
 */
#include "campaign/shell/SplitterBar.h"

#include <wx/settings.h>

#include <algorithm>

namespace tide {

CSplitterBar::CSplitterBar(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
  SetCursor(wxCursor(wxCURSOR_SIZENS));
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  Bind(wxEVT_LEFT_DOWN, &CSplitterBar::OnLeftDown, this);
  Bind(wxEVT_MOTION, &CSplitterBar::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &CSplitterBar::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSplitterBar::OnCaptureLost, this);
}

int CSplitterBar::Thickness() {
  const int frame = wxSystemSettings::GetMetric(wxSYS_FRAMESIZE_Y);
  return frame > 0 ? frame : 4;
}

void CSplitterBar::SetPanes(std::vector<wxWindow*> upper, std::vector<wxWindow*> lower) {
  m_upper = std::move(upper);
  m_lower = std::move(lower);
}

void CSplitterBar::PlaceSelf() {
  int bottom = 0;
  // GetBottom is the last row inside the window, hence the + 1: y 0 and height 100 give 99, so the
  // bar starts at 100.
  for (wxWindow* window : m_upper) bottom = std::max(bottom, window->GetRect().GetBottom() + 1);
  SetSize(0, bottom, GetParent()->GetClientSize().x, Thickness());
}

void CSplitterBar::MoveTo(int y) {
  const int pageHeight = GetParent()->GetClientSize().y;
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires. With minimums 50 and 60, thickness 4 and page height 400, y stays within 50 to 336;
  // at height 80 it is always 50.
  y = std::clamp(y, m_minUpper, std::max(m_minUpper, pageHeight - m_minLower - Thickness()));
  for (wxWindow* window : m_upper) {
    wxRect r = window->GetRect();
    window->SetSize(r.x, r.y, r.width, std::max(0, y - r.y));
  }
  for (wxWindow* window : m_lower) {
    wxRect r = window->GetRect();
    const int bottom = r.GetBottom() + 1;
    const int top = y + Thickness();
    window->SetSize(r.x, top, r.width, std::max(0, bottom - top));
  }
  PlaceSelf();
  if (onMoved) onMoved();
}

void CSplitterBar::OnLeftDown(wxMouseEvent&) {
  m_dragging = true;
  CaptureMouse();
}

void CSplitterBar::OnMotion(wxMouseEvent& event) { event.Skip(); }

void CSplitterBar::OnLeftUp(wxMouseEvent& event) {
  if (!m_dragging) return;
  m_dragging = false;
  if (HasCapture()) ReleaseMouse();
  // The event's y is relative to the bar, so the bar's position is added to get parent
  // coordinates.
  MoveTo(GetPosition().y + event.GetY());
}

// The boundary stays put, and a later button release is ignored because m_dragging is false.
void CSplitterBar::OnCaptureLost(wxMouseCaptureLostEvent&) { m_dragging = false; }

}  // namespace tide
