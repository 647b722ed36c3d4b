// The designer's long steps as a user meets them on a large questionnaire:
// started from the menu, each shows its progress window while it works and
// the main window keeps being painted; a picture of each wait is kept
// (NUV_SCREENSHOT_DIR).
#include <gtest/gtest.h>
#include <wx/progdlg.h>

#include <string>

#include "authoring/document/tests/LargeQuestionnaire.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/app/tests/FrameUser.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/LongStepWatch.h"
#include "platform/ui/testing/TestSupport.h"

namespace long_steps {

constexpr unsigned kGenerateAllId = 32975;

// The toolkit's gauge, once it is up and has counted more than `share` of
// its work.
wxWindow* GaugePast(double share) {
  for (wxWindow* top : wxTopLevelWindows)
    if (auto* gauge = dynamic_cast<wxGenericProgressDialog*>(top);
        gauge && gauge->IsShownOnScreen() && gauge->GetValue() >= 1 && gauge->GetValue() > share * gauge->GetRange())
      return gauge;
  return nullptr;
}

wxWindow* ShownGauge() { return GaugePast(0); }

}  // namespace long_steps

// "Générer tout" of 20,000 questions: its gauge shows from the start of the
// run, with the busy cursor, moves, and the main window is painted again
// while the screens are made. (5,000 are made in a few tenths of a second
// now, between two moves of the gauge.)
TEST(LongSteps, GenerateAllShowsItsGaugeAndKeepsTheWindowPainted) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  duvodi::testing::CAppScope app;
  const std::string path = folder.File("large.qex");
  ASSERT_TRUE(nuvtest::LargeQuestionnaire(20000)->SaveToExchangeFormat(path, folder.File("none/")));
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(app->OpenQuestionnaire(path, false));
  duvodi::CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 30000));
  duvodi::testing::PressFrameKeys(*frame, "Ctrl+E");
  ASSERT_EQ(app->GetMode(), 2);
  {
    // At its first count, and again past half the work.
    nuvtest::CLongStepWatch first(*frame, long_steps::ShownGauge, "duvodi-generate-all-wait");
    nuvtest::CLongStepWatch half(*frame, [] { return long_steps::GaugePast(0.5); }, "duvodi-generate-all-half");
    duvodi::testing::ChooseFromBar(*frame, long_steps::kGenerateAllId);
    for (const nuvtest::CLongStepWatch* watch : {&first, &half}) {
      EXPECT_TRUE(watch->ProgressShown()) << "no gauge while the screens were made";
      EXPECT_TRUE(watch->Busy()) << "no busy cursor with the gauge";
      EXPECT_TRUE(watch->Repainted()) << "the main window was not painted during the run";
    }
  }
  const CQuestionnaire& edited = *app->GetEditedQuestionnaire();
  int live = 0;
  for (int i = 0; i < edited.GetNbreEcran(); ++i) live += edited.GetEcran(i).IsDeleted() ? 0 : 1;
  EXPECT_GT(live, 16000) << "the run went to its end";
  EXPECT_EQ(long_steps::ShownGauge(), nullptr);
  wxWindow* main = app->GetMainFrame();
  app->ExitInstance();
  if (main) main->Destroy();
}
