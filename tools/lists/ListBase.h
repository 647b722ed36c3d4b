// CListBase: the engine of the tools program's report lists. The owner speaks
// in logical columns (hidden ones counted); only shown columns exist in the
// window, placed in display order. Every text lives once, in the list's
// shadow, and the window asks for it when it draws. The column layout
// (visibility, widths, order, sort column) goes to and from 8 + 9 x n bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/lists/ListGeometry.h"
#include "tools/lists/ListPaint.h"

namespace nuvratools {

// What the engine asks of the window. Column numbers here are the window's
// own: positions among the shown columns, left to right.
class CListWindow {
 public:
  virtual ~CListWindow() = default;
  virtual bool InsertWindowColumn(int at, const std::string& text, int format, int width) = 0;
  virtual bool DeleteWindowColumn(int at) = 0;
  virtual int GetWindowColumnWidth(int at) const = 0;
  virtual bool SetWindowColumnWidth(int at, int width) = 0;
  virtual void SetWindowColumnHeader(int at, const std::string& text, int format) = 0;
  // The header's sort mark: `at` -1 removes it.
  virtual void ShowSortMark(int at, bool ascending) = 0;
  // The tinted column: -1 for none.
  virtual void SetSelectedColumn(int at) = 0;
  virtual void SetWindowItemCount(long count) = 0;
  virtual void RefreshItem(long item) = 0;
  virtual void RefreshAll() = 0;
  virtual void SetCheckBoxes(bool on) = 0;
  virtual int TextWidth(const std::string& text) const = 0;
  virtual int ScreenDepth() const = 0;
  virtual SListColour BackgroundColour() const = 0;
  virtual std::vector<long> SelectedItems() const = 0;
  virtual long FocusedItem() const = 0;
  // A cell's bounds, the row's bounds and the icon rectangle of a row's
  // label cell, in client coordinates; false when there is no such row.
  virtual bool WindowCellBounds(long item, int at, SListRect& rect) const = 0;
  virtual bool ItemBounds(long item, SListRect& rect) const = 0;
  // The row under a point (-1 for none).
  virtual long ItemAt(int x, int y) const = 0;
  // Width of a check box drawn at a row's left (0 without check boxes).
  virtual int StateImageWidth() const = 0;
  // Width of the small images (0 without an image list).
  virtual int SmallIconWidth() const { return 0; }
  virtual bool IsWindowEnabled() const { return true; }
  // The visible rows, for an owner-data list's divider sizing.
  virtual long TopItem() const { return 0; }
  virtual long RowsPerPage() const { return 0; }
  // The rows' background: null for none (a background image shows
  // through). False when the window refuses it.
  virtual bool SetWindowBackgroundColour(const SListColour* colour) {
    (void)colour;
    return false;
  }
};

// A column as the owner describes it.
struct SListColumn {
  std::string text;
  int format = kFormatLeft;
  int width = 0;
  int order = -1;    // logical order; -1 keeps the index
  int subItem = -1;  // filled on reading: the logical index
  int image = -1;
};

struct SListHit {
  long item = -1;
  int subItem = -1;  // logical
  unsigned flags = kHitNowhere;
};

struct SColumnMenuEntry {
  int column = 0;  // the command identifier
  std::string text;
  bool grayed = false;
  bool checked = false;
};

// What the list shows over the mouse after a move.
struct STipState {
  bool labelTipActive = false;
  std::string labelTipText;
  long item = -1;
  int subItem = -1;
  unsigned flags = 0;
  SListRect labelRect;  // client coordinates of the tip's cell
  bool labelColumn = false;
  std::string infoTipText;
  bool infoTipChanged = false;
};

class CListBase {
 public:
  // The owner's comparison of two items' data (negative, 0, positive).
  using CompareFunc = std::function<int(std::intptr_t, std::intptr_t, std::intptr_t)>;
  // The parent supplies texts given as callbacks (item, logical column, data).
  using TextProvider = std::function<std::string(long, int, std::intptr_t)>;
  // The parent's answer to the end of an edit: false refuses the text.
  using EndEditHandler = std::function<bool(long item, const std::string* text)>;
  // A derived view's image of a cell (item, logical column, data).
  using ImageProvider = std::function<int(long, int, std::intptr_t)>;

