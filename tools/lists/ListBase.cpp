/*
 * Keeps the state behind a list control (columns, cells, checks, sorting, tips) and mirrors it
 * into a window, mostly working without one. Three column numberings meet here: the logical index
 * into m_columns, which cells and callers use; the order, a permutation of 0 to n-1 that includes
 * hidden columns; and the window position, which counts shown columns only. Widths of shown
 * columns live in the window, so a reorder saves the widths, changes the orders and then rebuilds
 * the window's columns, in that sequence. The sort column is stored as index + 1, negative for
 * descending and 0 for none, and is renumbered when columns come or go.
 */
#include "tools/lists/ListBase.h"

#include <algorithm>
#include <cstring>

#include "platform/profile/AppProfile.h"

namespace nuvratools {

// A column is shown only when both `enabled` and `visible` hold. Keeping them apart lets a
// disabled column remember whether it was visible. `savedWidth` counts while the column is hidden
// or its window column is being rebuilt.
struct CListBase::SColumnData {
  bool enabled = true;
  bool hideable = false;
  bool visible = true;
  int savedWidth = 0;
  int order = 0;
  std::string text;
  int format = kFormatLeft;
  int image = -1;
};

// `set` tells a cell that was written, even with an empty text, from one never touched. With
// `callback` the stored text is ignored and the text provider is asked at each read.
struct CListBase::SCell {
  std::string text;
  int image = -1;
  bool set = false;
  bool callback = false;
};

struct CListBase::SItemData {
  std::intptr_t data = 0;
  bool checked = false;
  std::vector<SCell> cells;
};

CListBase::CListBase() = default;
// Defined here because destroying the unique_ptr elements needs the complete structs above.
CListBase::~CListBase() = default;

// ---- numbering ----------------------------------------------------------

bool CListBase::IsShown(int c) const {
  return c >= 0 && c < GetColumnCount() && m_columns[c]->enabled && m_columns[c]->visible;
}

// Counts the shown columns with a smaller logical index, whatever their display order. With column
// 1 of three hidden, column 2 has physical index 1.
int CListBase::PhysicalIndex(int column) const {
  if (!IsShown(column)) return -1;
  int p = 0;
  for (int c = 0; c < column; ++c) p += IsShown(c) ? 1 : 0;
  return p;
}

// The inverse of PhysicalIndex. `p` advances on shown columns only, because the && skips the
// increment for hidden ones; -1 means that no such column is shown.
int CListBase::LogicalIndex(int physical) const {
  for (int c = 0, p = 0; c < GetColumnCount(); ++c)
    if (IsShown(c) && p++ == physical) return c;
  return -1;
}

// Turns an order, which counts hidden columns, into a position among shown ones. With orders 2, 0,
// 1 and column 1 hidden, order 2 gives 1, as only column 2 comes before it.
int CListBase::PhysicalOrder(int logicalOrder) const {
  int p = 0;
  for (int c = 0; c < GetColumnCount(); ++c)
    if (IsShown(c) && m_columns[c]->order < logicalOrder) ++p;
  return p;
}

int CListBase::LogicalOrder(int physicalOrder) const {
  const int c = LogicalOfWindow(physicalOrder);
  return c < 0 ? -1 : m_columns[c]->order;
}

// The window holds the shown columns in display order: a column of logical
// order k goes after the shown columns ordered before it.
int CListBase::WindowPositionForOrder(int order) const { return PhysicalOrder(order); }

int CListBase::WindowIndex(int column) const {
  if (!IsShown(column)) return -1;
  return PhysicalOrder(m_columns[column]->order);
}

// Finds the column by comparing positions, so it agrees with WindowIndex by construction. A
// position past the last shown column gives -1.
int CListBase::LogicalOfWindow(int at) const {
  if (at < 0) return -1;
  for (int c = 0; c < GetColumnCount(); ++c)
    if (IsShown(c) && PhysicalOrder(m_columns[c]->order) == at) return c;
  return -1;
}

bool CListBase::IsColumnShown(int c) const { return IsShown(c); }
bool CListBase::IsColumnHideable(int c) const {
  return c >= 0 && c < GetColumnCount() && m_columns[c]->hideable;
}
bool CListBase::IsColumnVisible(int c) const {
  return c >= 0 && c < GetColumnCount() && m_columns[c]->visible;
}
int CListBase::GetColumnOrder(int c) const {
  return c >= 0 && c < GetColumnCount() ? m_columns[c]->order : -1;
}

// ---- columns ------------------------------------------------------------

void CListBase::KeepLabelAlignment(int column) {
  // Only the first shown column by logical index sets the label alignment; a call for another
  // column changes nothing.
  if (PhysicalIndex(column) == 0) m_labelAlignment = m_columns[column]->format & kFormatAlignMask;
}

// The window is asked before the model changes, so a refusal returns -1 with columns, orders and
// cells untouched.
int CListBase::InsertColumn(int index, const SListColumn& column) {
  const int n = GetColumnCount();
  if (index < 0 || index > n) return -1;
  // A negative order means "same as the index"; one past the end is cut to n, which places the
  // column last.
  const int order = column.order >= 0 ? std::min(column.order, n) : index;
  if (m_window && !m_window->InsertWindowColumn(WindowPositionForOrder(order), column.text,
                                                column.format, column.width))
    return -1;
  // Makes room in the permutation: inserting at order 1 turns orders 0, 1, 2 into 0, 2, 3 and the
  // new column takes 1.
  for (auto& c : m_columns)
    if (c->order >= order) ++c->order;
  auto data = std::make_unique<SColumnData>();
  data->order = order;
  data->text = column.text;
  data->format = column.format;
  data->image = column.image;
  m_columns.insert(m_columns.begin() + index, std::move(data));
  // The sorted column moves one index up while its direction stays: -3 (column 2, descending)
  // becomes -4 after an insertion at index 1.
  if (m_sortColumn != 0 && std::abs(m_sortColumn) - 1 >= index)
    m_sortColumn += m_sortColumn > 0 ? 1 : -1;
  // Cells are addressed by logical index, so each item gets an unset cell at the same place;
  // otherwise the texts would slide under the wrong columns.
  for (auto& item : m_items) item->cells.insert(item->cells.begin() + index, SCell());
  if (index == 0) KeepLabelAlignment(0);
  UpdateSortMarks();
  UpdateSelectedColumn();
  return index;
}

bool CListBase::DeleteColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return false;
  // WindowIndex needs the column's flags and order, so the window column goes first. If the window
  // refuses, nothing has changed yet.
  if (IsShown(column) && m_window && !m_window->DeleteWindowColumn(WindowIndex(column)))
    return false;
  const int order = m_columns[column]->order;
  if (m_columns[column]->hideable) --m_hideableCount;
  m_columns.erase(m_columns.begin() + column);
  // Closes the gap in the orders; GetColumnOrderArray indexes a vector of n elements with them.
  for (auto& c : m_columns)
    if (c->order > order) --c->order;
  for (auto& item : m_items) item->cells.erase(item->cells.begin() + column);
  const int sorted = std::abs(m_sortColumn) - 1;
  // Deleting the sorted column ends the sort state. Deleting an earlier one moves the number one
  // step towards zero: 4 becomes 3, -4 becomes -3.
  if (m_sortColumn != 0) {
    if (sorted == column)
      m_sortColumn = 0;
    else if (column < sorted)
      m_sortColumn += m_sortColumn > 0 ? -1 : 1;
  }
  UpdateSortMarks();
  UpdateSelectedColumn();
  return true;
}

