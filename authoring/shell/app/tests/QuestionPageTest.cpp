// The question page in the right pane as the designer meets it: select a
// question in the tree, type into the page's fields, tick its boxes and
// radios, undo with Ctrl+Z; after each step the model and the undo list.
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/webview.h>

#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/testrun/htmledit/HtmlEditCtrl.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;

// Keystrokes in one field merge into one step, so a single Undo takes back the whole run: a
// caption "Age" typed on to "Ageabcdefghij" goes straight back to "Age".
TEST_F(QuestionPageTest, TenCharactersTypedIntoTheShortCaptionAreOneStep) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  auto* shortCaption = Control<wxTextCtrl>(*page, CRightQuestionPage::IDC_SHORT_CAPTION);
  ASSERT_NE(shortCaption, nullptr);
  // A copy, not a reference: the typing below changes the model, and this text has to stay the
  // baseline for the comparison after Undo.
  const std::string before = Live(index).GetShortCaption();
  EXPECT_EQ(shortCaption->GetValue().utf8_string(), before);
  const int steps = Steps();
  ASSERT_TRUE(Focus(*shortCaption));
  // The caret goes behind the existing text first, because the wait below expects the letters
  // appended to `before`.
  Key(WXK_END);
  Type("abcdefghij");
  // The predicate reads the model anew on every try. The step count is compared after this wait,
  // once the last letter has arrived, so a late letter that opened a second step would show.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetShortCaption() == before + "abcdefghij"; }))
      << Live(index).GetShortCaption();
  EXPECT_EQ(Steps(), steps + 1);
  ASSERT_NE(LastStep(), nullptr);
  EXPECT_EQ(LastStep()->GetKind(), duvodi::CScreenAction::kQuestions);
  EXPECT_EQ(LastStep()->GetDetail(), CRightQuestionPage::kDetailShortCaption);
  Undo();
  EXPECT_EQ(Live(index).GetShortCaption(), before);
  EXPECT_EQ(Steps(), steps);
  // Undo has to refresh the field as well as the model; a page still showing the undone text would
  // fail here.
  EXPECT_EQ(shortCaption->GetValue().utf8_string(), before);
}

// Merging ends when another field is edited. The second visit to the long caption does not join
// the first, although both carry the same detail, so the count goes +1, +2, +3.
TEST_F(QuestionPageTest, LongShortThenLongCaptionAreThreeSteps) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  auto* longCaption = Control<wxTextCtrl>(*page, CRightQuestionPage::IDC_LONG_CAPTION);
  auto* shortCaption = Control<wxTextCtrl>(*page, CRightQuestionPage::IDC_SHORT_CAPTION);
  ASSERT_TRUE(longCaption && shortCaption);
  const std::string longBefore = Live(index).GetLongCaption();
  const int steps = Steps();
  ASSERT_TRUE(Focus(*longCaption));
  // Ctrl+End reaches the end of the whole text; plain End would stop at the end of the current
  // line if the caption has several.
  Key(WXK_END, wxMOD_CONTROL);
  Type("xy");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetLongCaption() == longBefore + "xy"; }));
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(LastStep()->GetDetail(), CRightQuestionPage::kDetailLongCaption);
  ASSERT_TRUE(Focus(*shortCaption));
  Key(WXK_END);
  Type("s");
  // The short caption's step has to be in the list before the focus goes back, since it is what
  // separates the two long caption edits.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Steps() == steps + 2; }));
  ASSERT_TRUE(Focus(*longCaption));
  Key(WXK_END, wxMOD_CONTROL);
  Type("z");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetLongCaption() == longBefore + "xyz"; }));
  EXPECT_EQ(Steps(), steps + 3);
  // Undo takes off the newest step alone, so "xyz" falls back to "xy" and not to `longBefore`, as
  // it would if the "z" had merged with the first edit.
  Undo();
  EXPECT_EQ(Live(index).GetLongCaption(), longBefore + "xy");
}

