// Leaving a live screen: its answers stored and checked through the engine.
#include <gtest/gtest.h>

#include <map>

#include "SurveyFixture.h"
#include "authoring/screens/run/ScreenStore.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using I = nuvtest::SurveyIds;

// The controls of a screen as a table of what each position holds.
class TableSource : public duvodi::IScreenAnswerSource {
 public:
  bool CollectAnswerCodes(int p, std::vector<std::int32_t>& codes, bool) override {
    codes = m_codes[p];
    return true;
  }
  bool GetNumericText(int p, std::string& text, bool) override {
    text = m_texts[p];
    return true;
  }
  bool GetOpenText(int p, std::string& text, bool) override {
    text = m_texts[p];
    return true;
  }
  std::string ReadDateTimeText(int p) override { return m_texts[p]; }
  bool IsInLookupList(int, const std::string& text) override { return text != "inconnu"; }
  void AfterStore(int p) override { m_stored.push_back(p); }
  std::map<int, std::vector<std::int32_t>> m_codes;
  std::map<int, std::string> m_texts;
  std::vector<int> m_stored;
};

struct ScreenStoreTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  std::unique_ptr<CMasqueSaisie> m;
  int s = -1, mu = -1, n = -1, o = -1, d = -1;
  CListeTriee screen;
  TableSource source;

  void Start() {
    q->PreparerSaisie();
    m = std::make_unique<CMasqueSaisie>(q.get());
    ASSERT_TRUE(m->Creer(1));
    s = m->TrouverCodeQuestion(I::kSingle, 2, -1);
    mu = m->TrouverCodeQuestion(I::kMulti, 2, -1);
    n = m->TrouverCodeQuestion(I::kNumber, 2, -1);
    o = m->TrouverCodeQuestion(I::kOpen, 2, -1);
    d = m->TrouverCodeQuestion(I::kDate, 2, -1);
    for (int p : {s, mu, n, o, d}) screen.Add(p);
    ASSERT_TRUE(m->AvancerUpTo(s));
    source.m_codes[s] = {Code(I::kSingle, 1)};
    source.m_codes[mu] = {Code(I::kMulti, 0), Code(I::kMulti, 2)};
    source.m_texts[n] = "12";
    source.m_texts[o] = "bonjour";
    source.m_texts[d] = "2024-03-01";
  }
  std::int32_t Code(int id, int k) {
    CQuestion* question = nullptr;
    q->FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }
  void ExpectStored() {
    EXPECT_EQ(m->GetReponse(s).GetCodes(), source.m_codes[s]);
    EXPECT_EQ(m->GetReponse(mu).GetCodes(), source.m_codes[mu]);
    EXPECT_EQ(m->GetReponse(n).GetReponse(), "12");
    EXPECT_EQ(m->GetReponse(o).GetReponse(), "bonjour");
    EXPECT_FALSE(m->GetReponse(d).GetReponse().empty());
  }
};

TEST_F(ScreenStoreTest, ForwardStoresChecksAndMovesPastTheScreen) {
  Start();
  EXPECT_TRUE(duvodi::StoreScreen(*m, source, screen, true, true));
  ExpectStored();
  EXPECT_GT(m->m_currentPosition, d);
  for (int p : {s, mu, n, o, d}) EXPECT_EQ(m->GetReponse(p).GetState(), CReponse::kAnswered) << p;
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
}

TEST_F(ScreenStoreTest, BackwardAndStopStoreWithoutChecksAndStayOnTheFirstPosition) {
  Start();
  source.m_texts[o] = "";  // an answer the forward check would want
  EXPECT_TRUE(duvodi::StoreScreen(*m, source, screen, false, false));
  EXPECT_EQ(m->m_currentPosition, s);
  EXPECT_EQ(m->GetReponse(s).GetCodes(), source.m_codes[s]);
  EXPECT_EQ(m->GetReponse(n).GetReponse(), "12");
  for (int p : {s, mu, n}) EXPECT_EQ(m->GetReponse(p).GetState(), CReponse::kStored) << p;
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
}

