/*
 * Runs a virtual report list whose rows, columns, checks and sort state live in an engine object,
 * m_base, while the toolkit window only shows them. Owner calls go to the engine as UTF-8 text,
 * and the toolkit's questions about text, images and checks are answered from it. Mouse, key,
 * paint and header events are caught on the row and header windows, offered to the engine, and
 * passed on with Skip() when the toolkit should act as well. Column numbers come in two kinds, the
 * window's position and the engine's logical column, and event handlers translate between them. A
 * derived view draws its rows through the engine, takes cell text by item data, and sorts by a
 * signed column number.
 */
#include "tools/lists/ListCtrlEx.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "tools/lists/LabelTipCtrl.h"
#include "tools/lists/ListPaintDC.h"

namespace nuvratools {

namespace {

// Header menu commands: the logical column above this base.
constexpr int kColumnMenuBase = wxID_HIGHEST + 700;

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }
std::string ToUtf8(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

}  // namespace

// wxLC_VIRTUAL is forced on whatever style the caller gives, because the toolkit must ask
// OnGetItemText for each cell rather than keep rows of its own. The engine gets the window before
// anything else is built on it, and CLabelEdit keeps to that same engine.
CListCtrlEx::CListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_REPORT | wxLC_VIRTUAL),
      m_base(std::make_unique<CListBase>()) {
  m_base->AttachWindow(this);
  m_edit = std::make_unique<CLabelEdit>(*m_base);
  m_tip = new CLabelTipCtrl(Inner(), [this](wxMouseEvent& e) { OnTipMouse(e); });
  wxWindow* inner = Inner();
  // Handlers bound here run before the row window's own event table, so in each of them Skip()
  // decides whether the generic list still handles the event.
  inner->Bind(wxEVT_LEFT_DOWN, &CListCtrlEx::OnLeftDown, this);
  // A quick second click arrives as a double click instead of another button-down. Sharing the
  // handler makes it toggle a check box again.
  inner->Bind(wxEVT_LEFT_DCLICK, &CListCtrlEx::OnLeftDown, this);
  inner->Bind(wxEVT_MOTION, &CListCtrlEx::OnMotion, this);
  inner->Bind(wxEVT_LEAVE_WINDOW, &CListCtrlEx::OnLeave, this);
  inner->Bind(wxEVT_KEY_DOWN, &CListCtrlEx::OnKeyDown, this);
  inner->Bind(wxEVT_KEY_UP, &CListCtrlEx::OnKeyUp, this);
  inner->Bind(wxEVT_KILL_FOCUS, &CListCtrlEx::OnKillFocus, this);
  inner->Bind(wxEVT_SET_FOCUS, &CListCtrlEx::OnFocus, this);
  inner->Bind(wxEVT_PAINT, &CListCtrlEx::OnPaintTint, this);
  inner->Bind(wxEVT_MOUSEWHEEL, &CListCtrlEx::OnWheel, this);
  // The header window's class is private too, a wxWindow as the rows' is.
  if (wxWindow* header = reinterpret_cast<wxWindow*>(m_headerWin)) {
    header->Bind(wxEVT_LEFT_DCLICK, &CListCtrlEx::OnHeaderDoubleClick, this);
    // Second step of sizing a column by its divider: OnHeaderDoubleClick stores the column, the
    // button coming up arms the flag, and the next idle event sizes the column once more and
    // clears both fields. With no stored column (-1) the flag stays false and idle does nothing.
    header->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
      e.Skip();
      m_dividerPending = m_dividerSized >= 0;
    });
    header->Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
      e.Skip();
      if (!m_dividerPending) return;
      m_base->OnDividerDoubleClick(m_dividerSized);
      m_dividerPending = false;
      m_dividerSized = -1;
      Refresh();
    });
  }
  Bind(wxEVT_LIST_CACHE_HINT, [this](wxListEvent& e) {
    m_base->OnCacheHint(e.GetCacheFrom(), e.GetCacheTo());
    e.Skip();  // the parent hears of it too
  });
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
    e.Skip();
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
    m_base->OnSysColorChange({window.Red(), window.Green(), window.Blue()});
  });
  Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& e) {
    e.Skip();
    CallAfter([this] { RefreshSortStrip(); });  // once the new width is in
  });
  Bind(wxEVT_LIST_COL_RIGHT_CLICK, &CListCtrlEx::OnHeaderRightClick, this);
  Bind(wxEVT_LIST_COL_CLICK, &CListCtrlEx::OnColumnClick, this);
  Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &CListCtrlEx::OnBeginLabelEdit, this);
  Bind(wxEVT_LIST_END_LABEL_EDIT, &CListCtrlEx::OnEndLabelEdit, this);
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    // The menu id carries the logical column: kColumnMenuBase + 2 gives 2. Ids outside the present
    // column count belong to someone else and are skipped on to them.
    const int column = e.GetId() - kColumnMenuBase;
    if (column >= 0 && column < m_base->GetColumnCount())
      m_base->OnCommand(column, 0);
    else
      e.Skip();
  });
  SetUp();
}

