// The questionnaire tree pane under Xvfb: filling by levels, edits checked
// against the tree and the model, one undo record each, commands by id and
// their update rules, the clipboard, drops and the drag's scrolling.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "authoring/properties/RevisionDlg.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/tree/QuestionnaireView.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Revision.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {

// Holds a document and a tree pane that is built on first use. Tests add their questions to the
// model first; the first call of View, Tree, Item or Outline then builds the pane over them. A
// test that changes the model behind a live pane has to bring the pane up to date itself before it
// relies on what the tree shows.
class LeftViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but TearDown still runs; deleting the null
    // frame is then harmless.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_doc.NewQuestionnaire();
  }
  void TearDown() override {
    // The pane lets go of the document when it goes, so it goes first.
    delete m_frame;
  }
  CQuestionnaire& Q() { return *m_doc.GetMainQuestionnaire(); }
  void AddQuestion(const char* shortcut, int level, std::int16_t element = nuv::kElementQuestion) {
    auto q = std::make_unique<CQuestion>(element, nuv::kTypeClosed, shortcut);
    // Routings name their questions by this code, not by position, so each question needs one of
    // its own before routings are added.
    q->SetCodeQuestion(Q().NewQuestionId());
    q->SetLevel(static_cast<std::int16_t>(level));
    Q().AddQuestion(std::move(q));
  }
  CLeftView& View() {
    if (!m_view) {
      // The frame owns the pane as its child window, so the pane is never deleted on its own. A
      // test that deletes the frame must clear both pointers, or View would return the dead pane.
      m_frame = new wxFrame(nullptr, wxID_ANY, "tree");
      m_view = new CLeftView(m_frame, m_doc);
      m_frame->Show();
    }
    return *m_view;
  }
  CMultiTree& Tree() { return *View().GetTree(); }
  // Takes any tree key, not only a question index: Item(-2) finds the first routing.
  wxTreeItemId Item(int question) { return FindTreeItemByData(Tree(), question); }
  void SelectOnly(int question) { Tree().SelectOnly(Item(question)); }
  // The tree's popup opened by a right click on `question`'s item (a click
  // on a selected item keeps the selection, on another selects it alone),
  // its item chosen with the pointer, or read as shown.
  bool ChooseFromPopup(int question, unsigned id) {
    return nuvtest::CMenuUser().ChoosePopupId(Tree(), nuvtest::ItemPoint(Tree(), Item(question)),
                                              platform::ui::WxId(id));
  }
  nuvtest::SShownItem ShownInPopup(int question, unsigned id) {
    return nuvtest::CMenuUser().ShowPopupId(Tree(), nuvtest::ItemPoint(Tree(), Item(question)),
                                            platform::ui::WxId(id));
  }
  // The tree as "shortcut:depth" in pre-order, without the end placeholder.
  std::vector<std::string> Outline() {
    std::vector<std::string> out;
    for (wxTreeItemId i = GetNextTreeItem(Tree(), Tree().GetRootItem()); i.IsOk(); i = GetNextTreeItem(Tree(), i)) {
      const int key = Tree().GetKey(i);
      if (key == -1) continue;
      // A key of 0 or more is a question index; one of -2 or less is a routing, so -2 prints as
      // "R0" and -3 as "R1".
      out.push_back(key >= 0 ? Q().GetQuestion(key).GetShortcut() + ":" + std::to_string(GetTreeItemDepth(Tree(), i))
                             : "R" + std::to_string(-key - 2));
    }
    return out;
  }
  // Has the pane build a separate questionnaire from the tree and prints it in Outline's form, so
  // the two can be compared directly when no routing is shown.
  std::vector<std::string> Ordered() {
    CQuestionnaire ordered;
    View().BuildOrderedQuestionnaire(ordered);
    std::vector<std::string> out;
    for (const auto& q : ordered.GetQuestions()) out.push_back(q->GetShortcut() + ":" + std::to_string(q->GetLevel()));
    return out;
  }

  CQuestionnaireDocument m_doc;
  wxFrame* m_frame = nullptr;
  CLeftView* m_view = nullptr;
};

using Lines = std::vector<std::string>;

// Runs the event loop until `done` holds, at most a few seconds.
template <class F>
bool PumpUntil(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    // The condition is tested before the deadline, so a false result means it did not hold and the
    // five seconds have passed.
    if (std::chrono::steady_clock::now() > until) return false;
    wxYield();
    wxTheApp->ProcessPendingEvents();
  }
  return true;
}

}  // namespace

// A question hangs under the latest one whose own level is one lower, even when a shallower one
// came between: E (level 3) goes under C (level 2) although D (level 1) was added after C.
TEST_F(LeftViewTest, FillsByLevelsWithTheLastItemOfEachDepth) {
  AddQuestion("A", 1);
  AddQuestion("B", 3);
  AddQuestion("C", 2);
  AddQuestion("D", 1);
  AddQuestion("E", 3);
  // B (level 3) goes to the top, C under A, E under C.
  EXPECT_EQ(Outline(), (Lines{"A:1", "C:2", "E:3", "B:1", "D:1"}));
  EXPECT_EQ(Tree().GetKey(Tree().LastTopLevelItem()), CLeftView::kEndPlaceholder);
  // A newly filled tree selects its first question without a click.
  EXPECT_EQ(View().GetSelectedQuestion(), 0);
}

// A (level 3) and B (level 2) find no question one level up and land at depth 1. C (level 3) then
// finds B and is shown at depth 2. The refill must give the same picture, though the depths shown
// differ from the levels stored.
TEST_F(LeftViewTest, AQuestionBelowADepthWithoutItemsGoesToTheTop) {
  AddQuestion("A", 3);
  AddQuestion("B", 2);
  AddQuestion("C", 3);
  EXPECT_EQ(Outline(), (Lines{"A:1", "B:1", "C:2"}));
  View().OnUpdate();
  EXPECT_EQ(Outline(), (Lines{"A:1", "B:1", "C:2"}));
}

TEST_F(LeftViewTest, EmptyQuestionnaireShowsThePlaceholderAndTypingCreatesTheFirstQuestion) {
  // The single child is the end placeholder, which is no question; hence the selected question is
  // -1.
  EXPECT_EQ(Tree().ChildrenOf({}).size(), 1u);
  EXPECT_EQ(View().GetSelectedQuestion(), -1);
  // SetValue sends the same text event as typing, so the pane's handler runs.
  View().GetShortcutBox()->SetValue("Age");
  ASSERT_EQ(Q().GetNbreQuestion(), 1);
  EXPECT_EQ(Q().GetQuestion(0).GetShortcut(), "Age");
  EXPECT_EQ(Outline(), (Lines{"Age:1"}));
  // Making the question and naming it are one undo step: a single undo empties the tree, and the
  // redo brings the question back with its name.
  EXPECT_EQ(m_doc.UndoList().GetSize(), 1);
  m_doc.UndoList().Undo();
  EXPECT_EQ(Outline(), Lines{});
  m_doc.UndoList().Redo();
  EXPECT_EQ(Outline(), (Lines{"Age:1"}));
}

