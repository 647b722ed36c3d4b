/*
 * Draws and runs a cell grid with two header rows and one fixed column, keeping each cell's image,
 * colours, weight and data in m_extras beside the text that wxGrid stores. The row methods change
 * the grid and m_extras together, because the renderer and the item accessors look a cell up by
 * the same row and column in both. SetUpColumns has to run before rows are added, since it creates
 * the header rows and sets the column count. Mouse and cursor events become callbacks to the
 * owner, and m_focusRow and m_focusColumn hold back repeated focus notices. A drag goes from a
 * left press through the motion handler to StartDrag, and the drop side then reports the recorded
 * source cell.
 */
#include "campaign/shell/WaveGridCtrl.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dc.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

namespace tide {

namespace {

// The fixed rows' and the row-number column's colour.
constexpr Colour kHeaderColour = 0xF7ECE4;

}  // namespace

// Draws a cell's image before its text; images come from the grid's list.
class CWaveCellRenderer : public wxGridCellStringRenderer {
 public:
  // The page's looks live beside the grid, not in per-cell attributes, so
  // that thousands of rows are filled and deleted without attribute tables.
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override {
    // The cast holds only while this renderer is installed on a CWaveGridCtrl, as that class's
    // constructor does.
    auto& wave = static_cast<CWaveGridCtrl&>(grid);
    const CWaveGridCtrl::SCellExtra* extra = wave.Extra(row, col);
    // Later assignments win: the attribute's colour first, then the cell's own, then the
    // selection's. A selected cell therefore shows neither its own background nor, further down,
    // its own text colour.
    wxColour background = attr.GetBackgroundColour();
    if (extra && extra->bk != kDefaultColour) background = CWaveGridCtrl::ToWx(extra->bk);
    if (isSelected) background = grid.GetSelectionBackground();
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    wxRect text = rect;
    // An index outside the image list draws nothing and leaves the text its full width, so cells
    // may be given images before the list is set.
    const int image = extra ? extra->image : -1;
    if (image >= 0 && wave.m_images && image < wave.m_images->GetImageCount()) {
      int w = 16, h = 16;
      wave.m_images->GetSize(image, w, h);
      // An image without text is centred; with text it sits at the left. In a cell 100 wide, a
      // 16-wide image starts at 42 when alone and at 2 beside text, which then loses 20 from its
      // left.
      const bool alone = wave.GetCellValue(row, col).empty();
      const int x = alone ? rect.x + (rect.width - w) / 2 : rect.x + 2;
      wave.m_images->Draw(image, dc, x, rect.y + (rect.height - h) / 2,
                          wxIMAGELIST_DRAW_TRANSPARENT);
      text.x += w + 4;
      text.width -= w + 4;
    }
    const wxString value = grid.GetCellValue(row, col);
    if (value.empty()) return;
    wxFont font = attr.GetFont();
    if (extra && extra->bold) font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    wxColour colour = attr.GetTextColour();
    if (extra && extra->fg != kDefaultColour) colour = CWaveGridCtrl::ToWx(extra->fg);
    if (isSelected) colour = grid.GetSelectionForeground();
    dc.SetTextForeground(colour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int hAlign = wxALIGN_LEFT, vAlign = wxALIGN_CENTRE;
    attr.GetAlignment(&hAlign, &vAlign);
    grid.DrawTextRectangle(dc, value, text.Deflate(2, 0), hAlign, vAlign);
  }
  wxGridCellRenderer* Clone() const override { return new CWaveCellRenderer; }
};

// The page's grids number their data rows from 1 without storing the
// numbers, so rows inserted or deleted never rewrite those below.
class CWaveGridTable : public wxGridStringTable {
 public:
  explicit CWaveGridTable(bool numbered) : wxGridStringTable(0, 0), m_numbered(numbered) {}
  wxString GetValue(int row, int col) override {
    // The first data row is row 2, so it shows 2 - 2 + 1 = 1. The number comes from the current
    // position at each call, which is why inserting a row renumbers those below.
    if (IsNumber(row, col)) return wxString::Format("%d", row - CWaveGridCtrl::kFixedRows + 1);
    return wxGridStringTable::GetValue(row, col);
  }
  void SetValue(int row, int col, const wxString& value) override {
    // Writes to a number cell are dropped, so the stored text there stays blank and cannot
    // disagree with the number shown.
    if (!IsNumber(row, col)) wxGridStringTable::SetValue(row, col, value);
  }
  bool IsEmptyCell(int row, int col) override {
    // The base class would call a number cell empty, as nothing is stored for it.
    return !IsNumber(row, col) && wxGridStringTable::IsEmptyCell(row, col);
  }

