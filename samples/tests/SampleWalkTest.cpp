// Seeded random interviews through the sample survey under its quota: every
// walk ends at the thank-you question, every answer the oracle types is
// accepted, and no routing fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Quota.h"
#include "platform/random/RandomSequence.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace {


// Number of interviews to run. Text that atoi cannot read gives 0, and the floor of 1 keeps the
// loop from being empty: "250" gives 250, while "abc", "0" and "-5" give 1.
int Seeds() {
  const char* env = std::getenv("NUV_SEEDS");
  return env ? std::max(1, std::atoi(env)) : 1000;
}

// Collects what the engine reports as failed routing scripts.
class CErrorLog : public IMasqueDebugWindow {
 public:
  // Keeps three kinds of message and ignores the others, so ordinary debug traffic does not fail a
  // walk.
  long PostDebugMessage(int message, long, const std::string& text) override {
    if (message == kInfiniteRecursion || message == kUnknownShortcutInScript ||
        message == kScriptRunTimeError)
      m_errors.push_back(std::to_string(message) + " " + text);
    return 0;
  }
  long PostScriptError(const SScriptError& error) override {
    m_errors.push_back("script error " + std::to_string(error.code) + " in: " + error.script);
    return 0;
  }
  std::vector<std::string> m_errors;
};

using nuvsample::Respondent;

bool Answer(CMasqueSaisie& e, int slot, CRandomSequence& rng, std::string& why) {
  return nuvsample::AnswerAtSlot(e, slot, rng, why);
}

// The survey and quota are shared by all the seeds, while the random sequence, log and engine are
// new for each. No interview is added to the quota here, unlike in the next test.
TEST(SampleWalk, EverySeededInterviewEndsWithoutARoutingError) {
  const auto survey = nuvsample::MakeCoffeeSurvey();
  CQuota quota;
  nuvsample::AddAgeSexQuota(quota, *survey);
  const int thanks = survey->FindQuestionByShortcut("MERCI");
  const int inBrandLoop = survey->FindQuestionByShortcut("SATIS");
  const int brandsDrunk = survey->FindQuestionByShortcut("BUES");
  // A shortcut that was not found would match no answer, leaving drunk and rated both 0 and their
  // comparison passing without testing anything.
  ASSERT_GE(thanks, 0);
  ASSERT_GE(brandsDrunk, 0);
  ASSERT_GE(inBrandLoop, 0);
  int brandAnswers = 0, shortWalks = 0;
  const int seeds = Seeds();
  for (int seed = 1; seed <= seeds; ++seed) {
    CRandomSequence rng = Respondent(seed);
    // Declared before the engine that receives its address, so it is destroyed after it.
    CErrorLog log;
    CMasqueSaisie e(survey.get());
    e.SetDebugWindow(&log);
    e.SetQuota(&quota);
    e.SetVersion(nuvsample::VersionOfSeed(seed));
    ASSERT_TRUE(e.Creer(seed)) << "seed " << seed << ": " << e.GetLastError();
    // Limit for a walk that circles: 60 answer slots allow 130 steps.
    const int bound = 2 * e.GetNbreReponse() + 10;
    int steps = 0, last = -1, drunk = 0, rated = 0;
    // The bound is tested first, so a walk that reaches it stops with steps equal to bound and
    // fails the assertion below. Avancer returning false may also mean an error, hence the checks
    // after the loop.
    while (steps < bound && e.Avancer()) {
      last = e.m_currentPosition;
      const int index = e.GetReponse(last).GetQuestionIndex();
      std::string why;
      ASSERT_TRUE(Answer(e, last, rng, why))
          << "seed " << seed << ": " << survey->GetQuestion(index).GetShortcut()
          << " refused: " << why;
      // Three codes chosen at BUES mean that three SATIS answers are expected by the end of the
      // walk.
      if (index == brandsDrunk) drunk = static_cast<int>(e.GetReponse(last).GetCodes().size());
      rated += index == inBrandLoop;
      ++steps;
    }
    ASSERT_LT(steps, bound) << "seed " << seed << ": the walk does not end";
    // The streamed message is evaluated only on failure, so the null pointer of a good walk is not
    // dereferenced. The same holds for front() on the empty log below.
    ASSERT_EQ(e.GetWalkError(), nullptr) << "seed " << seed << ": " << e.GetWalkError()->m_message;
    ASSERT_TRUE(log.m_errors.empty()) << "seed " << seed << ": " << log.m_errors.front();
    ASSERT_GE(last, 0) << "seed " << seed;
    EXPECT_EQ(e.GetReponse(last).GetQuestionIndex(), thanks)
        << "seed " << seed << ": ended at "
        << survey->GetQuestion(e.GetReponse(last).GetQuestionIndex()).GetShortcut();
    // The brand loop asks about each brand drunk, and about no other.
    EXPECT_EQ(rated, drunk) << "seed " << seed;
    brandAnswers += rated;
    shortWalks += steps < 20;
  }
  // The routings and the brand loop were really taken.
  if (seeds >= 100) {
    // Checked over at least 100 seeds, since a few random walks may miss these paths. It asks for
    // more than one brand answer per interview on average.
    EXPECT_GT(brandAnswers, seeds);
    EXPECT_GT(shortWalks, 0);
  }
}

