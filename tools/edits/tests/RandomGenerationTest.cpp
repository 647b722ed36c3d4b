// Random interviews of the bundled sample through the engine: each one
// replayed as a fresh walk ends the same, no skipped slot holds an answer,
// a seed gives the same interview again, 0 attempts answer nothing, and
// closed picks are uniform among the candidates links leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Modalite.h"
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

// Runs random interviews of the coffee survey through CMasqueSaisie and checks each from outside,
// by replaying it or by counting its picks. Generate is the way in: it creates the interview,
// seeds the generator and lets it answer. FixedNow stands in for the clock, so that dates depend
// on the seed alone. The masks are built on the survey's raw pointer, so the survey must outlive
// them, and a quota set on one walk must be set on its replay too.
double FixedNow() { return nuvdate::DaysFromCivil(2026, 12, 17) + 0.25; }

bool Generate(CRandomGeneration& generation, CMasqueSaisie& e, std::int32_t seed, int tries,
              bool keepGoing) {
  if (!e.Creer(seed + 1, 0, false)) return false;
  // Seeding for each interview, before the first draw, makes the result independent of the
  // interviews the same generator made earlier.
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
    // An interview that does not end is passed over here; the count after the loop keeps this from
    // hiding a generator that mostly fails.
    if (!Generate(generation, e, seed, 10, false)) continue;
    ++ended;
    ASSERT_EQ(e.GetWalkError(), nullptr) << seed << ": " << e.GetWalkError()->m_message;
    for (int s = 0; s < e.GetNbreReponse(); ++s) {
      const CReponse& r = e.GetReponse(s);
      // Relies on the order of the state constants: each state from kSkipped to kHidden must be
      // one that holds no answer.
      if (r.m_state >= CReponse::kSkipped && r.m_state <= CReponse::kHidden) {
        EXPECT_TRUE(r.m_codes.empty() && r.m_text.empty())
            << seed << ": answer on a skipped slot " << s;
      }
    }
    CMasqueSaisie fresh(survey.get());
    fresh.SetQuota(&quota);
    // Replay returns a text, and an empty one means the two walks agree.
    ASSERT_EQ(Replay(e, fresh), "") << seed;
    for (int s = 0; s < e.GetNbreReponse(); ++s) {
      const CReponse& a = e.GetReponse(s);
      const CReponse& b = fresh.GetReponse(s);
      // States are compared as well as answers, since two empty slots may be empty for different
      // reasons.
      ASSERT_EQ(a.m_state, b.m_state) << seed << " slot " << s;
      ASSERT_EQ(a.m_codes, b.m_codes) << seed << " slot " << s;
      ASSERT_EQ(a.m_text, b.m_text) << seed << " slot " << s;
    }
  }
  EXPECT_GT(ended, 250);
}

TEST(RandomGeneration, ASeedGivesTheSameInterview) {
  const auto survey = nuvsample::MakeCoffeeSurvey();
  // Two generators, so that a match cannot come from something kept inside a single one.
  CRandomGeneration first(FixedNow), second(FixedNow);
  for (std::int32_t seed : {1, 1234, 99999}) {
    CMasqueSaisie a(survey.get()), b(survey.get());
    // The outcome is compared, not required to be true: a seed whose interview fails must fail in
    // both.
    EXPECT_EQ(Generate(first, a, seed, 10, true), Generate(second, b, seed, 10, true));
    for (int s = 0; s < a.GetNbreReponse(); ++s)
      ASSERT_EQ(a.GetReponse(s), b.GetReponse(s)) << seed << " " << s;
  }
}

TEST(RandomGeneration, NoAttemptsAnswerNothing) {
  const auto survey = nuvsample::MakeCoffeeSurvey();
  CRandomGeneration generation(FixedNow);
  CMasqueSaisie e(survey.get());
  // With 0 attempts the walk still counts as a success; it simply stores nothing.
  ASSERT_TRUE(Generate(generation, e, 7, 0, false));
  for (int s = 0; s < e.GetNbreReponse(); ++s) {
    EXPECT_TRUE(e.GetReponse(s).m_codes.empty()) << s;
    EXPECT_TRUE(e.GetReponse(s).m_text.empty()) << s;
  }
}

