// The verification dialog driven as a user does: clicks and the space bar.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include "authoring/screens/generation/dialog/VerifyDlg.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CVerifyAction;
using duvodi::CVerifyDlg;

namespace {

// A click at x (list coordinates) on the row's line.
void ClickRow(wxListCtrl& list, long row, int x) {
  // The row's rectangle supplies only the height to click at; x comes from the caller, 8 for the
  // image and 120 for the text. A failed assertion here leaves this helper, not the test that
  // called it.
  wxRect rect;
  ASSERT_TRUE(list.GetItemRect(row, rect));
  wxUIActionSimulator user;
  user.MouseMove(list.ClientToScreen(wxPoint(x, rect.y + rect.height / 2)));
  // The move is handled before the button goes down, so the click lands at the new position.
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds();
}

}  // namespace

TEST(VerifyDialog, UntickedFindingsStayUnappliedAndTheCheckBoxAsksForARegeneration) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CQuestionnaire q;
  int g = q.AddScreenGroupFromSettings(CGenerationSettings());
  q.GetAdrScreenGroup(g)->SetName("Web");
  duvodi::CVerifyActions findings;
  // Kinds 2 and 6 concern one element and may become a regeneration; kind 7 between them may not,
  // so the check box has to appear, hide and appear again.
  findings.push_back(std::make_unique<CVerifyAction>(CVerifyAction::kAddExclusive, "Générer une réponse", nullptr, g, 0, 5));
  findings.push_back(std::make_unique<CVerifyAction>(CVerifyAction::kDeleteScreen, "Supprimer l'écran 'A'", nullptr, g, 1));
  findings.push_back(std::make_unique<CVerifyAction>(CVerifyAction::kDeleteElement, "Supprimer un élément", nullptr, g, 2, 3));
  bool checkedRows = false;
  // The answer is only registered here; it runs while DoModal below is waiting.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CVerifyDlg&>(user.Dialog());
        auto* list = dialog.Item<wxListCtrl>(CVerifyDlg::IDC_LIST);
        auto* box = dialog.Item<wxCheckBox>(CVerifyDlg::IDC_REGENERATE);
        ASSERT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(list->GetItemText(0, 1), "Web");
        // No row is selected yet, and the template creates the box hidden.
        EXPECT_FALSE(box->IsShown());
        // A click on the text selects without untick; the space bar unticks.
        ClickRow(*list, 0, 120);
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return box->IsShown(); }));
        EXPECT_TRUE(dialog.IsTicked(0));
        user.Key(WXK_SPACE);
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return !dialog.IsTicked(0); }));
        // A click on the image unticks, a second ticks again; deleting a screen has no check box.
        ClickRow(*list, 1, 8);
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return !dialog.IsTicked(1); }));
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return !box->IsShown(); }));
        ClickRow(*list, 1, 8);
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return dialog.IsTicked(1); }));
        ClickRow(*list, 2, 120);
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return box->IsShown(); }));
        // Row 2 is the selected one now, so the click sets the flag of findings[2].
        user.Click(CVerifyDlg::IDC_REGENERATE);
        checkedRows = true;
        user.Click(IDOK);
        user.WaitClosed();
      },
      CVerifyDlg::IDD);
  CVerifyDlg dialog(findings, &q);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // An assertion that fails in the answer leaves only the lambda; this shows that it got as far as
  // its last clicks.
  EXPECT_TRUE(checkedRows);
  EXPECT_FALSE(findings[0]->IsSelected());
  // Row 1 was toggled twice, so OnOK finds it ticked and leaves its flag true.
  EXPECT_TRUE(findings[1]->IsSelected());
  EXPECT_TRUE(findings[2]->IsSelected());
  EXPECT_TRUE(findings[2]->IsRegenerate());
  // The finding's own kind stays kDeleteElement; the regenerate flag makes the effective kind 0.
  EXPECT_EQ(findings[2]->GetEffectiveKind(), CVerifyAction::kRegenerate);
}
