// Screen-based entry against a stand-in run window over the generated
// screens of the shared survey: every end code, the save question, the
// windows' lifetimes and the geographic program's two exchanges.
#include <gtest/gtest.h>

#include <deque>

#include "SurveyFixture.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "entry/core/EntryStrings.h"
#include "entry/core/EntryServices.h"
#include "entry/core/ScreenLoop.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace nuvraentry;

// Runs RunScreens over generated screens with a scripted window in place of the real one. The
// fixture builds a survey with one geographic question, generates its screens, and gives the host
// a factory for CStandInWindow. Each window takes the next end code from the shared Script,
// answers its screen and moves the engine for "next", moves it for "go to", and records what it
// saw. Answers to message boxes are queued in the prompter before the run, in the order the boxes
// will appear. The tests then compare the result, the completed flag, the positions shown and the
// leftover answers.
class FixedHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

// Named ahead of its definition because the window class holds a reference to it; the window's
// bodies come after Script, whose members they use.
struct Script;

// The stand-in: answers its screen's positions, leaves it as a run window
// does for the scripted end code, and tells the script how long it lived.
class CStandInWindow : public IEntryScreenWindow {
 public:
  CStandInWindow(Script& script, CEcran& screen, CMasqueSaisie& engine);
  ~CStandInWindow() override;
  int RunModal() override;

 private:
  // References only: the script belongs to the fixture and outlives the windows, which is what
  // lets it count them after they are gone.
  Script& m_script;
  CEcran& m_screen;
  CMasqueSaisie& m_engine;
};

// What the windows of one run share. A window lives for one showing, so anything to be compared
// between showings is kept here.
struct Script {
  std::deque<int> codes;  // then 101 for ever
  int alive = 0, maxAlive = 0, shown = 0;
  // The engine's position as each showing began, one entry per RunModal. Equal entries mean that
  // the same screen came up again.
  std::vector<int> firstPositions;
  // When false, "next" moves on without storing answers, so a later stop finds nothing to save and
  // asks nothing.
  bool modify = true;
  int gotoTarget = -1;
};

CStandInWindow::CStandInWindow(Script& script, CEcran& screen, CMasqueSaisie& engine)
    : m_script(script), m_screen(screen), m_engine(engine) {
  // Counts this window before taking the maximum, so two windows overlapping for a moment are seen
  // as 2.
  m_script.maxAlive = std::max(m_script.maxAlive, ++m_script.alive);
}
CStandInWindow::~CStandInWindow() { --m_script.alive; }

int CStandInWindow::RunModal() {
  ++m_script.shown;
  CListeTriee positions;
  m_screen.FindEntryPositions(positions, &m_engine);
  // Has to come before the end code is acted on, since "next" and "go to" both move the position.
  m_script.firstPositions.push_back(m_engine.m_currentPosition);
  // An empty queue means "next", so a script that runs out walks on to the end of the interview
  // instead of stopping.
  const int code = m_script.codes.empty() ? kEndNext : m_script.codes.front();
  if (!m_script.codes.empty()) m_script.codes.pop_front();
  if (code == kEndNext) {
    const CQuestionnaire& q = *m_engine.GetQuestionnaire();
    // With modify off the loop body never runs, but the move to the next screen below still takes
    // place.
    for (int i = 0; m_script.modify && i < positions.GetSize(); ++i) {
      const int p = positions[i];
      const CQuestion& question = q.GetQuestion(m_engine.GetReponse(p).GetQuestionIndex());
      CMasqueSaisie::ErrorPtr e;
      // Loops are tested first, so that one with a list of choices is not answered as an ordinary
      // closed question. A counted loop gets the count 1 and any other its first choice, which
      // gives a single pass either way.
      if (question.EstBoucle()) m_engine.StockerBoucle(p, question.GetTypeQuestion() == nuv::kLoopCounter ? std::vector<std::int32_t>{1} : std::vector<std::int32_t>{question.GetModalite(0).GetCode()}, e);
      else if (question.GetNbreModalite() > 0) m_engine.StockerReponseModalite(p, true, {question.GetModalite(0).GetCode()}, e);
      else if (question.EstNumeriqueLibre()) m_engine.StockerReponseNumerique(p, "7", true, e);
      else if (question.EstOuverte()) m_engine.StockerReponseOuverte(p, "x", true, e);
      else if (question.EstDate()) m_engine.StockerReponseDate(p, "2026-01-02", true, e);
    }
    // Goes to the screen's last position before Avancer, so that the step leads past this screen
    // and not to its second question.
    m_engine.m_currentPosition = positions[positions.GetSize() - 1];
    m_engine.Avancer();
  } else if (code == kEndGoTo) {
    // As the run window's go-to hook moves it.
    if (m_engine.m_currentPosition < m_script.gotoTarget)
      m_engine.Reposition(m_script.gotoTarget);
    else
      m_engine.ReculerUpTo(m_script.gotoTarget);
  }
  // Codes other than "next" and "go to" come back with the engine untouched; moving back for
  // "previous" is left to the loop under test.
  return code;
}