// A's long caption equals its shortcut and so follows the rename. B's caption differs, which marks
// it as the user's own text, and it must stay.
TEST_F(LeftViewTest, ShortcutTypingRenamesTheCaptionOnlyWhenItFollowedTheShortcut) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  const std::uint32_t lang = Q().GetDefaultLanguage();
  Q().GetAdrQuestion(0)->m_longCaptions[lang] = "A";
  Q().GetAdrQuestion(1)->m_longCaptions[lang] = "Own text";
  View();
  SelectOnly(0);
  View().GetShortcutBox()->SetValue("A2");
  SelectOnly(1);
  View().GetShortcutBox()->SetValue("B2");
  EXPECT_EQ(Q().GetQuestion(0).m_longCaptions.at(lang), "A2");
  EXPECT_EQ(Q().GetQuestion(1).m_longCaptions.at(lang), "Own text");
  EXPECT_EQ(Q().GetQuestion(1).GetShortcut(), "B2");
  EXPECT_EQ(Tree().GetItemText(Item(1)), "B2");
  // The last record is B's rename, so one undo brings B's shortcut back.
  m_doc.UndoList().Undo();
  EXPECT_EQ(Q().GetQuestion(1).GetShortcut(), "B");
}

// The condition starts out naming both questions by shortcut, which a rename of A would otherwise
// leave pointing at nothing.
TEST_F(LeftViewTest, TypingANewShortcutKeepsTheRoutingScriptsThatNameTheQuestion) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  auto routing = std::make_unique<CFiltre>();
  routing->SetCodeQuestionDepart(Q().GetQuestion(0).GetCodeQuestion());
  routing->SetCodeQuestionArrivee(Q().GetQuestion(1).GetCodeQuestion());
  routing->SetTypeFiltre(CFiltre::kAllerA);
  routing->m_conditionKind = 11;
  routing->SetCondition("^A^.Answered And ^B^.Answered");
  Q().AddFiltre(std::move(routing));
  View();
  SelectOnly(0);
  // On its way to "Age" the box passes through an empty text and through B's own shortcut. Neither
  // may make the condition lose A or take it for B.
  for (const char* typed : {"", "B", "Ag", "Age"}) View().GetShortcutBox()->SetValue(typed);
  EXPECT_EQ(Q().GetQuestion(0).GetShortcut(), "Age");
  const std::string a = std::to_string(Q().GetQuestion(0).GetCodeQuestion());
  const std::string b = std::to_string(Q().GetQuestion(1).GetCodeQuestion());
  // The stored condition now names both questions by code, so it no longer depends on either
  // shortcut.
  EXPECT_EQ(Q().GetFiltre(0).GetCondition(), "^#" + a + "^.Answered And ^#" + b + "^.Answered");
  EXPECT_EQ(Outline(), (Lines{"Age:1", "R0", "B:1"}));
  // For display the tree turns the codes back into the current shortcuts.
  EXPECT_TRUE(Tree().GetItemText(Item(-2)).Contains("^Age^.Answered And ^B^.Answered"))
      << Tree().GetItemText(Item(-2)).ToStdString(wxConvUTF8);
}

TEST_F(LeftViewTest, InsertGoesBeforeTheCaretByButtonAndAfterByEnter) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  View();
  SelectOnly(1);
  EXPECT_TRUE(ChooseFromPopup(1, CLeftView::ID_INSERT));
  // A new question is appended to the model, so it has index 2 even though the tree shows it
  // before B.
  Q().GetAdrQuestion(2)->SetShortcut("N1");
  SelectOnly(0);
  // With false N2 goes after the caret's question, A. With true below, N3 goes before the end
  // placeholder and so becomes the last question.
  View().InsertNewQuestion(nuv::kElementQuestion, "N2", false);
  Tree().UnselectAll();
  Tree().SetFocusedItem(Tree().LastTopLevelItem());
  View().InsertNewQuestion(nuv::kElementQuestion, "N3", true);
  Tree().RefreshItems();
  EXPECT_EQ(Outline(), (Lines{"A:1", "N2:1", "N1:1", "B:1", "N3:1"}));
  EXPECT_EQ(Ordered(), Outline());
  EXPECT_EQ(m_doc.UndoList().GetSize(), 3);
}

TEST_F(LeftViewTest, DeletingAChapterWithNoKeepsItsQuestionsInOrderAndUndoRestoresIt) {
  AddQuestion("C", 1, nuv::kElementChapter);
  AddQuestion("Q1", 2);
  AddQuestion("Q2", 2);
  AddQuestion("Q3", 3);
  AddQuestion("Q4", 2);
  AddQuestion("E", 1);
  View();
  SelectOnly(0);
  // The answer is queued before the command, because the message is shown and answered inside the
  // call.
  nuvtest::Prompter().AnswerMessage(IDNO, "sous-items");
  View().OnDeleteItems();
  // The chapter's sub-items each move up one depth and keep their nesting, so Q3 stays under Q2.
  const Lines kept{"Q1:1", "Q2:1", "Q3:2", "Q4:1", "E:1"};
  EXPECT_EQ(Outline(), kept);
  EXPECT_EQ(Ordered(), kept);
  ASSERT_EQ(m_doc.UndoList().GetSize(), 1);
  m_doc.UndoList().Undo();
  const Lines before{"C:1", "Q1:2", "Q2:2", "Q3:3", "Q4:2", "E:1"};
  EXPECT_EQ(Outline(), before);
  m_doc.UndoList().Redo();
  EXPECT_EQ(Outline(), kept);
  // The second undo shows that the redo left a record that can itself be undone.
  m_doc.UndoList().Undo();
  EXPECT_EQ(Outline(), before);
}

TEST_F(LeftViewTest, KeptSubItemsTakeTheDeletedItemsPlaceAmongItsSiblings) {
  struct Case {
    std::vector<std::pair<const char*, int>> questions;
    int deleted;
    Lines expected;
  };
  // The deleted item is in turn a top-level one between siblings, a nested one between its parent
  // and a sibling, and the only top-level one. In the nested case Q1 and Q2 go from depth 3 to 2
  // and stay ahead of B.
  const Case cases[] = {
      {{{"A", 1}, {"C", 1}, {"Q1", 2}, {"Q2", 2}, {"E", 1}}, 1, {"A:1", "Q1:1", "Q2:1", "E:1"}},
      {{{"A", 1}, {"C", 2}, {"Q1", 3}, {"Q2", 3}, {"B", 2}}, 1, {"A:1", "Q1:2", "Q2:2", "B:2"}},
      {{{"C", 1}, {"Q1", 2}, {"Q2", 2}}, 0, {"Q1:1", "Q2:1"}},
  };
  for (const Case& c : cases) {
    // Each case needs a pane of its own. The old one goes before its document is refilled, and
    // both pointers are cleared so that View builds another.
    delete m_frame;
    m_frame = nullptr;
    m_view = nullptr;
    m_doc.NewQuestionnaire();
    for (const auto& [shortcut, level] : c.questions) AddQuestion(shortcut, level);
    View();
    SelectOnly(c.deleted);
    nuvtest::Prompter().AnswerMessage(IDNO, "sous-items");
    View().OnDeleteItems();
    EXPECT_EQ(Outline(), c.expected) << c.questions[static_cast<std::size_t>(c.deleted)].first;
  }
}

// An item without sub-items gets another message, and No means something else there: it keeps the
// item, whereas No to the sub-items message still deletes the item and keeps only what is below
// it.
TEST_F(LeftViewTest, DeleteAsksAndCancelOrNoChangesNothing) {
  AddQuestion("A", 1);
  View();
  SelectOnly(0);
  nuvtest::Prompter().AnswerMessage(IDNO, "supprimer cet");
  View().OnDeleteItems();
  EXPECT_EQ(Outline(), (Lines{"A:1"}));
  nuvtest::Prompter().AnswerMessage(IDYES, "supprimer cet");
  View().OnDeleteItems();
  EXPECT_EQ(Outline(), Lines{});
  EXPECT_EQ(Ordered(), Lines{});
  // Two calls, one record: the refused delete left nothing to undo.
  EXPECT_EQ(m_doc.UndoList().GetSize(), 1);
}

