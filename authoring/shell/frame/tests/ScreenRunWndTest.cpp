/*
 * Runs the actions of the design-time interview window through DoAction and checks their results
 * and side effects. The window reaches the application only through callbacks, which the fixture
 * and the tests fill in; the kept interview lives in the fixture. Message box answers are queued
 * before the action that asks for them.
 */
#include "authoring/shell/frame/DesignScreenRunWnd.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "authoring/shell/document/SampleQuestionnaire.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

using duvodi::CDesignScreenRunWnd;

namespace {

// The questionnaire is declared before the engine because members are built in that order and the
// engine takes its raw pointer. The callbacks capture this, so the fixture must stay where it was
// built.
struct RunFixture {
  RunFixture() : questionnaire(duvodi::MakeSampleQuestionnaire()), engine(questionnaire.get()) {
    window = new CDesignScreenRunWnd(nullptr, engine);
    window->m_hasKeptInterview = [this] { return kept != nullptr; };
    window->m_keepInterview = [this](std::unique_ptr<std::string> interview) { kept = std::move(interview); };
  }
  ~RunFixture() { window->Destroy(); }
  std::unique_ptr<CQuestionnaire> questionnaire;
  CMasqueSaisie engine;
  CDesignScreenRunWnd* window = nullptr;
  std::unique_ptr<std::string> kept;
};

}  // namespace

TEST(DesignScreenRunWnd, NewInterviewAsksOnlyWhenOneIsKept) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RunFixture f;
  EXPECT_TRUE(f.window->DoAction(CDesignScreenRunWnd::kNewInterview));
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
  f.kept = std::make_unique<std::string>("state");
  nuvtest::Prompter().AnswerMessage(IDNO, "supprimer l’interview");
  // The action returns true even when the answer is No; only the kept interview tells the two
  // answers apart.
  EXPECT_TRUE(f.window->DoAction(CDesignScreenRunWnd::kNewInterview));
  ASSERT_NE(f.kept, nullptr);  // kept for the next run
  nuvtest::Prompter().AnswerMessage(IDYES, "supprimer l’interview");
  EXPECT_TRUE(f.window->DoAction(CDesignScreenRunWnd::kNewInterview));
  EXPECT_EQ(f.kept, nullptr);
}

TEST(DesignScreenRunWnd, KeepInMemoryHandsTheEnginesStateToTheApplication) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RunFixture f;
  // Starts as true so that the later check passes only if the callback ran and saw the checks
  // switched off.
  bool stored = false, checksDuringStore = true;
  f.window->m_storeAnswers = [&] {
    stored = true;
    checksDuringStore = f.window->m_checksEnabled;
  };
  nuvtest::Prompter().AnswerMessage(IDOK, "sauvée en mémoire");
  EXPECT_FALSE(f.window->DoAction(CDesignScreenRunWnd::kKeepInMemory));
  EXPECT_TRUE(stored);
  EXPECT_FALSE(checksDuringStore);
  EXPECT_TRUE(f.window->m_checksEnabled);
  ASSERT_NE(f.kept, nullptr);
  EXPECT_FALSE(f.kept->empty());
}

TEST(DesignScreenRunWnd, GoToNeedsAChosenPosition) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RunFixture f;
  // With no callback to choose a position, the action does nothing and returns false.
  EXPECT_FALSE(f.window->DoAction(CDesignScreenRunWnd::kGoTo));
  f.window->m_chooseGotoPosition = [](int& position) {
    position = 0;
    return true;
  };
  // Equal to the current position: it goes back there.
  EXPECT_TRUE(f.window->DoAction(CDesignScreenRunWnd::kGoTo));
  EXPECT_EQ(f.engine.m_currentPosition, 0);
  EXPECT_FALSE(f.window->DoAction(CDesignScreenRunWnd::kDebug));
  // A number that matches no action also returns false.
  EXPECT_FALSE(f.window->DoAction(99));
}
