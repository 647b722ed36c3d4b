// The question tree page over the reconciled campaign of the page's tests:
// the fills of the campaign, a wave and a volume, the five buttons, the
// moves with their undo, renaming and new chapters.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "campaign/model/CampaignTypes.h"
#include "campaign/model/Matching.h"
#include "campaign/shell/RightTreePage.h"
#include "campaign/shell/tests/RecPageRig.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

namespace {

using recrig::SRecRig;
using tide::CRightTreePage;

// The tree as text: each item "SHORTCUT@depth", in display order.
std::string TreeText(const CRightTreePage& page) {
  std::string text;
  for (const auto& [item, depth] : page.Items()) {
    if (!text.empty()) text += ' ';
    text += page.Tree().GetItemText(item).utf8_string() + "@" + std::to_string(depth);
  }
  return text;
}

std::string Selected(const CRightTreePage& page) {
  std::string text;
  for (const auto& [item, depth] : page.Items())
    if (page.Tree().IsSelected(item)) text += (text.empty() ? "" : " ") + page.Tree().GetItemText(item).utf8_string();
  return text;
}

// The selected item renamed as a user does: F2, the text typed over the
// label, then Enter (or Escape). False when F2 opened no editor.
bool Rename(CRightTreePage& page, const wxTreeItemId& item, const std::string& text, int end = WXK_RETURN) {
  wxTreeCtrl& tree = page.Tree();
  tree.EnsureVisible(item);
  nuvtest::PumpRounds(2);
  wxRect r;
  if (!tree.GetBoundingRect(item, r, true)) return false;
  wxUIActionSimulator hand;
  // The keys go to the window under the pointer on the test display.
  hand.MouseMove(tree.ClientToScreen(r.GetPosition() + wxPoint(8, r.height / 2)));
  tree.SetFocus();
  nuvtest::PumpRounds(3);
  hand.Char(WXK_F2);
  if (!nuvtest::PumpUntil([&] { return tree.GetEditControl() != nullptr; }, 3000)) return false;
  tree.GetEditControl()->SelectAll();
  hand.Text(text.c_str());
  nuvtest::PumpRounds(3);
  hand.Char(end);
  nuvtest::PumpUntil([&] { return tree.GetEditControl() == nullptr; }, 3000);
  nuvtest::PumpRounds(2);
  return true;
}

// One of the page's buttons clicked with the pointer. False when the button
// is not there or is greyed.
bool Click(CRightTreePage& page, int id) {
  wxWindow* button = page.FindWindow(id);
  if (!button || !button->IsEnabled() || !button->IsShownOnScreen()) return false;
  wxUIActionSimulator hand;
  hand.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
  nuvtest::PumpRounds(3);
  hand.MouseClick();
  nuvtest::PumpRounds(5);
  return true;
}

struct STreeRig : SRecRig {
  STreeRig() {
    BuildReconciledCampaign();
    // SEX nested under AGE, SOLO with an indent below 1.
    nuvra_wave::CCampaign& c = C();
    EXPECT_TRUE(Run(std::make_unique<tide::CCmdChangeQuestion>(&c, c.FindQuestionByShortcut("SEX"), 3,
                                                               tide::CValue(2))));
    EXPECT_TRUE(Run(std::make_unique<tide::CCmdChangeQuestion>(&c, c.FindQuestionByShortcut("SOLO"), 3,
                                                               tide::CValue(0))));
    Right().ShowTreePage();
    nuvtest::PumpRounds(2);
  }
  CRightTreePage& T() { return *Right().GetTreePage(); }
  void Select(std::initializer_list<const char*> shortcuts) {
    T().Tree().UnselectAll();
    for (const char* shortcut : shortcuts)
      T().Tree().SelectItem(T().FindItem(C().FindQuestionByShortcut(shortcut)->QuestionID), true);
  }
};

TEST(QuestionTreePage, TheCampaignNestedByIndentAndItsButtons) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  STreeRig rig;
  CRightTreePage& page = rig.T();
  EXPECT_EQ(page.GetMode(), 0);
  const std::string start = TreeText(page);
  EXPECT_NE(start.find("AGE@1 SEX@2"), std::string::npos) << start;
  EXPECT_NE(start.find("SOLO@1"), std::string::npos) << start;
  nuvtest::KeepPicture(*rig.frame, "tide-question-tree-page");

  struct SState {
    std::initializer_list<const char*> selection;
    bool up, down, left, right, chapter;
  };
  const auto items = page.Items();
  const std::string first = page.Tree().GetItemText(items.front().first).utf8_string();
  const std::string last = page.Tree().GetItemText(items.back().first).utf8_string();
  for (const SState& s : {SState{{"SEX"}, true, true, true, true, true}, SState{{}, false, false, false, false, true}}) {
    rig.Select(s.selection);
    EXPECT_EQ(page.IsButtonEnabled(tide::ID_TREE_MOVE_UP), s.up);
    EXPECT_EQ(page.IsButtonEnabled(tide::ID_TREE_MOVE_DOWN), s.down);
    EXPECT_EQ(page.IsButtonEnabled(tide::ID_TREE_MOVE_LEFT), s.left);
    EXPECT_EQ(page.IsButtonEnabled(tide::ID_TREE_MOVE_RIGHT), s.right);
    EXPECT_EQ(page.IsButtonEnabled(tide::ID_TREE_NEW_CHAPTER), s.chapter);
  }
  rig.Select({last.c_str()});
  EXPECT_FALSE(page.IsButtonEnabled(tide::ID_TREE_MOVE_DOWN));

