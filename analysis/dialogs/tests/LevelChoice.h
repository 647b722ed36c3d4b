// Dialog 258 answered as a person does: a click on the level's entry, then a
// double click (or Enter); `refusal`, when given, is a part of the message
// expected first, the dialog then being answered with `then`.
#pragma once

#include <gtest/gtest.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <string>

#include "analysis/dialogs/SelectLevelDlg.h"
#include "analysis/dialogs/tests/TreeHelpers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"

namespace zizuzoz::test {

inline wxTreeItemId FindEntry(wxTreeCtrl& tree, const std::string& text) {
  std::vector<wxTreeItemId> pending{tree.GetRootItem()};
  while (!pending.empty()) {
    const wxTreeItemId at = pending.back();
    pending.pop_back();
    if (at != tree.GetRootItem() && tree.GetItemText(at).utf8_string() == text) return at;
    wxTreeItemIdValue c;
    for (wxTreeItemId child = tree.GetFirstChild(at, c); child.IsOk(); child = tree.GetNextChild(at, c))
      pending.push_back(child);
  }
  return {};
}

// Double-clicks the entry of `level` (it must be accepted).
inline void DoubleClickLevel(nuvtest::CDialogUser& user, const std::string& level) {
  wxTreeCtrl& tree = *static_cast<CSelectLevelDlg&>(user.Dialog()).Tree();
  const wxTreeItemId item = FindEntry(tree, level);
  ASSERT_TRUE(item.IsOk()) << level;
  ClickEntry(tree, item);
  ASSERT_EQ(tree.GetSelection(), item);
  wxUIActionSimulator mouse;
  mouse.MouseDblClick();
  nuvtest::PumpRounds(5);
}

// The next dialog 258 chooses `level` by a double click; `refused`, when not
// empty, is first tried with Enter and must be refused with `message`.
inline void AnswerLevel(const std::string& level, const std::string& refused = {},
                        const std::string& message = {}) {
  nuvtest::Prompter().AnswerDialog(
      [=](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        if (!refused.empty()) {
          wxTreeCtrl& tree = *static_cast<CSelectLevelDlg&>(user.Dialog()).Tree();
          const wxTreeItemId item = FindEntry(tree, refused);
          ASSERT_TRUE(item.IsOk()) << refused;
          ClickEntry(tree, item);
          nuvtest::Prompter().AnswerMessage(IDOK, message);
          user.Key(WXK_RETURN);
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          EXPECT_TRUE(user.Dialog().GetSafeHwnd()->IsShown());
        }
        DoubleClickLevel(user, level);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectLevelDlg::IDD);
}

}  // namespace zizuzoz::test