CListCtrlEx::~CListCtrlEx() {
  // The tip's class calls back into this object, so it goes first; the null pointer then makes
  // later HideTip calls do nothing.
  if (m_tip) m_tip->Destroy();
  m_tip = nullptr;
  // m_base is released only after this body has run, so the window is taken from it while this
  // object is still whole.
  m_base->AttachWindow(nullptr);
}

bool CListCtrlEx::SetBackgroundColour(const wxColour& colour) {
  // Until there is an engine, the colour goes straight to the toolkit.
  if (!m_base) return wxListCtrl::SetBackgroundColour(colour);
  // An invalid colour is the toolkit's way to say "default"; the engine is told this with a null
  // pointer.
  if (!colour.IsOk()) return m_base->SetBkColor(nullptr);
  const SListColour c{colour.Red(), colour.Green(), colour.Blue()};
  return m_base->SetBkColor(&c);
}

std::uint32_t CListCtrlEx::SetExtendedStyle(std::uint32_t style, std::uint32_t mask) {
  // The argument order differs: this method takes the style first, the engine takes the mask
  // first. Both are plain integers, so the compiler would not notice a mix-up.
  const std::uint32_t old = m_base->SetExtendedStyle(mask, style);
  // The style change may have turned the hand cursor off while the pointer rests on a row, and no
  // motion event need follow to restore it.
  if (m_base->IsOwnerDrawn() && !m_base->ShowsHandCursor()) Inner()->SetCursor(wxNullCursor);
  return old;
}

bool CListCtrlEx::SetBkImage(const wxBitmap& image) {
  // An image is kept only in owner-drawn mode, since PaintRows is what draws it. Otherwise the
  // null bitmap is stored and the engine hears that there is no image.
  m_bkImage = m_base->IsOwnerDrawn() && image.IsOk() ? image : wxNullBitmap;
  Refresh();
  return m_base->SetBkImage(m_bkImage.IsOk());
}

// The window keeps its own colour under "none": it shows where the image
// does not reach.
bool CListCtrlEx::SetWindowBackgroundColour(const SListColour* colour) {
  // A null colour means "none" and leaves the window's colour untouched.
  if (colour) wxListCtrl::SetBackgroundColour(wxColour(colour->red, colour->green, colour->blue));
  Refresh();
  return true;
}

void CListCtrlEx::SetUp() {
  m_base->ShowSortArrows(true, 0);
  m_base->ColorSortColumn(true, 0);
  m_base->SetLabelColumnMovable(true);
  // The GTK theme's own look stands in for the Explorer style. Its
  // background stays the theme's, not the owner's: a change of the
  // desktop's colours still reaches it.
  m_base->SetExplorerStyle(true);
  // Style and mask are the same bit, so only the label tip is switched on and other style bits
  // keep their value.
  m_base->SetExtendedStyle(kExLabelTip, kExLabelTip);
}

// The generic list's row window (below its header). Its class is private
// to wxWidgets but derives from wxWindow first; mouse and key events of it
// reach this window too, in its coordinates.
wxWindow* CListCtrlEx::Inner() const { return reinterpret_cast<wxWindow*>(m_mainWin); }

// ---- owner calls ---------------------------------------------------------

long CListCtrlEx::InsertColumn(long column, const wxString& heading, int format, int width) {
  SListColumn c;
  c.text = ToUtf8(heading);
  c.format = format;
  c.width = width;
  return m_base->InsertColumn(static_cast<int>(column), c);
}

long CListCtrlEx::InsertItem(long index, const wxString& label) {
  // A new row can push other text under a pointer that does not move, so the tip is checked again
  // after a successful insertion.
  const long item = m_base->InsertItem(index, ToUtf8(label), 0);
  if (item >= 0) RecheckTipLater();
  return item;
}

bool CListCtrlEx::SetItemText(long item, int column, const wxString& text) {
  if (!m_base->SetItemText(item, column, ToUtf8(text))) return false;
  RecheckTipLater();
  return true;
}

wxString CListCtrlEx::GetItemText(long item, int column) const {
  return FromUtf8(m_base->GetItemText(item, column));
}

bool CListCtrlEx::DeleteItem(long item) {
  // The tip goes before the row does, so it never shows the text of a deleted item.
  HideTip();
  return m_base->DeleteItem(item);
}

bool CListCtrlEx::DeleteAllItems() {
  HideTip();
  return m_base->DeleteAllItems();
}

