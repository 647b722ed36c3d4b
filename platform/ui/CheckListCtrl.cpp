/*
 * A report-mode list whose rows carry a tick, an enabled flag and cell tooltips, with an optional
 * tick in the header and rows that can be dragged to a new place. The state lives in m_rows, which
 * must match the list's own items index by index, and the images are drawn from it. Clicks, the
 * space bar and drags end in Toggle, ToggleHeader or MoveRow, which change the state before an
 * event goes out. The public setters change the same state without an event.
 */
#include "platform/ui/CheckListCtrl.h"

#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace platform::ui {

wxDEFINE_EVENT(EVT_CHECKLIST_CHECKED, wxCommandEvent);
wxDEFINE_EVENT(EVT_CHECKLIST_REORDERED, wxCommandEvent);

namespace {

// Image list order: unticked, ticked, and both greyed.
enum { kImgOff, kImgOn, kImgOffDisabled, kImgOnDisabled };
constexpr int kBoxSize = 16;

int ImageOf(bool checked, bool enabled) {
  return enabled ? (checked ? kImgOn : kImgOff) : (checked ? kImgOnDisabled : kImgOffDisabled);
}

}  // namespace

// The caller's list type is masked out and report mode put in, since the columns, cell rectangles
// and header tick depend on it.
CCheckListCtrl::CCheckListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxListView(parent, id, pos, size, (style & ~wxLC_MASK_TYPE) | wxLC_REPORT),
      m_images(kBoxSize, kBoxSize, true, 4) {
  MakeImages();
  // SetImageList leaves ownership with the caller, so the images are a member and not a local.
  SetImageList(&m_images, wxIMAGE_LIST_SMALL);
  // The generic list takes its mouse and keys in an inner window.
  wxWindow* inner = GetMainWindowOfCompositeControl();
  inner->Bind(wxEVT_LEFT_DOWN, &CCheckListCtrl::OnLeftDown, this);
  // The second press of a quick pair comes as a double click; handled like a press, it toggles
  // again and no tick is lost.
  inner->Bind(wxEVT_LEFT_DCLICK, &CCheckListCtrl::OnLeftDown, this);
  inner->Bind(wxEVT_LEFT_UP, &CCheckListCtrl::OnLeftUp, this);
  inner->Bind(wxEVT_MOTION, &CCheckListCtrl::OnMotion, this);
  inner->Bind(wxEVT_KEY_DOWN, &CCheckListCtrl::OnKeyDown, this);
  inner->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CCheckListCtrl::OnCaptureLost, this);
  Bind(wxEVT_LIST_COL_CLICK, &CCheckListCtrl::OnColumnClick, this);
  Bind(wxEVT_LIST_BEGIN_DRAG, &CCheckListCtrl::OnBeginDrag, this);
}

// Draws the boxes with the platform's renderer. The loop must add them in the order of the enum,
// as ImageOf uses its values as indexes into the list.
void CCheckListCtrl::MakeImages() {
  wxRendererNative& renderer = wxRendererNative::Get();
  for (int image = kImgOff; image <= kImgOnDisabled; ++image) {
    wxBitmap bitmap(kBoxSize, kBoxSize);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
      dc.Clear();
      int flags = 0;
      if (image == kImgOn || image == kImgOnDisabled) flags |= wxCONTROL_CHECKED;
      if (image >= kImgOffDisabled) flags |= wxCONTROL_DISABLED;
      renderer.DrawCheckBox(this, dc, wxRect(1, 1, kBoxSize - 2, kBoxSize - 2), flags);
    }
    // The memory DC has ended with the block above, which frees the bitmap from it before the
    // image list takes it.
    m_images.Add(bitmap);
  }
}

long CCheckListCtrl::AppendRow(const std::vector<wxString>& cells, bool checked) {
  const long row =
      InsertItem(GetItemCount(), cells.empty() ? wxString() : cells[0], ImageOf(checked, true));
  for (std::size_t column = 1; column < cells.size(); ++column)
    SetItem(row, static_cast<int>(column), cells[column]);
  SRow state;
  state.checked = checked;
  // Put at the index the list returned, so that state and item stay in step.
  m_rows.insert(m_rows.begin() + row, state);
  UpdateHeader();
  return row;
}

void CCheckListCtrl::DeleteAllRows() {
  DeleteAllItems();
  m_rows.clear();
  m_tipCell = {-1, -1};
  UpdateHeader();
}

bool CCheckListCtrl::IsChecked(long row) const {
  return row >= 0 && row < static_cast<long>(m_rows.size()) && m_rows[row].checked;
}

void CCheckListCtrl::SetChecked(long row, bool checked) {
  if (row < 0 || row >= static_cast<long>(m_rows.size())) return;
  m_rows[row].checked = checked;
  ShowRowState(row);
  UpdateHeader();
}

bool CCheckListCtrl::IsRowEnabled(long row) const {
  return row >= 0 && row < static_cast<long>(m_rows.size()) && m_rows[row].enabled;
}

