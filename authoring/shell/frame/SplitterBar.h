// CSplitterBar: a thin bar between two sibling panes of a dialog or docked
// bar; dragging it moves the edge between them. The parent hears message
// 2024 (WM_USER + 1000) after every completed drag.
#pragma once

#include <wx/window.h>

namespace duvodi {

class CSplitterBar : public wxWindow {
 public:
  static constexpr unsigned kMsgDragged = 2024;

  CSplitterBar() = default;
  // `horizontal`: the bar lies between an upper and a lower pane.
  bool Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id, bool horizontal);
  // Places the bar on the first pane's lower (right) edge and lays both out.
  void SetPanes(wxWindow* first, wxWindow* second);
  void LayoutPanes();

  // The drag, as the mouse drives it (parent client coordinates).
  void BeginDrag(const wxPoint& point);
  void DragTo(const wxPoint& point);
  void EndDrag(const wxPoint& point);

  bool IsHorizontal() const { return m_horizontal; }
  bool IsDragging() const { return m_dragging; }
  int GetLowerLimit() const { return m_lowerLimit; }
  int GetUpperLimit() const { return m_upperLimit; }
  void SetLimits(int lower, int upper) {
    m_lowerLimit = lower;
    m_upperLimit = upper;
  }
  // The system's frame thickness the bar takes, and the border it leaves.
  static int Thickness(bool horizontal);
  static int Border(bool horizontal);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);

  wxRect m_startRect;
  wxRect m_trackerRect;
  wxRect m_currentTracker;
  bool m_dragging = false;
  wxWindow* m_first = nullptr;
  wxWindow* m_second = nullptr;
  int m_lowerLimit = 0;
  int m_upperLimit = 0;
  bool m_horizontal = true;
};

}  // namespace duvodi
