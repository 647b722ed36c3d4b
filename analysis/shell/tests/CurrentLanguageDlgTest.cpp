/*
 * Runs the language dialog modally and answers it from a callback registered beforehand, as
 * DoModal returns only once the dialog is closed. One test chooses a row by activating it, the
 * other checks that Enter without a selected row is refused and that Escape leaves the choice
 * unchanged.
 */
#include <gtest/gtest.h>

#include <wx/listctrl.h>

#include "analysis/shell/CurrentLanguageDlg.h"
#include "analysis/study/StudyStrings.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

class CurrentLanguageDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::ClearTables();
    RegisterStudyStrings();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }
  // The rows keep this order: 2057 is row 1 and 1031 is row 2.
  std::vector<CCurrentLanguageDlg::SLanguage> m_languages{
      {1036, "Français", "FR"}, {2057, "English", "EN"}, {1031, "Deutsch", "DE"}};
};

TEST_F(CurrentLanguageDlgTest, OpensOnTheCurrentOneAndADoubleClickChooses) {
  using D = CCurrentLanguageDlg;
  // GetNextItem gives -1 when no row is selected, so -2 would mean that the callback never ran.
  long selected = -2;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto* list = user.Dialog().Item<wxListCtrl>(D::IDC_LANGUAGES);
        ASSERT_NE(list, nullptr);
        selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        EXPECT_EQ(list->GetItemText(0, 1), "FR");
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
        activated.SetEventObject(list);
        activated.m_itemIndex = 2;
        // The row is selected before the event is sent, as a real double click would have done.
        list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list->GetEventHandler()->ProcessEvent(activated);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  CCurrentLanguageDlg dlg(nullptr, m_languages, 2057);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(dlg.GetChosen(), 1031u);
}

TEST_F(CurrentLanguageDlgTest, OkWithoutARowIsRefused) {
  using D = CCurrentLanguageDlg;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        // Queued before the key press, because the message box opens while Enter is being handled.
        nuvtest::Prompter().AnswerMessage(IDOK, "select a language");
        user.Key(WXK_RETURN);
        EXPECT_TRUE(window.IsOpen());
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
  // No language has this id, so the dialog opens without a selected row, and the id must come back
  // untouched after Cancel.
  CCurrentLanguageDlg dlg(nullptr, m_languages, 9999);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetChosen(), 9999u);
}

}  // namespace
