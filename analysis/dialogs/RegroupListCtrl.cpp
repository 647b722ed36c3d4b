/*
 * Shows groups in a virtual report list and paints the rows itself, so that each caption can have
 * its own font, indent and highlight. The control works on the caller's items through a pointer,
 * which must stay valid while attached. Attach comes first: it sets up columns, images and the
 * starting row order, which Move then passes on with the item depths to find a block's new place.
 * The style setters change the selected items directly and repaint their rows.
 */
#include "analysis/dialogs/RegroupListCtrl.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/dialogs/RegroupRules.h"

namespace zizuzoz {

wxBitmap RegroupImage(bool total) {
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  // Black is the mask colour Attach gives to the image list, so these pixels become transparent.
  // The drawing itself must therefore avoid pure black.
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  if (total) {
    // A folder: the total holds its members.
    dc.SetPen(wxPen(wxColour(128, 96, 0)));
    dc.SetBrush(wxBrush(wxColour(240, 200, 80)));
    dc.DrawRectangle(1, 5, 14, 9);
    dc.DrawRectangle(1, 3, 6, 3);
  } else {
    dc.SetPen(wxPen(wxColour(0, 0, 127)));
    dc.SetBrush(wxBrush(wxColour(120, 160, 240)));
    dc.DrawRectangle(4, 4, 8, 8);
  }
  // The bitmap has to be released from the drawing context before it can be used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

CRegroupListCtrl::CRegroupListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL) {
  // The rows are drawn in a child window of the control, so the paint handler is bound to that
  // child and not to the control.
  RowsWindow()->Bind(wxEVT_PAINT, &CRegroupListCtrl::OnPaintRows, this);
  Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CRegroupListCtrl::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CRegroupListCtrl::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEUP, &CRegroupListCtrl::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEDOWN, &CRegroupListCtrl::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEUP, &CRegroupListCtrl::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CRegroupListCtrl::OnScroll, this);
}

CRegroupListCtrl::~CRegroupListCtrl() = default;

// May be given null, which leaves the list with columns but no rows. Existing columns are removed
// first, so a second call does not add them twice.
void CRegroupListCtrl::Attach(GroupItems* items) {
  m_items = items;
  DeleteAllColumns();
  AppendColumn(wxString::FromUTF8(DlgStr(kStrCaptionColumn)), wxLIST_FORMAT_LEFT, 200);
  AppendColumn(wxString::FromUTF8(DlgStr(kStrCountColumn)), wxLIST_FORMAT_LEFT, 120);
  AppendColumn(wxString::FromUTF8(DlgStr(kStrOrderColumn)), wxLIST_FORMAT_LEFT, 60);
  m_images = std::make_unique<wxImageList>(16, 16, true, 2);
  // The order of these two calls matters: DrawRow uses image 0 for the total and image 1 for the
  // others.
  m_images->Add(RegroupImage(true), *wxBLACK);
  m_images->Add(RegroupImage(false), *wxBLACK);
  // SetImageList does not take ownership, so m_images has to keep the list alive.
  SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
  m_order.clear();
  // Rows start in item order: three items give 0, 1, 2.
  for (std::size_t i = 0; items && i < items->size(); ++i) m_order.push_back(static_cast<int>(i));
  SetItemCount(static_cast<long>(m_order.size()));
  Refresh();
}

// Does no checking of its own. Callers must make sure that items are attached and that the row is
// below RowCount().
CModaliteGroupe& CRegroupListCtrl::ItemAt(int row) const {
  return *(*m_items)[static_cast<std::size_t>(ItemIndex(row))];
}

// Returns the number of selected rows handled, including those whose flag already had the wanted
// value. A result of 0 means nothing was selected.
template <class F>
int CRegroupListCtrl::ForSelected(F f) {
  int count = 0;
  for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
       row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    if (row >= RowCount()) break;
    f(ItemAt(static_cast<int>(row)));
    RefreshItem(row);
    ++count;
  }
  return count;
}

int CRegroupListCtrl::SetBold(bool on) {
  return ForSelected([on](CModaliteGroupe& g) { g.m_bold = on; });
}
int CRegroupListCtrl::SetItalic(bool on) {
  return ForSelected([on](CModaliteGroupe& g) { g.m_italic = on; });
}
int CRegroupListCtrl::SetUnderline(bool on) {
  return ForSelected([on](CModaliteGroupe& g) { g.m_underline = on; });
}
int CRegroupListCtrl::SetShaded(bool on) {
  return ForSelected([on](CModaliteGroupe& g) { g.m_shaded = on; });
}

