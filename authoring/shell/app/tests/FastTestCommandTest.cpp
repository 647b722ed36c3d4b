// Command 32847 from the menu: the fast-entry form over the sample's working
// copy, answered with keys and closed; nothing answered reaches the document.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include "authoring/fastentry/FastEntryDlg.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

TEST(FastTestCommand, TheMenuCommandWalksTheWorkingCopyInTheFastEntryForm) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  const std::string sample = folder.File("cafe.qex");
  ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
  CAppScope app;
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  // These starting values cannot pass the checks below: if the callback never runs, rows stays 0,
  // which is neither above 2 nor equal to slots at -1, and second equals first.
  int rows = 0, slots = -1, first = -1, second = -1;
  // The answer is queued before the command is chosen, since the callback must be waiting when the
  // form opens. It copies its readings into the locals above, so they can be checked once the form
  // is gone.
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        // A failed ASSERT here leaves only the lambda; the test body carries on to its own checks.
        ASSERT_TRUE(user.Ready());
        auto& form = dynamic_cast<duvodi::CFastEntryDlg&>(window);
        rows = form.GetList()->GetItemCount();
        slots = form.GetEngine()->GetNbreReponse();
        first = form.GetEngine()->m_currentPosition;
        user.Type("1");
        // The result of the wait is not tested: if the position never moves, second equals first
        // and the EXPECT_GT below fails.
        nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != first; }, 3000);
        second = form.GetEngine()->m_currentPosition;
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      duvodi::CFastEntryDlg::IDD);
  duvodi::testing::ChooseFromBar(*frame, 32847);
  // Zero pending answers shows that the command really opened the form and used up the queued
  // callback.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_GT(rows, 2);
  EXPECT_EQ(rows, slots);
  EXPECT_GT(second, first);
  EXPECT_FALSE(app->GetDocument().Flags().AnyPart());
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
}