  CListBase();
  virtual ~CListBase();
  CListBase(const CListBase&) = delete;
  CListBase& operator=(const CListBase&) = delete;

  void AttachWindow(CListWindow* window) { m_window = window; }
  CListWindow* Window() const { return m_window; }
  void SetOwnerDrawn(bool on) { m_ownerDrawn = on; }
  bool IsOwnerDrawn() const { return m_ownerDrawn; }
  void SetTextProvider(TextProvider provider) { m_textProvider = std::move(provider); }
  void SetImageProvider(ImageProvider provider) { m_imageProvider = std::move(provider); }

  // Columns (logical numbers).
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  int InsertColumn(int index, const SListColumn& column);
  bool DeleteColumn(int column);
  bool GetColumn(int column, SListColumn& out) const;
  bool SetColumn(int column, const SListColumn& change, bool setText, bool setFormat,
                 bool setOrder);
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);
  std::vector<int> GetColumnOrderArray() const;
  bool SetColumnOrderArray(const std::vector<int>& columns);
  bool EnableColumn(int column, bool enable);
  bool EnableColumnHiding(int column, bool hideable);
  void ShowColumn(int column, bool show);
  bool IsColumnShown(int column) const;
  bool IsColumnHideable(int column) const;
  bool IsColumnVisible(int column) const;
  int GetColumnOrder(int column) const;

  // Numbering: physical index (among shown columns, in logical sequence),
  // window position (among shown columns, in display sequence).
  int PhysicalIndex(int column) const;
  int LogicalIndex(int physical) const;
  int PhysicalOrder(int logicalOrder) const;
  int LogicalOrder(int physicalOrder) const;
  int WindowIndex(int column) const;
  int LogicalOfWindow(int at) const;

  // Items.
  long GetItemCount() const {
    return m_ownerData ? m_ownerDataCount : static_cast<long>(m_items.size());
  }
  // An owner-data list keeps no rows: the owner gives their number and
  // answers every text through the text provider (data 0). Its rows take
  // no texts, data or checks of their own.
  void SetOwnerData(bool on);
  bool IsOwnerData() const { return m_ownerData; }
  void SetOwnerDataCount(long count);
  // The rows the window is about to draw, as it hints them to the owner.
  void OnCacheHint(long from, long to);
  long CacheHintFrom() const { return m_cacheFrom; }
  long CacheHintTo() const { return m_cacheTo; }
  long InsertItem(long index, const std::string& text, std::intptr_t data = 0);
  // Fills many rows at once (benches, owners that load a whole report):
  // each row's texts by logical column.
  void AppendItems(std::vector<std::vector<std::string>> rows, std::intptr_t firstData = 0);
  bool SetItemText(long item, int column, const std::string& text);
  bool SetItemTextCallback(long item, int column);
  std::string GetItemText(long item, int column) const;
  // The shadow's own text of a cell, or null (the window's draw path).
  const std::string* CellText(long item, int column) const;
  bool SetItemData(long item, std::intptr_t data);
  std::intptr_t GetItemData(long item) const;
  bool SetItemImage(long item, int column, int image);
  int GetItemImage(long item, int column) const;
  bool DeleteItem(long item);
  bool DeleteAllItems();
  long FindItemByData(long start, std::intptr_t data, bool wrap) const;
  bool SortItems(const CompareFunc& compare, std::intptr_t param);

  // Check boxes.
  bool GetCheck(long item) const;
  bool SetCheck(long item, bool checked);
  long GetFirstCheckedItemPosition() const;
  long GetNextCheckedItem(long& position) const;
  // A click on an item's state image: a selected item gives its new state to
  // the whole selection. Returns the items changed.
  std::vector<long> ToggleCheckFromClick(long item);
  // Space: the focused item's new state goes to every selected item. False
  // when there is no check box or no focused item (the key goes on);
  // `changed` receives the items whose box was set.
  bool ToggleCheckFromSpace(std::vector<long>* changed = nullptr);

