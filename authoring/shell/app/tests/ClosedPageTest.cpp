// The closed question page as the designer meets it: the question selected
// in the tree, the list's buttons and keys, the caption edit, the options;
// after each step the model and the undo list.
#include <wx/bmpbuttn.h>
#include <wx/combobox.h>

#include "authoring/properties/LinkTypeDlg.h"
#include "authoring/properties/ResponseList.h"
#include "authoring/properties/SemiOpenDlg.h"
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include "authoring/properties/RotationDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/frame/RightClosedPage.h"
#include "nuvcmn/Modalite.h"
#include "platform/ui/testing/MenuUser.h"

using namespace pagetest;
using duvodi::CRightClosedPage;
using duvodi::CIniFile;

namespace {

// Exercises the list of responses of a closed question, its maximum and minimum, and the dialogs
// for rotation, links and semi-open answers. A test first shapes a question directly in the model,
// then opens its page, notes the length of the undo list and acts as a user would. The order
// matters: the page loads what the model holds when the question is selected, and preparation must
// not be counted among the steps. Dialog answers are queued before the click that opens the
// dialog, because that click enters a modal loop.
class ClosedPageTest : public QuestionPageTest {
 protected:
  // The settings are shared beyond one test, so the defaults the other tests count on, 20
  // responses and not ranked, are put back here even when a test stopped early on a failed
  // assertion.
  void TearDown() override {
    CIniFile settings;
    settings.SetDefaultMaxNumberOfResponses(20);
    settings.SetRankedByDefault(false);
    QuestionPageTest::TearDown();
  }
  // A closed question of the sample without a link, given `count` responses.
  int Prepare(int count, std::int16_t max, bool multiple) {
    for (int i = 0; i < Model().GetNbreQuestion(); ++i) {
      CQuestion* q = Model().GetAdrQuestion(i);
      // Linked questions are passed over because their list also shows responses inherited from a
      // source, which would upset the row counts.
      if (!q->EstQuestion() || q->GetTypeQuestion() != nuv::kTypeClosed || q->m_linkType != 0) continue;
      // The sample's own responses go first, so the question ends with exactly the requested
      // count, captioned r1, r2 and so on.
      q->DetruireModalites();
      for (int r = 0; r < count; ++r)
        q->AddModalite(std::make_unique<CModalite>(Model().NewResponseId(), "r" + std::to_string(r + 1)));
      // The maximum is taken as given and not adjusted to the count, which lets a case start with
      // 3 responses and a maximum of 2.
      q->m_maxResponses = max;
      q->m_multiple = multiple;
      return i;
    }
    // No unlinked closed question was found; callers use the result as an index, so -1 must not
    // reach the model.
    return -1;
  }
  // Selects the question and gives the closed part of its page, or null when the question page did
  // not come up.
  CRightClosedPage* Page(int index) {
    CRightQuestionPage* page = Select(index);
    return page ? page->GetClosedPage() : nullptr;
  }
  wxWindow* Item(CRightClosedPage& page, int id) { return page.FindWindow(id); }
};

}  // namespace

TEST_F(ClosedPageTest, TheMaximumFollowsTheCountUpToTheDefaultCap) {
  // The maximum grows with the list just when it equalled the count before the insertion. From 19
  // of 19, the 20th response raises it to 20 and the next two leave it there. From 25 of 25 it
  // still goes to 26, since the default of 20 does not hold back a maximum already above it.
  struct Case {
    int count;
    std::int16_t max;
    std::vector<int> expected;  // the maximum after each added response
  } cases[] = {
      {3, 3, {4, 5}},
      {19, 19, {20, 20, 20}},  // the 21st response stops at DefaultMaxNumberOfResponses
      {25, 25, {26}},          // already above the default: it goes on
      {3, 2, {2}},             // not following the count
  };
  for (const Case& c : cases) {
    const int index = Prepare(c.count, c.max, true);
    ASSERT_GE(index, 0);
    CRightClosedPage* page = Page(index);
    ASSERT_NE(page, nullptr);
    const int steps = Steps();
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      ClickOn(*Item(*page, CRightClosedPage::IDC_INSERT));
      // Waits for the response itself before reading the maximum; k starts at 0, hence the added
      // one.
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetNbreModalite() == c.count + static_cast<int>(k) + 1; }));
      EXPECT_EQ(Live(index).m_maxResponses, c.expected[k]) << c.count << " add " << k;
      EXPECT_EQ(Steps(), steps + static_cast<int>(k) + 1);
      // An insertion carries detail 0, unlike a caption edit, whose detail is kDetailResponse plus
      // the row.
      EXPECT_EQ(LastStep()->GetDetail(), 0);
    }
    EXPECT_EQ(dynamic_cast<wxComboBox*>(Item(*page, CRightClosedPage::IDC_MAX))->GetValue(),
              wxString::Format("%d", Live(index).m_maxResponses));
    // One undo per insertion: the response and the raised maximum belong to the same step, so both
    // are back at their start values afterwards.
    for (std::size_t k = 0; k < c.expected.size(); ++k) Undo();
    EXPECT_EQ(Live(index).GetNbreModalite(), c.count);
    EXPECT_EQ(Live(index).m_maxResponses, c.max);
  }
}