struct ScreenLoop : ::testing::Test {
  void SetUp() override {
    nuvraentry::RegisterEntryStrings();
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("NuvraEntry");
    platform::profile::WriteProfileString("Vorcall", "VorcallDir", dir.Path());
    platform::profile::WriteProfileString("Vorcall", "VorcallExe", "/opt/vorcall");
    // Replaces starting, polling, waiting and messages, so that no program runs and no time
    // passes.
    duvodi::CVorcallServices base;
    base.start = [this](const std::string& exe) {
      starts.push_back(exe);
      std::string bytes;
      // The parameter file is read at the moment of the start, as both exchanges use the same file
      // name and the second would hide the first.
      platform::files::ReadFile(dir.File("geoparam.dta"), bytes);
      parameters.push_back(bytes);
      return true;
    };
    base.stillRunning = [] { return false; };
    base.wait = [](int) {};
    base.message = [](unsigned) {};
    duvodi::InstallVorcallServices(EntryVorcallServices(base));
    q = nuvtest::MakeSurvey();
    // The question that makes this survey geographic: the plain survey in the start-and-finish
    // test lacks it and reports none.
    CQuestion* g = nuvtest::AddElement(*q, 40, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "G");
    g->m_numericKind = 4;
    g->m_stringProperty = "S , N";
    const int group = q->AddScreenGroupFromSettings(CGenerationSettings());
    duvodi::CScreenGeneration gen(q.get(), heights);
    gen.GenerateGroup(*q->GetAdrScreenGroup(group));
    q->PreparerSaisie();
    // Created after PreparerSaisie, so that the engine works on the questionnaire with its added
    // question and generated screens.
    engine = std::make_unique<CMasqueSaisie>(q.get());
    ASSERT_TRUE(engine->Creer(5));
    // Ties the engine to the group generated above, whose index is the one
    // AddScreenGroupFromSettings returned.
    engine->m_screenGroup = group;
    host.createWindow = [this](CEcran& screen, CMasqueSaisie& e, CNuvraEntryInfo& info) {
      infoSeen = &info;
      return std::make_unique<CStandInWindow>(script, screen, e);
    };
    host.enableParent = [this] { ++enabled; };
  }
  // The installed services are shared by the whole program and their start function captures this
  // fixture, so they are replaced before it goes away.
  void TearDown() override { duvodi::InstallVorcallServices({}); }

  nuvtest::CTempFolder dir;
  FixedHeights heights;
  // Declared before the engine, which holds a pointer to it, so that at the end the engine is
  // destroyed first.
  std::unique_ptr<CQuestionnaire> q;
  std::unique_ptr<CMasqueSaisie> engine;
  CScreenLoopHost host;
  Script script;
  CNuvraEntryInfo* infoSeen = nullptr;
  int enabled = 0;
  std::vector<std::string> starts, parameters;
};

