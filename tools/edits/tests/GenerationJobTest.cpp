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

#include <chrono>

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
      // A saved screen-out is counted as it is written, so then a cell may go over.
      if (!response->m_allowOverQuota && !saveScreenOuts) {
        EXPECT_LE(response->m_counts.m_completed, kPerBand) << cell;
      }
    }
    // Without screen-outs every written complete is a counted one; with
    // them, the screened-out completes are written too.
    if (saveScreenOuts) {
      EXPECT_GE(completes, counted);
      EXPECT_GT(run.result.written, 24);
    } else {
      EXPECT_EQ(completes, counted);
    }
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