// Ticks do not merge as typing does: two clicks on the same box leave two steps, even though the
// second brings the flag back to where it was.
TEST_F(QuestionPageTest, EachFlagClickIsAStepOfItsOwn) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  struct Case {
    int id;
    // A pointer to member lets one loop read four different flags, through `Live(index).*c.flag`.
    bool CQuestionData::*flag;
  } cases[] = {{CRightQuestionPage::IDC_VISIBLE_ANALYSIS, &CQuestionData::m_visibleAnalysis},
               {CRightQuestionPage::IDC_ALLOW_DK, &CQuestionData::m_allowDK},
               {CRightQuestionPage::IDC_VISIBLE, &CQuestionData::m_visible},
               {CRightQuestionPage::IDC_ANONYMISE, &CQuestionData::m_anonymise}};
  for (const Case& c : cases) {
    auto* box = Control<wxCheckBox>(*page, c.id);
    ASSERT_NE(box, nullptr) << c.id;
    // The start value is read from the model, so the cases hold whether the sample has the flag
    // set or not.
    const bool before = Live(index).*c.flag;
    EXPECT_EQ(box->GetValue(), before) << c.id;
    const int steps = Steps();
    // The click lands 6 pixels from the left edge at half height, on the tick square rather than
    // in the middle of a wide label; a box 20 pixels high is clicked at (6, 10).
    ClickOn(*box, wxPoint(6, box->GetSize().y / 2));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).*c.flag != before; })) << c.id;
    EXPECT_EQ(Steps(), steps + 1);
    // Flag steps carry detail 0, where a caption step carries the detail of its field. The second
    // click below shows that two steps with detail 0 stay apart.
    EXPECT_EQ(LastStep()->GetDetail(), 0);
    ClickOn(*box, wxPoint(6, box->GetSize().y / 2));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).*c.flag == before; })) << c.id;
    EXPECT_EQ(Steps(), steps + 2) << c.id;
    // With a flag that starts true, the clicks give false, then true, and this Undo gives false
    // again. The flag stays flipped when the pass ends, which is why the next pass takes its own
    // start value and step count.
    Undo();
    EXPECT_NE(Live(index).*c.flag, before) << c.id;
    // The page is fetched again after Undo, so the next pass does not work with a pointer taken
    // before it.
    page = Select(index);
    ASSERT_NE(page, nullptr);
  }
}

TEST_F(QuestionPageTest, TheTypeRadiosChangeOnlyTheType) {
  const int index = FirstQuestion(Model());
  ASSERT_EQ(Live(index).GetTypeQuestion(), 1);
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  // The radio's index is not the type's number: type 1 is radio 0 and type 5 is radio 1.
  EXPECT_EQ(page->GetTypeRadio(), 0);
  // The responses are counted before the switch, because a numeric question must keep them:
  // changing the type may not delete what the designer entered.
  const int responses = Live(index).GetNbreModalite();
  const int steps = Steps();
  auto* closed = Control<wxRadioButton>(*page, CRightQuestionPage::IDC_TYPE_CLOSED);
  auto* numeric = Control<wxRadioButton>(*page, CRightQuestionPage::IDC_TYPE_NUMERIC);
  ASSERT_TRUE(closed && numeric);
  // Choosing the type already selected records nothing.
  ClickOn(*closed, wxPoint(6, closed->GetSize().y / 2));
  EXPECT_EQ(Steps(), steps);
  ClickOn(*numeric, wxPoint(6, numeric->GetSize().y / 2));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetTypeQuestion() == 5; }));
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(Live(index).GetNbreModalite(), responses);
  EXPECT_EQ(page->GetTypeRadio(), 1);
  ClickOn(*closed, wxPoint(6, closed->GetSize().y / 2));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetTypeQuestion() == 1; }));
  // Two type changes in a row are two steps; they do not merge although they set the same field.
  EXPECT_EQ(Steps(), steps + 2);
}