TEST_F(ClosedPageTest, TickingMultipleSetsTheMaximumAndRankedByDefault) {
  // A maximum of 1 is replaced by the smaller of the count and the default: 30 responses give 20,
  // 5 give 5. A maximum already set to something else, 3 in the last case, is kept.
  struct Case {
    bool rankedByDefault;
    int count;
    std::int16_t max;
    std::int16_t expectedMax;
  } cases[] = {{true, 30, 1, 20}, {false, 30, 1, 20}, {false, 5, 1, 5}, {true, 30, 3, 3}};
  for (const Case& c : cases) {
    CIniFile settings;
    // Set before the box is ticked, as the tick is what applies this default to the question.
    settings.SetRankedByDefault(c.rankedByDefault);
    const int index = Prepare(c.count, c.max, false);
    // Cleared so that a true value after the tick can come from the setting alone.
    Model().GetAdrQuestion(index)->m_ranked = false;
    CRightClosedPage* page = Page(index);
    ASSERT_NE(page, nullptr);
    auto* multiple = dynamic_cast<wxCheckBox*>(Item(*page, CRightClosedPage::IDC_MULTIPLE));
    auto* ranked = dynamic_cast<wxCheckBox*>(Item(*page, CRightClosedPage::IDC_RANKED));
    // Ranking has no meaning for a single answer, so the box stays hidden until the question is
    // multiple.
    EXPECT_FALSE(ranked->IsShown());
    const int steps = Steps();
    ClickOn(*multiple);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).m_multiple; }));
    EXPECT_EQ(Live(index).m_maxResponses, c.expectedMax);
    EXPECT_EQ(Live(index).m_ranked, c.rankedByDefault);
    EXPECT_EQ(ranked->GetValue(), c.rankedByDefault);
    EXPECT_TRUE(ranked->IsShown());
    EXPECT_TRUE(page->List()->IsColumnShown(duvodi::CResponseRows::kExclusive));
    // The multiple flag, the new maximum and the ranked flag are recorded together, so a single
    // undo takes back the whole tick.
    EXPECT_EQ(Steps(), steps + 1);
    Undo();
    EXPECT_FALSE(Live(index).m_multiple);
    EXPECT_EQ(Live(index).m_maxResponses, c.max);
  }
}

TEST_F(ClosedPageTest, TypingWithNothingSelectedMakesAResponseThenEditsItInTwoSteps) {
  // Starts with no responses, so there is no row for the caption field to edit and the first key
  // has to create one.
  const int index = Prepare(0, 1, false);
  CRightClosedPage* page = Page(index);
  ASSERT_NE(page, nullptr);
  wxTextCtrl* caption = page->CaptionEdit();
  EXPECT_EQ(caption->GetValue(), "");
  const int steps = Steps();
  ASSERT_TRUE(Focus(*caption));
  Type("Yes");
  ASSERT_TRUE(nuvtest::PumpUntil([&] {
    return Live(index).GetNbreModalite() == 1 && Live(index).GetModalite(0).GetShortCaption() == "Yes";
  })) << Live(index).GetNbreModalite();
  // The first key makes a response captioned Y, which is one step; the letters e and s then extend
  // its caption in a second step.
  EXPECT_EQ(Steps(), steps + 2);
  EXPECT_EQ(LastStep()->GetDetail(), CRightClosedPage::kDetailResponse + 0);
  // The list held this many steps before typing, so that number is the index of the first new one:
  // the creation, with detail 0.
  EXPECT_EQ(app->GetDocument().UndoList().GetAt(steps)->GetDetail(), 0);
  EXPECT_EQ(caption->GetValue(), "Yes");
  Undo();
  // Undoing the edit returns to the caption the response was created with, not to an empty one.
  EXPECT_EQ(Live(index).GetModalite(0).GetShortCaption(), "Y");
  Undo();
  EXPECT_EQ(Live(index).GetNbreModalite(), 0);
}