bool CListCtrlEx::SortItems(const CListBase::CompareFunc& compare, std::intptr_t param) {
  if (m_base->IsOwnerData()) return false;  // the owner keeps the rows, and their order
  HideTip();
  // The window keeps its selection by row: it is moved with the items.
  const long count = m_base->GetItemCount();
  // Each item's data is replaced by its row number for the sort and put back afterwards, which
  // also tells rows with equal data apart. With data 70, 50, 60 sorted ascending, the items come
  // out holding 1, 2, 0; row 0 then takes saved[1], which is 50, along with the marks of old row
  // 1.
  std::vector<std::intptr_t> saved(count);
  std::vector<char> selected(count, 0);
  const long focused = FocusedItem();
  for (long i : SelectedItems()) selected[i] = 1;
  for (long i = 0; i < count; ++i) {
    saved[i] = m_base->GetItemData(i);
    m_base->SetItemData(i, i);  // row numbers while the marks are moved
  }
  // The caller's comparison gets the saved values, not the row numbers. It must not read item data
  // back through the list, which holds row numbers until the loop below has passed.
  const bool ok = m_base->SortItems([&](std::intptr_t a, std::intptr_t b,
                                        std::intptr_t p) { return compare(saved[a], saved[b], p); },
                                    param);
  // This runs whatever the sort returned, because the owner's data has to be put back in either
  // case.
  for (long i = 0; i < count; ++i) {
    const auto old = static_cast<long>(m_base->GetItemData(i));
    m_base->SetItemData(i, saved[old]);
    const long state =
        (selected[old] ? wxLIST_STATE_SELECTED : 0) | (old == focused ? wxLIST_STATE_FOCUSED : 0);
    SetItemState(i, state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
  Refresh();
  RecheckTipLater();
  return ok;
}

long CListCtrlEx::SelectItemByData(std::intptr_t data) {
  const long count = m_base->GetItemCount();
  for (long i = 0; i < count; ++i) {
    // There is no early exit: rows with duplicate data are each given the marks, and the others
    // lose theirs.
    if (m_base->GetItemData(i) == data) {
      SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                   wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      m_base->SetItemTextCallback(i, 0);
    } else {
      SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
  }
  // The result is the number of rows, not the row found, and it is the same when nothing matched.
  return count;
}

wxString CListCtrlEx::LabelTipText() const {
  return m_tip && m_tip->IsShown() ? m_tip->Text() : wxString();
}

wxRect CListCtrlEx::CellRect(long item, int column) const {
  SListRect r;
  if (!m_base->GetSubItemBounds(item, column, r)) return {};
  return wxRect(r.left, r.top, r.Width(), r.Height());
}

// ---- the window asks ------------------------------------------------------

wxString CListCtrlEx::OnGetItemText(long item, long column) const {
  // The toolkit asks by window position. Columns can be moved or hidden, so the position is turned
  // into the logical column before any lookup.
  const int logical = m_base->LogicalOfWindow(static_cast<int>(column));
  // A null pointer means there is no stored text to point at; the slower call below then returns
  // the text by value.
  if (const std::string* text = m_base->CellText(item, logical)) return FromUtf8(*text);
  return FromUtf8(m_base->GetItemText(item, logical));
}

int CListCtrlEx::OnGetItemImage(long item) const { return m_base->CellImage(item, 0); }

// The generic list paints no per-cell background: the sort column's strip
// is laid under the rows before they are drawn, over the whole height, as
// the older list controls tinted it.
void CListCtrlEx::OnPaintTint(wxPaintEvent& event) {
  if (m_base->IsOwnerDrawn()) {
    // Without Skip() the generic list does not paint, so everything visible in this mode comes
    // from PaintRows.
    wxPaintDC dc(Inner());
    PaintRows(dc);
    return;
  }
  event.Skip();
  wxPaintDC dc(Inner());
  PaintTintStrip(dc);
}

void CListCtrlEx::PaintTintStrip(wxDC& dc) {
  // A negative index means no tinted column, and one past the end would ask the toolkit for the
  // width of a column it does not have.
  if (m_tintedAt < 0 || m_tintedAt >= wxListCtrl::GetColumnCount()) return;
  int left = 0;
  // The left edge is the sum of the widths before the column, less the horizontal scroll. With
  // widths 100, 80 and 60, column 2 tinted and a scroll of 30, it is 180 - 30 = 150.
  for (int at = 0; at < m_tintedAt; ++at) left += wxListCtrl::GetColumnWidth(at);
  left -= CalcUnscrolledPosition(wxPoint(0, 0)).x;
  SListRect cell;
  const long top = GetTopItem();
  // When a row is present its real cell edge replaces the computed one, so the strip lines up with
  // the cells; the sum still serves an empty list.
  if (top >= 0 && top < GetItemCount() && WindowCellBounds(top, m_tintedAt, cell)) left = cell.left;
  const SListColour tint = m_base->TintColour();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(tint.red, tint.green, tint.blue)));
  dc.DrawRectangle(left, 0, wxListCtrl::GetColumnWidth(m_tintedAt), Inner()->GetClientSize().y);
}

void CListCtrlEx::RefreshSortStrip() {
  if (m_base->TintedWindowColumn() < 0) return;
  const wxSize size = Inner()->GetClientSize();
  int top = 0;
  SListRect last;
  // Only the area below the last row is repainted. In a client area 400 high with the last row
  // ending at 250, that is the lower 150 pixels; when the last row ends beyond the client area,
  // nothing is repainted.
  if (GetItemCount() > 0 && ItemBounds(GetItemCount() - 1, last)) top = std::max(0, last.bottom);
  if (top < size.y) Inner()->RefreshRect(wxRect(0, top, size.x, size.y - top));
}

void CListCtrlEx::PaintRows(wxDC& dc) {
  // The layers go from back to front: colour, picture, sort strip, rows. Each covers the one
  // before, so the order cannot change.
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  // The picture scrolls with the rows, as the window moves what it shows.
  const wxPoint imageAt = -CalcUnscrolledPosition(wxPoint(0, 0));
  if (m_bkImage.IsOk()) dc.DrawBitmap(m_bkImage, imageAt.x, imageAt.y, true);
  PaintTintStrip(dc);
  const long count = GetItemCount();
  // The return comes after the background layers, so an empty list still shows its colour, picture
  // and strip.
  if (count == 0 || wxListCtrl::GetColumnCount() == 0) return;
  SDrawEnv env;
  env.hasFocus = wxWindow::FindFocus() == Inner() || wxWindow::FindFocus() == this;
  env.showSelectionAlways = true;  // the generic list keeps showing its selection
  env.themed = m_base->IsExplorerStyle();
  env.scrollX = CalcUnscrolledPosition(wxPoint(0, 0)).x;
  CListPaintDC painter(dc, *Inner(), GetBackgroundColour(), GetImageList(wxIMAGE_LIST_SMALL),
                       GetImageList(wxIMAGE_LIST_STATE), HasCheckBoxes());
  if (m_bkImage.IsOk()) painter.SetBackgroundImage(&m_bkImage, imageAt);
  const long top = std::max(0L, GetTopItem());
  // The range reaches past the full page to cover a partly visible last row. With top 10, 20 rows
  // a page and 100 rows it ends at 31; with only 25 rows it is cut to 24.
  const long last = std::min(count - 1, top + GetCountPerPage() + 1);
  // The rows are drawn here, not by the generic list: the owner is told
  // which ones, as the generic list would tell it.
  if (top != m_base->CacheHintFrom() || last != m_base->CacheHintTo()) {
    wxListEvent hint(wxEVT_LIST_CACHE_HINT, GetId());
    hint.SetEventObject(this);
    // GetCacheFrom reads m_oldItemIndex and GetCacheTo reads m_itemIndex. The event is processed
    // at once, so the owner can load the rows before they are drawn, and the handler bound in the
    // constructor hands the range to the engine.
    hint.m_oldItemIndex = top;
    hint.m_itemIndex = last;
    GetEventHandler()->ProcessEvent(hint);
  }
  for (long i = top; i <= last; ++i) {
    const long state = GetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    const unsigned bits = ((state & wxLIST_STATE_SELECTED) ? kStateSelected : 0u) |
                          ((state & wxLIST_STATE_FOCUSED) ? kStateFocused : 0u);
    m_base->DrawItem(painter, i, bits, env);
  }
}

bool CListCtrlEx::OnGetItemIsChecked(long item) const { return m_base->GetCheck(item); }

// ---- CListWindow -----------------------------------------------------------

bool CListCtrlEx::InsertWindowColumn(int at, const std::string& text, int format, int width) {
  return wxListCtrl::InsertColumn(at, FromUtf8(text), format, width) >= 0;
}

bool CListCtrlEx::DeleteWindowColumn(int at) { return wxListCtrl::DeleteColumn(at); }

int CListCtrlEx::GetWindowColumnWidth(int at) const { return wxListCtrl::GetColumnWidth(at); }

bool CListCtrlEx::SetWindowColumnWidth(int at, int width) {
  return wxListCtrl::SetColumnWidth(at, width);
}

void CListCtrlEx::SetWindowColumnHeader(int at, const std::string& text, int format) {
  wxListItem item;
  item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
  item.SetText(FromUtf8(text));
  // The format may carry bits beyond the alignment, which the toolkit's enum does not know, so
  // they are masked off.
  item.SetAlign(static_cast<wxListColumnFormat>(format & kFormatAlignMask));
  SetColumn(at, item);
}

void CListCtrlEx::ShowSortMark(int at, bool ascending) {
  if (at < 0)
    RemoveSortIndicator();
  else
    ShowSortIndicator(at, ascending);
}

void CListCtrlEx::SetSelectedColumn(int at) {
  // An unchanged column needs no repaint of the whole window.
  if (m_tintedAt == at) return;
  m_tintedAt = at;
  Refresh();
}

void CListCtrlEx::SetWindowItemCount(long count) { SetItemCount(count); }

void CListCtrlEx::RefreshItem(long item) {
  // Callers may pass an index that is no longer a row, or -1; it is dropped here because the
  // toolkit expects a valid one.
  if (item >= 0 && item < GetItemCount()) wxListCtrl::RefreshItem(item);
}

void CListCtrlEx::RefreshAll() { Refresh(); }

void CListCtrlEx::SetCheckBoxes(bool on) { EnableCheckBoxes(on); }

int CListCtrlEx::TextWidth(const std::string& text) const {
  return Inner()->GetTextExtent(FromUtf8(text)).x;
}

int CListCtrlEx::ScreenDepth() const { return wxDisplayDepth(); }

SListColour CListCtrlEx::BackgroundColour() const {
  const wxColour c = GetBackgroundColour();
  return {c.Red(), c.Green(), c.Blue()};
}

std::vector<long> CListCtrlEx::SelectedItems() const {
  std::vector<long> items;
  for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    items.push_back(i);
  return items;
}

long CListCtrlEx::FocusedItem() const {
  return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
}

// The list control answers rectangles in its own client coordinates, the
// inner window (below the header) takes the mouse: the engine works in the
// inner window's.
bool CListCtrlEx::WindowCellBounds(long item, int at, SListRect& rect) const {
  wxRect r;
  // The range is checked first because the toolkit treats a bad row or column as a programming
  // error, not as a plain failure.
  if (item < 0 || item >= GetItemCount() || at < 0 || at >= GetColumnCount()) return false;
  if (!const_cast<CListCtrlEx*>(this)->GetSubItemRect(item, at, r, wxLIST_RECT_BOUNDS))
    return false;
  // The header sits above the inner window's origin, inside this window's
  // client area: screen coordinates tell the two origins apart.
  const wxPoint offset = Inner()->ClientToScreen(wxPoint(0, 0)) - ClientToScreen(wxPoint(0, 0));
  rect = {r.x - offset.x, r.y - offset.y, r.x - offset.x + r.width, r.y - offset.y + r.height};
  return true;
}

bool CListCtrlEx::ItemBounds(long item, SListRect& rect) const {
  if (GetColumnCount() == 0 || !WindowCellBounds(item, 0, rect)) return false;
  SListRect last;
  // The row and the column count have been checked by the call above, so this one is made without
  // testing its result.
  WindowCellBounds(item, GetColumnCount() - 1, last);
  rect.right = last.right;
  return true;
}

long CListCtrlEx::ItemAt(int x, int y) const {
  int flags = 0;
  const long item = const_cast<CListCtrlEx*>(this)->HitTest(wxPoint(x, y), flags);
  return item == wxNOT_FOUND ? -1 : item;
}

int CListCtrlEx::StateImageWidth() const {
  return HasCheckBoxes() ? wxRendererNative::Get().GetCheckBoxSize(const_cast<CListCtrlEx*>(this)).x
                         : 0;
}

int CListCtrlEx::SmallIconWidth() const {
  wxImageList* images = GetImageList(wxIMAGE_LIST_SMALL);
  int width = 0, height = 0;
  // All images in a list share one size, so the first speaks for the rest. A missing or empty list
  // gives 0, and no space is taken for icons.
  return images && images->GetImageCount() > 0 && images->GetSize(0, width, height) ? width : 0;
}

// ---- events ---------------------------------------------------------------

void CListCtrlEx::OnHeaderRightClick(wxListEvent& event) {
  const std::vector<SColumnMenuEntry> entries = m_base->ColumnMenu();
  // Returning without Skip() means no menu opens when the engine offers no entries.
  if (entries.empty()) return;
  wxMenu menu;
  for (const auto& entry : entries) {
    wxMenuItem* item = menu.AppendCheckItem(kColumnMenuBase + entry.column, FromUtf8(entry.text));
    item->Check(entry.checked);
    item->Enable(!entry.grayed);
  }
  HideTip();
  (void)event;
  // The call returns only once the menu is closed, so a menu on the stack lives long enough. The
  // choice arrives as wxEVT_MENU at the handler bound in the constructor.
  PopupMenu(&menu);
}

void CListCtrlEx::OnColumnClick(wxListEvent& event) {
  HideTip();
  // The event carries the window position and the engine answers with the logical column. It is
  // written back into the event before the hook and the parent see it.
  const int column = m_base->OnColumnClick(event.GetColumn());
  event.m_col = column;
  OnColumnClicked(column);
  event.Skip();  // the parent sees the logical column
}

void CListCtrlEx::OnBeginLabelEdit(wxListEvent& event) {
  HideTip();
  m_base->OnBeginLabelEdit(event.GetIndex());
  // The edit box exists once the event has been answered.
  CallAfter([this] {
    // There is no box if the edit was refused, and then nothing is attached.
    if (wxTextCtrl* box = GetEditControl()) m_edit->Attach(box);
  });
  event.Skip();
}

// The parent is told the text straight away; the text it accepts goes to
// the shadow, where the window reads it.
void CListCtrlEx::OnEndLabelEdit(wxListEvent& event) {
  const bool cancelled = event.IsEditCancelled();
  m_base->OnEndLabelEdit(ToUtf8(event.GetLabel()), cancelled,
                         [&](long item, const std::string* text) {
                           // The new event goes to the parent's handler directly. Sent through
                           // this window it would reach OnEndLabelEdit again. A null text stands
                           // for a cancelled edit, and the parent's veto becomes the false result.
                           wxListEvent told(wxEVT_LIST_END_LABEL_EDIT, GetId());
                           told.SetEventObject(this);
                           // The row is set in both places because GetIndex reads one and GetItem
                           // hands out the other.
                           told.m_itemIndex = item;
                           told.m_item.m_itemId = item;
                           told.m_item.m_text = text ? FromUtf8(*text) : wxString();
                           told.SetEditCanceled(text == nullptr);
                           wxWindow* parent = GetParent();
                           if (!parent) return false;
                           parent->GetEventHandler()->ProcessEvent(told);
                           return told.IsAllowed();
                         });
  event.Veto();  // the shadow holds the text, not the window
  RefreshItem(event.GetIndex());
}

void CListCtrlEx::OnLeftDown(wxMouseEvent& event) {
  HideTip();
  if (m_base->GetExtendedStyle() & kExCheckBoxes) {
    const SListHit hit = m_base->SubItemHitTest(event.GetX(), event.GetY());
    // Only a click on the check box itself is taken here; a click elsewhere in the row falls
    // through to the toolkit for selection.
    if (hit.item >= 0 && hit.flags == kHitOnItemStateIcon) {
      for (long i : m_base->ToggleCheckFromClick(hit.item)) {
        // The event type is read from the state after the toggle, and one click may change several
        // rows, so each gets its own event.
        wxListEvent checked(GetCheck(i) ? wxEVT_LIST_ITEM_CHECKED : wxEVT_LIST_ITEM_UNCHECKED,
                            GetId());
        checked.SetEventObject(this);
        checked.m_itemIndex = i;
        GetEventHandler()->ProcessEvent(checked);
      }
      // The toolkit would take the focus on a click, but it does not see this one.
      SetFocus();
      return;  // the selection stays as it was
    }
  }
  event.Skip();
}

// The owner hears of every box the user set, as from the toolkit's list.
void CListCtrlEx::NotifyChecks(const std::vector<long>& items) {
  for (long i : items) {
    wxListEvent checked(GetCheck(i) ? wxEVT_LIST_ITEM_CHECKED : wxEVT_LIST_ITEM_UNCHECKED, GetId());
    checked.SetEventObject(this);
    checked.m_itemIndex = i;
    GetEventHandler()->ProcessEvent(checked);
  }
}

void CListCtrlEx::OnFocus(wxFocusEvent& event) {
  event.Skip();
  // The first selected item takes the focus mark when the list has none.
  const std::vector<long> selected = SelectedItems();
  if (FocusedItem() < 0 && !selected.empty())
    SetItemState(selected.front(), wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

void CListCtrlEx::OnMotion(wxMouseEvent& event) {
  event.Skip();
  // The tip is a window of its own lying over the cell, so the engine is told when the pointer is
  // on it.
  const bool overTip =
      m_tip && m_tip->IsShown() && m_tip->GetScreenRect().Contains(wxGetMousePosition());
  UpdateTip(event.GetPosition(), overTip);
}

void CListCtrlEx::OnLeave(wxMouseEvent& event) {
  event.Skip();
  // Moving onto the tip makes the row window report a leave. Hiding the tip then would put the
  // pointer back on the cell and show the tip again, over and over.
  if (m_tip && m_tip->IsShown() && m_tip->GetScreenRect().Contains(wxGetMousePosition())) return;
  m_base->OnMouseLeave(false);
  if (m_base->OnHotTrack(SListHit(), false) && m_base->IsOwnerDrawn())
    Inner()->SetCursor(wxNullCursor);
  HideTip();
}

void CListCtrlEx::OnTipMouse(wxMouseEvent& event) {
  if (event.GetEventType() == wxEVT_MOTION) {
    // The position is used as the row window's own, so the tip has to pass its events on already
    // converted.
    UpdateTip(event.GetPosition(), true);
    return;
  }
  if (event.GetEventType() == wxEVT_LEAVE_WINDOW) {
    const wxPoint at = Inner()->ScreenToClient(wxGetMousePosition());
    // Leaving the tip ends the hover only if the pointer is also outside the rows; otherwise the
    // row window's own motion events carry on.
    if (!wxRect(Inner()->GetClientSize()).Contains(at)) {
      m_base->OnMouseLeave(false);
      HideTip();
    }
    return;
  }
  // A click passes through the tip to the cell beneath.
  HideTip();
  Inner()->GetEventHandler()->ProcessEvent(event);
}

void CListCtrlEx::UpdateTip(const wxPoint& inner, bool insideTip) {
  const bool inside = wxRect(Inner()->GetClientSize()).Contains(inner);
  wxWindow* top = wxGetTopLevelParent(this);
  const bool active = wxTheApp->IsActive() || (top && top->IsShown());
  const STipState& tip = m_base->OnMouseMove(inner.x, inner.y, inside, active, insideTip);
  const SListHit hit = m_base->SubItemHitTest(inner.x, inner.y);
  if (m_base->OnHotTrack(hit,
                         hit.item >= 0 && GetItemState(hit.item, wxLIST_STATE_SELECTED) != 0) &&
      m_base->IsOwnerDrawn())
    Inner()->SetCursor(m_base->ShowsHandCursor() ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
  // The info tip a derived list supplies, shown by the toolkit's tooltip.
  if (tip.infoTipChanged) {
    // The toolkit's tooltip is touched only when the text has changed, not on each motion. An
    // empty text removes it.
    if (tip.infoTipText.empty())
      Inner()->UnsetToolTip();
    else
      Inner()->SetToolTip(FromUtf8(tip.infoTipText));
  }
  if (!tip.labelTipActive) {
    HideTip();
    return;
  }
  // The engine gives the rectangle in the row window's coordinates, while the tip is placed on the
  // screen.
  const wxRect cell(Inner()->ClientToScreen(wxPoint(tip.labelRect.left, tip.labelRect.top)),
                    wxSize(tip.labelRect.Width(), tip.labelRect.Height()));
  const wxString text = FromUtf8(tip.labelTipText);
  if (!m_tip->IsShown() || m_tip->Text() != text || m_tip->GetPosition().x != cell.x)
    m_tip->ShowOver(cell, text, tip.labelColumn);
}

void CListCtrlEx::HideTip() {
  if (m_tip && m_tip->IsShown()) m_tip->Hide();
}

void CListCtrlEx::RecheckTipLater() {
  // The flag folds many requests into one: adding 1000 rows in a loop queues a single check, which
  // runs when the event loop is reached again.
  if (m_tipRecheck) return;
  m_tipRecheck = true;
  CallAfter([this] {
    // Cleared before the early return below, or no later change could queue another check.
    m_tipRecheck = false;
    const wxPoint mouse = wxGetMousePosition();
    const wxPoint at = Inner()->ScreenToClient(mouse);
    if (!Inner()->IsShownOnScreen() || !wxRect(Inner()->GetClientSize()).Contains(at)) return;
    UpdateTip(at, m_tip && m_tip->IsShown() && m_tip->GetScreenRect().Contains(mouse));
  });
}

void CListCtrlEx::OnKeyDown(wxKeyEvent& event) {
  HideTip();
  switch (event.GetKeyCode()) {
    case WXK_SPACE: {
      std::vector<long> changed;
      // A space that toggled boxes stops here. When the engine toggles nothing, the key goes on to
      // the toolkit's own handling.
      if (m_base->ToggleCheckFromSpace(&changed)) {
        NotifyChecks(changed);
        return;
      }
      break;
    }
    case WXK_CONTROL:
      m_base->OnCtrlKey(true);
      break;
    case WXK_NUMPAD_ADD:
      if (event.ControlDown() && m_base->OnKeypadPlus()) return;
      break;
    default:
      break;
  }
  event.Skip();
}

void CListCtrlEx::OnKeyUp(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_CONTROL) m_base->OnCtrlKey(false);
  event.Skip();
}

void CListCtrlEx::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  m_base->ResetTip();
  // The first selected item gives up the focus mark with the focus.
  const std::vector<long> selected = SelectedItems();
  // Only the first selected row gives up the mark. With rows 2 and 5 selected, a mark on 2 is
  // taken away and OnFocus later returns it to 2; a mark on 5 stays.
  if (!selected.empty() && GetItemState(selected.front(), wxLIST_STATE_FOCUSED))
    SetItemState(selected.front(), 0, wxLIST_STATE_FOCUSED);
}

// After the rows scroll under a still pointer, the hover (hot item, hand
// cursor, tip) follows what is under it now.
void CListCtrlEx::OnWheel(wxMouseEvent& event) {
  HideTip();
  event.Skip();
  // The toolkit scrolls only after this handler has returned, so a check made now would still find
  // the old row.
  CallAfter([this] {
    const wxPoint at = Inner()->ScreenToClient(wxGetMousePosition());
    if (wxRect(Inner()->GetClientSize()).Contains(at)) UpdateTip(at, false);
  });
}

// A double click on a divider of the header: the header's own sizing
// unless the list sizes a moved label column itself.
void CListCtrlEx::OnHeaderDoubleClick(wxMouseEvent& event) {
  // The header reports a visible position, and the scroll turns it into one along the full width
  // of the columns.
  const int x = event.GetX() + CalcUnscrolledPosition(wxPoint(0, 0)).x;
  int right = 0;
  for (int at = 0; at < wxListCtrl::GetColumnCount(); ++at) {
    right += wxListCtrl::GetColumnWidth(at);
    // A hit is at most 2 pixels from a right edge. With widths 100 and 80, a scroll of 50 and a
    // click at 131, x is 181 and the edge 180, so column 1 is meant.
    if (std::abs(x - right) < 3) {
      if (m_base->OnDividerDoubleClick(at)) {
        // The header ends the drag its first click began when the button
        // comes up, and gives the old width again when idle: the size is
        // given again after that.
        m_dividerSized = at;
        Refresh();
        return;
      }
      break;
    }
  }
  event.Skip();
}

// ---- CListViewEx ------------------------------------------------------------

CListViewEx::CListViewEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style)
    : CListCtrlEx(parent, id, pos, size, style) {
  m_base->SetOwnerDrawn(true);
  m_base->SetLabelColumnMovable(true);
  m_base->SetTextProvider([this](long, int column, std::intptr_t data) {
    std::string text;
    // The null value says that only the text is wanted, so an override must accept it. If the call
    // supplies nothing, the cell is empty.
    GetItemTextAndValue(data, column, text, nullptr);
    return text;
  });
  // A view's rows have one image, in the label's cell.
  m_base->SetImageProvider([this](long, int column, std::intptr_t data) {
    return column == 0 ? GetItemImage(data, column) : -1;
  });
}

int CListViewEx::AddColumn(const wxString& text, int width, bool hideable, int format) {
  // New columns go at the end, so the count before the call is the index asked for.
  const long column = InsertColumn(m_base->GetColumnCount(), text, format, width);
  if (column < 0) return -1;
  m_base->EnableColumnHiding(static_cast<int>(column), hideable);
  return static_cast<int>(column);
}

void CListViewEx::SortByColumn(int column, bool descending) {
  // The sort column is stored as its number plus one, negative for descending, so that column 0
  // can have a direction and 0 can mean unsorted. Column 2 descending is -3, and reading it back
  // gives abs(-3) - 1 = 2.
  int sort = m_base->GetSortColumn();
  if (column < 0) {
    // A negative column asks for the stored sort again; with none stored, the rows keep their
    // order.
    if (sort == 0) return;
    column = std::abs(sort) - 1;
    descending = sort < 0;
  }
  m_base->SetSortColumn(descending ? -(column + 1) : column + 1);
  SortItems(
      [this, descending](std::intptr_t a, std::intptr_t b, std::intptr_t c) {
        const int r = CompareItems(a, b, this, static_cast<int>(c));
        return descending ? -r : r;
      },
      column);
}

bool CListViewEx::SaveColumnState(std::vector<std::uint8_t>& state) const {
  return m_base->GetColumnState(state);
}

bool CListViewEx::LoadColumnState(const std::vector<std::uint8_t>& state) {
  // Columns must be added before their state can be loaded. An empty state is not an error and
  // leaves the columns as they are.
  if (m_base->GetColumnCount() == 0) return false;
  if (state.empty()) return true;
  if (!m_base->RestoreColumnState(state.data(), state.size())) return false;
  // The restored state can name another sort column, so the rows are sorted to match; the
  // direction passed here is replaced by the stored one.
  if (m_base->GetSortColumn() != 0) SortByColumn(-1, false);
  return true;
}

bool CListViewEx::GetItemTextAndValue(std::intptr_t, int, std::string&, CListValue*) const {
  return false;
}

int CListViewEx::GetItemImage(std::intptr_t, int) const { return -1; }

void CListViewEx::OnColumnClicked(int column) {
  // OnColumnClick has given the engine the click before this runs, so the direction is taken from
  // the sign of the engine's sort column.
  if (column >= 0) SortByColumn(column, m_base->GetSortColumn() < 0);
}

}  // namespace nuvratools
