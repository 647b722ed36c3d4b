// Tree helpers of the dialog tests: an entry by its text, the top texts, a click on an entry.
#pragma once

#include <gtest/gtest.h>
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

}  // namespace zizuzoz::test