 private:
  bool IsNumber(int row, int col) const {
    return m_numbered && col == 0 && row >= CWaveGridCtrl::kFixedRows;
  }
  bool m_numbered;
};

CWaveGridCtrl::CWaveGridCtrl(wxWindow* parent, int kind)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_SIMPLE),
      m_kind(kind),
      m_clipboardFormat(kind == 0   ? platform::ui::RegisterClipboardFormat("NuvraQuestion")
                        : kind == 1 ? platform::ui::RegisterClipboardFormat("NuvraModality")
                                    : 0) {
  // Covers other kinds and a registration that gave 0. It must come before the drop core and the
  // drop target are made, as both are handed the format.
  if (m_clipboardFormat == 0) m_clipboardFormat = 1;
  m_dropCore = std::make_unique<platform::ui::CDropTargetCore>(
      *this, std::vector<unsigned>{m_clipboardFormat});
  platform::ui::RegisterDropTarget(*GetGridWindow(), *this, {m_clipboardFormat});
  // The grid owns the table because of the `true`, so nothing here deletes it. For other kinds
  // column 0 is ordinary stored text.
  SetTable(new CWaveGridTable(kind == 0 || kind == 1), true, wxGridSelectCells);
  SetRowLabelSize(0);
  SetColLabelSize(0);
  // This turns editing off for the whole grid without marking cells read-only, so the IsReadOnly
  // test in OnDragOver still depends on each cell's own attribute.
  EnableEditing(false);
  EnableDragRowSize(false);
  EnableGridLines(true);
  SetDefaultRenderer(new CWaveCellRenderer);
  SetDefaultCellBackgroundColour(ToWx(DefaultBackground()));
  SetCellHighlightPenWidth(0);
  SetCellHighlightROPenWidth(0);
  SetBackgroundColour(wxColour(228, 236, 247));
  Bind(wxEVT_GRID_SELECT_CELL, &CWaveGridCtrl::OnSelectCell, this);
  Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CWaveGridCtrl::OnLeftClick, this);
  Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &CWaveGridCtrl::OnRightClick, this);
  GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &CWaveGridCtrl::OnGridLeftDown, this);
  // Letting the button go before the drag distance is passed disarms the press, and later motion
  // is plain hovering.
  GetGridWindow()->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    event.Skip();
    m_pressCell = {-1, -1};
  });
  GetGridWindow()->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
    // A motion that started a drag is not skipped, so the grid does not also treat it as block
    // selection, and no hover is reported for it.
    if (OnGridDragMotion(event)) return;
    event.Skip();
    const std::pair<int, int> cell = DataCellAt(event.GetX(), event.GetY());
    if (onMouseOver) onMouseOver(cell.first, cell.second);
  });
  GetGridWindow()->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
    event.Skip();
    if (onMouseOver) onMouseOver(-1, -1);
  });
}

// The grid window is a child that the base class destroys later, so it still exists here to be
// revoked.
CWaveGridCtrl::~CWaveGridCtrl() { platform::ui::RevokeDropTarget(*GetGridWindow()); }

