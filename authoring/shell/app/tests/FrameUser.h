// The designer's main window as a user reaches its commands: an item of the
// menu bar chosen with the pointer, a key of its table pressed where the
// keyboard's focus is.
#pragma once

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/treectrl.h>
#include <wx/window.h>

#include <string>

#include "authoring/screens/document/ScreenDoc.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/shell/frame/MainFrame.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"

namespace duvodi::testing {

// The item of the bar with command `id`, chosen as a user does; fails the
// test when the bar holds no such item, or it is greyed.
inline void ChooseFromBar(CMainFrame& frame, unsigned id) {
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(id)))
      << nuvtest::MenuPath(frame, platform::ui::WxId(id)) << " (" << id << ") could not be chosen";
  nuvtest::PumpRounds(5);
}

// The tree's popup opened by a right click on its caret's item (the first
// selected one when no caret), the item of command `id` chosen there.
inline void ChooseFromTreePopup(wxTreeCtrl& tree, unsigned id) {
  wxTreeItemId item = tree.GetFocusedItem();
  if (!item.IsOk() && tree.HasFlag(wxTR_MULTIPLE)) {
    wxArrayTreeItemIds selected;
    if (tree.GetSelections(selected) > 0) item = selected[0];
  } else if (!item.IsOk()) {
    item = tree.GetSelection();
  }
  ASSERT_TRUE(item.IsOk()) << "nothing to right-click in the tree";
  if (wxWindow* top = wxGetTopLevelParent(&tree)) {
    if (!top->IsShown()) top->Show();
    top->Raise();
  }
  nuvtest::PumpUntil([&] { return tree.IsShownOnScreen(); });
  ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(tree, nuvtest::ItemPoint(tree, item), platform::ui::WxId(id)))
      << id << " could not be chosen from the tree's popup";
  nuvtest::PumpRounds(5);
}

// Where the keys go: the focused window when it is in the frame, else the
// page of the left pane shown, as a click there would focus it.
inline wxWindow& KeyTarget(CMainFrame& frame) {
  wxWindow* focus = wxWindow::FindFocus();
  if (focus && wxGetTopLevelParent(focus) == &frame) return *focus;
  wxAuiNotebook* tabs = frame.GetLeftPaneBar();
  if (tabs && tabs->GetCurrentPage() && tabs->GetCurrentPage()->IsShownOnScreen()) return *tabs->GetCurrentPage();
  return frame;
}

// A key of the frame's table ("Ctrl+E") pressed on the keyboard.
inline void PressFrameKeys(CMainFrame& frame, const std::string& keys) {
  ASSERT_TRUE(nuvtest::PressKeys(KeyTarget(frame), keys)) << keys << ": the keyboard's focus is not in the window";
  nuvtest::PumpRounds(5);
}

// Screen `s` opened as a user opens it, by a double click on its item in the
// screens tab: its document once the designer holds it, or null.
inline duvodi::CScreenDoc* OpenScreenFromList(CMainFrame& frame, wxDocManager& documents, int s) {
  auto* list = dynamic_cast<duvodi::CScreenListView*>(frame.GetScreenListPane());
  if (!list) return nullptr;
  const wxTreeItemId item = list->FindScreenItem(s);
  if (!item.IsOk() || !nuvtest::ClickAt(list->Tree(), nuvtest::ItemPoint(list->Tree(), item), 2)) return nullptr;
  auto current = [&] { return dynamic_cast<duvodi::CScreenDoc*>(documents.GetCurrentDocument()); };
  nuvtest::PumpUntil([&] { return current() != nullptr; }, 30000);
  return current();
}

}  // namespace duvodi::testing