TEST_F(LeftViewTest, MovingSeveralSiblingsDownMovesThemTogetherAsOneStep) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  AddQuestion("C", 1);
  View();
  SelectOnly(0);
  // SelectItem adds to the selection, whereas SelectOnly replaces it.
  Tree().SelectItem(Item(1));
  View().OnMoveDown();
  // The two pass C as a block. Moved one by one from the first, A would pass B and then B would
  // pass A, and the order would end as it began.
  EXPECT_EQ(Outline(), (Lines{"C:1", "A:1", "B:1"}));
  EXPECT_EQ(m_doc.UndoList().GetSize(), 1);
  // Only the end placeholder follows now: nothing moves, nothing is recorded.
  View().OnMoveDown();
  EXPECT_EQ(Outline(), (Lines{"C:1", "A:1", "B:1"}));
  EXPECT_EQ(m_doc.UndoList().GetSize(), 1);
  m_doc.UndoList().Undo();
  EXPECT_EQ(Outline(), (Lines{"A:1", "B:1", "C:1"}));
}

TEST_F(LeftViewTest, MovesUpInAndOutFollowTheTreeRules) {
  AddQuestion("C", 1, nuv::kElementChapter);
  AddQuestion("Q1", 2);
  AddQuestion("Q2", 1);
  View();
  SelectOnly(0);
  View().OnMoveUp();  // the first item: nothing
  EXPECT_EQ(m_doc.UndoList().GetSize(), 0);
  SelectOnly(2);
  // Q2 becomes the last child of C, the sibling before it. An item without such a sibling has
  // nothing to move into, which is why Q1 stays where it is below.
  View().OnShiftRight();
  EXPECT_EQ(Outline(), (Lines{"C:1", "Q1:2", "Q2:2"}));
  SelectOnly(1);
  View().OnShiftRight();
  EXPECT_EQ(Outline(), (Lines{"C:1", "Q1:2", "Q2:2"}));  // a first child does not move in
  // Out on the chapter and one of its questions moves only the chapter.
  SelectOnly(0);
  Tree().SelectItem(Item(2));
  View().OnShiftLeft();
  // The chapter is already at the top and cannot move out. Q2 must not leave it on its own either,
  // because its selected parent stands for the whole branch.
  EXPECT_EQ(Outline(), (Lines{"C:1", "Q1:2", "Q2:2"}));
  SelectOnly(2);
  View().OnMoveUp();
  EXPECT_EQ(Outline(), (Lines{"C:1", "Q2:2", "Q1:2"}));
  EXPECT_EQ(Ordered(), (Lines{"C:1", "Q2:2", "Q1:2"}));
  // Only the move in and the move up count; the three commands that changed nothing left no
  // record.
  EXPECT_EQ(m_doc.UndoList().GetSize(), 2);
  m_doc.UndoList().Undo();
  m_doc.UndoList().Undo();
  EXPECT_EQ(Outline(), (Lines{"C:1", "Q1:2", "Q2:1"}));
}

TEST_F(LeftViewTest, KindAndFlagsChangeTheModelWithOneRecordEach) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  Q().GetAdrQuestion(1)->m_visible = false;
  View();
  SelectOnly(0);
  Tree().SelectItem(Item(1));
  // Mixed: unticked; the command sets every one to the opposite of the first.
  const nuvtest::SShownItem mixed = ShownInPopup(0, CLeftView::ID_FLAG_VISIBLE);
  EXPECT_TRUE(mixed.enabled);
  EXPECT_FALSE(mixed.checked);
  EXPECT_TRUE(ChooseFromPopup(0, CLeftView::ID_FLAG_VISIBLE));
  // The first question was visible, so its opposite, false, goes to both. The second use finds the
  // first one invisible and sets both visible.
  EXPECT_FALSE(Q().GetQuestion(0).m_visible);
  EXPECT_FALSE(Q().GetQuestion(1).m_visible);
  EXPECT_TRUE(ChooseFromPopup(0, CLeftView::ID_FLAG_VISIBLE));
  // A right click on B, which is part of the selection, keeps both selected, so the tick speaks
  // for the two of them.
  EXPECT_TRUE(ShownInPopup(1, CLeftView::ID_FLAG_VISIBLE).checked);
  SelectOnly(1);
  View().SetKind(nuv::kElementLoop);
  EXPECT_EQ(Q().GetQuestion(1).GetTypeElement(), nuv::kElementLoop);
  EXPECT_TRUE(View().GetKindFlag(2));
  // Two flag commands and one change of kind; each is one record however many questions it
  // touched.
  EXPECT_EQ(m_doc.UndoList().GetSize(), 3);
  m_doc.UndoList().Undo();
  EXPECT_EQ(Q().GetQuestion(1).GetTypeElement(), nuv::kElementQuestion);
}

// The response that already has a code keeps it but still uses up its number: the third response
// gets "3", not "2".
TEST_F(LeftViewTest, FreezingNumbersOnlyEmptyEntryCodes) {
  AddQuestion("A", 1);
  CQuestion* q = Q().GetAdrQuestion(0);
  q->AddModalite(std::make_unique<CModalite>(1, "x"));
  q->AddModalite(std::make_unique<CModalite>(2, "y"));
  q->AddModalite(std::make_unique<CModalite>(3, "z"));
  q->GetAdrModalite(1)->SetEntryCode("9");
  View();
  SelectOnly(0);
  EXPECT_TRUE(ChooseFromPopup(0, CLeftView::ID_FREEZE_CODES));
  EXPECT_EQ(q->GetModalite(0).GetEntryCode(), "1");
  EXPECT_EQ(q->GetModalite(1).GetEntryCode(), "9");
  EXPECT_EQ(q->GetModalite(2).GetEntryCode(), "3");
}

TEST_F(LeftViewTest, OutsideQuestionnaireModeNothingChanges) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  View();
  m_doc.SetMode(1);
  SelectOnly(1);
  const nuvtest::SShownItem insert = ShownInPopup(1, CLeftView::ID_INSERT);
  // A path that is not empty proves the popup holds the item, so `enabled` being false means
  // greyed and not absent.
  EXPECT_FALSE(insert.path.empty());
  EXPECT_FALSE(insert.enabled);
  EXPECT_FALSE(ShownInPopup(1, CLeftView::ID_DELETE).enabled);
  // Direct calls go round the greyed menu items, so each method has to refuse by itself. Typing in
  // the box is covered too.
  View().OnMoveUp();
  View().SetKind(nuv::kElementChapter);
  View().InsertNewQuestion(nuv::kElementQuestion, "X", true);
  View().GetShortcutBox()->SetValue("Z");
  EXPECT_EQ(Outline(), (Lines{"A:1", "B:1"}));
  EXPECT_EQ(Q().GetQuestion(1).GetShortcut(), "B");
  EXPECT_EQ(Q().GetQuestion(1).GetTypeElement(), nuv::kElementQuestion);
  EXPECT_EQ(m_doc.UndoList().GetSize(), 0);
}

