// The horizontal bar between two stacked pairs of windows (the
// reconciliation page's grids with their overview bars): dragging it moves
// the boundary, and the owner hears of the move once the drag ends.
#pragma once

#include <wx/window.h>

#include <functional>
#include <vector>

namespace tide {

class CSplitterBar : public wxWindow {
 public:
  explicit CSplitterBar(wxWindow* parent);

  void SetPanes(std::vector<wxWindow*> upper, std::vector<wxWindow*> lower);
  // Header heights kept visible above and below when dragging.
  void SetMinimumHeights(int upper, int lower) {
    m_minUpper = upper;
    m_minLower = lower;
  }
  // Places itself below the upper windows' lower edge, one frame high.
  void PlaceSelf();
  static int Thickness();
  // Moves the boundary to `y` (page coordinates), as a drag ending there.
  void MoveTo(int y);

  std::function<void()> onMoved;

 private:
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  std::vector<wxWindow*> m_upper, m_lower;
  int m_minUpper = 0, m_minLower = 0;
  bool m_dragging = false;
};

}  // namespace tide
