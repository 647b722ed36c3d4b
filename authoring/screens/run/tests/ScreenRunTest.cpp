// The screen test driver over generated screens of the shared survey, with
// scripted run windows that answer through the engine's own calls.
#include <gtest/gtest.h>

#include <map>

#include <cstdlib>
#include <random>
#include <set>

#include "SurveyFixture.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/run/ScreenRun.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CNuvraEntryInfo;
using duvodi::CScreenRun;

namespace {

class FixedHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

// Callers take front() and back() as the screen's first and last slot, so the order of the list
// matters.
std::vector<int> PositionsOf(const CEcran& screen, const CMasqueSaisie& e) {
  CListeTriee list;
  screen.FindEntryPositions(list, &e);
  std::vector<int> out;
  for (int i = 0; i < list.GetSize(); ++i) out.push_back(list[i]);
  return out;
}

// The seed shifts the answers that Answer gives, so one survey can be walked along different
// paths. The group index is set by SetUp and names the generated screens that the runs use.
struct ScreenRunTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  FixedHeights heights;
  int group = -1;
  unsigned seed = 1;

  void SetUp() override {
    platform::strings::RegisterTable(platform::strings::kLangFrench,
                                     "63501\tImpossible cr\xC3\xA9" "er questionnaire (1)\n"
                                     "63502\tImpossible cr\xC3\xA9" "er questionnaire (2)\n");
    group = q->AddScreenGroupFromSettings(CGenerationSettings());
    duvodi::CScreenGeneration gen(q.get(), heights);
    gen.GenerateGroup(*q->GetAdrScreenGroup(group));
    // The test that goes back needs a fourth screen to turn round on.
    ASSERT_GT(q->GetScreenGroup(group).GetScreensCount(), 3);
  }
  // The answer a slot gets, the same through the window and the oracle.
  void Answer(CMasqueSaisie& e, int slot) const {
    // The value depends on the slot and the seed alone, so two engines given the same slot get the
    // same answer. A question of a type not listed here is left unanswered.
    const CQuestion& question = q->GetQuestion(e.GetReponse(slot).GetQuestionIndex());
    CMasqueSaisie::ErrorPtr err;
    if (question.GetNbreModalite() > 0) {
      // With seed 1 and three choices, slot 5 takes index (5 + 1) % 3 = 0, the first one.
      const int n = question.GetNbreModalite();
      e.StockerReponseModalite(slot, true, {question.GetModalite(static_cast<int>((slot + seed) % n)).GetCode()}, err);
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      // Stays within 0 to 89: slot 5 with seed 1 gives 36, slot 13 with seed 2 gives 93 % 90 = 3.
      e.StockerReponseNumerique(slot, std::to_string((slot * 7 + seed) % 90), true, err);
    } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
      e.StockerReponseDate(slot, "2024-03-01", true, err);
    } else if (question.EstOuverte()) {
      e.StockerReponseOuverte(slot, "t" + std::to_string(slot + seed), true, err);
    }
  }
  // What the run window does when the screen is left forward: the engine
  // walks on from the screen's last position.
  static void LeaveForward(CMasqueSaisie& e, const std::vector<int>& positions) {
    // Avancer goes on from m_currentPosition, so this must first be the screen's last slot;
    // otherwise the walk would resume inside the screen just shown.
    e.m_currentPosition = positions.back();
    e.Avancer();
  }
  std::string KeptOf(CMasqueSaisie& e) {
    CMemoryArchiveStream stream;
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    e.Serialize(ar);
    // Closed before the bytes are taken, so that they form a finished archive.
    ar.Close();
    return stream.GetBytes();
  }
};