TEST_F(ScreenLoop, EndCodesTable) {
  struct Case {
    const char* name;
    std::deque<int> codes;
    bool modify;
    std::vector<int> answers;  // the save question's answers, in order
    bool result, completed;
    int shown;  // -1: every screen to the end
  } cases[] = {
      {"next to the end", {}, true, {}, true, true, -1},
      {"stop without changes", {kEndStop}, true, {}, false, false, 1},
      {"stop unchanged after a screen", {kEndNext, kEndStop}, false, {}, false, false, 2},
      {"stop, save", {kEndNext, kEndStop}, true, {IDYES}, true, false, 2},
      {"stop, do not save", {kEndNext, kEndStop}, true, {IDNO}, false, false, 2},
      {"stop, cancel keeps the screen, then yes",
       {kEndNext, kEndStop, kEndStop},
       true,
       {IDCANCEL, IDYES},
       true,
       false,
       3},
      {"stop, cancel, then next to the end",
       {kEndNext, kEndStop},
       true,
       {IDCANCEL},
       true,
       true,
       -1},
      {"other codes show the screen again", {104, 103, 109, kEndStop}, true, {}, false, false, 4},
      {"a failed window ends the loop", {kEndFailed}, true, {}, false, false, 1},
      {"a failed window after changes asks", {kEndNext, kEndFailed}, true, {IDYES}, true, false, 2},
      {"a failed window after changes, no", {kEndNext, 0}, true, {IDNO}, false, false, 2},
  };
  // Set by the first case, which walks the whole interview. Later full walks must show at least as
  // many screens; one with a cancelled stop shows a screen again, so the counts need not be equal.
  int allScreens = 0;
  for (const Case& c : cases) {
    // Builds a new questionnaire and engine for each case, so no answers carry over. SetUp leaves
    // the script and the enabled count alone, hence the resets by hand.
    SetUp();
    script = Script();
    enabled = 0;
    script.codes = c.codes;
    script.modify = c.modify;
    auto& prompter = nuvtest::Prompter();
    prompter.Reset();
    // The message about the failed window comes up before the save question, so its answer is
    // queued first. A plain 0 is treated as a failed window too.
    if (std::find(c.codes.begin(), c.codes.end(), kEndFailed) != c.codes.end() ||
        std::find(c.codes.begin(), c.codes.end(), 0) != c.codes.end())
      prompter.AnswerMessage(IDOK, "could not be shown");
    for (int a : c.answers) prompter.AnswerMessage(a, "save this interview");
    bool completed = false;
    EXPECT_EQ(RunScreens(*engine, completed, host), c.result) << c.name;
    EXPECT_EQ(completed, c.completed) << c.name;
    // Nothing left over means that each expected message really appeared.
    EXPECT_EQ(prompter.Pending(), 0u) << c.name;
    if (c.shown >= 0) EXPECT_EQ(script.shown, c.shown) << c.name;
    else if (allScreens) EXPECT_GE(script.shown, allScreens) << c.name;
    else allScreens = script.shown;
    EXPECT_EQ(script.alive, 0) << c.name;    // every window destroyed at the end
    EXPECT_LE(script.maxAlive, 2) << c.name;  // the one before stays up until the next has run
    // The parent window is enabled again exactly once, however the run ended.
    EXPECT_EQ(enabled, 1) << c.name;
  }
  EXPECT_GT(allScreens, 4);
}

TEST_F(ScreenLoop, PreviousAndGoToComeBackToEarlierScreens) {
  // Showings 0, 1 and 2 go forward, "previous" at 2 makes showing 3 repeat 1, and "go to" slot 0
  // makes showing 4 repeat 0.
  script.codes = {kEndNext, kEndNext, kEndPrevious, kEndGoTo, kEndStop};
  nuvtest::Prompter().AnswerMessage(IDNO, "save this interview");
  bool completed = false;
  script.gotoTarget = 0;
  EXPECT_FALSE(RunScreens(*engine, completed, host));
  ASSERT_EQ(script.firstPositions.size(), 5u);
  EXPECT_EQ(script.firstPositions[3], script.firstPositions[1]);  // back one screen
  EXPECT_EQ(script.firstPositions[4], script.firstPositions[0]);  // gone to the start
}