bool CListBase::GetColumn(int column, SListColumn& out) const {
  if (column < 0 || column >= GetColumnCount()) return false;
  const SColumnData& c = *m_columns[column];
  out.text = c.text;
  out.format = c.format;
  out.image = c.image;
  out.order = c.order;
  out.subItem = column;
  // The window knows the current width of a shown column; for a hidden one the width it will come
  // back with is reported.
  out.width = IsShown(column) && m_window ? m_window->GetWindowColumnWidth(WindowIndex(column))
                                          : c.savedWidth;
  return true;
}

bool CListBase::SetColumn(int column, const SListColumn& change, bool setText, bool setFormat,
                          bool setOrder) {
  if (column < 0 || column >= GetColumnCount()) return false;
  SColumnData& c = *m_columns[column];
  if (setText) c.text = change.text;
  if (setFormat) c.format = change.format;
  if (IsShown(column) && m_window && (setText || setFormat))
    m_window->SetWindowColumnHeader(WindowIndex(column), c.text, c.format);
  // An order out of range is ignored and the call still succeeds. The widths are taken before the
  // move because WindowIndex depends on the orders: afterwards they would be read from the wrong
  // window columns.
  if (setOrder && change.order >= 0 && change.order < GetColumnCount()) {
    KeepShownWidths();
    MoveToOrder(column, change.order);
    RebuildWindowColumns();
  }
  return true;
}

// A hidden column reports 0 here, not its saved width; GetColumn gives that one.
int CListBase::GetColumnWidth(int column) const {
  if (!IsShown(column) || !m_window) return 0;
  return m_window->GetWindowColumnWidth(WindowIndex(column));
}

bool CListBase::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return false;
  if (IsShown(column))
    return m_window && m_window->SetWindowColumnWidth(WindowIndex(column), width);
  // Kept for the moment the column is shown, when ShowInternal passes it to the window.
  m_columns[column]->savedWidth = width;
  return true;
}

std::vector<int> CListBase::GetColumnOrderArray() const {
  std::vector<int> result(m_columns.size(), -1);
  for (int c = 0; c < GetColumnCount(); ++c) result[m_columns[c]->order] = c;
  return result;
}

// Moves one column and shifts those between the old and the new place by one, so the orders stay a
// permutation. Moving A to order 2 in A0 B1 C2 D3 gives B0 C1 A2 D3.
void CListBase::MoveToOrder(int column, int order) {
  const int old = m_columns[column]->order;
  if (old == order) return;
  for (auto& c : m_columns) {
    if (old < order && c->order > old && c->order <= order) --c->order;
    if (old > order && c->order >= order && c->order < old) ++c->order;
  }
  m_columns[column]->order = order;
}

bool CListBase::SetColumnOrderArray(const std::vector<int>& columns) {
  if (columns.empty()) return false;
  // A shorter array places only its own columns in front and the others follow in their former
  // sequence: {2} on three columns gives 2, 0, 1. Entries beyond the column count are ignored.
  const std::size_t count = std::min(columns.size(), m_columns.size());
  // Checked in a pass of its own so that a bad index leaves the orders as they were.
  for (std::size_t k = 0; k < count; ++k)
    if (columns[k] < 0 || columns[k] >= GetColumnCount()) return false;
  KeepShownWidths();
  for (std::size_t k = 0; k < count; ++k) MoveToOrder(columns[k], static_cast<int>(k));
  RebuildWindowColumns();
  return true;
}

// Widths of shown columns live in the window; before the window's columns
// are rebuilt they are kept as saved widths.
void CListBase::KeepShownWidths() {
  for (int c = 0; c < GetColumnCount(); ++c)
    if (IsShown(c)) m_columns[c]->savedWidth = GetColumnWidth(c);
}

// The window has no display order of its own: its columns are rebuilt in
// the new sequence, with the widths KeepShownWidths took before the orders
// changed.
void CListBase::RebuildWindowColumns() {
  if (!m_window) return;
  std::vector<int> shown;
  for (int c = 0; c < GetColumnCount(); ++c)
    if (IsShown(c)) shown.push_back(c);
  // Deletes from the last position down, since each deletion would renumber the columns after it.
  for (int at = static_cast<int>(shown.size()) - 1; at >= 0; --at) m_window->DeleteWindowColumn(at);
  std::sort(shown.begin(), shown.end(),
            [&](int a, int b) { return m_columns[a]->order < m_columns[b]->order; });
  for (std::size_t at = 0; at < shown.size(); ++at) {
    const SColumnData& c = *m_columns[shown[at]];
    m_window->InsertWindowColumn(static_cast<int>(at), c.text, c.format, c.savedWidth & 0xFFFF);
  }
  // Both hold window positions, which the rebuild has changed.
  UpdateSortMarks();
  UpdateSelectedColumn();
  m_window->RefreshAll();
}

bool CListBase::EnableColumn(int column, bool enable) {
  if (column < 0 || column >= GetColumnCount()) return false;
  SColumnData& c = *m_columns[column];
  if (c.enabled == enable) return true;
  if (!enable) {
    // Clears `enabled` and leaves `visible` alone, so enabling the column later knows that it has
    // to be shown again.
    if (IsShown(column))
      HideInternal(column, true);
    else
      c.enabled = false;
  } else {
    c.enabled = true;
    if (c.visible) {
      // ShowInternal expects a column that is not shown yet, and `enabled` was just set. If the
      // window refuses, both flags return to their state before the call: disabled, but marked
      // visible.
      c.visible = false;
      if (!ShowInternal(column)) {
        c.visible = true;
        c.enabled = false;
      }
    }
  }
  return true;
}