// Without a quota, the picks of every single closed question are uniform
// among the candidates its links leave at that point of the walk: a
// chi-square test per question against those expected shares.
TEST(RandomGeneration, ClosedPicksAreUniformAmongTheCandidatesLinksLeave) {
  const auto survey = nuvsample::MakeCoffeeSurvey();
  CRandomGeneration generation(FixedNow);
  // Both maps go by question index, then response code: the summed shares and the actual picks.
  std::map<int, std::map<std::int32_t, double>> expected;
  std::map<int, std::map<std::int32_t, int>> observed;
  for (std::int32_t seed = 1; seed <= 3000; ++seed) {
    CMasqueSaisie e(survey.get());
    if (!Generate(generation, e, seed, 10, false)) continue;
    // The same walk again, asking the engine at each slot what its links leave.
    CMasqueSaisie walk(survey.get());
    // Starts from the first walk's own seed, so whatever the engine derives from it comes out the
    // same.
    ASSERT_TRUE(walk.Creer(e.GetSeed(), 0, false));
    // The step limit keeps a walk that never ends from hanging the test.
    for (int steps = 0; steps < 10000 && walk.Avancer(); ++steps) {
      const int s = walk.m_currentPosition;
      const CReponse& answer = e.GetReponse(s);
      CQuestion& q = *survey->GetAdrQuestion(answer.GetQuestionIndex());
      // Multiple questions are left out because a code's share there is not one over the number of
      // candidates; an empty answer has no pick to count.
      if (q.EstQuestion() && q.EstAModalite() && !q.m_multiple && answer.m_codes.size() == 1) {
        std::vector<CModalite*> responses;
        q.GetAdrModalities(responses, true);
        std::vector<std::int32_t> codes;
        for (const CModalite* r : responses) codes.push_back(r->GetCode());
        // "Other, specify" is not among the listed responses, so its code is added by hand, before
        // the links are asked, to get a flag of its own.
        if (q.EstSemiOuverte()) codes.push_back(nuv::kCodeOtherSpecify);
        // The flags run parallel to codes, and a code past their end counts as not excluded. This
        // has to come before the slot's answer is stored.
        const std::vector<std::uint8_t> excluded = walk.IntegrerLiaison(s, codes);
        std::vector<std::int32_t> left;
        for (std::size_t k = 0; k < codes.size(); ++k)
          if (k >= excluded.size() || !excluded[k]) left.push_back(codes[k]);
        const int index = answer.GetQuestionIndex();
        // The candidates left can differ between interviews, so shares are added up one by one:
        // four left, then two, gives a code present both times 0.25 + 0.5 = 0.75.
        for (const std::int32_t c : left)
          expected[index][c] += 1.0 / static_cast<double>(left.size());
        observed[index][answer.m_codes.front()]++;
        // The loop over shares below would not see a pick that has no share, so it must be caught
        // here.
        ASSERT_NE(std::find(left.begin(), left.end(), answer.m_codes.front()), left.end())
            << q.GetShortcut() << " took a response its links exclude";
      }
      // Storing the generated answer in the second walk sends it down the same route and lets
      // later links see the same answers, which is what makes slot s mean the same in both.
      CMasqueSaisie::ErrorPtr error;
      if (q.EstAModalite())
        walk.StockerReponseModalite(s, true, answer.m_codes, error);
      else if (q.EstDate())
        walk.StockerReponseDate(s, answer.m_text, true, error);
      else if (q.EstOuverte())
        walk.StockerReponseOuverte(s, answer.m_text, true, error);
      else if (q.EstNumerique() || q.EstBoucle())
        walk.StockerReponseNumerique(s, answer.m_text, true, error);
    }
  }
  ASSERT_GT(expected.size(), 10u);
  for (const auto& [index, shares] : expected) {
    double chi = 0;
    int cells = 0;
    for (const auto& [code, e] : shares) {
      const auto seen = observed[index].find(code);
      // A candidate never picked counts as 0 and adds its whole expected value to the sum.
      const double o = seen == observed[index].end() ? 0 : seen->second;
      chi += (o - e) * (o - e) / e;
      ++cells;
    }
    // A single response leaves no degree of freedom, and the formula below would divide by zero.
    if (cells < 2) continue;
    // The upper 0.0001 point of chi-square (Wilson-Hilferty), for some thirty questions.
    const double df = cells - 1, z = 3.72;
    // Five responses give df = 4 and a bound of about 24.2. A level this strict keeps thirty tests
    // together at about 0.3 percent of chance failures.
    const double bound = df * std::pow(1 - 2 / (9 * df) + z * std::sqrt(2 / (9 * df)), 3);
    EXPECT_LT(chi, bound) << survey->GetQuestion(index).GetShortcut() << " over " << cells
                          << " responses";
  }
}