TEST_F(LeftViewTest, RoutingsShowUnderTheirStartQuestion) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  auto routing = std::make_unique<CFiltre>();
  routing->SetCodeQuestionDepart(Q().GetQuestion(0).GetCodeQuestion());
  routing->SetCodeQuestionArrivee(Q().GetQuestion(1).GetCodeQuestion());
  routing->SetTypeFiltre(CFiltre::kAllerA);
  Q().AddFiltre(std::move(routing));
  EXPECT_EQ(Outline(), (Lines{"A:1", "R0", "B:1"}));
  wxTreeItemId r = Item(-2);
  // The condition sentence, then the action sentence.
  EXPECT_EQ(Tree().GetItemText(r).utf8_string(), "Si Toujours, aller à 'B'");
  EXPECT_EQ(Tree().GetItemImage(r), 26);
  // A tree item has a separate image for its selected state; it must match, or the icon would
  // change when the item is selected.
  EXPECT_EQ(Tree().GetItemImage(r, wxTreeItemIcon_Selected), 26);
  const wxTreeItemId end = Tree().LastTopLevelItem();
  EXPECT_EQ(Tree().GetItemText(end), "");
  EXPECT_EQ(Tree().GetItemImage(end, wxTreeItemIcon_Selected), CUtilArbre::kEndImage);
  // Routings exist in the tree as lines only. The ordered questionnaire built from it lists
  // questions and nothing else.
  EXPECT_EQ(Ordered(), (Lines{"A:1", "B:1"}));
}

TEST_F(LeftViewTest, CopyAndPasteInsertBeforeTheCaretAsOneUndoStepEachTime) {
  AddQuestion("C", 1, nuv::kElementChapter);
  AddQuestion("Q1", 2);
  AddQuestion("E", 1);
  View();
  SelectOnly(0);
  EXPECT_TRUE(ChooseFromPopup(0, platform::ui::ID_EDIT_COPY));
  EXPECT_TRUE(ShownInPopup(2, platform::ui::ID_EDIT_PASTE).enabled);
  SelectOnly(2);
  EXPECT_TRUE(ChooseFromPopup(2, platform::ui::ID_EDIT_PASTE));
  // Copying the chapter takes its question along. Both shortcuts are taken, so the copies get the
  // ending "_2", and the next paste gives "_3".
  EXPECT_EQ(Outline(), (Lines{"C:1", "Q1:2", "C_2:1", "Q1_2:2", "E:1"}));
  Tree().UnselectAll();
  Tree().SetFocusedItem(Tree().LastTopLevelItem());
  // With nothing selected and the focus on the end placeholder, pasting before the caret means
  // pasting at the end.
  View().OnEditPaste();
  EXPECT_EQ(Q().GetNbreQuestion(), 7);
  EXPECT_EQ(Outline().size(), 7u);
  // C, Q1, C_2, Q1_2 and E come first, so the second copy of the chapter is at index 5.
  EXPECT_EQ(Outline()[5], "C_3:1");
  EXPECT_EQ(m_doc.UndoList().GetSize(), 2);
  m_doc.UndoList().Undo();
  m_doc.UndoList().Undo();
  EXPECT_EQ(Outline(), (Lines{"C:1", "Q1:2", "E:1"}));
  EXPECT_EQ(Ordered(), (Lines{"C:1", "Q1:2", "E:1"}));
}

// A pasted question's routings show under it at once, and a routing taken
// away from under the tree leaves it on the next refresh (an undo's).
TEST_F(LeftViewTest, PastedRoutingsShowAtOnceAndAGoneRoutingLeavesTheTree) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  auto routing = std::make_unique<CFiltre>();
  routing->SetCodeQuestionDepart(Q().GetQuestion(0).GetCodeQuestion());
  routing->SetCodeQuestionArrivee(Q().GetQuestion(1).GetCodeQuestion());
  routing->SetTypeFiltre(CFiltre::kAllerA);
  // The condition names B by its code, so a paste has to translate it to the code of B's copy.
  routing->SetCondition("??#" + std::to_string(Q().GetQuestion(1).GetCodeQuestion()) + "?? Has {1}");
  Q().AddFiltre(std::move(routing));
  View();
  Tree().SelectOnly(Item(0));
  Tree().SelectItem(Item(1));
  // Copying questions that have routings asks whether to take the routings along.
  nuvtest::Prompter().AnswerMessage(IDYES, "filtres");
  EXPECT_TRUE(ChooseFromPopup(1, platform::ui::ID_EDIT_COPY));
  Tree().UnselectAll();
  Tree().SetFocusedItem(Tree().LastTopLevelItem());
  View().OnEditPaste();
  ASSERT_EQ(Q().GetNbreFiltre(), 2);
  EXPECT_EQ(Outline(), (Lines{"A:1", "R0", "B:1", "A_2:1", "R1", "B_2:1"}));
  // The copy's condition names B's copy.
  EXPECT_EQ(Q().GetFiltre(1).GetCondition(), "??#" + std::to_string(Q().GetQuestion(3).GetCodeQuestion()) + "?? Has {1}");
  // Deleting only marks the routing. The other one keeps its index, which is why it still shows as
  // R1 and not R0.
  Q().GetAdrFiltre(0)->SetDeleted(true);
  View().RefreshRoutingItems();
  EXPECT_EQ(Outline(), (Lines{"A:1", "B:1", "A_2:1", "R1", "B_2:1"}));
  m_doc.UndoList().Undo();
  View().RefreshRoutingItems();
  // The undo takes back the paste with its routing. R0 stays away because its mark was set
  // straight on the model and is in no undo record.
  EXPECT_EQ(Outline(), (Lines{"A:1", "B:1"}));
}

TEST_F(LeftViewTest, CutRemovesTheBranchWithoutAsking) {
  AddQuestion("C", 1, nuv::kElementChapter);
  AddQuestion("Q1", 2);
  AddQuestion("E", 1);
  View();
  SelectOnly(0);
  View().OnEditCut();
  EXPECT_EQ(Outline(), (Lines{"E:1"}));
  // An empty history means no message was shown at all, unlike a delete of the same chapter.
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
  m_doc.UndoList().Undo();
  EXPECT_EQ(Outline(), (Lines{"C:1", "Q1:2", "E:1"}));
}

TEST_F(LeftViewTest, DropPutsTheItemBeforeTheTargetAndItsOwnPlaceRecordsNothing) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  AddQuestion("C", 1);
  View();
  View().DropOnItem(Item(0), Item(1));  // A is already before B
  EXPECT_EQ(m_doc.UndoList().GetSize(), 0);
  // The first argument is the item dragged, the second the one it is put before: C lands ahead of
  // A.
  View().DropOnItem(Item(2), Item(0));
  EXPECT_EQ(Outline(), (Lines{"C:1", "A:1", "B:1"}));
  EXPECT_EQ(m_doc.UndoList().GetSize(), 1);
  m_doc.UndoList().Undo();
  EXPECT_EQ(Outline(), (Lines{"A:1", "B:1", "C:1"}));
}

// Q2 lies inside C's branch, so putting C before it would make the chapter its own descendant. The
// drop is ignored and leaves no undo record.
TEST_F(LeftViewTest, DropIntoItsOwnBranchChangesNothing) {
  AddQuestion("C", 1, nuv::kElementChapter);
  AddQuestion("Q1", 2);
  AddQuestion("Q2", 2);
  View();
  View().DropOnItem(Item(0), Item(2));
  EXPECT_EQ(Outline(), (Lines{"C:1", "Q1:2", "Q2:2"}));
  EXPECT_EQ(m_doc.UndoList().GetSize(), 0);
}