TEST_F(ClosedPageTest, TheCombosOfferTheCountUpTo240) {
  // The maximum combo runs from 1 to the count, the minimum combo from 0, hence one more entry.
  // With 300 responses they stop at 240, which gives 240 and 241 entries; with none, the maximum
  // is empty and the minimum still offers 0.
  struct Case {
    int count;
    unsigned maxEntries, minEntries;
  } cases[] = {{300, 240, 241}, {3, 3, 4}, {0, 0, 1}};
  for (const Case& c : cases) {
    const int index = Prepare(c.count, 1, true);
    CRightClosedPage* page = Page(index);
    ASSERT_NE(page, nullptr);
    auto* max = dynamic_cast<wxComboBox*>(Item(*page, CRightClosedPage::IDC_MAX));
    auto* min = dynamic_cast<wxComboBox*>(Item(*page, CRightClosedPage::IDC_MIN));
    EXPECT_EQ(max->GetCount(), c.maxEntries) << c.count;
    EXPECT_EQ(min->GetCount(), c.minEntries) << c.count;
    // With no entries there is nothing to read, and the unsigned subtraction below would wrap
    // round to a huge index.
    if (c.maxEntries) {
      EXPECT_EQ(max->GetString(0), "1");
      EXPECT_EQ(max->GetString(c.maxEntries - 1), wxString::Format("%u", c.maxEntries));
    }
    EXPECT_EQ(min->GetString(0), "0");
  }
}

TEST_F(ClosedPageTest, MaximumAndMinimumTypedAreStepsAndTextIsIgnored) {
  const int index = Prepare(5, 5, true);
  CRightClosedPage* page = Page(index);
  ASSERT_NE(page, nullptr);
  auto* max = dynamic_cast<wxComboBox*>(Item(*page, CRightClosedPage::IDC_MAX));
  const int steps = Steps();
  ASSERT_TRUE(Focus(*max));
  // Selects the 5 already there so that the typed digit replaces it; otherwise the field would
  // read 53 or 35.
  max->SelectAll();
  Type("3");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).m_maxResponses == 3; }));
  EXPECT_EQ(LastStep()->GetDetail(), CRightClosedPage::kDetailMax);
  // The field no longer reads as a number, so the stored 3 stays and, as the final count shows, no
  // step is added.
  Type("x");
  EXPECT_EQ(Live(index).m_maxResponses, 3);
  auto* min = dynamic_cast<wxComboBox*>(Item(*page, CRightClosedPage::IDC_MIN));
  ASSERT_TRUE(Focus(*min));
  min->SelectAll();
  Type("2");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).m_minResponses == 2; }));
  EXPECT_EQ(LastStep()->GetDetail(), CRightClosedPage::kDetailMin);
  // One step for the maximum and one for the minimum, although three keys were typed.
  EXPECT_EQ(Steps(), steps + 2);
}

TEST_F(ClosedPageTest, ListKeysDeleteAndMoveOneStepEach) {
  const int index = Prepare(4, 1, false);
  CRightClosedPage* page = Page(index);
  ASSERT_NE(page, nullptr);
  duvodi::CResponseList* list = page->List();
  // The page opens on its last response.
  EXPECT_EQ(list->GetSelectedRows(), std::vector<int>{3});
  EXPECT_EQ(page->CaptionEdit()->GetValue(), "r4");
  // A click below the rows: one on the focused row would open its editor.
  ClickOn(*list->Body(), wxPoint(200, list->Body()->GetClientSize().y - 4));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == list->Body(); }, 3000));
  // Selects the row explicitly, so the test does not depend on what the click in the empty area
  // did to the selection.
  list->SelectRow(3);
  const int steps = Steps();
  // Moves r4 from row 3 to row 2, giving r1 r2 r4 r3.
  ClickOn(*Item(*page, CRightClosedPage::IDC_UP));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetModalite(2).GetShortCaption() == "r4"; }));
  // The button click took the focus; the list needs it back, or the Delete key would not go to it.
  ClickOn(*list->Body(), wxPoint(200, list->Body()->GetClientSize().y - 4));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == list->Body(); }, 3000));
  // Row 2 is where r4 now stands, so the deletion must remove r4 and leave the other three in
  // order.
  list->SelectRow(2);
  EXPECT_EQ(Steps(), steps + 1);
  Key(WXK_DELETE);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetNbreModalite() == 3; }));
  EXPECT_EQ(Steps(), steps + 2);
  std::string captions;
  for (int i = 0; i < 3; ++i) captions += Live(index).GetModalite(i).GetShortCaption() + " ";
  EXPECT_EQ(captions, "r1 r2 r3 ");
  ClickOn(*Item(*page, CRightClosedPage::IDC_SORT));
  // The count comes back to 4 whether or not the sort recorded a step: with one, these undo the
  // sort and the deletion; without one, the deletion and the move.
  Undo();
  Undo();
  EXPECT_EQ(Live(index).GetNbreModalite(), 4);
}