bool CListBase::EnableColumnHiding(int column, bool hideable) {
  if (column < 0 || column >= GetColumnCount()) return false;
  SColumnData& c = *m_columns[column];
  if (hideable) {
    // Column 0 can be made hideable only in an owner-drawn list.
    if (column == 0 && !m_ownerDrawn) return false;
    if (!c.hideable) {
      c.hideable = true;
      ++m_hideableCount;
    }
  } else if (c.hideable) {
    // Must come before the flag is cleared, because ShowColumn ignores a column that is not
    // hideable.
    if (!c.visible) ShowColumn(column, true);
    c.hideable = false;
    --m_hideableCount;
  }
  return true;
}

void CListBase::ShowColumn(int column, bool show) {
  if (column < 0 || column >= GetColumnCount()) return;
  SColumnData& c = *m_columns[column];
  // Both flags are required, so a disabled column cannot be brought back from the column menu or
  // from a restored state.
  if (!c.enabled || !c.hideable) return;
  if (show && !c.visible)
    ShowInternal(column);
  else if (!show && c.visible)
    HideInternal(column, false);
}

void CListBase::HideInternal(int column, bool disable) {
  SColumnData& c = *m_columns[column];
  // Width and window position are read while the column still counts as shown; once the flag is
  // cleared they would come out as 0 and -1.
  c.savedWidth = GetColumnWidth(column);
  const int at = WindowIndex(column);
  if (m_window) {
    // The selection is dropped first so that the window does not keep a selected position whose
    // column is being deleted.
    if (m_tintOn && std::abs(m_sortColumn) - 1 == column) m_window->SetSelectedColumn(-1);
    m_window->DeleteWindowColumn(at);
  }
  (disable ? c.enabled : c.visible) = false;
  UpdateSortMarks();
  UpdateSelectedColumn();
}

// Called with the column's flags such that it is not yet shown; makes it
// visible and gives it to the window at its place.
bool CListBase::ShowInternal(int column) {
  SColumnData& c = *m_columns[column];
  // Set before WindowIndex is called, which answers -1 for a column that is not shown. It is taken
  // back if the window refuses the insertion.
  c.visible = true;
  const int at = WindowIndex(column);
  if (m_window && !m_window->InsertWindowColumn(at, c.text, c.format, c.savedWidth & 0xFFFF)) {
    c.visible = false;
    return false;
  }
  KeepLabelAlignment(column);
  UpdateSortMarks();
  UpdateSelectedColumn();
  if (m_window) m_window->RefreshAll();
  return true;
}

// ---- items --------------------------------------------------------------

CListBase::SCell& CListBase::Cell(long item, int column) { return m_items[item]->cells[column]; }

// Null stands for an address outside the list as well as for a cell never written, so callers need
// one check only.
const CListBase::SCell* CListBase::FindCell(long item, int column) const {
  if (!HasRecord(item) || column < 0 || column >= GetColumnCount()) return nullptr;
  const SCell& cell = m_items[item]->cells[column];
  return cell.set ? &cell : nullptr;
}

// A negative index or an owner-data list gives -1. An index past the end appends, and the index
// really used is returned.
long CListBase::InsertItem(long index, const std::string& text, std::intptr_t data) {
  if (index < 0 || m_ownerData) return -1;
  index = std::min(index, GetItemCount());
  auto item = std::make_unique<SItemData>();
  item->data = data;
  // At least one cell even without columns, because the item's text is stored in cell 0 right
  // below.
  item->cells.resize(std::max<std::size_t>(1, m_columns.size()));
  item->cells[0].text = text;
  item->cells[0].set = true;
  m_items.insert(m_items.begin() + index, std::move(item));
  if (m_window) m_window->SetWindowItemCount(GetItemCount());
  ResetTip();
  return index;
}

// Items get consecutive data values: three rows with firstData 100 carry 100, 101 and 102. Strings
// beyond the cell count are dropped and missing ones leave their cells unset. The window hears of
// the new count once, after the loop.
void CListBase::AppendItems(std::vector<std::vector<std::string>> rows, std::intptr_t firstData) {
  if (m_ownerData) return;
  m_items.reserve(m_items.size() + rows.size());
  for (auto& row : rows) {
    auto item = std::make_unique<SItemData>();
    item->data = firstData++;
    item->cells.resize(std::max<std::size_t>(1, m_columns.size()));
    for (std::size_t c = 0; c < row.size() && c < item->cells.size(); ++c) {
      item->cells[c].text = std::move(row[c]);
      item->cells[c].set = true;
    }
    m_items.push_back(std::move(item));
  }
  if (m_window) m_window->SetWindowItemCount(GetItemCount());
}

bool CListBase::SetItemText(long item, int column, const std::string& text) {
  if (!HasRecord(item) || column < 0 || column >= GetColumnCount()) return false;
  SCell& cell = Cell(item, column);
  cell.text = text;
  // A fixed text ends the callback mode of the cell.
  cell.callback = false;
  cell.set = true;
  if (m_window && IsShown(column)) m_window->RefreshItem(item);
  ResetTip();
  return true;
}

bool CListBase::SetItemTextCallback(long item, int column) {
  if (!SetItemText(item, column, {})) return false;
  // Has to follow SetItemText, which clears this flag.
  Cell(item, column).callback = true;
  return true;
}

// Null for callback cells too, whose text is not stored; GetItemText is the call that resolves
// them.
const std::string* CListBase::CellText(long item, int column) const {
  const SCell* cell = FindCell(item, column);
  return cell && !cell->callback ? &cell->text : nullptr;
}

// In owner-data mode there are no records, so each text comes from the provider with 0 as the item
// data. Otherwise the provider is asked for callback cells only and receives the data of that
// item.
std::string CListBase::GetItemText(long item, int column) const {
  if (m_ownerData) {
    if (item < 0 || item >= m_ownerDataCount || column < 0 || column >= GetColumnCount()) return {};
    return m_textProvider ? m_textProvider(item, column, 0) : std::string();
  }
  const SCell* cell = FindCell(item, column);
  if (!cell) return {};
  if (cell->callback)
    return m_textProvider ? m_textProvider(item, column, m_items[item]->data) : std::string();
  return cell->text;
}

bool CListBase::SetItemData(long item, std::intptr_t data) {
  if (!HasRecord(item)) return false;
  m_items[item]->data = data;
  return true;
}