TEST_F(ScreenLoop, CancelAtTheSaveQuestionShowsTheSameScreenAgain) {
  script.codes = {kEndNext, kEndStop, kEndStop};
  // The answers are used in turn: the first stop is cancelled, which brings the screen back, and
  // the second ends the run without saving.
  nuvtest::Prompter().AnswerMessage(IDCANCEL, "save this interview");
  nuvtest::Prompter().AnswerMessage(IDNO, "save this interview");
  bool completed = false;
  EXPECT_FALSE(RunScreens(*engine, completed, host));
  ASSERT_EQ(script.firstPositions.size(), 3u);
  EXPECT_EQ(script.firstPositions[2], script.firstPositions[1]);
}

TEST_F(ScreenLoop, AMoveThatFindsNoScreenStaysOnTheScreenShown) {
  // Back from the first screen, and a go-to past every screen.
  script.codes = {kEndPrevious, kEndNext, kEndGoTo, kEndStop};
  // Beyond the last answer slot, so no screen can hold it. The window still asks the engine to
  // move there, and the loop has to bring it back to the screen shown.
  script.gotoTarget = engine->GetNbreReponse() + 5;
  nuvtest::Prompter().AnswerMessage(IDYES, "save this interview");
  bool completed = false;
  EXPECT_TRUE(RunScreens(*engine, completed, host));
  ASSERT_EQ(script.firstPositions.size(), 4u);
  EXPECT_EQ(script.firstPositions[1], script.firstPositions[0]);
  EXPECT_EQ(script.firstPositions[3], script.firstPositions[2]);
}

TEST_F(ScreenLoop, TheGeographicProgramStartsOncePastItsDataAndFinishesAtTheEnd) {
  bool completed = false;
  EXPECT_TRUE(RunScreens(*engine, completed, host));
  ASSERT_NE(infoSeen, nullptr);
  // Exactly two starts, i and then f: the screens shown after the geographic data must not start
  // the program again.
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], "/opt/vorcall");
  EXPECT_NE(parameters[0].find("Procedure=i\r\n"), std::string::npos);
  EXPECT_NE(parameters[1].find("Procedure=f\r\n"), std::string::npos);
  // Without geographic questions nothing starts.
  CNuvraEntryInfo info;
  auto plain = nuvtest::MakeSurvey();
  CMasqueSaisie m(plain.get());
  m.Creer(1);
  FillEntryInfo(info, m);
  EXPECT_FALSE(info.m_hasGeographic);
  EXPECT_EQ(info.m_lastGeographicData, 0);
}

// A go-to-incomplete routing (a screen-out) ends the interview: it is
// written, but not as completed.
TEST_F(ScreenLoop, AScreenOutEndsTheInterviewIncomplete) {
  nuvtest::AddRouting(*q, nuvtest::SurveyIds::kSingle, CFiltre::kAllerAIncomplet, -1);
  // The routing is added after SetUp has prepared the questionnaire, so both the preparation and
  // the interview are done again to take it in.
  q->PreparerSaisie();
  ASSERT_TRUE(engine->Creer(5));
  // Starts as true so that the false below must have been set by RunScreens.
  bool completed = true;
  EXPECT_TRUE(RunScreens(*engine, completed, host));
  EXPECT_FALSE(completed);
  EXPECT_TRUE(engine->IsIncomplete());
  EXPECT_EQ(script.shown, 1) << "the walk ends at the first screen";
}

TEST_F(ScreenLoop, NoFirstScreenSaysSoAndShowsNothing) {
  // A questionnaire with no elements has no screen to begin with. The run returns false after one
  // message and creates no window.
  auto empty = std::make_unique<CQuestionnaire>();
  CMasqueSaisie m(empty.get());
  m.Creer(1);
  nuvtest::Prompter().AnswerMessage(IDOK, "Cannot create questionnaire");
  bool completed = false;
  EXPECT_FALSE(RunScreens(m, completed, host));
  EXPECT_EQ(script.shown, 0);
}

}  // namespace
