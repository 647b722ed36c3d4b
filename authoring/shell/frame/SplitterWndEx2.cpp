/*
 * Lays out a grid of panes separated by draggable sashes, and can hide one column at a time. The
 * stored column widths and row heights are the shared state: SetPane, SetColumnWidth and sash
 * drags write them, then RecalcLayout turns them into pane rectangles. SashAt reads the same sizes
 * to find the sash under the pointer. The active pane follows keyboard focus and moves on when its
 * column is hidden.
 */
#include "authoring/shell/frame/SplitterWndEx2.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace duvodi {

namespace {
// Limits sash drags only; SetPane and SetColumnWidth accept smaller sizes.
constexpr int kMinPane = 10;
}

// The grid has at least one row and one column, whatever is passed. The vectors are sized from
// m_rows and m_columns, so those two members must be declared before them.
CSplitterWndEx2::CSplitterWndEx2(wxWindow* parent, wxWindowID id, int rows, int columns, long style)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, style | wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE),
      m_rows(std::max(rows, 1)),
      m_columns(std::max(columns, 1)),
      m_panes(static_cast<size_t>(m_rows), std::vector<wxWindow*>(static_cast<size_t>(m_columns), nullptr)),
      m_widths(static_cast<size_t>(m_columns), 100),
      m_heights(static_cast<size_t>(m_rows), 100) {
  Bind(wxEVT_SIZE, &CSplitterWndEx2::OnSize, this);
  Bind(wxEVT_PAINT, &CSplitterWndEx2::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CSplitterWndEx2::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CSplitterWndEx2::OnMouse, this);
  Bind(wxEVT_MOTION, &CSplitterWndEx2::OnMouse, this);
  Bind(wxEVT_CHILD_FOCUS, &CSplitterWndEx2::OnChildFocus, this);
}

// An index outside the grid throws std::out_of_range, unlike GetPane, which returns null. An ideal
// size of zero or less keeps the stored one, initially 100. The first pane set becomes the active
// one.
void CSplitterWndEx2::SetPane(int row, int column, wxWindow* pane, const wxSize& ideal) {
  m_panes.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = pane;
  if (ideal.x > 0) m_widths.at(static_cast<size_t>(column)) = ideal.x;
  if (ideal.y > 0) m_heights.at(static_cast<size_t>(row)) = ideal.y;
  if (m_activeRow < 0) SetActivePane(row, column);
  RecalcLayout();
}