std::intptr_t CListBase::GetItemData(long item) const {
  return HasRecord(item) ? m_items[item]->data : 0;
}

bool CListBase::SetItemImage(long item, int column, int image) {
  if (!HasRecord(item) || column < 0 || column >= GetColumnCount()) return false;
  SCell& cell = Cell(item, column);
  cell.image = image;
  cell.set = true;
  if (m_window && IsShown(column)) m_window->RefreshItem(item);
  return true;
}

int CListBase::GetItemImage(long item, int column) const {
  const SCell* cell = FindCell(item, column);
  // An unset cell reports image 0 here, whereas CellImage reports -1 for it, meaning that nothing
  // is drawn.
  return cell ? cell->image : 0;
}

int CListBase::CellImage(long item, int column) const {
  if (item < 0 || item >= GetItemCount() || column < 0 || column >= GetColumnCount()) return -1;
  // A provider takes precedence over stored images, also for cells that have one.
  if (m_imageProvider) return m_imageProvider(item, column, GetItemData(item));
  const SCell* cell = FindCell(item, column);
  return cell && cell->set ? cell->image : -1;
}

bool CListBase::DeleteItem(long item) {
  if (!HasRecord(item)) return false;
  m_items.erase(m_items.begin() + item);
  if (m_window) m_window->SetWindowItemCount(GetItemCount());
  // The tip remembers an item index, which may now belong to another row.
  ResetTip();
  return true;
}

void CListBase::SetOwnerData(bool on) {
  // A real change of mode drops the records and the count; repeating the current mode must not
  // lose them.
  if (on == m_ownerData) return;
  m_items.clear();
  m_ownerData = on;
  m_ownerDataCount = 0;
  if (m_window) m_window->SetWindowItemCount(0);
  ResetTip();
}

void CListBase::SetOwnerDataCount(long count) {
  if (!m_ownerData) return;
  m_ownerDataCount = std::max(0L, count);
  if (m_window) m_window->SetWindowItemCount(m_ownerDataCount);
  ResetTip();
}

// The range bounds how many rows OnDividerDoubleClick measures in an owner-data list.
void CListBase::OnCacheHint(long from, long to) {
  m_cacheFrom = from;
  m_cacheTo = to;
}

bool CListBase::DeleteAllItems() {
  m_items.clear();
  // Owner-data mode itself stays on; only its count returns to 0.
  m_ownerDataCount = 0;
  if (m_window) m_window->SetWindowItemCount(0);
  ResetTip();
  return true;
}

// The search begins after `start`, so -1 covers the whole list. With wrap it ends on `start`
// itself: five items and start 2 are tried as 3, 4, 0, 1, 2.
long CListBase::FindItemByData(long start, std::intptr_t data, bool wrap) const {
  const auto count = static_cast<long>(m_items.size());
  for (long i = std::max(-1L, start) + 1; i < count; ++i)
    if (m_items[i]->data == data) return i;
  if (wrap && start >= 0)
    for (long i = 0; i <= start && i < count; ++i)
      if (m_items[i]->data == data) return i;
  return -1;
}

bool CListBase::SortItems(const CompareFunc& compare, std::intptr_t param) {
  if (!compare) return false;
  // OnMouseMove leaves the tip alone while this is off, as item indexes mean little during the
  // sort.
  m_tipsEnabled = false;
  // `compare` receives the items' data values, not their indexes, and must be a strict ordering
  // when tested with < 0. Items that compare equal keep their sequence.
  std::stable_sort(m_items.begin(), m_items.end(), [&](const auto& a, const auto& b) {
    return compare(a->data, b->data, param) < 0;
  });
  m_tipsEnabled = true;
  ResetTip();
  if (m_window) m_window->RefreshAll();
  return true;
}

// ---- check boxes --------------------------------------------------------

bool CListBase::GetCheck(long item) const { return HasRecord(item) && m_items[item]->checked; }

bool CListBase::SetCheck(long item, bool checked) {
  if (!HasRecord(item)) return false;
  m_items[item]->checked = checked;
  if (m_window) m_window->RefreshItem(item);
  return true;
}

// Returns index + 1, so that 0 can mean that no item is checked.
long CListBase::GetFirstCheckedItemPosition() const {
  for (long i = 0; i < static_cast<long>(m_items.size()); ++i)
    if (m_items[i]->checked) return i + 1;
  return 0;
}

// Returns the item at `position` and moves `position` on to the next checked one, or to 0 at the
// end. With items 1 and 4 checked, the first position is 2; the calls return 1 (position 5), then
// 4 (position 0).
long CListBase::GetNextCheckedItem(long& position) const {
  const long item = position - 1;
  position = 0;
  for (long i = item + 1; i < static_cast<long>(m_items.size()); ++i)
    if (m_items[i]->checked) {
      position = i + 1;
      break;
    }
  return item;
}

// The clicked item's new state goes to the whole selection when the item belongs to it, so a mixed
// selection ends up uniform. The result can therefore include items that already had that state.
std::vector<long> CListBase::ToggleCheckFromClick(long item) {
  if (!HasRecord(item)) return {};
  const bool state = !m_items[item]->checked;
  std::vector<long> changed;
  const std::vector<long> selected = m_window ? m_window->SelectedItems() : std::vector<long>();
  if (std::find(selected.begin(), selected.end(), item) != selected.end())
    changed = selected;
  else
    changed = {item};
  for (long i : changed) SetCheck(i, state);
  return changed;
}

bool CListBase::ToggleCheckFromSpace(std::vector<long>* changed) {
  if (!(m_extendedStyle & kExCheckBoxes) || !m_window) return false;
  const long focused = m_window->FocusedItem();
  if (!HasRecord(focused)) return false;
  const bool state = !m_items[focused]->checked;
  std::vector<long> items = m_window->SelectedItems();
  // The focused item decides the state and is toggled even when it is not selected; it is then put
  // first.
  if (std::find(items.begin(), items.end(), focused) == items.end())
    items.insert(items.begin(), focused);
  for (long i : items) SetCheck(i, state);
  if (changed) *changed = std::move(items);
  return true;
}

// ---- sort state ---------------------------------------------------------

void CListBase::UpdateSortMarks() {
  if (!m_window) return;
  // WindowIndex gives -1 for a hidden sort column, so the mark disappears with the column and
  // returns with it.
  const int at = m_sortColumn != 0 ? WindowIndex(std::abs(m_sortColumn) - 1) : -1;
  m_window->ShowSortMark(m_sortMarks ? at : -1, m_sortColumn > 0);
}

