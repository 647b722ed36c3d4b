#include "campaign/reconcile/Validation.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/shell/WaveAppCore.h"

namespace tide {

bool StartCorrectionWorker(CWaveAppCore& core, CorrectionJob& job, std::function<void()> done) {
  // The findings point into the campaign: nothing is read while a worker
  // may be changing it.
  if (core.IsBusy() || !core.GetCampaign() || job.campaign != core.GetCampaign()) return false;
  std::unique_ptr<CCmdVirtual> command = BuildCorrectionCommand(job);
  if (!command) return false;
  return core.StartWorkerCommand(std::move(command), nullptr, std::move(done));
}

}  // namespace tide
