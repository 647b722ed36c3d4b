// The chapter page: its display radios, its visibility in the analysis
// program and its voice-server number, each one undo step.
#include "authoring/properties/IVRChapterDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/frame/RightChapterPage.h"

using namespace pagetest;
using duvodi::CIVRChapterDlg;
using duvodi::CRightChapterPage;

namespace {

// Drives the chapter page through real clicks and keys and compares the stored chapter, the page's
// controls and the undo list after the actions. The fixture finds a chapter in the sample
// questionnaire and selects it in the tree, which makes the right view load its page. Direct
// writes to the model have to come before that selection, because the page is expected to show
// them from its load. Step counts are taken after the page has loaded, so that they measure just
// the user's actions.
class ChapterPageTest : public QuestionPageTest {
 protected:
  // Gives the index of the first chapter in model order, or -1 when the questionnaire has none.
  int Chapter() {
    for (int i = 0; i < Model().GetNbreQuestion(); ++i)
      if (Live(i).GetTypeElement() == nuv::kElementChapter) return i;
    return -1;
  }
  // Selects the tree item whose data is this index, then waits until the chapter page is on screen
  // and reports the same index. Both conditions matter: a page still showing another chapter would
  // otherwise be taken for this one. Null means there is no left view, no chapter page, or that
  // the wait ran out.
  CRightChapterPage* SelectChapter(int index) {
    duvodi::CLeftView* view = app->GetLeftView(false);
    if (!view) return nullptr;
    view->GetTree()->SelectOnly(duvodi::FindTreeItemByData(*view->GetTree(), index));
    nuvtest::PumpRounds(5);
    auto* page = dynamic_cast<CRightChapterPage*>(app->GetRightView()->GetChapterPage());
    if (!page || !nuvtest::PumpUntil([&] { return page->IsShownOnScreen() && page->GetQuestion() == index; }))
      return nullptr;
    return page;
  }
};

}  // namespace

TEST_F(ChapterPageTest, DisplayRadiosStoreBothFlagsInOneStep) {
  const int index = Chapter();
  ASSERT_GE(index, 0);
  // Radio 0 stands for visible with a stop, radio 1 for visible without a stop, radio 2 for not
  // visible. The second case loads hidden with the stop flag still true: it must show radio 2, and
  // the click on radio 0 must give true and true.
  struct Case {
    bool visible, stops;
    int loaded;       // the radio the flags load on
    int click;        // the radio clicked
    bool visibleAfter, stopsAfter;
  } cases[] = {
      {true, true, 0, 1, true, false},
      {false, true, 2, 0, true, true},
      {true, false, 1, 2, false, false},
  };
  for (const Case& c : cases) {
    // Written straight into the model, so these two lines are not what the step count below
    // measures.
    Model().GetAdrQuestion(index)->m_visible = c.visible;
    Model().GetAdrQuestion(index)->m_display = c.stops;
    // Another node first, so that the chapter loads again.
    Select(FirstQuestion(Model()));
    CRightChapterPage* page = SelectChapter(index);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDisplayRadio(), c.loaded);
    KeepPicture(*frame, "duvodi-chapter-page");
    const int steps = Steps();
    // The radios have consecutive ids from IDC_SHOW_ALL, so the case's number picks the control.
    ClickOn(*page->FindWindow(CRightChapterPage::IDC_SHOW_ALL + c.click));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return page->GetDisplayRadio() == c.click; }));
    EXPECT_EQ(Live(index).m_visible, c.visibleAfter);
    EXPECT_EQ(Live(index).m_display, c.stopsAfter);
    // The two flags change under a single step; the one undo that follows must therefore bring
    // both back.
    EXPECT_EQ(Steps(), steps + 1);
    Undo();
    EXPECT_EQ(Live(index).m_visible, c.visible);
    EXPECT_EQ(Live(index).m_display, c.stops);
  }
}

TEST_F(ChapterPageTest, TheIvrNumberIsStoredAndClearedThroughItsDialog) {
  const int index = Chapter();
  CRightChapterPage* page = SelectChapter(index);
  ASSERT_NE(page, nullptr);
  auto* button = dynamic_cast<wxButton*>(page->FindWindow(CRightChapterPage::IDC_IVR));
  EXPECT_EQ(button->GetLabel(), "SVI (inactive)...");
  const int steps = Steps();
  struct Case {
    bool tick;
    const char* number;
    bool refusedFirst;
    const char* stored;
    const char* label;
  } cases[] = {
      {true, "", true, "", "SVI (inactive)..."},     // ticked without a number: refused, then cancelled
      {true, "4711", false, "4711", "SVI (active)..."},
      {true, "99", false, "", "SVI (inactive)..."},  // unticked with a number typed: empty
  };
  // The cases build on one another: the number stored by one is what the next dialog opens on. The
  // chapter begins inactive, stays so after the cancelled case, holds 4711 after the second, and
  // is emptied by the third.
  for (const Case& c : cases) {
    if (c.refusedFirst) nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez entrer un numéro");
    // Queued before the button is clicked, since the dialog is modal and the click would otherwise
    // have no one to answer it.
    nuvtest::Prompter().AnswerDialog(
        [&c](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          ui::CDialog& d = user.Dialog();
          // A click toggles the box, so its effect depends on the stored number: it ticks the box
          // while the number is empty and unticks it in the third case, where 4711 is stored.
          ASSERT_TRUE(user.Click(CIVRChapterDlg::IDC_IVR));
          d.SetDlgItemText(CIVRChapterDlg::IDC_NUMBER, c.number);
          KeepPicture(*d.GetSafeHwnd(), "duvodi-ivr-dialog");
          ASSERT_TRUE(user.Click(IDOK));
          // The refusal leaves the dialog open, so it has to be cancelled here for the modal loop
          // to end.
          if (c.refusedFirst) {
            nuvtest::PumpRounds(5);
            ASSERT_TRUE(user.Click(IDCANCEL));
          }
        },
        CIVRChapterDlg::IDD);
    ClickOn(*button);
    nuvtest::PumpRounds(5);
    EXPECT_EQ(Live(index).m_ivrNumber, c.stored) << c.number;
    EXPECT_EQ(button->GetLabel(), c.label) << c.number;
  }
  // Three dialogs but two steps: the cancelled one records nothing, storing 4711 is one, clearing
  // it is the other.
  EXPECT_EQ(Steps(), steps + 2);
}

