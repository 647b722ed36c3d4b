// Random interviews of the bundled sample through the engine: each one
// replayed as a fresh walk ends the same, no skipped slot holds an answer,
// a seed gives the same interview again, and 0 attempts answer nothing.
#include <gtest/gtest.h>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Quota.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"
#include "tools/edits/RandomGeneration.h"
#include "tools/edits/tests/FreshWalk.h"

using namespace nuvratools;
using edits_test::Replay;

namespace {

double FixedNow() { return nuvdate::DaysFromCivil(2026, 12, 17) + 0.25; }

bool Generate(CRandomGeneration& generation, CMasqueSaisie& e, std::int32_t seed, int tries,
              bool keepGoing) {
  if (!e.Creer(seed + 1, 0, false)) return false;
  generation.SeedInterview(static_cast<std::uint32_t>(seed));
  return generation.AnswerInterview(e, tries, keepGoing);
}

}  // namespace

TEST(RandomGeneration, EveryInterviewIsAFreshWalk) {
  const auto survey = nuvsample::MakeCoffeeSurvey();
  CQuota quota;
  nuvsample::AddAgeSexQuota(quota, *survey);
  CRandomGeneration generation(FixedNow);
  int ended = 0;
  for (std::int32_t seed = 1000; seed < 1300; ++seed) {
    CMasqueSaisie e(survey.get());
    e.SetQuota(&quota);
    if (!Generate(generation, e, seed, 10, false)) continue;
    ++ended;
    ASSERT_EQ(e.GetWalkError(), nullptr) << seed << ": " << e.GetWalkError()->m_message;
    for (int s = 0; s < e.GetNbreReponse(); ++s) {
      const CReponse& r = e.GetReponse(s);
      if (r.m_state >= CReponse::kSkipped && r.m_state <= CReponse::kHidden) {
        EXPECT_TRUE(r.m_codes.empty() && r.m_text.empty())
            << seed << ": answer on a skipped slot " << s;
      }
    }
    CMasqueSaisie fresh(survey.get());
    fresh.SetQuota(&quota);
    ASSERT_EQ(Replay(e, fresh), "") << seed;
    for (int s = 0; s < e.GetNbreReponse(); ++s) {
      const CReponse& a = e.GetReponse(s);
      const CReponse& b = fresh.GetReponse(s);
      ASSERT_EQ(a.m_state, b.m_state) << seed << " slot " << s;
      ASSERT_EQ(a.m_codes, b.m_codes) << seed << " slot " << s;
      ASSERT_EQ(a.m_text, b.m_text) << seed << " slot " << s;
    }
  }
  EXPECT_GT(ended, 250);
}

TEST(RandomGeneration, ASeedGivesTheSameInterview) {
  const auto survey = nuvsample::MakeCoffeeSurvey();
  CRandomGeneration first(FixedNow), second(FixedNow);
  for (std::int32_t seed : {1, 1234, 99999}) {
    CMasqueSaisie a(survey.get()), b(survey.get());
    EXPECT_EQ(Generate(first, a, seed, 10, true), Generate(second, b, seed, 10, true));
    for (int s = 0; s < a.GetNbreReponse(); ++s)
      ASSERT_EQ(a.GetReponse(s), b.GetReponse(s)) << seed << " " << s;
  }
}

TEST(RandomGeneration, NoAttemptsAnswerNothing) {
  const auto survey = nuvsample::MakeCoffeeSurvey();
  CRandomGeneration generation(FixedNow);
  CMasqueSaisie e(survey.get());
  ASSERT_TRUE(Generate(generation, e, 7, 0, false));
  for (int s = 0; s < e.GetNbreReponse(); ++s) {
    EXPECT_TRUE(e.GetReponse(s).m_codes.empty()) << s;
    EXPECT_TRUE(e.GetReponse(s).m_text.empty()) << s;
  }
}