TEST_F(ScreenStoreTest, ARefusedAnswerKeepsTheScreenWithTheEnginesMessage) {
  const struct {
    const char* what;
    int field;  // 0 number, 1 single, 2 open lookup
  } cases[] = {{"a number over its maximum", 0}, {"two codes to a single question", 1}, {"a text not in the list", 2}};
  for (const auto& c : cases) {
    nuvtest::Prompter().Reset();
    screen.RemoveAll();
    Start();
    if (c.field == 0) source.m_texts[n] = "5000";
    if (c.field == 1) source.m_codes[s] = {Code(I::kSingle, 0), Code(I::kSingle, 1)};
    if (c.field == 2) source.m_texts[o] = "inconnu";
    nuvtest::Prompter().AnswerMessage(IDOK);
    EXPECT_FALSE(duvodi::StoreScreen(*m, source, screen, true, true)) << c.what;
    ASSERT_EQ(nuvtest::Prompter().History().size(), 1u) << c.what;
    EXPECT_FALSE(nuvtest::Prompter().History().front().text.empty()) << c.what;
    if (c.field == 2) {
      EXPECT_NE(nuvtest::Prompter().History().front().text.find("inconnu"), std::string::npos);
    }
    EXPECT_LE(m->m_currentPosition, d) << c.what << ": the screen stays";
    // Without reporting nothing is shown, and the answer is still refused.
    nuvtest::Prompter().Reset();
    EXPECT_FALSE(duvodi::StoreScreen(*m, source, screen, true, false)) << c.what;
    EXPECT_TRUE(nuvtest::Prompter().History().empty()) << c.what;
  }
}

TEST_F(ScreenStoreTest, OnePositionIsStoredAtOnceAndMinusOneIsNothing) {
  Start();
  EXPECT_TRUE(duvodi::StoreScreenPosition(*m, source, -1, true));
  EXPECT_TRUE(duvodi::StoreScreenPosition(*m, source, n, true));
  EXPECT_EQ(m->GetReponse(n).GetReponse(), "12");
  EXPECT_EQ(source.m_stored, (std::vector<int>{n}));
  source.m_texts[n] = "abc";
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(duvodi::StoreScreenPosition(*m, source, n, true));
  EXPECT_EQ(nuvtest::Prompter().History().size(), 1u);
  EXPECT_EQ(m->GetReponse(n).GetReponse(), "12");
}

TEST_F(ScreenStoreTest, ARoutingBackBeforeTheScreenIsFollowed) {
  // N sends the interview back to S whatever the answer.
  nuvtest::AddRouting(*q, I::kNumber, CFiltre::kRevenirA, I::kSingle, 10);
  Start();
  CListeTriee later;
  for (int p : {n, o, d}) later.Add(p);
  ASSERT_TRUE(m->AvancerUpTo(n));
  EXPECT_TRUE(duvodi::StoreScreen(*m, source, later, true, true));
  EXPECT_LT(m->m_currentPosition, n) << "the engine stays where the routing put it";
  EXPECT_EQ(m->GetReponse(o).GetReponse(), "bonjour") << "the rest is kept";
}

// A check message that does not block asks whether to go on: "Yes" leaves
// the screen as the walk does, "No" stays on it with its answers.
TEST_F(ScreenStoreTest, ANonBlockingCheckMessageAnsweredYesMovesOn) {
  CFiltre& check = nuvtest::AddRouting(*q, I::kNumber, CFiltre::kMessage, 0, 10);
  check.SetMessage("Vraiment ?");
  check.m_blockingMessage = false;
  for (const int answer : {IDYES, IDNO}) {
    nuvtest::Prompter().Reset();
    screen.RemoveAll();
    Start();
    nuvtest::Prompter().AnswerMessage(answer);
    EXPECT_EQ(duvodi::StoreScreen(*m, source, screen, true, true), answer == IDYES);
    ASSERT_EQ(nuvtest::Prompter().History().size(), 1u);
    EXPECT_EQ(nuvtest::Prompter().History().front().text, "Vraiment ?");
    if (answer == IDYES) {
      EXPECT_GT(m->GetWalkRank(m->m_currentPosition), m->GetWalkRank(d));
    } else {
      EXPECT_EQ(m->m_currentPosition, s);
    }
    ExpectStored();
  }
}