TEST_F(ChapterPageTest, CaptionsAndVersionsAreEditedWithTheirDetails) {
  const int index = Chapter();
  // Added before the chapter is selected, so that the page loads with versions to offer.
  Model().AddVersion(std::make_unique<CVersion>(31, "Paris"));
  Model().AddVersion(std::make_unique<CVersion>(32, "Lyon"));
  CRightChapterPage* page = SelectChapter(index);
  ASSERT_NE(page, nullptr);
  auto* longCaption = dynamic_cast<wxTextCtrl*>(page->FindWindow(CRightChapterPage::IDC_LONG_CAPTION));
  auto* shortCaption = dynamic_cast<wxTextCtrl*>(page->FindWindow(CRightChapterPage::IDC_SHORT_CAPTION));
  auto* versions = dynamic_cast<duvodi::CVersionComboBox*>(page->FindWindow(CRightChapterPage::IDC_VERSIONS));
  ASSERT_TRUE(longCaption && shortCaption && versions);
  EXPECT_EQ(longCaption->GetValue().utf8_string(), Live(index).GetLongCaption());
  EXPECT_EQ(shortCaption->GetValue().utf8_string(), Live(index).GetShortCaption());
  const std::string longBefore = Live(index).GetLongCaption(), shortBefore = Live(index).GetShortCaption();
  const int steps = Steps();
  ASSERT_TRUE(Focus(*longCaption));
  // Puts the caret after the last character; the check below expects the text at the end of the
  // caption.
  Key(WXK_END, wxMOD_CONTROL);
  Type("xy");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetLongCaption() == longBefore + "xy"; }));
  // Two characters typed in a row into the same field count as one step, not two.
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(LastStep()->GetDetail(), CRightChapterPage::kDetailLongCaption);
  // No length limit on the chapter's short caption.
  const std::string longShort(300, 'k');
  ASSERT_TRUE(Focus(*shortCaption));
  shortCaption->SetInsertionPointEnd();
  Type("Z");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetShortCaption() == shortBefore + "Z"; }));
  // Inserted in one call instead of 300 key presses. The model is read on the next line with no
  // pumping, so the field has to report its change at once.
  shortCaption->WriteText(wxString(longShort));
  EXPECT_EQ(Live(index).GetShortCaption(), shortBefore + "Z" + longShort);
  // The typed Z and the 300 characters after it share the short caption's single step.
  EXPECT_EQ(Steps(), steps + 2);
  EXPECT_EQ(LastStep()->GetDetail(), CRightChapterPage::kDetailShortCaption);
  versions->ToggleLine(1);
  EXPECT_EQ(Live(index).GetVersions(), CDWordArray{static_cast<std::uint32_t>(Model().GetVersion(0).GetId())});
  EXPECT_EQ(Steps(), steps + 3);
  EXPECT_EQ(LastStep()->GetDetail(), CRightChapterPage::kDetailVersions);
  // The steps come back in reverse order: versions, then short caption, then long caption. Each
  // undo must leave the earlier edits in place.
  Undo();
  EXPECT_TRUE(Live(index).GetVersions().empty());
  Undo();
  EXPECT_EQ(Live(index).GetShortCaption(), shortBefore);
  Undo();
  EXPECT_EQ(Live(index).GetLongCaption(), longBefore);
  // Reloaded after the undo, the fields show the restored chapter.
  Select(FirstQuestion(Model()));
  page = SelectChapter(index);
  ASSERT_NE(page, nullptr);
  // The control pointers were taken before the page was left, so this relies on the page keeping
  // the same controls when a chapter is selected again.
  EXPECT_EQ(longCaption->GetValue().utf8_string(), longBefore);
  EXPECT_EQ(shortCaption->GetValue().utf8_string(), shortBefore);
}

TEST_F(ChapterPageTest, AChapterDraggedOntoItsFormattedCaptionLandsAtItsCaret) {
  const int index = Chapter();
  ASSERT_GE(index, 0);
  Select(FirstQuestion(Model()));
  CRightChapterPage* page = SelectChapter(index);
  ASSERT_NE(page, nullptr);
  // The index goes along with the editor so that the shared helper can work on the chapter itself,
  // the node being dragged onto its own caption.
  DragOntoCaption(page->GetCaptionEditor(), index);
}

TEST_F(ChapterPageTest, BoldAndAColourOnTheChapterCaptionReachTheStoredCaption) {
  const int index = Chapter();
  ASSERT_GE(index, 0);
  Select(FirstQuestion(Model()));
  CRightChapterPage* page = SelectChapter(index);
  ASSERT_NE(page, nullptr);
  FormatCaption(page->GetCaptionEditor(), index);
  // Taken after the formatting, so the picture shows the caption with its bold and colour.
  KeepPicture(*app->GetRightView(), "caption_editor_on_chapter_page");
}
