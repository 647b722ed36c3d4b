// The correction run on the application's worker thread while the calling
// thread keeps asking for the campaign, as the panes and menus do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "campaign/reconcile/Validation.h"
#include "campaign/reconcile/tests/ValidationFixture.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/shell/WaveAppCore.h"

TEST(CorrectionWorker, RunsUnderTheBusyRuleAndIsOneUndoableStep) {
  tide::CWaveAppCore core;  // outlives the fixture, whose history points into the campaign
  SVaCampaign s;
  tide::ValidationFindings f;
  ASSERT_FALSE(tide::ValidateCampaign(nullptr, s.c, f, 1));
  const std::string before = rtest::Dump(s.c);
  nuvra_wave::CCampaign* campaign = s.owned.get();
  core.InstallCampaign(false, nullptr, std::move(s.owned));
  ASSERT_EQ(core.GetCampaign(), campaign);

  tide::CorrectionJob job;
  job.campaign = campaign;
  job.findings = &f;
  std::atomic<bool> doneCalled{false};
  ASSERT_TRUE(tide::StartCorrectionWorker(core, job, [&] { doneCalled.store(true); }));

  // While the worker holds the campaign every reader and a second start are
  // refused, however often they ask.
  tide::CorrectionJob second;
  second.campaign = campaign;
  second.findings = &f;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int asked = 0;
  while (!core.IsWorkerDone() && std::chrono::steady_clock::now() < deadline) {
    EXPECT_TRUE(core.IsBusy());
    EXPECT_FALSE(core.ReadCampaign([](const nuvra_wave::CCampaign&) {}));
    EXPECT_FALSE(core.CanUndo());
    EXPECT_FALSE(tide::StartCorrectionWorker(core, second, nullptr));
    ++asked;
    std::this_thread::yield();
  }
  ASSERT_TRUE(core.IsWorkerDone()) << "the worker did not end";
  std::string error;
  ASSERT_TRUE(core.FinishWorkerCommand(&error)) << error;
  EXPECT_TRUE(doneCalled.load());
  EXPECT_FALSE(core.IsBusy());

  bool read = false;
  EXPECT_TRUE(core.ReadCampaign([&](const nuvra_wave::CCampaign& c) {
    tide::ValidationFindings after;
    tide::ValidateCampaign(nullptr, const_cast<nuvra_wave::CCampaign&>(c), after, 1);
    EXPECT_TRUE(after.missingCampaignQuestions.empty() && after.missingSourceQuestions.empty() &&
                after.deletedQuestions.empty() && after.waveOrderIsValid);
    read = true;
  }));
  EXPECT_TRUE(read);
  ASSERT_TRUE(core.CanUndo());
  ASSERT_TRUE(core.Undo());
  EXPECT_EQ(rtest::Dump(*campaign), before);
  (void)asked;
}