wxWindow* CSplitterWndEx2::GetPane(int row, int column) const {
  if (row < 0 || row >= m_rows || column < 0 || column >= m_columns) return nullptr;
  return m_panes[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void CSplitterWndEx2::SetActivePane(int row, int column) {
  m_activeRow = row;
  m_activeColumn = column;
}

void CSplitterWndEx2::SetColumnWidth(int column, int width) {
  m_widths.at(static_cast<size_t>(column)) = std::max(width, 0);
  RecalcLayout();
}

std::vector<int> CSplitterWndEx2::ShownColumns() const {
  std::vector<int> shown;
  for (int c = 0; c < m_columns; ++c)
    if (c != m_hidden) shown.push_back(c);
  return shown;
}

// Does nothing while another column is hidden or when the grid has a single column, so at least
// one column stays visible.
void CSplitterWndEx2::HideColumn(int column) {
  if (column < 0 || column >= m_columns || m_hidden >= 0 || m_columns < 2) return;
  m_hidden = column;
  // Keeps the width the column has now, for ShowColumn.
  if (wxWindow* pane = GetPane(0, column); pane && pane->GetSize().x > 0)
    m_widths[static_cast<size_t>(column)] = pane->GetSize().x;
  if (m_activeColumn == column) {
    // The next column in the same row takes over; past the last, column 0.
    const int next = column + 1 < m_columns ? column + 1 : 0;
    SetActivePane(m_activeRow, next);
    if (wxWindow* pane = GetPane(m_activeRow, next)) pane->SetFocus();
  }
  for (int r = 0; r < m_rows; ++r)
    if (wxWindow* pane = GetPane(r, column)) pane->Hide();
  RecalcLayout();
}

void CSplitterWndEx2::ShowColumn() {
  if (m_hidden < 0) return;
  const int column = m_hidden;
  // Cleared before RecalcLayout, which leaves out the column m_hidden names.
  m_hidden = -1;
  for (int r = 0; r < m_rows; ++r)
    if (wxWindow* pane = GetPane(r, column)) pane->Show();
  RecalcLayout();
}

// Stored sizes are only read here, so a column squeezed by a small window regains its width when
// the window grows. With a client width of 80 and a stored width of 100, the first of two columns
// gets 80 and the last gets 0.
void CSplitterWndEx2::RecalcLayout() {
  const wxSize client = GetClientSize();
  const std::vector<int> shown = ShownColumns();
  int x = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const int c = shown[i];
    const bool last = i + 1 == shown.size();
    // The last column takes what is left, as a framework splitter does.
    const int width = last ? std::max(client.x - x, 0) : std::min(m_widths[static_cast<size_t>(c)], std::max(client.x - x, 0));
    int y = 0;
    for (int r = 0; r < m_rows; ++r) {
      const bool lastRow = r + 1 == m_rows;
      const int height = lastRow ? std::max(client.y - y, 0) : std::min(m_heights[static_cast<size_t>(r)], std::max(client.y - y, 0));
      if (wxWindow* pane = GetPane(r, c)) pane->SetSize(x, y, width, height);
      y += height + kSashSize;
    }
    x += width + kSashSize;
  }
  Refresh();
}

// Returns the column left of a vertical sash, -1 for no sash, or -2 - r for the sash below row r:
// row 0 gives -2, row 1 gives -3. The same formula turns the code back into a row. Columns are
// tested first, so they win where sashes cross.
int CSplitterWndEx2::SashAt(const wxPoint& point) const {
  const std::vector<int> shown = ShownColumns();
  int x = 0;
  for (size_t i = 0; i + 1 < shown.size(); ++i) {
    x += m_widths[static_cast<size_t>(shown[i])];
    if (point.x >= x && point.x < x + kSashSize) return shown[i];
    x += kSashSize;
  }
  int y = 0;
  for (int r = 0; r + 1 < m_rows; ++r) {
    y += m_heights[static_cast<size_t>(r)];
    if (point.y >= y && point.y < y + kSashSize) return -2 - r;
    y += kSashSize;
  }
  return -1;
}

void CSplitterWndEx2::OnSize(wxSizeEvent&) { RecalcLayout(); }

void CSplitterWndEx2::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Sashes have no drawing of their own; they are the background showing between panes.
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
}

void CSplitterWndEx2::OnMouse(wxMouseEvent& event) {
  const wxPoint point = event.GetPosition();
  if (event.LeftDown()) {
    m_dragSash = SashAt(point);
    if (m_dragSash == -1) return;
    m_dragStart = m_dragSash >= 0 ? point.x : point.y;
    m_dragSize = m_dragSash >= 0 ? m_widths[static_cast<size_t>(m_dragSash)]
                                 : m_heights[static_cast<size_t>(-2 - m_dragSash)];
    CaptureMouse();
    return;
  }
  if (event.Dragging() && m_dragSash != -1) {
    const int delta = (m_dragSash >= 0 ? point.x : point.y) - m_dragStart;
    // Measured from the size at the press, not the last move, so clamping leaves no drift: a 100
    // wide column dragged 95 left stops at 10, and returns to 100 when the pointer does.
    const int size = std::max(m_dragSize + delta, kMinPane);
    if (m_dragSash >= 0)
      m_widths[static_cast<size_t>(m_dragSash)] = size;
    else
      m_heights[static_cast<size_t>(-2 - m_dragSash)] = size;
    RecalcLayout();
    return;
  }
  if (event.LeftUp() && m_dragSash != -1) {
    m_dragSash = -1;
    if (HasCapture()) ReleaseMouse();
    return;
  }
  const int sash = SashAt(point);
  SetCursor(sash == -1 ? wxNullCursor : wxCursor(sash >= 0 ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
}

void CSplitterWndEx2::OnChildFocus(wxChildFocusEvent& event) {
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_columns; ++c) {
      wxWindow* pane = GetPane(r, c);
      // Focus usually lands on a control deep inside a pane, so the parents are climbed until one
      // is a pane of the grid.
      for (wxWindow* w = event.GetWindow(); pane && w; w = w->GetParent())
        if (w == pane) {
          SetActivePane(r, c);
          event.Skip();
          return;
        }
    }
  event.Skip();
}

}  // namespace duvodi
