// The campaign manager's grid (the reconciliation page's two grids): a
// wxGrid whose first two rows are frozen header rows and whose first column
// is frozen, with the kit calls the page makes: per-cell image, item data,
// colours and bold font, focus and selection helpers, and the owner's
// notifications as callbacks answered at once.
#pragma once

#include <wx/grid.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "campaign/views/ColourFlash.h"
#include "platform/ui/DragDrop.h"

class wxImageList;

namespace tide {

class CWaveGridCtrl : public wxGrid, public platform::ui::CDropHandler {
 public:
  // `kind`: 0 questions ("NuvraQuestion" drags), 1 responses ("NuvraModality").
  CWaveGridCtrl(wxWindow* parent, int kind);

  ~CWaveGridCtrl() override;

  int GetKind() const { return m_kind; }
  // The registered format of the grid's kind (1, plain text, for another kind).
  unsigned GetClipboardFormat() const { return m_clipboardFormat; }
  void SetImageList(wxImageList* images) { m_images = images; }  // not owned
  wxImageList* GetImageList() const { return m_images; }

  // Columns and the two frozen header rows; data rows are deleted.
  void SetUpColumns(int columns);
  static constexpr int kFixedRows = 2;
  static constexpr int kFixedColumns = 1;
  int GetFixedRowCount() const { return kFixedRows; }
  int GetRowCount() const { return GetNumberRows(); }
  int GetFixedRowsHeight() const;
  void KeepHeaderFrozen();
  int GetScrollableRowsHeight() const;

  // Column 0's font, centred: the row numbers.
  void SetRowNumberFont(const wxFont& font);
  // Appends one data row; answers its index.
  int AppendDataRow();
  // A data row inserted before `row` (appended past the last), or deleted;
  // the focus row follows its row.
  int InsertDataRow(int row);
  void DeleteDataRow(int row);
  void DeleteDataRows();

  void SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;
  void SetItemImage(int row, int column, int image);
  int GetItemImage(int row, int column) const;
  void SetItemData(int row, int column, long data);
  long GetItemData(int row, int column) const;
  void SetItemFgColour(int row, int column, Colour colour);
  Colour GetItemFgColour(int row, int column) const;
  void SetItemBkColour(int row, int column, Colour colour);
  Colour GetItemBkColour(int row, int column) const;
  void SetItemBold(int row, int column, bool bold);
  bool IsItemBold(int row, int column) const;
  static wxColour ToWx(Colour colour);
  Colour DefaultBackground() const { return 0xF8F8F8; }

  // Focus cell set by code; the owner hears of it as of a click.
  void SetFocusCell(int row, int column);
  int GetFocusRow() const { return m_focusRow; }
  int GetFocusColumn() const { return m_focusColumn; }
  // Nothing for a fixed row or column or a cell that does not exist.
  void SelectCell(int row, int column);
  // Focus, that single cell selected and scrolled into view.
  void GoToCell(int row, int column);

  // Drag and drop carrying the grid's own format; the data says nothing,
  // the owner knows the cells from the notifications. A drag starts from
  // the focus cell when the owner agrees (none asked: no drag); `runLoop`
  // false only records the start (tests). The mouse starts one when a
  // pressed data cell is moved past the system's drag distance.
  bool StartDrag(bool runLoop = true);
  std::pair<int, int> GetDragSourceCell() const { return m_dragSourceCell; }
  std::pair<int, int> GetLastHoveredCell() const { return m_lastHovered; }
  // The decision core of drops on this grid (what the toolkit's target feeds).
  platform::ui::CDropTargetCore& DropCore() { return *m_dropCore; }
  unsigned OnDragOver(const std::vector<unsigned>& offered, int x, int y, unsigned keyState,
                      unsigned allowed) override;
  void OnDragLeave() override;
  bool OnDrop(const platform::ui::CDragData& data, unsigned effect, int x, int y) override;
  // The data cell at a point of the grid window, (-1, -1) for none.
  std::pair<int, int> DataCellAt(int x, int y) const;

  bool m_headerClicksToOwner = false;
  // The owner's notifications, answered at once.
  std::function<void(int row, int column)> onFocusChanged;
  std::function<void(int row, int column)> onRightClick;
  std::function<void(int row, int column)> onCellClick;  // a data cell, before the focus moves
  std::function<int(int row, int column)> onHeaderClick;
  std::function<int(int row, int column)> onQueryDrag;  // negative: no drag
  std::function<int(int row, int column)> onDragOver;   // negative: no drop target
  std::function<void(int row, int column)> onDragLeave;
  std::function<void(int row, int column)> onDrop;
  // The mouse over a data cell, (-1, -1) over none.
  std::function<void(int row, int column)> onMouseOver;

 private:
  struct SCellExtra {
    int image = -1;
    long data = 0;
    Colour fg = kDefaultColour, bk = kDefaultColour;
    bool bold = false;
  };
  SCellExtra* Extra(int row, int column);
  const SCellExtra* Extra(int row, int column) const;
  void OnSelectCell(wxGridEvent& event);
  void OnLeftClick(wxGridEvent& event);
  void OnRightClick(wxGridEvent& event);

  int m_kind;
  unsigned m_clipboardFormat;
  std::unique_ptr<platform::ui::CDropTargetCore> m_dropCore;
  // A left press on a data cell, watched until the pointer passes the
  // system's drag distance (a drag) or the button comes up.
  void OnGridLeftDown(wxMouseEvent& event);
  bool OnGridDragMotion(wxMouseEvent& event);
  void RunDragLoop();
  std::pair<int, int> m_pressCell{-1, -1};
  wxPoint m_pressPoint;
  std::pair<int, int> m_dragSourceCell{-1, -1};
  std::pair<int, int> m_lastHovered{-1, -1};
  wxImageList* m_images = nullptr;
  std::vector<std::vector<SCellExtra>> m_extras;
  int m_focusRow = -1, m_focusColumn = -1;
  bool m_settingFocus = false;

  friend class CWaveCellRenderer;
};

}  // namespace tide