// A fieldwork under a tight quota: interviews in a full cell are screened out
// at a quota question, under-18s end incomplete, and every band ends with
// exactly its target of completes.
TEST(SampleWalk, TheQuotaClosesFullAgeBands) {
  const auto survey = nuvsample::MakeCoffeeSurvey();
  CQuota quota;
  constexpr int kPerBand = 5;
  const std::vector<int> bands = nuvsample::AddAgeSexQuota(quota, *survey, kPerBand);
  ASSERT_EQ(bands.size(), 6u);
  const int age = survey->FindQuestionByShortcut("AGE"),
            sex = survey->FindQuestionByShortcut("SEXE");
  int screenedOut = 0;
  for (int seed = 1; seed <= 300; ++seed) {
    CRandomSequence rng = Respondent(seed);
    CMasqueSaisie e(survey.get());
    e.SetQuota(&quota);
    ASSERT_TRUE(e.Creer(seed));
    int steps = 0, last = -1;
    while (steps++ < 500 && e.Avancer()) {
      last = e.m_currentPosition;
      std::string why;
      ASSERT_TRUE(Answer(e, last, rng, why)) << "seed " << seed << ": " << why;
    }
    ASSERT_GE(last, 0);
    // A screened-out interview is added to neither quota count. Its last answer shows where it was
    // stopped.
    if (e.IsScreenedOut()) {
      ++screenedOut;
      const int at = e.GetReponse(last).GetQuestionIndex();
      EXPECT_TRUE(at == age || at == sex) << "seed " << seed;
      continue;
    }
    CQuotaCategory category;
    if (e.IsIncomplete()) {
      // The result is ignored for an incomplete interview, whereas a complete one must find its
      // category or the test stops.
      quota.GetCategoryForInterview(e, category, true);
      quota.AddIncompleteInterview(category);
      continue;
    }
    ASSERT_TRUE(quota.GetCategoryForInterview(e, category, false)) << "seed " << seed;
    // Later engines use this same quota, so completes recorded here are what close the cells for
    // the following seeds.
    quota.AddCompleteInterview(category);
  }
  EXPECT_GT(screenedOut, 0);
  EXPECT_TRUE(quota.IsReached());
  for (int cell : bands) {
    // A higher count would mean that a full cell let an interview through, a lower one that 300
    // seeds did not fill it.
    EXPECT_EQ(quota.GetResponse(cell)->m_counts.m_completed, kPerBand) << "cell " << cell;
    EXPECT_TRUE(quota.IsFull(cell));
  }
}

}  // namespace