// Greys both box and text. The header is worked out again because disabled rows don't count in it.
void CCheckListCtrl::SetRowEnabled(long row, bool enabled) {
  if (row < 0 || row >= static_cast<long>(m_rows.size())) return;
  m_rows[row].enabled = enabled;
  ShowRowState(row);
  SetItemTextColour(
      row, wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_LISTBOXTEXT : wxSYS_COLOUR_GRAYTEXT));
  UpdateHeader();
}

bool CCheckListCtrl::AnyEnabledChecked() const {
  return std::any_of(m_rows.begin(), m_rows.end(),
                     [](const SRow& r) { return r.enabled && r.checked; });
}

void CCheckListCtrl::SetCellToolTip(long row, int column, const wxString& text) {
  if (row < 0 || row >= static_cast<long>(m_rows.size())) return;
  m_rows[row].tips[column] = text;
}

wxString CCheckListCtrl::GetCellToolTip(long row, int column) const {
  if (row < 0 || row >= static_cast<long>(m_rows.size())) return {};
  const auto it = m_rows[row].tips.find(column);
  return it == m_rows[row].tips.end() ? wxString() : it->second;
}

void CCheckListCtrl::ShowHeaderCheck(bool show) {
  m_headerCheck = show;
  UpdateHeader();
}

// True when every enabled row is ticked and there is at least one. Ticked, disabled and unticked,
// ticked gives true; a list with no enabled row gives false.
bool CCheckListCtrl::IsHeaderChecked() const {
  bool any = false;
  for (const SRow& r : m_rows) {
    if (!r.enabled) continue;
    if (!r.checked) return false;
    any = true;
  }
  return any;
}

void CCheckListCtrl::ShowRowState(long row) {
  SetItemImage(row, ImageOf(m_rows[row].checked, m_rows[row].enabled));
}

void CCheckListCtrl::UpdateHeader() {
  if (GetColumnCount() == 0) return;
  wxListItem column;
  // The mask names the image alone, so the column's title and width stay as they are. Image -1
  // shows none.
  column.SetMask(wxLIST_MASK_IMAGE);
  column.SetImage(m_headerCheck ? ImageOf(IsHeaderChecked(), true) : -1);
  SetColumn(0, column);
}

// Handlers run before this returns, so callers finish their changes first. The int is the row, or
// -1 for the header; the extra long is the row's old index after a move.
void CCheckListCtrl::Notify(wxEventType type, int value, long extra) {
  wxCommandEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetInt(value);
  event.SetExtraLong(extra);
  ProcessWindowEvent(event);
}

void CCheckListCtrl::Toggle(long row) {
  // Also the range check for m_rows below, since a row out of range counts as not enabled.
  if (!IsRowEnabled(row)) return;
  SetChecked(row, !m_rows[row].checked);
  Notify(EVT_CHECKLIST_CHECKED, static_cast<int>(row));
}

void CCheckListCtrl::ToggleHeader() {
  // Read before the loop, which changes what IsHeaderChecked sees. A mixed list becomes all ticked
  // and a fully ticked one all unticked, disabled rows aside.
  const bool tick = !IsHeaderChecked();
  for (long row = 0; row < static_cast<long>(m_rows.size()); ++row)
    if (m_rows[row].enabled) {
      m_rows[row].checked = tick;
      ShowRowState(row);
    }
  UpdateHeader();
  // One event with -1 stands for the whole change, not one for each row.
  Notify(EVT_CHECKLIST_CHECKED, -1);
}

wxRect CCheckListCtrl::GetCheckRect(long row) const {
  // The list draws a row's image at the left of its first cell, whatever the
  // column's alignment.
  wxRect cell;
  if (!const_cast<CCheckListCtrl*>(this)->GetSubItemRect(row, 0, cell)) return {};
  // Centres the box in the row: a cell 20 high puts it (20 - 16) / 2 = 2 below the top. The 4
  // extra pixels widen the area that takes a click.
  return wxRect(cell.x, cell.y + (cell.height - kBoxSize) / 2, kBoxSize + 4, kBoxSize);
}

// Gives {-1, -1} off the rows and {row, -1} beside the last column, so callers test row and column
// separately.
std::pair<long, int> CCheckListCtrl::CellAt(const wxPoint& inner) const {
  int flags = 0;
  const long row = HitTest(inner, flags);
  if (row == wxNOT_FOUND) return {-1, -1};
  // The inner window and this one share their horizontal origin.
  for (int column = 0; column < GetColumnCount(); ++column) {
    wxRect rect;
    if (const_cast<CCheckListCtrl*>(this)->GetSubItemRect(row, column, rect) && inner.x >= rect.x &&
        inner.x <= rect.GetRight())
      return {row, column};
  }
  return {row, -1};
}

