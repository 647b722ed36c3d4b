// Random interviews of the bundled sample: --size=N interviews (100,000 by
// default) answered through the engine in memory, then the same job written
// into a survey file of the sample under its quota, then a verification
// script of 50 asserts over the written interviews. Prints each step's time
// and the counts. --steps=walk stops after the walks.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/store/DBStructure.h"
#include "samples/CoffeeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/RandomGeneration.h"
#include "tools/edits/Verification.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The clock given to the generation: one fixed day plus a quarter, six in the morning. Whatever
// the generation derives from the current time is then the same on every run.
double FixedNow() { return nuvdate::DaysFromCivil(2026, 12, 17) + 0.25; }

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 100000);
  // Only the first argument is looked at, so the option is not recognised further along the
  // command line.
  const bool walkOnly = argc > 1 && std::strcmp(argv[1], "--steps=walk") == 0;
  auto survey = nuvsample::MakeCoffeeSurvey();
  nuvratools::CRandomGeneration generation(FixedNow);

  auto start = std::chrono::steady_clock::now();
  long ended = 0;
  for (long i = 0; i < size; ++i) {
    CMasqueSaisie e(survey.get());
    if (!e.Creer(static_cast<std::int32_t>(i + 1), 0, false)) return 1;
    // Seeded with the interview's own index, so its draws do not depend on how many interviews
    // were walked before it: interview 7 starts from the same seed with any --size.
    generation.SeedInterview(static_cast<std::uint32_t>(i));
    ended += generation.AnswerInterview(e, 10, false);
  }
  std::printf("walk: %ld interviews, %ld ended, %.3f s\n", size, ended, Seconds(start));
  if (walkOnly) return 0;

  // The process id in the name keeps two benchmarks running at once from sharing a folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("bench_simulation_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "cafe.qes").string();
  // The survey file has to exist before the data source below is given its path, since the job
  // writes its interviews there.
  if (!survey->SaveToQesFormat(path)) return 1;
  CQuota quota;
  // The added 1 keeps the figure above zero for small sizes: 100,000 interviews give 12,501, and 5
  // give 1.
  nuvsample::AddAgeSexQuota(quota, *survey, static_cast<int>(size / 8 + 1));
  nuvratools::CToolsData source(survey.get(), path, 0);
  nuvratools::SGenerationJob job;
  job.count = static_cast<int>(size);
  job.seed = 1234;
  // The job only points to the quota, which must stay alive until GenerateInterviews returns.
  job.quota = &quota;
  start = std::chrono::steady_clock::now();
  const auto result = generation.GenerateInterviews(source, job, {});
  std::printf("job: %d written, %.3f s%s%s\n", result.written, Seconds(start),
              result.error.empty() ? "" : ", ", result.error.c_str());
  if (!result.error.empty()) return 1;

  // A verification script of 50 asserts over every written interview.
  std::string script;
  const char* checks[] = {"$$AGE$$ >= 15", "$$AGE$$ <= 99", "$$TASSES$$ >= 0", "$$DEBUT$$ >= 5",
                          "??PREFEREE?? IsIncludedIn ??BUES??"};
  // Goes round the five checks ten times, numbering the messages from 1 to 50. The first line
  // reads: Assert $$AGE$$ >= 15, "check 1".
  for (int k = 0; k < 50; ++k)
    script +=
        "Assert " + std::string(checks[k % 5]) + ", \"check " + std::to_string(k + 1) + "\"\n";
  const std::string scriptPath = (folder / "checks.nvs").string();
  std::FILE* out = std::fopen(scriptPath.c_str(), "wb");
  // The result of fclose counts too, because buffered text may reach the disk only then. The file
  // must be closed before the verification reads it.
  if (!out || std::fwrite(script.data(), 1, script.size(), out) != script.size() ||
      std::fclose(out) != 0)
    return 1;
  std::vector<std::int32_t> ids;
  {
    // The inner block destroys this store once the ids are read, before the timed verification
    // works on the same file.
    CDBStructure store(path);
    if (!store.Open(true) || !store.GetInterviewIds(ids)) return 1;
  }
  start = std::chrono::steady_clock::now();
  nuvratools::SVerificationRun run;
  const std::int32_t failing = nuvratools::RunVerificationScript(
      source, scriptPath, ids, (folder / "report.txt").string(), run);
  std::printf(
      "verification: 50 asserts over %zu interviews, %d asserts run, %d failing, %.3f s%s%s\n",
      ids.size(), run.assertsRun, failing, Seconds(start), run.error.empty() ? "" : ", ",
      run.error.c_str());
  std::filesystem::remove_all(folder);
  // A negative count means that the verification failed as a whole. Failing asserts are a result
  // like any other: they are printed above and still exit with 0.
  return failing >= 0 ? 0 : 1;
}
