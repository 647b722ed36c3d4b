// CRegroupListCtrl: the list of a regrouping's items, totals and their
// members indented by depth, with their count and their position. It draws
// every row itself (the caption in the item's bold, italic and underline)
// and moves a total together with its members. The item array is the
// caller's (not owned); a row shows the item of index ItemIndex(row).
#pragma once

#include <wx/listctrl.h>

#include <memory>
#include <vector>

#include "analysis/variables/Recodages.h"

class wxImageList;
class wxDC;

namespace zizuzoz {

class CRegroupListCtrl : public wxListCtrl {
 public:
  CRegroupListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
  ~CRegroupListCtrl() override;

  // Shows `items`, one row each in array order; the columns "Caption",
  // "Count" and "Order".
  void Attach(GroupItems* items);
  int RowCount() const { return static_cast<int>(m_order.size()); }
  int ItemIndex(int row) const { return m_order[static_cast<std::size_t>(row)]; }
  // The item indexes in row order (the order the pane stores).
  const std::vector<int>& Order() const { return m_order; }
  CModaliteGroupe& ItemAt(int row) const;

  // Set the flag on every selected row's item; the number of rows.
  int SetBold(bool on);
  int SetItalic(bool on);
  int SetUnderline(bool on);
  int SetShaded(bool on);
  // Moves the first selected row's block one sibling up or down; false when
  // nothing was selected or no sibling is that way.
  bool MoveUp();
  bool MoveDown();

  // The caption box of a row, in the rows window's coordinates.
  wxRect CaptionRect(int row) const;
  // The window that holds the rows (below the header).
  wxWindow* RowsWindow() const;

 protected:
  wxString OnGetItemText(long item, long column) const override;
  // The rows draw their own images.
  int OnGetItemImage(long) const override { return -1; }

 private:
  template <class F>
  int ForSelected(F f);
  bool Move(bool up);
  void OnPaintRows(wxPaintEvent& event);
  void OnScroll(wxScrollWinEvent& event);
  void DrawRow(wxDC& dc, int row, const wxRect& rect) const;
  std::vector<std::int16_t> Depths() const;
  wxRect RowRect(int row) const;

  GroupItems* m_items = nullptr;
  std::vector<int> m_order;
  std::unique_ptr<wxImageList> m_images;
};

// The 16 x 16 images of a total (0) and a member (1), on black (the mask).
wxBitmap RegroupImage(bool total);

}  // namespace zizuzoz