TEST(LeftViewScroll, FasterCloserToAndBeyondTheEdge) {
  // `y` is the pointer's height on screen, `tick` the timer's count and `step` the expected
  // scroll: -1 up, 1 down, 0 none.
  struct Case { int y, tick, step; };
  // Tree from 100 to 400 on screen.
  const Case cases[] = {
      {30, 1, -1}, {30, 2, -1},           // 70 px above the top: every tick
      {105, 1, 0}, {105, 4, -1},          // 5 px inside: every 4th tick
      {200, 4, 0},                        // the middle: never
      {395, 3, 0}, {395, 4, 1}, {470, 1, 1},
      {20, 1, 0},                         // beyond the band
  };
  // ScrollStep is static and works on plain numbers, so this test uses no fixture and needs no
  // display. Both edges follow one rule: 395 is as far inside the bottom as 105 is inside the top,
  // and both wait for the 4th tick. At 70 px outside the tree still scrolls, at 80 px it no longer
  // does.
  for (const Case& c : cases) EXPECT_EQ(CLeftView::ScrollStep(c.y, 100, 400, c.tick), c.step) << c.y << "/" << c.tick;
}

TEST_F(LeftViewTest, OfferGoesUpTheParentChainAndTheHandOverCarriesTheQuestion) {
  AddQuestion("A", 1);
  // The frame exists only once View has run, and the lines below need it.
  View();
  wxWindow* child = new wxWindow(m_frame, wxID_ANY);
  CQuestion* offered = nullptr;
  CQuestion* handed = nullptr;
  // The child handles no message itself; the offer made to it has to reach its parent, the frame,
  // whose answer of 1 accepts it.
  platform::ui::BindMessage(*m_frame, CLeftView::kOfferQuestion, [&](platform::ui::WPARAM w, platform::ui::LPARAM) {
    offered = platform::ui::FromParam<CQuestion>(w);
    return platform::ui::LRESULT{1};
  });
  platform::ui::BindMessage(*m_frame, CLeftView::kHandOverQuestion, [&](platform::ui::WPARAM w, platform::ui::LPARAM) {
    handed = platform::ui::FromParam<CQuestion>(w);
    return platform::ui::LRESULT{0};
  });
  View().BeginDrag(Item(0));
  EXPECT_TRUE(View().IsDragging());
  EXPECT_TRUE(View().OfferDragToWindow(child));
  View().HandOverDrag(m_frame);
  // Both messages carry the model's own question, not a copy, so the pointers must be equal.
  EXPECT_EQ(offered, Q().GetAdrQuestion(0));
  EXPECT_EQ(handed, Q().GetAdrQuestion(0));
}

TEST_F(LeftViewTest, ScreenModeTreeListsByLevelAndOpensTheSelectedScreen) {
  AddQuestion("A", 1);
  AddQuestion("B", 2);
  // This frame is made by hand and TearDown deletes it. Item, Tree and Outline must not be called
  // in this test: they would build a CLeftView and overwrite m_frame.
  m_frame = new wxFrame(nullptr, wxID_ANY, "screens");
  auto* view = new CQuestionnaireView(m_frame, [this] { return &Q(); });
  view->FillTree(1, {});
  EXPECT_EQ(view->GetSelectedQuestion(), 1);
  EXPECT_EQ(GetTreeItemDepth(*view, FindTreeItemByData(*view, 1)), 2);
  // -1 is no question index, so a callback that never ran cannot pass for one that ran.
  int opened = -1;
  view->m_openScreenOfQuestion = [&](int q) { opened = q; };
  m_frame->Show();
  // Chosen from the popup a right click on the selected question opens.
  const wxTreeItemId item = FindTreeItemByData(*view, 1);
  EXPECT_TRUE(nuvtest::CMenuUser().ChoosePopupId(*view, nuvtest::ItemPoint(*view, item),
                                                 platform::ui::WxId(CQuestionnaireView::ID_OPEN_SCREEN)));
  EXPECT_EQ(opened, 1);
}

namespace {

TEST_F(LeftViewTest, SavesAndModeSwitchesWriteTheQuestionsInTreeOrder) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  AddQuestion("C", 1);
  AddQuestion("D", 1);
  View();
  SelectOnly(2);
  // The tree goes from A B C D to A C B D, and the move to the right then puts C under A. Once B
  // is deleted, A, C and D are left.
  View().OnMoveUp();
  View().OnShiftRight();  // C goes under A
  SelectOnly(1);
  nuvtest::Prompter().AnswerMessage(IDYES, "supprimer cet");
  View().OnDeleteItems();
  const Lines tree{"A:1", "C:2", "D:1"};
  ASSERT_EQ(Outline(), tree);
  // The main questionnaire keeps the order questions were made in.
  EXPECT_EQ(Q().GetQuestion(2).GetShortcut(), "C");

  nuvtest::CTempFolder folder;
  const std::string path = folder.File("ordered.qex");
  ASSERT_TRUE(m_doc.ChangeFilePath(path, true));
  ASSERT_TRUE(m_doc.SaveQuestionnaire());
  CQuestionnaire saved;
  ASSERT_TRUE(m_doc.ReadQuestionnaireFile(path, saved));
  Lines written;
  for (const auto& q : saved.GetQuestions()) written.push_back(q->GetShortcut() + ":" + std::to_string(q->GetLevel()));
  // The file follows the tree in all three respects: its order, its levels and the absence of the
  // deleted B.
  EXPECT_EQ(written, tree);

  // Leaving questionnaire mode makes the working copy, which must follow the tree just as the file
  // does.
  m_doc.SwitchMode(1);
  Lines copy;
  for (const auto& q : m_doc.GetWorkingCopy()->GetQuestions())
    copy.push_back(q->GetShortcut() + ":" + std::to_string(q->GetLevel()));
  EXPECT_EQ(copy, tree);
}

TEST_F(LeftViewTest, WithoutTheTreePaneTheWorkingCopyKeepsTheModelsOrder) {
  AddQuestion("A", 1);
  AddQuestion("B", 1);
  View();
  SelectOnly(1);
  View().OnMoveUp();
  // B was moved up in the tree alone. Once the pane is gone nothing knows that order, and the copy
  // falls back on the model's, with A first.
  delete m_frame;
  m_frame = nullptr;
  m_view = nullptr;
  m_doc.RefreshWorkingCopy();
  ASSERT_EQ(m_doc.GetWorkingCopy()->GetNbreQuestion(), 2);
  EXPECT_EQ(m_doc.GetWorkingCopy()->GetQuestion(0).GetShortcut(), "A");
}

}  // namespace

TEST_F(LeftViewTest, TypingAfterAClickChangesOnlyTheClickedQuestion) {
  AddQuestion("FREQ", 1);
  AddQuestion("TASSES", 1);
  AddQuestion("FIN", 1);
  View();
  m_frame->SetSize(400, 400);
  // The simulated mouse and keys go to the real screen, so the window has to be in front and
  // visible before they are sent.
  m_frame->Raise();
  ASSERT_TRUE(PumpUntil([&] { return Tree().IsShownOnScreen(); }));
  SelectOnly(0);
  wxRect rect;
  // The last argument asks for the rectangle of the label only, so the middle of it is sure to hit
  // the text and not the empty rest of the row.
  ASSERT_TRUE(Tree().GetBoundingRect(Item(1), rect, true));
  wxUIActionSimulator user;
  // The rectangle is in the tree's own coordinates, while the simulated pointer moves in screen
  // coordinates.
  user.MouseMove(Tree().ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
  ASSERT_TRUE(PumpUntil([] { return true; }));
  user.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return View().GetSelectedQuestion() == 1; }));
  // The click's own focus changes are over before the user types.
  for (int i = 0; i < 20; ++i) PumpUntil([] { return true; });
  user.Text("FOO");
  // The typed letters replace "TASSES" and are not added to it. The failure text shows both
  // questions, since letters that went astray would most likely end up in FREQ.
  ASSERT_TRUE(PumpUntil([&] { return Q().GetQuestion(1).GetShortcut() == "FOO"; }))
      << "TASSES is " << Q().GetQuestion(1).GetShortcut() << ", FREQ is " << Q().GetQuestion(0).GetShortcut();
  EXPECT_EQ(Q().GetQuestion(0).GetShortcut(), "FREQ");
  EXPECT_EQ(Q().GetQuestion(2).GetShortcut(), "FIN");
  EXPECT_EQ(Tree().GetSelectedInOrder().size(), 1u);
  EXPECT_EQ(View().GetSelectedQuestion(), 1);
}

