/*
 * Shows lines in a virtual list: the control stores no row contents and asks the OnGetItem methods
 * for text, image and font as it draws. They reach a line through m_rows, which maps a row to an
 * array index, so moving a row only swaps two entries there. Toggles, captions and styles are
 * written straight into the caller's objects, then the row is redrawn. m_rows is built only in
 * SetItems, so call it again whenever the array changes size, and keep the array alive meanwhile.
 */
#include "analysis/dialogs/CalculationCheckList.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>

#include <algorithm>

#include "analysis/study/Ligne.h"

namespace zizuzoz {

wxBitmap CheckImage(bool ticked) {
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  dc.SetPen(*wxGREY_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(2, 2, 12, 12);
  if (ticked) {
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.DrawLine(4, 8, 7, 11);
    dc.DrawLine(7, 11, 12, 4);
  }
  // The bitmap must be released from the drawing context before it is handed out.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

CCalculationCheckList::CCalculationCheckList(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_EDIT_LABELS) {
  Bind(wxEVT_LEFT_DOWN, &CCalculationCheckList::OnLeftDown, this);
  // Where the rows are drawn by a child window, mouse events go to that child and do not propagate
  // to the list, so it needs the handler too.
  for (wxWindow* child : GetChildren())
    child->Bind(wxEVT_LEFT_DOWN, &CCalculationCheckList::OnLeftDown, this);
  Bind(wxEVT_LIST_END_LABEL_EDIT, &CCalculationCheckList::OnEndLabelEdit, this);
}

CCalculationCheckList::~CCalculationCheckList() = default;

void CCalculationCheckList::SetItems(Items* items) {
  m_items = items;
  DeleteAllColumns();
  // At least 60 pixels wide: a client width of 70 would otherwise leave 50.
  AppendColumn("", wxLIST_FORMAT_LEFT, std::max(GetClientSize().x - 20, 60));
  m_images = std::make_unique<wxImageList>(16, 16, true, 2);
  // The order matters: OnGetItemImage returns 0 for ticked and 1 for empty.
  m_images->Add(CheckImage(true), *wxBLACK);
  m_images->Add(CheckImage(false), *wxBLACK);
  // SetImageList does not take ownership, so m_images has to keep the list.
  SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
  m_rows.clear();
  // Row i starts on index i, which drops earlier moves. A null array gives an empty list.
  for (std::size_t i = 0; items && i < items->size(); ++i) m_rows.push_back(static_cast<int>(i));
  SetItemCount(static_cast<long>(m_rows.size()));
  Refresh();
}

// Checks nothing: callers must make sure that m_items is set and the row is in range. With m_rows
// {0, 2, 1}, row 1 is array element 2.
CCalcul& CCalculationCheckList::ItemAt(int row) const {
  return *(*m_items)[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])];
}

bool CCalculationCheckList::MoveRow(int row, int by) {
  const int to = row + by;
  if (row < 0 || row >= RowCount() || to < 0 || to >= RowCount()) return false;
  std::swap(m_rows[static_cast<std::size_t>(row)], m_rows[static_cast<std::size_t>(to)]);
  // Highlight and focus belong to the row number, not to the line, so they are moved along with
  // it.
  SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  SetItemState(to, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  EnsureVisible(to);
  Refresh();
  return true;
}

// Each search starts after the row it is given, so -1 begins at the top and a result of -1 ends
// the loop.
template <class F>
void CCalculationCheckList::ForHighlighted(F f) {
  for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
       row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    f(ItemAt(static_cast<int>(row)));
    RefreshItem(row);
  }
}

void CCalculationCheckList::SetBold(bool v) {
  ForHighlighted([v](CCalcul& c) { c.m_bold = v; });
}
void CCalculationCheckList::SetItalic(bool v) {
  ForHighlighted([v](CCalcul& c) { c.m_italic = v; });
}
void CCalculationCheckList::SetUnderline(bool v) {
  ForHighlighted([v](CCalcul& c) { c.m_underline = v; });
}
void CCalculationCheckList::SetShaded(bool v) {
  ForHighlighted([v](CCalcul& c) { c.m_shaded = v; });
}

void CCalculationCheckList::ToggleRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  CCalcul& c = ItemAt(row);
  c.m_selected = c.m_selected ? 0 : 1;
  RefreshItem(row);
  if (m_changed) m_changed();
}

void CCalculationCheckList::ClickRow(int row, int x) {
  if (x > kCheckWidth) return;
  // Passing true cancels an open caption edit, so its text is dropped before the row toggles.
  if (GetEditControl()) EndEditLabel(true);
  ToggleRow(row);
}

// Takes the tallest child as the window that holds the rows, the first one on a tie, or the list
// itself if it has no children.
wxWindow* CCalculationCheckList::RowsWindow() const {
  wxWindow* rows = nullptr;
  for (wxWindow* child : GetChildren())
    if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
  return rows ? rows : const_cast<CCalculationCheckList*>(this);
}

void CCalculationCheckList::OnLeftDown(wxMouseEvent& event) {
  int flags = 0;
  const wxPoint at = event.GetPosition();
  const long row = HitTest(at, flags);
  // Adds the scroll offset so that the check area moves with the contents: x 5 scrolled by 20 is
  // 25, outside the 16 pixels.
  const int scrolled = at.x + GetScrollPos(wxHORIZONTAL);
  if (row != wxNOT_FOUND && scrolled <= kCheckWidth) {
    ClickRow(static_cast<int>(row), scrolled);
    // Returning without Skip keeps a click on the check from also selecting the row or starting an
    // edit.
    return;
  }
  event.Skip();
}

// An empty caption is refused: the old one stays.
void CCalculationCheckList::OnEndLabelEdit(wxListEvent& event) {
  const long row = event.GetIndex();
  if (event.IsEditCancelled() || !m_items || row < 0 || row >= RowCount()) return;
  const std::string text = event.GetLabel().utf8_string();
  if (text.empty()) {
    event.Veto();
    return;
  }
  // The control keeps no text of its own, so the new caption lasts only if it is stored in the
  // line.
  ItemAt(static_cast<int>(row)).m_caption = text;
  RefreshItem(row);
  if (m_changed) m_changed();
}

wxString CCalculationCheckList::OnGetItemText(long item, long) const {
  if (!m_items || item < 0 || item >= static_cast<long>(m_rows.size())) return {};
  return wxString::FromUTF8(ItemAt(static_cast<int>(item)).m_caption);
}

int CCalculationCheckList::OnGetItemImage(long item) const {
  if (!m_items || item < 0 || item >= static_cast<long>(m_rows.size())) return -1;
  return ItemAt(static_cast<int>(item)).m_selected ? 0 : 1;
}

wxItemAttr* CCalculationCheckList::OnGetItemAttr(long item) const {
  if (!m_items || item < 0 || item >= static_cast<long>(m_rows.size())) return nullptr;
  const CCalcul& c = ItemAt(static_cast<int>(item));
  wxFont font = GetFont();
  font.SetWeight(c.m_bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  font.SetStyle(c.m_italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
  font.SetUnderlined(c.m_underline != 0);
  m_attr.SetFont(font);
  // The control reads the attribute after this returns, so it lives in a member. The next row's
  // call overwrites it, which is why weight, style and underline are set both ways each time.
  return &m_attr;
}

}  // namespace zizuzoz