TEST_F(QuestionPageTest, ClosedVariantsOpenOnTheClosedRadioAndTypeTwoOnNone) {
  const int index = FirstQuestion(Model());
  struct Case {
    std::int16_t type;
    // -1 stands for no radio selected. Types 6 and 7 share radio 0 with type 1, types 5, 4 and 3
    // give radios 1, 2 and 3, and types 2, 0 and 8 have neither a radio nor a sub-page.
    int radio;
    bool subPage;
  } cases[] = {{6, 0, true}, {7, 0, true}, {2, -1, false}, {0, -1, false}, {8, -1, false}, {5, 1, true},
               {4, 2, true}, {3, 3, true}};
  for (const Case& c : cases) {
    // The type is written straight into the model, past the page, so the page learns of it when
    // the question is shown again.
    Model().GetAdrQuestion(index)->SetTypeQuestion(c.type);
    // Leaving the question first makes the next ShowQuestion a real change of question instead of
    // the same index once more.
    app->GetRightView()->ShowQuestion(-1);
    // The page is taken while no question is shown and used after the next ShowQuestion, so the
    // view has to keep one page object across both calls.
    CRightQuestionPage* page = app->GetRightView()->GetQuestionPage();
    app->GetRightView()->ShowQuestion(index);
    EXPECT_EQ(page->GetTypeRadio(), c.radio) << c.type;
    EXPECT_EQ(page->GetShownSubPage() != nullptr, c.subPage) << c.type;
  }
  // A type 6 switched to numeric and back to closed stores type 1.
  Model().GetAdrQuestion(index)->SetTypeQuestion(6);
  app->GetRightView()->ShowQuestion(index);
  CRightQuestionPage* page = app->GetRightView()->GetQuestionPage();
  auto* closed = Control<wxRadioButton>(*page, CRightQuestionPage::IDC_TYPE_CLOSED);
  auto* numeric = Control<wxRadioButton>(*page, CRightQuestionPage::IDC_TYPE_NUMERIC);
  // Type 6 already selects the closed radio, so the way back to closed has to lead through another
  // type for the click to be a change.
  ClickOn(*numeric, wxPoint(6, numeric->GetSize().y / 2));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetTypeQuestion() == 5; }));
  ClickOn(*closed, wxPoint(6, closed->GetSize().y / 2));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetTypeQuestion() == 1; }));
}

TEST_F(QuestionPageTest, AQuestionDroppedOnACaptionInsertsItsShortcutAtTheCaret) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  // The dragged question is the one after the edited question, so the sample needs at least two
  // questions in a row.
  const CQuestion* dragged = Model().GetAdrQuestion(index + 1);
  for (int id : {int(CRightQuestionPage::IDC_SHORT_CAPTION), int(CRightQuestionPage::IDC_LONG_CAPTION)}) {
    auto* edit = Control<wxTextCtrl>(*page, id);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(Focus(*edit));
    edit->SetInsertionPoint(1);
    const wxString shown = edit->GetValue();
    const std::string before = shown.utf8_string();
    const int steps = Steps();
    // A drop takes two messages: the offer, answered with 1 when the field accepts the question,
    // then the drop that changes the text. Both carry the question's address, not its index.
    EXPECT_EQ(ui::SendMessage(edit, CRightQuestionPage::kOfferQuestion, ui::ToWParam(dragged), 0), 1);
    ui::SendMessage(edit, CRightQuestionPage::kDropQuestion, ui::ToWParam(dragged), 0);
    nuvtest::PumpRounds(5);
    // The text is cut as a wxString, by characters. Cutting the UTF-8 string after one byte would
    // split an accented first letter such as "É", which takes two.
    const std::string expected =
        (shown.Left(1) + "??" + wxString::FromUTF8(dragged->GetShortcut()) + "??" + shown.Mid(1)).utf8_string();
    EXPECT_EQ(edit->GetValue().utf8_string(), expected);
    const std::string& stored =
        id == CRightQuestionPage::IDC_SHORT_CAPTION ? Live(index).GetShortCaption() : Live(index).GetLongCaption();
    // The field was checked above; the model is checked separately, since the inserted text has to
    // be stored without waiting for the field to lose the focus.
    EXPECT_EQ(stored, expected);
    // The typing that follows joins the same step.
    Type("k");
    EXPECT_EQ(Steps(), steps + 1) << id;
    // One Undo has to remove both the shortcut and the "k" typed after it, hence the comparison
    // with the text from before the drop.
    Undo();
    const std::string& restored =
        id == CRightQuestionPage::IDC_SHORT_CAPTION ? Live(index).GetShortCaption() : Live(index).GetLongCaption();
    EXPECT_EQ(restored, before);
    page = Select(index);
    ASSERT_NE(page, nullptr);
  }
}

