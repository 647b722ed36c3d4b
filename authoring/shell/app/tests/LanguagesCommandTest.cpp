// The languages command on the sample: the default moves, the edited
// language follows the selection, an unchanged list changes nothing.
#include <wx/listctrl.h>

#include "authoring/properties/LanguageListDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "nuvcmn/Language.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CLanguageListDlg;

namespace {

// Each test scripts the modal dialog first and then triggers the command that opens it, because
// the answer must be waiting when the dialog starts its own loop. Afterwards the tests compare the
// model, the document flags and the status bar with what the dialog was told to do.
class LanguagesCommandTest : public QuestionPageTest {
 protected:
  // Selects a row, optionally makes it the default, optionally deletes the other row, then
  // confirms with OK. The steps are queued with the prompter and run only once the menu command
  // below opens the dialog.
  void Run(int selectRow, bool makeDefault, bool deleteOthers = false) {
    nuvtest::Prompter().AnswerDialog(
        [=](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CLanguageListDlg&>(user.Dialog());
          auto* list = dialog.Item<wxListCtrl>(CLanguageListDlg::IDC_LIST);
          // Two rows are required for 1 - selectRow to name the other one: 1 gives 0, and 0 gives
          // 1.
          ASSERT_EQ(list->GetItemCount(), 2);
          list->SetItemState(selectRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
          // The list's popup, opened by a right click on the selected row.
          auto fromPopup = [&](long row, unsigned id) {
            wxRect rect;
            ASSERT_TRUE(list->GetItemRect(row, rect));
            ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(*list, wxPoint(rect.x + 20, rect.y + rect.height / 2),
                                                           ui::WxId(id)))
                << id;
          };
          if (makeDefault) fromPopup(selectRow, CLanguageListDlg::ID_DEFAULT);
          KeepPicture(*dialog.GetSafeHwnd(), "duvodi-languages-dialog");
          if (deleteOthers) {
            list->SetItemState(1 - selectRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            fromPopup(1 - selectRow, CLanguageListDlg::ID_DELETE);
          }
          ASSERT_TRUE(user.Click(IDOK));
        },
        CLanguageListDlg::IDD);
    duvodi::testing::ChooseFromBar(*frame, 32842);
    // Lets events still queued after the dialog closes be handled before the caller reads the
    // model.
    nuvtest::PumpRounds(5);
  }
};

}  // namespace

TEST_F(LanguagesCommandTest, TheDefaultAndTheEditedLanguageFollowTheDialog) {
  ASSERT_EQ(Model().GetLanguageCount(), 2);
  // Cleared first, so that a true value later can only come from a run of the dialog.
  app->GetDocument().Flags().m_questionnaire = false;
  Run(0, false);
  EXPECT_FALSE(app->GetDocument().Flags().m_questionnaire);
  EXPECT_EQ(Model().GetCurrentLanguage(), Model().GetLanguage(0).GetId());
  Run(1, true);
  EXPECT_TRUE(app->GetDocument().Flags().m_questionnaire);
  ASSERT_EQ(Model().GetLanguageCount(), 2);
  EXPECT_FALSE(Model().GetLanguage(0).IsDefault());
  EXPECT_TRUE(Model().GetLanguage(1).IsDefault());
  EXPECT_EQ(Model().GetCurrentLanguage(), Model().GetLanguage(1).GetId());
}

TEST_F(LanguagesCommandTest, DeletingTheDefaultLanguageLeavesOneDefault) {
  // The id is kept because the index does not survive: once row 0 is deleted, the language at
  // index 1 moves to index 0.
  const std::uint32_t english = Model().GetLanguage(1).GetId();
  Run(1, false, true);
  ASSERT_EQ(Model().GetLanguageCount(), 1);
  EXPECT_EQ(Model().GetLanguage(0).GetId(), english);
  EXPECT_TRUE(Model().GetLanguage(0).IsDefault());
}

// The status bar names the language captions go to, and still does once the
// questionnaire is saved and opened again.
TEST_F(LanguagesCommandTest, TheStatusBarNamesTheEditedLanguageFromOneSittingToTheNext) {
  ASSERT_EQ(Model().GetLanguageCount(), 2);
  // Ids and name are copied now, since opening another questionnaire below replaces what the model
  // holds.
  const std::uint32_t french = Model().GetLanguage(0).GetId(), english = Model().GetLanguage(1).GetId();
  const wxString englishName = wxString::FromUTF8(Model().GetLanguage(1).GetName());
  // Pumps events before reading, so a pending refresh of the pane is not missed.
  auto pane = [&] {
    nuvtest::PumpRounds(5);
    return frame->GetStatusBar()->GetStatusText(duvodi::CMainFrame::kPaneLanguage);
  };
  EXPECT_EQ(pane(), wxString::FromUTF8(Model().GetLanguage(0).GetName()));
  Run(1, false);
  EXPECT_EQ(pane(), englishName);
  // A caption typed goes to English only.
  const int question = FindElement(Model(), nuv::kElementQuestion);
  CRightQuestionPage* page = Select(question);
  ASSERT_NE(page, nullptr);
  const std::string french0 = Live(question).GetShortCaption(french);
  auto* shortCaption = Control<wxTextCtrl>(*page, CRightQuestionPage::IDC_SHORT_CAPTION);
  ASSERT_TRUE(Focus(*shortCaption));
  // The caret goes to the end so that "!" becomes the last character, which the check on back()
  // relies on.
  Key(WXK_END);
  Type("!");
  EXPECT_EQ(Live(question).GetShortCaption(english).back(), '!');
  EXPECT_EQ(Live(question).GetShortCaption(french), french0);
  // Saved, closed, opened again.
  const std::string path = folder.File("langues.qes");
  // Both answers are queued before the save that asks for them; filter 1 is the .qes form.
  nuvtest::Prompter().AnswerFile({path}, 1);
  duvodi::testing::AnswerRevision("anglais");
  ASSERT_TRUE(app->DoSaveAs());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  // The sample shows another language in between, so finding English after the next opening proves
  // it was read from the saved file and not left over in the window.
  EXPECT_NE(pane(), englishName);
  ASSERT_TRUE(app->OpenQuestionnaire(path, false));
  EXPECT_EQ(Model().GetCurrentLanguage(), english);
  EXPECT_EQ(pane(), englishName);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