  // Sort state (signed 1-based logical column, 0 for none).
  int GetSortColumn() const { return m_sortColumn; }
  void SetSortColumn(int sortColumn);
  void ShowSortArrows(bool show, int sortColumn);
  bool ColorSortColumn(bool enable, int sortColumn);
  bool IsSortColumnColored() const { return m_tintOn; }
  SListColour TintColour() const { return m_tint; }
  // A click on the header at a window position; returns the logical column.
  int OnColumnClick(int at);
  // The window column under which the tint is drawn, or -1.
  int TintedWindowColumn() const;

  // Extended styles and colours.
  std::uint32_t SetExtendedStyle(std::uint32_t mask, std::uint32_t value);
  std::uint32_t GetExtendedStyle() const { return m_extendedStyle; }
  // The tint follows a new background (off and on again); false when off.
  bool OnBackgroundColourChanged();
  // The owner's background colour (null: none). While a background image is
  // shown a colour is only kept for when the image goes. False when the
  // window refuses it.
  bool SetBkColor(const SListColour* colour);
  bool IsBkColorSetByOwner() const { return m_bkSetByOwner; }
  // The window took a background image (`taken`) or has none: the
  // background colour gives way to the image and comes back after it.
  // Returns whether an image is shown.
  bool SetBkImage(bool taken);
  bool HasBkImage() const { return m_backgroundImage; }
  // The desktop's colours changed: a background the owner never set follows
  // the desktop's window colour, the sort marks and the tint are renewed.
  void OnSysColorChange(SListColour windowColour);

  // Column state bytes and the profile.
  bool GetColumnState(std::vector<std::uint8_t>& state) const;
  bool RestoreColumnState(const std::uint8_t* data, std::size_t size);
  bool ReadColumnState(const std::string& section, const std::string& entry);
  bool WriteColumnState(const std::string& section, const std::string& entry) const;

  // The header's column menu (empty: no menu) and its commands.
  std::vector<SColumnMenuEntry> ColumnMenu() const;
  bool OnCommand(int id, int notifyCode);

  // Movable label column (owner-drawn lists only) and header drags.
  bool SetLabelColumnMovable(bool on);
  bool IsLabelColumnMovable() const { return m_movable; }
  int LabelColumn() const;
  void OnHeaderEndDrag(int fromAt, int toAt);
  // A double click on the divider right of a header item (window position):
  // in the movable mode the label columns are sized to their texts; false
  // leaves it to the window.
  bool OnDividerDoubleClick(int at);

  // Geometry in logical columns.
  bool GetSubItemBounds(long item, int column, SListRect& rect) const;
  bool GetLabelRect(long item, int column, SListRect& rect) const;
  bool GetStateImageRect(long item, SListRect& rect) const;
  bool GetCellTextRect(long item, int column, SListRect& rect) const;
  SListHit SubItemHitTest(int x, int y) const;
  bool IsTextFullyVisible(long item, int column, const std::string& text) const;

  // Hot tracking: the item an activation style makes hot under a hit (-1
  // for none); owner-drawn lists show the hand cursor over it.
  long ActivationHotItem(const SListHit& hit, bool itemSelected) const;
  bool OnHotTrack(const SListHit& hit, bool itemSelected);
  long HotItem() const { return m_hotItem; }
  // The item the theme draws hot (owner-drawn themed lists only).
  long ThemedHotItem() const { return m_themedHotItem; }
  bool ShowsHandCursor() const { return m_ownerDrawn && m_hotItem >= 0; }

  // Keyboard: Ctrl held, then keypad plus sizes every column to its texts.
  void OnCtrlKey(bool down);
  bool OnKeypadPlus();