// Going back a screen and leaving it again: unchanged, the later screen's
// answers are all kept; changed so that a routing skips one, only that one goes.
TEST_F(ScreenStoreTest, GoingBackAScreenKeepsTheLaterScreensAnswers) {
  nuvtest::AddRouting(*q, I::kSingle, CFiltre::kNePasPoser, I::kOpen, 12).SetModalites(std::to_string(Code(I::kSingle, 0)) + ";");
  for (const bool change : {false, true}) {
    nuvtest::Prompter().Reset();
    screen.RemoveAll();
    Start();
    CListeTriee firstScreen, secondScreen;
    for (int p : {s, mu, n}) firstScreen.Add(p);
    for (int p : {o, d}) secondScreen.Add(p);
    ASSERT_TRUE(duvodi::StoreScreen(*m, source, firstScreen, true, true));
    ASSERT_EQ(m->m_currentPosition, o);
    ASSERT_TRUE(duvodi::StoreScreen(*m, source, secondScreen, true, true));
    const std::string date = m->GetReponse(d).GetReponse();
    // Back to the first screen, its answers and the later ones shown.
    m->Reculer(s);
    EXPECT_EQ(m->GetReponse(o).GetReponse(), "bonjour");
    if (change) source.m_codes[s] = {Code(I::kSingle, 0)};
    ASSERT_TRUE(duvodi::StoreScreen(*m, source, firstScreen, true, true));
    const int next = change ? d : o;
    EXPECT_EQ(m->m_currentPosition, next) << change;
    // Walking on: each later answer comes back where the walk reaches it.
    ASSERT_TRUE(m->AvancerUpTo(m->TrouverCodeQuestion(I::kInLoop, 1, 0)));
    EXPECT_EQ(m->GetReponse(d).GetReponse(), date) << change;
    if (change) {
      EXPECT_EQ(m->GetReponse(o).GetState(), CReponse::kSkipped);
      EXPECT_TRUE(m->GetReponse(o).GetReponse().empty());
    } else {
      EXPECT_EQ(m->GetReponse(o).GetReponse(), "bonjour");
    }
  }
}

}  // namespace

namespace {

// Next on a screen with one question left empty, per question kind and "no
// answer" setting: a closed, numeric or date question that does not allow
// "no answer" keeps the screen with the engine's message 2; one that
// allows it stores "no answer" (the no-answer code for a closed question),
// an open question is stored empty, and the screen is left.
TEST_F(ScreenStoreTest, AnEmptyAnswerIsRefusedWhereTheQuestionDoesNotAllowNoAnswer) {
  const struct {
    const char* name;
    int field;  // 0 single, 1 multiple, 2 number, 3 date, 4 open
    bool allowDK, refused;
  } cases[] = {
      {"single", 0, false, true}, {"single with no answer", 0, true, false},
      {"multiple", 1, false, true}, {"multiple with no answer", 1, true, false},
      {"number", 2, false, true}, {"number with no answer", 2, true, false},
      {"date", 3, false, true}, {"date with no answer", 3, true, false},
      {"open", 4, false, false}, {"open with no answer", 4, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nuvtest::Prompter().Reset();
    screen.RemoveAll();
    q = nuvtest::MakeSurvey();
    const int ids[] = {I::kSingle, I::kMulti, I::kNumber, I::kDate, I::kOpen};
    CQuestion* question = nullptr;
    q->FindQuestionById(ids[c.field], question);
    question->m_allowDK = c.allowDK;
    Start();
    const int p = m->TrouverCodeQuestion(ids[c.field], 2, -1);
    source.m_codes[p].clear();
    source.m_texts[p].clear();
    if (c.refused) nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez répondre à la question.");
    EXPECT_EQ(duvodi::StoreScreen(*m, source, screen, true, true), !c.refused);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    if (c.refused) {
      EXPECT_EQ(m->m_currentPosition, s) << "the screen is kept";
    } else {
      EXPECT_GT(m->m_currentPosition, d);
      EXPECT_TRUE(m->GetReponse(p).EstTypeReponseLisible());
      const std::vector<std::int32_t> noAnswer{nuv::kCodeNoAnswer};
      EXPECT_EQ(m->GetReponse(p).GetCodes(), c.field <= 1 ? noAnswer : std::vector<std::int32_t>{});
      EXPECT_TRUE(m->GetReponse(p).GetReponse().empty());
    }
  }
}

}  // namespace