int CListBase::TintedWindowColumn() const {
  if (!m_tintOn || m_sortColumn == 0) return -1;
  return WindowIndex(std::abs(m_sortColumn) - 1);
}

void CListBase::UpdateSelectedColumn() {
  if (m_window) m_window->SetSelectedColumn(TintedWindowColumn());
}

void CListBase::SetSortColumn(int sortColumn) {
  if (sortColumn == m_sortColumn) return;
  const int old = m_sortColumn;
  m_sortColumn = sortColumn;
  UpdateSortMarks();
  // A change of direction alone keeps the same column, so the mark is enough and the tint stays
  // where it is.
  if (std::abs(old) == std::abs(sortColumn)) return;
  UpdateSelectedColumn();
  if (sortColumn != 0) return;
  if (m_window) m_window->RefreshAll();
}

void CListBase::ShowSortArrows(bool show, int sortColumn) {
  m_sortMarks = show;
  if (sortColumn != 0) m_sortColumn = sortColumn;
  UpdateSortMarks();
}

// Returns whether the tint was on before, so a caller can restore it. On a screen of 8 bits or
// fewer the tint is refused and the result is false.
bool CListBase::ColorSortColumn(bool enable, int sortColumn) {
  if (enable == m_tintOn && (sortColumn == 0 || sortColumn == m_sortColumn)) return m_tintOn;
  const bool previous = m_tintOn;
  if (enable && m_window && m_window->ScreenDepth() <= 8) {
    m_tintOn = false;
    return false;
  }
  // The tint is derived from the background only on the step from off to on, which
  // OnBackgroundColourChanged relies on.
  if (enable && !m_tintOn && m_window) m_tint = SortColumnTint(m_window->BackgroundColour());
  m_tintOn = enable;
  if (sortColumn != 0) m_sortColumn = sortColumn;
  UpdateSelectedColumn();
  if (m_window) m_window->RefreshAll();
  return previous;
}

// Updates the sort state only; ordering the items is a separate SortItems call. Clicking column 2
// sets 3, clicking it again sets -3. The logical index is returned, or -1 for an unknown position.
int CListBase::OnColumnClick(int at) {
  const int c = LogicalOfWindow(at);
  if (c < 0) return c;
  if (std::abs(m_sortColumn) == c + 1)
    m_sortColumn = -m_sortColumn;
  else
    m_sortColumn = c + 1;
  UpdateSortMarks();
  UpdateSelectedColumn();
  return c;
}

// ---- styles -------------------------------------------------------------

std::uint32_t CListBase::SetExtendedStyle(std::uint32_t mask, std::uint32_t value) {
  const std::uint32_t old = m_extendedStyle;
  m_extendedStyle = MergeExtendedStyle(old, mask, value);
  // A mask of 0 covers each style bit, so both tip flags then follow `value` alone; with another
  // mask, an uncovered flag keeps its setting.
  const std::uint32_t covered = mask == 0 ? ~0u : mask;
  if (covered & kExInfoTip) m_infoTips = (value & kExInfoTip) != 0;
  if (covered & kExLabelTip) m_labelTips = (value & kExLabelTip) != 0;
  if (m_window && ((old ^ m_extendedStyle) & kExCheckBoxes))
    m_window->SetCheckBoxes((m_extendedStyle & kExCheckBoxes) != 0);
  // Without an activation style nothing is hot: the hand cursor goes.
  if (m_ownerDrawn && !(m_extendedStyle & kExActivationStyles) && m_hotItem >= 0) {
    if (m_window) m_window->RefreshItem(m_hotItem);
    m_hotItem = -1;
  }
  return old;
}

bool CListBase::OnBackgroundColourChanged() {
  if (!m_tintOn || !m_window) return false;
  // Turned off first because ColorSortColumn returns early when nothing changes and computes the
  // tint only when it was off.
  ColorSortColumn(false, 0);
  ColorSortColumn(true, 0);
  return true;
}

bool CListBase::SetBkColor(const SListColour* colour) { return ApplyBkColor(colour, true); }

bool CListBase::ApplyBkColor(const SListColour* colour, bool byOwner) {
  // Under a background image a colour is only remembered, and SetBkImage applies it once the image
  // is gone. A null colour always goes on to the window.
  if (m_backgroundImage && colour) {
    m_bkKeptColour = *colour;
    m_bkKept = true;
  } else {
    if (!m_window || !m_window->SetWindowBackgroundColour(colour)) return false;
    if (colour) {
      m_bkKeptColour = *colour;
      m_bkKept = true;
      OnBackgroundColourChanged();
    }
  }
  // From now on OnSysColorChange leaves the background colour alone.
  if (byOwner) m_bkSetByOwner = true;
  return true;
}

bool CListBase::SetBkImage(bool taken) {
  // Set before ApplyBkColor, which tests it: on removal of an image the kept colour would
  // otherwise be stored again and never reach the window.
  m_backgroundImage = taken;
  if (!m_window) return m_backgroundImage;
  if (taken) {
    // The window's present colour is saved before it is cleared for the image, unless one is
    // already kept.
    if (!m_bkKept) {
      m_bkKeptColour = m_window->BackgroundColour();
      m_bkKept = true;
    }
    ApplyBkColor(nullptr, false);
  } else if (m_bkKept) {
    ApplyBkColor(&m_bkKeptColour, false);
  }
  m_repaint.clear();
  return m_backgroundImage;
}

void CListBase::OnSysColorChange(SListColour windowColour) {
  if (!m_bkSetByOwner) ApplyBkColor(&windowColour, false);
  UpdateSortMarks();
  OnBackgroundColourChanged();
}

// ---- column state -------------------------------------------------------

namespace {

void PutInt(std::vector<std::uint8_t>& out, std::int32_t v) {
  // Shifting the unsigned value gives the low byte first on each platform: -3 is stored as FD FF
  // FF FF.
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
}

std::int32_t GetInt(const std::uint8_t* p) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(p[k]) << (8 * k);
  return static_cast<std::int32_t>(u);
}

}  // namespace

// Layout: the column count and the sort column in four bytes each, then nine bytes per column for
// visible flag, width and order. Three columns take 8 + 27 = 35 bytes. RestoreColumnState reads
// the same offsets, so both must change together.
bool CListBase::GetColumnState(std::vector<std::uint8_t>& state) const {
  state.clear();
  const int n = GetColumnCount();
  if (n == 0) return false;
  state.reserve(8 + 9 * static_cast<std::size_t>(n));
  PutInt(state, n);
  PutInt(state, m_sortColumn);
  for (int k = 0; k < n; ++k) {
    const SColumnData& c = *m_columns[k];
    // A column that cannot be hidden is stored as visible.
    state.push_back(!c.hideable || c.visible ? 1 : 0);
    PutInt(state, IsShown(k) ? GetColumnWidth(k) : c.savedWidth);
    PutInt(state, c.order);
  }
  return true;
}

