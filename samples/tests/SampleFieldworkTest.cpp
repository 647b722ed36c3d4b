// The sample's fieldwork as the build writes it: 500 interviews in a .qes,
// each read back equal to a fresh walk of its seed, under the quota, with
// the routings for non-drinkers and the favourite brand taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace {

// A fresh walk of a seed's respondent, as the fieldwork walks it (without
// the quota: a written interview was not screened out).
void FreshWalk(CMasqueSaisie& e, int seed) {
  CRandomSequence rng = nuvsample::Respondent(seed);
  e.SetVersion(nuvsample::VersionOfSeed(seed));
  ASSERT_TRUE(e.Creer(seed));
  for (int steps = 0; steps < 1000 && e.Avancer(); ++steps) {
    std::string why;
    ASSERT_TRUE(nuvsample::AnswerAtSlot(e, e.m_currentPosition, rng, why)) << why;
  }
}

std::string Shortcut(const CMasqueSaisie& e, int slot) {
  const int index = e.GetReponse(slot).GetQuestionIndex();
  return index < 0 ? std::string("?") : e.GetQuestionnaire()->GetQuestion(index).GetShortcut();
}

class SampleFieldwork : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new nuvtest::CTempFolder;
    s_path = s_folder->File("cafe.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(s_path));
    ASSERT_TRUE(nuvsample::RunFieldwork(s_path, nuvsample::kSampleInterviews, s_result))
        << s_result.error;
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  static nuvtest::CTempFolder* s_folder;
  static std::string s_path;
  static nuvsample::SFieldwork s_result;
};
nuvtest::CTempFolder* SampleFieldwork::s_folder = nullptr;
std::string SampleFieldwork::s_path;
nuvsample::SFieldwork SampleFieldwork::s_result;

TEST_F(SampleFieldwork, EveryStoredInterviewIsAFreshWalkOfItsSeed) {
  EXPECT_EQ(s_result.interviews, nuvsample::kSampleInterviews);
  EXPECT_EQ(s_result.completes + s_result.incompletes, s_result.interviews);
  EXPECT_GT(s_result.incompletes, 0);
  EXPECT_GT(s_result.screenedOut, 0);
  EXPECT_GT(s_result.otherTexts, 0);

  CDBStructure db(s_path);
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(s_path)) << q.GetLastError();
  q.PreparerSaisie();
  ASSERT_TRUE(db.Open(true)) << db.GetLastError();
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  ASSERT_TRUE(db.GetInterviewIds(ids, seeds, agents, completed));
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(nuvsample::kSampleInterviews));
  std::set<std::int32_t> versions, languages, agentSet(agents.begin(), agents.end());
  int compared = 0, loopAnswers = 0;
  CMasqueSaisie stored(&q);
  std::size_t row = 0;
  ASSERT_TRUE(db.ReadMasques(stored, [&](CMasqueSaisie& m) {
    const int seed = seeds[row];
    const bool complete = completed[row] != 0;
    ++row;
    CMasqueSaisie fresh(&q);
    FreshWalk(fresh, seed);
    EXPECT_EQ(complete, !fresh.IsIncomplete()) << "seed " << seed;
    languages.insert(static_cast<std::int32_t>(m.GetLanguage()));
    versions.insert(fresh.GetVersion());
    // The version comes back with the interview, and an entry program that
    // saves it again (walked on over its answers) keeps every answer.
    EXPECT_EQ(m.GetVersion(), nuvsample::VersionOfSeed(seed)) << "seed " << seed;
    CMasqueSaisie again(m);
    again.AvancerReponsesGardees();
    for (int s = 0; s < m.GetNbreReponse(); ++s)
      if (m.GetReponse(s).EstTypeReponseLisible() && !m.GetReponse(s).IsIteration()) {
        EXPECT_TRUE(again.GetReponse(s).EstTypeReponseLisible()) << "seed " << seed << " " << Shortcut(m, s);
        EXPECT_EQ(again.GetReponse(s).GetCodes(), m.GetReponse(s).GetCodes()) << "seed " << seed << " " << Shortcut(m, s);
        EXPECT_EQ(again.GetReponse(s).GetReponse(), m.GetReponse(s).GetReponse()) << "seed " << seed << " " << Shortcut(m, s);
      }
    EXPECT_EQ(m.GetNbreReponse(), fresh.GetNbreReponse());
    for (int s = 0; s < std::min(m.GetNbreReponse(), fresh.GetNbreReponse()); ++s) {
      const CReponse& a = m.GetReponse(s);
      const CReponse& b = fresh.GetReponse(s);
      if (b.IsIteration()) continue;  // iterations follow their loop's answer
      // A table loop chooses nothing; the store keeps the items it went through.
      if (const CQuestion& loop = q.GetQuestion(b.GetQuestionIndex());
          loop.EstBoucle() && loop.GetTypeQuestion() == nuv::kLoopTable)
        continue;
      EXPECT_EQ(a.EstTypeReponseLisible(), b.EstTypeReponseLisible())
          << "seed " << seed << " " << Shortcut(m, s);
      if (!a.EstTypeReponseLisible() || !b.EstTypeReponseLisible()) continue;
      EXPECT_EQ(a.GetCodes(), b.GetCodes()) << "seed " << seed << " " << Shortcut(m, s);
      EXPECT_EQ(a.GetReponse(), b.GetReponse()) << "seed " << seed << " " << Shortcut(m, s);
      loopAnswers += b.GetParent() >= 0 && fresh.GetReponse(b.GetParent()).IsIteration();
    }
    ++compared;
    return !HasFailure();
  }));
  EXPECT_EQ(compared, nuvsample::kSampleInterviews);
  EXPECT_GT(loopAnswers, 1000);
  EXPECT_EQ(versions, (std::set<std::int32_t>{nuvsample::kVersionFull, nuvsample::kVersionShort}));
  EXPECT_EQ(languages, (std::set<std::int32_t>{nuvsample::kFrench, nuvsample::kEnglish}));
  EXPECT_EQ(agentSet.size(), 3u);
}

