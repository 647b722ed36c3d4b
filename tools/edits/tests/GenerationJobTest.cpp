// A generation job into a survey file of the bundled sample: under a tight
// quota no cell goes over, screen-outs are written only when asked,
// incompletes are written but not counted, every stored interview reads
// back as generated, and a second run with the same seed and clock writes
// the same interviews, and a run killed at any moment leaves whole
// interviews.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/RandomGeneration.h"
#include "tools/edits/tests/FreshWalk.h"

using namespace nuvratools;

namespace {

double JobClock() { return nuvdate::DaysFromCivil(2026, 12, 17) + 0.25; }

struct SRun {
  SGenerationResult result;
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  std::vector<std::unique_ptr<CMasqueSaisie>> interviews;
  int screenedOutSeen = 0;
};

void RunJob(const std::string& path, CQuestionnaire& q, SGenerationJob job, SRun& run) {
  CToolsData source(&q, path, 0);
  CRandomGeneration generation(JobClock);
  int calls = 0;
  run.result = generation.GenerateInterviews(source, job, [&](int, bool) { return ++calls > 0; });
  ASSERT_EQ(run.result.error, "");
  ASSERT_EQ(calls, job.count);
  CDBStructure store(path);
  ASSERT_TRUE(store.Open(true)) << store.GetLastError();
  ASSERT_TRUE(store.GetInterviewIds(run.ids, run.seeds, run.agents, run.completed));
  for (std::int32_t id : run.ids) {
    auto e = std::make_unique<CMasqueSaisie>(&q);
    ASSERT_TRUE(store.ReadMasque(*e, id, false)) << id;
    run.interviews.push_back(std::move(e));
  }
}

}  // namespace

TEST(GenerationJob, QuotaScreenOutsAndIncompletes) {
  for (const bool saveScreenOuts : {false, true}) {
    nuvtest::CTempFolder folder;
    const std::string path = folder.File("cafe.qes");
    auto q = nuvsample::MakeCoffeeSurvey();
    ASSERT_TRUE(q->SaveToQesFormat(path));
    CQuota quota;
    constexpr int kPerBand = 4;
    const std::vector<int> bands = nuvsample::AddAgeSexQuota(quota, *q, kPerBand);
    SGenerationJob job;
    job.count = 150;
    job.seed = 1234;
    job.saveScreenOuts = saveScreenOuts;
    job.quota = &quota;
    SRun run;
    RunJob(path, *q, job, run);
    EXPECT_EQ(run.result.written, static_cast<int>(run.ids.size()));
    int completes = 0, incompletes = 0;
    for (std::uint8_t done : run.completed) (done ? completes : incompletes)++;
    EXPECT_GT(incompletes, 0);
    int counted = 0;
    for (int cell : bands) {
      const auto* response = quota.GetResponse(cell);
      counted += response->m_counts.m_completed;
      // A screen-out is never counted, saved or not: no cell goes over.
      if (!response->m_allowOverQuota) EXPECT_LE(response->m_counts.m_completed, kPerBand) << cell;
    }
    // Every written complete is a counted one; saved screen-outs are written
    // as incompletes.
    EXPECT_EQ(completes, counted);
    if (saveScreenOuts) EXPECT_GT(run.result.written, 24);
    EXPECT_LT(run.result.written, job.count + 1);
  }
}

TEST(GenerationJob, ASeedAndAClockWriteTheSameInterviews) {
  SRun runs[2];
  for (SRun& run : runs) {
    nuvtest::CTempFolder folder;
    const std::string path = folder.File("cafe.qes");
    auto q = nuvsample::MakeCoffeeSurvey();
    ASSERT_TRUE(q->SaveToQesFormat(path));
    SGenerationJob job;
    job.count = 60;
    job.seed = 1234;
    RunJob(path, *q, job, run);
  }
  ASSERT_EQ(runs[0].ids, runs[1].ids);
  ASSERT_GT(runs[0].ids.size(), 40u);
  EXPECT_EQ(runs[0].seeds, runs[1].seeds);
  EXPECT_EQ(runs[0].seeds.front(), 1235);
  for (std::size_t k = 0; k < runs[0].ids.size(); ++k)
    EXPECT_TRUE(runs[0].interviews[k]->EqualData(*runs[1].interviews[k])) << runs[0].ids[k];
}

TEST(GenerationJob, AStoreThatCannotOpenWritesNothing) {
  auto q = nuvsample::MakeCoffeeSurvey();
  CToolsData source(q.get(), "/nonexistent/folder/cafe.qes", 0);
  CRandomGeneration generation(JobClock);
  SGenerationJob job;
  job.count = 5;
  const SGenerationResult result = generation.GenerateInterviews(source, job, {});
  EXPECT_EQ(result.written, 0);
  EXPECT_NE(result.error, "");
}

