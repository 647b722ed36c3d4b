// The campaign manager's grid (the reconciliation page's two grids): a
// wxGrid whose first two rows are frozen header rows and whose first column
// is frozen, with the kit calls the page makes: per-cell image, item data,
// colours and bold font, focus and selection helpers, and the owner's
// notifications as callbacks answered at once.
#pragma once

#include <wx/grid.h>

#include <functional>
#include <string>
#include <vector>

#include "campaign/views/ColourFlash.h"

class wxImageList;

namespace tide {

// Drop effects of the grid's drag decisions.
inline constexpr int DROPEFFECT_NONE = 0;
inline constexpr int DROPEFFECT_COPY = 1;
inline constexpr int DROPEFFECT_MOVE = 2;

class CWaveGridCtrl : public wxGrid {
 public:
  // `kind`: 0 questions ("NuvraQuestion" drags), 1 responses ("NuvraModality").
  CWaveGridCtrl(wxWindow* parent, int kind);

  int GetKind() const { return m_kind; }
  const std::string& GetClipboardFormat() const { return m_clipboardFormat; }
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

  // Whether a drag over (row, column) is taken: only the grid's own kind
  // of data, only on a data cell the owner accepts; Ctrl copies.
  int DragOverEffect(const std::string& format, int row, int column, bool ctrl);

  bool m_headerClicksToOwner = false;
  std::function<void(int row, int column)> onFocusChanged;
  std::function<void(int row, int column)> onRightClick;
  std::function<int(int row, int column)> onHeaderClick;
  std::function<int(int row, int column)> onDragOver;  // negative: no drop target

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
  std::string m_clipboardFormat;
  wxImageList* m_images = nullptr;
  std::vector<std::vector<SCellExtra>> m_extras;
  int m_focusRow = -1, m_focusColumn = -1;
  std::pair<int, int> m_lastDropTarget{-1, -1};
  bool m_settingFocus = false;

  friend class CWaveCellRenderer;
};

}  // namespace tide