// Red is in the lowest byte: 0xF7ECE4 gives red 0xE4 = 228, green 0xEC = 236 and blue 0xF7 = 247,
// the same colour the constructor sets behind the cells.
wxColour CWaveGridCtrl::ToWx(Colour colour) {
  return wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void CWaveGridCtrl::SetUpColumns(int columns) {
  // The freeze is lifted before the rows and columns it covers are deleted; KeepHeaderFrozen
  // restores it once the header rows exist again.
  if (GetNumberFrozenRows() > 0 || GetNumberFrozenCols() > 0) FreezeTo(0, 0);
  if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
  if (GetNumberCols() > 0) DeleteCols(0, GetNumberCols());
  AppendCols(columns);
  AppendRows(kFixedRows);
  // Replaces all the old records: with 5 columns, m_extras is now 2 rows of 5 cells, matching the
  // grid.
  m_extras.assign(kFixedRows, std::vector<SCellExtra>(static_cast<std::size_t>(columns)));
  for (auto& cells : m_extras)
    for (SCellExtra& cell : cells) cell.bk = kHeaderColour;
  KeepHeaderFrozen();
  // Cleared without calling onFocusChanged, so the owner has to set a focus cell itself.
  m_focusRow = m_focusColumn = -1;
}

void CWaveGridCtrl::KeepHeaderFrozen() {
  // Refused while the window is smaller than the header: tried again on size.
  if (GetNumberRows() >= kFixedRows && GetNumberCols() >= kFixedColumns &&
      (GetNumberFrozenRows() != kFixedRows || GetNumberFrozenCols() != kFixedColumns))
    FreezeTo(kFixedRows, kFixedColumns);
}

int CWaveGridCtrl::GetFixedRowsHeight() const {
  int height = 0;
  // The second test covers a grid whose header rows have not been made yet, where the height is 0.
  for (int row = 0; row < kFixedRows && row < GetNumberRows(); ++row) height += GetRowSize(row);
  return height;
}

int CWaveGridCtrl::GetScrollableRowsHeight() const {
  int height = 0;
  for (int row = kFixedRows; row < GetNumberRows(); ++row) height += GetRowSize(row);
  return height;
}

void CWaveGridCtrl::SetRowNumberFont(const wxFont& font) {
  auto* attr = new wxGridCellAttr;
  attr->SetFont(font);
  attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  // The grid takes over the attribute, so it is not released here. Being a column attribute, it
  // also covers rows added later and the header cells of column 0.
  SetColAttr(0, attr);
}

int CWaveGridCtrl::AppendDataRow() {
  AppendRows(1);
  const int row = GetNumberRows() - 1;
  m_extras.emplace_back(static_cast<std::size_t>(GetNumberCols()));
  // Needs at least one column, so SetUpColumns must have been called with one or more.
  m_extras.back()[0].bk = kHeaderColour;
  return row;
}

int CWaveGridCtrl::InsertDataRow(int row) {
  if (row >= GetNumberRows()) return AppendDataRow();
  // A row inside the header is moved down to the first data row: asking for 0 inserts at 2.
  row = std::max(row, kFixedRows);
  InsertRows(row, 1);
  auto cells = std::vector<SCellExtra>(static_cast<std::size_t>(GetNumberCols()));
  cells[0].bk = kHeaderColour;
  m_extras.insert(m_extras.begin() + row, std::move(cells));
  // The focus stays with its content: with focus on row 5, an insert at 3 or at 5 makes it 6. The
  // owner is not notified, as the focused cell itself is the same.
  if (m_focusRow >= row) ++m_focusRow;
  return row;
}

void CWaveGridCtrl::DeleteDataRow(int row) {
  if (row < kFixedRows || row >= GetNumberRows()) return;
  DeleteRows(row, 1);
  m_extras.erase(m_extras.begin() + row);
  // With focus on row 5, deleting row 3 makes it 4, deleting row 5 clears it, and deleting row 7
  // leaves it alone.
  if (m_focusRow > row)
    --m_focusRow;
  else if (m_focusRow == row)
    m_focusRow = m_focusColumn = -1;  // the owner places the focus again
}

void CWaveGridCtrl::DeleteDataRows() {
  if (GetNumberRows() > kFixedRows) DeleteRows(kFixedRows, GetNumberRows() - kFixedRows);
  // The minimum keeps resize from growing the list: before SetUpColumns it is empty, and growing
  // it would add rows without cells.
  m_extras.resize(std::min<std::size_t>(m_extras.size(), kFixedRows));
  ClearSelection();
  m_focusRow = m_focusColumn = -1;
}

// The bounds check shared by the item accessors: they ignore writes outside the grid and answer a
// default for reads. The pointer must not be kept across calls that add or remove rows, since
// m_extras may move its cells.
CWaveGridCtrl::SCellExtra* CWaveGridCtrl::Extra(int row, int column) {
  if (row < 0 || column < 0 || row >= static_cast<int>(m_extras.size())) return nullptr;
  auto& cells = m_extras[static_cast<std::size_t>(row)];
  return column < static_cast<int>(cells.size()) ? &cells[static_cast<std::size_t>(column)]
                                                 : nullptr;
}

const CWaveGridCtrl::SCellExtra* CWaveGridCtrl::Extra(int row, int column) const {
  return const_cast<CWaveGridCtrl*>(this)->Extra(row, column);
}

void CWaveGridCtrl::SetItemText(int row, int column, const std::string& text) {
  if (Extra(row, column)) SetCellValue(row, column, wxString::FromUTF8(text));
}

std::string CWaveGridCtrl::GetItemText(int row, int column) const {
  // The text is read through the table, so in a numbered grid column 0 answers the computed
  // number: row 4 gives "3".
  return Extra(row, column) ? GetCellValue(row, column).utf8_string() : std::string();
}

void CWaveGridCtrl::SetItemImage(int row, int column, int image) {
  // Only the record changes. Unlike SetItemText, which goes through the grid, this requests no
  // repaint, and the same is true of the colour and bold setters.
  if (SCellExtra* extra = Extra(row, column)) extra->image = image;
}

int CWaveGridCtrl::GetItemImage(int row, int column) const {
  const SCellExtra* extra = Extra(row, column);
  return extra ? extra->image : -1;
}

void CWaveGridCtrl::SetItemData(int row, int column, long data) {
  if (SCellExtra* extra = Extra(row, column)) extra->data = data;
}

long CWaveGridCtrl::GetItemData(int row, int column) const {
  const SCellExtra* extra = Extra(row, column);
  return extra ? extra->data : 0;
}

void CWaveGridCtrl::SetItemFgColour(int row, int column, Colour colour) {
  SCellExtra* extra = Extra(row, column);
  if (!extra) return;
  extra->fg = colour;
}

Colour CWaveGridCtrl::GetItemFgColour(int row, int column) const {
  const SCellExtra* extra = Extra(row, column);
  return extra ? extra->fg : kDefaultColour;
}

void CWaveGridCtrl::SetItemBkColour(int row, int column, Colour colour) {
  SCellExtra* extra = Extra(row, column);
  if (!extra) return;
  extra->bk = colour;
}

Colour CWaveGridCtrl::GetItemBkColour(int row, int column) const {
  const SCellExtra* extra = Extra(row, column);
  // A cell without a colour of its own answers kDefaultColour, not the shade from
  // DefaultBackground that is painted for it.
  return extra ? extra->bk : kDefaultColour;
}

void CWaveGridCtrl::SetItemBold(int row, int column, bool bold) {
  SCellExtra* extra = Extra(row, column);
  if (!extra) return;
  extra->bold = bold;
}

bool CWaveGridCtrl::IsItemBold(int row, int column) const {
  const SCellExtra* extra = Extra(row, column);
  return extra && extra->bold;
}

void CWaveGridCtrl::SetFocusCell(int row, int column) {
  if (row < 0 || row >= GetNumberRows() || column < 0 || column >= GetNumberCols()) return;
  // When the cursor really moves, the grid's event reaches OnSelectCell, which updates the focus
  // fields and notifies the owner. The test below then finds them equal, so the owner hears once.
  SetGridCursor(row, column);
  // wxGrid sends no event when the cursor is already there; the owner still hears.
  if (m_focusRow != row || m_focusColumn != column) {
    // Stored before the callback, so an owner that asks for the focus cell inside it gets the new
    // one.
    m_focusRow = row;
    m_focusColumn = column;
    if (onFocusChanged) onFocusChanged(row, column);
  }
}

void CWaveGridCtrl::SelectCell(int row, int column) {
  if (row < kFixedRows || column < kFixedColumns || row >= GetNumberRows() ||
      column >= GetNumberCols())
    return;
  // The final `false` replaces the current selection instead of adding to it.
  SelectBlock(row, column, row, column, false);
}

void CWaveGridCtrl::GoToCell(int row, int column) {
  SetFocus();
  SetFocusCell(row, column);
  SelectCell(row, column);
  MakeCellVisible(row, column);
}

bool CWaveGridCtrl::StartDrag(bool runLoop) {
  const std::pair<int, int> focus{m_focusRow, m_focusColumn};
  // Zero or more agrees to the drag. A refusal also clears the source cell, so none is left from
  // an earlier drag.
  if (!onQueryDrag || onQueryDrag(focus.first, focus.second) < 0) {
    m_dragSourceCell = {-1, -1};
    return false;
  }
  // Recorded before the loop runs, because OnDragLeave and OnDrop pass this cell to the owner.
  m_dragSourceCell = focus;
  if (runLoop) RunDragLoop();
  return true;
}

void CWaveGridCtrl::RunDragLoop() {
  platform::ui::DoDragDrop(*this, {{m_clipboardFormat, {0}}},
                           platform::ui::DROPEFFECT_COPY | platform::ui::DROPEFFECT_MOVE);
}

void CWaveGridCtrl::OnGridLeftDown(wxMouseEvent& event) {
  event.Skip();  // the grid focuses and selects the cell as ever
  m_pressPoint = event.GetPosition();
  // A press on a header, on column 0 or on empty space stores (-1, -1), which keeps
  // OnGridDragMotion from starting anything.
  m_pressCell = DataCellAt(event.GetX(), event.GetY());
}

// True when the motion started a drag. A press outside a draggable cell
// leaves the motion to the grid, whose block selection goes on.
bool CWaveGridCtrl::OnGridDragMotion(wxMouseEvent& event) {
  if (m_pressCell.first < 0) return false;
  // The release may have happened where this window did not hear of it, so the button's state is
  // checked on every motion while a press is armed.
  if (!event.LeftIsDown()) {
    m_pressCell = {-1, -1};
    return false;
  }
  const int dx = std::abs(event.GetX() - m_pressPoint.x), dy = std::abs(event.GetY() - m_pressPoint.y);
  // GetMetric answers -1 for a metric the platform lacks; the floor of 1 keeps a motionless
  // pointer from counting as a drag. With a limit of 4, moving 4 does nothing and moving 5 goes
  // on.
  const int limitX = std::max(1, wxSystemSettings::GetMetric(wxSYS_DRAG_X, this));
  const int limitY = std::max(1, wxSystemSettings::GetMetric(wxSYS_DRAG_Y, this));
  if (dx <= limitX && dy <= limitY) return false;
  // Disarmed before the owner is asked, so a refused drag is not asked for again on every further
  // motion of the same press.
  const std::pair<int, int> pressed = m_pressCell;
  m_pressCell = {-1, -1};
  // The drag carries the pressed cell, which the press made the focus.
  if (pressed != std::make_pair(m_focusRow, m_focusColumn)) return false;
  // Asks the owner and records the source without entering the loop, because the mouse capture has
  // to be released first.
  if (!StartDrag(false)) return false;
  // The grid's own selection drag ends here; the drag loop takes the mouse.
  CancelMouseCapture();
  // The capture may already be gone after the call above, and wxWidgets asserts when a window
  // releases a mouse it does not hold.
  if (GetGridWindow()->HasCapture()) GetGridWindow()->ReleaseMouse();
  // Block selection may have spread while the pointer moved; this brings it back to the one cell
  // being dragged.
  SelectCell(pressed.first, pressed.second);
  RunDragLoop();
  return true;
}

std::pair<int, int> CWaveGridCtrl::DataCellAt(int x, int y) const {
  int ux = 0, uy = 0;
  // XYToCell expects positions that include the scroll offset. A point past the last row or column
  // yields -1, which fails the same test as a header cell.
  CalcUnscrolledPosition(x, y, &ux, &uy);
  const wxGridCellCoords cell = XYToCell(ux, uy);
  if (cell.GetRow() < kFixedRows || cell.GetCol() < kFixedColumns) return {-1, -1};
  return {cell.GetRow(), cell.GetCol()};
}

unsigned CWaveGridCtrl::OnDragOver(const std::vector<unsigned>&, int x, int y, unsigned keyState,
                                   unsigned allowed) {
  const std::pair<int, int> cell = DataCellAt(x, y);
  if (cell.first < 0) {
    OnDragLeave();
    m_lastHovered = {-1, -1};
    return platform::ui::DROPEFFECT_NONE;
  }
  // A read-only cell is no target; the owner is not asked.
  if (IsReadOnly(cell.first, cell.second)) return platform::ui::DROPEFFECT_NONE;
  // Without a callback every writable data cell accepts; with one, zero or more accepts.
  if (onDragOver && onDragOver(cell.first, cell.second) < 0) return platform::ui::DROPEFFECT_NONE;
  // Reached only when nothing has refused the cell. OnDrop passes on no target, so the owner reads
  // it from GetLastHoveredCell.
  m_lastHovered = cell;
  const unsigned wanted = (keyState & platform::ui::MK_CONTROL) ? platform::ui::DROPEFFECT_COPY
                                                                : platform::ui::DROPEFFECT_MOVE;
  // There is no fallback to the other effect: if only copying is allowed and Ctrl is up, the
  // answer is none.
  return (allowed & wanted) ? wanted : platform::ui::DROPEFFECT_NONE;
}

void CWaveGridCtrl::OnDragLeave() {
  if (onDragLeave) onDragLeave(m_dragSourceCell.first, m_dragSourceCell.second);
}

bool CWaveGridCtrl::OnDrop(const platform::ui::CDragData&, unsigned, int, int) {
  // The owner hears the leave before the drop, so it can clear its hover marks before it changes
  // any cells.
  OnDragLeave();
  if (onDrop) onDrop(m_dragSourceCell.first, m_dragSourceCell.second);
  return true;
}

void CWaveGridCtrl::OnSelectCell(wxGridEvent& event) {
  event.Skip();
  const int row = event.GetRow(), column = event.GetCol();
  // Drops events for a cell that already has the focus, so onFocusChanged reports changes only.
  if (row == m_focusRow && column == m_focusColumn) return;
  m_focusRow = row;
  m_focusColumn = column;
  if (onFocusChanged) onFocusChanged(row, column);
}

void CWaveGridCtrl::OnLeftClick(wxGridEvent& event) {
  if (event.GetRow() < kFixedRows) {
    // A header click never moves the focus or the selection.
    if (m_headerClicksToOwner && onHeaderClick) onHeaderClick(event.GetRow(), event.GetCol());
    return;
  }
  // Runs before Skip lets the grid move its cursor, so the owner still sees the old focus cell. A
  // click in column 0 is not reported but still reaches the grid.
  if (onCellClick && event.GetCol() >= kFixedColumns) onCellClick(event.GetRow(), event.GetCol());
  event.Skip();
}

void CWaveGridCtrl::OnRightClick(wxGridEvent& event) {
  // Selects directly instead of through SelectCell, which ignores header cells and column 0. The
  // focus cell does not change.
  SelectBlock(event.GetRow(), event.GetCol(), event.GetRow(), event.GetCol(), false);
  if (onRightClick) onRightClick(event.GetRow(), event.GetCol());
}

}  // namespace tide