// Compares two ways through the same interview: the run goes screen by screen, the oracle slot by
// slot with Avancer. A difference means that the screens skip, repeat or alter something the
// engine would not.
TEST_F(ScreenRunTest, ScriptedAnswersToTheEndEqualTheEnginesOwnWalkAfterEveryScreen) {
  // NUV_SEEDS in the environment sets how many seeds are walked; without it there are three.
  const unsigned seeds = std::getenv("NUV_SEEDS") ? static_cast<unsigned>(std::atoi(std::getenv("NUV_SEEDS"))) : 3u;
  for (seed = 1; seed <= seeds; ++seed) {
    q->PreparerSaisie();
    CMasqueSaisie oracle(q.get());
    // Created with 1, the same number that Run gets below, so both engines start from the same
    // interview seed.
    ASSERT_TRUE(oracle.Creer(1));
    CScreenRun run(q.get(), group, -1);
    int screens = 0;
    run.m_runScreen = [&](CEcran& screen, CMasqueSaisie& e, CNuvraEntryInfo&) {
      ++screens;
      const std::vector<int> positions = PositionsOf(screen, e);
      EXPECT_FALSE(positions.empty());
      EXPECT_EQ(e.m_currentPosition, positions.front()) << "seed " << seed;
      // The screen's slots are answered before the oracle catches up to the last of them, so both
      // hold the same stretch of the interview when compared.
      for (int p : positions) Answer(e, p);
      // The oracle walks with Avancer over the same slots.
      while (oracle.m_currentPosition < positions.back() && oracle.Avancer()) Answer(oracle, oracle.m_currentPosition);
      // Starts at slot 0 and not at the screen's first slot, so a screen that disturbs an earlier
      // answer is caught too.
      for (int s = 0; s <= positions.back(); ++s) {
        EXPECT_EQ(e.GetReponse(s).GetCodes(), oracle.GetReponse(s).GetCodes()) << "seed " << seed << " slot " << s;
        EXPECT_EQ(e.GetReponse(s).GetReponse(), oracle.GetReponse(s).GetReponse()) << "seed " << seed << " slot " << s;
      }
      LeaveForward(e, positions);
      // A walk that never ends is stopped here at screen 201, and the upper limit checked after
      // the run then fails instead of the test hanging.
      return screens > 200 ? int(CScreenRun::kStop) : int(CScreenRun::kNext);
    };
    int number = 1;
    ASSERT_TRUE(run.Run(&number)) << "seed " << seed;
    EXPECT_GT(screens, 3) << "seed " << seed;
    EXPECT_LT(screens, 200) << "the walk ends, seed " << seed;
    EXPECT_EQ(run.GetScreensShown(), screens);
    // The interview number changes for a new interview, and this walk asks for none.
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(nuvtest::Prompter().History().empty());
  }
}

// Going back two screens and on again: the screens after show the answers
// given there, as the web run's pages do.
TEST_F(ScreenRunTest, GoingBackTwoScreensKeepsTheAnswersOfTheScreensAfter) {
  q->PreparerSaisie();
  CScreenRun run(q.get(), group, -1);
  std::vector<std::vector<int>> seen;
  std::map<int, std::string> given;
  // Joins the text and the first code, so that one comparison serves open, numeric and closed
  // answers.
  auto text = [](const CMasqueSaisie& e, int slot) {
    const CReponse& r = e.GetReponse(slot);
    return r.GetReponse() + (r.GetCodes().empty() ? "" : std::to_string(r.GetCodes().front()));
  };
  int backs = 0, checked = 0;
  run.m_runScreen = [&](CEcran& screen, CMasqueSaisie& e, CNuvraEntryInfo&) {
    const std::vector<int> positions = PositionsOf(screen, e);
    seen.push_back(positions);
    // The fourth screen is left backwards unanswered. The calls then show the third screen again,
    // the second again, and go forward from there.
    if (seen.size() == 4 && backs == 0) {
      ++backs;
      return int(CScreenRun::kPrevious);
    }
    // Second step back, from the third screen. It returns before the answers are checked, so that
    // screen is checked when the walk comes through it again.
    if (backs == 1) {
      ++backs;
      return int(CScreenRun::kPrevious);
    }
    for (int p : positions) {
      // A slot seen before must still hold what was read back after it was answered. A new slot is
      // answered and its stored form remembered, not the value sent.
      if (given.count(p)) {
        EXPECT_EQ(text(e, p), given[p]) << "slot " << p << " keeps its answer";
        ++checked;
      } else {
        Answer(e, p);
        given[p] = text(e, p);
      }
    }
    LeaveForward(e, positions);
    return seen.size() > 200 ? int(CScreenRun::kStop) : int(CScreenRun::kNext);
  };
  int number = 1;
  ASSERT_TRUE(run.Run(&number));
  // Guards the indexes below: four screens out, two after going back, and at least one forward
  // again.
  ASSERT_GE(seen.size(), 7u);
  EXPECT_EQ(seen[4], seen[2]) << "back one screen";
  EXPECT_EQ(seen[5], seen[1]) << "back two screens";
  // The second and third screens are both passed again, so each of their slots must have been
  // compared at least once.
  EXPECT_GE(checked, static_cast<int>(seen[1].size() + seen[2].size()));
}