  // Over a wave or a volume: shown only, every button disabled.
  rig.Right().ShowTreePageForWave(2);
  EXPECT_EQ(page.GetMode(), 1);
  EXPECT_FALSE(page.Items().empty());
  for (int id = tide::ID_TREE_MOVE_UP; id <= tide::ID_TREE_NEW_CHAPTER; ++id) EXPECT_FALSE(page.IsButtonEnabled(id));
  rig.C().FindVolume(3)->Status = 0;
  rig.Right().ShowTreePageForVolume(3);
  EXPECT_TRUE(page.Items().empty());
  // A matched question missing from the campaign is a warning and the fill goes on.
  auto matching = std::make_unique<nuvra_wave::CQuestionMatching>();
  matching->QuestionID = 4242;
  matching->VolumeID = matching->StartVolumeID = 2;
  matching->EndVolumeID = nuvra_wave::kOpenEnd;
  matching->SourceID = "77";
  rig.C().FindVolume(2)->AddQuestionMatching(std::move(matching));
  nuvtest::Prompter().AnswerMessage(IDOK, "ID '4242'");
  rig.Right().ShowTreePageForVolume(2);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(page.Items().empty());
  (void)first;
}

TEST(QuestionTreePage, MovesChangeOrdersAndIndentsAndUndoGivesTheSelectionAndExpansionBack) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  STreeRig rig;
  CRightTreePage& page = rig.T();
  const auto items = page.Items();
  const std::string first = page.Tree().GetItemText(items.front().first).utf8_string();
  // The first top-level item up, or a top-level item left: nothing moves
  // (the campaign's Orders are still brought in line with the tree).
  rig.Select({first.c_str()});
  const std::string start = TreeText(page);
  Click(page, tide::ID_TREE_MOVE_UP);
  rig.Select({"AGE"});
  Click(page, tide::ID_TREE_MOVE_LEFT);
  EXPECT_EQ(TreeText(page), start);
  // Once in line, a move that moves nothing makes no command.
  const int undoCount = rig.core.GetUndoCount();
  Click(page, tide::ID_TREE_MOVE_LEFT);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);

  // SEX out of AGE: one level up, right after AGE.
  page.Tree().Expand(page.FindItem(rig.C().FindQuestionByShortcut("AGE")->QuestionID));
  rig.Select({"SEX"});
  const std::string before = rtest::Dump(rig.C());
  ASSERT_TRUE(Click(page, tide::ID_TREE_MOVE_LEFT));
  nuvtest::PumpRounds(2);
  EXPECT_NE(TreeText(page).find("AGE@1 SEX@1"), std::string::npos) << TreeText(page);
  EXPECT_EQ(rig.C().FindQuestionByShortcut("SEX")->Indent, 1);
  EXPECT_EQ(Selected(page), "SEX");
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
  // Orders follow the tree from 1.
  int order = 0;
  for (const auto& [item, depth] : page.Items())
    EXPECT_EQ(rig.C().FindQuestion(page.QuestionOf(item))->Order, ++order);

  // Back under AGE: the last child of its previous sibling.
  ASSERT_TRUE(Click(page, tide::ID_TREE_MOVE_RIGHT));
  nuvtest::PumpRounds(2);
  EXPECT_NE(TreeText(page).find("AGE@1 SEX@2"), std::string::npos) << TreeText(page);
  // A selected chapter moves with its subtree: AGE down past the next item.
  rig.Select({"AGE", "SEX"});
  const std::string beforeDown = TreeText(page);
  ASSERT_TRUE(Click(page, tide::ID_TREE_MOVE_DOWN));
  nuvtest::PumpRounds(2);
  const std::string afterDown = TreeText(page);
  EXPECT_NE(afterDown, beforeDown);
  EXPECT_NE(afterDown.find("AGE@1 SEX@2"), std::string::npos) << afterDown;
  EXPECT_EQ(Selected(page), "AGE SEX");

  // Undo: the tree from the campaign, the selection and expansion of before.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(2);
  EXPECT_EQ(TreeText(page), beforeDown);
  EXPECT_EQ(Selected(page), "AGE SEX");
  EXPECT_TRUE(page.Tree().IsExpanded(page.FindItem(rig.C().FindQuestionByShortcut("AGE")->QuestionID)));
  ASSERT_TRUE(rig.core.Undo());
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(2);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  EXPECT_EQ(Selected(page), "SEX");
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(2);
  EXPECT_NE(TreeText(page).find("AGE@1 SEX@1"), std::string::npos) << TreeText(page);
}