TEST_F(QuestionPageTest, TickedVersionsAreOneStepPerQuestion) {
  const int index = FirstQuestion(Model());
  Model().AddVersion(std::make_unique<CVersion>(31, "Paris"));
  Model().AddVersion(std::make_unique<CVersion>(32, "Lyon"));
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  auto* versions = Control<duvodi::CVersionComboBox>(*page, CRightQuestionPage::IDC_VERSIONS);
  ASSERT_NE(versions, nullptr);
  // An empty list means all versions. It is set directly in the model, so the question is shown
  // again below to make the combo read it.
  Model().GetAdrQuestion(index)->SetVersions({});
  app->GetRightView()->ShowQuestion(index);
  EXPECT_TRUE(versions->GetCheck(0));
  const int steps = Steps();
  versions->ToggleLine(1);
  const CDWordArray first{static_cast<std::uint32_t>(Model().GetVersion(0).GetId())};
  EXPECT_EQ(Live(index).GetVersions(), first);
  versions->ToggleLine(2);  // every version: all versions again
  EXPECT_TRUE(Live(index).GetVersions().empty());
  // Both toggles carry the same detail and merge into one step, as typing in one caption does.
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(LastStep()->GetDetail(), CRightQuestionPage::kDetailVersions);
  // The text names both versions although the stored list is empty. The emptying relies on the
  // model holding just the two versions added above; with a third, the list would keep two ids.
  EXPECT_EQ(versions->GetJoinedText(), wxString::FromUTF8(Model().GetVersion(0).GetShortCaption() + "; " +
                                                          Model().GetVersion(1).GetShortCaption()));
}

TEST_F(QuestionPageTest, OnALowScreenTheLongCaptionIsSeventyPixelsHigh) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  // The caption editor, whose source view is the edit box 1092.
  wxWindow* longCaption = page->GetCaptionEditor();
  auto* shortCaption = Control<wxTextCtrl>(*page, CRightQuestionPage::IDC_SHORT_CAPTION);
  // The page asks this replaceable function for the screen's height, so both layouts can be tested
  // on whatever screen runs the test.
  page->m_screenHeight = [] { return 1024; };
  // Replacing the function lays nothing out by itself. One pixel more here and one less below give
  // a real change of size, and with it a new layout.
  page->SetSize(page->GetSize() + wxSize(1, 0));
  const int tall = longCaption->GetSize().y;
  const int shortTop = shortCaption->GetPosition().y;
  // Guards the comparison below: the drop to 70 has to be a large one to prove that the low layout
  // was chosen.
  ASSERT_GT(tall, 200);
  page->m_screenHeight = [] { return 768; };
  page->SetSize(page->GetSize() - wxSize(1, 0));
  EXPECT_EQ(longCaption->GetSize().y, 70);
  // What the long caption loses, the field below moves up: from 300 pixels to 70, the short
  // caption rises by 230.
  EXPECT_EQ(shortCaption->GetPosition().y, shortTop - (tall - 70));
  // Stretched to 10 pixels before the right edge.
  EXPECT_EQ(longCaption->GetRect().GetRight() + 1, page->GetClientSize().x - 10);
  // GetRight is the last pixel inside the rectangle, so 1 is added to get the edge: in a client
  // area 500 wide, the last pixel is 489 and the edge 490.
  EXPECT_EQ(shortCaption->GetRect().GetRight() + 1, page->GetClientSize().x - 10);
}

