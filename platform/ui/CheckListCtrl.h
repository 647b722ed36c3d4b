// CCheckListCtrl: a report list with a check box in the first column of
// every row and, where asked, in that column's header; rows that can be
// disabled (greyed, their box left alone); a tooltip per cell; rows
// reordered by dragging where allowed. A click on a box, or Space on the
// focused row, ticks it and tells the parent.
#pragma once

#include <wx/listctrl.h>

#include <map>
#include <utility>
#include <vector>

namespace platform::ui {

// A box was ticked or cleared by the user: GetInt() is the row, -1 for the
// header's box (which sets every enabled row).
wxDECLARE_EVENT(EVT_CHECKLIST_CHECKED, wxCommandEvent);
// A row was dragged elsewhere: GetInt() is its new position, GetExtraLong()
// the old one.
wxDECLARE_EVENT(EVT_CHECKLIST_REORDERED, wxCommandEvent);

class CCheckListCtrl : public wxListView {
 public:
  CCheckListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

  // Column 0 holds the box and, after it, its own text.
  long AppendRow(const std::vector<wxString>& cells, bool checked = false);
  void DeleteAllRows();
  long GetRowCount() const { return GetItemCount(); }

  bool IsChecked(long row) const;
  void SetChecked(long row, bool checked);
  bool IsRowEnabled(long row) const;
  void SetRowEnabled(long row, bool enabled);
  // True when some enabled row is ticked.
  bool AnyEnabledChecked() const;

  void SetCellToolTip(long row, int column, const wxString& text);
  wxString GetCellToolTip(long row, int column) const;

  // The header box of column 0: ticked while every enabled row is.
  void ShowHeaderCheck(bool show);
  bool IsHeaderChecked() const;

  void AllowDragReorder(bool allow) { m_dragReorder = allow; }
  // Whether Space ticks the focused row (on by default); off, only a click does.
  void AllowSpaceToggle(bool allow) { m_spaceToggles = allow; }
  // Moves a row with its state, texts and tooltips.
  void MoveRow(long from, long to);

  // The box's rectangle of a row, in this window's client coordinates.
  wxRect GetCheckRect(long row) const;

 private:
  struct SRow {
    bool checked = false;
    bool enabled = true;
    std::map<int, wxString> tips;
  };

  void MakeImages();
  void ShowRowState(long row);
  void UpdateHeader();
  void Toggle(long row);
  void ToggleHeader();
  void Notify(wxEventType type, int value, long extra = 0);
  // The row and column under a point of the inner window.
  std::pair<long, int> CellAt(const wxPoint& inner) const;

  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnColumnClick(wxListEvent& event);
  void OnBeginDrag(wxListEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  std::vector<SRow> m_rows;
  wxImageList m_images;
  bool m_headerCheck = false;
  bool m_dragReorder = false;
  bool m_spaceToggles = true;
  long m_dragFrom = -1;
  std::pair<long, int> m_tipCell{-1, -1};
};

}  // namespace platform::ui