// Completes stay within their age band's target; the under-18s, and only
// they, end incomplete; non-drinkers are asked nothing about buying coffee
// nor their favourite brand; the favourite is one of the brands drunk.
TEST_F(SampleFieldwork, QuotaAndRoutingsHoldInTheStoredData) {
  CDBStructure db(s_path);
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(s_path)) << q.GetLastError();
  q.PreparerSaisie();
  ASSERT_TRUE(db.Open(true)) << db.GetLastError();
  auto slotOf = [&](const CMasqueSaisie& m, const char* shortcut) {
    return m.TrouverCodeQuestion(
        q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetCodeQuestion(), 1, 0);
  };
  std::map<std::pair<std::int32_t, int>, int> completesPerCell;
  int nonDrinkers = 0, favourites = 0;
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  ASSERT_TRUE(db.GetInterviewIds(ids, seeds, agents, completed));
  std::size_t row = 0;
  CMasqueSaisie m(&q);
  const CQuestion& often = q.GetQuestion(q.FindQuestionByShortcut("FREQ"));
  const std::int32_t never = often.GetModalite(3).GetCode();
  ASSERT_TRUE(db.ReadMasques(m, [&](CMasqueSaisie& e) {
    const bool complete = completed[row++] != 0;
    const double age = std::stod(e.GetReponse(slotOf(e, "AGE")).GetReponse());
    EXPECT_EQ(complete, age >= 18) << "age " << age;
    if (!complete) return true;
    const std::int32_t sex = e.GetReponse(slotOf(e, "SEXE")).GetCodes().at(0);
    ++completesPerCell[{sex, age <= 34 ? 0 : age <= 54 ? 1 : 2}];
    const CReponse& frequency = e.GetReponse(slotOf(e, "FREQ"));
    if (frequency.GetCodes() == std::vector<std::int32_t>{never}) {
      ++nonDrinkers;
      for (const char* skipped : {"MAGASIN", "BUDGET", "DERNIERACHAT", "FIDELITE", "FORME",
                                  "PROMO", "RECO", "BUES", "PREFEREE", "TYPES"})
        EXPECT_FALSE(e.GetReponse(slotOf(e, skipped)).EstTypeReponseLisible()) << skipped;
      EXPECT_TRUE(e.GetReponse(slotOf(e, "MACHINE")).EstTypeReponseLisible());
      return true;
    }
    const CReponse& favourite = e.GetReponse(slotOf(e, "PREFEREE"));
    const std::vector<std::int32_t>& drunk = e.GetReponse(slotOf(e, "BUES")).GetCodes();
    EXPECT_EQ(favourite.GetCodes().size(), 1u);
    for (std::int32_t code : favourite.GetCodes())
      EXPECT_NE(std::find(drunk.begin(), drunk.end(), code), drunk.end()) << "favourite " << code;
    ++favourites;
    return true;
  }));
  EXPECT_GT(nonDrinkers, 20);
  EXPECT_GT(favourites, 200);
  ASSERT_EQ(completesPerCell.size(), 6u);
  int full = 0;
  for (const auto& [cell, count] : completesPerCell) {
    EXPECT_LE(count, nuvsample::kSampleQuotaPerBand);
    full += count == nuvsample::kSampleQuotaPerBand;
  }
  // The oldest band, the widest, fills in both sexes; the contacts it sent
  // away were not written.
  EXPECT_EQ(full, 2);
}

// Each version asks its own questions, as Python's sqlite3 reads the file:
// no short-version interview answers a full-only question or an image
// statement, the routing of the short version leaving those out; the full
// version answers them.
TEST_F(SampleFieldwork, EachVersionAnswersOnlyItsOwnQuestions) {
  const std::string command = "python3 '" + nuvtest::SourceDir() + "samples/tests/fixtures/answered_by_version.py' '" +
                              s_path + "' CLASSEMENT DETARTRAGE DERNIERACHAT IMG1 IMG8 2>&1";
  std::map<std::string, int> answered;  // "<shortcut> <version>"
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char shortcut[64], version[16];
    int count = 0;
    while (std::fscanf(pipe, "%63s %15s %d", shortcut, version, &count) == 3)
      answered[std::string(shortcut) + " " + version] = count;
    EXPECT_EQ(pclose(pipe), 0);
  }
  const std::string full = std::to_string(nuvsample::kVersionFull), short_ = std::to_string(nuvsample::kVersionShort);
  for (const char* question : {"CLASSEMENT", "DETARTRAGE", "DERNIERACHAT", "IMG1", "IMG8"}) {
    SCOPED_TRACE(question);
    ASSERT_TRUE(answered.count(question + (" " + short_)));
    EXPECT_EQ(answered[question + (" " + short_)], 0);
    EXPECT_GT(answered[question + (" " + full)], 20);
  }
}

}  // namespace