// NUV_SCREENSHOT_DIR=<folder> keeps the picture of the right pane (the README's).
TEST_F(QuestionPageTest, Screenshot) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  // The caption editor keeps the preview or source choice of the settings.
  EXPECT_EQ(page->OpensOnPreview(), duvodi::CIniFile().GetUseHTMLControl());
  nuvtest::PumpRounds(30);
  wxWindow* pane = app->GetRightView();
  // The picture is copied from the screen, so the rectangle is in screen coordinates, and a window
  // lying over the pane would be in it.
  const wxRect rect(pane->GetScreenPosition(), pane->GetSize());
  wxBitmap shot(rect.width, rect.height, 24);
  {
    // Both contexts end with this block. The bitmap must be released by the memory context before
    // it is converted to an image below.
    wxScreenDC screen;
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  // Without the variable, or with an empty one, no file is written; the check of the preview
  // setting has still run.
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (folder && *folder) {
    EXPECT_TRUE(shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/duvodi-question-page.png"),
                                               wxBITMAP_TYPE_PNG));
  }
}

TEST_F(QuestionPageTest, TheScenariosCommandReplacesTheVersionsOnlyAfterAChange) {
  const int before = Model().GetVersionCount();
  for (bool change : {false, true}) {
    // The answer is queued before the command is chosen, because a modal dialog holds the command
    // until it closes.
    nuvtest::Prompter().AnswerDialog(
        [change](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          // The assertions in this function leave the function alone, not the test, so the checks
          // after the command run in either case.
          ASSERT_TRUE(user.Ready());
          auto& dialog = dynamic_cast<duvodi::CVersionListDlg&>(user.Dialog());
          if (change) {
            dialog.InsertVersion();
            dialog.GetEdit()->ChangeValue("Marseille");
            dialog.EndEdit(true);
          }
          ASSERT_TRUE(user.Click(IDOK));
        },
        duvodi::CVersionListDlg::IDD);
    // The flag is lowered before each pass, so its value afterwards comes from this command and
    // not from the pass before.
    app->GetDocument().Flags().m_questionnaire = false;
    duvodi::testing::ChooseFromBar(*frame, 32944);
    EXPECT_EQ(Model().GetVersionCount(), before + (change ? 1 : 0));
    EXPECT_EQ(app->GetDocument().Flags().m_questionnaire, change);
  }
  // `before` is the old count and so the index of the first added version, which has to stand at
  // the end of the list.
  EXPECT_EQ(Model().GetVersion(before).GetShortCaption(), "Marseille");
}

TEST_F(QuestionPageTest, TheImportButtonRecordsAStepOnlyWhenASettingChanged) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  auto* button = Control<wxButton>(*page, CRightQuestionPage::IDC_IMPORT);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetLabel(), "Importation (inactive)...");
  const int steps = Steps();
  nuvtest::Prompter().AnswerDialog(
      [](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_FALSE(user.Dialog().GetDlgItem(duvodi::CImportationTypeDlg::IDC_FIELD1)->IsShown());
        ASSERT_TRUE(user.Click(duvodi::CImportationTypeDlg::IDC_PANEL));
        // The field appears once the click has been handled, so it is waited for before it is
        // filled in.
        ASSERT_TRUE(nuvtest::PumpUntil(
            [&] { return user.Dialog().GetDlgItem(duvodi::CImportationTypeDlg::IDC_FIELD1)->IsShown(); }));
        EXPECT_TRUE(user.Dialog().GetDlgItem(duvodi::CImportationTypeDlg::IDC_CLOSED)->IsShown());
        EXPECT_FALSE(user.Dialog().GetDlgItem(duvodi::CImportationTypeDlg::IDC_PANEL_ACCESS)->IsShown());
        user.Dialog().SetDlgItemText(duvodi::CImportationTypeDlg::IDC_FIELD1, "PANEL_FREQ");
        // The picture has to be taken before OK, while the dialog still exists.
        KeepPicture(*user.Dialog().GetSafeHwnd(), "duvodi-import-dialog");
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CImportationTypeDlg::IDD);
  ClickOn(*button);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).m_importType == 3; }));
  EXPECT_EQ(Live(index).GetChaineImportation(), "PANEL_FREQ");
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(LastStep()->GetDetail(), 0);
  EXPECT_EQ(button->GetLabel(), "Importation (active)...");
  // Confirmed without a change: nothing is recorded.
  nuvtest::Prompter().AnswerDialog(
      [](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        // The reopened dialog shows the stored text, so OK hands back the same settings and there
        // is no difference to record.
        EXPECT_EQ(user.Dialog().GetDlgItemText(duvodi::CImportationTypeDlg::IDC_FIELD1), "PANEL_FREQ");
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CImportationTypeDlg::IDD);
  ClickOn(*button);
  // Nothing is expected to change, so there is no condition to wait for; a fixed number of rounds
  // gives a wrong step time to appear.
  nuvtest::PumpRounds(10);
  EXPECT_EQ(Steps(), steps + 1);
  // A single Undo reaches the import type 0 again because the second OK added no step on top of
  // the first.
  Undo();
  EXPECT_EQ(Live(index).m_importType, 0);
}