void CCheckListCtrl::OnLeftDown(wxMouseEvent& event) {
  const auto [row, column] = CellAt(event.GetPosition());
  // On a disabled row the click still moves the focus and is used up, but Toggle changes nothing.
  if (row != -1 && column == 0 && event.GetPosition().x < GetCheckRect(row).GetRight()) {
    SetFocus();
    Focus(row);
    Toggle(row);
    return;  // a tick leaves the selection alone
  }
  event.Skip();
}

void CCheckListCtrl::OnLeftUp(wxMouseEvent& event) {
  // No drag of ours is under way, so the list gets its normal release.
  if (m_dragFrom < 0) {
    event.Skip();
    return;
  }
  wxWindow* inner = GetMainWindowOfCompositeControl();
  if (inner->HasCapture()) inner->ReleaseMouse();
  const long from = m_dragFrom;
  // Cleared before the move and its event, so a handler finds the drag finished.
  m_dragFrom = -1;
  // A release outside the rows leaves the order alone. Under capture the
  // release arrives in the same coordinates as the row rectangles.
  long to = wxNOT_FOUND;
  // Walks down from the first visible row and stops at one that starts below the pointer. With
  // rows 20 high from y = 0, a release at y = 45 passes the bottoms 19 and 39 and lands on row 2.
  for (long row = GetTopItem(); row >= 0 && row < GetItemCount(); ++row) {
    wxRect rect;
    if (!GetSubItemRect(row, 0, rect) || rect.y > event.GetPosition().y) break;
    if (event.GetPosition().y <= rect.GetBottom()) {
      to = row;
      break;
    }
  }
  if (to != wxNOT_FOUND && to != from) {
    MoveRow(from, to);
    Notify(EVT_CHECKLIST_REORDERED, static_cast<int>(to), from);
  }
}

void CCheckListCtrl::OnMotion(wxMouseEvent& event) {
  // Skipped first, so the list still sees the motion it needs to start a drag.
  event.Skip();
  const std::pair<long, int> cell = CellAt(event.GetPosition());
  // Within one cell the tooltip is left alone and not set again at each move.
  if (cell == m_tipCell) return;
  m_tipCell = cell;
  const wxString tip = GetCellToolTip(cell.first, cell.second);
  wxWindow* inner = GetMainWindowOfCompositeControl();
  if (tip.empty())
    inner->UnsetToolTip();
  else
    inner->SetToolTip(tip);
}

void CCheckListCtrl::OnKeyDown(wxKeyEvent& event) {
  if (m_spaceToggles && event.GetKeyCode() == WXK_SPACE && !event.HasAnyModifiers()) {
    const long row = GetFocusedItem();
    // Without a focused row the space goes on to the list; with one it is used up, even if the row
    // is disabled.
    if (row != -1) {
      Toggle(row);
      return;
    }
  }
  event.Skip();
}

void CCheckListCtrl::OnColumnClick(wxListEvent& event) {
  // A click that toggles the header isn't passed on, so a handler further up, such as one that
  // sorts, doesn't see it.
  if (m_headerCheck && event.GetColumn() == 0) {
    ToggleHeader();
    return;
  }
  event.Skip();
}

void CCheckListCtrl::OnBeginDrag(wxListEvent& event) {
  if (!m_dragReorder || event.GetIndex() < 0) {
    event.Skip();
    return;
  }
  m_dragFrom = event.GetIndex();
  wxWindow* inner = GetMainWindowOfCompositeControl();
  // Capture brings the release to OnLeftUp even when the pointer has left the window. It is taken
  // once, as OnLeftUp releases it once.
  if (!inner->HasCapture()) inner->CaptureMouse();
}

// Losing the capture means no release will come for this drag, so it is dropped and the order
// stays.
void CCheckListCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) { m_dragFrom = -1; }

// `to` is the row's final index, counted after its removal: in A B C D, moving 0 to 2 gives B C A
// D, and 3 to 1 gives A D B C. The header needs no update, since the same ticks remain.
void CCheckListCtrl::MoveRow(long from, long to) {
  const long count = GetItemCount();
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  // Texts, data, colour and state are copied out first, because DeleteItem destroys what the list
  // holds for the row.
  std::vector<wxString> cells;
  for (int column = 0; column < GetColumnCount(); ++column)
    cells.push_back(GetItemText(from, column));
  const wxUIntPtr data = GetItemData(from);
  const wxColour colour = GetItemTextColour(from);
  SRow state = m_rows[from];
  DeleteItem(from);
  m_rows.erase(m_rows.begin() + from);

  InsertItem(to, cells.empty() ? wxString() : cells[0], ImageOf(state.checked, state.enabled));
  for (std::size_t column = 1; column < cells.size(); ++column)
    SetItem(to, static_cast<int>(column), cells[column]);
  SetItemData(to, data);
  if (colour.IsOk()) SetItemTextColour(to, colour);
  // The state goes in at the same index as the item and takes the row's tooltips along.
  m_rows.insert(m_rows.begin() + to, state);
  Select(to);
  Focus(to);
  m_tipCell = {-1, -1};
}

}  // namespace platform::ui