// The whole state is checked before anything changes: a bad or repeated
// order must not leave the first columns changed or break the sequence.
bool CListBase::RestoreColumnState(const std::uint8_t* data, std::size_t size) {
  const int n = GetColumnCount();
  // A state for another number of columns is skipped and counts as success, whereas bad contents
  // return false. The size is tested before GetInt reads the first bytes.
  if (n == 0 || !data || size != 8 + 9 * static_cast<std::size_t>(n) || GetInt(data) != n)
    return true;
  const std::int32_t sort = GetInt(data + 4);
  // The value is index + 1 with a sign, so n and -n are both valid.
  if (sort < -n || sort > n) return false;
  std::vector<char> used(n, 0);
  for (int k = 0; k < n; ++k) {
    // The order lies after the 8 header bytes, the flag and the width: 8 + 1 + 4 = 13. `used`
    // catches repeats, so n accepted orders form a full permutation.
    const std::int32_t order = GetInt(data + 13 + 9 * k);
    if (order < 0 || order >= n || used[order]) return false;
    used[order] = 1;
  }
  SetSortColumn(sort);
  std::vector<int> sequence(n);
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* entry = data + 8 + 9 * k;
    const bool visible = entry[0] != 0;
    SColumnData& c = *m_columns[k];
    if (visible != c.visible && (c.hideable || !c.visible)) ShowColumn(k, visible);
    // Follows the visibility change, so the width goes to the window for a column now shown and to
    // the saved width for a hidden one.
    SetColumnWidth(k, GetInt(entry + 1) & 0xFFFF);
    sequence[GetInt(entry + 5)] = k;
  }
  // The widths are read while the old orders still match the window's columns; the next line
  // replaces the orders.
  KeepShownWidths();
  for (int k = 0; k < n; ++k) m_columns[sequence[k]]->order = k;
  RebuildWindowColumns();
  return true;
}

bool CListBase::ReadColumnState(const std::string& section, const std::string& entry) {
  if (GetColumnCount() == 0) return false;
  std::vector<std::uint8_t> data;
  if (!platform::profile::GetProfileBinary(section, entry, data)) return false;
  // The restore's own result is passed on, so a state of another size also reads as true.
  return RestoreColumnState(data.data(), data.size());
}

bool CListBase::WriteColumnState(const std::string& section, const std::string& entry) const {
  std::vector<std::uint8_t> data;
  if (!GetColumnState(data)) return false;
  return platform::profile::WriteProfileBinary(section, entry, data);
}

// ---- column menu --------------------------------------------------------

std::vector<SColumnMenuEntry> CListBase::ColumnMenu() const {
  std::vector<SColumnMenuEntry> menu;
  // Without a hideable column there would be nothing to choose, so the menu stays empty. Otherwise
  // fixed columns are listed as well, and disabled ones are left out.
  if (m_hideableCount <= 0) return menu;
  for (int c = 0; c < GetColumnCount(); ++c) {
    const SColumnData& data = *m_columns[c];
    if (!data.enabled) continue;
    menu.push_back({c, data.text, !data.hideable, data.visible});
  }
  return menu;
}

bool CListBase::OnCommand(int id, int notifyCode) {
  if (notifyCode != 0) return true;
  // The id is the logical column index that ColumnMenu put in its entries. ShowColumn refuses
  // fixed and disabled columns.
  if (id >= 0 && id < GetColumnCount()) ShowColumn(id, !m_columns[id]->visible);
  return true;
}

// ---- movable label column, header drags ---------------------------------

bool CListBase::SetLabelColumnMovable(bool on) {
  if (on && !m_ownerDrawn) return false;
  if (on != m_movable) {
    m_movable = on;
    if (m_window) m_window->RefreshAll();
  }
  return true;
}

// With a movable label the leftmost window column plays the part; otherwise it is the first shown
// column by index. After column 2 is dragged to the front these are 2 and 0.
int CListBase::LabelColumn() const { return m_movable ? LogicalOfWindow(0) : LogicalIndex(0); }

void CListBase::OnHeaderEndDrag(int fromAt, int toAt) {
  const int column = LogicalOfWindow(fromAt);
  const int target = LogicalOfWindow(toAt);
  if (column < 0 || target < 0) return;
  KeepShownWidths();
  // The target's order is used, not its window position, since hidden columns take up orders too.
  // With A0, hidden B1, C2, D3, dragging D onto C moves it to order 2, although C stands at window
  // position 1.
  MoveToOrder(column, m_columns[target]->order);
  RebuildWindowColumns();
}

bool CListBase::OnDividerDoubleClick(int at) {
  const int column = LogicalOfWindow(at);
  if (!m_movable || column < 0 || !m_window) return false;
  const bool physical0Moved = column == LogicalIndex(0) && at != 0;
  const bool otherFirst = column != 0 && at == 0;
  // Handles two cases only: the first shown column has left the left edge, or a column other than
  // 0 now stands there. False means that no width was set.
  if (!physical0Moved && !otherFirst) return false;
  long from = 0, to = GetItemCount() - 1;
  // Each text of an owner-data list comes from the provider, so only the last hinted range and the
  // rows on screen are measured, not the whole list.
  if (m_ownerData) {
    const long top = m_window->TopItem();
    from = std::min(m_cacheFrom, top);
    to = std::min(std::max(m_cacheTo, top + m_window->RowsPerPage()), GetItemCount() - 1);
  }
  int width = WidestText(column, from, to);
  if (column == 0) {
    width += 12;
  } else {
    // The label may start after a check box and an icon; that offset, taken from item 0, is added
    // to the text width. An offset of 20 and a widest text of 80 give 80 + 20 + 8 = 108.
    SListRect label, bounds;
    if (GetItemCount() > 0 && GetLabelRect(0, column, label) && GetSubItemBounds(0, column, bounds))
      width += label.left - bounds.left;
    width += 8;
  }
  // Set in the window only: the list's own width follows from it.
  m_window->SetWindowColumnWidth(at, width & 0xFFFF);
  return true;
}

// ---- geometry -----------------------------------------------------------

