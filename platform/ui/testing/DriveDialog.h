#pragma once
// A dialog answered by a user at its keys and pointer, for window tests.

#include <functional>

#include <gtest/gtest.h>

#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvtest {

// The next dialog of `templateId` the program opens is answered by `hands`
// with a user of it, once it is ready; the dialog must then close.
inline void DriveDialog(int templateId, const std::function<void(CDialogUser&)>& hands) {
  Prompter().AnswerDialog(
      [=](platform::ui::CModalWindow& window) {
        CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        hands(user);
        EXPECT_TRUE(user.WaitClosed());
      },
      templateId);
}

}  // namespace nuvtest
