// The engine calls data entry, fast entry and the tools make.
#include <climits>
#include <gtest/gtest.h>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;
using M = CMasqueSaisie;

namespace {

struct EntryCalls : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CMasqueSaisie m{q.get()};
  void SetUp() override { ASSERT_TRUE(m.Creer(42)); }
  int Slot(int id) { return m.TrouverCodeQuestion(id, 2, -1); }
  int Index(int id) { return m.GetReponse(Slot(id)).GetQuestionIndex(); }
  std::vector<std::int32_t> Codes(int id) {
    std::vector<std::int32_t> out;
    const CQuestion& question = q->GetQuestion(Index(id));
    for (int k = 0; k < question.GetNbreModalite(); ++k) out.push_back(question.GetModalite(k).GetCode());
    return out;
  }
};

TEST_F(EntryCalls, SemiOpenTextsAddedByTheInterview) {
  const int s = Index(SurveyIds::kSingle);
  m.SetLanguage(1033);
  std::int32_t a = m.AddSemiOpen(s, "autre chose");
  std::int32_t b = m.AddSemiOpen(s, "encore");
  m.AddSemiOpen(Index(SurveyIds::kMulti), "ailleurs");
  ObArray<CSemiOpen> list;
  m.GetQuestionSemiOpens(s, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(-list[0]->GetId(), a);
  EXPECT_EQ(-list[1]->GetId(), b);
  EXPECT_EQ(list[1]->GetShortCaption(), "encore");
  EXPECT_EQ(list[0]->m_language, 1033u);
  CObjet::DetruireTableau(list);
  EXPECT_TRUE(list.empty());

  // A new interview on the same questionnaire has added none yet.
  ASSERT_TRUE(m.Creer(43));
  m.GetQuestionSemiOpens(s, list);
  EXPECT_TRUE(list.empty());
  m.GetQuestionSemiOpens(-1, list);
  m.GetQuestionSemiOpens(10000, list);
  EXPECT_TRUE(list.empty());
}

TEST_F(EntryCalls, ReplaceSemiOpenAnswerTakesTheFirstCodeBelowMinusTwo) {
  struct Case {
    std::vector<std::int32_t> before;
    bool replaced;
    std::vector<std::int32_t> after;
  };
  const Case cases[] = {
      {{-3}, true, {-12}},
      {{1, -3, -15}, true, {1, -12, -15}},
      {{-15, -3}, true, {-12, -3}},
      {{1, 2, -1, -2}, false, {1, 2, -1, -2}},
      {{}, false, {}},
  };
  const int slot = Slot(SurveyIds::kMulti);
  for (const Case& c : cases) {
    m.GetAdrReponse(slot)->SetReponseAModalite(c.before);
    EXPECT_EQ(m.ReplaceSemiOpenAnswer(slot, -12), c.replaced);
    EXPECT_EQ(m.GetReponse(slot).GetCodes(), c.after);
  }
  EXPECT_FALSE(m.ReplaceSemiOpenAnswer(-1, -12));
  EXPECT_FALSE(m.ReplaceSemiOpenAnswer(m.GetNbreReponse(), -12));

  // The replaced code is the one going back gives.
  Err e;
  const int s = Slot(SurveyIds::kSingle);
  ASSERT_TRUE(m.StockerReponseModalite(s, false, {-3}, e));
  std::int32_t so = m.AddSemiOpen(Index(SurveyIds::kSingle), "autre");
  ASSERT_TRUE(m.ReplaceSemiOpenAnswer(s, so));
  m.ReculerUpTo(s);
  EXPECT_EQ(m.GetReponse(s).GetCodes(), std::vector<std::int32_t>{so});
}

TEST_F(EntryCalls, OtherAnswersAreStoredWithoutValue) {
  const int chapter = Slot(SurveyIds::kChapter);
  m.StockerAutreReponse(chapter, true);
  EXPECT_EQ(m.GetReponse(chapter).GetState(), CReponse::kAnswered);
  m.StockerAutreReponse(chapter, false);
  EXPECT_EQ(m.GetReponse(chapter).GetState(), CReponse::kStored);
  EXPECT_TRUE(m.IsModified());
  const int open = Slot(SurveyIds::kOpen);
  m.GetAdrReponse(open)->SetState(CReponse::kSkipped);
  m.StockerAutreReponse(open, true);  // a skipped slot stays skipped
  EXPECT_EQ(m.GetReponse(open).GetState(), CReponse::kSkipped);
  m.StockerAutreReponse(-1, true);
  m.StockerAutreReponse(m.GetNbreReponse(), true);
}

TEST_F(EntryCalls, KeyStrokesCountedPerInterview) {
  for (int i = 0; i < 3; ++i) {
    ++m.m_keyStrokes;
    m.m_keyInSession.AddKeyStrokeCount(1);
  }
  EXPECT_EQ(m.m_keyStrokes, 3);
  EXPECT_EQ(m.m_keyInSession.GetKeyStrokeCount(), 3);
  m.m_keyInSession.AddKeyStrokeCount(-5);
  m.m_keyInSession.AddKeyStrokeCount(INT_MAX);  // saturates instead of wrapping
  EXPECT_EQ(m.m_keyInSession.GetKeyStrokeCount(), 3);
  CMasqueSaisie copy(m);
  EXPECT_EQ(copy.m_keyInSession.GetKeyStrokeCount(), 3);
  ASSERT_TRUE(m.Creer(7));
  EXPECT_EQ(m.m_keyStrokes, 0);
  EXPECT_EQ(m.m_keyInSession.GetKeyStrokeCount(), 0);
}

TEST_F(EntryCalls, CaptionModesQuoteSqlAndMakeSafeNames) {
  Err e;
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Codes(SurveyIds::kSingle)[1]}, e));
  ASSERT_TRUE(m.StockerReponseNumerique(Slot(SurveyIds::kNumber), "12", true, e));
  ASSERT_TRUE(m.StockerReponseOuverte(Slot(SurveyIds::kOpen), "../O'Brien/x:y*?", true, e));
  CPropertyList props("id=17;");
  struct Case {
    std::string caption;
    int mode;
    std::string expected;
  };
  const Case cases[] = {
      {"o = ??O?? and n = $$N$$", M::kCaptionText, "o = ../O'Brien/x:y*? and n = 12"},
      {"UPDATE t SET o = ??O?? WHERE n = $$N$$ AND s = ??S??", M::kCaptionSqlLiteral,
       "UPDATE t SET o = '../O''Brien/x:y*?' WHERE n = 12 AND s = 'S r2'"},
      {"x = ??D?? OR y = ??ZZ??", M::kCaptionSqlLiteral, "x = NULL OR y = NULL"},
      {"k = ??id??", M::kCaptionSqlLiteral, "k = '17'"},
      {"k = ??id??", M::kCaptionText, "k = 17"},
      {"f_??O??_$$N$$", M::kCaptionSafeName, "f____O'Brien_x_y___12"},
      {"??S??", M::kCaptionSafeName, "S r2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m.TraduireLibelle(c.caption, Slot(SurveyIds::kAfter), c.mode, -1, &props, nullptr), c.expected)
        << c.caption << " mode " << c.mode;
  // Without a property list or a position, as the tools call it.
  EXPECT_EQ(m.TraduireLibelle("$$N$$", -1, 0, -1, nullptr, nullptr), "12");
  EXPECT_EQ(m.TraduireLibelle("$$N$$", Slot(SurveyIds::kAfter)), "12");
}

}  // namespace