TEST(GenerationJob, StoppingKeepsWhatWasWritten) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("cafe.qes");
  auto q = nuvsample::MakeCoffeeSurvey();
  ASSERT_TRUE(q->SaveToQesFormat(path));
  CToolsData source(q.get(), path, 0);
  CRandomGeneration generation(JobClock);
  SGenerationJob job;
  job.count = 100;
  job.seed = 5;
  const SGenerationResult result =
      generation.GenerateInterviews(source, job, [](int written, bool) { return written < 10; });
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.written, 10);
  CDBStructure store(path);
  ASSERT_TRUE(store.Open(true));
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store.GetInterviewIds(ids));
  EXPECT_EQ(ids.size(), 10u);
}

// Killed at chosen moments, a run leaves a survey that opens, and every
// interview in it reads back whole: a fresh walk takes all its answers.
TEST(GenerationJob, AKilledRunLeavesWholeInterviews) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("cafe.qes");
  auto q = nuvsample::MakeCoffeeSurvey();
  ASSERT_TRUE(q->SaveToQesFormat(path));
  std::size_t before = 0;
  for (const int ms : {30, 170, 420, 650, 1100}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CToolsData source(q.get(), path, 0);
      CRandomGeneration generation(JobClock);
      SGenerationJob job;
      job.count = 1000000;
      job.seed = ms * 1000;
      generation.GenerateInterviews(source, job, {});
      _exit(0);
    }
    // After the first, each kill comes once the run has committed more,
    // however slow the build: a moment inside a later batch.
    if (ms > 30) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (std::size_t seen = 0; seen <= before && std::chrono::steady_clock::now() < deadline;) {
        usleep(20000);
        CDBStructure look(path);
        std::vector<std::int32_t> ids;
        if (look.Open(true) && look.GetInterviewIds(ids)) seen = ids.size();
      }
    }
    usleep(static_cast<useconds_t>(ms) * 1000);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << ms << " ms: the run ended by itself";
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(false)) << ms << " ms: " << store.GetLastError();
    ASSERT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(store.GetInterviewIds(ids));
    if (ms > 30) EXPECT_GT(ids.size(), before) << ms << " ms";
    before = ids.size();
    for (const std::int32_t id : ids) {
      CMasqueSaisie stored(q.get());
      ASSERT_TRUE(store.ReadMasque(stored, id, false)) << id << ": " << store.GetLastError();
      CMasqueSaisie fresh(q.get());
      ASSERT_EQ(edits_test::Replay(stored, fresh), "") << id;
      for (int s = 0; s < fresh.GetNbreReponse(); ++s) {
        const CReponse& b = fresh.GetReponse(s);
        if (b.GetQuestionIndex() >= 0 && q->GetQuestion(b.GetQuestionIndex()).EstBoucle()) continue;
        ASSERT_EQ(stored.GetReponse(s).m_codes, b.m_codes) << id << " slot " << s;
        ASSERT_EQ(stored.GetReponse(s).m_text, b.m_text) << id << " slot " << s;
      }
    }
  }
  EXPECT_GT(before, 0u) << "no interview was committed before the kills";
}

namespace {

// The chi-square quantile of `df` degrees at the normal deviate `z`
// (Wilson–Hilferty): z = 3.719 leaves 1 in 10,000 above it, -3.719 below.
double ChiSquareQuantile(double df, double z) {
  const double a = 2.0 / (9.0 * df);
  return df * std::pow(std::max(0.0, 1.0 - a + z * std::sqrt(a)), 3);
}

}  // namespace