TEST_F(LeftViewTest, LettersTypedInTheTreeGoToTheCaretQuestionsBox) {
  AddQuestion("FREQ", 1);
  AddQuestion("TASSES", 1);
  View();
  SelectOnly(1);
  Tree().SetFocus();
  // By default a tree control searches its items by typed letters, and "F" would jump to FREQ. The
  // caret has to stay on TASSES while the letter goes to the box.
  wxKeyEvent key(wxEVT_CHAR);
  key.m_keyCode = 'F';
  // Both codes are filled in, as a handler may read either the key code or the Unicode character.
  key.m_uniChar = 'F';
  key.SetEventObject(&Tree());
  Tree().GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ(View().GetSelectedQuestion(), 1) << "the letter searched the tree";
  EXPECT_EQ(Q().GetQuestion(1).GetShortcut(), "F");
  EXPECT_EQ(Q().GetQuestion(0).GetShortcut(), "FREQ");
}

TEST_F(LeftViewTest, EveryButtonLiesInsideThePaneAtItsDefaultWidth) {
  AddQuestion("A", 1);
  View();
  // The design window gives the pane 205 pixels.
  m_frame->SetClientSize(205, 500);
  m_frame->Layout();
  // Both layouts are run by hand, so the positions read below do not depend on a size event that
  // is still to come.
  View().Layout();
  const wxRect pane = View().GetClientRect();
  for (int id : {CLeftView::kKindChapter, CLeftView::kKindQuestion, CLeftView::kKindLoop, CLeftView::kMoveUp,
                 CLeftView::kMoveDown, CLeftView::kShiftLeft, CLeftView::kShiftRight, CLeftView::kInsert,
                 CLeftView::kDelete}) {
    wxWindow* button = View().FindWindow(id);
    // This check must end the test on failure, because the lines below use the pointer.
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(pane.Contains(button->GetRect())) << "button " << id << " at " << button->GetRect().x << ","
                                                 << button->GetRect().y << " size " << button->GetRect().width
                                                 << " in a pane " << pane.width << " wide";
    EXPECT_TRUE(button->IsShown());
  }
  // The tree keeps most of the height.
  EXPECT_GT(Tree().GetRect().height, pane.height / 2);
}

// A hit of the find dialog: its language becomes the current one, its
// question is selected, and a shortcut hit's characters stay selected in
// the box once the selection has settled; a response hit selects it.
TEST_F(LeftViewTest, AFoundHitIsShownInItsLanguageWithItsCharactersSelected) {
  AddQuestion("FREQ", 1);
  AddQuestion("TASSES", 1);
  int shownResponse = -1;
  View().m_onSelectResponse = [&](int response) { shownResponse = response; };
  ASSERT_TRUE(PumpUntil([&] { return Tree().IsShownOnScreen(); }));
  // Picks whichever of the two languages is not the current one, so that the change can be seen.
  const std::uint32_t english = Q().GetCurrentLanguage() == 0x0409 ? 0x040C : 0x0409;

  CLeftView::SFoundOccurrence hit;
  hit.language = english;
  hit.question = 1;
  hit.kind = CLeftView::kFoundInShortcut;
  hit.position = 1;
  hit.length = 3;
  View().ShowFound(hit);
  ASSERT_TRUE(PumpUntil([] { return true; }));
  EXPECT_EQ(Q().GetCurrentLanguage(), english);
  EXPECT_EQ(View().GetSelectedQuestion(), 1);
  long from = 0, to = 0;
  View().GetShortcutBox()->GetSelection(&from, &to);
  // Positions count from 0: three characters from position 1 of "TASSES" are "ASS".
  EXPECT_EQ(View().GetShortcutBox()->GetRange(from, to), "ASS");
  // A shortcut hit must not report a response; the callback leaves -1 untouched.
  EXPECT_EQ(shownResponse, -1);

  // A response hit selects its question and the response; a length beyond
  // the text and a question that is not there change nothing else.
  hit.question = 0;
  hit.kind = CLeftView::kFoundInResponse;
  hit.response = 2;
  View().ShowFound(hit);
  EXPECT_EQ(View().GetSelectedQuestion(), 0);
  EXPECT_EQ(shownResponse, 2);
  hit.kind = CLeftView::kFoundInShortcut;
  hit.position = 2;
  hit.length = 50;
  View().ShowFound(hit);
  ASSERT_TRUE(PumpUntil([] { return true; }));
  View().GetShortcutBox()->GetSelection(&from, &to);
  // Only two characters follow position 2 of "FREQ", so the length of 50 is cut to "EQ".
  EXPECT_EQ(View().GetShortcutBox()->GetRange(from, to), "EQ");
  hit.question = 7;
  View().ShowFound(hit);
  // There is no question 7, so the selection stays on the one shown before.
  EXPECT_EQ(View().GetSelectedQuestion(), 0);
}

TEST_F(LeftViewTest, ScreenGroupsCountOnlyWhenOneIsNotDeleted) {
  View();
  EXPECT_FALSE(View().HasScreenGroups());
  auto gone = std::make_unique<CScreenGroup>();
  gone->SetDeleted(true);
  Q().AddScreenGroup(std::move(gone));
  // A deleted group is still in the questionnaire's list, so counting the list's entries would
  // give the wrong answer here.
  EXPECT_FALSE(View().HasScreenGroups());
  Q().AddScreenGroup(std::make_unique<CScreenGroup>());
  EXPECT_TRUE(View().HasScreenGroups());
}

TEST_F(LeftViewTest, TheShortcutBoxRefusesAnEmptyOrTakenShortcutOnceItIsLeft) {
  AddQuestion("AGE", 1);
  AddQuestion("SEXE", 1);
  View();
  // Covers an empty text, one of blanks only, a taken shortcut and the same one in other letter
  // case.
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {{"", "Spécifier un raccourci"}, {"  ", "Spécifier un raccourci"},
               {"SEXE", "Ce raccourci est déjà utilisé pour une autre question"},
               {"sexe", "Ce raccourci est déjà utilisé pour une autre question"}};
  for (const Case& c : cases) {
    SelectOnly(0);
    const int undo = m_doc.UndoList().GetSize();
    View().GetShortcutBox()->SetValue(wxString::FromUTF8(c.typed));
    // The model keeps "AGE" from the moment the text is typed; the message comes only later, when
    // the box is left.
    EXPECT_EQ(Q().GetQuestion(0).GetShortcut(), "AGE") << c.typed;
    nuvtest::Prompter().AnswerMessage(IDOK, c.message);
    // Selecting another question is what leaves the box and brings up the message.
    SelectOnly(1);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.typed;
    // A refused text adds no undo record, so there is nothing for the user to step back through.
    EXPECT_EQ(m_doc.UndoList().GetSize(), undo) << c.typed;
  }
  // Enter in the box with a refused text shows the refusal, puts the
  // shortcut back and inserts nothing.
  SelectOnly(0);
  View().GetShortcutBox()->SetValue("");
  nuvtest::Prompter().AnswerMessage(IDOK, "Spécifier un raccourci");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, View().GetShortcutBox()->GetId());
  enter.SetEventObject(View().GetShortcutBox());
  View().GetShortcutBox()->ProcessWindowEvent(enter);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(View().GetShortcutBox()->GetValue(), "AGE");
  EXPECT_EQ(Q().GetNbreQuestion(), 2);
  // A text on its way to a free shortcut passes through a taken one.
  View().GetShortcutBox()->SetValue("SEXE");
  // "SEXE" is taken, but the box is not left while it holds that text, so no message appears and
  // the next text is accepted.
  View().GetShortcutBox()->SetValue("SEXE2");
  SelectOnly(1);
  EXPECT_EQ(Q().GetQuestion(0).GetShortcut(), "SEXE2");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Typing a taken shortcut on the end placeholder leaves no question behind:
