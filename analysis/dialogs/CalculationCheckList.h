// CCalculationCheckList: the list of a calculation pane: one row per line of
// the caller's array (not owned), a check image that shows and toggles its
// selected flag, the caption in the line's bold, italic and underline. Rows
// may be reordered without moving the array.
#pragma once

#include <wx/listctrl.h>

#include <functional>
#include <memory>
#include <vector>

class wxImageList;

namespace zizuzoz {

class CCalcul;

class CCalculationCheckList : public wxListCtrl {
 public:
  using Items = std::vector<std::unique_ptr<CCalcul>>;
  static constexpr int kCheckWidth = 16;

  CCalculationCheckList(wxWindow* parent, wxWindowID id);
  ~CCalculationCheckList() override;

  void SetItems(Items* items);
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  // The array index a row shows.
  int IndexAt(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
  CCalcul& ItemAt(int row) const;
  // Moves a row one place; false at the end it goes to.
  bool MoveRow(int row, int by);
  // Styles of every highlighted row.
  void SetBold(bool value);
  void SetItalic(bool value);
  void SetUnderline(bool value);
  void SetShaded(bool value);
  // A click `x` pixels into a row: the check toggles.
  void ClickRow(int row, int x);
  void ToggleRow(int row);
  wxWindow* RowsWindow() const;
  // Called after a row's flags change (the pane shows them).
  std::function<void()> m_changed;

 protected:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  wxItemAttr* OnGetItemAttr(long item) const override;

 private:
  template <class F>
  void ForHighlighted(F f);
  void OnLeftDown(wxMouseEvent& event);
  void OnEndLabelEdit(wxListEvent& event);

  Items* m_items = nullptr;
  std::vector<int> m_rows;
  std::unique_ptr<wxImageList> m_images;
  mutable wxItemAttr m_attr;
};

// A 16 x 16 check image, ticked or empty, on black (the mask colour).
wxBitmap CheckImage(bool ticked);

}  // namespace zizuzoz
