// CListCtrlEx: the tools program's report list for dialogs, a wxListCtrl in
// virtual report mode driven by the list engine (CListBase): columns the
// user hides and shows from the header's menu, sort marks and the tinted
// sort column, label tips over cut-off cells, in-place label editing, check
// boxes that follow the selection. The owner uses logical column numbers.
// CListViewEx: the same list sorting itself by the clicked column, with
// texts and typed values from a derived class.
#pragma once

#include <wx/bitmap.h>
#include <wx/listctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/lists/CompareNatural.h"
#include "tools/lists/ListBase.h"

namespace nuvratools {

class CLabelTipCtrl;
class CLabelEdit;

class CListCtrlEx : public wxListCtrl, private CListWindow {
 public:
  CListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
  ~CListCtrlEx() override;

  CListBase& Base() { return *m_base; }
  const CListBase& Base() const { return *m_base; }

  // Named after the list-control calls, in logical columns.
  long InsertColumn(long column, const wxString& heading, int format = wxLIST_FORMAT_LEFT,
                    int width = -1);
  bool DeleteColumn(int column) { return m_base->DeleteColumn(column); }
  int GetColumnWidth(int column) const { return m_base->GetColumnWidth(column); }
  bool SetColumnWidth(int column, int width) { return m_base->SetColumnWidth(column, width); }
  long InsertItem(long index, const wxString& label);
  bool SetItemText(long item, int column, const wxString& text);
  wxString GetItemText(long item, int column = 0) const;
  bool SetItemData(long item, std::intptr_t data) { return m_base->SetItemData(item, data); }
  std::intptr_t GetItemData(long item) const { return m_base->GetItemData(item); }
  bool DeleteItem(long item);
  bool DeleteAllItems();
  long FindItemByData(long start, std::intptr_t data, bool wrap = false) const {
    return m_base->FindItemByData(start, data, wrap);
  }
  // Sorts the items with the owner's comparison of their data; the
  // selection stays with its items.
  bool SortItems(const CListBase::CompareFunc& compare, std::intptr_t param);
  bool GetCheck(long item) const { return m_base->GetCheck(item); }
  bool SetCheck(long item, bool checked) { return m_base->SetCheck(item, checked); }
  std::uint32_t SetExtendedStyle(std::uint32_t style, std::uint32_t mask = 0);
  long GetSelectedCount() const { return wxListCtrl::GetSelectedItemCount(); }
  // Selects and focuses the items whose data is `data`, and hands their
  // labels to the parent's text callback; returns the number of items.
  long SelectItemByData(std::intptr_t data);

  // The owner's background: a new one gives the sort column a new tint; an
  // invalid colour is none, for a background image to show through. While
  // an image is shown the colour waits for the image to go.
  bool SetBackgroundColour(const wxColour& colour) override;
  // A picture under the rows, at their top-left corner, scrolled with them. Only an owner-drawn
  // list paints one (the generic list draws none of its own): false
  // elsewhere. An empty bitmap removes it; the background colour returns.
  bool SetBkImage(const wxBitmap& image);
  bool HasBkImage() const { return m_base->HasBkImage(); }

  // The label tip shown now (empty text: none), for tests and owners.
  wxString LabelTipText() const;
  CLabelTipCtrl* LabelTip() const { return m_tip; }
  // The window of the rows, below the header: the engine's coordinates
  // are its own.
  wxWindow* Inner() const;
  // A cell (logical column) in the coordinates of Inner().
  wxRect CellRect(long item, int column) const;

 protected:
  // The set-up of a list whose window exists: sort marks, tint, movable
  // label column where the list is owner-drawn, the theme's own look.
  void SetUp();
  virtual void OnColumnClicked(int column) { (void)column; }

  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  bool OnGetItemIsChecked(long item) const override;

  std::unique_ptr<CListBase> m_base;

 private:
  // CListWindow
  bool InsertWindowColumn(int at, const std::string& text, int format, int width) override;
  bool DeleteWindowColumn(int at) override;
  int GetWindowColumnWidth(int at) const override;
  bool SetWindowColumnWidth(int at, int width) override;
  void SetWindowColumnHeader(int at, const std::string& text, int format) override;
  void ShowSortMark(int at, bool ascending) override;
  void SetSelectedColumn(int at) override;
  void SetWindowItemCount(long count) override;
  void RefreshItem(long item) override;
  void RefreshAll() override;
  void SetCheckBoxes(bool on) override;
  int TextWidth(const std::string& text) const override;
  int ScreenDepth() const override;
  SListColour BackgroundColour() const override;
  std::vector<long> SelectedItems() const override;
  long FocusedItem() const override;
  bool WindowCellBounds(long item, int at, SListRect& rect) const override;
  bool ItemBounds(long item, SListRect& rect) const override;
  long ItemAt(int x, int y) const override;
  int StateImageWidth() const override;
  int SmallIconWidth() const override;
  bool IsWindowEnabled() const override { return IsEnabled(); }
  long TopItem() const override { return GetTopItem(); }
  long RowsPerPage() const override { return GetCountPerPage(); }
  bool SetWindowBackgroundColour(const SListColour* colour) override;

  // An owner-drawn list paints its rows itself, from the engine's layout.
  void PaintRows(wxDC& dc);

  void OnHeaderRightClick(wxListEvent& event);
  void OnPaintTint(wxPaintEvent& event);
  void PaintTintStrip(wxDC& dc);
  // The strip below the rows is painted again where the tinted column now
  // is (the list repaints only its rows when a column is sized).
  void RefreshSortStrip();
  void OnColumnClick(wxListEvent& event);
  void OnBeginLabelEdit(wxListEvent& event);
  void OnEndLabelEdit(wxListEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnHeaderDoubleClick(wxMouseEvent& event);
  void OnFocus(wxFocusEvent& event);
  void NotifyChecks(const std::vector<long>& items);
  void OnTipMouse(wxMouseEvent& event);
  void UpdateTip(const wxPoint& inner, bool insideTip);
  void HideTip();
  // After rows change under a still pointer the tips are worked out again,
  // once the changes of this turn are done.
  void RecheckTipLater();

  CLabelTipCtrl* m_tip = nullptr;
  std::unique_ptr<CLabelEdit> m_edit;
  int m_tintedAt = -1;
  wxBitmap m_bkImage;
  int m_dividerSized = -1;
  bool m_dividerPending = false;
  bool m_tipRecheck = false;
};

class CListViewEx : public CListCtrlEx, public CItemTextSource {
 public:
  CListViewEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

  // A column at the end with its text, width, hideable or not; -1 on failure.
  int AddColumn(const wxString& text, int width, bool hideable, int format = wxLIST_FORMAT_LEFT);
  // Sorts by a logical column (-1: the current sort column and direction).
  void SortByColumn(int column, bool descending);
  bool SaveColumnState(std::vector<std::uint8_t>& state) const;
  // An empty state succeeds and changes nothing; a sorted state sorts.
  bool LoadColumnState(const std::vector<std::uint8_t>& state);

  // A derived view supplies texts and typed values; this one supplies none.
  bool GetItemTextAndValue(std::intptr_t itemData, int column, std::string& text,
                           CListValue* value) const override;
  virtual int GetItemImage(std::intptr_t itemData, int unused) const;

 protected:
  void OnColumnClicked(int column) override;
};

}  // namespace nuvratools