bool CListBase::GetSubItemBounds(long item, int column, SListRect& rect) const {
  if (!IsShown(column) || !m_window) return false;
  return m_window->WindowCellBounds(item, WindowIndex(column), rect);
}

// A label column's label starts after its check box and its icon; another
// cell's label is its bounds, after its icon when sub-items have images.
bool CListBase::GetLabelRect(long item, int column, SListRect& rect) const {
  if (!GetSubItemBounds(item, column, rect)) return false;
  SListRect icon;
  if (GetIconRect(item, column, icon)) {
    const bool label = column == LabelColumn();
    // Limited to the right edge, so a very narrow column yields an empty rectangle, not an
    // inverted one.
    rect.left = std::min(rect.right, label ? icon.right : icon.right + 2);
  }
  return true;
}

// For the label column this succeeds even without icons: the rectangle then has no width and only
// marks where the label begins. Other columns need the sub-item image style, a fixed label column,
// an icon width and an image in the cell.
bool CListBase::GetIconRect(long item, int column, SListRect& rect) const {
  SListRect bounds;
  if (!m_window || !GetSubItemBounds(item, column, bounds)) return false;
  const int width = m_window->SmallIconWidth();
  int left = bounds.left;
  if (column == LabelColumn()) {
    const int box = (m_extendedStyle & kExCheckBoxes) ? m_window->StateImageWidth() : 0;
    if (box > 0 || width > 0) left += kDefaultStateImageGap + box;
  } else {
    if (!(m_extendedStyle & kExSubItemImages) || m_movable || width <= 0 ||
        CellImage(item, column) < 0)
      return false;
    left += 2;
  }
  rect = bounds;
  rect.left = std::min(left, bounds.right);
  rect.right = std::min(left + width, bounds.right);
  // Centres the icon in a taller row: with height 20 and width 16 it starts 2 pixels below the
  // top.
  if (width > 0 && bounds.Height() > width) {
    rect.top = bounds.top + (bounds.Height() - width) / 2;
    rect.bottom = rect.top + width;
  }
  return true;
}

bool CListBase::GetStateImageRect(long item, SListRect& rect) const {
  const int label = LabelColumn();
  SListRect bounds, icon;
  if (label < 0 || !GetSubItemBounds(item, label, bounds) || !GetIconRect(item, label, icon))
    return false;
  // The check box is located from the cell bounds and the icon; an empty result means that there
  // is no box to hit.
  rect = StateImageRect(bounds, icon, kDefaultStateImageGap);
  return rect.Width() > 0;
}

bool CListBase::GetCellTextRect(long item, int column, SListRect& rect) const {
  SListRect label;
  if (!GetLabelRect(item, column, label) || !m_window) return false;
  const bool labelColumn = column == LabelColumn();
  // Column 0 keeps its label layout unless the label is movable and another column stands first.
  // IsTextFullyVisible and OnMouseMove apply the same rule, so measuring and tips agree.
  const bool column0AsLabel = column == 0 && !(m_movable && WindowIndex(0) != 0);
  rect = TextRect(label, m_window->TextWidth(GetItemText(item, column)), labelColumn,
                  column0AsLabel, m_columns[column]->format);
  return true;
}

SListHit CListBase::SubItemHitTest(int x, int y) const {
  SListHit hit;
  if (!m_window) return hit;
  const long item = m_window->ItemAt(x, y);
  if (item < 0) return hit;
  hit.item = item;
  // Columns are tried from the highest index down; where bounds overlap, the higher one wins.
  for (int c = GetColumnCount() - 1; c >= 0; --c) {
    SListRect bounds;
    if (GetSubItemBounds(item, c, bounds) && bounds.Contains(x, y)) {
      hit.subItem = c;
      break;
    }
  }
  if (hit.subItem < 0) {
    // The point is on a row but in none of its columns: the item stays set while the sub-item
    // stays negative.
    hit.flags = kHitNowhere;
    return hit;
  }
  SListRect text, state, row;
  GetCellTextRect(item, hit.subItem, text);
  const bool hasState = hit.subItem == LabelColumn() && GetStateImageRect(item, state);
  const bool hasRow = m_window->ItemBounds(item, row);
  hit.flags = CellHitFlags(x, y, text, nullptr, hasState ? &state : nullptr,
                           hasRow ? &row : nullptr, kDefaultStateImageGap);
  return hit;
}

bool CListBase::IsTextFullyVisible(long item, int column, const std::string& text) const {
  SListRect label;
  if (!GetLabelRect(item, column, label) || !m_window) return false;
  const bool column0AsLabel = column == 0 && !(m_movable && WindowIndex(0) != 0);
  return !LabelTipNeeded(m_window->TextWidth(text), label.Width(), column == LabelColumn(),
                         column0AsLabel, false);
}

// ---- hot tracking -------------------------------------------------------

long CListBase::ActivationHotItem(const SListHit& hit, bool itemSelected) const {
  if (!(m_extendedStyle & kExActivationStyles) || hit.item < 0) return -1;
  const unsigned onIconOrLabel = hit.flags & (kHitOnItemIcon | kHitOnItemLabel);
  const bool onItem =
      onIconOrLabel && ((m_extendedStyle & kExFullRowSelect) || hit.subItem == LabelColumn());
  if (!onItem) return -1;
  // Two-click activation is tested first and wins if both styles are set; only a selected item is
  // hot then.
  if (m_extendedStyle & kExTwoClickActivate) return itemSelected ? hit.item : -1;
  return (m_extendedStyle & kExOneClickActivate) ? hit.item : -1;
}

// Tracks two hot items: one for the activation styles and one for the themed look of an
// owner-drawn list. The result reports a change of the first only.
bool CListBase::OnHotTrack(const SListHit& hit, bool itemSelected) {
  const long hot = ActivationHotItem(hit, itemSelected);
  long themed = -1;
  if (m_ownerDrawn && m_explorer && hit.item >= 0) {
    const bool onLabelColumn =
        hit.subItem == LabelColumn() &&
        (hit.flags & (kHitOnItemLabel | kHitOnItemIcon | kHitOnItemStateIcon));
    if ((m_extendedStyle & kExFullRowSelect) ? (hit.flags & kHitOnItem) != 0 : onLabelColumn)
      themed = hit.item;
  }
  if (themed != m_themedHotItem) {
    // Over a background image the whole list is painted again.
    if (m_window && m_backgroundImage) {
      m_window->RefreshAll();
    } else if (m_window) {
      // The old and the new row are both repainted, one to lose the highlight and one to gain it.
      if (m_themedHotItem >= 0) m_window->RefreshItem(m_themedHotItem);
      if (themed >= 0) m_window->RefreshItem(themed);
    }
    m_themedHotItem = themed;
  }
  if (hot == m_hotItem) return false;
  if (m_window) {
    if (m_hotItem >= 0) m_window->RefreshItem(m_hotItem);
    if (hot >= 0) m_window->RefreshItem(hot);
  }
  m_hotItem = hot;
  return true;
}

