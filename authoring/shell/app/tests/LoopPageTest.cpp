// The loop page and the date page as the designer meets them: the node
// selected in the tree, then keys and clicks on the page; after each step
// the model and the undo list.
#include <wx/combobox.h>

#include "authoring/properties/LinkTypeDlg.h"
#include "authoring/properties/ResponseList.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/frame/RightDatePage.h"
#include "authoring/shell/frame/RightLoopPage.h"

using namespace pagetest;
using duvodi::CRightLoopPage;

namespace {

// Selects the loop through the tree as a user would, then lets each test compare the live model
// and the undo count after every action. Items() gives the loop's content as one string, which
// makes order, additions and undo easy to check together.
class LoopPageTest : public QuestionPageTest {
 protected:
  // Replaces the base fixture's questionnaire with one that holds a loop and a date question.
  std::unique_ptr<CQuestionnaire> Sample() override { return MakeLoopAndDateSample(); }
  int Loop() { return FindElement(Model(), nuv::kElementLoop); }
  CRightLoopPage* SelectLoop() {
    const int index = Loop();
    duvodi::CLeftView* view = app->GetLeftView(false);
    if (!view || index < 0) return nullptr;
    view->GetTree()->SelectOnly(duvodi::FindTreeItemByData(*view->GetTree(), index));
    nuvtest::PumpRounds(5);
    CRightLoopPage* page = app->GetRightView()->GetLoopPage();
    // Being visible is not enough: the page must also report this element's index, or the test
    // could act on a page not yet filled for the loop. Null is returned if that does not happen in
    // time.
    if (!page || !nuvtest::PumpUntil([&] { return page->IsShownOnScreen() && page->GetQuestion() == index; }))
      return nullptr;
    return page;
  }
  // Each caption is followed by "|", so an empty item still shows: "MokaX||" is MokaX and then an
  // item without text.
  std::string Items() {
    std::string captions;
    const CQuestion& loop = Live(Loop());
    for (int i = 0; i < loop.GetNbreModalite(); ++i) captions += loop.GetModalite(i).GetShortCaption() + "|";
    return captions;
  }
  // A click below the rows, which opens no in-place editor.
  bool FocusList(duvodi::CResponseList& list) {
    ClickOn(*list.Body(), wxPoint(100, list.Body()->GetClientSize().y - 4));
    // Under the test display a repeated click there may leave the focus where it was.
    if (wxWindow::FindFocus() != list.Body()) list.Body()->SetFocus();
    return nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == list.Body(); }, 3000);
  }
};

}  // namespace

TEST_F(LoopPageTest, TheCaptionEditAndTheIconButtonsEditTheItems) {
  CRightLoopPage* page = SelectLoop();
  ASSERT_NE(page, nullptr);
  const int index = Loop();
  duvodi::CResponseList* list = page->GetItemList();
  KeepPicture(*frame, "duvodi-loop-page");
  // The page opens on the last item.
  EXPECT_EQ(list->GetSelectedRows(), std::vector<int>{2});
  EXPECT_EQ(page->CaptionEdit()->GetValue(), "Moka");
  const int steps = Steps();
  ASSERT_TRUE(Focus(*page->CaptionEdit()));
  Key(WXK_END);
  Type("X");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Items() == "Arabica|Robusta|MokaX|"; }));
  EXPECT_EQ(Steps(), steps + 1);
  // A typing step carries the item's index in its detail, here 2 for Moka. The insertion further
  // down carries 0, since it belongs to no single caption.
  EXPECT_EQ(LastStep()->GetDetail(), CRightLoopPage::kDetailItem + 2);
  // Enter adds an empty item after the selected one; the iterations follow.
  Key(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetNbreModalite() == 4; }));
  EXPECT_EQ(Items(), "Arabica|Robusta|MokaX||");
  // The iteration limit was 3 for three items and moves to 4 with the new one; deleting an item
  // brings it down again.
  EXPECT_EQ(Live(index).m_maxResponses, 4);
  EXPECT_EQ(Steps(), steps + 2);
  EXPECT_EQ(LastStep()->GetDetail(), 0);
  ASSERT_TRUE(Focus(*page->CaptionEdit()));
  Type("Kona");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Items() == "Arabica|Robusta|MokaX|Kona|"; }));
  // Four letters typed into the same caption make one undo step, not four.
  EXPECT_EQ(Steps(), steps + 3);
  EXPECT_EQ(LastStep()->GetDetail(), CRightLoopPage::kDetailItem + 3);
  // Acts on the selected item: Kona, at index 3, changes places with MokaX at index 2.
  ClickOn(*page->FindWindow(CRightLoopPage::IDC_UP));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Items() == "Arabica|Robusta|Kona|MokaX|"; }));
  EXPECT_EQ(Steps(), steps + 4);
  ClickOn(*page->FindWindow(CRightLoopPage::IDC_SORT));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Items() == "Arabica|Kona|MokaX|Robusta|"; }));
  EXPECT_EQ(Steps(), steps + 5);
  // The row is chosen explicitly because Delete removes the selected item, and the sort has just
  // moved the items around.
  list->SelectRow(0);
  ClickOn(*page->FindWindow(CRightLoopPage::IDC_DELETE));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Items() == "Kona|MokaX|Robusta|"; }));
  EXPECT_EQ(Live(index).m_maxResponses, 3);
  EXPECT_EQ(Steps(), steps + 6);
  // The states in reverse, one for each of the six steps: before the delete, the sort, the move,
  // "Kona", the empty item and the "X".
  const char* undone[] = {"Arabica|Kona|MokaX|Robusta|", "Arabica|Robusta|Kona|MokaX|", "Arabica|Robusta|MokaX|Kona|",
                          "Arabica|Robusta|MokaX||", "Arabica|Robusta|MokaX|", "Arabica|Robusta|Moka|"};
  for (const char* expected : undone) {
    Undo();
    EXPECT_EQ(Items(), expected);
  }
  EXPECT_EQ(Live(index).m_maxResponses, 3);
  EXPECT_EQ(Steps(), steps);
}