TEST_F(ScreenRunTest, WindowsThatCannotBeBuiltEndTheRunWithOneMessage) {
  // A window that returns 0 must be treated like one that reports kNotBuilt.
  for (int failure : {int(CScreenRun::kNotBuilt), 0}) {
    // Clears the history, so that the count of one message holds for each round separately.
    nuvtest::Prompter().Reset();
    CScreenRun run(q.get(), group, -1);
    int calls = 0;
    run.m_runScreen = [&](CEcran&, CMasqueSaisie&, CNuvraEntryInfo&) {
      ++calls;
      // The first screen succeeds and the second fails, so two calls in total prove that the
      // failure ended the run without another try.
      return calls == 1 ? int(CScreenRun::kNext) : failure;
    };
    nuvtest::Prompter().AnswerMessage(IDOK, "(2)");
    int number = 1;
    EXPECT_FALSE(run.Run(&number));
    EXPECT_EQ(calls, 2) << "the same screen is not reopened";
    EXPECT_EQ(nuvtest::Prompter().History().size(), 1u);
  }
  // Without a window at all: the same.
  nuvtest::Prompter().Reset();
  // Here m_runScreen is left unset, which must end in the same message and a false result.
  CScreenRun run(q.get(), group, -1);
  nuvtest::Prompter().AnswerMessage(IDOK, "(2)");
  int number = 1;
  EXPECT_FALSE(run.Run(&number));
  EXPECT_EQ(nuvtest::Prompter().History().size(), 1u);
}

TEST_F(ScreenRunTest, PreviousNewInterviewStopAndTheStartQuestion) {
  // Next, Previous (back on the first screen, answers kept), new interview twice, stop.
  CScreenRun run(q.get(), group, -1);
  std::vector<int> firsts;
  std::vector<std::int32_t> seeds;
  // Each result takes effect at the next call. From number 5, calls 0 to 2 run interview 5, the
  // result of call 2 opens interview 6 for call 3, and that of call 3 opens interview 7 for calls
  // 4 and 5.
  const int script[] = {CScreenRun::kNext, CScreenRun::kPrevious, CScreenRun::kNewInterview,
                        CScreenRun::kNewInterview, 7 /* a window action: the screen stays */, CScreenRun::kStop};
  std::size_t step = 0;
  std::vector<std::int32_t> firstAnswer;
  run.m_runScreen = [&](CEcran& screen, CMasqueSaisie& e, CNuvraEntryInfo&) {
    const auto positions = PositionsOf(screen, e);
    firsts.push_back(positions.front());
    seeds.push_back(e.GetSeed());
    // The engine is moved on in this step alone; that is what makes the second call show a later
    // screen than the first.
    if (step == 0) {
      for (int p : positions) Answer(e, p);
      firstAnswer = e.GetReponse(positions.front()).GetCodes();
      LeaveForward(e, positions);
    }
    if (step == 2) {
      EXPECT_EQ(e.GetReponse(firsts[0]).GetCodes(), firstAnswer) << "going back keeps answers";
    }
    if (step == 3) {
      EXPECT_TRUE(e.GetReponse(firsts[0]).GetCodes().empty()) << "a new interview starts empty";
    }
    return script[step++];
  };
  int number = 5;
  ASSERT_TRUE(run.Run(&number));
  // Must hold before the recorded lists are indexed: it proves that all six calls took place.
  ASSERT_EQ(step, std::size(script));
  EXPECT_EQ(number, 7) << "two new interviews";
  EXPECT_GT(firsts[1], firsts[0]);
  EXPECT_EQ(firsts[2], firsts[0]);
  EXPECT_EQ(firsts[3], firsts[0]);
  // The result 7 is no navigation, so the same screen is shown again.
  EXPECT_EQ(firsts[5], firsts[4]);
  EXPECT_EQ(seeds[0], 5);
  EXPECT_EQ(seeds[3], 6);
  EXPECT_EQ(seeds[4], 7);

  // A start question: the run opens on its screen; one the interview never
  // has starts at the end, where there is no screen.
  const int numberIndex = q->FindQuestionByShortcut("N");
  // The index is used as the run's start question, so a failed search must stop the test here.
  ASSERT_GE(numberIndex, 0);
  CScreenRun at(q.get(), group, numberIndex);
  int shownQuestion = -1;
  at.m_runScreen = [&](CEcran&, CMasqueSaisie& e, CNuvraEntryInfo&) {
    shownQuestion = e.GetReponse(e.m_currentPosition).GetQuestionIndex();
    return int(CScreenRun::kStop);
  };
  EXPECT_TRUE(at.Run(&number));
  EXPECT_EQ(shownQuestion, numberIndex);
  // No question has this index, so the run starts past the last screen and ends with the "(2)"
  // message, without a window.
  CScreenRun never(q.get(), group, 100000);
  never.m_runScreen = at.m_runScreen;
  nuvtest::Prompter().AnswerMessage(IDOK, "(2)");
  EXPECT_FALSE(never.Run(&number));
  EXPECT_EQ(nuvtest::Prompter().History().size(), 1u);
}