// the one its first letter made goes, with its undo step.
TEST_F(LeftViewTest, ARefusedShortcutOnTheEndPlaceholderRemovesTheQuestionItMade) {
  AddQuestion("SEXE", 1);
  View();
  Tree().SelectOnly(Tree().LastTopLevelItem());
  View().FocusShortcut();
  const int undo = m_doc.UndoList().GetSize();
  // Each key as the box reports it.
  const auto type = [this](const std::string& word) {
    for (std::size_t n = 1; n <= word.size(); ++n) View().GetShortcutBox()->SetValue(word.substr(0, n));
  };
  type("SEXE");
  // While the box holds the taken name, the question shows "S", the text it was made with, and not
  // the "SEX" typed just before.
  EXPECT_EQ(Outline(), (Lines{"SEXE:1", "S:1"}));
  nuvtest::Prompter().AnswerMessage(IDOK, "Ce raccourci est déjà utilisé pour une autre question");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, View().GetShortcutBox()->GetId());
  enter.SetEventObject(View().GetShortcutBox());
  View().GetShortcutBox()->ProcessWindowEvent(enter);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Outline(), (Lines{"SEXE:1"}));
  // The caret goes back to the placeholder, so another name can be typed at once, as happens
  // below.
  EXPECT_EQ(Tree().GetKey(Tree().GetFocusedItem()), CLeftView::kEndPlaceholder);
  // The step that made the question is gone as well; otherwise an undo or redo could bring back
  // the refused question.
  EXPECT_EQ(m_doc.UndoList().GetSize(), undo);
  EXPECT_EQ(Ordered(), (Lines{"SEXE:1"}));
  // A free name typed there stays.
  type("AGE");
  Tree().SelectOnly(Item(0));
  EXPECT_EQ(Outline(), (Lines{"SEXE:1", "AGE:1"}));
}

TEST_F(LeftViewTest, ClipboardKeysInTheShortcutBoxCopyAndPasteQuestions) {
  AddQuestion("AGE", 1);
  AddQuestion("SEXE", 1);
  View();
  SelectOnly(0);
  View().FocusShortcut();
  // The keys as the keyboard gives them to the focused box.
  const auto press = [this](const char* keys) {
    // ASSERT_TRUE leaves only the lambda when it fails; the test itself goes on to its later
    // checks.
    ASSERT_TRUE(nuvtest::PressKeys(*View().GetShortcutBox(), keys)) << keys;
  };
  press("Ctrl+C");
  SelectOnly(1);
  View().FocusShortcut();
  press("Ctrl+V");
  // In this box the keys act on whole questions and not on its text: AGE's copy goes before SEXE
  // and gets a free name.
  EXPECT_EQ(Outline(), (Lines{"AGE:1", "AGE_2:1", "SEXE:1"}));
  // The copy is appended to the model, so SEXE keeps index 1 although the tree now shows it third.
  // Its own shortcut must not have taken in any pasted text.
  EXPECT_EQ(Q().GetQuestion(1).GetShortcut(), "SEXE");
  EXPECT_EQ(Q().GetQuestion(0).GetShortcut(), "AGE");
}

TEST_F(LeftViewTest, AMutatedClipboardEndsInCannotPasteAndPastesNothing) {
  AddQuestion("C", 1, nuv::kElementChapter);
  AddQuestion("Q1", 2);
  AddQuestion("E", 1);
  View();
  SelectOnly(0);
  ASSERT_TRUE(ChooseFromPopup(0, platform::ui::ID_EDIT_COPY));
  std::vector<std::uint8_t> block;
  ASSERT_TRUE(platform::ui::GetClipboardData(QuestionClipboardFormat(), block));
  ASSERT_GT(block.size(), 16u);
  // The fixed seed makes each run use the same sequence of damaged blocks, so a failing round can
  // be repeated.
  std::mt19937 random(6355);
  int refused = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::uint8_t> mutated = block;
    switch (round % 3) {
      // The remainder is always below the full size, so at least the last byte is cut off; the
      // block may even become empty.
      case 0: mutated.resize(random() % block.size()); break;
      case 1:
        // Overwrites at least one and at most six bytes, at places that may coincide.
        for (int k = 0; k < 1 + static_cast<int>(random() % 6); ++k)
          mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
        break;
      default:
        // Leaves the first 4 to 27 bytes alone and fills the rest with random values, so the start
        // can still look right.
        for (std::size_t k = 4 + random() % 24; k < mutated.size(); ++k) mutated[k] = static_cast<std::uint8_t>(random());
        break;
    }
    ASSERT_TRUE(platform::ui::SetClipboardData({{QuestionClipboardFormat(), mutated}}));
    // Taken anew in each round, because a damaged block that can still be read may add questions.
    const int before = Q().GetNbreQuestion();
    const auto outline = Outline();
    // Any message the paste shows must be the refusal.
    nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de coller");
    // Index 2 is E in every round: pasted questions are appended to the model and do not shift it.
    SelectOnly(2);
    View().OnEditPaste();
    // Nothing pending means the refusal was shown and used up the queued answer. In that case
    // neither the model nor the tree may have changed.
    if (nuvtest::Prompter().Pending() == 0) {
      ++refused;
      EXPECT_EQ(Q().GetNbreQuestion(), before) << round;
      EXPECT_EQ(Outline(), outline) << round;
    } else {
      // The paste went through, so its answer was not used. It has to go, or the next round would
      // start with one too many.
      nuvtest::Prompter().Reset();
    }
  }
  // More than half of the 60 rounds must be refused, or the damage would be too mild to test much.
  EXPECT_GT(refused, 30);
}

