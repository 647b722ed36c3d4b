// Duplicate interviews by a key question: which copy of a group survives,
// case by case, and a run stopped part-way changing nothing.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "InvertedFixture.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

using namespace nuvratools;

namespace {

// One interview of a case: its key (the open question O), completed or
// stopped at the question at `stop`, and its total duration.
struct SKeyedCopy {
  const char* key;
  bool completed;
  int stop;
  int duration;
};

constexpr int kAtD = 4, kAtA = 13;  // closed/date questions after O

class CStopDuplicatesAfter : public IProgress {
 public:
  explicit CStopDuplicatesAfter(int steps) : m_left(steps) {}
  void SetText(const std::string&) override {}
  void SetRange(int, int) override {}
  void SetPos(int) override { --m_left; }
  bool IsCancelRequested() const override { return m_left <= 0; }

 private:
  int m_left;
};

struct SCopySurvey {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
};

// The copies written in order with seeds 1, 2, ...
SCopySurvey WriteCopies(const std::string& path, const std::vector<SKeyedCopy>& copies) {
  SCopySurvey s;
  s.path = path;
  auto built = invtest::MakeLoopSurvey();
  {
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
  }
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(path));
  s.q->PreparerSaisie();
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  std::mt19937 rng(11);
  const int open = s.q->FindQuestionByShortcut("O");
  for (std::size_t c = 0; c < copies.size(); ++c) {
    const std::int32_t seed = static_cast<std::int32_t>(c) + 1;
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, seed);
    for (int i = 0; i < m.GetNbreReponse(); ++i) {
      CReponse& r = *m.GetAdrReponse(i);
      r.SetDuration(i == 0 ? copies[c].duration : 0);
      const bool reached = copies[c].completed || r.GetQuestionIndex() < copies[c].stop;
      r.SetState(reached ? CReponse::kAnswered : CReponse::kNotReached);
      if (r.GetQuestionIndex() == open) r.SetReponse(copies[c].key);
    }
    std::int32_t id = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, seed, 1, copies[c].completed, false))
        << db.GetLastError();
  }
  return s;
}

std::vector<std::int32_t> SeedsKept(const SCopySurvey& s) {
  CDBStructure db(s.path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed));
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

}  // namespace

TEST(Duplicates, TheBestCopyOfEachGroupSurvives) {
  const struct {
    const char* what;
    std::vector<SKeyedCopy> copies;
    std::vector<std::int32_t> left;  // seeds
  } cases[] = {
      {"the completed copy among incomplete ones",
       {{"k", false, kAtD, 50}, {"k", true, 0, 10}, {"k", false, kAtA, 90}, {"u", true, 0, 1}},
       {2, 4}},
      {"equal durations keep the earlier",
       {{"k", true, 0, 10}, {"k", true, 0, 10}, {"u", true, 0, 1}},
       {1, 3}},
      {"the longer completed copy", {{"k", true, 0, 10}, {"k", true, 0, 11}}, {2}},
      {"the furthest incomplete copy, ties to the earlier",
       {{"k", false, kAtD, 1}, {"k", false, kAtA, 1}, {"k", false, kAtA, 1}, {"k", false, kAtD, 1}},
       {2}},
      {"an incomplete copy never beats a completed one",
       {{"k", true, 0, 1}, {"k", false, kAtA, 99}},
       {1}},
      {"unanswered keys are one group",
       {{"", true, 0, 5}, {"", true, 0, 7}, {"k", true, 0, 1}},
       {2, 3}},
      {"no duplicates", {{"a", true, 0, 5}, {"b", false, kAtD, 7}}, {1, 2}},
  };
  for (const auto& c : cases) {
    nuvtest::CTempFolder dir;
    SCopySurvey s = WriteCopies(dir.File("s.qes"), c.copies);
    CToolsData data(s.q.get(), s.path, 0);
    CMergeSurvey engine;
    std::string summary;
    ASSERT_TRUE(engine.DeleteDuplicatesByQuestion(data, s.q->FindQuestionByShortcut("O"), summary))
        << c.what << ": " << engine.GetLastError();
    EXPECT_EQ(SeedsKept(s), c.left) << c.what;
    const int n = static_cast<int>(c.copies.size()), after = static_cast<int>(c.left.size());
    EXPECT_EQ(summary, "Nombre d'interviews avant: " + std::to_string(n) +
                           "\nNombre d'interviews consolidés: " + std::to_string(n - after) +
                           "\nNombre d'interviews après:" + std::to_string(after) + "\n")
        << c.what;
  }
}

// Stopped after the first group's deletions: the survey keeps every copy.
TEST(Duplicates, ARunStoppedPartWayDeletesNothing) {
  nuvtest::CTempFolder dir;
  SCopySurvey s =
      WriteCopies(dir.File("s.qes"),
                  {{"a", true, 0, 1}, {"a", true, 0, 2}, {"b", true, 0, 1}, {"b", true, 0, 2}});
  CToolsData data(s.q.get(), s.path, 0);
  CMergeSurvey engine;
  CStopDuplicatesAfter stop(2);
  engine.SetProgress(&stop);
  std::string summary;
  EXPECT_FALSE(engine.DeleteDuplicatesByQuestion(data, s.q->FindQuestionByShortcut("O"), summary));
  EXPECT_EQ(SeedsKept(s), (std::vector<std::int32_t>{1, 2, 3, 4}));
  engine.SetProgress(nullptr);
  ASSERT_TRUE(engine.DeleteDuplicatesByQuestion(data, s.q->FindQuestionByShortcut("O"), summary));
  EXPECT_EQ(SeedsKept(s), (std::vector<std::int32_t>{2, 4}));
}
