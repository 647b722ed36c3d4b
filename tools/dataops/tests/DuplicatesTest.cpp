// Duplicate interviews by a key question: which copy of a group survives,
// case by case, what a consolidation merges into the first copy, and a run
// stopped part-way or by an unreadable copy changing nothing.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "InvertedFixture.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Database.h"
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
      {"unanswered keys never pair",
       {{"", true, 0, 5}, {"", true, 0, 7}, {"k", true, 0, 1}, {"", false, kAtD, 9}},
       {1, 2, 3, 4}},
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

namespace {

// One slot's answer as a comparable text: state, codes and text.
std::string SlotOf(const CMasqueSaisie& m, const CQuestionnaire& q, const char* shortcut) {
  const int slot = m.TrouverCodeQuestion(
      q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetCodeQuestion(), 2, 0);
  if (slot < 0) return "none";
  const CReponse& r = m.GetReponse(slot);
  if (!r.EstTypeReponseLisible()) return "-";
  std::string text = r.GetReponse();
  for (const std::int32_t code : r.GetCodes()) text += "#" + std::to_string(code);
  return text;
}

// The stored interview of `seed`, read over the survey's questionnaire.
bool ReadSeed(const SCopySurvey& s, std::int32_t seed, CMasqueSaisie& m, bool& completed) {
  CDBStructure db(s.path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  if (!db.Open(true) || !db.GetInterviewIds(ids, seeds, agents, done)) return false;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (seeds[i] == seed) {
      completed = done[i] != 0;
      return db.ReadMasque(m, ids[i], false);
    }
  return false;
}

// The numeric N and the closed S of each copy: a value, or unreached ("").
struct SAnswers {
  const char* n;
  std::int32_t s;  // 0: unreached
};

void SetAnswers(const SCopySurvey& s, const std::vector<SAnswers>& answers) {
  CDBStructure db(s.path);
  ASSERT_TRUE(db.Open(false));
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  ASSERT_TRUE(db.GetInterviewIds(ids, seeds, agents, done));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const SAnswers& a = answers[static_cast<std::size_t>(seeds[i] - 1)];
    CMasqueSaisie m(s.q.get());
    ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      CReponse& r = *m.GetAdrReponse(k);
      if (r.IsIteration() || r.GetQuestionIndex() < 0) continue;
      const std::string& name = s.q->GetQuestion(r.GetQuestionIndex()).GetShortcut();
      if (name == "N") {
        r.Clear();
        if (*a.n) {
          r.SetState(CReponse::kAnswered);
          r.SetReponse(a.n);
        }
      } else if (name == "S") {
        r.Clear();
        if (a.s) {
          r.SetState(CReponse::kAnswered);
          r.SetReponseAModalite(a.s);
        }
      }
    }
    std::int32_t id = ids[i];
    ASSERT_TRUE(db.WriteMasque(*s.q, m, id, seeds[i], agents[i], done[i] != 0, true))
        << db.GetLastError();
  }
}

// The loop counter C of the interview `id` set beyond its bound, so that
// the interview no longer reads.
void Damage(const SCopySurvey& s, std::int32_t id) {
  const CQuestion& c = s.q->GetQuestion(s.q->FindQuestionByShortcut("C"));
  platform::jet::Database db = platform::jet::Database::Open(s.path);
  const std::string table =
      platform::jet::Bracket(CDBStructureVirtual::GetQESResponseTableName(c.m_responseTable));
  ASSERT_GE(db.Execute("UPDATE " + table + " SET " +
                       platform::jet::Bracket(
                           CDBStructureVirtual::GetQESFieldName(c.GetCodeQuestion(), 1)) +
                       "=99 WHERE Cle1=" + std::to_string(id)),
            1);
  db.Close();
}

}  // namespace

// The first copy of each key takes the later copies' answers where its own
// slot is unreached or empty, keeps its own answers, is written back
// completed when any copy was, and the other copies go.
TEST(Duplicates, ConsolidationMergesIntoTheFirstCopy) {
  nuvtest::CTempFolder dir;
  SCopySurvey s = WriteCopies(dir.File("s.qes"), {{"k", false, kAtD, 1},
                                                  {"k", true, 0, 1},
                                                  {"u", false, kAtD, 1},
                                                  {"k", false, kAtD, 1},
                                                  {"", false, kAtD, 1},
                                                  {"", false, kAtD, 1}});
  SetAnswers(s, {{"", 2}, {"7", 1}, {"5", 0}, {"8", 3}, {"", 0}, {"9", 2}});
  CToolsData data(s.q.get(), s.path, 0);
  CMergeSurvey engine;
  std::string summary;
  ASSERT_TRUE(engine.ConsolidateInterviews(data, s.q->FindQuestionByShortcut("O"), summary))
      << engine.GetLastError();
  EXPECT_EQ(summary,
            "Nombre d'interviews avant: 6\nNombre d'interviews consolidés: 2\nNombre d'interviews "
            "après:4\n");
  EXPECT_EQ(SeedsKept(s), (std::vector<std::int32_t>{1, 3, 5, 6}));
  const struct {
    std::int32_t seed;
    const char* n;
    const char* closed;
    bool completed;
  } expected[] = {
      {1, "7", "#2", true},  // N from the second copy, its own S kept
      {3, "5", "-", false},
      {5, "-", "-", false},  // unanswered keys merge with nothing
      {6, "9", "#2", false},
  };
  for (const auto& e : expected) {
    CMasqueSaisie m(s.q.get());
    bool completed = false;
    ASSERT_TRUE(ReadSeed(s, e.seed, m, completed)) << e.seed;
    EXPECT_EQ(SlotOf(m, *s.q, "N"), e.n) << e.seed;
    EXPECT_EQ(SlotOf(m, *s.q, "S"), e.closed) << e.seed;
    EXPECT_EQ(completed, e.completed) << e.seed;
  }
}

// A copy that cannot be read stops the removal and the consolidation,
// naming the interview, and the survey keeps every copy as it was.
TEST(Duplicates, AnUnreadableCopyStopsWithTheSurveyWhole) {
  for (const bool consolidate : {false, true}) {
    nuvtest::CTempFolder dir;
    SCopySurvey s = WriteCopies(dir.File("s.qes"), {{"a", true, 0, 1},
                                                    {"a", true, 0, 2},
                                                    {"b", true, 0, 1},
                                                    {"b", true, 0, 2},
                                                    {"b", true, 0, 3}});
    CMasqueSaisie before(s.q.get());
    bool completed = false;
    ASSERT_TRUE(ReadSeed(s, 1, before, completed));
    Damage(s, 5);
    CToolsData data(s.q.get(), s.path, 0);
    CMergeSurvey engine;
    std::string summary;
    const int key = s.q->FindQuestionByShortcut("O");
    EXPECT_FALSE(consolidate ? engine.ConsolidateInterviews(data, key, summary)
                             : engine.DeleteDuplicatesByQuestion(data, key, summary));
    EXPECT_NE(engine.GetLastError().find("interview 5"), std::string::npos)
        << engine.GetLastError();
    EXPECT_EQ(SeedsKept(s), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    CMasqueSaisie after(s.q.get());
    ASSERT_TRUE(ReadSeed(s, 1, after, completed));
    for (int k = 0; k < before.GetNbreReponse(); ++k)
      EXPECT_EQ(before.GetReponse(k), after.GetReponse(k)) << k;
  }
}