namespace pagetest {

// A question dragged with the mouse from the tree onto the long caption's
// formatted view lands as its shortcut at the page's caret, stored at once.
TEST_F(QuestionPageTest, AQuestionDraggedOntoTheFormattedCaptionLandsAtItsCaret) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  DragOntoCaption(page->GetCaptionEditor(), index);
}

// On the long caption's formatted view, bold and a colour given to the
// caption's text reach the stored caption, one undo step as the edits of
// one field merge.
TEST_F(QuestionPageTest, BoldAndAColourOnTheCaptionReachTheStoredCaption) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  FormatCaption(page->GetCaptionEditor(), index);
  KeepPicture(*app->GetRightView(), "caption_editor_on_question_page");
}

// A question dragged from the tree onto the caption's page replaces the
// page's selection with its shortcut.
TEST_F(QuestionPageTest, AQuestionDroppedOnTheCaptionsPageReplacesItsSelection) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  duvodi::htmledit::CHTMLEditCtrl* editor = page->GetCaptionEditor();
  // A fatal failure inside the helper returns from the helper alone; the wrapper ends the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(SelectCaption(editor, index));
  // A skip inside the helper also returns from the helper alone, so it has to be looked up here.
  if (IsSkipped()) return;
  const CQuestion* dragged = Model().GetAdrQuestion(index + 1);
  const int steps = Steps();
  // A late click can still collapse the selection on a loaded machine: select
  // the whole caption again and drop only once the page holds that selection.
  ASSERT_TRUE(nuvtest::PumpUntil([&] {
    // Two readings are needed: the first right after selecting, the second after a few rounds in
    // which a late click could arrive. If either says "true", the whole attempt is repeated until
    // the time runs out.
    std::string collapsed;
    editor->RunScript(
        "var r = document.createRange(); r.selectNodeContents(document.body);"
        " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); String(s.isCollapsed)",
        &collapsed);
    nuvtest::PumpRounds(5);
    std::string still;
    editor->RunScript("String(window.getSelection().isCollapsed)", &still);
    return collapsed == "false" && still == "false";
  }, 15000));
  // The tree offers the drop to the first window up from the pointer that accepts it: the editor.
  EXPECT_EQ(ui::SendMessage(editor, CRightQuestionPage::kOfferQuestion, ui::ToWParam(dragged), 0), 1);
  EXPECT_EQ(ui::SendMessage(editor, CRightQuestionPage::kDropQuestion, ui::ToWParam(dragged), 0), 1);
  const std::string expected = "??" + dragged->GetShortcut() + "??";
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetLongCaption() == expected; }, 15000))
      << Live(index).GetLongCaption();
  EXPECT_EQ(Steps(), steps + 1);
}