TEST_F(LeftViewTest, TheRevisionHistoryListsTheRevisionsThatChangedTheQuestion) {
  AddQuestion("AGE", 1);
  AddQuestion("SEXE", 1);
  const std::int32_t age = Q().GetQuestion(0).GetCodeQuestion();
  View();
  SelectOnly(0);
  // Clears the revisions the questionnaire already has, so that the ones added below have the
  // indices 0, 1 and 2.
  Q().DeleteRevisions();
  Q().AddRevision(std::make_unique<CRevision>(1, "Bob", 46000.5));
  EXPECT_FALSE(ShownInPopup(0, 32929).enabled) << "one revision: nothing earlier";
  Q().GetAdrRevision(0)->ModifyQuestion(age);
  Q().GetAdrRevision(0)->SetDescription("premier");
  Q().AddRevision(std::make_unique<CRevision>(2, "carl", 46001.5));
  // The middle revision changes only SEXE and must be missing from AGE's history.
  Q().GetAdrRevision(1)->ModifyQuestion(Q().GetQuestion(1).GetCodeQuestion());
  Q().AddRevision(std::make_unique<CRevision>(3, "alice", 46002.5));
  Q().GetAdrRevision(2)->ModifyQuestion(age);
  ASSERT_TRUE(ShownInPopup(0, 32929).enabled);
  std::vector<int> listed, sorted;
  std::vector<std::string> authors;
  wxString title;
  // The handler runs while the dialog is open, inside the popup command below. It copies what it
  // needs into the locals, and it has to end the dialog for that command to return.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        auto& dialog = dynamic_cast<CRevisionHistoryDlg&>(window);
        title = dialog.GetSafeHwnd()->GetLabel();
        listed = dialog.ListedRevisions();
        dialog.SortBy(1);
        sorted = dialog.ListedRevisions();
        auto* list = dynamic_cast<wxListCtrl*>(dialog.GetDlgItem(CRevisionHistoryDlg::IDC_LIST));
        // If the list is not found the loop does nothing, `authors` stays empty and the comparison
        // below fails.
        for (long row = 0; list && row < list->GetItemCount(); ++row)
          authors.push_back(list->GetItemText(row, 1).utf8_string());
        window.End(IDOK);
      },
      CRevisionHistoryDlg::IDD);
  ASSERT_TRUE(ChooseFromPopup(0, 32929));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // These are positions among the questionnaire's revisions, not the revision numbers 1 and 3.
  EXPECT_EQ(listed, (std::vector<int>{0, 2}));
  EXPECT_EQ(sorted, (std::vector<int>{2, 0}));  // alice before Bob, case aside
  EXPECT_EQ(authors, (std::vector<std::string>{"alice", "Bob"}));
  EXPECT_TRUE(title.EndsWith(" AGE")) << title;
}

namespace {

// A refill of questions unchanged in order and nesting keeps their items and
// gives them their looks again, routings added, changed or deleted brought up
// to date among them; a change of the questions builds the tree anew. Either
// way the tree shows what the model says, open, with the first item selected.
TEST_F(LeftViewTest, ARefillKeepsTheItemsOfAnUnchangedShapeAndShowsTheModelEitherWay) {
  // Each line of `shown` is an item's text, its depth counted from 0 and its image. The last line,
  // ":0:51", is the end placeholder with its empty text.
  struct Case {
    const char* name;
    std::function<void(CQuestionnaire&)> change;
    bool kept;
    Lines shown;
  };
  // Each of these changes leaves the questions' order and nesting alone, so `kept` is true
  // throughout.
  const std::vector<Case> cases = {
      {"nothing", [](CQuestionnaire&) {}, true,
       {"A:0:3", "Si Toujours, aller à 'B':1:26", "B:0:3", "C:1:3", ":0:51"}},
      {"a shortcut", [](CQuestionnaire& q) { q.GetAdrQuestion(2)->SetShortcut("Z"); }, true,
       {"A:0:3", "Si Toujours, aller à 'B':1:26", "B:0:3", "Z:1:3", ":0:51"}},
      {"a routing's kind", [](CQuestionnaire& q) { q.GetAdrFiltre(0)->SetTypeFiltre(CFiltre::kNePasPoser); }, true,
       {"A:0:3", "*:1:27", "B:0:3", "C:1:3", ":0:51"}},
      {"a routing deleted", [](CQuestionnaire& q) { q.GetAdrFiltre(0)->SetDeleted(); }, true,
       {"A:0:3", "B:0:3", "C:1:3", ":0:51"}},
      {"one routing for another", [](CQuestionnaire& q) {
         // One routing goes and another comes under the same question, so the number of lines
         // stays the same and only their content shows the change.
         q.GetAdrFiltre(0)->SetDeleted();
         auto routing = std::make_unique<CFiltre>();
         routing->SetCodeQuestionDepart(q.GetQuestion(0).GetCodeQuestion());
         routing->SetCodeQuestionArrivee(q.GetQuestion(2).GetCodeQuestion());
         routing->SetTypeFiltre(CFiltre::kAllerA);
         q.AddFiltre(std::move(routing));
       }, true,
       {"A:0:3", "Si Toujours, aller à 'C':1:26", "B:0:3", "C:1:3", ":0:51"}},
      {"a routing added", [](CQuestionnaire& q) {
         // The new routing starts at B, which already has C below it; the routing's line has to
         // come ahead of that child.
         auto routing = std::make_unique<CFiltre>();
         routing->SetCodeQuestionDepart(q.GetQuestion(1).GetCodeQuestion());
         routing->SetCodeQuestionArrivee(q.GetQuestion(2).GetCodeQuestion());
         routing->SetTypeFiltre(CFiltre::kAllerA);
         q.AddFiltre(std::move(routing));
       }, true,
       {"A:0:3", "Si Toujours, aller à 'B':1:26", "B:0:3", "Si Toujours, aller à 'C':1:26", "C:1:3", ":0:51"}},
  };
  for (const Case& c : cases) {
    delete m_frame;
    m_frame = nullptr;
    m_view = nullptr;
    m_doc.NewQuestionnaire();
    AddQuestion("A", 1);
    AddQuestion("B", 1);
    AddQuestion("C", 2);
    auto routing = std::make_unique<CFiltre>();
    routing->SetCodeQuestionDepart(Q().GetQuestion(0).GetCodeQuestion());
    routing->SetCodeQuestionArrivee(Q().GetQuestion(1).GetCodeQuestion());
    routing->SetTypeFiltre(CFiltre::kAllerA);
    Q().AddFiltre(std::move(routing));
    View();
    // Selects C, so that finding A selected afterwards is the work of the refill and not a
    // leftover.
    SelectOnly(2);
    // Kept means never deleted: a new item may be born at a freed one's
    // address, so comparing ids alone can mistake a rebuild for a keep.
    const wxTreeItemId before = Item(1);
    bool deleted = false;
    auto watch = [&](wxTreeEvent& event) {
      if (event.GetItem() == before) deleted = true;
      // Skip passes the event on, so the tree's and the pane's own handlers still see the
      // deletion.
      event.Skip();
    };
    Tree().Bind(wxEVT_TREE_DELETE_ITEM, watch);
    c.change(Q());
    View().OnUpdate();
    // Needs the same `watch` object that was bound. It must go before the next case deletes the
    // frame, since the items' deletion would then call a handler whose variables no longer exist.
    Tree().Unbind(wxEVT_TREE_DELETE_ITEM, watch);
    EXPECT_EQ(!deleted && Item(1) == before, c.kept) << c.name;
    Lines shown;
    for (wxTreeItemId i = GetNextTreeItem(Tree(), Tree().GetRootItem()); i.IsOk(); i = GetNextTreeItem(Tree(), i)) {
      const std::string text = Tree().GetItemText(i).utf8_string();
      // The selected image is checked on every item, kept or new, as a refresh could update one
      // image and miss the other.
      EXPECT_EQ(Tree().GetItemImage(i, wxTreeItemIcon_Selected), Tree().GetItemImage(i)) << c.name;
      EXPECT_TRUE(!Tree().ItemHasChildren(i) || Tree().IsExpanded(i)) << c.name << ' ' << text;
      // A sentence that is not pinned down shows as "*" once it is not empty.
      const bool pinned = std::string(c.name) != "a routing's kind" || Tree().GetKey(i) > -2;
      shown.push_back((pinned ? text : text.empty() ? "" : "*") + ":" +
                      std::to_string(GetTreeItemDepth(Tree(), i) - 1) + ":" + std::to_string(Tree().GetItemImage(i)));
    }
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(Tree().GetFocusedItem(), Item(0)) << c.name;
    EXPECT_EQ(Tree().GetSelectedInOrder(), std::vector<wxTreeItemId>{Item(0)}) << c.name;
  }
}

}  // namespace