TEST_F(ClosedPageTest, TheRotationDialogRecordsOnlyAChange) {
  const int index = Prepare(3, 1, false);
  // Fixed start values, so that choosing the random rotation is a real change and the seed can be
  // checked afterwards.
  Model().GetAdrQuestion(index)->m_rotationType = 0;
  Model().GetAdrQuestion(index)->m_rotationSeed = -1;
  CRightClosedPage* page = Page(index);
  ASSERT_NE(page, nullptr);
  const int steps = Steps();
  // The first pass chooses the random rotation and confirms; the second, with 0, clicks nothing
  // but OK on the same settings.
  for (int pick : {int(duvodi::CRotationDlg::IDC_RANDOM), 0}) {
    nuvtest::Prompter().AnswerDialog(
        [pick](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          if (pick) {
            ASSERT_TRUE(user.Click(pick));
          }
          KeepPicture(*user.Dialog().GetSafeHwnd(), "duvodi-rotation-dialog");
          ASSERT_TRUE(user.Click(IDOK));
        },
        duvodi::CRotationDlg::IDD);
    ClickOn(*Item(*page, CRightClosedPage::IDC_ROTATION));
    // On the second pass the type is already 1, so this returns without showing anything new; the
    // step count after the loop is what proves that confirming unchanged values records nothing.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).m_rotationType == 1; }));
  }
  EXPECT_EQ(Live(index).m_rotationSeed, -1);
  EXPECT_EQ(Steps(), steps + 1);
}

// Checks just that the page opens; the picture is kept for a person to look at and is not compared
// with anything.
TEST_F(ClosedPageTest, Screenshot) {
  const int index = Prepare(6, 2, true);
  // Set before the page is opened, so that the picture shows a scaled question.
  Model().GetAdrQuestion(index)->m_scaled = true;
  CRightClosedPage* page = Page(index);
  ASSERT_NE(page, nullptr);
  KeepPicture(*frame, "duvodi-closed-page");
}

TEST_F(ClosedPageTest, LinkTypeSevenInheritsTheSourcesResponsesInOneStep) {
  const int source = Prepare(2, 1, false);
  // A second closed question, after the first in the sample.
  int index = -1;
  // Searching starts after the source, so the two questions can't be the same one. The type is
  // forced to closed below, whatever it was.
  for (int i = source + 1; i < Model().GetNbreQuestion(); ++i)
    if (Live(i).EstQuestion()) {
      index = i;
      break;
    }
  ASSERT_GE(index, 0);
  CQuestion* edited = Model().GetAdrQuestion(index);
  edited->SetTypeQuestion(nuv::kTypeClosed);
  edited->AddModalite(std::make_unique<CModalite>(Model().NewResponseId(), "own"));
  CRightClosedPage* page = Page(index);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->List()->GetItemCount(), 1);
  const int steps = Steps();
  nuvtest::Prompter().AnswerDialog(
      [source](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<duvodi::CLinkTypeDlg&>(user.Dialog());
        // Not selected and exclusive are picked together with the source question; this
        // combination is what is stored as link type 7.
        ASSERT_TRUE(user.Click(duvodi::CLinkTypeDlg::IDC_NOT_SELECTED));
        ASSERT_TRUE(user.Click(duvodi::CLinkTypeDlg::IDC_EXCLUSIVE));
        dialog.SelectQuestion(source);
        KeepPicture(*dialog.GetSafeHwnd(), "duvodi-link-dialog");
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CLinkTypeDlg::IDD);
  ClickOn(*Item(*page, CRightClosedPage::IDC_LINKS));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).m_linkType == 7; }));
  // The link keeps the source's question code, not its index in the model.
  EXPECT_EQ(Live(index).m_linkSource, Live(source).GetCodeQuestion());
  EXPECT_EQ(Steps(), steps + 1);
  // The source's two responses come first, inherited, then the own one.
  ASSERT_EQ(page->List()->GetItemCount(), 3);
  // Rows 0 and 1 are the source's two responses, row 2 is the question's own.
  EXPECT_TRUE(page->List()->IsInherited(0));
  EXPECT_FALSE(page->List()->IsInherited(2));
  // The inherited rows are shown by the list without being copied: the question itself still holds
  // one response.
  EXPECT_EQ(Live(index).GetNbreModalite(), 1);
}

