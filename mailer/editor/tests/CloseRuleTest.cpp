#include "mailer/editor/CloseRule.h"
#include "mailer/sending/Texts.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace postrel;

TEST(MailCloseRule, AnswersGiveTheOutcome) {
  InitTexts();
  struct Case {
    bool armed, edited;
    std::vector<int> answers;
    int saveResult;  // -1: save not expected
    bool close, clearSchedule;
  } cases[] = {
      {false, false, {}, -1, true, false},
      {false, true, {IDNO}, -1, true, false},
      {false, true, {IDCANCEL}, -1, false, false},
      {false, true, {IDYES}, 1, true, false},
      {false, true, {IDYES}, 0, false, false},  // save cancelled or failed: stays open
      {true, false, {IDNO}, -1, false, false},
      {true, false, {IDYES}, -1, true, true},
      {true, true, {IDYES, IDYES}, 0, false, false},  // the schedule stays armed too
      {true, true, {IDYES, IDNO}, -1, true, true},
  };
  for (const Case& c : cases) {
    auto& prompter = nuvtest::Prompter();
    for (int a : c.answers) prompter.AnswerMessage(a);
    int saves = 0;
    CloseOutcome out = DecideClose(c.armed, c.edited, [&] { ++saves; return c.saveResult == 1; });
    EXPECT_EQ(out.close, c.close) << c.armed << c.edited << c.answers.size();
    EXPECT_EQ(out.clearSchedule, c.clearSchedule);
    EXPECT_EQ(saves, c.saveResult < 0 ? 0 : 1);
    EXPECT_EQ(prompter.Pending(), 0u);
  }
}
