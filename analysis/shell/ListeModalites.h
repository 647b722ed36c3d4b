// CListeModalites: the response check list: one row per analysis response
// with its caption, count and order; a click in the row's first 15 pixels
// ticks or unticks the response and tells the parent (message 1124).
#pragma once

#include <wx/listctrl.h>

#include <memory>
#include <vector>

class wxImageList;

namespace zizuzoz {

class CModaliteAna;

class CListeModalites : public wxListCtrl {
 public:
  static constexpr unsigned kMessageChanged = 1024 + 100;
  using Responses = std::vector<std::unique_ptr<CModaliteAna>>;

  CListeModalites(wxWindow* parent, wxWindowID id);
  ~CListeModalites() override;

  // Keeps the array (not owned) and shows one row per response in array order.
  void Init(Responses* responses);
  // Moves a row; `to` counts before the row is taken out.
  void MoveItem(int from, int to);
  void SetUnderlineOfSelected(bool on);
  // The response index a row shows.
  int GetResponseIndex(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
  // The response index of every row, top to bottom; a new order of them.
  const std::vector<int>& Rows() const { return m_rows; }
  void SetRows(std::vector<int> rows);
  // The window that shows the rows and gets their clicks.
  wxWindow* RowsWindow() const;
  // What a click at `x` pixels into `row` does (the mouse handler calls it).
  void ClickRow(int row, int x);

 protected:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  wxItemAttr* OnGetItemAttr(long item) const override;

 private:
  void OnLeftDown(wxMouseEvent& event);
  void OnEndLabelEdit(wxListEvent& event);
  CModaliteAna& ResponseOf(long row) const;

  Responses* m_responses = nullptr;  // not owned
  std::vector<int> m_rows;           // item data: the response index of each row
  std::unique_ptr<wxImageList> m_images;
  mutable wxItemAttr m_attr;
};

}  // namespace zizuzoz