TEST_F(LoopPageTest, EnterInTheLongCaptionAddsNoItemAndEveryInsertAddsAnEmptyOne) {
  CRightLoopPage* page = SelectLoop();
  ASSERT_NE(page, nullptr);
  const int index = Loop();
  auto* longCaption = dynamic_cast<wxTextCtrl*>(page->FindWindow(CRightLoopPage::IDC_LONG_CAPTION));
  auto* shortCaption = dynamic_cast<wxTextCtrl*>(page->FindWindow(CRightLoopPage::IDC_SHORT_CAPTION));
  ASSERT_TRUE(longCaption && shortCaption);
  EXPECT_EQ(longCaption->GetValue(), wxString::FromUTF8("Libellé de MARQUES"));
  const int steps = Steps();
  ASSERT_TRUE(Focus(*longCaption));
  // Ctrl+End reaches the end of the whole text, where End alone would stop at the end of the
  // current line. Enter then writes a line break in this edit, whereas in the item caption edit it
  // adds an item.
  Key(WXK_END, wxMOD_CONTROL);
  Key(WXK_RETURN);
  Type("b");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetLongCaption() == "Libellé de MARQUES\nb"; }));
  EXPECT_EQ(Live(index).GetNbreModalite(), 3);
  // The line break and the letter after it are merged into one step.
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(LastStep()->GetDetail(), CRightLoopPage::kDetailLongCaption);
  ASSERT_TRUE(Focus(*shortCaption));
  Key(WXK_END);
  Type("2");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetShortCaption() == "MARQUES2"; }));
  EXPECT_EQ(Steps(), steps + 2);
  EXPECT_EQ(LastStep()->GetDetail(), CRightLoopPage::kDetailShortCaption);
  // Insert, Shift+Insert and Ctrl+Insert in the list each insert an empty item.
  duvodi::CResponseList* list = page->GetItemList();
  int count = 3;
  for (int modifiers : {int(wxMOD_NONE), int(wxMOD_SHIFT), int(wxMOD_CONTROL)}) {
    // The key must reach the list itself, so the focus is put back there before each of the three
    // insertions.
    ASSERT_TRUE(FocusList(*list)) << modifiers;
    Key(WXK_INSERT, modifiers);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetNbreModalite() == count + 1; })) << modifiers;
    ++count;
  }
  // Two caption edits and three insertions; the five undos below take back exactly these.
  EXPECT_EQ(Steps(), steps + 5);
  int empty = 0;
  for (int i = 0; i < Live(index).GetNbreModalite(); ++i) empty += Live(index).GetModalite(i).GetShortCaption().empty();
  EXPECT_EQ(empty, 3);
  for (int k = 0; k < 5; ++k) Undo();
  EXPECT_EQ(Live(index).GetNbreModalite(), 3);
  EXPECT_EQ(Live(index).GetLongCaption(), "Libellé de MARQUES");
  EXPECT_EQ(Live(index).GetShortCaption(), "MARQUES");
}

