// Routings run in their passes: "Avant" before the question is asked (and
// writing nothing), "Pendant"/"Après" in live passes and once stored,
// "Edits" alone in the edit mode, "Même quand pas posée" also when skipped.
#include <gtest/gtest.h>

#include <tuple>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/AjaxImpact.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

// The tables below fill these by position, so the order of the fields must stay as it is.
struct SFlags {
  bool avant, pendant, apres, edits, evenWhenSkipped;
};

struct RoutingPassTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();

  // S sets N to 7, writes a message and asks the caller for an action, with the given flags.
  void AddRoutings(SFlags flags) {
    // All four routings share the flags, so a pass takes all of them or none, and four separate
    // effects show it.
    auto set = [&](CFiltre& f) {
      f.m_avant = flags.avant;
      f.m_pendant = flags.pendant;
      f.m_apres = flags.apres;
      f.m_edits = flags.edits;
      f.m_evenWhenSkipped = flags.evenWhenSkipped;
    };
    CFiltre& value = nuvtest::AddRouting(*q, SurveyIds::kSingle, CFiltre::kSpecifierValeur, SurveyIds::kNumber);
    value.SetValueIfTrue("7");
    set(value);
    CFiltre& message = nuvtest::AddRouting(*q, SurveyIds::kSingle, CFiltre::kMessage, 0);
    message.SetMessage("note");
    set(message);
    CFiltre& skip = nuvtest::AddRouting(*q, SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kOpen);
    set(skip);
    set(nuvtest::AddRouting(*q, SurveyIds::kSingle, CFiltre::kRequeteSQL, 0));
  }
  int Slot(CMasqueSaisie& m, int id) { return m.TrouverCodeQuestion(id, 2, -1); }
};

// What one pass at S did: number written, message, action, skip.
struct SEffect {
  bool value, message, action, skip;
  // Compares all four fields, so an effect that should not have happened fails a row as surely as
  // a missing one.
  bool operator==(const SEffect&) const = default;
};

// Reads what the engine holds now, not what one pass added, so each row needs a fresh engine.
SEffect Effect(CMasqueSaisie& m, int n, int o) {
  return {m.GetReponse(n).GetReponse() == "7", !m.GetRoutingMessages().empty(), !m.GetRoutingActions().empty(),
          m.GetReponse(o).GetState() == CReponse::kSkipped};
}

TEST_F(RoutingPassTest, EachCallFormRunsTheRoutingsOfItsPass) {
  // load, mode and edits go to IntegrerFiltre as they stand, and effect lists value, message,
  // action and skip. In the first row, load with mode 0 takes the Avant routings, and only the
  // skip of O shows, since nothing may be written then. In the last row no pass flag is set, and
  // the mark for skipped questions alone starts nothing at an answered S.
  struct SCase {
    const char* name;
    SFlags flags;
    int mode;
    bool load, edits, withImpact;
    SEffect effect;
  } cases[] = {
      {"load answers, Avant", {true, false, false, false, false}, 0, true, false, false, {false, false, false, true}},
      {"load answers, Après", {false, false, true, false, false}, 0, true, false, false, {false, false, false, false}},
      {"after a store, Après", {false, false, true, false, false}, 1, false, false, false, {true, true, true, true}},
      {"after a store, Avant", {true, false, false, false, false}, 1, false, false, false, {false, false, false, false}},
      {"live, Pendant", {false, true, false, false, false}, 1, true, false, true, {true, true, true, true}},
      {"store check, Après", {false, false, true, false, false}, 2, true, false, false, {true, true, true, true}},
      {"inverted read, Après", {false, false, true, false, false}, 2, false, true, false, {true, true, true, true}},
      {"edits, Edits", {false, false, false, true, false}, 3, true, false, true, {true, true, true, true}},
      {"edits, Après", {false, false, true, false, false}, 3, true, false, true, {false, false, false, false}},
      {"no pass flag", {false, false, false, false, true}, 1, true, false, false, {false, false, false, false}},
  };
  for (const SCase& c : cases) {
    // A new survey for each row keeps the routings of earlier rows out. The engine of the row
    // before is already gone here, so nothing still points at the survey being replaced.
    q = nuvtest::MakeSurvey();
    AddRoutings(c.flags);
    CMasqueSaisie m(q.get());
    ASSERT_TRUE(m.Creer(1));
    const int s = Slot(m, SurveyIds::kSingle), n = Slot(m, SurveyIds::kNumber), o = Slot(m, SurveyIds::kOpen);
    Err err;
    // Storing the answer runs no routing by itself: the rows that expect no effect hold with this
    // call made first.
    ASSERT_TRUE(m.StockerReponseModalite(s, true, {q->GetQuestion(1).GetModalite(0).GetCode()}, err));
    CListeTriee watched;
    for (int k = 0; k < m.GetNbreReponse(); ++k) watched.Add(k);
    CMasqueAjaxImpact impact(watched);
    m.IntegrerFiltre(s, c.load, c.mode, c.edits, nullptr, c.withImpact ? &impact : nullptr);
    EXPECT_EQ(Effect(m, n, o), c.effect) << c.name;
  }
}

