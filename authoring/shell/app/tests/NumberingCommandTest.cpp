// The question numbering command on the sample: one step for the whole run,
// nothing on a second run, and the settings hold only what differs.
#include "authoring/properties/NumberingDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CIniFile;
using duvodi::CNumberingDlg;

namespace {

class NumberingCommandTest : public QuestionPageTest {
 protected:
  void TearDown() override {
    CIniFile().SetNumbering("");
    QuestionPageTest::TearDown();
  }
  void Run(bool tickChapters) {
    nuvtest::Prompter().AnswerDialog(
        [tickChapters](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          EXPECT_EQ(user.Dialog().GetDlgItemText(CNumberingDlg::IDC_LONG), "Q.NN ");
          if (tickChapters) {
            ASSERT_TRUE(user.Click(CNumberingDlg::IDC_CHAPTER));
          }
          KeepPicture(*user.Dialog().GetSafeHwnd(), "duvodi-numbering-dialog");
          ASSERT_TRUE(user.Click(IDOK));
        },
        CNumberingDlg::IDD);
    duvodi::testing::ChooseFromBar(*frame, 33058);
    nuvtest::PumpRounds(5);
  }
  std::string Captions() {
    std::string out;
    for (int i = 0; i < Model().GetNbreQuestion(); ++i) out += Live(i).GetLongCaption() + "|" + Live(i).GetShortCaption() + "\n";
    return out;
  }
};

}  // namespace

TEST_F(NumberingCommandTest, OneStepNumbersTheQuestionnaireAndASecondRunChangesNothing) {
  const std::string before = Captions();
  const int steps = Steps();
  Run(false);
  EXPECT_EQ(Steps(), steps + 1);
  ASSERT_NE(LastStep(), nullptr);
  EXPECT_EQ(LastStep()->GetKind(), duvodi::CScreenAction::kGroup);
  // The three questions of the sample's chapter, in both languages.
  EXPECT_EQ(LastStep()->GetCount(), 3);
  const int first = FirstQuestion(Model());
  EXPECT_EQ(Live(first).GetLongCaption(0x40C), "Q.1 À quelle fréquence buvez-vous du café ?");
  EXPECT_EQ(Live(first).GetLongCaption(0x409), "Q.1 How often do you drink coffee?");
  EXPECT_EQ(Live(first + 2).GetShortCaption(0x409), "Q.3 POURQUOI");
  EXPECT_EQ(CIniFile().GetNumbering(), "");
  const std::string numbered = Captions();
  EXPECT_NE(numbered, before);
  Run(false);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(Captions(), numbered);
  Undo();
  EXPECT_EQ(Captions(), before);
  EXPECT_EQ(Steps(), steps);
}

TEST_F(NumberingCommandTest, TheSettingsHoldTheTickedOption) {
  Run(true);
  EXPECT_EQ(CIniFile().GetNumbering(), "Chapter=1;");
}

// After the run the tree, its shortcut box and the page show the first
// numbered question, so the next keys edit the question the tree shows.
TEST_F(NumberingCommandTest, TheTreeTheBoxAndThePageShowTheFirstNumberedQuestion) {
  ASSERT_EQ(app->GetLeftView(false)->GetSelectedQuestion(), 0) << "the chapter, before the first question";
  Run(false);
  const int first = FirstQuestion(Model());
  duvodi::CLeftView* tree = app->GetLeftView(false);
  ASSERT_NE(tree, nullptr);
  const wxTreeItemId caret = tree->GetTree()->GetFocusedItem();
  ASSERT_TRUE(caret.IsOk());
  EXPECT_EQ(tree->GetKey(caret), first);
  EXPECT_EQ(tree->GetSelectedQuestion(), first);
  EXPECT_EQ(tree->GetShortcutBox()->GetValue().utf8_string(), Live(first).GetShortcut());
  ASSERT_NE(app->GetRightView()->GetQuestionPage(), nullptr);
  EXPECT_EQ(app->GetRightView()->GetQuestionPage()->GetQuestion(), first);
}