// The depths follow the order of the items, not of the rows, so they make sense only together with
// m_order.
std::vector<std::int16_t> CRegroupListCtrl::Depths() const {
  std::vector<std::int16_t> depths;
  for (std::size_t i = 0; m_items && i < m_items->size(); ++i) depths.push_back((*m_items)[i]->m_level);
  return depths;
}

bool CRegroupListCtrl::MoveUp() { return Move(true); }
bool CRegroupListCtrl::MoveDown() { return Move(false); }

bool CRegroupListCtrl::Move(bool up) {
  if (!m_items) return false;
  // Only the first selected row is passed on. MoveRegroupBlock returns the block that moved, which
  // may span several rows.
  const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0 || row >= RowCount()) return false;
  const std::vector<std::int16_t> depths = Depths();
  const SRegroupMove move = MoveRegroupBlock({m_order, depths}, static_cast<int>(row), up);
  if (!move.moved) return false;
  const long all = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  // The list keeps its selection by row number, so it would stay on the old rows after a move. It
  // is cleared and set again on the block: first 2 with count 3 selects rows 2, 3 and 4 and puts
  // the focus on row 2.
  for (long r = 0; r < RowCount(); ++r) SetItemState(r, 0, all);
  for (int r = move.first; r < move.first + move.count; ++r)
    SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  SetItemState(move.first, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  // The last row is brought into view before the first, so that a block taller than the window
  // ends up showing its top.
  EnsureVisible(move.first + move.count - 1);
  EnsureVisible(move.first);
  Refresh();
  return true;
}

// Takes the tallest child, which tells the rows apart from the low header window. Without children
// the control itself is returned, so the result is not null.
wxWindow* CRegroupListCtrl::RowsWindow() const {
  wxWindow* rows = nullptr;
  for (wxWindow* child : GetChildren())
    if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
  return rows ? rows : const_cast<CRegroupListCtrl*>(this);
}

wxString CRegroupListCtrl::OnGetItemText(long item, long column) const {
  if (!m_items || item < 0 || item >= RowCount()) return {};
  const CModaliteGroupe& g = ItemAt(static_cast<int>(item));
  if (column == 1) return wxString::Format("%d", static_cast<int>(g.m_count));
  // The order column is the row's position counted from 1, not a stored value. DrawRow paints the
  // same three columns, so a change here is needed there too.
  if (column == 2) return wxString::Format("%d", static_cast<int>(item + 1));
  return wxString::FromUTF8(g.GetCaption());
}

// The row's rectangle in the rows window, the horizontal scroll applied.
wxRect CRegroupListCtrl::RowRect(int row) const {
  wxRect rect;
  if (!const_cast<CRegroupListCtrl*>(this)->GetItemRect(row, rect)) return {};
  wxWindow* rows = RowsWindow();
  // The rectangle comes in the control's coordinates, while painting happens in the rows window.
  // Going through screen coordinates removes the offset between the two.
  const wxPoint at = rows->ScreenToClient(ClientToScreen(rect.GetPosition()));
  int width = 0;
  // The width covers all the columns, 200 + 120 + 60 = 380 at the starting widths, even if the
  // window is narrower.
  for (int c = 0; c < GetColumnCount(); ++c) width += GetColumnWidth(c);
  return wxRect(at.x, at.y, std::max(width, rect.width), rect.height);
}