TEST_F(ClosedPageTest, SemiOpenAnswersAreRecodedAndDeletedInOneStepOfKindSeven) {
  const int index = Prepare(2, 1, false);
  CQuestion* q = Model().GetAdrQuestion(index);
  // Set before the page loads, as the button for the semi-open answers is expected to be shown for
  // such a question.
  q->m_semiOpen = true;
  const std::uint32_t language = Model().GetCurrentLanguage();
  for (int id : {1, 2}) {
    auto answer = std::make_unique<CSemiOpen>(id, "");
    // The caption is given for the questionnaire's current language, leaving the one passed at
    // construction empty.
    answer->SetLocalisedShortCaption(language, id == 1 ? "Maté" : "Chicorée");
    q->AddSemiOpen(std::move(answer));
  }
  // Recoding stores the code of the chosen response rather than its row, so the code of the second
  // response is noted here for the check at the end.
  const std::int32_t target = q->GetModalite(1).GetCode();
  CRightClosedPage* page = Page(index);
  ASSERT_NE(page, nullptr);
  wxWindow* button = Item(*page, CRightClosedPage::IDC_SEMI_OPENS);
  ASSERT_TRUE(button->IsShown());
  const int steps = Steps();
  nuvtest::Prompter().AnswerDialog(
      [this](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<duvodi::CSemiOpenDlg&>(user.Dialog());
        ASSERT_EQ(dialog.List().RowCount(), 2);
        auto& rows = *dialog.Item<wxListCtrl>(duvodi::CSemiOpenDlg::IDC_LIST);
        // Gives a point inside a row, 10 pixels from its left edge and halfway down, in the
        // coordinates of the list.
        auto onRow = [&](long row) {
          wxRect r;
          EXPECT_TRUE(rows.GetItemRect(row, r)) << row;
          return wxPoint(r.x + 10, r.y + r.height / 2);
        };
        // The second answer recoded from its popup, then the first deleted.
        // The popup runs "Recoder en..." inside its own loop, where the
        // harness cannot drive the dialog it opens: the item is read as the
        // popup shows it, then sent as its command.
        ClickOn(rows, onRow(1));
        const nuvtest::SShownItem recode =
            nuvtest::CMenuUser().ShowPopupId(rows, onRow(1), ui::WxId(duvodi::CSemiOpenDlg::ID_RECODE));
        EXPECT_EQ(recode.path, "Recoder en...");
        EXPECT_TRUE(recode.enabled);
        // The command below carries no row and works on the selection, so the popup must have left
        // row 1 selected.
        ASSERT_EQ(dialog.SelectedRow(), 1);
        dialog.OnCommand(duvodi::CSemiOpenDlg::ID_RECODE);
        ClickOn(rows, onRow(0));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.SelectedRow() == 0; }));
        ASSERT_TRUE(user.Click(duvodi::CSemiOpenDlg::IDC_DELETE));
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CSemiOpenDlg::IDD);
  // The second queued answer, for the response chooser that the recode command opens while the
  // first dialog is still up; the dialog id tells the two apart.
  nuvtest::Prompter().AnswerDialog(
      [](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto* list = user.Dialog().Item<wxListBox>(duvodi::CSelResponseDlg::IDC_LIST);
        ASSERT_EQ(list->GetCount(), 3u);  // two responses and "Autre(s) (spécifier)": no answer is validated yet
        // Entry 1 is the second response, the one whose code was noted as the target.
        list->SetSelection(1);
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CSelResponseDlg::IDD);
  // The delete button asks for confirmation before it removes the selected answer.
  nuvtest::Prompter().AnswerMessage(IDYES, "supprimer cet élément");
  ClickOn(*button);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetSemiOpenCount() == 1; }));
  // Answer 1 was deleted, so answer 2 moves to index 0, carrying the state and target that the
  // recoding gave it.
  EXPECT_EQ(Live(index).GetSemiOpen(0).GetId(), 2);
  EXPECT_EQ(Live(index).GetSemiOpen(0).GetState(), 1);
  EXPECT_EQ(Live(index).GetSemiOpen(0).m_recodeTarget, target);
  // The recoding and the deletion were made inside the dialog and reach the undo list as a single
  // step once it is confirmed.
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(LastStep()->GetKind(), duvodi::CScreenAction::kSemiOpens);
  Undo();
  // Two again: the undo brings the deleted answer back.
  EXPECT_EQ(Live(index).GetSemiOpenCount(), 2);
}
