// Answers the revision dialog a save shows, as a user: the description typed
// into its box, then OK (or Cancel).
#pragma once

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <string>

#include "authoring/properties/RevisionDlg.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace duvodi::testing {

inline void AnswerRevision(const std::string& description, int button = IDOK) {
  nuvtest::Prompter().AnswerDialog(
      [description, button](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        // Without a window manager the focus may wait for a click: the
        // description box gets one anyway.
        user.Ready();
        ASSERT_TRUE(user.Click(CRevisionDlg::IDC_DESCRIPTION));
        if (!description.empty()) user.Type(description);
        ASSERT_TRUE(user.Click(button));
        ASSERT_TRUE(user.WaitClosed());
      },
      CRevisionDlg::IDD);
}

}  // namespace duvodi::testing