TEST(QuestionTreePage, RenamingKeepsTheModelsShortcutAndANewChapterComesLast) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  STreeRig rig;
  CRightTreePage& page = rig.T();
  nuvra_wave::CQuestion* age = rig.C().FindQuestionByShortcut("AGE");
  const wxTreeItemId item = page.FindItem(age->QuestionID);
  const int undoCount = rig.core.GetUndoCount();
  // The same name kept, or another name dropped by Escape: no command.
  rig.Select({"AGE"});
  ASSERT_TRUE(Rename(page, item, "AGE")) << "F2 opened no label editor";
  ASSERT_TRUE(Rename(page, item, "OTHER", WXK_ESCAPE));
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  EXPECT_EQ(age->Shortcut, "AGE");
  ASSERT_TRUE(Rename(page, item, "AGE2"));
  EXPECT_EQ(age->Shortcut, "AGE2");
  EXPECT_EQ(page.Tree().GetItemText(item), "AGE2");
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(2);
  EXPECT_EQ(age->Shortcut, "AGE");
  EXPECT_EQ(page.Tree().GetItemText(page.FindItem(age->QuestionID)), "AGE");
  EXPECT_EQ(Selected(page), "AGE");

  // Once more after the undo: what the user types goes through the
  // command, and the tree shows the model's shortcut again.
  rig.Select({"AGE"});
  if (Rename(page, page.FindItem(age->QuestionID), "AGE3")) {
    EXPECT_EQ(age->Shortcut, "AGE3");
    EXPECT_EQ(page.Tree().GetItemText(page.FindItem(age->QuestionID)), "AGE3");
    EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
    ASSERT_TRUE(rig.core.Undo());
    nuvtest::PumpRounds(2);
  } else {
    ADD_FAILURE() << "F2 opened no label editor";
  }

  ASSERT_TRUE(page.RunButton(tide::ID_TREE_NEW_CHAPTER));
  nuvtest::PumpRounds(2);
  const auto items = page.Items();
  EXPECT_EQ(page.Tree().GetItemText(items.back().first), "new chapter");
  EXPECT_EQ(items.back().second, 1);
  if (page.Tree().GetEditControl()) page.Tree().EndEditLabel(items.back().first, true);
  nuvtest::PumpRounds(2);
  const std::size_t withChapter = page.Items().size();
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(2);
  EXPECT_EQ(page.Items().size(), withChapter - 1);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(2);
  EXPECT_EQ(page.Tree().GetItemText(page.Items().back().first), "new chapter");
  EXPECT_EQ(Selected(page), "new chapter");
}

}  // namespace

namespace {

TEST(QuestionTreePage, AFirstChildGoesUpAndALastChildGoesDownOneLevelOut) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  STreeRig rig;
  CRightTreePage& page = rig.T();
  const std::int32_t age = rig.C().FindQuestionByShortcut("AGE")->QuestionID;
  const std::int32_t sex = rig.C().FindQuestionByShortcut("SEX")->QuestionID;
  const wxTreeItemId ageItem = page.FindItem(age);
  ASSERT_EQ(page.QuestionOf(page.Tree().GetItemParent(page.FindItem(sex))), age);
  const bool ageFirst = !page.Tree().GetPrevSibling(ageItem).IsOk();
  const wxTreeItemId next = page.Tree().GetNextSibling(ageItem);
  ASSERT_TRUE(next.IsOk());
  const std::int32_t nextID = page.QuestionOf(next);
  // The Orders brought in line with the tree first (a move that moves nothing).
  rig.Select({"AGE"});
  page.RunButton(tide::ID_TREE_MOVE_LEFT);

  // SEX, the last child of AGE, down: right after AGE's next sibling, at the top.
  rig.Select({"SEX"});
  ASSERT_TRUE(page.RunButton(tide::ID_TREE_MOVE_DOWN));
  wxTreeItemId moved = page.FindItem(sex);
  EXPECT_EQ(page.Tree().GetItemParent(moved), page.Tree().GetRootItem());
  EXPECT_EQ(page.QuestionOf(page.Tree().GetPrevSibling(moved)), nextID);
  EXPECT_EQ(rig.C().FindQuestion(sex)->Indent, 1);
  const std::string afterDown = TreeText(page);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(2);
  ASSERT_EQ(page.QuestionOf(page.Tree().GetItemParent(page.FindItem(sex))), age)
      << afterDown << " / " << TreeText(page) << " indent " << rig.C().FindQuestion(sex)->Indent;

  // SEX, the first child of AGE, up: before AGE when AGE is first, else
  // last under AGE's previous sibling.
  rig.Select({"SEX"});
  ASSERT_TRUE(page.RunButton(tide::ID_TREE_MOVE_UP));
  moved = page.FindItem(sex);
  const std::string tree = TreeText(page);
  if (ageFirst) {
    EXPECT_EQ(page.Tree().GetItemParent(moved), page.Tree().GetRootItem());
    EXPECT_EQ(page.QuestionOf(page.Tree().GetNextSibling(moved)), age) << tree;
  } else {
    EXPECT_EQ(page.Tree().GetItemParent(moved), page.Tree().GetPrevSibling(page.FindItem(age)));
  }
  EXPECT_EQ(Selected(page), "SEX");
}

}  // namespace
