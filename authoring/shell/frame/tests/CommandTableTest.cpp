// The command table as a user meets it: the tree's popup and the Edition
// menu, asked for their states as the toolkit asks when they open, follow
// the pane that holds the focus, and choosing an item runs its handler.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <initializer_list>
#include <map>

#include "FrameTestUtil.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/document/MultiTree.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/document/UtilArbre.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// The items of `menu` by command id, after the menu asked for their states
// as the toolkit does when it opens (from `source`, a popup's owner).
std::map<unsigned, bool> EnabledAfterOpening(wxMenu& menu, wxEvtHandler* source) {
  menu.UpdateUI(source);
  std::map<unsigned, bool> enabled;
  for (wxMenuItem* item : menu.GetMenuItems())
    if (!item->IsSeparator()) enabled[platform::ui::CommandId(item->GetId())] = item->IsEnabled();
  return enabled;
}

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

  // Popup 194 from its owner, the tree pane: every command of a selected
  // question is there to choose.
  wxMenu popup;
  view->BuildContextMenu(popup);
  popup.SetInvokingWindow(view);
  auto state = EnabledAfterOpening(popup, view->GetEventHandler());
  popup.SetInvokingWindow(nullptr);
  for (unsigned id : std::initializer_list<unsigned>{CLeftView::ID_INSERT, CLeftView::ID_DELETE, ui::ID_EDIT_CUT, ui::ID_EDIT_COPY,
                      CLeftView::ID_ALLOW_DK, CLeftView::ID_FLAG_VISIBLE, CLeftView::ID_FLAG_RANKED,
                      CLeftView::ID_FLAG_VISIBLE_ANALYSIS, CLeftView::ID_FREEZE_CODES, CLeftView::ID_EXPAND_ALL,
                      CLeftView::ID_COLLAPSE_ALL, CLeftView::ID_SELECT_ALL})
    EXPECT_TRUE(state[id]) << "popup item " << id << " is greyed";

  // The Edition menu with the focus in the tree: cut and copy go to the tree.
  wxMenu* edit = MenuTitled(*frame.GetMenuBar(), "Edition");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(edit->FindItem(ui::WxId(ui::ID_EDIT_COPY)), nullptr) << "Edition has no Copier";
  tree.SetFocus();
  ASSERT_EQ(wxWindow::FindFocus(), &tree) << "the display gave no focus";
  state = EnabledAfterOpening(*edit, nullptr);
  EXPECT_TRUE(state[ui::ID_EDIT_CUT]);
  EXPECT_TRUE(state[ui::ID_EDIT_COPY]);
  EXPECT_FALSE(state[ui::ID_EDIT_UNDO]);
  // Choosing Copier as the toolkit reports it copies the question, once.
  const unsigned format = ui::RegisterClipboardFormat("NuvraQuestion");
  ui::EmptyClipboard();
  wxCommandEvent chosen(wxEVT_MENU, ui::WxId(ui::ID_EDIT_COPY));
  chosen.SetEventObject(edit);
  EXPECT_TRUE(frame.ProcessWindowEvent(chosen));
  EXPECT_TRUE(ui::IsClipboardFormatAvailable(format));
  EXPECT_EQ(f.document->GetMainQuestionnaire()->GetNbreQuestion(), 4);

  // The same menu with the focus in the right pane: the tree's commands are
  // not the right pane's, so they are greyed.
  wxWindow* right = sdi->GetRightView();
  ASSERT_NE(right, nullptr);
  right->SetFocus();
  if (wxWindow::FindFocus() && wxWindow::FindFocus() != &tree) {
    state = EnabledAfterOpening(*edit, nullptr);
    EXPECT_FALSE(state[ui::ID_EDIT_CUT]);
    EXPECT_FALSE(state[ui::ID_EDIT_COPY]);
  }
}

