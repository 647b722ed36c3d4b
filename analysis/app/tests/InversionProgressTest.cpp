// The inversion of a survey of study size as a user meets it: chosen from the
// menu, its window shows the question it is at and its gauge while it works,
// and the main window keeps being painted; a picture of the wait is kept
// (NUV_SCREENSHOT_DIR).
#include <gtest/gtest.h>
#include <wx/gauge.h>

#include <string>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/InvertDlg.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/data/DataFolder.h"
#include "bench/ZizuzozBenchSurvey.h"
#include "platform/files/Files.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/LongStepWatch.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace inversion_progress {

// The inversion's window, once its gauge has counted a step.
wxWindow* RunningInversion(zizuzoz::CInvertDlg& dlg) {
  wxWindow* window = dlg.GetSafeHwnd();
  auto* gauge = dynamic_cast<wxGauge*>(dlg.GetDlgItem(zizuzoz::CInvertDlg::IDC_PROGRESS));
  return window && window->IsShownOnScreen() && gauge && gauge->GetValue() >= 1 ? window : nullptr;
}

class InversionProgress : public zizuzoz::test::AppWindowTest {};

}  // namespace inversion_progress

using inversion_progress::InversionProgress;

// Outils > inversion of 150,000 interviews of 50 questions with a loop: the
// window's gauge moves and the main window is painted again while it runs.
TEST_F(InversionProgress, TheInversionShowsItsGaugeAndKeepsTheWindowPainted) {
  const std::string survey = m_dir.File("large.qes");
  ASSERT_TRUE(zizuzoz::MakeFile(survey, *zizuzoz::Survey(), 150000));
  ASSERT_TRUE(StartApp({survey}));
  ASSERT_TRUE(m_app->IsStudyOpen());
  bool shown = false, repainted = false, succeeded = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dlg = dynamic_cast<zizuzoz::CInvertDlg&>(user.Dialog());
        nuvtest::CLongStepWatch watch(Frame(), [&dlg] { return inversion_progress::RunningInversion(dlg); },
                                      "zizuzoz-inversion-wait");
        // The run starts a moment after the window opens: now.
        ASSERT_TRUE(dlg.Timers());
        dlg.Timers()->Fire(zizuzoz::CInvertDlg::kStartTimer);
        EXPECT_TRUE(user.WaitClosed());
        shown = watch.ProgressShown();
        repainted = watch.Repainted();
        succeeded = dlg.Succeeded();
      },
      zizuzoz::CInvertDlg::IDD);
  EXPECT_TRUE(FromMenu(zizuzoz::CMainFrame::kInvert)) << zizuzoz::CMainFrame::kInvert;
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(shown) << "the gauge never moved on screen";
  EXPECT_TRUE(repainted) << "the main window was not painted during the run";
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(platform::files::FileExists(zizuzoz::datafolder::StampPath(zizuzoz::datafolder::GetDataFolder(survey))));
}
