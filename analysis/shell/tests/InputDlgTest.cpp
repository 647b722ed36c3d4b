/*
 * Tests the number and text prompts by typing into the real dialog. Enter registers a script of
 * entries before InputNumber or InputText opens the modal dialog, and the script then runs inside
 * its loop. Every refused entry must leave the dialog open for the next one.
 */
#include <gtest/gtest.h>

#include "analysis/shell/InputDlg.h"
#include "analysis/study/StudyStrings.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

class InputDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::ClearTables();
    RegisterStudyStrings();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }
  // Types each entry in turn and presses Enter; the refused ones answer the
  // message that names them; the last one must close the dialog.
  void Enter(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The entries are captured by value because the callback runs later, when Enter has returned
    // and its argument is gone.
    nuvtest::Prompter().AnswerDialog(
        [entries](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          for (const auto& [text, refusal] : entries) {
            user.Dialog().SetDlgItemText(CInputDlg::IDC_VALUE, text);
            // The answer must be waiting before Enter is pressed, since the refusal box opens
            // during the key press.
            if (!refusal.empty()) nuvtest::Prompter().AnswerMessage(IDOK, refusal);
            user.Key(WXK_RETURN);
            if (!refusal.empty()) {
              EXPECT_TRUE(window.IsOpen()) << text;
            }
          }
          EXPECT_TRUE(user.WaitClosed());
        },
        CInputDlg::IDD);
  }
};

TEST_F(InputDlgTest, NumbersWithinTheBounds) {
  int value = 5;
  // With bounds 1 and 10, the values just outside are refused and 10 is accepted; the next script
  // accepts 1, so both bounds are inclusive.
  Enter({{"0", "between 1 et 10"}, {"11", "between 1 et 10"}, {"abc", "input a number"}, {"10", ""}});
  EXPECT_TRUE(InputNumber(63110, 1, 10, value));
  EXPECT_EQ(value, 10);
  Enter({{"1", ""}});
  EXPECT_TRUE(InputNumber(63110, 1, 10, value));
  EXPECT_EQ(value, 1);
}

TEST_F(InputDlgTest, TextsWithinTheLength) {
  std::string text = "start";
  // Nine characters exceed the limit of 8, and exactly eight pass.
  Enter({{"", "Empty"}, {"123456789", "8 maximum"}, {"12345678", ""}});
  EXPECT_TRUE(InputText(63110, text, 8));
  EXPECT_EQ(text, "12345678");
  // A maximum of -1 sets no limit, so all 300 characters come back.
  Enter({{std::string(300, 'x'), ""}});
  EXPECT_TRUE(InputText(63110, text, -1));
  EXPECT_EQ(text.size(), 300u);
}

}  // namespace
