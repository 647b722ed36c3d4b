// The in-place editors the property grid puts over the value cell of its
// current row: a text field (with the icon that toggles an inherited value
// or opens the enlarged editor), a drop-down list, a colour swatch and a
// theme-colour drop-down. Each tells its grid the end of an edit with 1027
// (wParam 0 take the value, 1 abandon), handled before the call returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/vlbox.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "authoring/screens/widgets/EditIcons.h"

class wxTextCtrl;

namespace duvodi {

inline constexpr unsigned WM_PROPERTY_EDIT_END = 1027;
inline constexpr unsigned WM_INPLACE_LIST_CANCEL = 1028;
inline constexpr unsigned WM_INPLACE_LIST_SELECT = 1029;
inline constexpr unsigned WM_INPLACE_LIST_STEP = 1030;
inline constexpr unsigned WM_PROPERTY_ITEM_CHANGED = 1034;
inline constexpr unsigned WM_PROPERTY_REQUEST_CHOICES = 1324;
inline constexpr unsigned WM_PROPERTY_ROW_SELECTED = 1325;

// Icons of the text editor: the enlarged editor, own value, inherited value.
inline constexpr std::int32_t kIconEnlarge = 327, kIconOwnValue = 359, kIconInherited = 360;

// The width of a scroll-bar arrow: every drop-down button's width and the
// height unit of every drop list.
int DropButtonWidth();
// Gives the focus to the grid itself, not to its editor.
void FocusGrid(wxWindow* grid);
// Its height, for the theme drop list's scroll rule.
int DropButtonHeight();

class CInPlaceEditImp : public CEditIcons {
 public:
  CInPlaceEditImp(wxWindow* parent, const wxRect& rect, long textStyle, const std::string& initial);
  // 1 = losing the focus takes the value, 0 = it abandons it.
  int GetEndMode() const { return m_endMode; }
  // What losing the focus does: takes (end mode 1) or abandons the edit.
  void LoseFocus();

 protected:
  virtual void EndEdit() {}
  virtual void CancelEdit() {}
  std::string m_initial;
  int m_endMode = 0;
  bool m_focusEnded = false;

 private:
  void OnKillFocus(wxFocusEvent& event);
};

class CInPlaceEditPropItemString : public CInPlaceEditImp {
 public:
  // Over `cell` shrunk by 1 pixel at top and bottom, id 1; `icon` 0 for none.
  static CInPlaceEditPropItemString* Create(const std::string& initial, wxWindow* grid, const wxRect& cell,
                                            long extraStyle, std::int32_t icon);
  void SetText(const std::string& text);
  std::string GetText() const;
  bool IsToggleMode() const { return m_toggle; }
  bool IsOwnValue() const { return m_own; }
  // Moves it over another cell (shrunk the same way) without repainting.
  void MoveTo(const wxRect& cell);

 protected:
  void EndEdit() override;
  void CancelEdit() override;
  void OnRightIconClicked() override;

 private:
  CInPlaceEditPropItemString(wxWindow* grid, const wxRect& rect, long style, const std::string& initial);
  bool m_toggle = false;
  bool m_own = false;
};

// The open list of a drop-down: a row per choice with its data; a click
// chooses, Enter chooses, Tab and Escape cancel. With swatches each row
// shows its colour beside its text.
class CInPlaceDropList : public wxVListBox {
 public:
  CInPlaceDropList(wxWindow* parent, wxWindow& combo, bool swatches);
  void AddRow(const std::string& text, std::uint32_t data);
  void Clear();
  int GetRowCount() const { return static_cast<int>(m_texts.size()); }
  const std::string& GetRowText(int row) const { return m_texts.at(static_cast<std::size_t>(row)); }
  std::uint32_t GetRowData(int row) const { return m_data.at(static_cast<std::size_t>(row)); }
  // Choosing sends 1029 (row, data) to the combo, cancelling 1028.
  void EndDropDown(bool choose);

 private:
  wxCoord OnMeasureItem(size_t n) const override;
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

  wxWindow& m_combo;
  bool m_swatches;
  std::vector<std::string> m_texts;
  std::vector<std::uint32_t> m_data;
};

class CInPlaceComboBoxImp : public wxWindow {
 public:
  // `withEdit`: the list's combo shows its row in an edit part; the theme
  // combo draws its row's text itself.
  CInPlaceComboBoxImp(wxWindow* grid, const wxRect& cell, bool withEdit = true, bool swatches = false);
  ~CInPlaceComboBoxImp() override;

  void AddRow(const std::string& text, std::uint32_t data) { m_list->AddRow(text, data); }
  int GetRowCount() const { return m_list->GetRowCount(); }
  // -1 when the row is outside the list; else shows it and with `notify`
  // tells the grid to take it.
  int SelectRow(int row, bool notify);
  int GetCurrentRow() const { return m_current; }
  void AdjustDropHeight();
  void MoveTo(const wxRect& cell);
  void ClearRows();
  bool IsDropped() const { return m_list->IsShown(); }
  // The button: opens or closes the list.
  void ToggleDropDown();
  CInPlaceDropList* GetDropList() const { return m_list; }
  wxTextCtrl* GetEditPart() const { return m_edit; }
  std::string GetShownText() const;

 protected:
  void CloseDropDown(bool focusEdit);
  void NotifyGrid();

  wxWeakRef<CInPlaceDropList> m_list;
  wxTextCtrl* m_edit = nullptr;
  int m_current = -1;
  bool m_withEdit;
};

class CInPlaceThemeComboBoxImp : public CInPlaceComboBoxImp {
 public:
  CInPlaceThemeComboBoxImp(wxWindow* grid, const wxRect& cell) : CInPlaceComboBoxImp(grid, cell, false, true) {}
  void AddChoice(const std::string& text, std::uint32_t colour) { AddRow(text, colour); }
};

class CInPlaceColorImp : public wxWindow {
 public:
  CInPlaceColorImp(wxWindow* grid, const wxRect& cell, bool inheritable);
  std::uint32_t GetColour() const { return m_colour; }
  void SetColour(std::uint32_t colour) { m_colour = colour, Refresh(); }
  bool IsInherited() const { return m_inherited; }
  void SetInherited(bool inherited) { m_inherited = inherited, Refresh(); }
  bool IsInheritable() const { return m_inheritable; }
  // Where the state icon is drawn (client coordinates); empty when not inheritable.
  wxRect GetIconRect() const;
  // What a key or a double-click does: the colour dialog.
  void ChooseColour();
  void OnButtonUp(const wxPoint& point);

 private:
  void OnPaint(wxPaintEvent& event);
  std::uint32_t m_colour = 127;
  bool m_inheritable;
  bool m_inherited = false;
  wxBitmap m_inheritedIcon, m_ownIcon;
};

}  // namespace duvodi