  // Tips.
  void SetExplorerStyle(bool on) { m_explorer = on; }
  bool IsExplorerStyle() const { return m_explorer; }
  const STipState& OnMouseMove(int x, int y, bool insideClient, bool appActive, bool insideTip);
  void OnMouseLeave(bool overItem);
  void ResetTip();
  const STipState& Tip() const { return m_tip; }
  bool TipsEnabled() const { return m_tipsEnabled; }
  virtual std::string GetItemTipText(long item) const;

  // Owner drawing: one row, in display order, from the engine's rectangles.
  // `state` holds the item's selected and focused bits.
  void DrawItem(CListPainter& dc, long item, unsigned state, const SDrawEnv& env);
  // Replaceable by a derived list.
  virtual void DrawSmallIcon(CListPainter& dc, const SDrawItem& item, const SListRect& rect);
  virtual void DrawStateIcon(CListPainter& dc, const SDrawItem& item, const SListRect& rect);
  virtual void DrawSubItemText(CListPainter& dc, const SDrawItem& cell, const SListColumn& column,
                               const SListRect& rect);
  // The image a cell shows (-1: none) and the state-image bits of a row.
  int CellImage(long item, int column) const;
  unsigned ItemStateImage(long item) const;
  bool GetIconRect(long item, int column, SListRect& rect) const;

  // Custom drawing of an ordinary list: the answer to a stage.
  unsigned OnCustomDraw(SCustomDraw& draw);
  void SetBackgroundImageShown(bool on) { m_backgroundImage = on; }
  const std::vector<long>& RepaintList() const { return m_repaint; }

  // Label editing.
  void OnBeginLabelEdit(long item);
  void CancelEditLabel() { m_editCancelled = true; }
  // The edit box ended with `text`: the parent is told, and an accepted
  // text goes to the shadow. Returns whether the shadow changed.
  bool OnEndLabelEdit(const std::string& text, bool cancelled, const EndEditHandler& parent);
  long EditedItem() const { return m_editedItem; }

 protected:
  struct SColumnData;
  struct SCell;
  struct SItemData;

  bool IsShown(int column) const;
  void HideInternal(int column, bool disable);
  bool ShowInternal(int column);
  void MoveToOrder(int column, int order);
  void KeepShownWidths();
  void RebuildWindowColumns();
  void UpdateSortMarks();
  void UpdateSelectedColumn();
  int WindowPositionForOrder(int order) const;
  SCell& Cell(long item, int column);
  const SCell* FindCell(long item, int column) const;
  void KeepLabelAlignment(int column);
  int WidestText(int column, long from = 0, long to = -1) const;
  bool ApplyBkColor(const SListColour* colour, bool byOwner);
  bool HasRecord(long item) const { return item >= 0 && item < static_cast<long>(m_items.size()); }

  CListWindow* m_window = nullptr;
  std::vector<std::unique_ptr<SColumnData>> m_columns;
  std::vector<std::unique_ptr<SItemData>> m_items;
  int m_hideableCount = 0;
  int m_sortColumn = 0;
  bool m_sortMarks = false;
  bool m_tintOn = false;
  SListColour m_tint;
  std::uint32_t m_extendedStyle = 0;
  bool m_infoTips = false;
  bool m_labelTips = false;
  bool m_ownerDrawn = false;
  bool m_movable = false;
  bool m_explorer = false;
  bool m_ctrlDown = false;
  long m_hotItem = -1;
  int m_labelAlignment = kFormatLeft;
  TextProvider m_textProvider;
  ImageProvider m_imageProvider;
  long m_themedHotItem = -1;
  bool m_backgroundImage = false;
  bool m_bkSetByOwner = false;
  bool m_bkKept = false;  // a colour kept for when the image goes
  SListColour m_bkKeptColour;
  bool m_ownerData = false;
  long m_ownerDataCount = 0;
  long m_cacheFrom = 2147483647;
  long m_cacheTo = 0;
  std::vector<long> m_repaint;
  SDrawEnv m_drawEnv;
  STipState m_tip;
  bool m_tipsEnabled = true;
  bool m_appActiveSeen = false;
  long m_editedItem = -1;
  bool m_editCancelled = false;
  bool m_inEndEdit = false;
};

}  // namespace nuvratools
