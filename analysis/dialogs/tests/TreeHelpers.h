// Tree and list helpers of the dialog tests: an entry by its text, the top texts, a click on an
// entry, a list row or a list column header.
#pragma once

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "platform/ui/testing/DialogUser.h"

namespace zizuzoz::test {

inline wxTreeItemId FindChild(wxTreeCtrl& tree, const wxTreeItemId& parent, const std::string& text) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk();
       c = tree.GetNextChild(parent, cookie))
    if (tree.GetItemText(c).utf8_string() == text) return c;
  return {};
}

inline std::vector<std::string> TopTexts(wxTreeCtrl& tree) {
  std::vector<std::string> out;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(tree.GetRootItem(), cookie); c.IsOk();
       c = tree.GetNextChild(tree.GetRootItem(), cookie))
    out.push_back(tree.GetItemText(c).utf8_string());
  return out;
}

// Clicks a tree entry with the mouse.
inline void ClickEntry(wxTreeCtrl& tree, const wxTreeItemId& item) {
  tree.EnsureVisible(item);
  nuvtest::PumpRounds(3);
  wxRect rect;
  ASSERT_TRUE(tree.GetBoundingRect(item, rect, true));
  wxUIActionSimulator mouse;
  mouse.MouseMove(tree.ClientToScreen(wxPoint(rect.x + 4, rect.y + rect.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  nuvtest::PumpRounds(5);
}

inline void ClickAt(wxWindow& window, const wxPoint& point) {
  wxUIActionSimulator mouse;
  mouse.MouseMove(window.ClientToScreen(point));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  nuvtest::PumpRounds(5);
}

// Clicks a list row with the mouse, a little inside its first column; the row
// is then the selected one.
inline void ClickRow(wxListCtrl& list, long row) {
  list.EnsureVisible(row);
  nuvtest::PumpRounds(3);
  wxRect rect;
  ASSERT_TRUE(list.GetItemRect(row, rect));
  ClickAt(list, wxPoint(rect.x + 20, rect.y + rect.height / 2));
  ASSERT_EQ(list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), row);
}

// Clicks the header of a report list's column (the generic list draws its
// header in a child window above its rows).
inline void ClickColumnHeader(wxListCtrl& list, int column) {
  wxWindow* header = nullptr;
  for (wxWindow* child : list.GetChildren())
    if (!header || child->GetPosition().y < header->GetPosition().y) header = child;
  ASSERT_TRUE(header && header->GetSize().y > 0);
  int x = 0;
  for (int c = 0; c < column; ++c) x += list.GetColumnWidth(c);
  ClickAt(*header, wxPoint(x + list.GetColumnWidth(column) / 2, header->GetSize().y / 2));
}

}  // namespace zizuzoz::test