TEST_F(ScreenRunTest, AKeptInterviewIsRestoredWholeOrNotAtAll) {
  q->PreparerSaisie();
  CMasqueSaisie kept(q.get());
  // Seed 42 differs from the number 3 passed to Run, so the seed seen in the window tells a
  // restored interview from a new one.
  ASSERT_TRUE(kept.Creer(42));
  // Answers up to four slots, so that a restored interview has codes to find and a fresh one has
  // none.
  for (int k = 0; k < 4 && kept.Avancer(); ++k) Answer(kept, kept.m_currentPosition);
  const std::string bytes = KeptOf(kept);
  ASSERT_GT(bytes.size(), 16u);
  struct Case {
    const char* what;
    std::string bytes;
    bool restored;
  } cases[] = {
      {"whole", bytes, true},
      {"cut in half", bytes.substr(0, bytes.size() / 2), false},
      {"one byte short", bytes.substr(0, bytes.size() - 1), false},
      {"empty", std::string(), false},
  };
  for (const Case& c : cases) {
    CScreenRun run(q.get(), group, -1);
    // Hands out a pointer into the case, which lives longer than the run. The empty case returns a
    // pointer to an empty string, not null.
    run.m_keptInterview = [&c]() { return &c.bytes; };
    std::int32_t seedSeen = -1;
    std::vector<std::int32_t> firstCodes;
    run.m_runScreen = [&](CEcran&, CMasqueSaisie& e, CNuvraEntryInfo&) {
      seedSeen = e.GetSeed();
      for (int s = 0; s < e.GetNbreReponse(); ++s)
        if (!e.GetReponse(s).GetCodes().empty() && firstCodes.empty()) firstCodes = e.GetReponse(s).GetCodes();
      return int(CScreenRun::kStop);
    };
    int number = 3;
    // A damaged archive does not fail the run: it falls back to a new interview with the number
    // given.
    ASSERT_TRUE(run.Run(&number)) << c.what;
    EXPECT_EQ(run.WasRestored(), c.restored) << c.what;
    EXPECT_EQ(seedSeen, c.restored ? 42 : 3) << c.what;
    EXPECT_EQ(firstCodes.empty(), !c.restored) << c.what;
    // The number stays as passed in, whether the interview was restored or begun anew.
    EXPECT_EQ(number, 3) << c.what;
  }
  // Every cut of the archive is refused whole, in bounded time.
  for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 64) {
    // Each cut gets a fresh engine, so nothing carries over from the one before. The step of 1 +
    // size / 64 tries at most 64 cuts: 640 bytes give a step of 11 and 59 cuts.
    CMasqueSaisie e(q.get());
    EXPECT_FALSE(CScreenRun::RestoreInterview(e, bytes.substr(0, cut))) << cut;
    // A refused archive must leave no answers behind, even when the cut falls late in the data.
    EXPECT_EQ(e.GetNbreReponse(), 0) << cut;
  }
}