// ---- keyboard sizing ----------------------------------------------------

void CListBase::OnCtrlKey(bool down) { m_ctrlDown = down && m_movable && WindowIndex(0) != 0; }

int CListBase::WidestText(int column, long from, long to) const {
  int widest = 0;
  if (!m_window) return 0;
  // An end that is negative or past the last item means the last item.
  if (to < 0 || to >= GetItemCount()) to = GetItemCount() - 1;
  for (long i = std::max(0L, from); i <= to; ++i)
    widest = std::max(widest, m_window->TextWidth(GetItemText(i, column)));
  return widest;
}

// Works only while Ctrl is held and column 0 has left the first place. The two columns affected by
// that move are measured here and the others use the window's autosize.
bool CListBase::OnKeypadPlus() {
  if (!m_ctrlDown || !m_movable || WindowIndex(0) == 0 || !m_window) return false;
  const std::vector<int> sequence = GetColumnOrderArray();
  for (int c : sequence) {
    if (!IsShown(c)) continue;
    if (c == LogicalIndex(0) && WindowIndex(c) != 0) {
      SetColumnWidth(c, (WidestText(c) + 12) & 0xFFFF);
    } else if (WindowIndex(c) == 0) {
      SListRect label, bounds;
      int offset = 0;
      if (GetItemCount() > 0 && GetLabelRect(0, c, label) && GetSubItemBounds(0, c, bounds))
        offset = label.left - bounds.left;
      SetColumnWidth(c, (WidestText(c) + offset + 8) & 0xFFFF);
    } else {
      SetColumnWidth(c, -1);  // the window's autosize
    }
  }
  return true;
}

// ---- tips ---------------------------------------------------------------

std::string CListBase::GetItemTipText(long) const { return {}; }

// With item -1 the next move over the same cell counts as a new one, so the tip is worked out
// again. The texts are left in place.
void CListBase::ResetTip() {
  m_tip.item = -1;
  m_tip.subItem = -1;
  m_tip.flags = 0;
  m_tip.labelTipActive = false;
}

// Compares the hit with the last one stored in m_tip and recomputes the tips only when item,
// column or hit part differ. infoTipChanged is cleared first, so it reports a change for a single
// call.
const STipState& CListBase::OnMouseMove(int x, int y, bool insideClient, bool appActive,
                                        bool insideTip) {
  m_tip.infoTipChanged = false;
  if (!insideClient) {
    ResetTip();
    return m_tip;
  }
  const SListHit hit = SubItemHitTest(x, y);
  if (!appActive) {
    // The first move after deactivation clears the tip; later ones find the flag down and leave it
    // alone.
    if (m_appActiveSeen) {
      m_appActiveSeen = false;
      ResetTip();
    }
    return m_tip;
  }
  m_appActiveSeen = true;
  if (!m_tipsEnabled) return m_tip;
  // A label tip can reach over neighbouring columns. While the pointer is inside the tip and on
  // the same row, it stays, even if another column lies beneath.
  if (m_tip.labelTipActive && hit.item >= 0 && hit.item == m_tip.item && hit.subItem >= 0 &&
      insideTip)
    return m_tip;
  if (hit.item < 0 || hit.subItem < 0) {
    ResetTip();
    return m_tip;
  }
  if (hit.item == m_tip.item && hit.subItem == m_tip.subItem && hit.flags == m_tip.flags)
    return m_tip;
  const bool itemChanged = hit.item != m_tip.item;
  m_tip.labelTipActive = false;
  m_tip.labelTipText.clear();
  if (m_infoTips) {
    // The text is asked for only when the row changes; moving within a row clears it.
    m_tip.infoTipText = itemChanged ? GetItemTipText(hit.item) : std::string();
    m_tip.infoTipChanged = itemChanged;
  }
  if (m_labelTips && (hit.flags & kHitOnItemLabel)) {
    SListRect label;
    if (GetLabelRect(hit.item, hit.subItem, label) && m_window) {
      m_tip.labelTipText = GetItemText(hit.item, hit.subItem);
      const bool labelColumn = hit.subItem == LabelColumn();
      const bool column0AsLabel = hit.subItem == 0 && !(m_movable && WindowIndex(0) != 0);
      // The text is stored before it is measured and cleared again if it fits, so it stays set
      // only with an active label tip.
      if (LabelTipNeeded(m_window->TextWidth(m_tip.labelTipText), label.Width(), labelColumn,
                         column0AsLabel, m_explorer)) {
        m_tip.labelTipActive = true;
        m_tip.labelRect = label;
        m_tip.labelColumn = labelColumn;
      } else {
        m_tip.labelTipText.clear();
      }
    }
  }
  // Stored last, because the comparisons above need the previous position.
  m_tip.item = hit.item;
  m_tip.subItem = hit.subItem;
  m_tip.flags = hit.flags;
  return m_tip;
}

void CListBase::OnMouseLeave(bool overItem) {
  if (!overItem) ResetTip();
}

// ---- label editing ------------------------------------------------------

void CListBase::OnBeginLabelEdit(long item) {
  m_editedItem = item;
  // Otherwise an Escape from an earlier edit would cancel this one.
  m_editCancelled = false;
  ResetTip();
}

bool CListBase::OnEndLabelEdit(const std::string& text, bool cancelled,
                               const EndEditHandler& parent) {
  // A nested call made while the parent handler runs returns at once, so the handler is not
  // entered twice.
  if (m_inEndEdit) return false;
  m_inEndEdit = true;
  cancelled = cancelled || m_editCancelled;
  const long item = m_editedItem;
  bool changed = false;
  if (parent) {
    // A null text tells the parent that the edit was cancelled. The label is written only if the
    // parent accepts it; without a parent nothing is stored.
    const bool accepted = parent(item, cancelled ? nullptr : &text);
    if (!cancelled && accepted) changed = SetItemText(item, 0, text);
  }
  // The state is reset on both outcomes, ready for the next OnBeginLabelEdit.
  m_editedItem = -1;
  m_editCancelled = false;
  m_inEndEdit = false;
  return changed;
}

}  // namespace nuvratools
