// The languages command on the sample: the default moves, the edited
// language follows the selection, an unchanged list changes nothing.
#include <wx/listctrl.h>

#include "authoring/properties/LanguageListDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "nuvcmn/Language.h"

using namespace pagetest;
using duvodi::CLanguageListDlg;

namespace {

class LanguagesCommandTest : public QuestionPageTest {
 protected:
  void Run(int selectRow, bool makeDefault, bool deleteOthers = false) {
    nuvtest::Prompter().AnswerDialog(
        [=](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CLanguageListDlg&>(user.Dialog());
          auto* list = dialog.Item<wxListCtrl>(CLanguageListDlg::IDC_LIST);
          ASSERT_EQ(list->GetItemCount(), 2);
          list->SetItemState(selectRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
          if (makeDefault) dialog.OnCommand(CLanguageListDlg::ID_DEFAULT);
          KeepPicture(*dialog.GetSafeHwnd(), "duvodi-languages-dialog");
          if (deleteOthers) {
            list->SetItemState(1 - selectRow, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            dialog.OnCommand(CLanguageListDlg::ID_DELETE);
          }
          ASSERT_TRUE(user.Click(IDOK));
        },
        CLanguageListDlg::IDD);
    wxCommandEvent chosen(wxEVT_MENU, ui::WxId(32842));
    chosen.SetEventObject(frame);
    frame->ProcessWindowEvent(chosen);
    nuvtest::PumpRounds(5);
  }
};

}  // namespace

TEST_F(LanguagesCommandTest, TheDefaultAndTheEditedLanguageFollowTheDialog) {
  ASSERT_EQ(Model().GetLanguageCount(), 2);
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
  const std::uint32_t english = Model().GetLanguage(1).GetId();
  Run(1, false, true);
  ASSERT_EQ(Model().GetLanguageCount(), 1);
  EXPECT_EQ(Model().GetLanguage(0).GetId(), english);
  EXPECT_TRUE(Model().GetLanguage(0).IsDefault());
}