static wxFont RowFont(const CModaliteGroupe& g) {
  wxFont font(wxFontInfo(wxSize(0, 11)).FaceName("MS Sans Serif"));
  font.SetWeight(g.m_bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  font.SetStyle(g.m_italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
  font.SetUnderlined(g.m_underline);
  return font;
}

// Uses the same font and layout as DrawRow, so the result matches the box that is painted. The two
// must be changed together.
wxRect CRegroupListCtrl::CaptionRect(int row) const {
  if (!m_items || row < 0 || row >= RowCount()) return {};
  const CModaliteGroupe& g = ItemAt(row);
  const wxRect rect = RowRect(row);
  wxClientDC dc(RowsWindow());
  dc.SetFont(RowFont(g));
  const int textWidth = dc.GetTextExtent(wxString::FromUTF8(g.GetCaption())).x;
  const SRegroupRowLayout layout = RegroupRowLayout(g.m_level, textWidth, GetColumnWidth(0));
  return wxRect(rect.x + layout.captionLeft, rect.y, layout.captionRight - layout.captionLeft,
                rect.height);
}

void CRegroupListCtrl::DrawRow(wxDC& dc, int row, const wxRect& rect) const {
  const CModaliteGroupe& g = ItemAt(row);
  dc.SetFont(RowFont(g));
  const wxString caption = wxString::FromUTF8(g.GetCaption());
  const int textWidth = dc.GetTextExtent(caption).x;
  const int first = GetColumnWidth(0);
  const SRegroupRowLayout layout = RegroupRowLayout(g.m_level, textWidth, first);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  // The whole row is cleared first because the highlight below covers only the caption's box.
  dc.DrawRectangle(rect);
  // A code of 0 marks the total. The image is centred by height: a row 20 high leaves 2 pixels
  // above it.
  if (m_images)
    m_images->Draw(g.GetCode() == 0 ? 0 : 1, dc, rect.x + layout.image,
                   rect.y + (rect.height - 16) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
  const wxRect box(rect.x + layout.captionLeft, rect.y, layout.captionRight - layout.captionLeft,
                   rect.height);
  const bool selected = const_cast<CRegroupListCtrl*>(this)->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
  const bool focused = const_cast<CRegroupListCtrl*>(this)->GetItemState(row, wxLIST_STATE_FOCUSED) != 0;
  const wxColour darkBlue(0, 0, 127);
  if (selected) {
    dc.SetPen(wxPen(darkBlue));
    dc.SetBrush(wxBrush(darkBlue));
    dc.DrawRectangle(box);
    dc.SetTextForeground(*wxWHITE);
  } else {
    dc.SetTextForeground(*wxBLACK);
  }
  // Clipping keeps a long caption inside its box and out of the count column.
  dc.SetClippingRegion(box);
  dc.DrawText(caption, box.x + 1, box.y + (box.height - dc.GetCharHeight()) / 2);
  dc.DestroyClippingRegion();
  if (focused && RowsWindow()->HasFocus())
    wxRendererNative::Get().DrawFocusRect(RowsWindow(), dc, box);
  dc.SetTextForeground(*wxBLACK);
  // The count and order columns use the font of a default group, so the item's own style applies
  // to its caption alone.
  dc.SetFont(RowFont(CModaliteGroupe()));
  const int textY = rect.y + (rect.height - dc.GetCharHeight()) / 2;
  const int second = GetColumnWidth(1);
  // Leaves 2 pixels on each side, so a column of 120 gives 116 for the text. The limit of 0 avoids
  // a negative width when the column is narrower than 4.
  const wxRect count(rect.x + first + 2, rect.y, std::max(second - 4, 0), rect.height);
  dc.SetClippingRegion(count);
  dc.DrawText(wxString::Format("%d", static_cast<int>(g.m_count)), count.x, textY);
  dc.DestroyClippingRegion();
  const wxRect order(rect.x + first + second + 2, rect.y, std::max(GetColumnWidth(2) - 4, 0),
                     rect.height);
  dc.SetClippingRegion(order);
  dc.DrawText(wxString::Format("%d", row + 1), order.x, textY);
  dc.DestroyClippingRegion();
}

void CRegroupListCtrl::OnPaintRows(wxPaintEvent&) {
  wxWindow* rows = RowsWindow();
  // The paint context is created even when there is nothing to draw, because a paint event handler
  // must create one for the window to count as repainted.
  wxPaintDC dc(rows);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  if (!m_items) return;
  const wxSize size = rows->GetClientSize();
  for (long row = std::max(0L, GetTopItem()); row < RowCount(); ++row) {
    const wxRect rect = RowRect(static_cast<int>(row));
    // Rows are visited from top to bottom, so the first one below the window ends the loop. A row
    // without a rectangle has height 0 and ends it too.
    if (rect.height <= 0 || rect.y > size.y) break;
    if (rect.GetBottom() < 0) continue;
    DrawRow(dc, static_cast<int>(row), rect);
  }
}

// Scrolled sideways, the rows are drawn again whole: the captions' boxes
// depend on the scroll position.
void CRegroupListCtrl::OnScroll(wxScrollWinEvent& event) {
  event.Skip();
  // The check is put off until the control has handled the scroll, so that GetScrollPos returns
  // the new position.
  if (event.GetOrientation() == wxHORIZONTAL) CallAfter([this] {
      if (GetScrollPos(wxHORIZONTAL) != 0) RowsWindow()->Refresh();
    });
}

}  // namespace zizuzoz
