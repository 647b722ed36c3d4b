// The command table as a user meets it: the tree's popup and the Edition
// menu, read as the toolkit shows them once opened with the pointer, follow
// the pane that holds the focus, and choosing an item runs its handler.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <initializer_list>
#include <map>

#include "FrameTestUtil.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/views/UtilArbre.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

wxMenu* MenuTitled(wxMenuBar& bar, const wxString& title) {
  const int index = bar.FindMenu(title);
  return index == wxNOT_FOUND ? nullptr : bar.GetMenu(static_cast<size_t>(index));
}

}  // namespace

TEST(Commands, TheTreesPopupAndTheEditMenuFollowTheFocusedPaneAndRunTheirHandler) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using duvodi::CLeftView;
  namespace ui = platform::ui;
  CFrameFixture f;
  f.OpenDesignDocument();
  auto* sdi = dynamic_cast<duvodi::CChildFrameSDI*>(f.frame->GetActiveChildFrame());
  ASSERT_NE(sdi, nullptr);
  duvodi::CMainFrame& frame = *f.frame;
  frame.Show();
  CLeftView* view = sdi->GetLeftView();
  ASSERT_NE(view, nullptr);
  view->OnUpdate();
  duvodi::CMultiTree& tree = *view->GetTree();
  tree.SelectOnly(FindTreeItemByData(tree, 1));

  // Popup 194, opened by a right click on the selected question: every
  // command of a selected question is there to choose.
  nuvtest::CMenuUser user;
  frame.Raise();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.IsShownOnScreen(); }));
  nuvtest::PumpRounds(10);
  const wxPoint on = nuvtest::ItemPoint(tree, FindTreeItemByData(tree, 1));
  std::map<unsigned, bool> state;
  for (const nuvtest::SShownItem& item : user.ReadPopup(tree, on))
    if (!item.submenu) state[item.id] = item.enabled;
  for (unsigned id : std::initializer_list<unsigned>{CLeftView::ID_INSERT, CLeftView::ID_DELETE, ui::ID_EDIT_CUT, ui::ID_EDIT_COPY,
                      CLeftView::ID_ALLOW_DK, CLeftView::ID_FLAG_VISIBLE, CLeftView::ID_FLAG_RANKED,
                      CLeftView::ID_FLAG_VISIBLE_ANALYSIS, CLeftView::ID_FREEZE_CODES, CLeftView::ID_EXPAND_ALL,
                      CLeftView::ID_COLLAPSE_ALL, CLeftView::ID_SELECT_ALL})
    EXPECT_TRUE(state[id]) << "popup item " << id << " is greyed";

  // The Edition menu opened from the bar with the focus in the tree: cut
  // and copy go to the tree.
  ASSERT_NE(MenuTitled(*frame.GetMenuBar(), "Edition"), nullptr);
  tree.SetFocus();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == &tree; })) << "the display gave no focus";
  auto shown = [&](unsigned id) {
    const nuvtest::SShownItem item = user.ShowMenuId(frame, ui::WxId(id));
    EXPECT_EQ(item.path.rfind("Edition > ", 0), 0u) << id << " is not in Edition";
    return item.enabled;
  };
  EXPECT_TRUE(shown(ui::ID_EDIT_CUT));
  EXPECT_TRUE(shown(ui::ID_EDIT_COPY));
  EXPECT_FALSE(shown(ui::ID_EDIT_UNDO));
  // Choosing Copier with the pointer copies the question, once.
  const unsigned format = ui::RegisterClipboardFormat("NuvraQuestion");
  ui::EmptyClipboard();
  EXPECT_TRUE(user.ChooseMenuId(frame, ui::WxId(ui::ID_EDIT_COPY)));
  EXPECT_TRUE(ui::IsClipboardFormatAvailable(format));
  EXPECT_EQ(f.document->GetMainQuestionnaire()->GetNbreQuestion(), 4);

  // The same menu with the focus in the right pane: the tree's commands are
  // not the right pane's, so they are greyed.
  wxWindow* right = sdi->GetRightView();
  ASSERT_NE(right, nullptr);
  right->SetFocus();
  nuvtest::PumpRounds(5);
  if (wxWindow::FindFocus() && wxWindow::FindFocus() != &tree) {
    EXPECT_FALSE(shown(ui::ID_EDIT_CUT));
    EXPECT_FALSE(shown(ui::ID_EDIT_COPY));
  }
}
