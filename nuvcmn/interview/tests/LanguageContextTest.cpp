// Language contexts of routing passes: scripts compiled once per
// questionnaire, run on each interview.
#include <gtest/gtest.h>

#include "nuvcmn/interview/MasqueLanguageContext.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/script/PrecompiledScript.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

// Holds one questionnaire and the context made from it, which the tests pass on to the contexts of
// single interviews. The questionnaire comes first because the context is built from its pointer.
struct LanguageContextTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  std::unique_ptr<CMasqueLanguageContext> shared = CMasqueLanguageContext::GetQuestionnaireContext(q.get());

  std::unique_ptr<CMasqueSaisie> Interview(const char* number) {
    auto m = std::make_unique<CMasqueSaisie>(q.get());
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(m->Creer(1));
    Err e;
    EXPECT_TRUE(m->StockerReponseNumerique(m->TrouverCodeQuestion(SurveyIds::kNumber, 2, -1), number, false, e));
    return m;
  }
};

TEST_F(LanguageContextTest, InterviewsOfARunShareTheirCompiledScripts) {
  auto a = Interview("10");
  auto b = Interview("32");
  auto ca = CMasqueLanguageContext::GetMasqueContext(*a, shared.get());
  auto cb = CMasqueLanguageContext::GetMasqueContext(*b, shared.get());
  CTokenRunValue va, vb;
  // Both interviews run the same text on their own N: 10 gives 20 and 32 gives 64, although it is
  // compiled once.
  ASSERT_TRUE(ca->Run("$$N$$ * 2", -1, false, 0, va));
  ASSERT_TRUE(cb->Run("$$N$$ * 2", -1, false, 0, vb));
  EXPECT_EQ(va.GetNumber(), 20);
  EXPECT_EQ(vb.GetNumber(), 64);
  EXPECT_EQ(shared->GetCompiledCount(), 1);
  int code = 0, start = 0, length = 0;
  auto s1 = ca->Compile("$$N$$ * 2", -1, false, code, start, length);
  auto s2 = shared->Compile("$$N$$ * 2", -1, false, code, start, length);
  // Equal pointers: the interview's context hands out the very script the shared one holds, not an
  // equal copy.
  EXPECT_EQ(s1.get(), s2.get());
  // The same text as a read-write script is another script.
  EXPECT_TRUE(cb->Compile("$$N$$ * 2", -1, true, code, start, length));
  EXPECT_EQ(shared->GetCompiledCount(), 2);
}

// Both questionnaires come from MakeSurvey and have the same content, yet the context is not
// shared: what counts is the questionnaire object. The script is then compiled in the interview's
// own context, and the foreign count stays 0.
TEST_F(LanguageContextTest, AContextOfAnotherQuestionnaireIsNotShared) {
  auto other = nuvtest::MakeSurvey();
  auto foreign = CMasqueLanguageContext::GetQuestionnaireContext(other.get());
  auto a = Interview("3");
  auto ca = CMasqueLanguageContext::GetMasqueContext(*a, foreign.get());
  CTokenRunValue v;
  ASSERT_TRUE(ca->Run("$$N$$ + 1", -1, false, 0, v));
  EXPECT_EQ(v.GetNumber(), 4);
  EXPECT_EQ(foreign->GetCompiledCount(), 0);
  EXPECT_EQ(ca->GetCompiledCount(), 1);
}

TEST_F(LanguageContextTest, ScriptsWriteAndFailThroughTheContext) {
  auto a = Interview("5");
  auto ca = CMasqueLanguageContext::GetMasqueContext(*a);
  CTokenRunValue v;
  EXPECT_TRUE(ca->Run("Write \"n=\"\nWrite $$N$$", -1, false, 0, v));
  // The two writes are joined with nothing between them.
  EXPECT_EQ(ca->GetWrittenText(), "n=5");
  int code = 0, start = 0, length = 0;
  EXPECT_FALSE(ca->Compile("$$N$$ +", -1, false, code, start, length));
  EXPECT_NE(code, 0);
  // Run returns false both for a text that does not compile and for the division by zero below.
  EXPECT_FALSE(ca->Run("$$N$$ +", -1, false, 0, v));
  EXPECT_FALSE(ca->Run("1 / 0", -1, false, 0, v));
  // A questionnaire context has no interview to run on.
  EXPECT_FALSE(shared->Run("1", -1, false, 0, v));
  EXPECT_EQ(shared->GetInterview(), nullptr);
}

}  // namespace
