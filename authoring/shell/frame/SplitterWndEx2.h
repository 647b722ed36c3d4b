// CSplitterWndEx2: a splitter of rows and columns of panes with draggable
// sashes, that can hide one column and show it again at the same place with
// its former width. The design frame shows one of its two right-hand
// columns at a time through it.
#pragma once

#include <wx/window.h>

#include <vector>

namespace duvodi {

class CSplitterWndEx2 : public wxWindow {
 public:
  CSplitterWndEx2(wxWindow* parent, wxWindowID id, int rows, int columns, long style = 0);

  // Puts `pane` (a child of this window) at a place with its ideal size.
  void SetPane(int row, int column, wxWindow* pane, const wxSize& ideal);
  // The pane of a place, by the place it was given (hiding keeps places).
  wxWindow* GetPane(int row, int column) const;
  int GetRowCount() const { return m_rows; }
  int GetColumnCount() const { return m_columns; }
  // Columns shown now.
  int GetShownColumnCount() const { return m_hidden < 0 ? m_columns : m_columns - 1; }

  void HideColumn(int column);
  // Shows the hidden column again; nothing when all are shown.
  void ShowColumn();
  int GetHiddenColumn() const { return m_hidden; }
  bool IsAllShown() const { return m_hidden < 0; }

  // The active pane, by place; -1 when none.
  void SetActivePane(int row, int column);
  int GetActiveRow() const { return m_activeRow; }
  int GetActiveColumn() const { return m_activeColumn; }

  int GetColumnWidth(int column) const { return m_widths.at(static_cast<size_t>(column)); }
  void SetColumnWidth(int column, int width);
  int GetRowHeight(int row) const { return m_heights.at(static_cast<size_t>(row)); }
  void RecalcLayout();

  static constexpr int kSashSize = 6;

 private:
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnChildFocus(wxChildFocusEvent& event);
  std::vector<int> ShownColumns() const;
  // The sash under a point: a column boundary (>= 0) or a row boundary (<= -2); -1 none.
  int SashAt(const wxPoint& point) const;

  int m_rows;
  int m_columns;
  std::vector<std::vector<wxWindow*>> m_panes;  // [row][column]
  std::vector<int> m_widths;
  std::vector<int> m_heights;
  int m_hidden = -1;
  int m_activeRow = -1;
  int m_activeColumn = -1;
  int m_dragSash = -1;
  int m_dragStart = 0;
  int m_dragSize = 0;
};

}  // namespace duvodi
