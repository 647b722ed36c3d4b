// The designer's run window: its confirmations through the toolbar's
// buttons, on a generated screen of the shared survey.
#include "authoring/screens/run/DesignScreenRunWnd.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>

#include "SurveyFixture.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/run/ScreenRun.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CDesignScreenRunWnd;
using duvodi::CScreenWnd;

namespace {

// One height for any text keeps the generated layout independent of fonts.
class DesignHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

// Members are destroyed in reverse order, so the questionnaire outlives the engine built on it.
// kept stands in for the designer's store of one saved interview.
struct RunFixture : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  std::unique_ptr<CMasqueSaisie> engine;
  std::unique_ptr<CEcran> screen;
  duvodi::CNuvraEntryInfo info;
  std::unique_ptr<std::string> kept;

  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // The tests pick their replies by fragments of these texts. The literals are split after \xA9
    // because a following "e" is a hex digit and would be taken into the escape.
    platform::strings::RegisterTable(platform::strings::kLangFrench,
                                     "63859\tL'interview est sauv\xC3\xA9" "e en m\xC3\xA9moire\n"
                                     "63860\t Souhaitez-vous supprimer l\xE2\x80\x99interview sauv\xC3\xA9" "e en m\xC3\xA9moire ?\n");
    DesignHeights heights;
    const int group = q->AddScreenGroupFromSettings(CGenerationSettings());
    duvodi::CScreenGeneration gen(q.get(), heights);
    gen.GenerateGroup(*q->GetAdrScreenGroup(group));
    q->PreparerSaisie();
    engine = std::make_unique<CMasqueSaisie>(q.get());
    ASSERT_TRUE(engine->Creer(1));
    // The group is chosen before AvancerEcran, which has to supply the screen that the window is
    // built on.
    engine->m_screenGroup = group;
    ASSERT_TRUE(engine->AvancerEcran(screen, nullptr, nullptr, true));
    engine->PreparerEcran(*screen, true, false);
  }
  // Both hooks work on the fixture's kept, so an interview saved in one window is seen by the
  // next.
  std::unique_ptr<CDesignScreenRunWnd> Window() {
    auto w = std::make_unique<CDesignScreenRunWnd>(*screen, *engine, info);
    w->m_forcedRect = wxRect(0, 0, 800, 600);
    w->m_hasKeptInterview = [this] { return kept != nullptr; };
    w->m_keepInterview = [this](std::unique_ptr<std::string> interview) { kept = std::move(interview); };
    return w;
  }
  // Runs the window with `press` working it while it is up; its result.
  int Run(CDesignScreenRunWnd& w, const std::function<void()>& press) {
    // The reply is registered first because RunModal does not return until the window closes.
    // Action 2 closes a window that press left open; its result is kStop, as the save test shows.
    nuvtest::Prompter().AnswerDialog([&](platform::ui::CModalWindow&) {
      press();
      if (w.IsOpen()) w.DoAction(2);
    }, CScreenWnd::kTemplate);
    return w.RunModal(nullptr);
  }
};

TEST_F(RunFixture, NewInterviewAsksOnlyWhenOneIsKept) {
  auto w = Window();
  EXPECT_EQ(Run(*w, [&] { w->DoAction(3); }), CScreenWnd::kNewInterview);
  EXPECT_EQ(nuvtest::Prompter().History().size(), 1u) << "the window only";
  kept = std::make_unique<std::string>("state");
  // IDNO comes first because it leaves the interview in place for the IDYES round, which deletes
  // it. Either answer starts the new interview.
  for (int answer : {IDNO, IDYES}) {
    auto again = Window();
    nuvtest::Prompter().AnswerMessage(answer, "supprimer l\xE2\x80\x99interview");
    EXPECT_EQ(Run(*again, [&] { again->DoAction(3); }), CScreenWnd::kNewInterview);
    EXPECT_EQ(kept != nullptr, answer == IDNO);
  }
}

TEST_F(RunFixture, TheSaveButtonKeepsTheEnginesStateAndTheScreenStays) {
  auto w = Window();
  nuvtest::Prompter().AnswerMessage(IDOK, "sauv\xC3\xA9" "e en m\xC3\xA9moire");
  bool stayed = false;
  EXPECT_EQ(Run(*w, [&] {
              w->DoAction(6);
              // Read while the window is up, since Run closes it afterwards and the result alone
              // would not show that saving left it open.
              stayed = w->IsOpen();
            }),
            CScreenWnd::kStop);
  EXPECT_TRUE(stayed);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->empty());
  // Restoring into a fresh engine shows that the kept bytes are a complete archive and not merely
  // some text.
  CMasqueSaisie restored(q.get());
  EXPECT_TRUE(duvodi::CScreenRun::RestoreInterview(restored, *kept));
}

TEST_F(RunFixture, GoToNeedsAChosenPositionAndDebugKeepsTheScreen) {
  auto w = Window();
  bool stayedWithoutChoice = false, debugEnabled = true;
  std::string debugger;
  // A false return means no position was chosen, so action 4 must leave the window open.
  w->m_chooseGotoPosition = [](int&) { return false; };
  EXPECT_EQ(Run(*w, [&] {
              w->DoAction(4);
              stayedWithoutChoice = w->IsOpen();
              debugEnabled = !w->GetToolbar() || w->IsOpen();
              // Queued from inside the running window for the dialog with template 325, which
              // action 5 opens on top of it. Cancelling that dialog must not end the run.
              nuvtest::Prompter().AnswerDialog([&](platform::ui::CModalWindow& d) {
                debugger = d.Title();
                d.End(IDCANCEL);
              }, 325);
              w->DoAction(5);  // the debugger, then the screen stays
              debugEnabled = w->IsOpen();
              // The second action 4 gets position 0, closes the window with kGoTo and moves the
              // engine there.
              w->m_chooseGotoPosition = [](int& position) {
                position = 0;
                return true;
              };
              w->DoAction(4);
            }),
            CScreenWnd::kGoTo);
  EXPECT_TRUE(stayedWithoutChoice);
  EXPECT_TRUE(debugEnabled) << "debug keeps the screen";
  EXPECT_EQ(debugger, "Debugger un script");
  EXPECT_EQ(engine->m_currentPosition, 0) << "equal or earlier positions go back";
}

}  // namespace