TEST_F(RoutingPassTest, TheEditModeTellsWhetherAnAnswerChanged) {
  AddRoutings({false, false, false, true, false});
  for (bool alreadySeven : {true, false}) {
    CMasqueSaisie m(q.get());
    ASSERT_TRUE(m.Creer(1));
    const int s = Slot(m, SurveyIds::kSingle), n = Slot(m, SurveyIds::kNumber);
    if (alreadySeven) {  // as stored data reads in, without the modified flag
      m.GetAdrReponse(n)->SetReponse("7");
      m.GetAdrReponse(n)->SetState(CReponse::kStored);
    }
    // Neither creating the interview nor setting the slot directly counts as a change, so whatever
    // IsModified reports below comes from the pass.
    ASSERT_FALSE(m.IsModified());
    m.IntegrerFiltre(s, true, 3, false, nullptr, nullptr);
    EXPECT_EQ(m.GetReponse(n).GetReponse(), "7");
    // Writing 7 over 7 leaves the flag alone, while writing it into an empty slot sets it.
    EXPECT_EQ(m.IsModified(), !alreadySeven);
  }
}

TEST_F(RoutingPassTest, ARoutingMarkedEvenWhenSkippedRunsAtASkippedQuestion) {
  for (bool even : {false, true}) {
    q = nuvtest::MakeSurvey();
    // The source -1 is no question: this routing applies from the start, so S is already skipped
    // when the walk comes to it.
    nuvtest::AddRouting(*q, -1, CFiltre::kNePasPoser, SurveyIds::kSingle);
    CFiltre& value = nuvtest::AddRouting(*q, SurveyIds::kSingle, CFiltre::kSpecifierValeur, SurveyIds::kNumber);
    value.SetValueIfTrue("7");
    value.m_evenWhenSkipped = even;
    CMasqueSaisie m(q.get());
    ASSERT_TRUE(m.Creer(1));
    ASSERT_TRUE(m.Avancer());
    EXPECT_EQ(m.m_currentPosition, Slot(m, SurveyIds::kMulti));
    EXPECT_EQ(m.GetReponse(Slot(m, SurveyIds::kNumber)).GetReponse() == "7", even);
  }
}

TEST_F(RoutingPassTest, TheWalkRunsTheBeforeRoutingsOfTheQuestionItReaches) {
  AddRoutings({true, false, false, false, false});
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(1));
  ASSERT_TRUE(m.Avancer());
  ASSERT_EQ(m.m_currentPosition, Slot(m, SurveyIds::kSingle));
  // S is reached but not yet answered. Of its four routings only the skip takes effect, the same
  // outcome as the first row of the table above.
  EXPECT_EQ(Effect(m, Slot(m, SurveyIds::kNumber), Slot(m, SurveyIds::kOpen)), (SEffect{false, false, false, true}));
}

}  // namespace

namespace {

// Scripts read the session's browser and header as the callers set them.
TEST(SessionFields, ScriptsReadTheWebIdentityAndHeader) {
  auto q = nuvtest::MakeSurvey();
  using I = nuvtest::SurveyIds;
  // The script sits on S and runs when the second Avancer leaves it. Format turns the numbers into
  // text before they are joined with +.
  nuvtest::AddRouting(*q, I::kSingle, CFiltre::kScriptNuvra, 0)
      .SetValueIfTrue("Write Browser + \";\" + GUID + \";\" + Password\nWrite \";\" + Format(ResolutionX, \"0\") + \"x\" + Format(ResolutionY, \"0\") + \";\" + Format(Mode, \"0\")");
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(1));
  m.SetWebIdentity("firefox");
  m.SetWebResolution(1280, 1024);
  m.SetWebCapabilities("js");
  m.SetGUID("G-42");
  m.SetPassword("pw");
  m.SetMode(2);
  EXPECT_EQ(m.GetBrowser(), "firefox");
  // Set after the web identity, so the script is to see chrome, not firefox.
  m.SetBrowser("chrome");
  EXPECT_EQ(m.GetBrowser(), "chrome");
  EXPECT_EQ(m.GetWebCapabilities(), "js");
  ASSERT_TRUE(m.Avancer());
  Err err;
  ASSERT_TRUE(m.StockerReponseModalite(m.m_currentPosition, true, {q->GetQuestion(1).GetModalite(0).GetCode()}, err));
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.GetWrittenText(), "chrome;G-42;pw;1280x1024;2");
}

}  // namespace

namespace {

// A verification engine gathers the asserts of interview scripts.
struct CAssertGatherer : CMasqueSaisie {
  using CMasqueSaisie::CMasqueSaisie;
  std::vector<std::tuple<int, bool, std::string, int>> asserts;
  // Called by the engine while a script runs; a failed assert is only recorded, and the script
  // goes on to the next.
  void RunAssert(int index, bool passed, const std::string& message, int position) override {
    asserts.emplace_back(index, passed, message, position);
  }
};

TEST(SessionFields, AssertsOfInterviewScriptsReachTheEngine) {
  auto q = nuvtest::MakeSurvey();
  using I = nuvtest::SurveyIds;
  nuvtest::AddRouting(*q, I::kSingle, CFiltre::kScriptNuvra, 0)
      .SetValueIfTrue("Assert 1 = 2, \"never\"\nAssert 1 = 1, \"always\"");
  CAssertGatherer m(q.get());
  ASSERT_TRUE(m.Creer(1));
  ASSERT_TRUE(m.Avancer());
  // Kept before the next Avancer moves the position, since the asserts are reported at the
  // question that carries the script.
  const int s = m.m_currentPosition;
  Err err;
  ASSERT_TRUE(m.StockerReponseModalite(s, true, {q->GetQuestion(1).GetModalite(0).GetCode()}, err));
  ASSERT_TRUE(m.Avancer());
  ASSERT_EQ(m.asserts.size(), 2u);
  // The index counts the script's asserts from 0, whether they pass or not.
  EXPECT_EQ(m.asserts[0], std::make_tuple(0, false, std::string("never"), s));
  EXPECT_EQ(m.asserts[1], std::make_tuple(1, true, std::string("always"), s));
}

}  // namespace