TEST(ScreenRunCommand, WithoutScreensItAsksToGenerateThemAndCountsTheInterviews) {
  platform::strings::RegisterTable(platform::strings::kLangFrench,
                                   "63500\tAucun \xC3\xA9" "cran n'a \xC3\xA9t\xC3\xA9 g\xC3\xA9n\xC3\xA9r\xC3\xA9.\n");
  auto q = nuvtest::MakeSurvey();
  FixedHeights heights;
  int generated = 0;
  // Stands for the command's generation step. The deleted group takes index 0 and the live one
  // index 1, which is the group the window expects.
  auto generate = [&] {
    ++generated;
    // A deleted group first: the test runs from the first live one.
    const int dead = q->AddScreenGroupFromSettings(CGenerationSettings());
    q->GetAdrScreenGroup(dead)->SetDeleted();
    const int live = q->AddScreenGroupFromSettings(CGenerationSettings());
    duvodi::CScreenGeneration gen(q.get(), heights);
    gen.GenerateGroup(*q->GetAdrScreenGroup(live));
  };
  int shown = 0;
  // Called with the run before it starts, so the scripted window can be put in place.
  auto configure = [&](CScreenRun& run) {
    run.m_runScreen = [&](CEcran& screen, CMasqueSaisie& e, CNuvraEntryInfo&) {
      ++shown;
      EXPECT_EQ(screen.GetGroup(), CScreenRun::FirstLiveScreenGroup(*q));
      EXPECT_EQ(e.m_screenGroup, 1);
      return int(CScreenRun::kStop);
    };
  };
  int counter = 0;
  // Refusing to generate leaves everything untouched: no screens made, no window shown, and the
  // counter still at 0.
  nuvtest::Prompter().AnswerMessage(IDNO, "Aucun");
  EXPECT_FALSE(CScreenRun::TestQuestionnaire(q.get(), &counter, generate, configure));
  EXPECT_EQ(generated, 0);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(counter, 0);
  // Accepting generates the screens and goes straight on to run them, which takes the counter from
  // 0 to 1.
  nuvtest::Prompter().AnswerMessage(IDYES, "Aucun");
  EXPECT_TRUE(CScreenRun::TestQuestionnaire(q.get(), &counter, generate, configure));
  EXPECT_EQ(generated, 1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(counter, 1) << "the first test interview is number 1";
  // With screens nothing is asked.
  EXPECT_TRUE(CScreenRun::TestQuestionnaire(q.get(), &counter, generate, configure));
  EXPECT_EQ(counter, 2);
  // One question for each of the first two calls; the third found screens and asked nothing.
  EXPECT_EQ(nuvtest::Prompter().History().size(), 2u);
  // A null questionnaire is refused with false.
  EXPECT_FALSE(CScreenRun::TestQuestionnaire(nullptr, &counter, generate, configure));
}

TEST_F(ScreenRunTest, GeographicQuestionsGiveTheHighestPositionOfTheirDataQuestions) {
  // Added before PreparerSaisie and Creer, so that the engine is built with the question in place.
  CQuestion* geo = nuvtest::AddElement(*q, 50, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "G");
  geo->m_numericKind = 4;
  // Covers spaces round a name, a name that no question has, and a repeat. S and N are found, and
  // N has the higher slot, so its position is the expected one.
  geo->m_stringProperty = " S , N,missing,S";
  q->PreparerSaisie();
  CMasqueSaisie e(q.get());
  ASSERT_TRUE(e.Creer(1));
  CNuvraEntryInfo info;
  CScreenRun::PrepareGeoInfo(info, e);
  EXPECT_TRUE(info.m_hasGeographic);
  EXPECT_EQ(info.m_lastGeographicData, e.TrouverCodeQuestion(nuvtest::SurveyIds::kNumber, 2, -1));
  // With no known name left, the geographic question counts as absent. The engine is not rebuilt,
  // so the property is read at the time of the call, and a fresh info keeps the first result from
  // showing through.
  geo->m_stringProperty = "missing";
  CNuvraEntryInfo none;
  CScreenRun::PrepareGeoInfo(none, e);
  EXPECT_FALSE(none.m_hasGeographic);
}

}  // namespace
