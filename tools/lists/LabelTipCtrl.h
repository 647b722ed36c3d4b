// CLabelTipCtrl: the label tip, a borderless popup laid over a cell whose
// text is cut off, showing the whole text in the list's font. Mouse moves
// over it go on to the list, and a click passes through to the cell.
// CLabelEdit: watches the label-edit box so that Escape marks the edit
// cancelled before the box ends it.
#pragma once

#include <wx/popupwin.h>

#include <functional>

class wxTextCtrl;

namespace nuvratools {

class CListBase;

class CLabelTipCtrl : public wxPopupWindow {
 public:
  // `list` is the window whose cells the tip covers (the list's inner
  // window); mouse events on the tip are handed to it in its coordinates.
  CLabelTipCtrl(wxWindow* list, std::function<void(wxMouseEvent&)> relay);

  // Shows `text` over `cell` (screen coordinates of the cell's label). A
  // sub-item's tip has 3 pixels more left margin than the label column's.
  void ShowOver(const wxRect& cell, const wxString& text, bool labelColumn);
  const wxString& Text() const { return m_text; }
  int VerticalShift() const { return m_shift; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);

  wxWindow* m_list;
  std::function<void(wxMouseEvent&)> m_relay;
  wxString m_text;
  int m_leftMargin = 2;
  int m_shift = 0;
};

class CLabelEdit {
 public:
  explicit CLabelEdit(CListBase& owner) : m_owner(owner) {}
  void Attach(wxTextCtrl* box);

 private:
  CListBase& m_owner;
};

}  // namespace nuvratools