// The formatting bar's font boxes put their size and face on the caption
// selected before the box took the focus: a size picked in its list, a face
// confirmed with Enter.
TEST_F(QuestionPageTest, TheFormattingBarsFontBoxesReachTheCaption) {
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  duvodi::htmledit::CHTMLEditCtrl* editor = page->GetCaptionEditor();
  ASSERT_NO_FATAL_FAILURE(SelectCaption(editor, index));
  if (IsSkipped()) return;
  const int steps = Steps();
  const struct {
    unsigned box;
    // The event that makes the choice: a pick in the list for the size, Enter for the face.
    wxEventType how;
    const char* value;
    // A part of the stored HTML to look for, not the whole caption, as the markup around it is
    // left open.
    const char* stored;
  } choices[] = {
      {duvodi::htmledit::CHTMLEditCtrl::kFontSize, wxEVT_COMBOBOX, "18", "font-size: 18pt"},
      {duvodi::htmledit::CHTMLEditCtrl::kFontName, wxEVT_TEXT_ENTER, "Courier New", "Courier New"}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.value);
    auto* box = dynamic_cast<wxComboBox*>(frame->GetFormattingBar()->FindWindow(ui::WxId(c.box)));
    ASSERT_NE(box, nullptr);
    // The bar shows its boxes greyed while a caption is edited (no command
    // answers for them), so no click into a box reaches it: the focus and the
    // choice are given to the box.
    box->SetFocus();
    // The focus has to have left the page before the choice is made; that is the situation in
    // which the earlier selection must still be used.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == box; }, 3000));
    box->SetValue(wxString::FromUTF8(c.value));
    // Setting the value from code sends neither of these events, so the event is built by hand
    // with the box as its source and the value as its text, as a user's choice would deliver it.
    wxCommandEvent chosen(c.how, box->GetId());
    chosen.SetEventObject(box);
    chosen.SetString(box->GetValue());
    box->GetEventHandler()->ProcessEvent(chosen);
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return Live(index).GetLongCaption().find(c.stored) != std::string::npos; }, 15000))
        << Live(index).GetLongCaption();
  }
  // Size and face have to be stored as styles, not as font tags.
  EXPECT_EQ(Live(index).GetLongCaption().find("<font"), std::string::npos);
  EXPECT_GT(Steps(), steps);

  // Back in the page, the caret in the caption: the boxes, emptied, show its
  // font and size again.
  for (unsigned id : {duvodi::htmledit::CHTMLEditCtrl::kFontSize, duvodi::htmledit::CHTMLEditCtrl::kFontName})
    dynamic_cast<wxComboBox*>(frame->GetFormattingBar()->FindWindow(ui::WxId(id)))->ChangeValue("");
  editor->GetWebView()->SetFocus();
  // The caret is set behind the first character of the first text, inside the formatted run, so
  // that text may not be empty.
  editor->RunScript(
      "var w = document.evaluate('(.//text())[1]', document.body, null, 9, null).singleNodeValue;"
      " var r = document.createRange(); r.setStart(w, 1); r.collapse(true);"
      " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); true");
  // A missing box gives an empty string, so the wait below fails with a message instead of
  // following a null pointer.
  auto shown = [&](unsigned id) {
    auto* box = dynamic_cast<wxComboBox*>(frame->GetFormattingBar()->FindWindow(ui::WxId(id)));
    return box ? box->GetValue().utf8_string() : std::string();
  };
  // The boxes were emptied above, so these values can come back only from the text at the caret;
  // the size is shown as "18", without the unit it is stored with.
  EXPECT_TRUE(nuvtest::PumpUntil([&] {
    return shown(duvodi::htmledit::CHTMLEditCtrl::kFontSize) == "18" &&
           shown(duvodi::htmledit::CHTMLEditCtrl::kFontName) == "Courier New";
  })) << shown(duvodi::htmledit::CHTMLEditCtrl::kFontSize) << " "
      << shown(duvodi::htmledit::CHTMLEditCtrl::kFontName);
}

}  // namespace pagetest