TEST_F(LoopPageTest, LinkingTheItemsToAQuestionInheritsItsResponsesInOneStep) {
  CRightLoopPage* page = SelectLoop();
  ASSERT_NE(page, nullptr);
  const int index = Loop();
  const int source = FindElement(Model(), nuv::kElementQuestion, nuv::kTypeClosed);
  ASSERT_GE(source, 0);
  const int steps = Steps();
  // Queued before the click, because the dialog opens in answer to it. The answer is tied to this
  // dialog's identifier, which is what the static_cast inside relies on.
  nuvtest::Prompter().AnswerDialog(
      [source](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<duvodi::CLinkTypeDlg&>(user.Dialog());
        ASSERT_TRUE(user.Click(duvodi::CLinkTypeDlg::IDC_ALL));
        dialog.SelectQuestion(source);
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CLinkTypeDlg::IDD);
  ClickOn(*page->FindWindow(CRightLoopPage::IDC_LINKS));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).m_linkType != 0; }));
  // The link holds the source's question code, not its index in the questionnaire, so the two must
  // not be mixed up when comparing.
  EXPECT_EQ(Live(index).m_linkSource, Live(source).GetCodeQuestion());
  EXPECT_EQ(Steps(), steps + 1);
  // The source's responses come first, inherited, then the loop's own items.
  duvodi::CResponseList* list = page->GetItemList();
  // The list shows more than the loop stores: inherited responses are added for display, while the
  // model keeps its own three items, as checked below.
  ASSERT_EQ(list->GetItemCount(), Live(source).GetNbreModalite() + 3);
  EXPECT_TRUE(list->IsInherited(0));
  EXPECT_FALSE(list->IsInherited(list->GetItemCount() - 1));
  auto* iterations = dynamic_cast<wxComboBox*>(page->FindWindow(CRightLoopPage::IDC_ITERATIONS));
  // The iteration choices follow the rows shown, inherited ones included, rather than the loop's
  // own items.
  EXPECT_EQ(static_cast<int>(iterations->GetCount()), list->GetItemCount());
  EXPECT_EQ(Live(index).GetNbreModalite(), 3);
  Undo();
  EXPECT_EQ(Live(index).m_linkType, 0);
}

TEST_F(LoopPageTest, TheDatePageIsReachedFromTheTreeAndItsModeIsOneStep) {
  const int index = FindElement(Model(), nuv::kElementQuestion, nuv::kTypeDate);
  ASSERT_GE(index, 0);
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  wxWindow* date = page->GetDatePage();
  // Selecting a date question must bring up the date sub-page inside the question page; the clicks
  // below go to its controls.
  ASSERT_EQ(page->GetShownSubPage(), date);
  EXPECT_EQ(page->GetTypeRadio(), 3);
  const int steps = Steps();
  ClickOn(*date->FindWindow(duvodi::CRightDatePage::IDC_TIME));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).m_dateKind == 2; }));
  EXPECT_EQ(Steps(), steps + 1);
  ClickOn(*date->FindWindow(duvodi::CRightDatePage::IDC_HAS_MIN));
  // The minimum has no value until the box is ticked: kNotSet marks its absence, and undoing the
  // tick must bring that mark back, not a zero.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).m_minimum != nuv::kNotSet; }));
  EXPECT_EQ(Steps(), steps + 2);
  Undo();
  EXPECT_EQ(Live(index).m_minimum, nuv::kNotSet);
  // Undo runs backwards, so the minimum goes first and the kind returns to 0 only with this second
  // one.
  Undo();
  EXPECT_EQ(Live(index).m_dateKind, 0);
}

TEST_F(LoopPageTest, BoldAndAColourOnTheLoopCaptionReachTheStoredCaption) {
  CRightLoopPage* page = SelectLoop();
  ASSERT_NE(page, nullptr);
  // The shared fixture's helper does the formatting and the checks; it needs the page's caption
  // editor and the index of the element whose stored caption should change.
  FormatCaption(page->GetCaptionEditor(), Loop());
  KeepPicture(*app->GetRightView(), "caption_editor_on_loop_page");
}