// A run of random interviews is random: each closed question's picks pass
// a chi-square against uniform (and are not implausibly even), pairs of
// questions pass an independence test, every combination of two or three
// short questions occurs, and consecutive interviews are uncorrelated. The
// run's seeds and 12,000 interviews each (bounds at 1 in 10,000 a check).
TEST(GenerationJob, RandomInterviewsAreIndependentAndUniform) {
  // 4321 once gave a lattice: SEXE alternating, combinations missing. The
  // sanitizer build, ten times slower, runs that seed on 4,000 interviews:
  // still some twenty of each combination of the three questions expected.
#if defined(NUV_ASAN)
  const std::vector<std::int32_t> seeds{4321};
  const int interviews = 4000;
#else
  const std::vector<std::int32_t> seeds{4321, 1234};
  const int interviews = 12000;
#endif
  for (const std::int32_t seed : seeds) {
    SCOPED_TRACE(seed);
    nuvtest::CTempFolder folder;
    const std::string path = folder.File("cafe.qes");
    auto q = nuvsample::MakeCoffeeSurvey();
    ASSERT_TRUE(q->SaveToQesFormat(path));
    SGenerationJob job;
    job.count = interviews;
    job.seed = seed;
    CToolsData source(q.get(), path, 0);
    CRandomGeneration generation(JobClock);
    ASSERT_EQ(generation.GenerateInterviews(source, job, {}).error, "");
    CDBStructure store(path);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(store.Open(true) && store.GetInterviewIds(ids));
    std::sort(ids.begin(), ids.end());
    const std::vector<std::string> names{"SEXE", "REGION", "PROFESSION"};
    std::vector<int> slots(names.size());
    // answers[k][i]: the response position of question k in interview i.
    std::vector<std::vector<int>> answers(names.size());
    std::vector<int> sizes(names.size());
    for (const std::int32_t id : ids) {
      CMasqueSaisie m(q.get());
      ASSERT_TRUE(store.ReadMasque(m, id, false));
      std::vector<int> row;
      for (std::size_t k = 0; k < names.size(); ++k) {
        const CQuestion& question = q->GetQuestion(q->FindQuestionByShortcut(names[k]));
        const int slot = m.TrouverCodeQuestion(question.GetCodeQuestion(), 2, 0);
        if (slot < 0 || m.GetReponse(slot).m_codes.size() != 1) break;
        row.push_back(m.GetReponse(slot).m_codes.front());
      }
      if (row.size() != names.size()) continue;
      for (std::size_t k = 0; k < names.size(); ++k) answers[k].push_back(row[k]);
    }
    const std::size_t n = answers[0].size();
    ASSERT_GT(n, static_cast<std::size_t>(job.count / 2));
    // Codes as 0-based categories, in the order first met.
    std::vector<std::map<int, int>> category(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
      for (int& a : answers[k]) a = category[k].emplace(a, static_cast<int>(category[k].size())).first->second;
      sizes[k] = static_cast<int>(category[k].size());
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
      std::vector<double> count(static_cast<std::size_t>(sizes[k]));
      for (int a : answers[k]) ++count[static_cast<std::size_t>(a)];
      const double expected = static_cast<double>(n) / sizes[k];
      double chi = 0;
      for (double c : count) chi += (c - expected) * (c - expected) / expected;
      const double df = sizes[k] - 1;
      EXPECT_LT(chi, ChiSquareQuantile(df, 3.719)) << names[k];
      if (df >= 3) EXPECT_GT(chi, ChiSquareQuantile(df, -3.719)) << names[k] << " is implausibly even";
      // Lag 1: an interview's answer says nothing of the next one's.
      double mean = 0;
      for (int a : answers[k]) mean += a;
      mean /= static_cast<double>(n);
      double num = 0, den = 0;
      for (std::size_t i = 0; i + 1 < n; ++i) num += (answers[k][i] - mean) * (answers[k][i + 1] - mean);
      for (int a : answers[k]) den += (a - mean) * (a - mean);
      EXPECT_LT(std::abs(num / den), 3.9 / std::sqrt(static_cast<double>(n))) << names[k];
    }
    // Pairs: independent within the test's spread; every pair and triple occurs.
    for (std::size_t a = 0; a < names.size(); ++a)
      for (std::size_t b = a + 1; b < names.size(); ++b) {
        std::map<std::pair<int, int>, double> joint;
        std::vector<double> ra(static_cast<std::size_t>(sizes[a])), rb(static_cast<std::size_t>(sizes[b]));
        for (std::size_t i = 0; i < n; ++i) {
          ++joint[{answers[a][i], answers[b][i]}];
          ++ra[static_cast<std::size_t>(answers[a][i])];
          ++rb[static_cast<std::size_t>(answers[b][i])];
        }
        EXPECT_EQ(joint.size(), static_cast<std::size_t>(sizes[a] * sizes[b])) << names[a] << " x " << names[b];
        double chi = 0;
        for (int x = 0; x < sizes[a]; ++x)
          for (int y = 0; y < sizes[b]; ++y) {
            const double e = ra[static_cast<std::size_t>(x)] * rb[static_cast<std::size_t>(y)] / static_cast<double>(n);
            const double o = joint[{x, y}];
            chi += (o - e) * (o - e) / e;
          }
        EXPECT_LT(chi, ChiSquareQuantile((sizes[a] - 1) * (sizes[b] - 1), 3.719)) << names[a] << " x " << names[b];
      }
    std::set<std::vector<int>> triples;
    for (std::size_t i = 0; i < n; ++i) triples.insert({answers[0][i], answers[1][i], answers[2][i]});
    EXPECT_EQ(triples.size(), static_cast<std::size_t>(sizes[0] * sizes[1] * sizes[2]));
  }
}
