// A window for the list engine that only records: its columns in display
// order, the sort mark, the tinted column, a fixed grid of rows 20 pixels
// high, texts 7 pixels a character, and the selection a test gives it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tools/lists/ListBase.h"

namespace nuvtest {

// Columns are addressed by their position in the window, counting only the shown ones, not by the
// list's own column numbers. The fields are public so that a test can set what the list will be
// told and read what it did.
class CFakeListWindow : public nuvratools::CListWindow {
 public:
  struct SColumn {
    std::string text;
    int width;
  };
  std::vector<SColumn> columns;
  int sortMark = -1;
  bool ascending = true;
  int selectedColumn = -1;
  long itemCount = 0;
  int refreshes = 0;
  bool checkBoxes = false;
  // Makes every column insert fail, so a test can check that the list copes with a window that
  // says no.
  bool refuseInsert = false;
  nuvratools::SListColour background{255, 255, 255};
  int depth = 24;
  std::vector<long> selected;
  long focused = -1;

  std::vector<std::string> Headers() const {
    std::vector<std::string> h;
    for (const auto& c : columns) h.push_back(c.text);
    return h;
  }

  bool InsertWindowColumn(int at, const std::string& text, int, int width) override {
    // A position equal to the column count is allowed and appends.
    if (refuseInsert || at < 0 || at > static_cast<int>(columns.size())) return false;
    columns.insert(columns.begin() + at, {text, width});
    return true;
  }
  bool DeleteWindowColumn(int at) override {
    if (at < 0 || at >= static_cast<int>(columns.size())) return false;
    columns.erase(columns.begin() + at);
    return true;
  }
  int GetWindowColumnWidth(int at) const override {
    return at >= 0 && at < static_cast<int>(columns.size()) ? columns[at].width : 0;
  }
  bool SetWindowColumnWidth(int at, int width) override {
    if (at < 0 || at >= static_cast<int>(columns.size())) return false;
    columns[at].width = width == -1 ? 77 : width;  // -1: autosize
    return true;
  }
  void SetWindowColumnHeader(int at, const std::string& text, int) override {
    // There is no range check here, unlike in the width calls, so `at` must be a column that
    // exists.
    columns[at].text = text;
  }
  void ShowSortMark(int at, bool up) override {
    sortMark = at;
    ascending = up;
  }
  void SetSelectedColumn(int at) override { selectedColumn = at; }
  void SetWindowItemCount(long count) override { itemCount = count; }
  // Row refreshes are logged in call order with repeats, while full refreshes are only counted.
  void RefreshItem(long item) override { refreshed.push_back(item); }
  void RefreshAll() override { ++refreshes; }
  void SetCheckBoxes(bool on) override { checkBoxes = on; }
  int TextWidth(const std::string& text) const override {
    // The size is in bytes, so a letter that takes two bytes in UTF-8 measures 14 pixels.
    return 7 * static_cast<int>(text.size());
  }
  int ScreenDepth() const override { return depth; }
  nuvratools::SListColour BackgroundColour() const override { return background; }
  std::vector<long> SelectedItems() const override { return selected; }
  long FocusedItem() const override { return focused; }
  bool WindowCellBounds(long item, int at, nuvratools::SListRect& r) const override {
    if (item < 0 || item >= itemCount || at < 0 || at >= static_cast<int>(columns.size()))
      return false;
    // The left edge is the sum of the widths before the cell. With widths 50, 60 and 70, position
    // 1 of item 2 gives left 50, top 40, right 110, bottom 60. Scrolling is not modelled: `top`
    // does not shift the rectangle.
    int left = 0;
    for (int k = 0; k < at; ++k) left += columns[k].width;
    r = {left, 20 * static_cast<int>(item), left + columns[at].width,
         20 * static_cast<int>(item) + 20};
    return true;
  }
  bool ItemBounds(long item, nuvratools::SListRect& r) const override {
    if (item < 0 || item >= itemCount) return false;
    int width = 0;
    for (const auto& c : columns) width += c.width;
    r = {0, 20 * static_cast<int>(item), width, 20 * static_cast<int>(item) + 20};
    return true;
  }
  long ItemAt(int, int y) const override {
    const long item = y / 20;
    // The sign of y is tested separately because division rounds towards zero: -5 / 20 is 0 and
    // would otherwise hit the first row.
    return y >= 0 && item < itemCount ? item : -1;
  }
  int StateImageWidth() const override { return checkBoxes ? 16 : 0; }
  int iconWidth = 0;
  int SmallIconWidth() const override { return iconWidth; }
  long top = 0;
  long perPage = 0;
  long TopItem() const override { return top; }
  long RowsPerPage() const override { return perPage; }
  std::vector<long> refreshed;
  // The background the engine gave: none while an image shows through.
  bool backgroundNone = false;
  bool refuseBackground = false;
  bool SetWindowBackgroundColour(const nuvratools::SListColour* colour) override {
    // A refusal leaves both the flag and the last colour alone.
    if (refuseBackground) return false;
    backgroundNone = colour == nullptr;
    // A null colour sets only the flag; the earlier colour stays and is still reported by
    // BackgroundColour.
    if (colour) background = *colour;
    return true;
  }
};

}  // namespace nuvtest
