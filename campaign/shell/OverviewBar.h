// The narrow bar beside a reconciliation grid: one band per run of rows of
// one state, a marker at the current row, a click telling the owner the row
// under it (the arithmetic is campaign/views' OverviewGeometry).
#pragma once

#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tide {

class COverviewBar : public wxWindow {
 public:
  explicit COverviewBar(wxWindow* parent);

  int AddIndicator(std::uint32_t kind);
  void InsertIndicator(int index, std::uint32_t kind);
  void RemoveIndicator(int index);
  void SetIndicatorKind(int index, std::uint32_t kind);
  void SwapIndicators(int a, int b);
  int GetIndicatorCount() const { return static_cast<int>(m_states.size()); }
  std::uint32_t GetIndicatorKind(int index) const;
  void Clear();
  // Moves the marker onto the row's place unless it is already there.
  void HighlightIndicator(int index);
  int HitTestRow(int y) const;
  int InnerHeight() const;

  int m_headerHeight = 0;
  int m_barHeight = -1;
  int m_marker = -1;
  // The owner hears of a click with the row under it (-1 for none).
  std::function<void(int row)> onClick;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftUp(wxMouseEvent& event);

  std::vector<std::uint32_t> m_states;
};

}  // namespace tide
